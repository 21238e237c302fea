#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

#include "internal/draw/trig.hpp"

namespace hw::shapes {
namespace {

std::uint64_t bitsOf(double v) {
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// The drawing calls stay within a few units in the last place of the
// library's, over every range a frame turns through, and agree on the
// sine between the two entry points.
TEST(DrawingTrig, FollowsTheLibraryClosely) {
    std::mt19937_64 rng(7);
    for (double range : {0.8, 4.0, 100.0, 1e4, 9.9e4}) {
        std::uniform_real_distribution<double> pick(-range, range);
        double worstSin = 0, worstCos = 0;
        for (int i = 0; i < 200000; i++) {
            const double x = pick(rng);
            const auto [c, s] = DrawingCosSin(x);
            ASSERT_EQ(bitsOf(s), bitsOf(DrawingSin(x))) << x;
            // The pair call gives each lane the single call's bits.
            const double y = pick(rng);
            const auto [sx, sy] = DrawingSin2(x, y);
            ASSERT_EQ(bitsOf(sx), bitsOf(s)) << x;
            ASSERT_EQ(bitsOf(sy), bitsOf(DrawingSin(y))) << y;
            const auto [cy, sny] = DrawingCosSin(y);
            const cosSinPair both = DrawingCosSin2(x, y);
            ASSERT_EQ(bitsOf(both.cosA), bitsOf(c)) << x;
            ASSERT_EQ(bitsOf(both.sinA), bitsOf(s)) << x;
            ASSERT_EQ(bitsOf(both.cosB), bitsOf(cy)) << y;
            ASSERT_EQ(bitsOf(both.sinB), bitsOf(sny)) << y;
            worstSin = std::max(worstSin, std::abs(s - std::sin(x)));
            worstCos = std::max(worstCos, std::abs(c - std::cos(x)));
        }
        EXPECT_LE(worstSin, 4.5e-16) << range;
        EXPECT_LE(worstCos, 4.5e-16) << range;
    }
    // Near the quarter turns, where the reduction cancels most.
    for (int k = -60000; k <= 60000; k += 7) {
        const double x = k * 1.5707963267948966;
        EXPECT_NEAR(DrawingSin(x), std::sin(x), 1e-20 + 4.5e-16 * std::abs(std::sin(x))) << k;
        EXPECT_NEAR(DrawingCosSin(x).first, std::cos(x), 1e-20 + 4.5e-16 * std::abs(std::cos(x))) << k;
    }
}

TEST(DrawingTrig, Atan2FollowsTheLibraryInEveryQuadrant) {
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> pick(-2000, 2000);
    double worst = 0;
    for (int i = 0; i < 400000; i++) {
        double y = pick(rng), x = pick(rng);
        if (i % 3 == 1) y *= 1e-9;
        if (i % 3 == 2) x *= 1e-9;
        worst = std::max(worst, std::abs(DrawingAtan2(y, x) - std::atan2(y, x)));
    }
    EXPECT_LE(worst, 9e-16);
    // Each of the reduction's bands of |y / x|.
    for (double t : {1e-12, 0.3, 0.5, 0.9, 1.0, 1.5, 2.0, 10.0, 1e30})
        for (double sx : {1.0, -1.0})
            for (double sy : {1.0, -1.0})
                EXPECT_NEAR(DrawingAtan2(sy * t, sx), std::atan2(sy * t, sx), 9e-16) << t << " " << sx << " " << sy;
}

// What the shortcuts cannot vouch for is the library's own answer, bit for
// bit: signed zeros, tiny and huge angles, infinities, NaN.
TEST(DrawingTrig, EdgesAreTheLibrarysOwn) {
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    for (double x : {0.0, -0.0, 1e-300, -3e-9, 2e5, -7e12, inf, -inf, nan}) {
        const auto [c, s] = DrawingCosSin(x);
        EXPECT_EQ(bitsOf(DrawingSin(x)), bitsOf(std::sin(x))) << x;
        EXPECT_EQ(bitsOf(s), bitsOf(std::sin(x))) << x;
        EXPECT_EQ(bitsOf(c), bitsOf(std::cos(x))) << x;
        // Either lane of a pair out of reach sends it, and only it, to the library.
        const auto [a, b] = DrawingSin2(x, 0.7);
        EXPECT_EQ(bitsOf(a), bitsOf(std::sin(x))) << x;
        EXPECT_EQ(bitsOf(b), bitsOf(DrawingSin(0.7))) << x;
        const auto [p, q] = DrawingSin2(-2.5, x);
        EXPECT_EQ(bitsOf(p), bitsOf(DrawingSin(-2.5))) << x;
        EXPECT_EQ(bitsOf(q), bitsOf(std::sin(x))) << x;
        const cosSinPair both = DrawingCosSin2(x, 0.7), swapped = DrawingCosSin2(-2.5, x);
        EXPECT_EQ(bitsOf(both.cosA), bitsOf(std::cos(x))) << x;
        EXPECT_EQ(bitsOf(both.sinA), bitsOf(std::sin(x))) << x;
        EXPECT_EQ(bitsOf(both.cosB), bitsOf(DrawingCosSin(0.7).first)) << x;
        EXPECT_EQ(bitsOf(swapped.sinA), bitsOf(DrawingCosSin(-2.5).second)) << x;
        EXPECT_EQ(bitsOf(swapped.cosB), bitsOf(std::cos(x))) << x;
    }
    for (double y : {0.0, -0.0, 1.0, -1.0, inf, -inf, nan})
        for (double x : {0.0, -0.0, 1.0, -1.0, inf, -inf, nan}) {
            if (std::isfinite(x) && std::isfinite(y) && x != 0 && y != 0) continue;
            EXPECT_EQ(bitsOf(DrawingAtan2(y, x)), bitsOf(std::atan2(y, x))) << y << " " << x;
        }
}

}  // namespace
}  // namespace hw::shapes
