/*
 * Checks the run map's helpers mostly by tables of inputs and expected results: reachability, edge
 * shading, keyboard neighbours, side strips, intro timing, labels, node positions and word
 * wrapping. smallMap builds the two-act map that the reachability, neighbour and position tests
 * use. It returns a new map at every call, so a test can mark nodes visited without changing what
 * another test sees. The wrapping test stands apart on a UI fixture, because its limits come from
 * measured text.
 */
#include <gtest/gtest.h>

#include "internal/render/roguescreens/map.hpp"
#include "internal/render/roguescreens/painters.hpp"
#include "internal/ui/uitest_rig.hpp"

namespace hw::roguescreens {
namespace {

// Act 0: row 0 {1, 2}, row 1 {3, 4, 5}, boss row {6}; act 1 row 0 {10}.
rogue::NodeMap smallMap() {
    rogue::NodeMap m;
    // Children are given as ids that may not exist yet: node 1 names 3 and 4 before they are
    // added. The edges are therefore plain numbers, and a mistyped id would not show here.
    auto add = [&](int64_t id, rogue::NodeType t, int64_t row, int64_t col, int64_t act,
                   std::vector<int64_t> children) {
        rogue::Node n;
        n.ID = id, n.Type = t, n.Row = row, n.Col = col, n.Act = act, n.Children = std::move(children);
        m.Insert(n);
    };
    add(1, rogue::NodeType::COMBAT, 0, 0, 0, {3, 4});
    add(2, rogue::NodeType::SHOP, 0, 1, 0, {5});
    add(3, rogue::NodeType::ELITE, 1, 0, 0, {6});
    add(4, rogue::NodeType::EVENT, 1, 1, 0, {6});
    add(5, rogue::NodeType::REST, 1, 2, 0, {6});
    add(6, rogue::NodeType::BOSS, 2, 0, 0, {});
    add(10, rogue::NodeType::COMBAT, 0, 0, 1, {});
    // The rows are written out by hand and must agree with the Row and Col given to add above,
    // since the neighbour and position tests work from these lists.
    m.Acts[0].Rows = {{1, 2}, {3, 4, 5}, {6}};
    m.Acts[0].BossNode = 6;
    m.Acts[1].Rows = {{10}};
    return m;
}

TEST(RogueMap, Reachability) {
    rogue::NodeMap m = smallMap();
    rogue::NodeMap bossDone = smallMap();
    // A second map, so that the two boss cases differ in nothing but this flag: with current node
    // 6 in act 0, node 1 is reachable when the boss is visited and not when it isn't.
    bossDone.Find(6)->Visited = true;
    struct row {
        const char* what;
        const rogue::NodeMap* map;
        int64_t current, act, target;
        bool want;
    };
    // A current node of -1 stands for a run that has not entered the map. In the "act advanced"
    // cases the current node 6 still belongs to act 0 while the run's act is 1, so the first row
    // of act 1 opens and that of act 0 stays shut.
    const row rows[] = {
        {"start: row 0 of act 0", &m, -1, 0, 1, true},
        {"start: row 1", &m, -1, 0, 3, false},
        {"start: row 0 of any act", &m, -1, 0, 10, true},
        {"start: missing node", &m, -1, 0, 99, false},
        {"a child", &m, 1, 0, 4, true},
        {"not a child", &m, 1, 0, 5, false},
        {"current node missing", &m, 77, 0, 3, false},
        {"act advanced: new act's first row", &m, 6, 1, 10, true},
        {"act advanced: old act's first row", &m, 6, 1, 1, false},
        {"visited boss: same act's first row", &bossDone, 6, 0, 1, true},
        {"unvisited boss: no children", &m, 6, 0, 1, false},
    };
    for (const row& r : rows) EXPECT_EQ(isReachableNode(*r.map, r.current, r.act, r.target), r.want) << r.what;
}

TEST(RogueMap, EdgeShading) {
    const RGBA p{90, 60, 30, 255}, c{30, 90, 60, 255};
    struct row {
        bool parentVisited, childReachable;
        RGBA want;
    };
    // The expected values fix where rounding happens. In the second case the reds halve to 45 and
    // 15, and their sum 60 halves to 30; halving each again before adding would give 22 + 7 = 29.
    // Alpha stays at 255 throughout.
    const row rows[] = {
        {false, false, {20, 25, 15, 255}},  // a third each, then halves
        {true, false, {30, 37, 22, 255}},   // half each
        {true, true, {60, 75, 45, 255}},
        {false, true, {60, 75, 45, 255}},
    };
    for (const row& r : rows) EXPECT_EQ(mapEdgeColor(p, c, r.parentVisited, r.childReachable), r.want);
}

TEST(RogueMap, NeighboursAndFirstReachable) {
    rogue::NodeMap m = smallMap();
    const auto& rows = m.Acts[0].Rows;
    struct row {
        int64_t from;
        int dx, dy;
        int64_t want;
    };
    // Ids that are not in the rows, here -1 and 42, come back unchanged, as does a step that would
    // leave the map.
    const row cases[] = {
        {5, 0, -1, 2},   // third of a row into a row of two: its second
        {3, 0, -1, 1},   {1, -1, 0, 1},  // left from the first stays
        {1, 1, 0, 2},    {2, 1, 0, 2},   {4, 0, 1, 6},
        {6, 0, 1, 6},    // below the last row stays
        {-1, 1, 0, -1},  {42, 0, 1, 42},
    };
    for (const row& c : cases) EXPECT_EQ(mapNodeNeighbor(rows, c.from, c.dx, c.dy), c.want) << c.from;
    EXPECT_EQ(firstReachableMapNode(m, rows, -1, 0), 1);
    // With node 1 visited and current, its children 3 and 4 are open, and the first in row order
    // wins.
    m.Find(1)->Visited = true;
    EXPECT_EQ(firstReachableMapNode(m, rows, 1, 0), 3);
    EXPECT_EQ(firstReachableMapNode(m, rows, 6, 0), 1);  // none reachable: the first existing
    EXPECT_EQ(firstReachableMapNode(m, {}, -1, 0), -1);
}

// The waveform's side strips grow with the screen between 72 and 290, a phone's to 190 at most.
TEST(RogueMap, WaveformSideStrips) {
    // The share is 0.14 of the width before the limits apply: 400 gives 56, raised to 72, and 3000
    // gives 420, cut to 290 or to a phone's 190.
    const struct {
        double width;
        bool phone;
        double strip;
    } cases[] = {{400, false, 72}, {1920, false, 0.14 * 1920}, {3000, false, 290}, {3000, true, 190}, {1080, true, 0.14 * 1080}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(mapWaveformSideWidth(c.width, c.phone), c.strip) << c.width;
}

TEST(RogueMap, IntroTimeline) {
    struct row {
        double timer, remaining;
    };
    // At 0.75 s a quarter of the 3 s has passed, so 4 × 0.25³ = 0.0625 of the way is done and
    // 0.9375 remains. The value at 2.25 s mirrors it, and times past 3 s stay at 0.
    const row rows[] = {{0, 1}, {0.75, 1 - 4 * 0.25 * 0.25 * 0.25}, {1.5, 0.5}, {2.25, 0.0625}, {3, 0}, {4, 0}};
    for (const row& r : rows) EXPECT_NEAR(mapIntroRemaining(r.timer), r.remaining, 1e-12) << r.timer;
}

TEST(RogueMap, LabelsAndPositions) {
    EXPECT_EQ(RogueActName(4), "EPILOGUE");
    EXPECT_EQ(RogueActSubtitle(9), "");
    EXPECT_EQ(PathRoleShortLabel("zizidu"), "BRCH");
    EXPECT_EQ(PathRoleName("nope"), "");
    EXPECT_EQ(DifficultyRating(1.99), "Easy");
    EXPECT_EQ(DifficultyRating(6.5), "Extreme");
    EXPECT_EQ(DifficultyRating(9), "Lethal");
    EXPECT_EQ(anomalyName("nope"), "Unknown Anomaly");
    EXPECT_EQ(anomalyColor("nope"), red);
    EXPECT_EQ(contractName("nope"), "Unknown Contract");
    EXPECT_EQ(eliteDirectiveName("nope"), "Unknown Directive");
    // The strength 0.2 must read as a whole 20%, and the credits follow in a sentence of their
    // own.
    EXPECT_EQ(contractRewardDetail({"hardened_shell", 0.2, 40}), "Enemies gain +20% health. +40 credits on victory.");
    rogue::NodeMap m = smallMap();
    const auto& rows = m.Acts[0].Rows;
    // One node sits in the middle; three at quarters of the width.
    EXPECT_EQ(nodeScreenPos(*m.Find(6), rows, 1520, 100).x, 200 + 760);
    // Node 4 is the second of three, so it lands at 2/4 of 1520 past the left margin of 200; node
    // 5 lands at 3/4, which is 1140.
    EXPECT_EQ(nodeScreenPos(*m.Find(4), rows, 1520, 100).x, 200 + 760);
    EXPECT_EQ(nodeScreenPos(*m.Find(5), rows, 1520, 100).x, 200 + 1140);
    EXPECT_EQ(nodeScreenPos(*m.Find(5), rows, 1520, 100).y, 100 + 124);
    rogue::Node stray;
    // Row 7 is not among the rows, so the node is placed far off the left edge instead of failing.
    stray.Row = 7;
    EXPECT_EQ(nodeScreenPos(stray, rows, 1520, 0).x, -1000);
}

class RogueMapText : public ui::testing::UITest {};

TEST_F(RogueMapText, WrappingSplitsLongWords) {
    const double w = ui::MeasureText("abcd", 15).first;
    EXPECT_TRUE(wrapMapUIText("   ", 100, 15).empty());
    auto pieces = splitMapUITextWord("abcdabcdab", w, 15);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0], "abcd");
    EXPECT_EQ(pieces[2], "ab");
    // A single character wider than the limit is a piece of its own.
    EXPECT_EQ(splitMapUITextWord("WW", 1, 15), (std::vector<std::string>{"W", "W"}));
    // The long word starts on a new line and its last piece "ab" ends up alone: "ab cd" is wider
    // than the limit, which is the width of "abcd".
    auto lines = wrapMapUIText("ab abcdabcdab cd", w, 15);
    EXPECT_EQ(lines, (std::vector<std::string>{"ab", "abcd", "abcd", "ab", "cd"}));
    // A line exactly as wide as the limit fits.
    EXPECT_EQ(wrapMapUIText("ab cd", ui::MeasureText("ab cd", 15).first, 15).size(), 1u);
}

}  // namespace
}  // namespace hw::roguescreens
