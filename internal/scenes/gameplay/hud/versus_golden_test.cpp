/*
 * Renders the versus banner and the draw rings into an off-screen frame, cuts out the part of
 * interest and compares it with a stored picture. The fixture enters a versus scene with fixed
 * values before each test; the banner is drawn from that scene's view, the rings from a transition
 * built by hand.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fork/drovik/internal/gltest/gltest.hpp"
#include "internal/render/testing/crisp_frame.hpp"
#include "internal/render/testing/golden.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/hud/golden_test.hpp"
#include "internal/scenes/gameplay/hud/versus_hud.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/ui/layout_check.hpp"
#include "internal/ui/text.hpp"
#include "internal/scenes/gameplay/hud/scales_test.hpp"

// The shared-arena versus banner, from the scene's own view, on Mesa at UI
// scales 100 and 150 %; HW_UPDATE_GOLDEN=1 rewrites the pictures.

namespace hw::gameplay::hud {
namespace {

class VersusHudGolden : public golden::desktopFrameTest {
public:
    // The crop is centred on the game area passed below: 860 + 480 / 2 and 300 + 1600 / 2 are both
    // 1100.
    static constexpr int CX = 860, CY = 60, CW = 480, CH = 90;

    void SetUp() override {
        desktopFrameTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be tested here before the scene is entered.
        if (IsSkipped() || HasFatalFailure()) return;
        Scene& s = enc.scene;
        s.SetMode(ModeVersus);
        s.SetLevel(200);
        s.SetForcedSeed(5);
        s.OnEnter();
        SceneDoor::world(s).time = 2.5;
        auto& seats = SceneDoor::modes(s).mp.players;
        // The scores differ, as do the currencies below, so swapped seats would change the
        // picture.
        seats[0].Score = 12840, seats[1].Score = 9310;
        SceneDoor::world(s).currency = 455;  // the acting seat's
        seats[1].Currency = 1280;
    }
    // The scene is left first, while what the base class set up still exists.
    void TearDown() override {
        enc.scene.OnExit();
        desktopFrameTest::TearDown();
    }

    // Draws one frame under a layout check, then compares the crop. The view is taken here, so a
    // test can still change the scene or the UI scale before calling.
    void expectBannerGolden(const std::string& name) {
        const auto view = versusDamageRaceViewOf(enc.scene.view(), false, 300, 70, 1600);
        ASSERT_TRUE(view.has_value());
        ui::LayoutCheck check;
        ui::SetLayoutCheck(&check);
        check.BeginFrame(W, H, 1);
        ASSERT_TRUE(drovik::testgl::frame([&] {
            rendertesting::composeCrispFrame(scene.get(), layer.get(), finalImg.get(), {0x0505, 0x0808, 0x1010, 0xffff},
                                             [&] { drawVersusHUD(scene.get(), *view, 2.5); });
        }));
        check.EndFrame();
        // The check is a local, so the global pointer to it is cleared before it goes out of
        // scope.
        ui::SetLayoutCheck(nullptr);
        // These failures are not fatal: each finding is reported and the picture is still
        // compared.
        for (const ui::LayoutFinding& f : check.Report())
            ADD_FAILURE() << ui::LayoutFindingKindName(f.What) << " \"" << f.Text << "\" against \"" << f.Other << "\"";
        const auto px = drovik::testgl::pixels(finalImg.get());
        // Four bytes per pixel, copied row by row from the full frame. Alpha is set to 255, so
        // only the colours are compared.
        std::vector<std::uint8_t> crop(size_t(CW) * CH * 4);
        for (int y = 0; y < CH; ++y)
            for (int x = 0; x < CW; ++x)
                for (int k = 0; k < 4; ++k)
                    crop[(size_t(y) * CW + x) * 4 + k] = k == 3 ? 255 : px[(size_t(y + CY) * W + x + CX) * 4 + k];
        rendertesting::golden::expectGolden(HW_GOLDEN_DIR, name, crop, CW, CH);
    }

    headlessEncounter enc;
};

TEST_F(VersusHudGolden, BothSeatsDamageAndCurrency) { expectBannerGolden("versus_damage_race"); }

// At 150 % the lines fit down toward size 8 and stay inside their halves.
TEST_F(VersusHudGolden, BothSeatsAtUIScale150) {
    const testing::scopedUIScale scaled{150};
    SceneDoor::modes(enc.scene).mp.versusBotDifficulty = 5;  // "Impossible BOT"
    expectBannerGolden("versus_damage_race_150");
}

// A draw's rings halfway through the delay, around the game area's centre.
TEST_F(VersusHudGolden, DrawRingsHalfwayThroughTheDelay) {
    const sharedVersusTransition t{versus::live::VersusTransitionEffect::DrawRings, 2.0, {0, 255, 255, 255}};
    ASSERT_TRUE(drovik::testgl::frame([&] {
        rendertesting::composeCrispFrame(scene.get(), layer.get(), finalImg.get(), {0x0505, 0x0808, 0x1010, 0xffff},
                                         [&] { drawVersusDrawRings(scene.get(), t, false, 300, 70, 1600, 990); });
    }));
    // A 280 px square around 1100, 565, which is the centre of the area passed above: 300 + 1600 /
    // 2 and 70 + 990 / 2.
    constexpr int S = 280, X0 = 1100 - S / 2, Y0 = 565 - S / 2;
    const auto px = drovik::testgl::pixels(finalImg.get());
    std::vector<std::uint8_t> crop(size_t(S) * S * 4);
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x)
            for (int k = 0; k < 4; ++k)
                crop[(size_t(y) * S + x) * 4 + k] = k == 3 ? 255 : px[(size_t(y + Y0) * W + x + X0) * 4 + k];
    rendertesting::golden::expectGolden(HW_GOLDEN_DIR, "versus_draw_rings", crop, S, S);
}

}  // namespace
}  // namespace hw::gameplay::hud
