#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {
namespace {

// Counts the visits of each index in the hit results and checks the slot.
void visit(World& s, int64_t worker, int64_t start, int64_t end, double dt) {
    for (int64_t i = start; i < end; ++i) {
        ProjectileHitResult& r = s.workers.projectileHitResults[size_t(i)];
        r.HitPos.X += 1;
        r.HitPos.Y = dt;
        if (worker < 0 || worker >= maxWorkers) r.Hit = true;
    }
}

// A pool of `workers` slots over a world with n hit results, its body run
// over them; the pool stops before the world goes.
struct poolRig {
    World w;
    workerPool pool;
    workQueue q;
    doneQueue d;
    poolRig(workRange body, int64_t workers, int64_t n) : q(body) {
        w.workers.projectileHitResults.assign(size_t(n), ProjectileHitResult{});
        pool.attach(q, d);
        pool.start(w, workers);
    }
};

// However the pass cuts its range into blocks, each shot and each enemy is
// taken once, and stripe k's stretch of the range holds the k-th share of
// each.
TEST(MarksFlightStripes, EveryShotAndEnemyOnceInItsSlotsStripe) {
    struct row {
        int64_t slots, enemies, shots;
    };
    for (const row r : {row{1, 5, 3}, row{2, 8185, 3373}, row{3, 10, 7}, row{4, 8185, 3373}, row{4, 2, 1},
                        row{4, 0, 9}, row{4, 9, 0}, row{3, 1, 1}}) {
        const marksFlightStripes c{r.slots, r.enemies, r.shots};
        for (const int64_t block : {int64_t(1), int64_t(7), int64_t(384), c.length() + 1}) {
            SCOPED_TRACE(::testing::Message() << r.slots << " slots, " << r.enemies << " enemies, " << r.shots
                                              << " shots, blocks of " << block);
            std::vector<int> shotSeen(size_t(r.shots)), enemySeen(size_t(r.enemies));
            std::vector<int64_t> shotStripe(size_t(r.shots), -1), enemyStripe(size_t(r.enemies), -1);
            for (int64_t a = 0; a < c.length(); a += block) {
                const int64_t b = std::min(c.length(), a + block);
                c.split(
                    a, b,
                    [&](int64_t x, int64_t y) {
                        for (int64_t i = x; i < y; ++i) ++shotSeen[size_t(i)];
                    },
                    [&](int64_t x, int64_t y) {
                        for (int64_t i = x; i < y; ++i) ++enemySeen[size_t(i)];
                    });
                if (block != 1) continue;
                // The stripe whose stretch holds index a.
                int64_t k = 0;
                while (k + 1 < r.slots && c.from(k + 1) <= a) ++k;
                c.split(
                    a, b, [&](int64_t x, int64_t) { shotStripe[size_t(x)] = k; },
                    [&](int64_t x, int64_t) { enemyStripe[size_t(x)] = k; });
            }
            for (int64_t i = 0; i < r.shots; ++i) EXPECT_EQ(shotSeen[size_t(i)], 1) << "shot " << i;
            for (int64_t i = 0; i < r.enemies; ++i) EXPECT_EQ(enemySeen[size_t(i)], 1) << "enemy " << i;
            if (block != 1) continue;
            for (int64_t k = 0; k < r.slots; ++k) {
                for (int64_t i = c.shotFrom(k); i < c.shotFrom(k + 1); ++i) EXPECT_EQ(shotStripe[size_t(i)], k);
                for (int64_t i = c.enemyFrom(k); i < c.enemyFrom(k + 1); ++i) EXPECT_EQ(enemyStripe[size_t(i)], k);
            }
        }
    }
}

TEST(WorkerPool, EveryIndexRunsOncePerPass) {
    struct Case {
        const char* name;
        int64_t workers, n;
    };
    const Case cases[] = {
        {"one index", 2, 1},          {"fewer indices than slots", 4, 3}, {"uneven blocks", 3, 7},
        {"a tower list", 4, 512},     {"a projectile list", 4, 3373},     {"a long list", 2, 70000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        poolRig rig(&visit, c.workers, c.n);
        auto& [w, pool, q, d] = rig;
        for (int pass = 1; pass <= 3; ++pass) pool.run(q, d, c.n, 0.25 * pass, std::chrono::milliseconds(2000), "test");
        EXPECT_EQ(q.Len(), 0);
        pool.stop();
        int64_t wrong = 0;
        for (const ProjectileHitResult& r : w.workers.projectileHitResults)
            wrong += r.HitPos.X != 3 || r.HitPos.Y != 0.75 || r.Hit;
        EXPECT_EQ(wrong, 0);
    }
}

// A pass opened for the helpers while the game thread works elsewhere, then
// finished, runs each index once, whatever share the helpers took meanwhile.
TEST(WorkerPool, OpenedPassRunsOnceWhenFinished) {
    for (int64_t workers : {1, 2, 4}) {
        SCOPED_TRACE(workers);
        poolRig rig(&visit, workers, 3000);
        auto& [w, pool, q, d] = rig;
        EXPECT_FALSE(pool.open(q, d, 0, 1));
        EXPECT_FALSE(pool.passOpen());
        for (int pass = 1; pass <= 3; ++pass) {
            ASSERT_TRUE(pool.open(q, d, 3000, 0.25 * pass));
            EXPECT_TRUE(pool.passOpen());
            pool.finish(std::chrono::milliseconds(2000), "test");
            EXPECT_FALSE(pool.passOpen());
        }
        pool.stop();
        int64_t wrong = 0;
        for (const ProjectileHitResult& r : w.workers.projectileHitResults)
            wrong += r.HitPos.X != 3 || r.HitPos.Y != 0.75 || r.Hit;
        EXPECT_EQ(wrong, 0);
    }
}

// The game thread reads a marked pass's blocks in order as they end,
// walking one itself whenever the next is not done: each block it reads
// holds this pass's results in full, and no mark of an earlier pass counts.
TEST(WorkerPool, BlocksMarkedDoneHoldThisPassesResults) {
    struct Case {
        const char* name;
        int64_t workers, n;
    };
    const Case cases[] = {{"one slot", 1, 3000}, {"one index", 4, 1}, {"fewer indices than slots", 4, 3},
                          {"a splash", 2, 2031}, {"a wide splash", 4, 4000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        poolRig rig(&visit, c.workers, c.n);
        auto& [w, pool, q, d] = rig;
        int64_t wrong = 0, read = 0;
        for (int pass = 1; pass <= 4; ++pass) {
            // A plain pass between marked ones marks nothing.
            if (pass == 3) pool.run(q, d, c.n, 0, std::chrono::milliseconds(2000), "test");
            const double seen = pass < 3 ? pass : pass + 1;
            ASSERT_TRUE(pool.openMarked(q, d, c.n, 0.25 * pass));
            const int64_t blocks = pool.openBlocks(), size = pool.openBlockLength();
            auto readBlock = [&](int64_t b) {
                for (int64_t i = b * size; i < std::min(c.n, (b + 1) * size); ++i, ++read)
                    wrong += w.workers.projectileHitResults[size_t(i)].HitPos.X != seen;
            };
            int64_t next = 0;
            for (;;) {
                for (; next < blocks && pool.blockDone(next); ++next) readBlock(next);
                if (next == blocks || !(pool.runOwnBlock() || pool.awaitBlock(next))) break;
            }
            pool.finish(std::chrono::milliseconds(2000), "test");
            for (; next < blocks; ++next) {
                EXPECT_TRUE(pool.blockDone(next));
                readBlock(next);
            }
        }
        pool.stop();
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(read, 4 * c.n);
    }
}

// Ticks that rouse the helpers, run passes and rest again, with the pool
// stopped in the middle of a tick: every index runs once per pass and the
// stop ends helpers that wait awake as well as asleep.
TEST(WorkerPool, RousedTicksRunEveryIndexOnceAndStop) {
    for (int64_t workers : {2, 4}) {
        SCOPED_TRACE(workers);
        poolRig rig(&visit, workers, 700);
        auto& [w, pool, q, d] = rig;
        constexpr int ticks = 200;
        for (int t = 0; t < ticks; ++t) {
            pool.rouse();
            for (int pass = 0; pass < 3; ++pass) pool.run(q, d, 700, 1, std::chrono::milliseconds(2000), "test");
            // Now and then the helpers fall asleep between ticks.
            if (t % 50 == 49) std::this_thread::sleep_for(std::chrono::milliseconds(3));
            pool.rest();
        }
        pool.rouse();
        pool.run(q, d, 700, 1, std::chrono::milliseconds(2000), "test");
        pool.stop();
        int64_t wrong = 0;
        for (const ProjectileHitResult& r : w.workers.projectileHitResults) wrong += r.HitPos.X != 3 * ticks + 1;
        EXPECT_EQ(wrong, 0);
    }
}

// A slot held back inside its first block does not hold its run: the other
// slots take the rest of it, and the held block ends the pass.
std::atomic<int64_t> visited{0};
std::atomic<bool> heldSeen{false}, othersFinished{false};

// Waits, at most a bound, for a condition another thread makes true.
template <class Ready>
bool pollFor(Ready&& ready) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!ready() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    return ready();
}

void holdFirstOfSlotOne(World& s, int64_t worker, int64_t start, int64_t end, double dt) {
    const int64_t n = int64_t(s.workers.projectileHitResults.size());
    // The other slots hold their first blocks until slot 1 holds one, so none
    // of them has taken from its run before.
    if (worker != 1) pollFor([] { return heldSeen.load(); });
    if (worker == 1 && !heldSeen.exchange(true))
        othersFinished.store(pollFor([&] { return visited.load() == n - (end - start); }));
    visit(s, worker, start, end, dt);
    visited.fetch_add(end - start);
}

TEST(WorkerPool, OtherSlotsTakeTheRunOfAHeldSlot) {
    const int64_t n = 4096;
    poolRig rig(&holdFirstOfSlotOne, 4, n);
    auto& [w, pool, q, d] = rig;
    visited = 0, heldSeen = false, othersFinished = false;
    pool.run(q, d, n, 1, std::chrono::seconds(60), "test");
    pool.stop();
    EXPECT_EQ(visited.load(), n);
    EXPECT_TRUE(heldSeen.load());
    EXPECT_TRUE(othersFinished.load());
}

// Slot 1 holds its first block of each pass until the others have done the
// rest: a pass that counted another pass's completions as its own would end
// while slot 1 still holds it.
TEST(WorkerPool, EachPassEndsOnlyWithItsOwnBlocksDone) {
    for (int64_t workers : {2, 4}) {
        SCOPED_TRACE(workers);
        const int64_t n = 512;
        poolRig rig(&holdFirstOfSlotOne, workers, n);
        auto& [w, pool, q, d] = rig;
        for (int pass = 1; pass <= 4; ++pass) {
            visited = 0, heldSeen = false, othersFinished = false;
            pool.run(q, d, n, 1, std::chrono::seconds(60), "test");
            EXPECT_EQ(visited.load(), n) << "pass " << pass;
            EXPECT_TRUE(othersFinished.load());
            EXPECT_EQ(d.Pending(), 0);
        }
        pool.stop();
    }
}

int64_t rigHelpers = 0;

// Each block holds its slot for 2 ms; the game thread starts its own only
// once a helper holds one, so the helper cannot be left without a block.
std::atomic<bool> helperHolds{false};
void holdTwoMilliseconds(World&, int64_t worker, int64_t, int64_t, double) {
    if (worker != 0) helperHolds.store(true);
    else if (rigHelpers > 0) pollFor([] { return helperHolds.load(); });
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2);
    while (std::chrono::steady_clock::now() < until) std::this_thread::yield();
}

// The helpers' work time counts their blocks and none of the game thread's,
// so a pass run on the game thread alone leaves it at 0.
TEST(WorkerPool, HelperWorkCountsOnlyTheHelpersBlocks) {
    for (int64_t workers : {1, 2}) {
        SCOPED_TRACE(workers);
        rigHelpers = workers - 1, helperHolds = false;
        poolRig rig(&holdTwoMilliseconds, workers, 2);
        auto& [w, pool, q, d] = rig;
        pool.run(q, d, 2, 0, std::chrono::seconds(60), "test");
        // A helper adds its time after its last block's completion is counted:
        // read once the helpers are joined.
        pool.stop();
        const auto worked = pool.helperWork();
        if (workers == 1) {
            EXPECT_EQ(worked.count(), 0);
        } else {
            EXPECT_TRUE(helperHolds.load());
            EXPECT_GE(worked, std::chrono::milliseconds(2));
        }
    }
}

}  // namespace
}  // namespace hw::gameplay
