/*
 * Checks the built-in level table: the figures of each level, the geometry of its routes, the
 * lookup of unknown ids and the JSON form of a path point. The fixture loads the table once and
 * the tests then read it. One test compares against a list of expected values, another walks over
 * the routes and applies layout rules to them, so a new or edited level is checked by both.
 */
#include <gtest/gtest.h>

#include <set>

#include <nlohmann/json.hpp>

#include "internal/data/data.hpp"
#include "internal/data/levels.hpp"

namespace hw::data {
namespace {

class LevelTable : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Init(); }
};

TEST_F(LevelTable, TableShape) {
    struct Case {
        int64_t id;
        const char* name;
        int64_t currency, lives;
        double diff;
        // Holds one entry per path, giving its number of points; the length of the list is the
        // number of paths.
        std::vector<size_t> points;
        PathPoint core;
    };
    const Case cases[] = {
        {1, "Grid Alpha", 225, 20, 0.8, {10}, {1820, 540}},
        {2, "Neon Circuit", 175, 20, 1.6, {12}, {1820, 540}},
        {3, "Cyber Maze", 200, 18, 1.8, {15}, {1820, 540}},
        {4, "The Crucible", 225, 15, 2.1, {12}, {1820, 540}},
        {5, "Dual Assault", 250, 18, 2.25, {8, 8}, {1820, 540}},
        {6, "Firewall", 275, 15, 2.5, {12, 6}, {1820, 540}},
        {7, "Tri-Force", 325, 12, 2.8, {8, 8, 8}, {1820, 540}},
        {8, "Singularity", 1000, 12, 3.5, {10, 11, 9, 9, 10, 11}, {1820, 540}},
        {9, "Data Stream", 350, 18, 3.1, {9, 9}, {1100, 170}},
        {10, "Binary Fork", 300, 17, 3.5, {8, 9, 6}, {500, 270}},
        {11, "Packet Storm", 300, 16, 3.6, {9, 8}, {1100, 960}},
        {12, "Overflow", 350, 15, 4.5, {14}, {500, 860}},
        {13, "Cache Miss", 500, 18, 4.2, {6, 6, 6}, {1100, 565}},
        {14, "Deadlock", 350, 14, 4.5, {9, 10}, {1700, 860}},
        {15, "Memory Leak", 400, 15, 4.9, {8, 8, 8}, {1100, 565}},
    };
    ASSERT_EQ(TotalLevels(), 15);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const LevelDef& l = GetLevel(c.id);
        EXPECT_EQ(l.ID, c.id);
        EXPECT_EQ(l.Name, c.name);
        EXPECT_EQ(l.StartingCurrency, c.currency);
        EXPECT_EQ(l.StartingLives, c.lives);
        EXPECT_EQ(l.DifficultyMult, c.diff);
        EXPECT_EQ(l.CorePosition, c.core);
        EXPECT_TRUE(l.Hazards.empty());
        // This stops the test on a mismatch, since the loop below uses the expected count to index
        // the real paths.
        ASSERT_EQ(l.Paths.size(), c.points.size());
        for (size_t i = 0; i < c.points.size(); ++i) EXPECT_EQ(l.Paths[i].Points.size(), c.points[i]);
    }
}

