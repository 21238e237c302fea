#include "internal/scenes/gameplay/world/tower_workers.hpp"

#include <algorithm>
#include <string>

#include "internal/core/log.hpp"
#include "internal/core/panic.hpp"
#include "internal/core/spin.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {

namespace {
// How long an idle helper stays awake for the next pass before it sleeps:
// long enough for passes that follow each other at once, short enough that
// the serial stretches of a tick and the gap between frames cost no core.
constexpr std::chrono::microseconds helperSpin{10};
// How long a helper waits awake for a tick's next pass before it sleeps:
// longer than the serial stretches between a full-capacity tick's passes,
// short enough that a tick stalled on the game thread does not keep the
// helpers' cores busy for long.
constexpr std::chrono::microseconds tickSpin{1000};
// How long a helper stays awake after a tick for the next one: ticks that
// follow each other at once (a headless run, a tool stepping the game) then
// do not pay for waking it, while between frames it soon sleeps.
constexpr std::chrono::microseconds restSpin{100};
// How long the game thread waits awake for the other slots' last blocks,
// which end within a block's time unless the system holds a helper back.
constexpr std::chrono::microseconds gameSpin{100};

constexpr uint64_t runWord(uint64_t next, uint64_t end) { return end << 32 | next; }
constexpr int64_t nextOf(uint64_t w) { return int64_t(w & 0xFFFFFFFFu); }
constexpr int64_t endOf(uint64_t w) { return int64_t(w >> 32); }
}  // namespace

int workQueue::Len() const { return pool != nullptr ? pool->waiting(*this) : 0; }
int64_t doneQueue::Pending() const { return pool != nullptr ? pool->pending(*this) : 0; }

int workerPool::waiting(const workQueue& q) const {
    if (openQueue != &q) return 0;
    int64_t left = 0;
    for (int64_t k = 0; k < slots(); ++k) {
        uint64_t w = runs[size_t(k)].word.load(std::memory_order_relaxed);
        left += std::max<int64_t>(0, endOf(w) - nextOf(w));
    }
    return int(left);
}

int64_t workerPool::doneSum() const {
    int64_t sum = 0;
    for (int64_t k = 0; k < slots(); ++k) sum += finishedBlocks[size_t(k)].count.load();
    return sum;
}

int64_t workerPool::pending(const doneQueue& d) const {
    if (openDone != &d) return 0;
    return std::max<int64_t>(0, doneSum() - doneBefore - counted);
}

void workerPool::start(World& s, int64_t workers) {
    world = &s;
    stopping.store(false);
    workers = std::min(workers, maxWorkers);
    threads.reserve(size_t(std::max<int64_t>(0, workers - 1)));
    slotCount = int64_t(threads.size()) + std::max<int64_t>(0, workers - 1) + 1;
    for (int64_t i = 1; i < workers; ++i) threads.emplace_back([this, i] { helper(i); });
}

void workerPool::stop() {
    if (threads.empty()) return;
    {
        std::lock_guard lk(m);
        stopping.store(true);
    }
    wake.notify_all();
    for (auto& th : threads) th.join();
    threads.clear();
    slotCount = 1;
}

// Takes one block of a slot's run: its owner from the front, the others from
// the back, so the owner keeps the records it met in the last pass.
bool workerPool::takeFrom(int64_t slot, bool own, int64_t& block) {
    std::atomic<uint64_t>& word = runs[size_t(slot)].word;
    uint64_t w = word.load(std::memory_order_acquire);
    while (nextOf(w) < endOf(w)) {
        const uint64_t left = own ? w + 1 : runWord(uint64_t(nextOf(w)), uint64_t(endOf(w) - 1));
        if (word.compare_exchange_weak(w, left, std::memory_order_acq_rel, std::memory_order_acquire)) {
            block = own ? nextOf(w) : endOf(w) - 1;
            return true;
        }
    }
    return false;
}

bool workerPool::take(int64_t worker, int64_t& block) {
    if (takeFrom(worker, true, block)) return true;
    const int64_t count = slots();
    for (int64_t k = 1; k < count; ++k)
        if (takeFrom((worker + k) % count, false, block)) return true;
    return false;
}

