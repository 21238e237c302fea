#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/scenes/gameplay/ariadraw/test_rig.hpp"
#include "internal/scenes/gameplay/ariadraw/tooltip_draw.hpp"
#include "internal/scenes/gameplay/input/phone_controls.hpp"
#include "internal/ui/text.hpp"

// Where the deck's tooltips and ARIA's hint panel sit, measured with the
// drawing's fonts.

namespace hw::gameplay::ariadraw {
namespace {

TEST(AriaTooltipPlace, HeightsEdgesAndShortening) {
    if (std::string why = startDrawTests(); !why.empty()) GTEST_SKIP() << why;
    ui::SetUIScalePercent(100);
    const std::vector<std::string> four{"Stun all enemies for 2s", "Cast: INSTANT", "CD: 60s", "Stun: 2s"};
    tooltipPlace p = placeARIATooltip("Fermata", four, 820, 1012, 280, 1920);
    EXPECT_NEAR(p.lineHeight, 23.2, 1e-9);
    EXPECT_NEAR(p.titleHeight, 21.6, 1e-9);
    EXPECT_NEAR(p.H, 140.4, 1e-9);
    EXPECT_NEAR(p.Y, 863.6, 1e-9);
    EXPECT_EQ(p.W, 280);  // the deck is wider than the texts
    EXPECT_EQ(p.X, 820);
    EXPECT_FALSE(p.shortened);

    EXPECT_EQ(placeARIATooltip("Fermata", four, 0, 500, 10, 1920).X, 4);  // near the left edge
    p = placeARIATooltip("Fermata", four, 1900, 500, 10, 1920);
    EXPECT_NEAR(p.X + p.W, 1916, 1e-9);

    // A description longer than a phone screen: the screen width less 8, every line shortened.
    const std::vector<std::string> longer{std::string(40, 'W') + " the rest of a long description", "CD: 60s"};
    p = placeARIATooltip("Fermata", longer, 100, 500, 50, 400);
    EXPECT_EQ(p.W, 392);
    EXPECT_EQ(p.X, 4);
    EXPECT_TRUE(p.shortened);
}

TEST(AriaHintPanelPlace, DesktopAndPhone) {
    if (std::string why = startDrawTests(); !why.empty()) GTEST_SKIP() << why;
    ui::SetUIScalePercent(100);
    layoutMetrics desk;
    hintPanelPlace p = placeARIAHintPanel(desk, 30);
    EXPECT_EQ(p.W, 520);
    EXPECT_EQ(p.X, 700);
    EXPECT_EQ(p.Y, 920);
    EXPECT_NEAR(p.H, 44.4 + 30, 1e-9);
    layoutMetrics phone;
    phone.screenClass = 2, phone.screenW = 390, phone.screenH = 844, phone.panelW = 390, phone.panelH = 844;
    p = placeARIAHintPanel(phone, 30);
    EXPECT_EQ(p.W, 370);  // at most the screen width less 20
    EXPECT_NEAR(p.Y, phoneActionBarTop(phone) - p.H - 12, 1e-9);
    // A body too long for the space above the action bar starts just below the top bar.
    EXPECT_EQ(placeARIAHintPanel(phone, 2000).Y, phone.topBarHeight + 8);
}

// A body the text scale grew keeps the panel above the footer band, where
// ARIA's deck row starts at 1012; at 100 % the panel stands at 920 however
// long its body.
TEST(AriaHintPanelPlace, AGrownBodyStaysAboveTheDeck) {
    if (std::string why = startDrawTests(); !why.empty()) GTEST_SKIP() << why;
    const layoutMetrics desk;
    for (const auto& [scale, tb] : {std::pair{150, 40.0}, {150, 90.0}}) {
        ui::SetUIScalePercent(scale);
        const hintPanelPlace p = placeARIAHintPanel(desk, tb);
        EXPECT_LE(p.Y + p.H, 1080 - 72 - 8 + 1e-9) << scale << " % with a body " << tb << " high";
        EXPECT_LE(p.Y, 920);
    }
    ui::SetUIScalePercent(100);
    for (double tb : {30.0, 60.0, 120.0}) EXPECT_EQ(placeARIAHintPanel(desk, tb).Y, 920) << "a body " << tb << " high";
}

}  // namespace
}  // namespace hw::gameplay::ariadraw
