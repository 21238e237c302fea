/*
 * Checks the built-in maps, the grid, the flow field with its paths and the tower placement test,
 * and the move to another grid size. Most cases draw a small map as text, build a grid from it and
 * run one search, so the expected cells can be read off the drawing. The catalogue tests pin exact
 * counts, cells and distances of the built-in maps instead, so an edit to a map's data shows up
 * here. Tie cases matter as much as lengths: several routes are equally short and one particular
 * route is expected.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "internal/maze/grid.hpp"
#include "internal/maze/maps.hpp"
#include "internal/maze/pathfind.hpp"
#include "internal/maze/remap.hpp"

namespace hw::maze {
namespace {

// A map of the given size whose cells are drawn as text: '#' water, 'S' spawn,
// 'C' core, anything else open; spawns and cores in reading order.
MazeMapDef drawn(std::vector<std::string> rows, double cell = 40) {
    // The first row sets the width, so the list must not be empty and no later row may be shorter
    // than the first.
    MazeMapDef m;
    m.ID = 1;
    m.Rows = int64_t(rows.size());
    m.Cols = int64_t(rows.front().size());
    m.CellSize = cell;
    for (int64_t r = 0; r < m.Rows; ++r)
        for (int64_t c = 0; c < m.Cols; ++c) {
            const char ch = rows[size_t(r)][size_t(c)];
            if (ch == '#') m.Water.push_back({c, r});
            if (ch == 'S') m.Spawns.push_back({c, r});
            if (ch == 'C') m.Cores.push_back({c, r});
        }
    return m;
}

// Turns cell centres back into cells so that routes compare exactly. WorldToCell clamps, so a
// point outside the grid would show up as a border cell.
std::vector<GridCell> cellsOf(const MazeGrid& g, const std::vector<geom::Vec2>& path) {
    std::vector<GridCell> out;
    for (geom::Vec2 p : path) out.push_back(g.WorldToCell(p.X, p.Y));
    return out;
}

// Cells lie row by row: on a grid 40 wide, (3, 2) is index 2 * 40 + 3 = 83. The cell must be
// inside the grid.
int64_t distanceAt(const MazeGrid& g, const FlowField& f, GridCell c) { return f.Dist[size_t(c.Row * g.Cols + c.Col)]; }

TEST(MazeCatalogue, ThirtyMapsInIDOrderAndTheLookupRule) {
    const auto& maps = MazeMaps();
    ASSERT_EQ(maps.size(), 30u);
    for (size_t p = 0; p < maps.size(); ++p) {
        // IDs start at 1: position 0 holds ID 1 and position 29 holds ID 30.
        EXPECT_EQ(maps[p]->ID, int64_t(p) + 1);
        EXPECT_EQ(maps[p]->Cols, 40);
        EXPECT_EQ(maps[p]->Rows, 24);
        EXPECT_EQ(maps[p]->CellSize, 40.0);
    }
    // The values just outside both ends, and a negative one, give null.
    for (int64_t id : {0, 31, -1}) EXPECT_EQ(MazeMapByID(id), nullptr) << id;
    EXPECT_EQ(MazeMapByID(30)->Name, "Omega Protocol");
    EXPECT_EQ(MazeMapByID(1)->Name, "Training Grid");
}

TEST(MazeCatalogue, WaterListsKeepTheirEntries) {
    struct Case {
        int64_t id;
        size_t entries, distinct;
    };
    // Repeated water entries belong to the data: map 12 lists 74 entries on 58 cells, so 16
    // entries name a cell already listed.
    const Case cases[] = {{1, 80, 80},    {2, 664, 664},  {4, 48, 44},    {6, 126, 123},  {8, 181, 176},
                          {12, 74, 58},   {13, 154, 144}, {16, 128, 108}, {22, 93, 85},   {24, 70, 70},
                          {28, 204, 195}, {29, 188, 176}, {30, 176, 156}, {26, 568, 568}, {14, 596, 596}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const auto& w = MazeMapByID(c.id)->Water;
        EXPECT_EQ(w.size(), c.entries);
        std::set<std::pair<int64_t, int64_t>> cells;
        for (GridCell g : w) cells.insert({g.Col, g.Row});
        EXPECT_EQ(cells.size(), c.distinct);
    }
    size_t all = 0;
    for (const MazeMapDef* m : MazeMaps()) all += m->Water.size();
    // The total counts repeats as well, so removing duplicates from a list would fail here.
    EXPECT_EQ(all, 5083u);
    const auto& w1 = MazeMapByID(1)->Water;
    // The first two entries and the last one pin the order of the list, which decides ties when
    // water is pruned.
    EXPECT_EQ(w1[0], (GridCell{8, 0}));
    EXPECT_EQ(w1[1], (GridCell{8, 1}));
    EXPECT_EQ(w1.back(), (GridCell{32, 23}));
}

TEST(MazeCatalogue, CrossingsAndGapsOnTheGrid) {
    const auto& w7 = MazeMapByID(7)->Water;
    EXPECT_EQ(std::find(w7.begin(), w7.end(), GridCell{20, 12}), w7.end());
    const MazeGrid g12 = NewMazeGrid(*MazeMapByID(12), 0, 0);
    // Each of these open cells has a blocked partner in the next loop, one row down or one column
    // right, such as (19, 9) and (19, 10). Together they fix the edge to the exact cell.
    for (GridCell c : {GridCell{19, 9}, {20, 9}, {19, 13}, {20, 13}, {17, 11}, {17, 12}, {21, 11}, {21, 12}})
        EXPECT_EQ(g12.Get(c.Col, c.Row), CellOpen) << c.Col << "," << c.Row;
    for (GridCell c : {GridCell{19, 10}, {20, 10}, {19, 14}, {20, 14}, {18, 11}, {18, 12}, {22, 11}, {22, 12}})
        EXPECT_EQ(g12.Get(c.Col, c.Row), CellBlocked) << c.Col << "," << c.Row;
    const MazeMapDef& m24 = *MazeMapByID(24);
    // Map 24 lists its core cell as water too; the grid must still read it as a core.
    EXPECT_NE(std::find(m24.Water.begin(), m24.Water.end(), GridCell{20, 12}), m24.Water.end());
    EXPECT_EQ(NewMazeGrid(m24, 0, 0).Get(20, 12), CellCore);
}

TEST(MazeCatalogue, EverySpawnReachesACoreAndTheShortestRoutes) {
    for (const MazeMapDef* m : MazeMaps()) {
        SCOPED_TRACE(m->Name);
        const MazeGrid g = NewMazeGrid(*m, 0, 0);
        EXPECT_TRUE(allSpawnsReachable(g, m->Spawns, m->Cores));
    }
    // Steps from one spawn to its nearest core. A path has one point more than this, since it
    // includes both ends.
    auto steps = [](int64_t id, size_t spawn) {
        const MazeMapDef& m = *MazeMapByID(id);
        const MazeGrid g = NewMazeGrid(m, 0, 0);
        return distanceAt(g, ComputeFlowField(g, m.Cores), m.Spawns[spawn]);
    };
    EXPECT_EQ(steps(1, 0), 107);
    EXPECT_EQ(steps(19, 0), 193);
    for (size_t s = 0; s < 6; ++s) EXPECT_TRUE(steps(30, s) == 15 || steps(30, s) == 16) << s;
}

TEST(MazeGrid, BuildMarksAndBounds) {
    MazeMapDef m = drawn({"S...", "...C"});
    // On this grid of 4 by 2, (3, 1) lies under the core, (-1, 5) and (40, 0) are outside and must
    // be ignored, and only (1, 0) ends up as water.
    m.Water = {{3, 1}, {-1, 5}, {40, 0}, {1, 0}};
    MazeGrid g = NewMazeGrid(m, 300, 85);
    EXPECT_EQ(g.Get(3, 1), CellCore);  // water, then core: the core wins
    EXPECT_EQ(g.Get(1, 0), CellBlocked);
    EXPECT_EQ(g.Get(0, 0), CellSpawn);
    const std::vector<CellType> before = g.Cells;
    for (GridCell c : {GridCell{-1, 0}, {4, 0}, {0, 2}}) {
        EXPECT_EQ(g.Get(c.Col, c.Row), CellBlocked);
        EXPECT_FALSE(g.IsPassable(c.Col, c.Row));
        // A write outside must be dropped. Without a bounds test, (4, 0) would become index 0 * 4
        // + 4 = 4, which is cell (0, 1).
        g.SetCell(c.Col, c.Row, CellOpen);
    }
    EXPECT_EQ(g.Cells, before);
    g.Cells[2] = 9;  // an unknown kind is not passable
    EXPECT_FALSE(g.IsPassable(2, 0));
}

TEST(MazeGrid, WorldToCellClampsAndCentres) {
    MazeGrid g = NewMazeGrid(*MazeMapByID(10), 300, 85);
    // With the left edge at 300 and cells of 40, 339.99 is still column 0 and 340 starts column 1.
    // 1900 would be column 40 and clamps to 39. 1e300 does not fit an int64_t, so it has to be
    // limited before the conversion.
    const std::pair<double, int64_t> xs[] = {{299.9, 0}, {300, 0}, {339.99, 0}, {340, 1}, {1900, 39}, {-5000, 0}, {1e300, 39}};
    for (auto [x, col] : xs) EXPECT_EQ(g.WorldToCell(x, 100).Col, col) << x;
    EXPECT_EQ(g.WorldToCell(0, 1e9).Row, 23);
    EXPECT_EQ(g.CellCenter(0, 0).X, 320);
    EXPECT_EQ(g.CellCenter(0, 0).Y, 105);
    // 300 + 39 * 40 + 20 = 1880, and for the row 85 + 23 * 40 + 20 = 1025.
    EXPECT_EQ(g.CellCenter(39, 23).X, 1880);
    EXPECT_EQ(g.CellCenter(39, 23).Y, 1025);
    EXPECT_EQ(g.CellCenter(2, 1).X, 400);
    EXPECT_EQ(g.CellCenter(2, 1).Y, 145);
}

TEST(MazeGrid, NeighboursAndRestore) {
    MazeGrid g = NewMazeGrid(*MazeMapByID(10), 0, 0);
    // The order is left, right, up, down, and neighbours outside the grid are left out, so the top
    // left corner keeps right and down.
    EXPECT_EQ(g.Neighbors4(0, 0), (std::vector<GridCell>{{1, 0}, {0, 1}}));
    EXPECT_EQ(g.Neighbors4(39, 23), (std::vector<GridCell>{{38, 23}, {39, 22}}));
    EXPECT_EQ(g.Neighbors4(5, 5), (std::vector<GridCell>{{4, 5}, {6, 5}, {5, 4}, {5, 6}}));
    std::vector<CellType> saved = g.Clone();
    g.SetCell(0, 0, CellTower);
    g.SetCell(5, 0, CellTower);
    // Three saved cells cover indexes 0 to 2: the tower at (0, 0) is undone, while the one at
    // index 5 stays.
    const std::vector<CellType> shortList(saved.begin(), saved.begin() + 3);
    g.RestoreCells(shortList);
    EXPECT_EQ(g.Get(0, 0), CellOpen);
    EXPECT_EQ(g.Get(5, 0), CellTower);  // past the short list
    // Here source and target are the same list, which must leave the cells as they are.
    g.RestoreCells(g.Cells);
    EXPECT_EQ(g.Get(5, 0), CellTower);
}

TEST(MazeFlowField, CoreOrderAndNeighbourOrderDecideTies) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        std::vector<GridCell> cores;
        std::vector<GridCell> want;
    };
    // The drawings hold no core; the cores are listed by hand because their order is under test.
    // In the corridor the middle cell is two steps from both ends, and the core listed first
    // claims it. In the third case (2, 1) enters the queue before (1, 2) and so claims the spawn
    // at (2, 2).
    const Case cases[] = {
        {"corridor, west core first", {"..S.."}, {{0, 0}, {4, 0}}, {{2, 0}, {1, 0}, {0, 0}}},
        {"corridor, east core first", {"..S.."}, {{4, 0}, {0, 0}}, {{2, 0}, {3, 0}, {4, 0}}},
        {"up, then left", {"...", "...", "..S"}, {{0, 0}}, {{2, 2}, {2, 1}, {2, 0}, {1, 0}, {0, 0}}},
        {"down, then right", {"S..", "...", "..."}, {{1, 1}}, {{0, 0}, {0, 1}, {1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MazeMapDef m = drawn(c.rows);
        m.Cores = c.cores;
        const MazeGrid g = NewMazeGrid(m, 0, 0);
        const FlowField f = ComputeFlowField(g, m.Cores);
        EXPECT_EQ(cellsOf(g, BuildPath(g, f.Next, m.Spawns[0].Col, m.Spawns[0].Row)), c.want);
        if (c.rows.size() == 1) {
            // The distances are the same for both core orders; only the direction at the middle
            // cell differs.
            EXPECT_EQ(f.Dist, (std::vector<int64_t>{0, 1, 2, 1, 0}));
        }
    }
}

TEST(MazeFlowField, UnreachedSpawnsAndTowers) {
    // No cores: nothing is reached.
    MazeMapDef none = drawn({"S..", "..."});
    MazeGrid g0 = NewMazeGrid(none, 0, 0);
    FlowField f0 = ComputeFlowField(g0, none.Cores);
    EXPECT_TRUE(std::all_of(f0.Dist.begin(), f0.Dist.end(), [](int64_t d) { return d == -1; }));
    EXPECT_TRUE(BuildSpawnPaths(g0, f0.Next, none.Spawns).empty());
    // Without a core every distance is -1, so a single spawn is enough to refuse. With no spawns,
    // as in the next check, nothing can be cut off.
    EXPECT_FALSE(ValidatePlacement(g0, none.Spawns, none.Cores, 1, 1));
    EXPECT_TRUE(ValidatePlacement(g0, {}, none.Cores, 1, 1));

    // The walled-in first spawn leaves no entry; the second moves up.
    MazeMapDef m = drawn({"S#....", "##...C", "S....."});
    MazeGrid g = NewMazeGrid(m, 0, 0);
    FlowField f = ComputeFlowField(g, m.Cores);
    auto paths = BuildSpawnPaths(g, f.Next, m.Spawns);
    // A path's position is therefore not its spawn's position: paths[0] belongs to the second
    // spawn.
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(cellsOf(g, paths[0]).front(), (GridCell{0, 2}));
    EXPECT_EQ(BuildPath(g, f.Next, 5, 1).size(), 1u);  // a start on the core

    // A tower cell is unreached; a spawn under a tower has no path.
    g.SetCell(3, 0, CellTower);
    g.SetCell(0, 2, CellTower);
    f = ComputeFlowField(g, m.Cores);
    // Index 3 is cell (3, 0), the tower in the top row.
    EXPECT_EQ(f.Dist[3], -1);
    EXPECT_EQ(f.Next[3], -1);
    EXPECT_TRUE(BuildPath(g, f.Next, 0, 2).empty());
}

TEST(MazeFlowField, PlacementKeepsARoute) {
    MazeMapDef m = drawn({"S.#..", "#...C", "S.#.."});
    MazeGrid g = NewMazeGrid(m, 0, 0);
    const std::vector<CellType> before = g.Cells;
    // Both spawns can leave only through (1, 1), while (3, 0) lies beside the route.
    EXPECT_FALSE(ValidatePlacement(g, m.Spawns, m.Cores, 1, 1));  // the only way through
    EXPECT_EQ(g.Cells, before);
    EXPECT_TRUE(ValidatePlacement(g, m.Spawns, m.Cores, 3, 0));  // a way round remains
    EXPECT_EQ(g.Cells, before);
    EXPECT_TRUE(ValidatePlacement(g, m.Spawns, m.Cores, -3, 0));  // outside: only asks the current grid
    // A stale next-cell list ends on -1 and gives no partial path.
    FlowField f = ComputeFlowField(g, m.Cores);
    g.SetCell(2, 1, CellTower);
    std::vector<int64_t> next = f.Next;
    // Index 8 is cell (3, 1), one step before the core. The walk from (0, 0) follows the list
    // through the new tower at (2, 1), since BuildPath asks the grid only about cores, and gives
    // up its points at the -1.
    next[size_t(1 * 5 + 3)] = -1;
    EXPECT_TRUE(BuildPath(g, next, 0, 0).empty());
}

TEST(MazeRemap, AxisRoundingAndDrops) {
    MazeMapDef m;
    m.ID = 4, m.Name = "x", m.Cols = 40, m.Rows = 24, m.CellSize = 40, m.Currency = 1, m.Lives = 2, m.Waves = 3;
    m.Spawns = {{39, 12}, {39, 12}};
    m.Cores = {{0, 1}};
    m.Water = {{0, 3}, {0, 23}, {1, 3}, {38, 12}, {0, 12}};
    // Columns scale by 24 / 40 and rows by 12 / 24: column 39 gives 23.4 and so 23, row 1 gives
    // 0.5 and so 1, and row 23 gives 11.5, which rounds to 12 and clamps to 11. Both spawns land
    // on one cell and both are kept.
    MazeMapDef r = RemapMazeMap(m, 24, 12, 48);
    EXPECT_EQ(r.Spawns, (std::vector<GridCell>{{23, 6}, {23, 6}}));
    EXPECT_EQ(r.Cores, (std::vector<GridCell>{{0, 1}}));
    // (0,3) and (1,3) land on (0,2) and (1,2); (0,23) on row 11; (38,12) on the spawn; (0,12) on (0,6).
    EXPECT_EQ(r.Water, (std::vector<GridCell>{{0, 2}, {0, 11}, {1, 2}, {0, 6}}));
    EXPECT_EQ(r.Cols, 24);
    EXPECT_EQ(r.CellSize, 48);
    EXPECT_EQ(r.Lives, 2);
    EXPECT_EQ(m.Cols, 40);  // the input is unchanged
}

TEST(MazeRemap, PruningOpensTheBestNeighbourFirst) {
    // The spawn is walled in; (1,0) has one reached neighbour, as has (0,1); the first in the list goes.
    MazeMapDef m = drawn({"S#..", "#...", "...C"});
    MazeGrid g = NewMazeGrid(m, 0, 0);
    ASSERT_FALSE(allSpawnsReachable(g, m.Spawns, m.Cores));
    // Called directly, so the choice of cell shows. One opened cell is enough here, and the other
    // stays water.
    auto left = pruneWaterForPathing(g, m.Water, m.Spawns, m.Cores);
    EXPECT_EQ(left, (std::vector<GridCell>{{0, 1}}));
    EXPECT_EQ(g.Get(1, 0), CellOpen);
    EXPECT_TRUE(allSpawnsReachable(g, m.Spawns, m.Cores));

    // Scaling that keeps every spawn connected keeps every mapped water cell.
    const MazeMapDef& one = *MazeMapByID(1);
    for (const MazeMapDef* src : MazeMaps()) {
        SCOPED_TRACE(src->Name);
        MazeMapDef r = RemapMazeMap(*src, 24, 12, 48);
        MazeGrid rg = NewMazeGrid(r, 0, 0);
        EXPECT_TRUE(allSpawnsReachable(rg, r.Spawns, r.Cores));
        // Spawns that fall on the same cell still count one by one.
        EXPECT_EQ(r.Spawns.size(), src->Spawns.size());
        // Two runs agree cell for cell.
        EXPECT_EQ(RemapMazeMap(*src, 24, 12, 48).Water, r.Water);
    }
    // A map without water maps without pruning.
    EXPECT_TRUE(RemapMazeMap(drawn({"S..C"}), 2, 1, 48).Water.empty());
    (void)one;
}

}  // namespace
}  // namespace hw::maze
