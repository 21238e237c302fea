#pragma once

// A test maze: an open 10 x 10 grid of 100 px cells from (400, 100) over the
// field without spawns, so every open cell takes a tower.

#include <memory>

#include "internal/scenes/gameplay/world/enemy_side.hpp"

namespace hw::gameplay {

inline std::unique_ptr<maze::MazeGrid> openMaze() {
    maze::MazeMapDef m;
    m.Cols = m.Rows = 10;
    m.CellSize = 100;
    return std::make_unique<maze::MazeGrid>(maze::NewMazeGrid(m, 400, 100));
}

}  // namespace hw::gameplay
