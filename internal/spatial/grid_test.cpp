#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <tuple>
#include <vector>

#include "internal/core/testing/alloc_counter.hpp"
#include "internal/spatial/grid.hpp"

namespace hw::spatial {
namespace {

TEST(SpatialGrid, Dimensions) {
    auto g = NewSpatialGrid(1920, 1080, 100);
    EXPECT_EQ(g.Width(), 20);
    EXPECT_EQ(g.Height(), 11);
    auto d = NewSpatialGrid(1920, 1080, 60);
    EXPECT_EQ(d.Width(), 33);
    EXPECT_EQ(d.Height(), 19);
    EXPECT_EQ(g.CellOf(1950, 1200), 219);  // column 19, row 10
    EXPECT_EQ(g.CellOf(-30, 50), 0);
    EXPECT_EQ(g.CellOf(0.0 / 0.0, 150), 20);  // NaN lands in column 0
    EXPECT_EQ(g.StorageCapacity().Entities, 4096);
}

// A point's cell is its coordinates truncated toward zero and clamped to the
// grid, where NaN and anything past int64's range (infinities included)
// count as far below zero.
TEST(SpatialGrid, CellOfTruncatesThenClamps) {
    auto g = NewSpatialGrid(1920, 1080, 100);  // 20 by 11
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double x, y;
        int cell;
    };
    for (const Case& c : std::vector<Case>{{99.999, 0, 0},
                                           {100, 0, 1},
                                           {-0.5, 0, 0},
                                           {1999.99, 1099.99, 219},
                                           {2000, 1100, 219},
                                           {1e300, 0, 0},
                                           {-1e300, 0, 0},
                                           {inf, 250, 40},
                                           {150, -inf, 1},
                                           {1e21, 150, 20},
                                           {9e20, 150, 39}}) {
        EXPECT_EQ(g.CellOf(c.x, c.y), c.cell) << c.x << ", " << c.y;
    }
}

// A radius query is its cells' entities, row by row, each cell in its own
// order (overflowing cells included) and clamped at the edges.
TEST(SpatialGrid, RadiusQueryIsItsCellsInOrder) {
    auto g = NewSpatialGridWithCapacity(2000, 1000, 500, 100);
    for (int i = 0; i < 2000; ++i) g.Insert(double((i * 37) % 1100) - 50, double((i * 53) % 600) - 50);
    std::vector<int> want, cell, got;
    want.reserve(2000), cell.reserve(2000), got.reserve(2000);
    for (auto [x, y, r] : {std::tuple{430.0, 260.0, 120.0}, {0.0, 0.0, 250.0}, {990.0, 480.0, 2000.0}, {-500.0, 100.0, 90.0}}) {
        g.QueryRadius(want, x, y, r);
        got.clear();
        const CellRange c = g.RadiusCells(x, y, r);
        for (int row = c.R0; row <= c.R1; ++row)
            for (int col = c.C0; col <= c.C1; ++col) {
                g.QueryCell(cell, row * g.Width() + col);
                got.insert(got.end(), cell.begin(), cell.end());
            }
        EXPECT_EQ(got, want) << x << "," << y << " r " << r;
        if (r == 2000.0) {
            EXPECT_EQ(want.size(), 2000u);  // the whole grid
        }
    }
}

TEST(SpatialGrid, OverflowChunks) {
    struct Case {
        int capacity;
        int64_t chunks;
    };
    for (auto c : {Case{100, 2}, Case{96, 1}, Case{32, 0}}) {
        auto g = NewSpatialGridWithCapacity(c.capacity, 10, 10, 100);  // one cell
        EXPECT_EQ(g.StorageCapacity().BucketEntries, 64 * c.chunks + 32) << c.capacity;
    }
    auto g = NewSpatialGridWithCapacity(100, 10, 10, 100);
    std::vector<int> buf;
    buf.reserve(100);
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(g.TryInsert(1, 1).second) << i;
    EXPECT_FALSE(g.TryInsert(1, 1).second);
    g.QueryRadius(buf, 1, 1, 1);
    ASSERT_EQ(buf.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(buf[size_t(i)], i);
}

// Building from the points' cells indexes the same as inserting the points
// one by one, whole or in parts, laid out alone or by each part: every cell
// holds the same entities in the same order, a build over a used grid
// leaves nothing of the old one, and inserts after it go on from there.
TEST(SpatialGrid, BuildFromCellsMatchesInserts) {
    for (int mode : {0, 1, 2, 3, 4, -1, -2, -3, -4}) {  // 0: BuildPrepared; below 0: each part lays out
        const int parts = std::abs(mode);
        auto one = NewSpatialGridWithCapacity(3200, 1000, 500, 100);
        auto built = NewSpatialGridWithCapacity(3200, 1000, 500, 100);
        for (int i = 0; i < 700; ++i) built.Insert(double(i % 900), double(i % 400));
        std::vector<int> cells;
        for (int i = 0; i < 3000; ++i) {
            // Most land in a few cells, past their inline room and several
            // chunks, in runs and alone.
            const double x = i % 5 == 0 ? double((i * 37) % 1100) - 50 : 250 + double(i % 7);
            const double y = i % 5 == 0 ? double((i * 53) % 600) - 50 : 150 + double(i / 40 % 3) * 100;
            one.InsertPrepared(x, y);
            cells.push_back(built.CellOf(x, y));
        }
        const int n = int(cells.size());
        if (parts == 0) {
            built.BuildPrepared(cells.data(), n);
        } else if (mode > 0) {
            for (int k = parts; k-- > 0;) built.CountPart(cells.data(), n, k, parts);
            ASSERT_TRUE(built.LayOutParts(n, parts));
            for (int k = parts; k-- > 0;) built.PlacePart(cells.data(), n, k, parts);
        } else {
            for (int k = parts; k-- > 0;) built.CountPart(cells.data(), n, k, parts);
            ASSERT_TRUE(built.ReadyParts(n, parts));
            for (int k = parts; k-- > 0;) built.LayOutAndPlacePart(cells.data(), n, k, parts);
            ASSERT_TRUE(built.PartsLaid());
        }
        for (int i = 0; i < 200; ++i) one.InsertPrepared(252, 151), built.InsertPrepared(252, 151);
        ASSERT_EQ(built.Count(), one.Count());
        std::vector<int> a, b;
        a.reserve(3200), b.reserve(3200);
        for (int c = 0; c < one.Width() * one.Height(); ++c) {
            one.QueryCell(a, c);
            built.QueryCell(b, c);
            EXPECT_EQ(a, b) << "cell " << c << ", mode " << mode;
        }
        for (int e = 0; e < one.Count(); ++e) EXPECT_EQ(built.EntityCell(e), one.EntityCell(e));
    }
}

// A build in parts past the prepared room refuses and leaves the grid as it was.
TEST(SpatialGrid, BuildInPartsPastRoomRefuses) {
    auto g = NewSpatialGridWithCapacity(32, 10, 10, 100);  // one cell, no chunk
    for (int i = 0; i < 3; ++i) g.InsertPrepared(1, 1);
    const std::vector<int> cells(40, 0);
    g.CountPart(cells.data(), 40, 0, 1);
    EXPECT_FALSE(g.LayOutParts(40, 1));
    EXPECT_FALSE(g.LayOutParts(40, SpatialGrid::buildParts + 1));
    EXPECT_FALSE(g.ReadyParts(40, SpatialGrid::buildParts + 1));
    EXPECT_FALSE(g.ReadyParts(40, 1));  // past the entities' room
    std::vector<int> buf;
    EXPECT_EQ(g.QueryCell(buf, 0), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(g.Count(), 3);
}

// Counts past the prepared chunks: each part laying out refuses alike and
// writes nothing, and the grid is built again whole.
TEST(SpatialGrid, BuildLaidByPartsPastChunksRefuses) {
    auto g = NewSpatialGridWithCapacity(40, 10, 10, 100);  // one cell, room for one chunk
    const std::vector<int> cells(40, 0), more(200, 0);
    for (int k = 2; k-- > 0;) g.CountPart(more.data(), 200, k, 2);
    ASSERT_TRUE(g.ReadyParts(40, 2));  // the entities' room is checked before the pass
    for (int k = 2; k-- > 0;) g.LayOutAndPlacePart(more.data(), 40, k, 2);
    EXPECT_FALSE(g.PartsLaid());
    g.BuildPrepared(cells.data(), 40);
    std::vector<int> buf;
    EXPECT_EQ(g.QueryCell(buf, 0).size(), 40u);
}

TEST(SpatialGrid, TryInsertFullAndClear) {
    auto g = NewSpatialGridWithCapacity(2, 1920, 1080, 100);
    EXPECT_EQ(g.TryInsert(5, 5), (std::pair<int, bool>{0, true}));
    EXPECT_EQ(g.TryInsert(500, 5), (std::pair<int, bool>{1, true}));
    EXPECT_EQ(g.TryInsert(5, 5), (std::pair<int, bool>{-1, false}));
    EXPECT_EQ(g.Count(), 2);
    g.Clear();
    EXPECT_EQ(g.TryInsert(5, 5), (std::pair<int, bool>{0, true}));
}

TEST(SpatialGrid, QueryOrderMatchesIterator) {
    auto g = NewSpatialGridWithCapacity(200, 1920, 1080, 100);
    // Cell (1, 1) gets 40 entries so its chain is used; others scattered.
    std::vector<std::pair<double, double>> pts;
    for (int i = 0; i < 40; ++i) pts.push_back({150, 150});
    pts.push_back({50, 50});
    pts.push_back({250, 50});
    pts.push_back({50, 250});
    pts.push_back({1900, 1000});
    for (auto [x, y] : pts) g.Insert(x, y);
    std::vector<int> buf;
    g.QueryRadius(buf, 150, 150, 100);
    // Row 0: cells 0,1,2 then row 1: cells 20,21,22 then row 2.
    ASSERT_EQ(buf.size(), 43u);
    EXPECT_EQ(buf[0], 40);
    EXPECT_EQ(buf[1], 41);
    EXPECT_EQ(buf[2], 0);
    EXPECT_EQ(buf.back(), 42);
    auto it = g.IterateRadius(150, 150, 100);
    std::vector<int> walked;
    for (auto [e, ok] = it.Next(); ok; std::tie(e, ok) = it.Next()) walked.push_back(e);
    EXPECT_EQ(walked, buf);
    EXPECT_EQ(it.Next(), (std::pair<int, bool>{0, false}));
}

TEST(SpatialGrid, LeftOfFieldTruncatesTowardZero) {
    auto g = NewSpatialGridWithCapacity(10, 1920, 1080, 100);
    g.Insert(10, 10);
    std::vector<int> buf;
    EXPECT_EQ(g.QueryRadius(buf, -80, 10, 30).size(), 1u);   // x + r = -50
    EXPECT_EQ(g.QueryRadius(buf, -200, 10, 50).size(), 0u);  // x + r = -150
    auto it = g.IterateRadius(-200, 10, 50);
    EXPECT_EQ(it.Next(), (std::pair<int, bool>{0, false}));
    EXPECT_EQ(g.QueryRect(buf, 0, 0, 50, 50).size(), 1u);
}

TEST(SpatialGrid, PrepareAndEnsure) {
    auto g = NewSpatialGridWithCapacity(4, 100, 100, 10);
    g.FreezeCapacity();
    g.EnsureCapacity(4);  // at capacity: nothing
    g.PrepareCapacity(8);
    EXPECT_FALSE(g.CapacityFrozen());
    EXPECT_EQ(g.StorageCapacity().Entities, 8);
    g.Prepare(16, 999);
    EXPECT_EQ(g.StorageCapacity().CellCapacity, 16);
}

TEST(SpatialGridDeathTest, Stops) {
    EXPECT_DEATH(
        {
            auto g = NewSpatialGridWithCapacity(11, 1920, 1080, 100);
            for (int i = 0; i < 11; ++i) g.InsertPrepared(10, 10);
            g.FreezeCapacity();
            std::vector<int> buf;
            buf.reserve(10);
            g.QueryRadius(buf, 1000, 1000, 1);
        },
        "spatial: frozen query result capacity exceeded");
    EXPECT_DEATH(
        {
            auto g = NewSpatialGridWithCapacity(4, 100, 100, 10);
            g.FreezeCapacity();
            g.EnsureCapacity(5);
        },
        "spatial: frozen grid capacity exceeded");
    EXPECT_DEATH(
        {
            auto g = NewSpatialGridWithCapacity(4, 100, 100, 10);
            g.Insert(1, 1);
            g.PrepareCapacity(5);
        },
        "spatial: PrepareCapacity requires an empty grid");
}

TEST(SpatialGrid, FrozenWorkAllocatesNothing) {
    auto g = NewSpatialGridWithCapacity(512, 1920, 1080, 100);
    g.FreezeCapacity();
    std::vector<int> buf;
    buf.reserve(512);
    const std::vector<int> cells(512, 0);
    hw::testing::AllocationCounter count;
    for (int round = 0; round < 3; ++round) {
        g.Clear();
        for (int i = 0; i < 512; ++i) g.InsertPrepared(double(i % 7) * 3, 5);  // all in one cell
        g.QueryRadius(buf, 10, 10, 500);
        g.BuildPrepared(cells.data(), 512);
    }
    EXPECT_EQ(count.Count(), 0u);
    EXPECT_EQ(buf.size(), 512u);
}

}  // namespace
}  // namespace hw::spatial
