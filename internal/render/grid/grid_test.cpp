#include <gtest/gtest.h>

#include "internal/core/testing/alloc_counter.hpp"
#include "internal/render/grid/grid.hpp"

namespace hw::grid {
namespace {

TEST(WarpGrid, LatticeOfTheCanvas) {
    WarpGrid g(1920, 1080, 60);
    EXPECT_EQ(g.Cols(), 34);
    EXPECT_EQ(g.Rows(), 20);
    EXPECT_FALSE(g.IsActive());
    EXPECT_DOUBLE_EQ(g.At(2, 3).RestX, 180);
    EXPECT_DOUBLE_EQ(g.At(2, 3).RestY, 120);
}

TEST(WarpGrid, ImpulseFalloffUsesTheStrictRadius) {
    WarpGrid g(600, 600, 60);
    g.ApplyImpulse(120, 120, 100, 60);
    EXPECT_TRUE(g.IsActive());
    // The centre point and its four neighbours at exactly the radius stay still.
    for (auto [i, j] : {std::pair{2, 2}, {1, 2}, {3, 2}, {2, 1}, {2, 3}}) {
        EXPECT_EQ(g.At(i, j).VelX, 0) << i << "," << j;
        EXPECT_EQ(g.At(i, j).VelY, 0) << i << "," << j;
    }
    // Half the radius away: (1 - 1/2)^2 = a quarter of the strength, outwards.
    WarpGrid h(600, 600, 60);
    h.ApplyImpulse(150, 120, 100, 60);
    EXPECT_DOUBLE_EQ(h.At(2, 2).VelX, -25);
    EXPECT_DOUBLE_EQ(h.At(2, 3).VelX, 25);
    EXPECT_DOUBLE_EQ(h.At(2, 2).VelY, 0);
}

TEST(WarpGrid, ImpulseAtTheEdgeStaysInsideTheLattice) {
    WarpGrid g(120, 120, 60);  // 4 by 4
    g.ApplyImpulse(-10, 250, 50, 200);
    g.ApplyImpulse(1000, -1000, 50, 200);
    EXPECT_TRUE(g.IsActive());
    EXPECT_LT(g.At(3, 0).VelY, 0);  // (0, 180) is pushed up, away from (-10, 250)
    EXPECT_EQ(g.At(0, 3).VelX, 0);  // the far impulse's box holds no point
}

TEST(WarpGrid, SettlesAndSnapsToRest) {
    WarpGrid g(600, 600, 60);
    g.ApplyImpulse(31, 31, 10, 1);  // no point within the radius
    EXPECT_TRUE(g.IsActive());
    g.Update(1.0 / 60);
    EXPECT_FALSE(g.IsActive());

    // 0.1 from rest and still: the spring gives it a speed of 0.5, above the bound.
    g.At(1, 1).X += 0.1;
    g.ApplyImpulse(-1000, -1000, 1, 1);
    g.Update(1.0 / 60);
    EXPECT_TRUE(g.IsActive());
    EXPECT_NE(g.At(1, 1).X, g.At(1, 1).RestX);

    WarpGrid b(1920, 1080, 60);
    b.ApplyImpulse(960, 540, 400, 320);
    int steps = 0;
    while (b.IsActive() && steps < 6000) {
        b.Update(1.0 / 60);
        steps++;
    }
    EXPECT_FALSE(b.IsActive());
    EXPECT_GT(steps, 10);
    EXPECT_EQ(b.At(9, 16).X, b.At(9, 16).RestX);
}

TEST(WarpGrid, InactiveUpdateChangesNothingAndResetRestores) {
    WarpGrid g(600, 600, 60);
    g.At(2, 2).X = 7;
    g.Update(1.0 / 60);
    EXPECT_EQ(g.At(2, 2).X, 7);

    g.ApplyImpulse(130, 130, 200, 100);
    g.Update(1.0 / 60);
    g.Reset();
    EXPECT_FALSE(g.IsActive());
    EXPECT_EQ(g.At(2, 2).X, g.At(2, 2).RestX);
    EXPECT_EQ(g.At(1, 1).VelY, 0);
}

TEST(WarpGrid, UpdateAndImpulsesAllocateNothing) {
    WarpGrid g(1920, 1080, 60);
    testing::AllocationCounter allocs;
    g.ApplyImpulse(500, 500, 30, 60);
    g.Update(1.0 / 60);
    g.Update(1.0 / 60);
    EXPECT_EQ(allocs.Count(), 0);
}

}  // namespace
}  // namespace hw::grid
