// The warp grid over the encounter canvas: a calm grid's update must cost
// nothing, an active one a pass over its 680 points.
#include <benchmark/benchmark.h>

#include "internal/render/grid/grid.hpp"

namespace {

void BM_WarpGridCalmUpdate(benchmark::State& state) {
    hw::grid::WarpGrid g(1920, 1080, 60);
    for (auto _ : state) {
        g.Update(1.0 / 60);
        benchmark::DoNotOptimize(g.IsActive());
    }
}
BENCHMARK(BM_WarpGridCalmUpdate);

void BM_WarpGridActiveUpdate(benchmark::State& state) {
    hw::grid::WarpGrid g(1920, 1080, 60);
    for (auto _ : state) {
        g.ApplyImpulse(960, 540, 30, 60);
        g.Update(1.0 / 60);
        benchmark::DoNotOptimize(g.At(9, 16).X);
    }
}
BENCHMARK(BM_WarpGridActiveUpdate);

void BM_WarpGridBossImpulse(benchmark::State& state) {
    hw::grid::WarpGrid g(1920, 1080, 60);
    for (auto _ : state) {
        g.ApplyImpulse(960, 540, 400, 320);
        benchmark::DoNotOptimize(g.At(9, 16).VelX);
    }
}
BENCHMARK(BM_WarpGridBossImpulse);

}  // namespace
