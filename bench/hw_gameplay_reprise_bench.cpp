// The Reprise at its ceilings: one snapshot capture and one restore of a
// frozen encounter holding as many enemies, towers and clouds as a snapshot
// keeps, with the allocations each makes.

#include <benchmark/benchmark.h>

#include "internal/core/testing/alloc_counter.hpp"
#include "internal/scenes/gameplay/full_reprise_ring.hpp"

namespace {

using namespace hw;
using namespace hw::gameplay;

hw::testing::AllocationCounter allocations(false);

void counters(benchmark::State& st, uint64_t allocs, fullRepriseRing& f) {
    st.counters["allocs_per_op"] = double(allocs) / double(st.iterations());
    st.counters["enemies"] = double(f.scene.world().enemies.size());
    st.counters["towers"] = double(f.scene.world().towers.size());
    st.counters["skipped"] = double(f.state().SkippedSnapshots);
}

void BM_RepriseCaptureFull(benchmark::State& st) {
    fullRepriseRing f;
    f.capture();
    uint64_t before = allocations.Count();
    for (auto _ : st) f.capture();
    counters(st, allocations.Count() - before, f);
}
BENCHMARK(BM_RepriseCaptureFull)->Unit(benchmark::kMicrosecond)->Iterations(600);

void BM_RepriseRestoreFull(benchmark::State& st) {
    fullRepriseRing f;
    f.capture();
    uint64_t allocs = 0;
    for (auto _ : st) {
        st.PauseTiming();
        f.state().UsesRemaining = 2;
        f.capture();
        GameSnapshot* snap = findSnapshot(f.scene, 0);
        uint64_t before = allocations.Count();
        st.ResumeTiming();
        restoreSnapshot(f.scene, snap, true);
        allocs += allocations.Count() - before;
    }
    counters(st, allocs, f);
}
BENCHMARK(BM_RepriseRestoreFull)->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace
