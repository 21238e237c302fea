#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "fork/drovik/internal/gltest/gltest.hpp"
#include "internal/core/testing/alloc_counter.hpp"
#include "internal/data/data.hpp"
#include "internal/data/star_upgrades.hpp"
#include "internal/render/aria/aria.hpp"
#include "internal/draw/shape_cache.hpp"
#include "internal/render/testing/crisp_frame.hpp"
#include "internal/render/testing/golden.hpp"
#include "internal/scenes/gameplay/ariadraw/test_rig.hpp"
#include "internal/scenes/gameplay/ariadraw/deck_draw.hpp"
#include "internal/scenes/gameplay/hud/scales_test.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/layout_check.hpp"

// ARIA's deck drawn on Mesa into a strip the size of the desktop footer's
// middle, compared with golden pictures; HW_UPDATE_GOLDEN=1 rewrites them.

namespace hw::gameplay::ariadraw {
namespace {

constexpr int W = 420, H = 100;
using AT = data::ARIAAbilityType;

TEST(AriaDeckLayout, DesktopAndTabletPlaces) {
    layoutMetrics desk;
    ariaDeckLayout d = ariaHUDLayout(desk, false);
    EXPECT_EQ(d.Slot, 64);
    EXPECT_EQ(d.Y, 1012);
    EXPECT_EQ(d.slotOrigin(0).first, 820);
    EXPECT_EQ(d.slotOrigin(3).first, 1036);
    EXPECT_EQ(ariaHUDLayout(desk, true).X, 784);
    layoutMetrics tab;
    tab.screenClass = 1, tab.topBarHeight = 56, tab.minTouchTarget = 44;
    d = ariaHUDLayout(tab, false);
    EXPECT_TRUE(d.Vertical);
    EXPECT_EQ(d.X, 1848);
    EXPECT_EQ(d.Y, 392);
    EXPECT_EQ(ariaHUDLayout(tab, true).Y, 356);

    struct Case {
        double footer, slot;
    };
    for (Case c : {Case{72, 64}, {60, 52}, {50, 44}, {44, 40}, {20, 42}, {0, 42}}) {
        SCOPED_TRACE(c.footer);
        layoutMetrics m;
        m.footerHeight = c.footer;
        EXPECT_EQ(ariaHUDLayout(m, false).Slot, c.slot);
    }
}

TEST(AriaDeckLayout, HitTest) {
    ariaState a;
    a.abilities[0].Type = AT::DaCapo;
    a.abilities[2].Type = AT::Fortissimo;
    layoutMetrics m;
    struct Case {
        const char* name;
        double x, y;
        bool reprise;
        int64_t want;
    };
    const Case cases[] = {
        {"card 0 corner", 820, 1012, false, 0}, {"card 0 far corner", 884, 1076, false, 0},
        {"gap", 885, 1040, false, -1},         {"empty slot 1", 900, 1040, false, -1},
        {"reprise card", 1100, 1040, true, 4},  {"reprise hidden", 1100, 1040, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hitTestARIAHUD(a, m, c.reprise, c.x, c.y), c.want);
    }
    m.screenClass = 2;
    EXPECT_EQ(hitTestARIAHUD(a, m, false, 830, 1020), -1);
    EXPECT_EQ(ariaDeckSurfaceState(false, true, true, true, true), 5);
    EXPECT_EQ(ariaDeckSurfaceState(true, false, false, true, true), 3);
    EXPECT_EQ(ariaDeckSurfaceState(true, true, false, false, false), 2);
}

class AriaDeckGolden : public ::testing::Test {
public:
    void SetUp() override {
        if (std::string why = startDrawTests(); !why.empty()) GTEST_SKIP() << why;
        target = drovik::NewImage(W, H);
        layer = drovik::NewImage(W, H);
        finalImg = drovik::NewImage(W, H);
        ui::PrepareCrispUIResources(layer.get());
        // A strip whose footer holds the deck: cards 64 px, centred.
        in.metrics.screenW = W, in.metrics.screenH = H;
        in.time = 1.25;
        a.hudVisible = true;
        a.abilities[0] = {AT::DaCapo, data::GetStarUpgrade("star_dc_1"), 16.2, 0};
        a.abilities[1] = {AT::Dissonance, data::GetStarUpgrade("star_dis_1"), 0, 2};
        a.abilities[2] = {AT::Fortissimo, data::GetStarUpgrade("star_ff_1"), 0, 0};
        a.abilities[3] = {AT::Fermata, data::GetStarUpgrade("star_fm_1"), 0, 0};
        a.targetingSlot = 2;
        a.cooldownFX.tickPulse[0] = 0.1;
        a.cooldownFX.readyFlash[3] = 0.3;
        in.hasReprise = true;
        in.repriseUses = 1, in.repriseCount = 3, in.repriseCooldown = 12.5, in.repriseMaxCooldown = 90;
    }
    void frame() {
        ASSERT_TRUE(drovik::testgl::frame([&] {
            rendertesting::composeCrispFrame(target.get(), layer.get(), finalImg.get(), {0x0505, 0x0808, 0x1010, 0xffff}, [&] {
                allocs.Reset();
                drawARIAHUD(target.get(), a, in);
                drawAllocs = allocs.Count();
            });
        }));
    }
    std::vector<std::uint8_t> pixels() {
        auto px = drovik::testgl::pixels(finalImg.get());
        for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
        return px;
    }

