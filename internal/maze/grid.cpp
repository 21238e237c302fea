#include "internal/maze/grid.hpp"

#include <algorithm>
#include <cstring>

namespace hw::maze {

geom::Vec2 MazeGrid::CellCenter(int64_t col, int64_t row) const {
    // Multiplication, origin, half cell: path points are computed the same way, bit for bit.
    return {(double(col) * CellSize + OriginX) + 0.5 * CellSize, (double(row) * CellSize + OriginY) + 0.5 * CellSize};
}

namespace {

// Truncation towards zero, clamped into [0, n - 1]; a position far outside
// (or not a number) never reaches the integer conversion unchecked.
int64_t clampedIndex(double v, int64_t n) {
    if (!(v >= 0)) return 0;
    if (v >= double(n)) return n - 1;
    return std::min<int64_t>(int64_t(v), n - 1);
}

}  // namespace

GridCell MazeGrid::WorldToCell(double x, double y) const {
    return {clampedIndex((x - OriginX) / CellSize, Cols), clampedIndex((y - OriginY) / CellSize, Rows)};
}

std::vector<GridCell> MazeGrid::Neighbors4(int64_t col, int64_t row) const {
    std::vector<GridCell> out;
    if (col > 0) out.push_back({col - 1, row});
    if (col < Cols - 1) out.push_back({col + 1, row});
    if (row > 0) out.push_back({col, row - 1});
    if (row < Rows - 1) out.push_back({col, row + 1});
    return out;
}

void MazeGrid::RestoreCells(const CellType* cells, size_t n) {
    if (n == 0 || cells == Cells.data()) return;
    std::memmove(Cells.data(), cells, std::min(n, Cells.size()));
}

MazeGrid NewMazeGrid(const MazeMapDef& m, double originX, double originY) {
    MazeGrid g;
    g.Cols = m.Cols;
    g.Rows = m.Rows;
    g.CellSize = m.CellSize;
    g.OriginX = originX;
    g.OriginY = originY;
    g.Cells.assign(size_t(std::max<int64_t>(m.Cols, 0) * std::max<int64_t>(m.Rows, 0)), CellOpen);
    for (GridCell c : m.Water) g.SetCell(c.Col, c.Row, CellBlocked);
    for (GridCell c : m.Spawns) g.SetCell(c.Col, c.Row, CellSpawn);
    for (GridCell c : m.Cores) g.SetCell(c.Col, c.Row, CellCore);
    return g;
}

}  // namespace hw::maze
