/*
 * Checks the deck's tooltips and the aiming hint by drawing them in a headless encounter and
 * reading back the composed image or the layout check's record. The tests write the abilities, the
 * Reprise and the armed slot straight into the scene's state, then call the drawer inside a rig
 * frame. Times are fixed, since the panels' look may depend on them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/data/star_upgrades.hpp"
#include "internal/render/testing/golden.hpp"
#include "internal/scenes/gameplay/ariadraw/test_rig.hpp"
#include "internal/scenes/gameplay/ariadraw/tooltip_draw.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/hud/scales_test.hpp"
#include "internal/scenes/gameplay/reprise/state.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/ui/layout_check.hpp"
#include "internal/ui/text.hpp"

// The deck's tooltips and ARIA's hint panel: their pictures on Mesa against
// golden images; HW_UPDATE_GOLDEN=1 rewrites them.

namespace hw::gameplay::ariadraw {
namespace {

using AT = data::ARIAAbilityType;

class AriaGuidanceGolden : public ::testing::Test {
public:
    void SetUp() override {
        if (std::string why = startDrawTests(); !why.empty()) GTEST_SKIP() << why;
        // The scale is shared by the tests of a process, so each test here starts from a known 100
        // %.
        ui::SetUIScalePercent(100);
        SceneDoor::world(enc.scene).time = 1.25;
    }
    ariaState& aria() { return SceneDoor::ariaRun(enc.scene).aria; }

    headlessEncounter enc;
    crispGoldenRig rig;
    ariaGuidanceDrawer drawer;
};

TEST_F(AriaGuidanceGolden, AbilityAndRepriseTooltips) {
    rig.images(1000, 200);
    const ARIAAbility dc{AT::DaCapo, data::GetStarUpgrade("star_dc_1"), 12, 0};
    RepriseState r;
    r.Tier = 2, r.UsesRemaining = 1, r.Cooldown = 12.34;
    // A reference to the scene's own pointer, so setting it makes the scene show the local state
    // r.
    RepriseState*& shown = SceneDoor::repriseRun(enc.scene).repriseState;
    auto draw = [&] {
        // The anchor's top at 190 puts the panel's lower edge at 182, inside the 200 high image.
        drawer.drawARIATooltip(rig.target.get(), dc, 30, 190, 340, 1000, 1.25);
        drawer.drawRepriseTooltip(rig.target.get(), enc.scene, 640, 190, 300, 1000);  // kept inside the right edge
    };
    shown = &r;
    for (int i = 0; i < 3; ++i) rig.frame(draw);
    // r ends with this test body while the scene lives on in the fixture, so the pointer is
    // cleared first.
    shown = nullptr;
    EXPECT_EQ(rig.drawAllocs, 0u);
    rendertesting::golden::expectGolden(HW_GOLDEN_DIR, "aria_tooltips", rig.pixels(), rig.W, rig.H);
}

TEST_F(AriaGuidanceGolden, HintPanelWhileAiming) {
    rig.images(640, 260);
    layoutMetrics m;
    // A width of 640 leaves room for the full 520, so the panel starts at 60.
    m.screenW = 640, m.screenH = 260;
    aria().abilities[0] = {AT::DaCapo, data::GetStarUpgrade("star_dc_1"), 0, 0};
    // Arming the slot is what gives the panel a hint to show.
    aria().targetingSlot = 0;
    auto draw = [&] { drawer.drawARIAHintPanel(rig.target.get(), enc.scene, m); };
    for (int i = 0; i < 3; ++i) rig.frame(draw);
    EXPECT_EQ(rig.drawAllocs, 0u);
    rendertesting::golden::expectGolden(HW_GOLDEN_DIR, "aria_hint_panel", rig.pixels(), rig.W, rig.H);

    // A shown transmission hides the panel.
    aria().overlayActive = true;
    rig.frame(draw);
    const auto px = rig.pixels();
    // Green 0x08 is the backdrop's own value, so an equal value at each pixel means that nothing
    // was drawn.
    for (size_t i = 0; i < px.size(); i += 4) ASSERT_EQ(px[i + 1], 0x08) << "pixel " << i / 4;
}

// In a 1280 by 720 window the aiming hint's body reads at 100 % at the
// readable floor; at 150 % it grows from there by the whole scale, and the
// panel holds its lines.
TEST_F(AriaGuidanceGolden, HintBodyGrowsFromWhatItReadsAt100InASmallWindow) {
    const double window = 2.0 / 3;
    // Holds for both passes of the loop, while the text scale below is set anew in each.
    const hud::testing::scopedWindowScale small{window};
    rig.images(1920, 1080);
    layoutMetrics m;
    m.screenW = 1920, m.screenH = 1080, m.footerHeight = 72;
    aria().abilities[0] = {AT::DaCapo, data::GetStarUpgrade("star_dc_1"), 0, 0};
    aria().targetingSlot = 0;
    double body[2] = {};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k == 0 ? "100 %" : "150 %");
        const hud::testing::scopedUIScale scaled{k == 0 ? 100 : 150};
        ui::LayoutCheck check{ui::LayoutCheck::Player};
        {
            const hud::testing::scopedLayoutCheck checking{check};
            // The check has to be installed and its frame open while the panel is drawn; the
            // record is read after both have ended.
            check.BeginFrame(1920, 1080, 1, window);
            rig.frame([&] { drawer.drawARIAHintPanel(rig.target.get(), enc.scene, m); });
            check.EndFrame();
        }
        ASSERT_GE(check.Texts().size(), 2u);
        // The drawer writes the title first and the body last, so the last recorded text belongs
        // to the body.
        body[k] = check.Texts().back().box.H;
        for (const ui::LayoutFinding& f : check.Report())
            ADD_FAILURE() << ui::LayoutFindingKindName(f.What) << " \"" << f.Text << "\" against \"" << f.Other << "\"";
    }
    // The half pixel allows for rounding: a body 18 high at 100 % must be at least 26.5 at 150 %.
    EXPECT_GE(body[1], 1.5 * body[0] - 0.5);
}

}  // namespace
}  // namespace hw::gameplay::ariadraw
