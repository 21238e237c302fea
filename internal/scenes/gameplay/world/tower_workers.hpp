#pragma once

// The scene's worker pool for the tick's parallel passes. A pass cuts its
// range into blocks; each slot (the game thread is slot 0) owns an equal run
// of them and takes its own from the front, then helps the others from the
// back, so a slot meets the same records pass after pass and a helper the
// system holds back costs at most the block it holds. A tick allocates
// nothing. Which thread runs a block never changes its result: each index
// writes only its own record.

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "internal/geom/vec2.hpp"

namespace hw::gameplay {

class Scene;
struct World;
struct Enemy;
struct Projectile;
struct Tower;
struct towerStatsSource;

inline constexpr int64_t maxWorkers = 4;

// The body of a pass over [start, end), run by worker slot `worker`.
using workRange = void (*)(World& s, int64_t worker, int64_t start, int64_t end, double dt);

class workerPool;

// A phase's side of the pool: what its pass runs and, for the stall report,
// the blocks of its open pass not yet taken.
class workQueue {
public:
    explicit workQueue(workRange r = nullptr) : run(r) {}
    // Blocks waiting, for the stall report.
    int Len() const;

private:
    friend class workerPool;
    workRange run;
    const workerPool* pool = nullptr;
};

// A phase's completions: blocks finished but not yet counted by the game
// thread, for the stall report.
class doneQueue {
public:
    int64_t Pending() const;

private:
    friend class workerPool;
    const workerPool* pool = nullptr;
};

// Helpers that take blocks of the open pass; the game thread is slot 0.
class workerPool {
public:
    workerPool() = default;
    workerPool(const workerPool&) = delete;
    workerPool& operator=(const workerPool&) = delete;
    ~workerPool() { stop(); }

    // Starts helpers for slots 1 to workers - 1.
    void start(World& s, int64_t workers);
    void stop();
    // Runs q's body over [0, n) on every slot and returns once each block
    // is done; waits at most `limit` for each next completion, then reports
    // the stall (blocks done so far, blocks in all) and stops the program.
    void run(workQueue& q, doneQueue& done, int64_t n, double dt, std::chrono::milliseconds limit,
             const char* phase) {
        if (open(q, done, n, dt)) finish(limit, phase);
    }
    // The same in two halves: the helpers start on the pass at once while
    // the game thread does work the pass neither reads nor writes, then
    // finish() takes the game thread's share and waits. False (and nothing
    // opened) for an empty range.
    bool open(workQueue& q, doneQueue& done, int64_t n, double dt);
    void finish(std::chrono::milliseconds limit, const char* phase);
    bool passOpen() const { return openQueue != nullptr; }
    // The slots a pass is spread over, the game thread's included.
    int64_t slotTotal() const { return slotCount; }
    // The open pass's block length: block b covers [b * length, (b + 1) * length).
    int64_t openBlockLength() const { return blockSize; }
    // The open pass's run of blocks slot `slot` owns, [first, second).
    std::pair<int64_t, int64_t> openRunOf(int64_t slot) const {
        return {blocks * slot / slotCount, blocks * (slot + 1) / slotCount};
    }
    // A pass cuts its range into this many blocks a slot at most, so it never
    // has more than maxBlocks, which the per-block arrays are sized for.
    static constexpr int64_t blocksPerSlot = 8;
    static constexpr int64_t maxBlocks = blocksPerSlot * maxWorkers;
    // open(), with each block marked done as it ends, for a game thread
    // that works through the pass's results in order while the helpers still
    // walk the later blocks. Block b covers [b * openBlockLength(), ...) of
    // the range. Between it and finish(), the game thread reads a block once
    // blockDone() holds, runs a block itself with runOwnBlock() (its own run
    // from the front, then the others' from the back; false: none left), and
    // may wait a moment for a block with awaitBlock() (false: not yet done;
    // finish() then waits for them all under the limit).
    bool openMarked(workQueue& q, doneQueue& done, int64_t n, double dt);
    int64_t openBlocks() const { return blocks; }
    bool runOwnBlock();
    bool blockDone(int64_t b) const {
        return marking && b >= 0 && b < blocks && size_t(b) < marks.size() &&
               marks[size_t(b)].stamp.load(std::memory_order_acquire) == markStamp;
    }
    bool awaitBlock(int64_t b) const;
    // A tick's passes follow each other within microseconds: between its
    // rouse and its rest the helpers wait for the next pass awake (for at
    // most a tick's longest serial stretch), so no pass of the tick starts
    // by waking a sleeping thread. The rouse also wakes sleeping helpers, so
    // they are up by the tick's first pass. Game thread only.
    void rouse();
    void rest();

