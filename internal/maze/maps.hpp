#pragma once

// The maze maps: grids on which the player's towers build the route.

#include <cstdint>
#include <string>
#include <vector>

namespace hw::maze {

// One cell of a maze grid: column 0 is the left edge, row 0 the top.
struct GridCell {
    int64_t Col = 0, Row = 0;
    bool operator==(const GridCell&) const = default;
};

// One maze map: a grid on which the player's towers build the enemies' route.
// Water takes no tower and no path; the same water cell may be listed more
// than once where two shapes of the layout cross.
struct MazeMapDef {
    int64_t ID = 0;
    std::string Name;
    std::string Description;
    int64_t Cols = 0;
    int64_t Rows = 0;
    double CellSize = 0;
    std::vector<GridCell> Water;
    std::vector<GridCell> Spawns;  // one enemy route per spawn, in this order
    std::vector<GridCell> Cores;   // the first one is the primary core
    int64_t Currency = 0;
    int64_t Lives = 0;
    int64_t Waves = 0;
    double Difficulty = 0;
};

// The 30 built-in maps in ID order: the map with ID n stands at position n - 1.
// Built on first use, which start-up makes before any scene runs; read-only after.
const std::vector<const MazeMapDef*>& MazeMaps();

// The map with ID n, or none: the one lookup rule every consumer applies.
const MazeMapDef* MazeMapByID(int64_t id);

}  // namespace hw::maze