    ariaState a;
    deckInputs in;
    std::unique_ptr<drovik::Image> target, layer, finalImg;
    hw::testing::AllocationCounter allocs;
    uint64_t drawAllocs = 0;
};

TEST_F(AriaDeckGolden, CooldownChargesTargetAndReprise) {
    frame();
    rendertesting::golden::expectGolden(HW_GOLDEN_DIR, "aria_deck", pixels(), W, H);
}

// At 150 % at the reference size, and in a 1280x720 window at 100 % and
// 150 %: above 100 % the key badges grow by the scale from their size at
// 100 %, a grown badge over an icon on its own dark ground so neither the
// icon's ring nor the cooldown's arc shows through its face, and the grown
// charge chip lies over the icon's ring, its figure on its face, above the
// card's lower trim.
TEST_F(AriaDeckGolden, BadgesAndChargesAtEachWindowAndScale) {
    static const double reference = 1, small = 2.0 / 3;
    const struct {
        const char* golden;
        const double& window;
        int percent;
    } cases[] = {{"aria_deck_150", reference, 150},
                 {"aria_deck_small", small, 100},
                 {"aria_deck_small_150", small, 150}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        const hud::testing::scopedWindowScale window{c.window};
        const hud::testing::scopedUIScale scaled{c.percent};
        frame();
        rendertesting::golden::expectGolden(HW_GOLDEN_DIR, c.golden, pixels(), W, H);
    }
}

// The charge chip keeps 4 window pixels beside its figure in the reference
// and the small window, at 100 % and 150 %: to a player's eyes it is not crowded.
TEST_F(AriaDeckGolden, TheChargeChipHoldsItsFigureWithRoomInASmallWindow) {
    static const double reference = 1, small = 2.0 / 3;
    for (const double* at : {&reference, &small})
    for (const int percent : {100, 150}) {
        SCOPED_TRACE(::testing::Message() << percent << " % in window " << *at);
        const hud::testing::scopedWindowScale window{*at};
        const hud::testing::scopedUIScale scaled{percent};
        ui::LayoutCheck check{ui::LayoutCheck::Eyes};
        ui::SetLayoutCheck(&check);
        check.BeginFrame(W, H, 1, *at);
        frame();
        check.EndFrame();
        ui::SetLayoutCheck(nullptr);
        bool drawn = false;
        for (const auto& t : check.Texts()) drawn = drawn || t.text == "2";
        EXPECT_TRUE(drawn) << "no charge figure";
        for (const ui::LayoutFinding& f : check.Report())
            if (f.Text == "2" && f.What == ui::LayoutFinding::Crowded) ADD_FAILURE() << f.Other;
    }
}

// Just after a cast the arc's tip runs through the card's upper-left, where a
// grown key cap lies: the arc and its tip read through the cap's thinner
// ground, its letter over them, in a full and a small window at 150 %.
TEST_F(AriaDeckGolden, FreshCastArcRunsWholeUnderTheGrownKeyCap) {
    a.abilities[0].Cooldown = 0.88 * a.abilities[0].Def->Cooldown;
    a.abilities[1] = {AT::DaCapo, data::GetStarUpgrade("star_dc_1"), 0.97 * 45, 0};
    static const double reference = 1, small = 2.0 / 3;
    const struct {
        const char* golden;
        const double& window;
    } cases[] = {{"aria_deck_fresh_cast_150", reference}, {"aria_deck_fresh_cast_small_150", small}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        const hud::testing::scopedWindowScale window{c.window};
        const hud::testing::scopedUIScale scaled{150};
        frame();
        rendertesting::golden::expectGolden(HW_GOLDEN_DIR, c.golden, pixels(), W, H);
    }
}

TEST_F(AriaDeckGolden, DrawingAllocatesNothingAfterWarmUp) {
    frame();
    frame();
    frame();
    EXPECT_EQ(drawAllocs, 0u);
}

}  // namespace
}  // namespace hw::gameplay::ariadraw
