#pragma once

// A test maze: an open 10 x 10 grid of 100 px cells from (400, 100) over the
// field, accepting every tower.

#include <vector>

#include "internal/scenes/gameplay/enemy_side.hpp"

namespace hw::gameplay {

struct openMaze final : mazeGridView {
    int Cols() const override { return 10; }
    int Rows() const override { return 10; }
    double CellSize() const override { return 100; }
    double OriginX() const override { return 400; }
    double OriginY() const override { return 100; }
    uint8_t Cell(int, int) const override { return mazeOpen; }
    void SetCell(int, int, uint8_t) override {}
    void ComputeFlowField(const std::vector<GridCell>&, std::vector<int>&, std::vector<int>&) const override {}
    std::vector<std::vector<geom::Vec2>> BuildSpawnPaths(const std::vector<int>&,
                                                         const std::vector<GridCell>&) const override {
        return {};
    }
    bool ValidatePlacement(const std::vector<GridCell>&, const std::vector<GridCell>&, int, int) override {
        return true;
    }
};

}  // namespace hw::gameplay
