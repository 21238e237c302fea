/*
 * Checks the route builders against hand-computed points and exact draw counts. A tape of raw
 * words replaces the random generator, so each side, distance and jitter is known beforehand, and
 * Draws() shows whether a function took more or fewer than its contract says. A tape may be
 * shorter than the number of draws asked of it.
 */
#include "internal/rogue/encounter/geometry.hpp"

#include <gtest/gtest.h>

#include <numbers>

namespace hw::rogue::encounter {
namespace {

constexpr double pi = std::numbers::pi;

// A raw word whose float draw is exactly u (u a multiple of 2^-63).
int64_t word(double u) { return int64_t(u * 9223372036854775808.0); }

TEST(Geometry, ClampsToTheRouteBox) {
    EXPECT_EQ(clampX(100), 350);
    EXPECT_EQ(clampX(2000), 1850);
    EXPECT_EQ(clampX(700.5), 700.5);
    EXPECT_EQ(clampY(0), 100);
    EXPECT_EQ(clampY(1060), 1030);
    EXPECT_EQ(clampY(565), 565);
}

TEST(Geometry, PerpOffsetOfAPointMakesNoDraws) {
    data::TapeSource rng({word(0.25)});
    Point p = perpOffset(rng, 500, 600, 500, 600, 100);
    EXPECT_EQ(p.X, 500);
    EXPECT_EQ(p.Y, 600);
    EXPECT_EQ(rng.Draws(), 0);
}

TEST(Geometry, PerpOffsetPicksTheSideFirstThenTheDistance) {
    // Along +x the unit normal is (0, 1): side + at u1 = 0.5, distance 0.6 scale at u2 = 0.
    data::TapeSource plus({word(0.5), 0});
    Point p = perpOffset(plus, 400, 500, 600, 500, 100);
    EXPECT_EQ(plus.Draws(), 2);
    EXPECT_DOUBLE_EQ(p.X, 500);
    EXPECT_DOUBLE_EQ(p.Y, 560);
    // 0.25 is below one half and picks the negative side; the second draw gives 0.6 + 0.8 x 0.5 =
    // 1.0 times the scale.
    data::TapeSource minus({word(0.25), word(0.5)});
    p = perpOffset(minus, 400, 500, 600, 500, 100);
    EXPECT_DOUBLE_EQ(p.Y, 500 - 100);
}

TEST(Geometry, CurvedPathCountsBelowOneAsOne) {
    for (int64_t n : {0, -3}) {
        data::TapeSource rng({word(0.5), word(0.5)});
        auto r = randomCurvedPath(rng, n, 400, 500, 800, 500, 0.5);
        // One segment means its start plus the closing point, and one pair of draws.
        EXPECT_EQ(r.Points.size(), 2u);
        EXPECT_EQ(rng.Draws(), 2);
    }
}

TEST(Geometry, CurvedPathBetweenOnePointRepeatsItWithoutDraws) {
    data::TapeSource rng({word(0.5)});
    // Start and end coincide at x = 200, left of the route box. The points move to 350 while the
    // control, the unclamped middle, stays at 200.
    auto r = randomCurvedPath(rng, 3, 200, 565, 200, 565, 0.5);
    ASSERT_EQ(r.Points.size(), 4u);
    EXPECT_EQ(rng.Draws(), 0);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(r.Points[i], curvedPoint(350, 565, {200, 565}));
    }
    EXPECT_EQ(r.Points[3], plainPoint(350, 565));
}

TEST(Geometry, CurvedPathClampsPointsButNotControls) {
    data::TapeSource rng({word(0.5), 0});
    // The line is 1600 long, so each of the two segments is 800 and takes two draws.
    auto r = randomCurvedPath(rng, 2, 300, 565, 1900, 565, 0.5);
    ASSERT_EQ(r.Points.size(), 3u);
    EXPECT_EQ(rng.Draws(), 4);
    EXPECT_EQ(r.Points[0].X, 350);
    EXPECT_EQ(r.Points[2].X, 1850);
    EXPECT_EQ(r.Points[2].Seg, data::SegType::Straight);
    EXPECT_DOUBLE_EQ(r.Points[0].CX, 700);  // middle of 300 .. 1100, unclamped
    // The lowest distance factor 0.6 times bend 0.5 times 800 puts the control 240 below the line,
    // at 805.
    EXPECT_DOUBLE_EQ(r.Points[0].CY, 565 + 0.6 * 0.5 * 800);
}

TEST(Geometry, ExactArcWithoutAGenerator) {
    // A full turn from the top of the circle, y growing downward, so the first and last points
    // meet there.
    auto r = bezierArc(nullptr, 4, 1000, 500, 200, -pi / 2, 3 * pi / 2);
    ASSERT_EQ(r.Points.size(), 5u);
    EXPECT_NEAR(r.Points[0].X, 1000, 1e-9);
    EXPECT_NEAR(r.Points[0].Y, 300, 1e-9);
    EXPECT_NEAR(r.Points[4].X, 1000, 1e-9);
    EXPECT_NEAR(r.Points[4].Y, 300, 1e-9);
    EXPECT_EQ(r.Points[4].Seg, data::SegType::Straight);
    // Quarter steps: the control of the first lies where the tangents at the top and the right meet.
    EXPECT_NEAR(r.Points[0].CX, 1200, 1e-9);
    EXPECT_NEAR(r.Points[0].CY, 300, 1e-9);
    data::TapeSource rng({word(0.5)});
    // Four segments with a generator take two draws each.
    bezierArc(&rng, 4, 1000, 500, 200, 0, pi);
    EXPECT_EQ(rng.Draws(), 8);
}

TEST(Geometry, JitteredSpiralTakesTwoDrawsAPointAndExitAddsTwoPoints) {
    struct Case {
        double shrink;
        bool jitter, exit;
        int64_t draws;
        size_t points;
    };
    // The arm has 7 points plus the core, which makes 8, and the exit brings it to 9. Jitter costs
    // 2 x 7 = 14 draws; shrink and exit cost none.
    for (Case c : {Case{0.8, true, false, 14, 8}, Case{0, true, true, 14, 9}, Case{0, false, true, 0, 9},
                   Case{0.5, false, false, 0, 8}}) {
        SpiralArm arm;
        arm.N = 7;
        arm.Sweep = 3 * pi;
        arm.Radius = 300;
        arm.Shrink = c.shrink;
        arm.Squash = 0.6;
        arm.Cap = 1.6;
        if (c.jitter) arm.Jitter = Point{20, 15};
        arm.Exit = c.exit;
        data::TapeSource rng({word(0.75), word(0.125)});
        data::EnemyPath r;
        appendSpiralArm(rng, r, arm, {1110, 560});
        EXPECT_EQ(rng.Draws(), c.draws);
        ASSERT_EQ(r.Points.size(), c.points);
        // The core must arrive unaltered as a plain point, with or without an exit.
        EXPECT_EQ(r.Points.back(), plainPoint(1110, 560));
    }
}

TEST(Geometry, JoinDropsTheFirstPiecesLastPoint) {
    data::EnemyPath a{{plainPoint(1, 1), plainPoint(2, 2)}};
    data::EnemyPath b{{curvedPoint(2, 2, {3, 3}), plainPoint(4, 4)}};
    auto r = joinRoutes(a, b);
    ASSERT_EQ(r.Points.size(), 3u);
    // At the shared position b's curved point survives, not a's plain one; keeping a's would lose
    // the curve into b.
    EXPECT_EQ(r.Points[1], b.Points[0]);
}

}  // namespace
}  // namespace hw::rogue::encounter
