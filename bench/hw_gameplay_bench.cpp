#include <algorithm>
#include <chrono>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/figures.hpp"
#include "internal/core/testing/alloc_counter.hpp"
#include "internal/data/data.hpp"
#include "internal/data/difficulty.hpp"
#include "internal/scenes/gameplay/enemy.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/neutral.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/tower.hpp"
#include "internal/scenes/gameplay/towers/synergy.hpp"

// Counts every allocation of the process (all threads), to report
// allocations per tick.
namespace {
hw::testing::AllocationCounter allocations(false);
}  // namespace

namespace {

using namespace hw;
using namespace hw::gameplay;

// A custom encounter at full capacity: 512 towers, 8,192 enemies that barely
// move and do not die, and slow shots that keep the projectile list full.
struct fullEncounter {
    headlessEncounter enc;
    Scene& scene = enc.scene;
    data::EnemyDef target;

    explicit fullEncounter(int64_t workers) {
        target.ID = "bench_target";
        target.Health = 1e15;
        target.Speed = 0.5;
        target.Size = 10;
        enc.enterOpenField(1, workers);

        const char* kinds[] = {"pulse", "rapid", "splash", "sniper", "slowing", "poison", "tesla", "beam"};
        for (int i = 0; i < 512; ++i) {
            const data::TowerDef* d = data::GetTower(kinds[i % 8]);
            // Two bands of towers with the enemies between them, far enough
            // that shots fly for several seconds.
            int row = i / 32;
            double x = 60 + 58 * (i % 32), y = row < 8 ? 40 + 40 * row : 740 + 40 * (row - 8);
            Tower* t = placeTowerCore(scene, d, 0, x, y);
            if (t == nullptr) continue;
            t->SkillProjSpeedMult = 0.1;
            t->SkillRangeMult = 4;
            recalculateStats(*t, 1);
        }
        auto [adm, ok] = SceneDoor::world(scene).reserveEnemyAdmissionForDef(8192, admitToEnemies, &target);
        if (!ok) std::abort();
        for (int i = 0; i < 8192; ++i) {
            Enemy* e = adm.newEnemy(&target, 0, 40 + 14.5 * (i % 128), 440 + 3.5 * (i / 128), 1);
            SceneDoor::world(scene).commitEnemy(admitToEnemies, e);
        }
    }
};

// The game thread's CPU time leaves out the helpers' share: on several
// workers the wall-clock figures are the ones to judge.
void report(benchmark::State& st, hw::bench::Samples& ticks, uint64_t allocs, const Scene& s) {
    if (ticks.Count() == 0) return;
    ticks.Report(st, "ms");
    st.counters["allocs_per_tick"] = double(allocs) / double(ticks.Count());
    st.counters["towers"] = double(SceneDoor::world(s).towers.size());
    st.counters["enemies"] = double(SceneDoor::world(s).enemies.size());
    st.counters["projectiles"] = double(SceneDoor::world(s).projectiles.size());
    st.counters["state"] = double(s.State());
}

// One full simulation tick (every phase) at full capacity.
void BM_FullCapacityTick(benchmark::State& st) {
    fullEncounter f(st.range(0));
    for (int i = 0; i < 900; ++i) (void)f.scene.Update();  // warm-up: the projectile list fills
    hw::bench::Samples ticks(100000);
    uint64_t before = allocations.Count();
    for (auto _ : st) {
        ticks.Start();
        (void)f.scene.Update();
        ticks.Stop(1e3);
    }
    uint64_t allocs = allocations.Count() - before - 0;
    report(st, ticks, allocs, f.scene);
}
BENCHMARK(BM_FullCapacityTick)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(600);

// One synergy rebuild over the full encounter's 512 towers.
void BM_RecalculateSynergies(benchmark::State& st) {
    fullEncounter f(1);
    World& w = SceneDoor::world(f.scene);
    recalculateSynergies(w);
    uint64_t before = allocations.Count();
    for (auto _ : st) recalculateSynergies(w);
    st.counters["allocs_per_rebuild"] = double(allocations.Count() - before) / double(st.iterations());
    st.counters["records"] = double(w.towerSide.synergy.records.size());
    st.counters["refused"] = double(w.towerSide.synergy.admissionSkipped);
    st.counters["towers"] = double(w.towers.size());
}
BENCHMARK(BM_RecalculateSynergies)->Unit(benchmark::kMillisecond)->Iterations(50);

// Campaign level 1 played headless at the fastest speed: simulated seconds
// per wall second.
void BM_CampaignLevelHeadless(benchmark::State& st) {
    double simulated = 0, wall = 0;
    for (auto _ : st) {
        headlessEncounter enc;
        Scene& scene = enc.scene;
        enc.enterCampaign(1, 11, int64_t(data::DifficultyTier::Easy), 1);  // the scene's default tier
        const data::TowerDef* d = data::GetTower("pulse");
        for (auto [x, y] : {std::pair{670.0, 400.0}, {420.0, 440.0}, {1020.0, 500.0}, {1370.0, 500.0}})
            placeTowerCore(scene, d, d->Cost, x, y);
        scene.setGameSpeedIndex(scene.maxAllowedGameSpeedIndex());
        auto t0 = std::chrono::steady_clock::now();
        uint64_t n = 0;
        for (; n < 60 * 60 * 30 && scene.State() < StateVictory; ++n) (void)scene.Update();
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        simulated += double(n) / 60 * scene.GameSpeed();
    }
    st.counters["sim_s_per_wall_s"] = wall > 0 ? simulated / wall : 0;
}
BENCHMARK(BM_CampaignLevelHeadless)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