// A claimed block keeps its pass open, so the pass's fields hold still
// until its completion is counted; its mark comes before that count.
void workerPool::runBlock(int64_t worker, int64_t b) {
    const int64_t a = b * blockSize;
    body(*world, worker, a, std::min(n, a + blockSize), dt);
    if (marking && size_t(b) < marks.size()) marks[size_t(b)].stamp.store(markStamp, std::memory_order_release);
    // After this the pass may close and the fields change: only locals from here.
    std::atomic<int64_t>& mine = finishedBlocks[size_t(worker)].count;
    mine.store(mine.load(std::memory_order_relaxed) + 1);
    // A sleeping game thread hears every completion: each one re-arms its limit.
    if (gameWaiting.load()) {
        { std::lock_guard lk(m); }
        finished.notify_all();
    }
}

void workerPool::runBlocks(int64_t worker) {
    int64_t b = 0;
    if (worker == 0) {
        while (take(worker, b)) runBlock(worker, b);
        return;
    }
    // A helper reads the clock only once it holds a block, so timing never
    // delays its first take.
    if (!take(worker, b)) return;
    const auto t0 = std::chrono::steady_clock::now();
    do runBlock(worker, b);
    while (take(worker, b));
    std::atomic<int64_t>& mine = workedNs[size_t(worker)].count;
    const auto spent = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - t0);
    mine.store(mine.load(std::memory_order_relaxed) + spent.count(), std::memory_order_relaxed);
}

std::chrono::nanoseconds workerPool::helperWork() const {
    int64_t sum = 0;
    for (const slotDone& s : workedNs) sum += s.count.load(std::memory_order_relaxed);
    return std::chrono::nanoseconds{sum};
}

bool workerPool::runOwnBlock() {
    int64_t b = 0;
    if (!take(0, b)) return false;
    runBlock(0, b);
    return true;
}

bool workerPool::awaitBlock(int64_t b) const {
    return core::SpinUntil(gameSpin, [&] { return blockDone(b); });
}

// Waits for a pass after `seen`, or for the stop: awake for a moment, awake
// through the rest of a tick while one runs and a little after it, then
// asleep until a pass, the stop or a rouse after `roused`.
bool workerPool::awaitPass(uint32_t seen, uint32_t roused) {
    auto fresh = [&] { return pass.load() != seen || stopping.load(); };
    if (core::SpinUntil(helperSpin, fresh)) return true;
    // Each turn ends on a pass, on the tick starting or ending, or when its
    // spin runs out; only the last sends the helper to sleep.
    for (;;) {
        const bool inTick = ticking.load();
        const bool woke = core::SpinUntil(inTick ? tickSpin : restSpin, [&] { return fresh() || ticking.load() != inTick; });
        if (fresh()) return true;
        if (!woke) break;
    }
    std::unique_lock lk(m);
    sleepers.fetch_add(1);
    wake.wait(lk, [&] { return fresh() || rouses.load() != roused; });
    sleepers.fetch_sub(1);
    return fresh();
}

void workerPool::helper(int64_t worker) {
    for (;;) {
        // Read before taking blocks, so a pass opened or a rouse made
        // meanwhile counts as new.
        const uint32_t seen = pass.load(), roused = rouses.load();
        runBlocks(worker);
        awaitPass(seen, roused);
        if (stopping.load()) return;
    }
}

void workerPool::rouse() {
    if (threads.empty()) return;
    ticking.store(true);
    rouses.fetch_add(1);
    if (sleepers.load() > 0) {
        // Taken once, so a helper between its last look and its sleep hears the call.
        { std::lock_guard lk(m); }
        wake.notify_all();
    }
}

void workerPool::rest() { ticking.store(false); }

bool workerPool::open(workQueue& q, doneQueue& d, int64_t count, double step) {
    return openPass(q, d, count, step, false);
}

bool workerPool::openMarked(workQueue& q, doneQueue& d, int64_t count, double step) {
    return openPass(q, d, count, step, true);
}

