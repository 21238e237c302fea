#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "internal/versusrules/content.hpp"

#include "internal/data/data.hpp"
#include "internal/replay/action.hpp"
#include "internal/versus/action.hpp"
#include "internal/versus/present/playback/fixture.hpp"

// Loading a versus replay: parse, pre-scan, manifest checks and the whole
// re-simulation with every digest and checkpoint, for the longest match the
// two building seats below reach (up to the 90,000-tick cap).

namespace {

using namespace hw;
using namespace hw::versus;

// Each seat tries the next open spot, nearest the core first, every second,
// and an upgrade of one of its first towers half a second later; a try it
// cannot afford or that names no tower of its own is refused by the rules.
std::vector<uint8_t> buildAt(uint64_t tick, uint8_t seat) {
    static std::vector<std::pair<int, int>> spots = [] {
        std::vector<std::pair<int, int>> s;
        auto sim = *NewVersusSimulation(DefaultVersusRules());
        for (int x = 340; x < 1860; x += 45)
            for (int y = 110; y < 1020; y += 45)
                if (sim.validPlacement(x * 256, y * 256, 28)) s.push_back({x, y});
        const auto core = GetVersusLevel(VersusLevelID)->CorePosition;
        std::stable_sort(s.begin(), s.end(), [&](auto a, auto b) {
            return std::hypot(a.first - core.X, a.second - core.Y) < std::hypot(b.first - core.X, b.second - core.Y);
        });
        return s;
    }();
    if (tick % 60 == 30) {
        // Between the placements, an upgrade of one of the first towers in turn.
        VersusAction up;
        up.Type = replay::ActionUpgrade;
        up.TowerIDs = {uint32_t(tick / 60 % 24 + 1)};
        std::vector<VersusAction> list{up};
        return *EncodeVersusActionList(list, DefaultVersusRules());
    }
    if (tick % 60 != 0) return {};
    const size_t i = size_t(tick / 60 - 1) % spots.size();
    replay::Action a;
    a.Type = replay::ActionPlace;
    a.TowerDefID = DefaultVersusRules().CoreSet[(i + seat) % 8];
    a.PosX = spots[i].first, a.PosY = spots[i].second;
    auto v = CanonicalizeVersusAction(a, DefaultVersusRules());
    if (!v) return {};
    std::vector<VersusAction> list{*v};
    return *EncodeVersusActionList(list, DefaultVersusRules());
}

const playback_testing::fixtureRecording& longMatch() {
    static const auto rec = [] {
        data::Init();
        auto r = playback_testing::recordFixture(DefaultVersusRules().MatchCapTicks, buildAt);
        if (!r) std::abort();
        return std::move(*r);
    }();
    return rec;
}

void BM_LoadVersusReplay(benchmark::State& state) {
    const auto& rec = longMatch();
    for (auto _ : state) {
        auto p = LoadVersusReplayPlayback(rec.Bytes);
        if (!p) state.SkipWithError(p.error().Message().c_str());
        benchmark::DoNotOptimize(p);
    }
    state.counters["ticks"] = double(rec.Replay.Summary.EndTick);
    state.counters["bytes"] = double(rec.Bytes.size());
    state.counters["time_per_tick"] = benchmark::Counter(double(rec.Replay.Summary.EndTick) * double(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LoadVersusReplay)->Unit(benchmark::kMillisecond)->Iterations(3);

// One update of the viewer at 8x: eight commits with their checks, over the
// whole match (the game thread's share of playback).
void BM_AdvanceEightCommits(benchmark::State& state) {
    auto p = LoadVersusReplayPlayback(longMatch().Bytes);
    if (!p) {
        state.SkipWithError(p.error().Message().c_str());
        return;
    }
    for (auto _ : state) {
        for (int i = 0; i < 8; ++i) {
            if ((*p)->Finished()) {
                state.PauseTiming();
                (void)(*p)->Reset();
                state.ResumeTiming();
            }
            auto f = (*p)->Advance();
            benchmark::DoNotOptimize(f);
        }
    }
}
BENCHMARK(BM_AdvanceEightCommits)->Unit(benchmark::kMicrosecond);

}  // namespace
