#include "internal/scenes/gameplay/render/frame_workers.hpp"

#include <algorithm>
#include <chrono>

#include "internal/core/spin.hpp"

namespace hw::gameplay::render {

namespace {
// How long a helper stays awake after a pass for the next. A helper that
// spins through the stretches between a frame's passes slows the calling
// thread's own work there (measured: the frame's other sections by a fifth),
// so between passes it sleeps and a pass wakes it.
constexpr std::chrono::microseconds restSpin{50};
// How long the caller waits awake for the helpers' last blocks.
constexpr std::chrono::microseconds callerSpin{200};
}  // namespace

void frameWorkers::resize(int threads) {
    threads = std::clamp(threads, 1, most);
    if (threads == count()) return;
    if (!helpers.empty()) {
        {
            std::lock_guard lk(m);
            stopping.store(true);
        }
        wake.notify_all();
        for (auto& h : helpers) h.join();
        helpers.clear();
        stopping.store(false);
    }
    helpers.reserve(size_t(threads - 1));
    for (int i = 1; i < threads; ++i) helpers.emplace_back([this] { helper(); });
}

bool frameWorkers::claim(uint64_t passOf, int64_t& block) {
    uint64_t w = word.load(std::memory_order_acquire);
    for (;;) {
        const uint64_t k = w & 0xFFFFFF, blocks = w >> 24 & 0xFFFFFF;
        if (w >> 48 != passOf || k >= blocks) return false;
        if (word.compare_exchange_weak(w, w + 1, std::memory_order_acq_rel, std::memory_order_acquire)) {
            block = int64_t(k);
            return true;
        }
    }
}

void frameWorkers::work(uint64_t passOf) {
    int64_t b = 0;
    while (claim(passOf, b)) {
        const int64_t a = b * blockSize, total = int64_t(word.load(std::memory_order_relaxed) >> 24 & 0xFFFFFF);
        current(job, a, std::min(n, a + blockSize));
        // After this the pass may close: only locals from here.
        // Each side stores, then reads the other's flag, all in one order: a
        // waiting caller is always told, and a helper always sees a pass.
        if (done.fetch_add(1) + 1 == total && callerWaiting.load()) {
            { std::lock_guard lk(m); }
            finished.notify_all();
        }
    }
}

void frameWorkers::run(int64_t count, body r, void* j, void (*first)(void*), void* firstJob) {
    if (helpers.empty() || open || count <= 0) {
        if (first != nullptr) first(firstJob);
        if (count > 0) r(j, 0, count);
        return;
    }
    start(count, r, j);
    if (first != nullptr) first(firstJob);
    finish();
}

void frameWorkers::start(int64_t count, body r, void* j) {
    if (helpers.empty() || open || count <= 0) {
        if (count > 0) r(j, 0, count);
        return;
    }
    const int64_t threads = this->count();
    // About eight blocks a thread evens out a thread the system holds back;
    // whole cache lines of the passes' per-index arrays at each block's ends.
    blockSize = std::max<int64_t>(64, ((count + 8 * threads - 1) / (8 * threads) + 63) / 64 * 64);
    const int64_t blocks = (count + blockSize - 1) / blockSize;
    n = count, current = r, job = j;
    done.store(0, std::memory_order_relaxed);
    const uint64_t passOf = ((word.load(std::memory_order_relaxed) >> 48) + 1) & 0xFFFF;
    word.store(passOf << 48 | uint64_t(blocks) << 24);
    if (sleepers.load() > 0) {
        { std::lock_guard lk(m); }
        wake.notify_all();
    }
    open = started = true;
    startedPass = passOf;
}

void frameWorkers::finish() {
    if (!started) return;
    open = started = false;
    work(startedPass);
    const int64_t blocks = int64_t(word.load(std::memory_order_relaxed) >> 24 & 0xFFFFFF);
    auto all = [&] { return done.load() >= blocks; };
    if (!core::SpinUntil(callerSpin, all)) {
        std::unique_lock lk(m);
        callerWaiting.store(true);
        finished.wait(lk, all);
        callerWaiting.store(false);
    }
}

void frameWorkers::helper() {
    uint64_t seen = word.load(std::memory_order_acquire) >> 48;
    for (;;) {
        auto fresh = [&] { return word.load() >> 48 != seen || stopping.load(); };
        for (;;) {
            if (core::SpinUntil(restSpin, fresh)) break;
            std::unique_lock lk(m);
            sleepers.fetch_add(1);
            wake.wait(lk, fresh);
            sleepers.fetch_sub(1);
            break;
        }
        if (stopping.load()) return;
        seen = word.load(std::memory_order_acquire) >> 48;
        work(seen);
    }
}
}  // namespace hw::gameplay::render