bool workerPool::openPass(workQueue& q, doneQueue& d, int64_t count, double step, bool marked) {
    if (count <= 0) return false;
    const int64_t s = slots();
    // About eight blocks per slot: enough to even out uneven towers and a
    // slot the system holds back, few enough that claims stay cheap. Long
    // blocks end on whole cache lines of the passes' per-index arrays.
    blockSize = std::max<int64_t>(1, (count + blocksPerSlot * s - 1) / (blocksPerSlot * s));
    if (blockSize > 64) blockSize = (blockSize + 63) / 64 * 64;
    blocks = (count + blockSize - 1) / blockSize;
    n = count, dt = step, body = q.run;
    openQueue = &q, openDone = &d, counted = 0;
    marking = marked;
    if (marked) ++markStamp;
    for (int64_t k = 0; k < s; ++k)
        runs[size_t(k)].word.store(runWord(uint64_t(blocks * k / s), uint64_t(blocks * (k + 1) / s)),
                                   std::memory_order_release);
    pass.fetch_add(1);
    if (sleepers.load() > 0) {
        // Taken once, so a helper between its last look and its sleep hears the call.
        { std::lock_guard lk(m); }
        wake.notify_all();
    }
    return true;
}

void workerPool::finish(std::chrono::milliseconds limit, const char* phase) {
    runBlocks(0);
    auto done = [&] { return doneSum() - doneBefore; };
    auto all = [&] { return done() >= blocks; };
    if (!core::SpinUntil(gameSpin, all)) {
        std::unique_lock lk(m);
        gameWaiting.store(true);
        // Each completion re-arms the limit.
        for (int64_t seenDone = done(); !all();) {
            if (!finished.wait_for(lk, limit, [&] { return all() || done() != seenDone; })) {
                gameWaiting.store(false);
                lk.unlock();
                logWorkerPhaseTimeout(*world, phase, seenDone, blocks);
                panicf("gameplay worker stall: phase=%s completed=%d/%d", phase, seenDone, blocks);
            }
            seenDone = done();
        }
        gameWaiting.store(false);
    }
    counted = blocks;
    // Every block of the pass is counted and no other runs until the next
    // opens: its baseline follows without reading the workers' lines.
    doneBefore += blocks;
    openQueue = nullptr, openDone = nullptr;
}

workerTick::workerTick(workerState& w, int64_t enemies) : state(w) {
    state.held = enemies < workerState::spreadFromEnemies;
    if (!state.held) state.pool.rouse();
}

workerTick::~workerTick() {
    if (!state.held) state.pool.rest();
    state.held = false;
}

// Spreads [0, n) over the pool's slots and waits for every block.
void runOnWorkers(World& s, workQueue& q, doneQueue& done, int64_t n, double dt, const char* phase) {
    s.workers.pool.run(q, done, n, dt, s.workers.stallLimit, phase);
}

bool takeProbesAhead(World& s) {
    const size_t n = s.enemies.size();
    if (!s.workers.spreading() || s.workers.pool.passOpen() || s.projectiles.empty() ||
        s.workers.enemyProbes.size() < n)
        return false;
    runOnWorkers(s, s.workers.projectileProbeChan, s.workers.projectileDoneChan, int64_t(n), 0, "projectile_probes");
    ++s.workers.probesAheadPasses;
    return true;
}

workerState::~workerState() { stop(); }

void workerState::stop() {
    if (!running) return;
    pool.stop();
    running = false;
}

void logWorkerPhaseTimeout(World& s, std::string_view phase, int64_t completed, int64_t total) {
    workerState& w = s.workers;
    std::string snap;
    if (w.stallSnapshot != nullptr) w.stallSnapshot->AppendDebugSnapshot(snap);
    log::Printf("[WORKER STALL] phase=%s completed=%d/%d %s", phase, completed, total, snap);
    log::Printf("[WORKER STALL] channels: tower_work=%d tower_done=%d enemy_work=%d enemy_done=%d projectile_work=%d "
                "projectile_done=%d",
                w.towerWorkChan.Len(), w.towerDoneChan.Pending(), w.enemyWorkChan.Len(), w.enemyDoneChan.Pending(),
                w.projectileTestChan.Len() + w.marksAndFlightChan.Len(),
                w.projectileDoneChan.Pending());
    // Every thread's stack: a stuck worker shows where it is stuck.
    constexpr size_t dumpCap = 1048576;
    std::string dump = "[WORKER STALL] stacks of every thread:\n";
    dump += AllThreadStacks(dumpCap - dump.size());
    log::Printf("%s", dump);
}

}  // namespace hw::gameplay
