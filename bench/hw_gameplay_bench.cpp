#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/figures.hpp"
#include "internal/core/testing/alloc_counter.hpp"
#include "internal/data/data.hpp"
#include "internal/data/difficulty.hpp"
#include "internal/scenes/gameplay/commands/submit.hpp"
#include "internal/scenes/gameplay/enemies/enemy.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/net/net.hpp"
#include "internal/scenes/gameplay/net/test_conn.hpp"
#include "internal/scenes/gameplay/host/neutral.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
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

    explicit fullEncounter(int64_t workers, int towerCount = 512, int enemyCount = 8192) {
        target.ID = "bench_target";
        target.Health = 1e15;
        target.Speed = 0.5;
        target.Size = 10;
        enc.enterOpenField(1, workers);

        const char* kinds[] = {"pulse", "rapid", "splash", "sniper", "slowing", "poison", "tesla", "beam"};
        for (int i = 0; i < towerCount; ++i) {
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
        std::vector<geom::Vec2> at;
        at.reserve(size_t(enemyCount));
        for (int i = 0; i < enemyCount; ++i) at.push_back({40 + 14.5 * (i % 128), 440 + 3.5 * (i / 128)});
        if (!scene.AdmitEnemies(&target, at)) std::abort();
    }
};

// A checksum of what the tick decides (where every enemy, tower and shot
// stands and what it holds), so two builds' runs can be compared: a change
// that speeds the tick up must leave it equal. The label shows it in hex.
uint64_t fieldChecksum(const Scene& s) {
    const World& w = s.world();
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](double v) {
        h ^= std::bit_cast<uint64_t>(v);
        h *= 1099511628211ull;
    };
    for (const Enemy* e : w.enemies) {
        mix(e->Pos.X), mix(e->Pos.Y), mix(e->HP), mix(e->Shield), mix(double(e->PathIndex));
        mix(e->PoisonTimer), mix(e->BurnTimer), mix(e->SlowTimer), mix(e->StunTimer), mix(double(e->Dead));
    }
    for (const Tower* t : w.towers) {
        mix(t->CoolDown), mix(t->TotalDamage), mix(t->Rotation), mix(double(t->TotalKills));
        mix(t->Target.E != nullptr ? t->Target.E->Pos.X : -1);
    }
    for (const Projectile* p : w.projectiles) mix(p->Pos.X), mix(p->Pos.Y), mix(p->Damage);
    mix(double(w.projectiles.size())), mix(double(w.enemies.size()));
    return h;
}

// The game thread's CPU time leaves out the helpers' share: on several
// workers the wall-clock figures are the ones to judge.
void report(benchmark::State& st, hw::bench::Samples& ticks, uint64_t allocs, const Scene& s) {
    if (ticks.Count() == 0) return;
    ticks.Report(st, "ms");
    st.counters["allocs_per_tick"] = double(allocs) / double(ticks.Count());
    st.counters["towers"] = double(s.world().towers.size());
    st.counters["enemies"] = double(s.world().enemies.size());
    st.counters["projectiles"] = double(s.world().projectiles.size());
    st.counters["state"] = double(s.State());
    char label[32];
    std::snprintf(label, sizeof label, "field %016llx", static_cast<unsigned long long>(fieldChecksum(s)));
    st.SetLabel(label);
}

// One full simulation tick (every phase) at full capacity. pool_wait_pct:
// the share of the helpers' time over the ticks that they spent outside
// the passes' blocks, waiting for work.
void BM_FullCapacityTick(benchmark::State& st) {
    fullEncounter f(st.range(0));
    for (int i = 0; i < 900; ++i) (void)f.scene.Update();  // warm-up: the projectile list fills
    hw::bench::Samples ticks(100000);
    const gameplay::workerPool& pool = f.scene.world().workers.pool;
    const auto worked = pool.helperWork();
    std::chrono::nanoseconds wall{0};
    uint64_t before = allocations.Count();
    for (auto _ : st) {
        ticks.Start();
        const auto t0 = std::chrono::steady_clock::now();
        (void)f.scene.Update();
        wall += std::chrono::steady_clock::now() - t0;
        ticks.Stop(1e3);
    }
    uint64_t allocs = allocations.Count() - before - 0;
    report(st, ticks, allocs, f.scene);
    if (const int64_t helpers = pool.slotTotal() - 1; helpers > 0 && wall.count() > 0)
        st.counters["pool_wait_pct"] =
            100 * (1 - double((pool.helperWork() - worked).count()) / (double(helpers) * double(wall.count())));
}
BENCHMARK(BM_FullCapacityTick)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(600);

