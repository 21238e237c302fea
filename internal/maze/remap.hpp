#pragma once

// A maze map moved onto another grid size.

#include <cstdint>
#include <vector>

#include "internal/maze/grid.hpp"
#include "internal/maze/maps.hpp"

namespace hw::maze {

// The map moved onto a grid of cols x rows cells of cellSize: spawns and cores
// keep their order and length; water is the distinct mapped cells that are not
// a spawn or core, in the order of their first entry, minus whatever pruning
// had to open so that every spawn reaches a core again. The input is unchanged.
MazeMapDef RemapMazeMap(const MazeMapDef& m, int64_t cols, int64_t rows, double cellSize);

// Every spawn has a distance of 0 or more in the flow field from the cores.
bool allSpawnsReachable(const MazeGrid& g, const std::vector<GridCell>& spawns, const std::vector<GridCell>& cores);

// Opens water in g one cell a pass, the one with most neighbours reached from
// the spawns (the earliest in the list on a tie), until every spawn reaches a
// core; the water that remains.
std::vector<GridCell> pruneWaterForPathing(MazeGrid& g, std::vector<GridCell> water, const std::vector<GridCell>& spawns,
                                           const std::vector<GridCell>& cores);

}  // namespace hw::maze