    // The time the helpers have spent running blocks, summed over every
    // pass since the start: against the ticks' wall time, the share of
    // their time they wait for work, which the benchmarks report.
    std::chrono::nanoseconds helperWork() const;

    int waiting(const workQueue& q) const;
    int64_t pending(const doneQueue& d) const;
    void attach(workQueue& q, doneQueue& d) { q.pool = this, d.pool = this; }

private:
    // A slot's run of blocks: the next block its owner takes (low half) and
    // the end, which the others take from (high half).
    struct alignas(64) slotRun {
        std::atomic<uint64_t> word{0};
    };
    // A block's done mark: the stamp of the last marked pass that ran it.
    struct alignas(64) blockMark {
        std::atomic<uint64_t> stamp{0};
    };
    bool openPass(workQueue& q, doneQueue& done, int64_t n, double dt, bool marked);
    bool takeFrom(int64_t slot, bool own, int64_t& block);
    bool take(int64_t worker, int64_t& block);
    void runBlock(int64_t worker, int64_t block);
    void runBlocks(int64_t worker);
    bool awaitPass(uint32_t seen, uint32_t roused);
    void helper(int64_t worker);
    int64_t slots() const { return slotCount; }

    // The blocks a worker has finished, over every pass: only that worker
    // writes its line, so finishing a block costs no line another core
    // holds; the game thread sums them to see a pass done.
    struct alignas(64) slotDone {
        std::atomic<int64_t> count{0};
    };
    int64_t doneSum() const;
    std::array<slotRun, maxWorkers> runs;
    std::array<slotDone, maxWorkers> finishedBlocks;
    // Per helper, nanoseconds in blocks; apart from its done line, which the
    // game thread polls.
    std::array<slotDone, maxWorkers> workedNs;
    // Bumped once a pass's runs are set: what an idle helper watches.
    alignas(64) std::atomic<uint32_t> pass{0};
    // The open pass; written by the game thread only while no block of any
    // pass is outstanding.
    alignas(64) World* world = nullptr;
    workRange body = nullptr;
    const workQueue* openQueue = nullptr;
    const doneQueue* openDone = nullptr;
    int64_t n = 0, blockSize = 1, blocks = 0, counted = 0;
    int64_t doneBefore = 0;  // doneSum() when the open pass opened: the blocks of every pass before
    double dt = 0;
    bool marking = false;    // a marked pass: its blocks are marked done
    uint64_t markStamp = 0;  // the last marked pass's stamp; never 0, never used twice
    std::array<blockMark, maxBlocks> marks{};
    // Sleeping on either side.
    alignas(64) std::atomic<int> sleepers{0};
    std::atomic<bool> gameWaiting{false}, stopping{false};
    // Between rouse and rest; rouses counts the rouses, which sleepers watch.
    std::atomic<bool> ticking{false};
    std::atomic<uint32_t> rouses{0};
    std::mutex m;
    std::condition_variable wake, finished;
    std::vector<std::thread> threads;
    // The helpers read it while the game thread still starts the others:
    // set before the first starts and after the last has stopped.
    int64_t slotCount = 1;
};

// One slot's result of the projectile flight pass: where the projectile is
// now and which enemy it touches against the field as it was at the start.
struct ProjectileHitResult {
    Projectile* P = nullptr;
    bool Hit = false;
    bool OffScreen = false;
    // The in-order step only keeps the shot flying, unless a swarm drone
    // screens it (Screened): it need not read the record again.
    bool Flying = false;
    bool Screened = false;
    // The trail a shot flying on may leave: 0 none (a barrage missile or a
    // frozen shot), 1 a shot's, 2 a ghost's.
    uint8_t Trail = 0;
    geom::Vec2 HitPos;
    Enemy* HitEnemy = nullptr;
};

// Damage over time an enemy took while it moved on a worker, credited to its
// tower and the encounter's total when the in-order walk reaches the enemy.
struct dotCredit {
    Tower* Source = nullptr;
    double Dealt = 0;
    bool Owed = false;
};

// One candidate of a splash walked on the workers, for the words, the trace
// and the sparks of its in-order step, which then read only the enemies
// they show. Only a splash that shows them notes it.
struct splashOutcome {
    double Dealt = 0;
    bool Reached = false;  // in reach and hittable: Dealt is its hit's
    bool Shattered = false;
};

// A block of a splash walked on the workers: its hits' amounts in the order
// walked, packed from the block's first candidate (those its tower earns in
// the credits, those the encounter counts in the counts), and how many of
// them killed or opened a damage number. The in-order step then sums each
// block's amounts with no test between them.
struct alignas(64) splashBlock {
    int32_t Credited = 0, Counted = 0;
    int64_t Killed = 0, Opened = 0;
};

// The splash the workers walk: its shot and what the hit decided before the
// walk. Written by the game thread while no pass is open.
struct splashWalk {
    const Projectile* P = nullptr;
    Tower* Source = nullptr;
    towerStatsSource* Stats = nullptr;  // Source's, made or not yet: the walk only files entries under it
    geom::Vec2 At;
    double Radius = 0, Damage = 0;
    bool Crit = false;
    bool Outcomes = false;  // each candidate's outcome is noted
    std::string_view ID;
};

// Where an enemy stands and how large it is, copied from its record when the
// projectile flight pass begins; nothing moves an enemy during that pass, so
// the copy reads the same as the record. Size is NaN without a definition.
struct enemyProbe {
    double X = 0, Y = 0, Size = 0;
};

// What a target search reads of one enemy, copied from its record the first
// time a search of the shot pass meets it. The shots write no enemy, so an
// entry stays equal to its record for the rest of the pass; a step of the
// pass that writes an enemy drops its entry. Stamp: the pass the entry was
// copied in (0: never).
struct alignas(64) targetProbe {
    // Read by every mode.
    double X = 0, Y = 0;
    double PathProgress = 0, HP = 0;
    const Enemy* E = nullptr;
    int64_t PathIndex = 0;
    uint32_t Stamp = 0;
    uint8_t Flags = 0;
    // Read by the modes that weigh health, shields, armour or speed.
    alignas(64) double Shield = 0, MaxHP = 0, Armor = 0, Speed = 0;