// CPU time every thread of the process has used, in seconds.
double processCPUSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The tick over a smaller field (64 towers, the enemy count the first
// argument) on 1, 2 or 4 workers: where helpers start to pay for their CPU.
// cpu_all_ms is the whole process's CPU per tick, the helpers' spin included.
void BM_TickByEnemyCount(benchmark::State& st) {
    fullEncounter f(st.range(1), 64, int(st.range(0)));
    for (int i = 0; i < 300; ++i) (void)f.scene.Update();
    hw::bench::Samples ticks(100000);
    uint64_t before = allocations.Count();
    const double cpu0 = processCPUSeconds();
    for (auto _ : st) {
        ticks.Start();
        (void)f.scene.Update();
        ticks.Stop(1e3);
    }
    st.counters["cpu_all_ms"] = (processCPUSeconds() - cpu0) * 1e3 / double(std::max<size_t>(1, ticks.Count()));
    report(st, ticks, allocations.Count() - before, f.scene);
}
BENCHMARK(BM_TickByEnemyCount)
    ->ArgsProduct({{128, 256, 512, 1024, 2048, 4096}, {1, 2, 4}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(600);

// A link that keeps only the last message sent.
class lastMessageConn final : public memoryConn {
public:
    using memoryConn::memoryConn;
    multiplayer::Message last;
    void Send(const multiplayer::Message& m) override { last = m; }
};

// The host's state frame over the full field (the frame's caps: 2,000
// enemies, 100 towers): built, compressed and sent.
void BM_HostStateFrame(benchmark::State& st) {
    fullEncounter f(1);
    lastMessageConn sink{true};
    f.scene.SetMultiplayerConn(&sink, true, 1, 0);
    (void)sendStateFrame(f.scene);  // the scratch lists and buffers take their size
    hw::bench::Samples frames(100000);
    uint64_t before = allocations.Count();
    for (auto _ : st) {
        frames.Start();
        benchmark::DoNotOptimize(sendStateFrame(f.scene));
        frames.Stop(1e3);
    }
    uint64_t allocs = allocations.Count() - before;
    st.counters["bytes"] = double(sink.last.Payload.size());
    report(st, frames, allocs, f.scene);
    f.scene.SetMultiplayerConn(nullptr, false, 0, 0);
}
BENCHMARK(BM_HostStateFrame)->Unit(benchmark::kMillisecond)->Iterations(300);

// The guest's application of that frame: decompressed, decoded, applied.
void BM_GuestStateFrameApply(benchmark::State& st) {
    multiplayer::Message frame;
    {
        fullEncounter f(1);
        lastMessageConn sink{true};
        f.scene.SetMultiplayerConn(&sink, true, 1, 0);
        (void)sendStateFrame(f.scene);
        frame = sink.last;
        f.scene.SetMultiplayerConn(nullptr, false, 0, 0);
    }
    fullEncounter g(1);
    memoryConn link{false};
    g.scene.SetMultiplayerConn(&link, false, 1, 1);
    link.state.PutLatest(frame);
    processNetworkMessages(g.scene);
    updateGuest(g.scene);
    hw::bench::Samples frames(100000);
    uint64_t before = allocations.Count();
    for (auto _ : st) {
        link.state.PutLatest(frame);  // a copy of the payload: one allocation the transport's reader makes too
        frames.Start();
        processNetworkMessages(g.scene);
        updateGuest(g.scene);
        frames.Stop(1e3);
    }
    uint64_t allocs = allocations.Count() - before;
    report(st, frames, allocs, g.scene);
    g.scene.SetMultiplayerConn(nullptr, false, 0, 0);
}
BENCHMARK(BM_GuestStateFrameApply)->Unit(benchmark::kMillisecond)->Iterations(300);

// Where the full-capacity tick's time goes: the median of each top-level step
// of the tick (from its start to the next step's) and of the enemy and
// projectile phases' own steps, on the game thread's wall clock.
struct phaseClock {
    static constexpr const char* names[] = {"updateWaves",           "updateEnemiesSequential", "updateTowers",
                                            "updateBarrageMissiles", "updateComplexSynergies",  "updateSynergyPlusTimers",
                                            "updateProjectiles",     "updatePoisonClouds",      "updateARIAEffects",
                                            "captureSnapshot"};
    static constexpr size_t count = std::size(names);
    std::chrono::steady_clock::time_point mark;
    int open = -1;
    std::array<std::vector<double>, count> ms;  // per step; the last runs to the tick's end

    explicit phaseClock(size_t ticks) {
        for (auto& v : ms) v.reserve(ticks);
    }
    void close(int next) {
        auto now = std::chrono::steady_clock::now();
        if (open >= 0 && ms[size_t(open)].size() < ms[size_t(open)].capacity())
            ms[size_t(open)].push_back(std::chrono::duration<double, std::milli>(now - mark).count());
        open = next, mark = now;
    }
    static void step(void* ctx, std::string_view name, double) {
        auto* c = static_cast<phaseClock*>(ctx);
        for (size_t i = 0; i < count; ++i)
            if (name == names[i]) return c->close(int(i));
    }
};

double medianOf(std::vector<double>& v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_FullCapacityTickPhases(benchmark::State& st) {
    fullEncounter f(st.range(0));
    const World& w = f.scene.world();
    for (int i = 0; i < 900; ++i) (void)f.scene.Update();
    phaseClock clock(2000);
    f.scene.SetStepTrace(&phaseClock::step, &clock);
    f.scene.SetProfiling(true);  // the enemy phase times its own steps
    std::vector<double> movement, spatial, support, hostile, swarm, flight, hits;
    for (auto* v : {&movement, &spatial, &support, &hostile, &swarm, &flight, &hits}) v->reserve(2000);
    for (auto _ : st) {
        (void)f.scene.Update();
        clock.close(-1);
        auto ms = [](std::chrono::nanoseconds d) { return std::chrono::duration<double, std::milli>(d).count(); };
        movement.push_back(ms(w.perf.timeEnemyMovement)), spatial.push_back(ms(w.perf.timeEnemySpatial));
        support.push_back(ms(w.perf.timeEnemySupport)), hostile.push_back(ms(w.perf.timeEnemyHostile));
        swarm.push_back(ms(w.perf.timeEnemySwarmDrones));
        flight.push_back(ms(w.perf.timeProjWorkers)), hits.push_back(ms(w.perf.timeProjDamage));
    }
    f.scene.SetStepTrace(nullptr, nullptr);
    for (size_t i = 0; i < phaseClock::count; ++i) st.counters[phaseClock::names[i]] = medianOf(clock.ms[i]);
    st.counters["enemy_walk"] = medianOf(movement), st.counters["enemy_grid"] = medianOf(spatial);
    st.counters["enemy_support"] = medianOf(support), st.counters["enemy_hostile"] = medianOf(hostile);
    st.counters["enemy_swarm"] = medianOf(swarm);
    // The projectile phase's own steps: the probes and the flight (on the
    // workers when spread), then the hits in list order.
    st.counters["proj_flight"] = medianOf(flight), st.counters["proj_hits"] = medianOf(hits);
}
BENCHMARK(BM_FullCapacityTickPhases)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(600);

// One synergy rebuild over the full encounter's 512 towers.
void BM_RecalculateSynergies(benchmark::State& st) {
    fullEncounter f(1);
    const World& w = f.scene.world();
    f.scene.RecalculateSynergies();
    uint64_t before = allocations.Count();
    for (auto _ : st) f.scene.RecalculateSynergies();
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
        (void)submitTrustedCommand(scene, indexCommand(commandKind::speedSet, scene.maxAllowedGameSpeedIndex()));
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
