// The event draw over the whole registry, and one applied choice on a
// scratch run. Reports CPU time and allocations per call.
#include <benchmark/benchmark.h>

#include "internal/core/testing/alloc_counter.hpp"
#include "internal/rogue/events/events.hpp"
#include "internal/rogue/test_source.hpp"

namespace {

hw::testing::AllocationCounter allocations(false);

void BM_EventDraw(benchmark::State& state) {
    hw::rogue::testing::InstallSeededSource();
    const auto& reg = hw::rogue::events::Registry();
    hw::rogue::testing::SeededSource rng(5);
    std::unordered_map<std::string, bool> seen;
    uint64_t calls = 0, allocs = 0;
    for (auto _ : state) {
        auto before = allocations.Count();
        const auto* e = hw::rogue::events::SelectEventForProgress(reg, rng, int64_t(calls % 4), seen,
                                                                  hw::rogue::ArchetypeID::STACCATO, 6, 6);
        allocs += allocations.Count() - before;
        benchmark::DoNotOptimize(e);
        ++calls;
    }
    state.counters["allocations_per_draw"] = double(allocs) / double(calls ? calls : 1);
}
BENCHMARK(BM_EventDraw)->Unit(benchmark::kMicrosecond);

}  // namespace
