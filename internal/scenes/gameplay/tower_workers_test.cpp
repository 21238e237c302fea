/*
 * Runs a worker pool over lists of one to 70000 entries and checks that the blocks handed out
 * cover each index exactly once. The visit function leaves its traces in the hit results, which
 * serve here as plain counters, and the test reads them back after three passes and a stop.
 */
#include <gtest/gtest.h>

#include <chrono>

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
        World w;
        w.workers.projectileHitResults.assign(size_t(c.n), ProjectileHitResult{});
        workerPool pool;
        workQueue q(&visit);
        doneQueue d;
        pool.attach(q, d);
        pool.start(w, c.workers);
        for (int pass = 1; pass <= 3; ++pass) pool.run(q, d, c.n, 0.25 * pass, std::chrono::milliseconds(2000), "test");
        EXPECT_EQ(q.Len(), 0);
        pool.stop();
        int64_t wrong = 0;
        // One visit per pass leaves X at 3, and the last pass's dt leaves Y at 0.25 * 3 = 0.75; a
        // skipped or doubled index shows up in X.
        for (const ProjectileHitResult& r : w.workers.projectileHitResults)
            wrong += r.HitPos.X != 3 || r.HitPos.Y != 0.75 || r.Hit;
        EXPECT_EQ(wrong, 0);
    }
}

}  // namespace
}  // namespace hw::gameplay
