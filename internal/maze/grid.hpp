#pragma once

// The maze mode's cell grid, which its towers and routes share.

#include <cstdint>
#include <vector>

#include "internal/geom/vec2.hpp"
#include "internal/maze/maps.hpp"

namespace hw::maze {

// The kind of one grid cell. Any value besides the five counts as not passable.
using CellType = uint8_t;
inline constexpr CellType CellOpen = 0;     // free ground; a tower may be built here
inline constexpr CellType CellBlocked = 1;  // water; also every position outside the grid
inline constexpr CellType CellTower = 2;
inline constexpr CellType CellSpawn = 3;
inline constexpr CellType CellCore = 4;

inline bool passableType(CellType t) { return t == CellOpen || t == CellSpawn || t == CellCore; }

// The left, right, above, below order in which searches visit neighbours.
struct cellOffset {
    int64_t dc, dr;
};
inline constexpr cellOffset neighbourOffsets[4] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};

// The cell grid of one maze encounter, in world units (reference pixels).
// Cells holds Cols x Rows entries row by row; only Cells changes after
// construction, and a position outside the grid reads as blocked.
struct MazeGrid {
    int64_t Cols = 0;
    int64_t Rows = 0;
    double CellSize = 0;
    double OriginX = 0;
    double OriginY = 0;
    std::vector<CellType> Cells;

    bool InBounds(int64_t col, int64_t row) const { return col >= 0 && col < Cols && row >= 0 && row < Rows; }
    geom::Vec2 CellCenter(int64_t col, int64_t row) const;
    GridCell WorldToCell(double x, double y) const;
    CellType Get(int64_t col, int64_t row) const { return InBounds(col, row) ? Cells[size_t(row * Cols + col)] : CellBlocked; }
    bool IsPassable(int64_t col, int64_t row) const { return InBounds(col, row) && passableType(Get(col, row)); }
    void SetCell(int64_t col, int64_t row, CellType t) {
        if (InBounds(col, row)) Cells[size_t(row * Cols + col)] = t;
    }
    std::vector<GridCell> Neighbors4(int64_t col, int64_t row) const;
    std::vector<CellType> Clone() const { return Cells; }
    // Copies the leading min(both lengths) entries over the grid's cells.
    void RestoreCells(const CellType* cells, size_t n);
    void RestoreCells(const std::vector<CellType>& cells) { RestoreCells(cells.data(), cells.size()); }
};

// A grid of the map's size at the origin: water, then spawns, then cores, each
// list in its order, later marks winning; entries outside the grid are skipped.
MazeGrid NewMazeGrid(const MazeMapDef& m, double originX, double originY);

}  // namespace hw::maze
