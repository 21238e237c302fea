/*
 * Times one hw::Sprintf call with integer, float and string arguments, keeping the result from
 * being optimised away.
 */
#include <benchmark/benchmark.h>

#include "internal/core/format.hpp"

namespace {

void BM_SprintfMixed(benchmark::State& state) {
    for (auto _ : state) {
        auto s = hw::Sprintf("[PERF] frame %d took %.2fms (%s)", 1234, 16.7, "ok");
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_SprintfMixed);

}  // namespace
