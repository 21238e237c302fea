/*
 * Checks that the maze maps are well formed and playable from the start. A helper searches outward
 * from the cores over dry cells, and the test runs it on each map after checking ids, names, size
 * and cell positions. The maps must also come in order of rising difficulty.
 */
#include <gtest/gtest.h>

#include <deque>
#include <set>

#include "internal/data/maze_maps.hpp"

namespace hw::data {
namespace {

// Every spawn must reach a core over dry cells at the start of play.
bool everySpawnReachesACore(const MazeMapDef& m) {
    // Cells are numbered row * Cols + column, so a listed cell must lie inside the grid to index
    // this table.
    std::vector<bool> wet(size_t(m.Cols * m.Rows), false);
    for (const auto& c : m.Water) wet[size_t(c.Row * m.Cols + c.Col)] = true;
    std::vector<bool> seen(wet.size(), false);
    std::deque<GridCell> open;
    // Starting from the cores lets one search answer for all spawns, since a path can be walked
    // both ways.
    for (const auto& c : m.Cores) {
        seen[size_t(c.Row * m.Cols + c.Col)] = true;
        open.push_back(c);
    }
    while (!open.empty()) {
        GridCell c = open.front();
        open.pop_front();
        for (auto [dc, dr] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
            int64_t col = c.Col + dc, row = c.Row + dr;
            // The bounds test comes before the index is formed; a column of -1 would otherwise
            // point into the previous row.
            if (col < 0 || row < 0 || col >= m.Cols || row >= m.Rows) continue;
            size_t k = size_t(row * m.Cols + col);
            if (wet[k] || seen[k]) continue;
            // Marking a cell when it is queued, not when it is taken out, keeps it from being
            // queued twice.
            seen[k] = true;
            open.push_back({col, row});
        }
    }
    for (const auto& s : m.Spawns)
        if (!seen[size_t(s.Row * m.Cols + s.Col)]) return false;
    // A map without spawns also gets here, which is why the test checks for spawns separately.
    return true;
}

TEST(MazeMaps, ThirtyPlayableMapsInOrder) {
    const auto& maps = MazeMaps();
    ASSERT_EQ(maps.size(), 30u);
    std::set<std::string> names;
    for (size_t i = 0; i < maps.size(); ++i) {
        const auto& m = maps[i];
        SCOPED_TRACE(m.Name);
        EXPECT_EQ(m.ID, int64_t(i) + 1);
        EXPECT_TRUE(names.insert(m.Name).second);
        EXPECT_FALSE(m.Spawns.empty());
        EXPECT_FALSE(m.Cores.empty());
        EXPECT_LE(double(m.Cols) * m.CellSize, 1600);
        EXPECT_LE(double(m.Rows) * m.CellSize, 990);
        std::set<std::pair<int64_t, int64_t>> water;
        for (const auto& c : m.Water) {
            EXPECT_TRUE(c.Col >= 0 && c.Col < m.Cols && c.Row >= 0 && c.Row < m.Rows);
            water.insert({c.Col, c.Row});
        }
        // The set drops repeats, so a smaller size than the list means a cell was given twice.
        EXPECT_EQ(water.size(), m.Water.size()) << "a water cell listed twice";
        for (const auto& c : m.Spawns) EXPECT_FALSE(water.contains({c.Col, c.Row}));
        for (const auto& c : m.Cores) EXPECT_FALSE(water.contains({c.Col, c.Row}));
        EXPECT_TRUE(everySpawnReachesACore(m));
        // Strictly rising, so two maps with equal difficulty fail too.
        if (i > 0) EXPECT_GT(m.Difficulty, maps[i - 1].Difficulty);
    }
    EXPECT_EQ(GetMazeMap(1), &maps.front());
    // Ids run from 1 to 30; the ones just outside give null rather than a fallback map.
    EXPECT_EQ(GetMazeMap(31), nullptr);
    EXPECT_EQ(GetMazeMap(0), nullptr);
}

}  // namespace
}  // namespace hw::data
