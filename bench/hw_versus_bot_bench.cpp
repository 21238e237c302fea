#include <benchmark/benchmark.h>

#include "internal/core/testing/alloc_counter.hpp"
#include "internal/data/data.hpp"
#include "internal/versus/bot/bot.hpp"

namespace {

using namespace hw;
using namespace hw::versus;

// A bot mid-match: twelve towers of its own on the versus arena, a wave
// running, money to spend; every iteration is one due decision.
versusBot midMatch(uint8_t difficulty, int32_t currency) {
    data::Init();
    versusBot b = newVersusBot(difficulty, 2024);
    const char* kinds[] = {"pulse", "splash", "slowing", "missile", "beam", "rapid"};
    uint32_t id = 0;
    for (const auto& c : b.candidates) {
        if (id == 12) break;
        if (!b.validPlacement(c.x, c.y) || std::fmod(c.x + c.y, 96) != 0) continue;
        ++id;
        b.replica.towers[id] = {id, 1, kinds[id % 6], c.x, c.y, uint8_t(id % 3), 0, 0, 0, true};
        multiplayer::TowerVisWire v;
        v.TowerID = id;
        v.Level = uint8_t(id % 3);
        b.replica.towerVisuals.push_back(v);
    }
    b.replica.nextTowerID = id;
    b.replica.hasState = true;
    b.replica.header.WaveNumber = 6;
    b.replica.header.Lives = 20;
    b.replica.header.EnemyCount = 12;
    b.replica.header.P1Currency = currency;
    b.profile.mistakeBPS = 0;
    return b;
}

void BM_VersusBotDecision(benchmark::State& state) {
    versusBot b = midMatch(uint8_t(state.range(0)), int32_t(state.range(1)));
    multiplayer::ActionPayload a;
    uint32_t frame = 1000;
    for (int i = 0; i < 50; ++i) {  // warm: caches filled, scratch at its working size
        b.replica.header.FrameNumber = frame += 100;
        (void)b.proposalForLatestFrame(a);
    }
    testing::AllocationCounter allocs;
    uint64_t decisions = 0;
    for (auto _ : state) {
        b.replica.header.FrameNumber = frame += 100;
        benchmark::DoNotOptimize(b.proposalForLatestFrame(a));
        ++decisions;
    }
    state.counters["allocs_per_decision"] = decisions ? double(allocs.Count()) / double(decisions) : 0;
}
// Difficulty, and the currency the bot holds (little: it may hold or cycle
// modes; much: it scores placements for every tower kind it may buy).
BENCHMARK(BM_VersusBotDecision)
    ->ArgsProduct({{1, 3, 5}, {400, 5000}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
