#pragma once

// The maze's flow field from all cores, which enemies follow.

#include <cstdint>
#include <vector>

#include "internal/geom/vec2.hpp"
#include "internal/maze/grid.hpp"

namespace hw::maze {

// One breadth-first search from all cores at once: per cell index the
// neighbour one step closer to a core and the step count; -1 at the cores
// (Next only) and wherever the search did not reach.
struct FlowField {
    std::vector<int64_t> Next;
    std::vector<int64_t> Dist;
};

FlowField ComputeFlowField(const MazeGrid& g, const std::vector<GridCell>& cores);

// The cell centres from (col, row) along Next to the first core cell, both
// included; empty when the walk does not reach a core.
std::vector<geom::Vec2> BuildPath(const MazeGrid& g, const std::vector<int64_t>& next, int64_t col, int64_t row);

// BuildPath for each spawn in order, keeping only the spawns that have a path.
std::vector<std::vector<geom::Vec2>> BuildSpawnPaths(const MazeGrid& g, const std::vector<int64_t>& next,
                                                     const std::vector<GridCell>& spawns);

// Whether a tower at (col, row) leaves every spawn a way to a core. The cell is
// marked for the one search and given back its type; it is not tested for being free.
bool ValidatePlacement(MazeGrid& g, const std::vector<GridCell>& spawns, const std::vector<GridCell>& cores,
                       int64_t col, int64_t row);

}  // namespace hw::maze
