#include <gtest/gtest.h>

#include "internal/scenes/gameplay/render/cores.hpp"

namespace hw::gameplay::render {
namespace {

TEST(CoreIntegrity, FractionScaleAndReference) {
    struct tc {
        int64_t lives, starting;
        double fraction, missing, scale;
    };
    const tc cases[] = {
        {7, 0, 7.0 / 20, 13, 0.68}, {30, 0, 1, 0, 1},  {10, 20, 0.5, 10, 0.68},
        {15, 20, 0.75, 5, 0.86},    {0, 20, 0, 20, 0.5}, {-3, 20, 0, 20, 0.5}, {5, 20, 0.25, 15, 0.5},
    };
    for (const auto& c : cases) {
        const auto got = coreIntegrityVisualState(c.lives, c.starting);
        EXPECT_DOUBLE_EQ(got.fraction, c.fraction) << c.lives << "/" << c.starting;
        EXPECT_DOUBLE_EQ(got.missing, c.missing) << c.lives << "/" << c.starting;
        EXPECT_EQ(got.coreScale, c.scale) << c.lives << "/" << c.starting;
    }
}

TEST(CoreHealthBar, ColourThresholds) {
    EXPECT_EQ(coreHealthBarColor(0.5), (shapes::RGBA{255, 150, 0, 255}));
    EXPECT_EQ(coreHealthBarColor(0.61), (shapes::RGBA{0, 255, 100, 255}));
    EXPECT_EQ(coreHealthBarColor(0.3), (shapes::RGBA{255, 50, 50, 255}));
}

TEST(CoreHealthBar, Layout) {
    // Below the core when there is room.
    auto r = layoutCoreHealthBar(500, 500, 304, 74, 1896, 1000);
    EXPECT_EQ(r.x, 474);
    EXPECT_EQ(r.y, 566);
    EXPECT_EQ(r.w, 52);
    EXPECT_EQ(r.h, 6);
    // 40 above the bottom bound: above the core.
    r = layoutCoreHealthBar(500, 960, 304, 74, 1896, 1000);
    EXPECT_EQ(r.y, 960 - 72);
    // Clamped to the left bound.
    EXPECT_EQ(layoutCoreHealthBar(310, 500, 304, 74, 1896, 1000).x, 304);
    // A narrow area gives a bar as wide as the area; an empty one a bar of no width.
    EXPECT_EQ(layoutCoreHealthBar(500, 500, 480, 74, 520, 1000).w, 40);
    EXPECT_EQ(layoutCoreHealthBar(500, 500, 480, 74, 470, 1000).w, 0);
}

}  // namespace
}  // namespace hw::gameplay::render