    double GetSpeed() const { return Speed; }
};

// What the enemies indexed in one grid cell can at best offer a search:
// the box around where they stand and their highest route scores.
struct cellBound {
    double MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
    double MaxFirst = 0, MaxLast = 0;
    int Count = 0;
};

// Where one enemy stood and its route scores when the bounds were taken.
struct boundEntry {
    double X = 0, Y = 0;
    double First = 0, Last = 0;
};

// The tower phase's cell bounds, taken from the records once a pass has
// searched enough to pay for them. A search then walks the cells best first
// and stops where no cell can beat its choice. They hold while no enemy
// moves; only the game thread takes them, or opens the pass that does.
struct targetBounds {
    static constexpr int maxCells = 512;
    std::array<cellBound, maxCells> cells{};
    std::array<std::pair<double, int>, maxCells> order{};  // one search's cells, best first
    // By enemy index, what the bounds were taken from (while `entered`): a
    // walk tests distance and score here and reads the record only of a
    // candidate that can still take its choice. Sized with the encounter.
    std::vector<boundEntry> entries;
    bool entered = false;
    int searches = 0;     // searches of this pass that could have used them
    bool open = false;    // a tower pass runs on the game thread
    bool paused = false;  // its workers search meanwhile
    bool built = false;   // taken in this pass
    bool usable = false;  // built, and every enemy was finite and unmarked
};

// The shot pass's copy of the enemies for target searches, by enemy index.
// Open only on the game thread while the pass runs.
struct targetCopy {
    std::vector<targetProbe> probes;
    uint32_t stamp = 0;
    bool open = false;
    targetBounds bounds;
};

// A search's cells, best first, when it runs on a worker slot.
using cellOrder = std::array<std::pair<double, int>, targetBounds::maxCells>;

// What a target search made ahead read of its tower: the tower's search
// holds the same answer only while these are unchanged.
struct searchInputs {
    geom::Vec2 Pos;
    double Range = 0;
    int64_t Filter = 0;
    uint8_t Mode = 0;
    uint8_t Rule = 0;  // the target rule's answers, as bits
    bool operator==(const searchInputs&) const = default;
};

// One tesla's target and chain, searched on a worker before the tower pass
// against the enemies as they stand then, and what the searches were made
// for. Until the tesla fires, the pass only damages, slows and kills
// enemies: a kill can only take a candidate away, so a choice that is still
// a live target is what the search would choose again.
struct teslaGuess {
    Tower* T = nullptr;
    bool Due = false;       // the tesla may fire this tick: search for it
    bool Searched = false;  // the searches below ran
    searchInputs For;
    double ChainRadius = 0;
    bool Ended = false;  // the search after the last hop found nothing
    int Hops = 0;        // the target and the chain after it
    std::array<Enemy*, 8> Chain{};
};

// One ordinary tower's aim, taken on a worker on a tick where enough shots
// search again after firing: once the targets are chosen, or on a teslas'
// volley with the teslas' searches, for the targets held before the pass.
// It holds the facing toward its target and the target it will choose after
// its shot (Searched). The shots write no enemy, so the facing holds through
// the pass while the target is the aim's; the choice holds until a pulse
// writes enemies, and only while it is still a live target.
struct shotAim {
    const Enemy* At = nullptr;  // the target the facing is toward
    double Rotation = 0;
    double Cos = 0, Sin = 0;  // of the facing, for a muzzle flash (Flash)
    bool Flash = false;
    bool Searched = false;
    // What the search was made for, and its choice.
    searchInputs For;
    Enemy* Next = nullptr;
    int64_t Guess = -1;  // the tower's tesla guess, for aims taken with the guesses
};

// A facing the tower phase owes a beam, or a tower that holds its fire this
// tick: the offset to its target as it stood when the tower aimed. Nothing
// reads those facings before the phase ends, so they are worked out
// together after the shot pass, on the workers.
struct facingOwed {
    Tower* T = nullptr;
    double Dy = 0, Dx = 0;
};

// The scene's one-line description, for the stall report.
class workerStallSnapshot {
public:
    virtual ~workerStallSnapshot() = default;
    virtual void AppendDebugSnapshot(std::string& out) = 0;
};

struct workerState;

// One tick's use of the helpers, from its construction to the end of its
// scope: kept awake for the tick's passes when the field has enemies enough
// to pay for them, else held asleep while every pass runs on the game thread.
class workerTick {
public:
    workerTick(workerState& w, int64_t enemies);
    ~workerTick();
    workerTick(const workerTick&) = delete;
    workerTick& operator=(const workerTick&) = delete;

private:
    workerState& state;
};

// Spreads [0, n) of q's body over the pool's slots and waits for every block.
void runOnWorkers(World& s, workQueue& q, doneQueue& done, int64_t n, double dt, const char* phase);
// The projectile phase's enemy probes taken on the workers before it; false
// (nothing taken) when the helpers are not spreading, a pass is open or the
// storage is short.
bool takeProbesAhead(World& s);

// The enemy side's worker bodies.
void enemyMoveAheadRange(World& s, int64_t worker, int64_t start, int64_t end, double dt);
void enemyKeepRange(World& s, int64_t worker, int64_t start, int64_t end, double dt);
void enemyAuraResetRange(World& s, int64_t worker, int64_t start, int64_t end, double dt);
void enemySynergyMarksRange(World& s, int64_t worker, int64_t start, int64_t end, double dt);
// The marks' sweep left to the projectile phase, which runs it beside its
// flight (see World::updateSynergyPlusTimers); its end (the tick damage
// cleared, the splash clock's step); and the sweep run on its own.
void finishEnemyMarksSweep(World& s, double dt);
void runEnemyMarksSweep(World& s, double dt);
// The enemy grid's build in parts, over the part indices [start, end).
void enemyGridCountRange(World& s, int64_t worker, int64_t start, int64_t end, double dt);
void enemyGridPlaceRange(World& s, int64_t worker, int64_t start, int64_t end, double dt);
// The projectile side's splash walk over the candidates [start, end).
void projectileSplashRange(World& s, int64_t worker, int64_t start, int64_t end, double dt);

// The stall report: what the scene was doing and what waits in each queue.
void logWorkerPhaseTimeout(World& s, std::string_view phase, int64_t completed, int64_t total);

// A slot's own value on a cache line of its own, so slots writing theirs
// in one pass never share a line.
template <class T>
struct alignas(64) slotOwn {
    T Value{};
};

// A worker's query buffer on cache lines of its own: neighbours' growth
// and end pointers never share a line.
struct alignas(64) workerQueryBuffer : std::vector<int> {};

// The shots' flight in one pass, with the marks' sweep when it is left to
// it, cut in a stripe per slot: stripe k holds the k-th share of the shots,
// then the k-th share of the enemies (none without the sweep). A slot's own
// run then meets the enemies it moved and the shots it will test, whose
// lines its core still holds; a slot held up elsewhere (the game thread
// sorts the collision index meanwhile) loses the back of its run, the
// enemies' marks, which cost a helper least to take.
struct marksFlightStripes {
    int64_t slots = 1, enemies = 0, shots = 0;
    int64_t enemyFrom(int64_t k) const { return enemies * k / slots; }
    int64_t shotFrom(int64_t k) const { return shots * k / slots; }
    int64_t from(int64_t k) const { return enemyFrom(k) + shotFrom(k); }
    int64_t length() const { return enemies + shots; }
    // Calls shotRun(a, b) and enemyRun(a, b) for the runs of each that the
    // pass's range [start, end) covers, stripe by stripe.
    template <class Shots, class Enemies>
    void split(int64_t start, int64_t end, Shots&& shotRun, Enemies&& enemyRun) const {
        for (int64_t k = 0; k < slots; ++k) {
            const int64_t at = from(k), to = from(k + 1);
            if (to <= start || at >= end) continue;
            const int64_t a = std::max(start, at) - at, b = std::min(end, to) - at;
            const int64_t enemiesAt = shotFrom(k + 1) - shotFrom(k);  // where the enemies start in the stripe
            if (a < enemiesAt) shotRun(shotFrom(k) + a, shotFrom(k) + std::min(b, enemiesAt));
            if (b > enemiesAt)
                enemyRun(enemyFrom(k) + std::max(a, enemiesAt) - enemiesAt, enemyFrom(k) + b - enemiesAt);
        }
    }
};

struct workerState {
    int64_t count = 0;        // 0: not yet decided; set from the processor count, at most 4
    int64_t forcedCount = 0;  // above 0: a fixed worker count (tools and tests)
    std::vector<workerQueryBuffer> queryResults;
    std::vector<ProjectileHitResult> projectileHitResults;
    // Per flown slot, beside its result, the flags the hits loop tests for a
    // shot that only flies on, a byte a slot: that loop then reads the
    // results the workers wrote only for the slots it steps.
    std::vector<uint8_t> flightSteps;
    // Per enemy, what the enemy phase may do with it before its in-order walk.
    std::vector<uint8_t> enemySteps;
    std::vector<dotCredit> enemyCredits;
    // Per block of the movement pass, its survey: claimed by the first slot
    // that needs it, then done, with the index of the block's first enemy
    // the walk must take in order (INT32_MAX: none). Once the block has
    // moved: whether every enemy of it moved ahead and owes the walk
    // nothing, and then the union of their roles, so the walk passes over
    // the block without reading its steps.
    struct alignas(8) enemyBlockSurvey {
        std::atomic<uint8_t> State{0};
        bool Settled = false;
        uint8_t Roles = 0;
        bool MayBar = false;  // some enemy of the block is or may become a barrier
        int32_t FirstBarrier = 0;
    };
    std::array<enemyBlockSurvey, workerPool::maxBlocks> enemySurveys{};
    // The movement pass's block length, for the walk after it.
    int64_t enemySurveyBlock = 0;
    // No enemy can be a barrier: the pass surveys nothing and each block
    // takes its enemies' steps as it moves them.
    bool enemySurveySkipped = false;
    // Per enemy moved ahead, the sweeps after the walk it takes part in and
    // the enemy grid's cell it stands in.
    std::vector<uint8_t> enemyRoles;
    std::vector<int> enemyCells;
    // Per survivor of the walk, in the new list's order, its grid cell.
    std::vector<int> survivorCells;
    // The survivors' pass: the enemies moved ahead that the walk dropped, in
    // ascending order; where the pass writes the kept ones and their cells
    // (none: no cells); and each slot's share of the kept ones' roles.
    std::vector<int> walkDropped;
    Enemy** keptTo = nullptr;
    int* keptCellsTo = nullptr;
    std::array<slotOwn<uint8_t>, maxWorkers> keptRoles{};
    // Per enemy, what the projectile flight pass tests distance against.
    std::vector<enemyProbe> enemyProbes;
    bool probesTaken = false;  // the probes are current for the open flight pass
    // Taken before the enemies' synergy marks sweep, which runs right before
    // the projectile phase and moves no enemy, and sorted into the collision
    // index beside the phase's flight: they hold for the phase while the list
    // has as many enemies as then.
    bool probesAhead = false;
    size_t probesAheadCount = 0;
    // Taken earlier still, beside the tower phase's main pass, where nothing
    // from there to the projectile phase moves an enemy (the towers' steps
    // this tick, as the phase's preamble found them).
    bool probesEarly = false;
    size_t probesEarlyCount = 0;  // the list's length the pass covered
    // Mutable: searches take the World const and fill entries on first use.
    mutable targetCopy targeting;
    bool enemyDeathsReach = false;  // this tick's deaths may act on other enemies
    workQueue towerWorkChan, enemyWorkChan, projectileTestChan;
    // The enemy side's own passes: the per-enemy resets and countdowns that
    // touch only their own record, and the copy of the kept ones.
    workQueue enemyAuraResetChan, enemyMarksChan, enemyKeepChan;
    // The enemy grid built in parts: each survivor's cell, how many, in how many parts.
    workQueue enemyGridCountChan, enemyGridPlaceChan;
    const int* gridCells = nullptr;
    int gridCount = 0, gridParts = 1;
    workQueue projectileProbeChan;  // the flight pass's enemy probes, taken before it
    // The shots' flight, before their tests against the enemies, with the
    // marks' sweep when it is left to it (marksFlight: how it is cut).
    workQueue marksAndFlightChan;
    marksFlightStripes marksFlight;
    bool marksSweepLeft = false;  // the marks' sweep is left to the projectile phase
    double marksSweepStep = 0;    // the step it was left with
    // A large splash's per-enemy half, by candidate, before its in-order half.
    workQueue projectileSplashChan;
    std::vector<splashOutcome> splashOutcomes;
    std::vector<double> splashCredits, splashCounts;  // by candidate, each block's packed from its first
    std::array<splashBlock, workerPool::maxBlocks> splashBlocks{};
    splashWalk splash;
    // The teslas' searches run ahead of the tower pass: per tesla of the
    // list, in list order (sized with the towers), and per slot its cells.
    workQueue teslaWorkChan;
    std::vector<teslaGuess> teslaGuesses;
    int64_t teslaGuessCount = 0, teslaGuessNext = 0;
    bool teslaGuessesHold = false;  // no step since the searches has voided them
    std::array<cellOrder, maxWorkers> cellOrders{};
    // The bounds taken over the workers, each slot a run of cells: whether
    // a slot met an enemy that leaves them unusable.
    workQueue boundsWorkChan;
    std::array<slotOwn<bool>, maxWorkers> boundsRefused{};
    // Per tower, by list index (sized with the towers): its aim for the shot pass.
    workQueue aimWorkChan;
    workQueue aheadWorkChan;  // the teslas' guesses and the early aims, by tower
    std::vector<shotAim> shotAims;
    bool aimsTaken = false;  // the aims are this tick's
    bool earlyAims = false;  // taken with the teslas' guesses, before the pass
    bool aimSearchesHold = false;
    // The facings owed in the shot pass (sized with the towers): noted while
    // facingsOpen, worked out into `facings` by index once the pass ends.
    workQueue facingWorkChan;
    std::vector<facingOwed> facingsOwed;
    std::vector<double> facings;
    size_t facingCount = 0;
    size_t facingFrom = 0;  // the first owed facing the facings' pass works out
    bool facingsOpen = false;
    // Notes t's facing along (dx, dy) as owed; false where it is the caller's.
    bool oweFacing(Tower* t, double dy, double dx) {
        if (!facingsOpen || facingCount >= facingsOwed.size()) return false;
        facingsOwed[facingCount++] = {t, dy, dx};
        return true;
    }
    doneQueue towerDoneChan, enemyDoneChan, projectileDoneChan;
    bool running = false;
    // A tick over fewer enemies than spreadFromEnemies runs every pass on
    // the game thread and leaves the helpers asleep: measured, their
    // hand-overs there cost several times the CPU for no shorter tick.
    static constexpr int64_t spreadFromEnemies = 1024;
    bool held = false;  // this tick's passes stay on the game thread
    bool spreading() const { return running && count >= 2 && !held; }
    workerPool pool;
    std::chrono::milliseconds stallLimit{2000};
    workerStallSnapshot* stallSnapshot = nullptr;
    // Parallel passes run, for the tools.
    int64_t towerPasses = 0, aimPasses = 0, earlyAimPasses = 0, projectilePasses = 0, enemyPasses = 0, splashPasses = 0;
    int64_t probesAheadPasses = 0;  // the projectile phase's probes taken before the marks sweep
    int64_t facingPasses = 0;       // the facings of the towers that held their fire

    workerState();
    workerState(const workerState&) = delete;
    workerState& operator=(const workerState&) = delete;
    ~workerState();
    void stop();
};

}  // namespace hw::gameplay
