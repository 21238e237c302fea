/*
 * Times one step of a versus match over two simulations and counts its heap allocations.
 * playedMatch places the towers in the first step and then keeps the input for the following
 * ticks. The benchmark plays it to tick 6000 before measuring, and replaces a match that stops
 * stepping while the clock is paused.
 */
#include <benchmark/benchmark.h>

#include <optional>

#include "internal/core/testing/alloc_counter.hpp"
#include "internal/data/data.hpp"
#include "internal/versus/match.hpp"
#include "internal/versus/simulation.hpp"

namespace {

using namespace hw;
using namespace hw::versus;

// A match with sixteen towers a side, played into its waves.
struct playedMatch {
    std::optional<VersusMatch> m;
    std::optional<VersusSimulation> s0, s1;
    VersusMatchStepInput in;

    playedMatch() {
        data::Init();
        const auto rules = DefaultVersusRules();
        m.emplace(*NewVersusMatch({99, "mirror-warde", {}, rules}));
        s0.emplace(*NewVersusSimulation(rules));
        s1.emplace(*NewVersusSimulation(rules));
        VersusMatchStepInput setup{1, {}};
        uint32_t order = 0;
        for (int x = 340; x < 1860 && setup.Commands.size() < 32; x += 45) {
            for (int y = 110; y < 1020 && setup.Commands.size() < 32; y += 45) {
                // The check takes the position times 256, the command below takes it unscaled.
                if (!s0->validPlacement(x * 256, y * 256, 28)) continue;
                for (uint8_t seat = 0; seat < 2; ++seat) {
                    arena::ArenaCommand c{1, ++order, seat, order, seat, {}};
                    c.Action.Type = replay::ActionPlace;
                    // Two commands share each spot, so halving the count gives both seats the same
                    // tower: sizes 0 and 1 give entry 0, 2 and 3 entry 1, and 16 starts again at
                    // 0.
                    c.Action.TowerDefID = rules.CoreSet[(setup.Commands.size() / 2) % 8];
                    c.Action.PosX = x, c.Action.PosY = y;
                    setup.Commands.push_back(c);
                }
            }
        }
        (void)m->Step(setup, &*s0, &*s1);
        in.Tick = 1;
    }
    bool step() {
        ++in.Tick;
        return m->Step(in, &*s0, &*s1).has_value();
    }
};

// One tick of both arenas, waves in play; reports the heap allocations per tick.
void BM_VersusMatchTick(benchmark::State& state) {
    playedMatch p;
    while (p.in.Tick < 6000) p.step();  // warm: every list at its working size
    testing::AllocationCounter allocs;
    uint64_t ticks = 0;
    for (auto _ : state) {
        if (!p.step()) {
            state.PauseTiming();
            p = playedMatch();
            while (p.in.Tick < 6000) p.step();
            // Drops the allocations of building and warming the new match.
            allocs.Reset();
            state.ResumeTiming();
        }
        ++ticks;
    }
    state.counters["allocs_per_tick"] = ticks ? double(allocs.Count()) / double(ticks) : 0;
}
BENCHMARK(BM_VersusMatchTick)->Unit(benchmark::kMicrosecond);

}  // namespace
