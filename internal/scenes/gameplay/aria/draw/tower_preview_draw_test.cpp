/*
 * Draws the preview over a fixed backdrop and judges the pixels: nothing may appear before the
 * first tick, a running beam scene must match its stored picture without allocating, and dead
 * enemies must leave no trace. Each test sets up the preview, ticks it if needed, then calls frame
 * and reads pixels.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "fork/drovik/internal/gltest/gltest.hpp"
#include "internal/core/testing/alloc_counter.hpp"
#include "internal/render/testing/golden.hpp"
#include "internal/scenes/gameplay/aria/draw/test_rig.hpp"
#include "internal/scenes/gameplay/aria/draw/tower_preview_draw.hpp"
#include "internal/scenes/gameplay/aria/tower_preview.hpp"

// The hub's tower preview on Mesa, compared with a golden picture;
// HW_UPDATE_GOLDEN=1 rewrites it.

namespace hw::gameplay::ariadraw {
namespace {

constexpr int W = 800, H = 500;
// A constant clock, so whatever the preview derives from it is the same in every run.
int64_t fixedClock() { return 7; }

class TowerPreviewDraw : public ::testing::Test {
public:
    void SetUp() override {
        if (std::string why = startDrawTests(); !why.empty()) GTEST_SKIP() << why;
        target = drovik::NewImage(W, H);
    }
    // The hub's box, then the preview; the count is of the preview alone.
    void frame() {
        ASSERT_TRUE(drovik::testgl::frame([&] {
            target->Fill({0x0505, 0x0808, 0x1010, 0xffff});
            shapes::DrawRect(target.get(), {10, 15, 25, 200}, 100, 50, 600, 400);
            allocs.Reset();
            drawer.DrawDemo(target.get(), preview);
            drawAllocs = allocs.Count();
        }));
    }
    std::vector<std::uint8_t> pixels() {
        auto px = drovik::testgl::pixels(target.get());
        // Every fourth byte is alpha; forcing it to 255 makes the comparisons depend on colour
        // alone.
        for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
        return px;
    }
    TowerPreview preview{&fixedClock};
    towerPreviewDrawer drawer;
    std::unique_ptr<drovik::Image> target;
    hw::testing::AllocationCounter allocs;
    uint64_t drawAllocs = 0;
};

TEST_F(TowerPreviewDraw, NothingBeforeTheFirstTick) {
    preview.SetupDemo("beam", 100, 50, 600, 400);
    frame();
    const auto before = pixels();
    // The same backdrop without the drawer. Its colours and box must stay equal to those in frame.
    ASSERT_TRUE(drovik::testgl::frame([&] {
        target->Fill({0x0505, 0x0808, 0x1010, 0xffff});
        shapes::DrawRect(target.get(), {10, 15, 25, 200}, 100, 50, 600, 400);
    }));
    EXPECT_EQ(pixels(), before);
}

TEST_F(TowerPreviewDraw, BeamAtWork) {
    preview.SetupDemo("beam", 100, 50, 600, 400);
    for (int i = 0; i < 240; ++i) preview.UpdateDemo(1.0 / 60);
    // drawAllocs is overwritten by each frame, so the check below sees only the third.
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(drawAllocs, 0u) << "after warm-up";
    rendertesting::golden::expectGolden(HW_GOLDEN_DIR, "tower_preview_beam", pixels(), W, H);
}

TEST_F(TowerPreviewDraw, DeadEnemiesAreNotDrawn) {
    preview.SetupDemo("no_such_tower", 100, 50, 600, 400);
    preview.UpdateDemo(1.0 / 60);
    frame();
    const auto alive = pixels();
    // The flag is set without another tick, so nothing else in the scene moves between the two
    // pictures.
    for (Enemy* e : preview.worldForTests().enemies) e->Dead = true;
    frame();
    EXPECT_NE(pixels(), alive);
    const auto dead = pixels();
    // Removing the enemies altogether must give the same picture as leaving them in the list dead.
    preview.worldForTests().enemies.clear();
    frame();
    EXPECT_EQ(pixels(), dead);
}

}  // namespace
}  // namespace hw::gameplay::ariadraw
