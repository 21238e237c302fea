#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "fork/drovik/internal/gltest/gltest.hpp"
#include "internal/core/testing/alloc_counter.hpp"
#include "internal/game/layout.hpp"
#include "internal/draw/shape_cache.hpp"
#include "internal/render/testing/crisp_frame.hpp"
#include "internal/render/testing/golden.hpp"
#include "internal/scenes/gameplay/render/frame.hpp"
#include "internal/scenes/gameplay/render/replay_hud.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/layout_check.hpp"
#include "internal/ui/text.hpp"
#include "internal/draw/primitives.hpp"

namespace hw::gameplay::render {
namespace {

constexpr int hudW = 1920, hudH = 1080;

// A desktop screen with the overlay's three images.
class ReplayHUD : public ::testing::Test {
protected:
    void SetUp() override {
        auto& gl = drovik::testgl::start();
        if (!gl.failure.empty()) GTEST_SKIP() << gl.failure;
        game::InitScreenClass(game::ScreenClassDesktop);
        game::InitLayout();
        shapes::InitRuntimePrimitives();
        scene = drovik::NewImage(hudW, hudH), layer = drovik::NewImage(hudW, hudH), finalImg = drovik::NewImage(hudW, hudH);
        ui::PrepareCrispUIResources(layer.get());
    }
    std::unique_ptr<drovik::Image> scene, layer, finalImg;
};

// The overlay at 4x, halfway through, with the recording player's name, over
// a finished encounter (the big "REPLAY" mark shows).
TEST_F(ReplayHUD, BadgeBarAndName) {
    replayHUDView v{.active = true, .speed = 4, .progress = 0.5, .playerName = "ZED"};
    hw::testing::AllocationCounter allocs;
    uint64_t drawAllocs = 0;
    auto frame = [&](const replayHUDView& view) {
        ASSERT_TRUE(drovik::testgl::frame([&] {
            rendertesting::composeCrispFrame(scene.get(), layer.get(), finalImg.get(), {0x0505, 0x0808, 0x1010, 0xffff},
                                             [&] {
                                                 allocs.Reset();
                                                 drawReplayHUD(scene.get(), view, StateVictory, 1.25);
                                                 drawAllocs = allocs.Count();
                                             });
        }));
    };
    for (int i = 0; i < 4; ++i) frame(v);  // the first frames settle the glyphs and text layers
    EXPECT_EQ(drawAllocs, 0u);
    auto px = drovik::testgl::pixels(finalImg.get());
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    rendertesting::golden::expectGolden(HW_GOLDEN_DIR, "replay_hud", px, hudW, hudH);

    // Outside playback nothing is drawn.
    frame(replayHUDView{});
    auto blank = drovik::testgl::pixels(finalImg.get());
    EXPECT_EQ(blank[(size_t(20) * hudW + (hudW - 60)) * 4], 5);  // the badge's corner shows the clear colour
}

// At 150 % the badge's speed stands under its grown "REPLAY", both inside it.
TEST_F(ReplayHUD, BadgeAtUIScale150KeepsItsLinesApart) {
    struct reset {
        ~reset() { ui::SetUIScalePercent(100), ui::SetLayoutCheck(nullptr); }
    } guard;
    ui::SetUIScalePercent(150);
    ui::LayoutCheck check{ui::LayoutCheck::Player};
    ui::SetLayoutCheck(&check);
    check.BeginFrame(hudW, hudH, 1);
    ASSERT_TRUE(drovik::testgl::frame([&] {
        rendertesting::composeCrispFrame(scene.get(), layer.get(), finalImg.get(), {0x0505, 0x0808, 0x1010, 0xffff}, [&] {
            drawReplayHUD(scene.get(), replayHUDView{.active = true, .speed = 1, .progress = 0.5, .playerName = ""}, StatePlaying, 1.25);
        });
    }));
    check.EndFrame();
    // The badge's pulse takes "REPLAY" down to a dim red at its low.
    for (const ui::LayoutFinding& f : check.Report())
        if (f.What != ui::LayoutFinding::Contrast || f.Text != "REPLAY")
            ADD_FAILURE() << ui::LayoutFindingKindName(f.What) << " \"" << f.Text << "\" against \"" << f.Other << "\"";
}

// In a 1280 by 720 window the badge grows by what its lifted lines need:
// "REPLAY" keeps four window pixels to its right edge and the speed stays
// inside it.
TEST_F(ReplayHUD, BadgeHoldsItsLinesInASmallWindow) {
    static const double small = 2.0 / 3;
    shapes::SetWindowScaleSource(&small);
    struct reset {
        ~reset() { shapes::SetWindowScaleSource(nullptr), ui::SetLayoutCheck(nullptr); }
    } guard;
    ui::LayoutCheck check{ui::LayoutCheck::Eyes};
    ui::SetLayoutCheck(&check);
    check.BeginFrame(hudW, hudH, 1, small);
    ASSERT_TRUE(drovik::testgl::frame([&] {
        rendertesting::composeCrispFrame(scene.get(), layer.get(), finalImg.get(), {0x0505, 0x0808, 0x1010, 0xffff}, [&] {
            drawReplayHUD(scene.get(), replayHUDView{.active = true, .speed = 1, .progress = 0.5, .playerName = ""}, StatePlaying, 1.25);
        });
    }));
    check.EndFrame();
    for (const ui::LayoutFinding& f : check.Report())
        if ((f.Text == "REPLAY" && f.What != ui::LayoutFinding::Contrast) || (f.Text == "1x" && f.What != ui::LayoutFinding::Overlap))
            ADD_FAILURE() << ui::LayoutFindingKindName(f.What) << " \"" << f.Text << "\" against \"" << f.Other << "\"";
}

// The developer's timing figures in a 1280 by 720 window: the rows spread to
// the measured line, so no line runs into the next, and all stay on screen.
TEST_F(ReplayHUD, TheProfilingFiguresKeepTheirRowsApartInASmallWindow) {
    static const double small = 2.0 / 3;
    shapes::SetWindowScaleSource(&small);
    struct reset {
        ~reset() { shapes::SetWindowScaleSource(nullptr), ui::SetLayoutCheck(nullptr); }
    } guard;
    World w;
    battlefieldRenderer r;
    ui::LayoutCheck check{ui::LayoutCheck::Eyes};
    ui::SetLayoutCheck(&check);
    check.BeginFrame(hudW, hudH, 1, small);
    ASSERT_TRUE(drovik::testgl::frame([&] {
        rendertesting::composeCrispFrame(scene.get(), layer.get(), finalImg.get(), {0x0505, 0x0808, 0x1010, 0xffff},
                                         [&] { r.drawProfilingOverlay(scene.get(), w); });
    }));
    check.EndFrame();
    EXPECT_GE(check.Texts().size(), 16u);
    for (const auto& t : check.Texts()) EXPECT_LE(t.box.X + t.box.W, hudW) << "\"" << t.text << "\" runs off the screen";
    for (const ui::LayoutFinding& f : check.Report())
        if (f.What == ui::LayoutFinding::Overlap)
            ADD_FAILURE() << "\"" << f.Text << "\" runs into \"" << f.Other << "\"";
}

}  // namespace
}  // namespace hw::gameplay::render
