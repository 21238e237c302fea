/*
 * Keeps a maze level's routes in step with its grid. Placing or selling a tower changes one cell,
 * then rebuilds the flow field, the spawn routes and the core positions, and last moves walking
 * enemies onto the new routes. Everything works on the maze state and route list held in the
 * World, and without a grid the updates do nothing.
 */
#include <algorithm>

#include "internal/maze/pathfind.hpp"
#include "internal/scenes/gameplay/enemies/enemy_util.hpp"

namespace hw::gameplay {

// Needs the grid already built, as cell centres come from it; without one every point is the
// default Vec2. Each spawn gets a straight two-point path to the first core, ignoring walls.
LevelDef buildMazeLevelDef(const World& s, const maze::MazeMapDef& map) {
    LevelDef level;
    const maze::MazeGrid* g = s.enemySide.maze.grid.get();
    auto centre = [&](GridCell c) -> geom::Vec2 { return g != nullptr ? g->CellCenter(c.Col, c.Row) : geom::Vec2{}; };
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
    // Map 3 becomes level 1003.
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
    maze::FlowField f = maze::ComputeFlowField(*m.grid, m.cores);
    m.pred = std::move(f.Next);
    m.dist = std::move(f.Dist);
    s.paths = maze::BuildSpawnPaths(*m.grid, m.pred, m.spawns);
    m.numSpawnPaths = int64_t(s.paths.size());
    s.corePositions.clear();
    for (GridCell c : m.cores) s.corePositions.push_back(m.grid->CellCenter(c.Col, c.Row));
    s.pathCacheDirty = true;
    // Must come after the routes are replaced. An old index can overrun a shorter route: 100 on
    // one of 90 points would pass the core arrival test, 100 >= 89.
    reassignEnemyPaths(s);
}

void reassignEnemyPaths(World& s) {
    const mazeModeState& m = s.enemySide.maze;
    if (m.grid == nullptr || m.pred.empty() || m.numSpawnPaths <= 0 || int64_t(s.paths.size()) < m.numSpawnPaths) return;
    for (Enemy* e : s.enemies) {
        // Flyers keep their route and index.
        if (e->Dead || e->Def == nullptr || e->Def->IsFlying) continue;
        int64_t bestRoute = -1, bestIndex = 0;
        double bestD = 0;
        for (int64_t r = 0; r < m.numSpawnPaths; ++r) {
            const auto& route = s.paths[size_t(r)];
            for (size_t i = 0; i < route.size(); ++i) {
                double d = dist2(route[i], e->Pos);
                // The strict comparison keeps the first of equally near points, so ties go to the
                // lower route, then the earlier index.
                if (bestRoute < 0 || d < bestD) bestRoute = r, bestIndex = int64_t(i), bestD = d;
            }
        }
        if (bestRoute < 0) continue;
        e->PathID = bestRoute;
        e->PathIndex = bestIndex;
    }
}

// Does not validate the cell; canPlaceTowerMaze answers that beforehand.
void onMazeTowerPlaced(World& s, int col, int row) {
    maze::MazeGrid* g = s.enemySide.maze.grid.get();
    if (g == nullptr) return;
    g->SetCell(col, row, mazeTower);
    recalcMazePaths(s);
}

void onMazeTowerSold(World& s, int col, int row) {
    maze::MazeGrid* g = s.enemySide.maze.grid.get();
    if (g == nullptr) return;
    g->SetCell(col, row, mazeOpen);
    recalcMazePaths(s);
}

mazePlacement canPlaceTowerMaze(const World& s, double x, double y) {
    const mazeModeState& m = s.enemySide.maze;
    if (m.grid == nullptr) return {};
    const GridCell c = m.grid->WorldToCell(x, y);
    // The cell must be open before the costlier route check runs. A refusal still returns the
    // cell.
    const bool ok = m.grid->Get(c.Col, c.Row) == mazeOpen && maze::ValidatePlacement(*m.grid, m.spawns, m.cores, c.Col, c.Row);
    return {int(c.Col), int(c.Row), ok};
}

geom::Vec2 snapToMazeGrid(const World& s, double x, double y) {
    const maze::MazeGrid* g = s.enemySide.maze.grid.get();
    if (g == nullptr) return {x, y};
    const GridCell c = g->WorldToCell(x, y);
    return g->CellCenter(c.Col, c.Row);
}

// Returns {-1, -1} when there is no grid, so test for it before indexing cells.
GridCell mazeTowerCell(const World& s, const Tower* t) {
    const maze::MazeGrid* g = s.enemySide.maze.grid.get();
    if (g == nullptr) return {-1, -1};
    return g->WorldToCell(t->Pos.X, t->Pos.Y);
}

}  // namespace hw::gameplay
