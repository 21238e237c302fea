// The roguelike encounter generator: every template's battlefield from a
// fresh tape of draws (level generation per template), the whole pick,
// generation and scaling of a fight, and the waves of a fight by act, node
// kind and path role. Reports CPU time and allocations per call.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "internal/core/testing/alloc_counter.hpp"
#include "internal/data/random_source.hpp"
#include "internal/rogue/encounter/selection.hpp"
#include "internal/rogue/encounter/seed_tape.hpp"
#include "internal/rogue/encounter/templates.hpp"
#include "internal/rogue/encounter/waves.hpp"

namespace {

hw::testing::AllocationCounter allocations(false);

using namespace hw;
using namespace hw::rogue;
using namespace hw::rogue::encounter;

std::vector<const LevelTemplate*> everyTemplate() {
    std::vector<const LevelTemplate*> out;
    for (const auto& t : LevelTemplates()) out.push_back(&t);
    for (const auto& [id, t] : BossArenaTemplates()) out.push_back(&t);
    return out;
}

void perCall(benchmark::State& state, uint64_t allocs) {
    state.counters["allocs/call"] =
        benchmark::Counter(double(allocs), benchmark::Counter::kAvgIterations);
}

void BM_TemplateLevel(benchmark::State& state) {
    const LevelTemplate& t = *everyTemplate()[size_t(state.range(0))];
    state.SetLabel(t.Name);
    data::TapeSource rng(SeedTape(uint64_t(state.range(0)) + 1));
    uint64_t allocs = 0;
    for (auto _ : state) {
        auto before = allocations.Count();
        auto level = t.Generator(rng);
        benchmark::DoNotOptimize(level);
        allocs += allocations.Count() - before;
    }
    perCall(state, allocs);
}
BENCHMARK(BM_TemplateLevel)->DenseRange(0, 56);

// Pick, generation and scaling of a fight, the run's memory carried along.
void BM_GenerateLevel(benchmark::State& state) {
    const int64_t act = state.range(0);
    data::TapeSource rng(SeedTape(99));
    RunState run;
    uint64_t allocs = 0;
    for (auto _ : state) {
        auto before = allocations.Count();
        auto level = GenerateLevel(rng, act, NodeType::COMBAT, &run, 0.5, "flood");
        benchmark::DoNotOptimize(level);
        allocs += allocations.Count() - before;
    }
    perCall(state, allocs);
}
BENCHMARK(BM_GenerateLevel)->DenseRange(0, 3);

void BM_Waves(benchmark::State& state) {
    const char* roles[] = {"standard", "elite", "flood", "zizidu", "air"};
    const int64_t act = state.range(0);
    const char* role = roles[state.range(1)];
    const NodeType kind = state.range(1) == 1 ? NodeType::ELITE : NodeType::COMBAT;
    state.SetLabel(std::string("act ") + std::to_string(act) + " " + role);
    data::TapeSource rng(SeedTape(7));
    uint64_t allocs = 0;
    for (auto _ : state) {
        auto before = allocations.Count();
        auto waves = GenerateWavesForPathRole(rng, act, kind, role, 20, 0.5);
        benchmark::DoNotOptimize(waves);
        allocs += allocations.Count() - before;
    }
    perCall(state, allocs);
}
BENCHMARK(BM_Waves)->ArgsProduct({{0, 3}, {0, 1, 2, 3, 4}});

}  // namespace