// Every route: straight axis-aligned segments of non-zero length inside the
// battlefield, entering from an edge and ending on a core of its level; no
// two levels share a route.
TEST_F(LevelTable, RoutesObeyTheLayoutRules) {
    // Lives outside the level loop, so a route is compared with those of other levels as well as
    // its own.
    std::set<std::vector<std::pair<double, double>>> seen;
    for (const auto& [id, l] : Levels()) {
        SCOPED_TRACE(id);
        auto cores = l.GetCorePositions();
        for (const auto& path : l.Paths) {
            const auto& p = path.Points;
            // A route needs two points to have a segment, and the front and back reads below need
            // it not to be empty.
            ASSERT_GE(p.size(), 2u);
            std::vector<std::pair<double, double>> key;
            for (size_t i = 0; i < p.size(); ++i) {
                EXPECT_EQ(p[i].Seg, SegType::Straight);
                EXPECT_GE(p[i].X, 300);
                EXPECT_LE(p[i].X, 1900);
                EXPECT_GE(p[i].Y, 70);
                EXPECT_LE(p[i].Y, 1060);
                key.emplace_back(p[i].X, p[i].Y);
                // The first point has no predecessor to form a segment with.
                if (i == 0) continue;
                bool horizontal = p[i].Y == p[i - 1].Y;
                bool vertical = p[i].X == p[i - 1].X;
                // On two bools, != is true when exactly one holds. Both equal means a segment of
                // zero length, neither means a diagonal, and each case fails.
                EXPECT_TRUE(horizontal != vertical) << "segment " << i;
            }
            const auto& first = p.front();
            // The entry lines are x = 320 and x = 1820 at the sides and y = 150 and y = 980 at top
            // and bottom.
            bool edge = first.X == 320 || first.X == 1820 || first.Y == 150 || first.Y == 980;
            EXPECT_TRUE(edge) << first.X << "," << first.Y;
            bool onCore = false;
            // The end point has to match a core exactly, with no tolerance.
            for (const auto& c : cores) onCore = onCore || (c.X == p.back().X && c.Y == p.back().Y);
            EXPECT_TRUE(onCore);
            EXPECT_TRUE(seen.insert(key).second) << "duplicate route";
        }
    }
    // levels 1 to 8 enter from the left, apart from level 8's drops and climb
    for (int64_t id = 1; id <= 7; ++id) {
        for (const auto& path : GetLevel(id).Paths) EXPECT_EQ(path.Points.front().X, 320) << id;
    }
    // A multiset keeps repeats, so two routes entering at the same x would show up as an extra
    // element.
    std::multiset<double> tops, bottoms;
    for (const auto& path : GetLevel(8).Paths) {
        const auto& f = path.Points.front();
        if (f.Y == 150) tops.insert(f.X);
        if (f.Y == 980) bottoms.insert(f.X);
    }
    EXPECT_EQ(tops, (std::multiset<double>{720, 1120}));
    EXPECT_EQ(bottoms, (std::multiset<double>{820}));
    // Level 12 is an example of an entry from the right side.
    EXPECT_EQ(GetLevel(12).Paths[0].Points.front(), (PathPoint{1820, 565}));
}

TEST_F(LevelTable, FallbackAndCores) {
    for (int64_t id : {0, -2, 16, 75}) {
        // Comparing addresses shows that an unknown id returns the stored level 1 itself and not
        // an equal copy.
        EXPECT_EQ(&GetLevel(id), &GetLevel(1)) << id;
    }
    auto ten = GetLevel(10).GetCorePositions();
    ASSERT_EQ(ten.size(), 2u);
    EXPECT_EQ(ten[0], (PathPoint{500, 270}));
    // Level 10 is the one level with a list of cores; the first entry equals its single core
    // position.
    EXPECT_EQ(ten[1], (PathPoint{1700, 270}));
    for (const auto& [id, l] : Levels()) {
        if (id == 10) continue;
        EXPECT_TRUE(l.CorePositions.empty()) << id;
        auto a = l.GetCorePositions();
        auto b = l.GetCorePositions();
        ASSERT_EQ(a.size(), 1u);
        EXPECT_EQ(a, b);
        // Equal content at different addresses: each call builds its own list, so a caller can
        // change it without touching the table.
        EXPECT_NE(a.data(), b.data());
    }
    const auto& one = GetLevel(1).Paths[0].Points;
    EXPECT_EQ(one[2], (PathPoint{520, 250}));
    EXPECT_EQ(one[9], (PathPoint{1820, 540}));
}

TEST_F(LevelTable, PathPointJSON) {
    nlohmann::json j = PathPoint{.X = 12, .Y = 34};
    // A straight point writes its coordinates and nothing else; the curve fields appear when the
    // segment is a curve.
    EXPECT_EQ(j.dump(), R"({"X":12.0,"Y":34.0})");
    nlohmann::json k = PathPoint{.X = 1, .Y = 2, .Seg = SegType::Quad, .CX = 400, .CY = 300};
    // The json object sorts its keys, and upper case comes before lower case, which fixes the
    // order in this string.
    EXPECT_EQ(k.dump(), R"({"X":1.0,"Y":2.0,"cx":400.0,"cy":300.0,"seg":1})");
    EXPECT_EQ(k.get<PathPoint>(), (PathPoint{.X = 1, .Y = 2, .Seg = SegType::Quad, .CX = 400, .CY = 300}));
    // In turn: text for a number, a segment value outside the enum, an unknown key, and an array
    // in place of an object.
    for (const char* bad : {R"({"X":"a","Y":1})", R"({"X":1,"Y":1,"seg":2})", R"({"X":1,"Y":1,"z":0})", "[1]"}) {
        EXPECT_THROW(nlohmann::json::parse(bad).get<PathPoint>(), std::exception) << bad;
    }
}

}  // namespace
}  // namespace hw::data
