#include <benchmark/benchmark.h>

#include "internal/maze/grid.hpp"
#include "internal/maze/maps.hpp"
#include "internal/maze/pathfind.hpp"

namespace {

using namespace hw::maze;

// A full 40 x 24 grid without water: the search reaches all 960 cells.
MazeGrid openGrid() {
    MazeMapDef m = *MazeMapByID(10);
    m.Water.clear();
    return NewMazeGrid(m, 300, 85);
}

// What the scene does after every tower placed or sold: the flow field and the spawn paths.
void BM_MazeRecomputeOpenGrid(benchmark::State& state) {
    const MazeGrid g = openGrid();
    const MazeMapDef& m = *MazeMapByID(10);
    for (auto _ : state) {
        FlowField f = ComputeFlowField(g, m.Cores);
        benchmark::DoNotOptimize(BuildSpawnPaths(g, f.Next, m.Spawns));
    }
}
BENCHMARK(BM_MazeRecomputeOpenGrid)->Unit(benchmark::kMicrosecond);

// The densest map with its six spawns and four cores.
void BM_MazeRecomputeOmegaProtocol(benchmark::State& state) {
    const MazeMapDef& m = *MazeMapByID(30);
    const MazeGrid g = NewMazeGrid(m, 300, 85);
    for (auto _ : state) {
        FlowField f = ComputeFlowField(g, m.Cores);
        benchmark::DoNotOptimize(BuildSpawnPaths(g, f.Next, m.Spawns));
    }
}
BENCHMARK(BM_MazeRecomputeOmegaProtocol)->Unit(benchmark::kMicrosecond);

// One placement check on the open grid: one search with the candidate marked.
void BM_MazeValidatePlacement(benchmark::State& state) {
    MazeGrid g = openGrid();
    const MazeMapDef& m = *MazeMapByID(10);
    for (auto _ : state) benchmark::DoNotOptimize(ValidatePlacement(g, m.Spawns, m.Cores, 20, 12));
}
BENCHMARK(BM_MazeValidatePlacement)->Unit(benchmark::kMicrosecond);

}  // namespace
