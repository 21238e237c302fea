#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hw::data {

// A cell of a maze map's grid.
struct GridCell {
    int64_t Col = 0, Row = 0;
    bool operator==(const GridCell&) const = default;
};

// One map of maze mode: a grid on which the towers build the enemies' route.
// Water cells take no tower and no path; every spawn reaches a core.
struct MazeMapDef {
    int64_t ID = 0;
    std::string Name, Description;
    int64_t Cols = 0, Rows = 0;
    double CellSize = 0;
    std::vector<GridCell> Water, Spawns, Cores;
    int64_t Currency = 0, Lives = 0, Waves = 0;
    double Difficulty = 1;
};

// The 30 maps in play order; the map at position i has ID i + 1.
const std::vector<MazeMapDef>& MazeMaps();
// The map with the ID, or none.
const MazeMapDef* GetMazeMap(int64_t id);

}  // namespace hw::data
