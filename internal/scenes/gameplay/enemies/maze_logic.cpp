#include <algorithm>

#include "internal/scenes/gameplay/enemies/enemy_util.hpp"

namespace hw::gameplay {

namespace {

GridCell cellUnder(const mazeGridView& g, double x, double y) {
    auto col = int64_t((x - g.OriginX()) / g.CellSize());
    auto row = int64_t((y - g.OriginY()) / g.CellSize());
    return {int(std::clamp<int64_t>(col, 0, g.Cols() - 1)), int(std::clamp<int64_t>(row, 0, g.Rows() - 1))};
}

geom::Vec2 centreOf(const mazeGridView& g, GridCell c) {
    return {g.OriginX() + c.Col * g.CellSize() + g.CellSize() / 2, g.OriginY() + c.Row * g.CellSize() + g.CellSize() / 2};
}

bool inside(const mazeGridView& g, int col, int row) { return col >= 0 && row >= 0 && col < g.Cols() && row < g.Rows(); }

}  // namespace

LevelDef buildMazeLevelDef(const World& s, const mazeMapInfo& map) {
    LevelDef level;
    const mazeGridView* g = s.enemySide.maze.grid;
    auto centre = [&](GridCell c) -> geom::Vec2 { return g != nullptr ? centreOf(*g, c) : geom::Vec2{}; };
    const geom::Vec2 core = map.Cores.empty() ? geom::Vec2{} : centre(map.Cores.front());
    for (GridCell sp : map.Spawns) {
        geom::Vec2 a = centre(sp);
        EnemyPath p;
        p.Points.push_back({a.X, a.Y});
        p.Points.push_back({core.X, core.Y});
        level.Paths.push_back(std::move(p));
    }
    for (GridCell c : map.Cores) {
        geom::Vec2 at = centre(c);
        level.CorePositions.push_back({at.X, at.Y});
    }
    if (!level.CorePositions.empty()) level.CorePosition = level.CorePositions.front();
    level.ID = map.ID + 1000;
    level.Name = map.Name;
    level.Description = map.Description;
    level.StartingCurrency = map.Currency;
    level.StartingLives = map.Lives;
    level.DifficultyMult = map.Difficulty;
    return level;
}

void recalcMazePaths(World& s) {
    mazeModeState& m = s.enemySide.maze;
    if (m.grid == nullptr) return;
    m.grid->ComputeFlowField(m.cores, m.pred, m.dist);
    s.paths = m.grid->BuildSpawnPaths(m.pred, m.spawns);
    m.numSpawnPaths = int64_t(s.paths.size());
    s.corePositions.clear();
    for (GridCell c : m.cores) s.corePositions.push_back(centreOf(*m.grid, c));
    s.pathCacheDirty = true;
    reassignEnemyPaths(s);
}

void reassignEnemyPaths(World& s) {
    const mazeModeState& m = s.enemySide.maze;
    if (m.grid == nullptr || m.pred.empty() || m.numSpawnPaths <= 0 || int64_t(s.paths.size()) < m.numSpawnPaths) return;
    for (Enemy* e : s.enemies) {
        if (e->Dead || e->Def == nullptr || e->Def->IsFlying) continue;
        int64_t bestRoute = -1, bestIndex = 0;
        double bestD = 0;
        for (int64_t r = 0; r < m.numSpawnPaths; ++r) {
            const auto& route = s.paths[size_t(r)];
            for (size_t i = 0; i < route.size(); ++i) {
                double d = dist2(route[i], e->Pos);
                if (bestRoute < 0 || d < bestD) bestRoute = r, bestIndex = int64_t(i), bestD = d;
            }
        }
        if (bestRoute < 0) continue;
        e->PathID = bestRoute;
        e->PathIndex = bestIndex;
    }
}

void onMazeTowerPlaced(World& s, int col, int row) {
    mazeGridView* g = s.enemySide.maze.grid;
    if (g == nullptr) return;
    if (inside(*g, col, row)) g->SetCell(col, row, mazeTower);
    recalcMazePaths(s);
}

void onMazeTowerSold(World& s, int col, int row) {
    mazeGridView* g = s.enemySide.maze.grid;
    if (g == nullptr) return;
    if (inside(*g, col, row)) g->SetCell(col, row, mazeOpen);
    recalcMazePaths(s);
}

mazePlacement canPlaceTowerMaze(World& s, double x, double y) {
    mazeModeState& m = s.enemySide.maze;
    if (m.grid == nullptr) return {};
    GridCell c = cellUnder(*m.grid, x, y);
    bool ok = m.grid->Cell(c.Col, c.Row) == mazeOpen && m.grid->ValidatePlacement(m.spawns, m.cores, c.Col, c.Row);
    return {c.Col, c.Row, ok};
}

geom::Vec2 snapToMazeGrid(const World& s, double x, double y) {
    const mazeGridView* g = s.enemySide.maze.grid;
    if (g == nullptr) return {x, y};
    return centreOf(*g, cellUnder(*g, x, y));
}

GridCell mazeTowerCell(const World& s, const Tower* t) {
    const mazeGridView* g = s.enemySide.maze.grid;
    if (g == nullptr) return {-1, -1};
    return cellUnder(*g, t->Pos.X, t->Pos.Y);
}

}  // namespace hw::gameplay
