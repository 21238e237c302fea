/*
 * Checks the HUD's number formatting, layout rectangles, panel slides and wave pips against
 * figures worked out by hand, without comparing pixels. Most tests call free functions on plain
 * values; the slide test steps animation state by hand, and the pip test drives a headless
 * encounter through its world and wave director. Tests that need the game's data tables use a
 * fixture that loads them first. The UI scale is shared by the whole process, so a test that
 * raises it sets it back to 100 before it ends, because the figures elsewhere hold only at that
 * scale.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "internal/data/coop.hpp"
#include "internal/data/data.hpp"
#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/hud/delta_box.hpp"
#include "internal/scenes/gameplay/hud/format.hpp"
#include "internal/scenes/gameplay/hud/frame_text.hpp"
#include "internal/scenes/gameplay/hud/hud.hpp"
#include "internal/scenes/gameplay/hud/layout.hpp"
#include "internal/scenes/gameplay/hud/tower_panel.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/text_growth.hpp"
#include "internal/scenes/gameplay/hud/upgrade_panel.hpp"
#include "internal/scenes/gameplay/input/state.hpp"
#include "internal/scenes/gameplay/parts/presentation.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay::hud {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Converting a NaN or an out-of-range double to an integer is undefined in C++, so the helpers
// must test the value before they cast. checkedInt answers 0 for what does not fit, while -2^63 is
// exactly representable and passes through unchanged.
TEST(HudFormat, CheckedConversions) {
    struct Case {
        const char* name;
        double v;
        int64_t want;
    };
    const Case cases[] = {
        {"truncates toward zero", -2.9, -2}, {"NaN", nan, 0},          {"infinity", inf, 0},
        {"beyond the range", 1e19, 0},       {"lowest exact", -9223372036854775808.0, INT64_MIN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(checkedInt(c.v), c.want);
    }
    // A colour channel saturates where checkedInt falls back to 0: 300 becomes 255 and -4 becomes
    // 0. NaN lies on neither side of the range and gives 0.
    EXPECT_EQ(checkedChannel(nan), 0);
    EXPECT_EQ(checkedChannel(300), 255);
    EXPECT_EQ(checkedChannel(-4), 0);
    EXPECT_EQ(checkedFraction(nan), 0);
    EXPECT_EQ(safeRatio(5, 0), 0);    // a boss with no maximum health: an empty bar
    EXPECT_EQ(safeRatio(nan, 10), 0);
    EXPECT_DOUBLE_EQ(safeRatio(100, 300), 1.0 / 3);
}

// The result is cut toward zero, not rounded: 1.157 gives 15.7 and so 15. A multiplier below 1
// gives a negative percent, 0.85 becoming -15. The multiplier 1.1 lands just above 10 in binary,
// so unlike 1.2 it keeps its full figure.
TEST(HudFormat, PercentFromMultiplierTruncates) {
    struct Case {
        double mult;
        int64_t want;
    };
    // (m - 1) x 100 of 1.2 and 1.4 falls just below 20 and 40 in binary.
    const Case cases[] = {{1.25, 25}, {1.2, 19}, {1.4, 39}, {1.1, 10}, {1.157, 15}, {0.85, -15}, {1.0, 0}, {nan, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mult);
        EXPECT_EQ(multiplierPercent(c.mult), c.want);
    }
}

// Two cases pin the rule from both sides. Cutting the raw product would turn 0.29 into 28, and
// rounding to the nearest percent would turn 0.999 into 100; neither is accepted.
TEST(HudFormat, PercentOfFractionTruncates) {
    struct Case {
        double f;
        int64_t want;
    };
    // 0.29 × 100 is just below 29 in binary; the written decimal wins.
    const Case cases[] = {{0.355, 35}, {0.35, 35}, {0.29, 29}, {0.999, 99}, {-0.29, -29}, {nan, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.f);
        EXPECT_EQ(truncPercent(c.f), c.want);
    }
}

TEST(HudFormat, NumbersAndCuts) {
    std::string b;
    // INT64_MIN has no positive counterpart in int64, so an implementation that negates the value
    // before writing its digits would overflow here.
    appendInt(b, INT64_MIN);
    EXPECT_EQ(b, "-9223372036854775808");
    // The append functions add to what the string already holds, so the buffer is emptied between
    // checks.
    b.clear();
    appendFixed(b, 2.675, 2);  // the double below 2.675 rounds down when rounded correctly
    EXPECT_EQ(b, "2.67");
    b.clear();
    // 1.25 is exact in binary, a true tie between 1.2 and 1.3, and goes to the even digit. The
    // stat lines further down rely on the same rule when a fire rate of 1.25 reads 1.2.
    appendFixed(b, 1.25, 1);
    EXPECT_EQ(b, "1.2");
    // "é" is two bytes: a cut inside it steps back before it.
    EXPECT_EQ(utf8Prefix("caf\xC3\xA9!", 4), "caf");
    // The two bytes of the accented letter sit at offsets 3 and 4, so a limit of 5 ends on a
    // character boundary and keeps it. A limit past the end returns the whole text.
    EXPECT_EQ(utf8Prefix("caf\xC3\xA9!", 5), "caf\xC3\xA9");
    EXPECT_EQ(utf8Prefix("abc", 10), "abc");
    std::string up = "Pulse tower é";
    // Only ASCII letters change. The bytes of the accented letter must stay as they are, or the
    // string would no longer be valid UTF-8.
    asciiUpperInPlace(up);
    EXPECT_EQ(up, "PULSE TOWER é");
}

TEST(HudFrameText, Builders) {
    frameTextBuilder t;
    data::GauntletDef g;
    g.Name = "IRON ROAD";
    // Five levels with the zero-based index 2 read as (3/5) in the gauntlet case below.
    g.Levels = {1, 2, 3, 4, 5};
    struct Case {
        const char* name;
        ui::FrameText got;
        const char* want;
    };
    // The whole table is built before the first check runs, so a builder that reused one buffer
    // would show up as earlier rows reading like later ones. The versus rows pass 188 as the wave
    // total and expect it to be left out; cooldownText takes tenths of a second, so 32 reads 3.2s.
    const Case cases[] = {
        {"score zero", t.frameIntText("SCORE: ", 0, ""), "SCORE: 0"},
        {"score negative", t.frameIntText("SCORE: ", -5, ""), "SCORE: -5"},
        {"int64 min", t.frameIntText("", INT64_MIN, "!"), "-9223372036854775808!"},
        {"float", t.frameFloatText("SPEED ", 1, "x", 1.5), "SPEED 1.5x"},
        {"campaign", t.frameDesktopWaveText(ModeCampaign, 3, 20, false), "WAVE 3/20"},
        {"daily", t.frameDesktopWaveText(ModeDaily, 3, 20, false), "DAILY - WAVE 3/20"},
        {"endless", t.frameDesktopWaveText(ModeEndless, 3, 20, false), "ENDLESS - WAVE 3"},
        {"endless maze", t.frameDesktopWaveText(ModeMaze, 3, 20, true), "ENDLESS - WAVE 3"},
        {"versus, unbounded", t.frameDesktopWaveText(ModeVersus, 3, 188, false), "WAVE 3"},
        {"phone versus", t.framePhoneWaveText(ModeVersus, 7, true, 188), "WAVE 7"},
        {"phone short", t.framePhoneWaveText(ModeCampaign, 7, false, 12), "W7/12"},
        {"phone long", t.framePhoneWaveText(ModeCampaign, 7, true, 12), "WAVE 7/12"},
        {"phone endless", t.framePhoneWaveText(ModeEndless, 7, false, 12), "W7"},
        {"phone endless long", t.framePhoneWaveText(ModeEndless, 7, true, 12), "WAVE 7"},
        {"gauntlet", t.frameGauntletHUDName(&g, 2), "IRON ROAD  (3/5)"},
        {"no gauntlet", t.frameGauntletHUDName(nullptr, 2), ""},
        {"cooldown", t.cooldownText(32), "3.2s"},
    };
    // Built one after another, each still reads as built: outside a frame
    // every result owns its bytes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.got.View(), c.want);
    }
}

// Default metrics describe the desktop at 1920 by 1080 with a 60 px top bar and a 72 px footer.
// The worked numbers below start from these values, so changing a default moves many expectations
// at once.
hudMetrics desktop() { return {}; }
// Differs from the desktop in its screen class alone, so a different result comes from the class
// and not from another size.
hudMetrics tablet() {
    hudMetrics m;
    m.screenClass = game::ScreenClassTablet;
    return m;
}

void expectRect(const UIRect& r, double x, double y, double w, double h) {
    EXPECT_DOUBLE_EQ(r.X, x);
    EXPECT_DOUBLE_EQ(r.Y, y);
    EXPECT_DOUBLE_EQ(r.W, w);
    EXPECT_DOUBLE_EQ(r.H, h);
}
// Converts through uiRect so that both rectangle types are held to the same comparison.
void expectRect(const phoneControlRect& r, double x, double y, double w, double h) { expectRect(uiRect(r), x, y, w, h); }

// The wave zone is given as x 325 and width 360, so it ends at 685. WAVE spans 523 to 595, an 8 px
// gap follows, and AUTO spans 603 to 675. The health zone starts 4 px after the wave zone, at 689.
TEST(HudLayout, TopBarWorkedNumbers) {
    auto c = desktopWaveControlsRectLayout(desktop());
    ASSERT_TRUE(c.ok);
    expectRect(c.waveButton, 523, 3, 72, 54);
    expectRect(c.autoButton, 603, 3, 72, 54);

    auto r = desktopTopBarMaterials(desktop(), false, 1920, 325, 360);
    EXPECT_TRUE(r.hasWaveControls);
    EXPECT_FALSE(r.hasFPS);
    expectRect(r.fps, 0, 0, 0, 0);
    expectRect(r.economy, 3, 3, 302, 54);
    expectRect(r.telemetry, 313, 3, 519 - 313, 54);  // stops 4 px before WAVE
    expectRect(r.health, 689, 3, 110, 54);
    // Turning the FPS zone on adds a rectangle whose right edge is 1779 + 137 = 1916, 4 px inside
    // the 1920 px screen. While it is off the rectangle stays all zero.
    auto f = desktopTopBarMaterials(desktop(), true, 1920, 325, 360);
    expectRect(f.fps, 1779, 3, 137, 54);

    // A bar too low for the buttons: the telemetry runs to X + W - 4.
    auto low = desktop();
    // A 20 px bar leaves no usable button height, so the layout reports not ok and the telemetry
    // takes the space that WAVE and AUTO would have held.
    low.topBarHeight = 20;
    EXPECT_FALSE(desktopWaveControlsRectLayout(low).ok);
    EXPECT_DOUBLE_EQ(desktopTopBarMaterials(low, false, 1920, 325, 360).telemetry.W, 685 - 4 - 313);

    // Tablet: no button rects, the health zone starts where WAVE would be.
    auto t = desktopTopBarMaterials(tablet(), false, 1920, 325, 360);
    EXPECT_FALSE(t.hasWaveControls);
    EXPECT_DOUBLE_EQ(t.health.X, 523 + 4);
}

// Above 100 % the FPS zone widens to the left so its enemy line (right-aligned
// 10 in) holds the three digits it holds at 100 %.
TEST(HudLayout, TheFPSZoneHoldsItsGrownLines) {
    for (const int scale : {100, 150, 200}) {
        SCOPED_TRACE(scale);
        ui::SetUIScalePercent(scale);
        const auto f = desktopTopBarMaterials(desktop(), true, 1920, 325, 360).fps;
        // The right edge stays fixed at every scale, so growth can only move the left edge.
        EXPECT_DOUBLE_EQ(f.X + f.W, 1920 - 4);
        const double line = ui::MeasureText("Enemies: 000", desktopReadoutLines(desktop()).size).first;
        // The text ends at 1920 - 10 and starts its own width to the left of that. The zone must
        // begin at or before this point, or the line would stick out of its plate.
        EXPECT_LE(f.X, 1920 - 10 - line);
        if (scale == 100) {
            EXPECT_DOUBLE_EQ(f.X, 1779);
        }
    }
    ui::SetUIScalePercent(100);
}

// Either dimension alone can refuse a button: a height of 20 does so at full width, and a width of
// 0 at full height. The zero sizes in the refused rows are placeholders and are not compared.
TEST(HudLayout, PipSize) {
    struct Case {
        double w, h;
        bool ok;
        double bw, bh;
    };
    const Case cases[] = {{360, 60, true, 72, 54}, {200, 50, true, 58, 44}, {360, 38, true, 72, 30},
                          {360, 20, false, 0, 0},  {0, 60, false, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        auto s = desktopHUDPipSize(c.w, c.h);
        ASSERT_EQ(s.has_value(), c.ok);
        if (s) {
            EXPECT_EQ(*s, std::make_pair(c.bw, c.bh));
        }
    }
}

TEST(HudLayout, MaterialFaces) {
    const ui::RGBA cyan{0, 255, 255, 255};
    struct Case {
        uint8_t state;
        bool grouped, control;
        uint8_t alpha;
    };
    // Grouping lowers the plain face from alpha 174 to 92, and the control flag brings a grouped
    // face back up to 150. State 9 gives the same 92 as state 0, so an unlisted state falls back
    // to the idle face.
    const Case cases[] = {{0, false, false, 174}, {1, false, false, 212}, {0, true, false, 92},
                          {1, true, false, 132},  {0, true, true, 150},   {4, true, false, 126},
                          {3, true, false, 204},  {6, false, false, 148}, {9, true, false, 92}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.state) << c.grouped << c.control);
        EXPECT_EQ(topHUDMaterialFace(cyan, c.state, c.grouped, c.control).A, c.alpha);
    }
    // The face mixes 96.5 % of a dark base (5, 10, 20) with 3.5 % of the accent, then drops the
    // fraction. For green that is 9.65 + 8.925 = 18.575, stored as 18; rounding would give 19.
    auto f = topHUDMaterialFace(cyan, 0, false, false);
    EXPECT_EQ(f.R, 4);   // 5 × 0.965
    EXPECT_EQ(f.G, 18);  // 9.65 + 8.925
    EXPECT_EQ(f.B, 28);  // 19.3 + 8.925
}

// The sections are placed from the right. The status takes 24 % of 1920, or 460.8, and starts at
// 1459.2; the 58 px help slot sits 8 px before it at 1393.2. The 34 px square is centred in that
// slot, 12 px in from its left and 19 px down.
TEST(HudLayout, FooterWorkedNumbers) {
    auto f = desktopFooterLayout(desktop(), std::nullopt);
    EXPECT_DOUBLE_EQ(f.y, 1008);
    EXPECT_DOUBLE_EQ(f.height, 72);
    EXPECT_DOUBLE_EQ(f.contextW, 576);
    EXPECT_DOUBLE_EQ(f.helpX, 1393.2);
    EXPECT_DOUBLE_EQ(f.helpW, 58);
    EXPECT_DOUBLE_EQ(f.statusX, 1459.2);
    EXPECT_DOUBLE_EQ(f.statusW, 460.8);
    auto help = desktopFooterHelpButtonRect(desktop(), f);
    ASSERT_TRUE(help);
    expectRect(*help, 1405.2, 1027, 34, 34);
    EXPECT_TRUE(hitDesktopFooterHelpButton(desktop(), 1405.2, 1027));  // edges count
    EXPECT_TRUE(hitDesktopFooterHelpButton(desktop(), 1439.2, 1061));
    EXPECT_FALSE(hitDesktopFooterHelpButton(desktop(), 1439.3, 1061));
    hudMetrics phone;
    phone.screenClass = game::ScreenClassPhone;
    EXPECT_FALSE(hitDesktopFooterHelpButton(phone, 1420, 1040));
    // The area is the status section less 10 px on each side. The buttons start at 1469.2 and
    // 1549.2, 72 px wide with 8 px between them; the text begins 12 px after the second and runs
    // to 1910, which leaves 276.8.
    auto sp = desktopSpeedControlsRectLayout(f.statusX + 10, f.y, f.statusW - 20, f.height);
    ASSERT_TRUE(sp.ok);
    expectRect(sp.slower, 1469.2, 1017, 72, 54);
    expectRect(sp.faster, 1549.2, 1017, 72, 54);
    EXPECT_DOUBLE_EQ(sp.textX, 1633.2);
    EXPECT_NEAR(sp.textW, 276.8, 1e-9);

    // A deck from 820 to 1100 widens to a section from 748 to 1118. Help follows 8 px later at
    // 1126, and the status starts at 1126 + 58 + 8 = 1192 and takes the remaining 728 px, so the
    // deck sets these positions instead of the 24 % share.
    auto d = desktopFooterLayout(desktop(), std::pair{820.0, 280.0});
    EXPECT_DOUBLE_EQ(d.ariaX, 748);
    EXPECT_DOUBLE_EQ(d.ariaX + d.ariaW, 1118);
    EXPECT_DOUBLE_EQ(d.contextW, 576);
    EXPECT_DOUBLE_EQ(d.helpX, 1126);
    EXPECT_DOUBLE_EQ(d.statusX, 1192);
    EXPECT_DOUBLE_EQ(d.statusW, 728);

    // The tablet's status takes 30 % of the width, the same as its context section, which moves
    // the help slot left to 1344 - 8 - 58 = 1278.
    auto t = desktopFooterLayout(tablet(), std::nullopt);
    EXPECT_DOUBLE_EQ(t.contextW, 576);
    EXPECT_DOUBLE_EQ(t.helpX, 1278);
    EXPECT_DOUBLE_EQ(t.statusX, 1344);
    EXPECT_DOUBLE_EQ(t.statusW, 576);

    // Areas too small for the speed buttons.
    EXPECT_FALSE(desktopSpeedControlsRectLayout(0, 0, 128, 60).ok);
    EXPECT_FALSE(desktopSpeedControlsRectLayout(0, 0, 200, 60).ok);  // text area below 90
    EXPECT_FALSE(footerHelpButtonRect(desktop(), 0, 0, 30, 72));
}

// Above 100 % the help square grows by its glyph's growth, centred in its
// slot, as far as the slot holds it; a slot below the 100 % side has none.
TEST(HudLayout, FooterHelpSquareGrowsWithItsGlyphWithinItsSlot) {
    ui::SetUIScalePercent(150);
    // Taken while the scale is 150, since the growth depends on the scale in force at the call.
    const double grown = 34 + ui::VaveTextGrowth(18);
    struct Case {
        double w, h, side;
    };
    // The first slot has room for the full growth. The next two cap the side at their width of 40
    // and their height of 38, and the last fits the ungrown 34 px square exactly.
    const Case cases[] = {{58, 72, grown}, {40, 72, 40}, {58, 38, 38}, {34, 34, 34}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        const auto r = footerHelpButtonRect(desktop(), 100, 200, c.w, c.h);
        ASSERT_TRUE(r);
        expectRect(*r, 100 + (c.w - c.side) / 2, 200 + (c.h - c.side) / 2, c.side, c.side);
    }
    EXPECT_FALSE(footerHelpButtonRect(desktop(), 0, 0, 33, 72));
    ui::SetUIScalePercent(100);
    // Guards the table above: with no growth at all, the roomy slot would pass without testing
    // anything.
    EXPECT_GT(grown, 34);
}

class HudData : public ::testing::Test {
public:
    // Runs once before the first test of the suite. Tests that look up tower definitions or co-op
    // ranks must use this fixture so that the tables are filled.
    static void SetUpTestSuite() { data::Init(); }
};

// The panels open and close on the update's steps; each keeps its subject
// while it closes, and the enemy selection goes once its panel has closed.
TEST_F(HudData, PanelSlides) {
    // One step is one 60 Hz update. Opening takes 0.2 s for the upgrade and enemy panels and 0.15
    // s for the targeting modal; closing takes 0.15 s and 0.1 s.
    constexpr double dt = 1.0 / 60;
    Tower tower;
    tower.Def = data::GetTower("pulse");
    tower.ID = 7;
    Enemy enemy;
    uiAnimState a;
    selectionState sel;
    auto steps = [&](int n) {
        for (int i = 0; i < n; ++i) advanceHUDSlides(a, sel, dt);
    };
    sel.placed = &tower;
    sel.showingUpgradeUI = true;
    sel.targetingModal = true;
    sel.selectedEnemy = {&enemy, enemy.Generation};
    // Six steps are 0.1 s, which is half of the panels' opening but two thirds of the modal's.
    steps(6);
    EXPECT_NEAR(a.upgradePanelSlide, 0.5, 1e-9);
    EXPECT_TRUE(a.upgradePanelTower.is(&tower));
    EXPECT_NEAR(a.targetingSlide, 6 * dt / 0.15, 1e-9);
    EXPECT_NEAR(sel.enemyInfoSlide, 0.5, 1e-9);
    steps(6);  // 0.2 s: all open and held there
    EXPECT_NEAR(a.upgradePanelSlide, 1, 1e-9);
    EXPECT_EQ(a.targetingSlide, 1);
    // Twelve additions of 1/60 over 0.2 may miss 1 by a rounding error, hence the tolerance above.
    // One further step reaches the clamp, after which the value is exactly 1.
    steps(1);
    EXPECT_EQ(a.upgradePanelSlide, 1);
    EXPECT_EQ(sel.enemyInfoSlide, 1);

    sel.placed = {};
    sel.showingUpgradeUI = false;
    sel.targetingModal = false;
    // The enemy's panel closes because its subject has died, not because the selection was
    // cleared. The selection is expected to outlast the death until the slide has run out.
    enemy.Dead = true;
    steps(3);
    EXPECT_NEAR(a.upgradePanelSlide, 1 - 3 * dt / 0.15, 1e-9);
    EXPECT_TRUE(a.upgradePanelTower.is(&tower));  // the closing panel still shows it
    EXPECT_NEAR(a.targetingSlide, 1 - 3 * dt / 0.1, 1e-9);
    EXPECT_EQ(sel.selectedEnemy.E, &enemy);
    // Six closing steps shut the modal while the panels still have a third of their way to go. The
    // check allows a tiny remainder because repeated subtraction need not end on exactly 0.
    steps(3);  // 0.1 s: the modal is shut
    EXPECT_LT(a.targetingSlide, 1e-9);
    steps(3);  // 0.15 s: the panels are shut and let go
    EXPECT_LT(a.upgradePanelSlide, 0.001);
    EXPECT_FALSE(a.upgradePanelTower);
    EXPECT_LT(sel.enemyInfoSlide, 0.001);
    EXPECT_EQ(sel.selectedEnemy.E, nullptr);
}

TEST_F(HudData, TowerGridWorkedNumbers) {
    const std::vector<std::string> ids = {"hero_overture", "pulse", "beam",  "rapid", "splash",
                                          "missile",       "tesla", "tempo", "nexus"};
    // The content height adds up as 6 px of padding, a 65 + 6 px hero row, and four rows of 103.32
    // for the eight other towers in two columns: 490.28. The panel is 6 + 126 + 6 + 126 + 6 = 270
    // wide, and its 32 px header puts the first cell at y 112.
    auto g = currentTowerGridLayout(desktop(), ids);
    EXPECT_EQ(g.heroIndex, 0);
    EXPECT_DOUBLE_EQ(g.cellW, 126);
    EXPECT_DOUBLE_EQ(g.cellH, 0.82 * 126 - 3);
    EXPECT_NEAR(g.contentH, 490.28, 1e-9);
    expectRect(g.panel, 15, 80, 270, g.contentH + 32);
    expectRect(*g.cell(0, 0), 21, 112, 258, 65);
    expectRect(*g.cell(2, 0), 21 + 132, 112 + 71, 126, g.cellH);
    expectRect(*g.cell(3, 0), 21, 112 + 71 + 3 + g.cellH, 126, g.cellH);
    EXPECT_FALSE(g.cell(9, 0));
    struct Case {
        const char* name;
        double x, y, scroll;
        int64_t want;
    };
    // The point (200, 220) lies in the second column of the first row under the hero, entry 2.
    // Scrolling by one row pitch, cellH + 3, brings entry 4 under the same point. The panel's
    // right edge, 15 + 270 = 285, already counts as outside, unlike the footer help button's
    // edges.
    const Case cases[] = {
        {"hero cell", 30, 120, 0, 0},
        {"header strip", 100, 100, 0, -1},
        {"second column", 200, 220, 0, 2},
        {"scrolled a row", 200, 220, 3 + g.cellH, 4},
        {"right edge outside", 285, 200, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(g.towerAt(c.x, c.y, c.scroll).index, c.want);
    }
    // Clamping has to catch NaN explicitly, as a NaN scroll would otherwise stay in the panel's
    // offset and spoil later arithmetic.
    EXPECT_EQ(clampTowerPanelScroll(g, nan), 0);
    EXPECT_EQ(clampTowerPanelScroll(g, 1e9), g.maxScroll());

    const std::vector<std::string> one = {"pulse"};
    // A single tower shrinks the panel to one column, and an empty roster gives it zero width.
    // Without a hero entry, three towers need just two ordinary rows.
    EXPECT_DOUBLE_EQ(currentTowerGridLayout(desktop(), one).panel.W, 126 + 12);
    const std::vector<std::string> three = {"pulse", "beam", "rapid"};
    EXPECT_NEAR(currentTowerGridLayout(desktop(), three).contentH, 6 + 2 * (g.cellH + 3), 1e-9);
    EXPECT_EQ(currentTowerGridLayout(desktop(), {}).panel.W, 0);
    auto big = tablet();
    // A touch target of 200 px is wider than a 126 px cell, so the grid falls back to one column.
    big.minTouchTarget = 200;
    EXPECT_EQ(currentTowerGridLayout(big, ids).columns, 1);
}

// The build panel's short line (from the type) and the upgrade panel's line
// (from the placed tower), per tower type, on the same figures.
TEST_F(HudData, TowerStatLines) {
    data::TowerDef d;
    // Damage 25 at 1.25 shots per second is 31.25 DPS, which the build panel shows as 31 and the
    // upgrade panel as 31.2.
    d.Damage = 25, d.FireRate = 1.25, d.Range = 150, d.PulseCooldownReduction = 0.35, d.PrismDamageBoost = 0.2;
    Tower t;  // the other type figures at their defaults
    t.Damage = 25, t.FireRate = 1.25, t.Range = 150, t.PulseCooldownReduc = 0.35, t.PrismDamageBoost = 0.2;
    struct Case {
        const char* id;
        const char* build;
        const char* panel;
    };
    const Case cases[] = {
        {"pulse", "D:25 R:1.2", "DMG:25.0  RNG:150"},
        {"tempo", "CDR:35%", "CDR:35% ULT:+5%  RNG:150"},
        {"prism", "+20% DMG", "DMG:+20% PRC:+1  RNG:150"},
        {"beam", "DPS:31", "DPS:31.2  RNG:150"},
        {"disruptor", "DPS:31", "DPS:31.2  VULN:+10%"},
        {"nexus", "BUFF R:150", "BUFF: DMG+10% SPD+5%  RNG:150"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        std::string build, panel;
        appendTowerStatLine(build, c.id, d);
        appendUpgradePanelStatLine(panel, c.id, t);
        EXPECT_EQ(build, c.build);
        EXPECT_EQ(panel, c.panel);
    }
}

TEST_F(HudData, CoopSuiteTrack) {
    const int64_t lo = data::CoopCommandXPForRank(3), hi = data::CoopCommandXPForRank(4);
    // The expected progress divides by hi - lo, so the thresholds must differ before it is
    // computed.
    ASSERT_GT(hi, lo);
    std::string out;
    // The bar and the label measure differently. Progress counts from the rank's own floor, while
    // the label shows total XP against the next rank's threshold without subtracting that floor.
    EXPECT_DOUBLE_EQ(appendCoopSuiteTrack(out, 3, (lo + hi) / 2), double((lo + hi) / 2 - lo) / double(hi - lo));
    EXPECT_EQ(out, "SUITE RANK 3 (" + std::to_string((lo + hi) / 2) + "/" + std::to_string(hi) + ")");
    out.clear();
    // Rank 15 is the last, so the bar is full and the label drops its figures whatever the XP.
    EXPECT_EQ(appendCoopSuiteTrack(out, 15, 999999), 1);
    EXPECT_EQ(out, "SUITE RANK 15 // MAX");
    out.clear();
    EXPECT_EQ(appendCoopSuiteTrack(out, 2, -50), 0);  // below its rank's floor: an empty track
}

// A live wave's pip fills with the share of its enemies still to go, coloured
// by it; while the cool-down runs the reachable empty pips fill from the left.
TEST(HudWavePips, FillShowsWhatIsLeft) {
    headlessEncounter enc;
    enc.enterCampaign(12, 3, 1, 1);
    World& w = SceneDoor::world(enc.scene);
    sceneWaveDirector& d = SceneDoor::waves(enc.scene);
    // Six waves must remain so that each of the six pips is reachable; with fewer, the cool-down
    // fill would be spread differently and the expectations below would not hold.
    ASSERT_GE(int64_t(d.waves.size()) - d.waveMgr.WaveNumber, 6);

    // No live wave, half the cool-down gone: pips 0 to 2 full, pip 3 empty.
    clearWavePipSlots(w);
    d.waveMgr.isActive = false;
    // Half of the 10 s cool-down is gone, and half of six pips is three full ones.
    d.waveMgr.cooldownMax = 10, d.waveMgr.NextWaveTimer = 5, d.waveMgr.earlyBonus = 0;
    wavePipRowLook row = wavePipLooks(enc.scene, true);
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(row.pips[size_t(i)].fill, 1) << i;
    EXPECT_DOUBLE_EQ(row.pips[3].fill, 0);
    EXPECT_EQ(row.pips[0].fillColor, (ui::RGBA{0, 255, 255, 210}));
    EXPECT_EQ(row.pips[0].surface, (ui::RGBA{255, 255, 255, 190}));

    // Two live waves: 1 of 4 gone (yellow, 3/4 full), 9 of 10 gone (green, 1/10).
    beginWavePipSlot(w, 1, 4);
    beginWavePipSlot(w, 2, 10);
    drainWavePipEnemy(w, 1);
    for (int k = 0; k < 9; ++k) drainWavePipEnemy(w, 2);
    // The row is a snapshot, so it has to be computed again after the slots change.
    row = wavePipLooks(enc.scene, true);
    EXPECT_DOUBLE_EQ(row.pips[0].fill, 0.75);
    EXPECT_EQ(row.pips[0].fillColor, (ui::RGBA{255, 255, 0, 255}));
    EXPECT_NEAR(row.pips[1].fill, 0.1, 1e-12);
    EXPECT_EQ(row.pips[1].fillColor, (ui::RGBA{0, 255, 100, 255}));
    EXPECT_DOUBLE_EQ(row.pips[2].fill, 0);  // no cool-down fill while waves run

    // No further wave: only the live pips are reachable.
    row = wavePipLooks(enc.scene, false);
    EXPECT_EQ(row.pips[1].surface, (ui::RGBA{255, 255, 255, 190}));
    EXPECT_EQ(row.pips[2].surface, (ui::RGBA{100, 100, 100, 145}));
}

TEST(HudLabels, SurfaceStatesAndOutline) {
    // Each call changes a single flag from the one before, which shows their precedence: the first
    // flag, when false, overrides the rest; the second then chooses between 3 and 4 by the last
    // flag; the third counts once the second is off.
    EXPECT_EQ(towerControlSurfaceState(false, true, true, true), 5);
    EXPECT_EQ(towerControlSurfaceState(true, true, true, true), 3);
    EXPECT_EQ(towerControlSurfaceState(true, true, true, false), 4);
    EXPECT_EQ(towerControlSurfaceState(true, false, true, false), 1);
    EXPECT_EQ(towerControlSurfaceState(true, false, false, false), 0);
    // The outline grows by 2 px on each side, so the origin moves back by 2 and both sizes gain 4.
    auto o = resolveTowerSelectionOutline(true, true, 10, 20, 30, 40, 2, 1.3);
    EXPECT_TRUE(o.draw);
    EXPECT_EQ(o.alpha, 220);
    expectRect(o.rect, 8, 18, 34, 44);
    EXPECT_FALSE(resolveTowerSelectionOutline(true, false, 0, 0, 0, 10, 2, 0).draw);
}

TEST_F(HudData, UpgradeDeltaFormats) {
    frameTextBuilder t;
    upgradeDeltaFormatter f(t);
    struct Case {
        const char* name;
        ui::FrameText got;
        const char* want;
    };
    const Case cases[] = {
        {"halves to even down", f.fmtStat(0, 150.5), "150"},
        {"halves to even up", f.fmtStat(0, 151.5), "152"},
        {"one decimal", f.fmtStat(1, 12), "12.0"},
        {"negative", f.fmtStat(2, -0.5), "-0.50"},
        {"pct 1.25", f.fmtPct(1.25), "+25%"},
        {"pct 1.2 just below 20 truncates", f.fmtPct(1.2), "+19%"},
        {"pct 1.4 just below 40 truncates", f.fmtPct(1.4), "+39%"},
        {"pct 1.1", f.fmtPct(1.1), "+10%"},
        {"raw 0.44 just below truncates", f.fmtPctRaw(28.8 / 20 - 1), "+43%"},
        {"raw NaN", f.fmtPctRaw(nan), "+0%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.got.View(), c.want);
    }

    data::TowerDef beam;
    beam.ID = "beam", beam.DamageUpgrade = 1.2, beam.FireRateUpgrade = 1.2, beam.RangeUpgrade = 1.1;
    std::array<statRow, 3> rows;
    // For the beam, damage and fire rate merge into one DPS row: 10 x 2 = 20 becomes 12 x 2.4 =
    // 28.8. The call returns how many of the three rows it filled, and rows past that count should
    // not be read.
    ASSERT_EQ(f.upgradeDeltaRows(beam, {10, 150, 2}, rows), 2u);
    EXPECT_EQ(rows[0].label, "DPS");
    EXPECT_EQ(rows[0].now.View(), "20.0");
    EXPECT_EQ(rows[0].next.View(), "28.8");
    EXPECT_EQ(rows[0].pct.View(), "+43%");
    EXPECT_EQ(rows[1].label, "RNG");
    // A base DPS of 0 would make the ratio a division by zero, so the percentage reads +0% and the
    // row is kept.
    ASSERT_EQ(f.upgradeDeltaRows(beam, {0, 150, 0}, rows), 2u);
    EXPECT_EQ(rows[0].pct.View(), "+0%");  // no DPS yet
    data::TowerDef tempo = beam;
    tempo.ID = "tempo";
    EXPECT_EQ(f.upgradeDeltaRows(tempo, {10, 150, 2}, rows), 1u);
    data::TowerDef pulse = beam;
    pulse.ID = "pulse";
    ASSERT_EQ(f.upgradeDeltaRows(pulse, {10, 150, 2}, rows), 3u);
    EXPECT_EQ(rows[2].label, "SPD");
    EXPECT_EQ(rows[2].next.View(), "2.40");
}

// The gap to the panel is 6 px: 800 - 250 - 6 = 544. With the panel at 200 the box would start off
// screen, so it goes to 200 + 300 + 6 = 506. At y 1000 a box 120 px high is lifted to 1080 - 120 -
// 10 = 950.
TEST(HudLayout, UpgradeDeltaBoxPlacement) {
    // Left of the panel; at the left edge it moves right; low panels lift it.
    EXPECT_EQ(upgradeDeltaBoxOrigin(800, 300, 300, 250, 120, 1080), std::make_pair(544.0, 300.0));
    EXPECT_EQ(upgradeDeltaBoxOrigin(200, 300, 300, 250, 120, 1080), std::make_pair(506.0, 300.0));
    EXPECT_EQ(upgradeDeltaBoxOrigin(800, 1000, 300, 250, 120, 1080), std::make_pair(544.0, 950.0));
}

TEST(HudUpgradePanel, DealtLineAndLayout) {
    struct Case {
        double v;
        const char* want;
    };
    // The unit is chosen from the raw value before rounding, so 999.6 stays without a suffix yet
    // prints 1000, and 999999.9 prints 1000.0K instead of 1.0M.
    const Case cases[] = {{999.6, "1000"}, {999999.9, "1000.0K"}, {1e6, "1.0M"}, {12480, "12.5K"}, {0, "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        std::string out;
        appendShortDamage(out, c.v);
        EXPECT_EQ(out, c.want);
    }
    frameTextBuilder t;
    upgradePanelTowerView tw{.posX = 900, .posY = 400, .size = 20, .totalDamage = 12480, .totalKills = 130};
    auto l = desktopUpgradePanelLayout(desktop(), t, tw);
    EXPECT_EQ(l.dealt.View(), "Dealt:12.5K  Kills:130");
    // The height is 12 + 60 of fixed space, a 16 px XP track, three text lines of 21.6 and three
    // buttons of 41.6, together 277.6. Each optional row adds a further button and a 6 px gap,
    // 47.6.
    EXPECT_NEAR(l.h, 277.6, 1e-9);
    EXPECT_DOUBLE_EQ(l.w, 320);  // the text is narrower than the minimum
    EXPECT_DOUBLE_EQ(l.x, 740);
    EXPECT_DOUBLE_EQ(l.y, 440);
    EXPECT_NEAR(l.upgradeTop, 440 + 20 + 3 * 21.6, 1e-9);
    tw.modeRow = tw.targetingRow = true;
    EXPECT_NEAR(desktopUpgradePanelLayout(desktop(), t, tw).h, 277.6 + 2 * 47.6, 1e-9);
    // At 150 % the XP track grows by twice its label's growth, and the panel with it.
    {
        ui::SetUIScalePercent(150);
        tw.modeRow = tw.targetingRow = false;
        const auto big = desktopUpgradePanelLayout(desktop(), t, tw);
        const double lh = 1.5 * 18 * 1.2, button = 20 + lh;
        EXPECT_NEAR(upgradeXPTrackHeight(), 16 + 2 * ui::TextGrowth(10), 1e-9);
        EXPECT_NEAR(big.h, 12 + 60 + upgradeXPTrackHeight() + 3 * lh + 3 * button, 1e-9);
        ui::SetUIScalePercent(100);
        EXPECT_DOUBLE_EQ(upgradeXPTrackHeight(), 16);
    }
    // Near the bottom the panel flips above: its bottom Size + 10 above the centre.
    tw.modeRow = tw.targetingRow = false;
    tw.posY = 900;
    // Below the tower the panel would reach 900 + 40 + 277.6, past the 1080 px screen, so it is
    // placed above and ends at 870.
    auto up = desktopUpgradePanelLayout(desktop(), t, tw);
    EXPECT_NEAR(up.y + up.h, 900 - 20 - 10, 1e-9);
    EXPECT_TRUE(tw.posX - up.w / 2 == up.x);
    // Taller than the room on either side (150 %, every row): never above the
    // screen, its top under the top bar, on the roomier side.
    {
        ui::SetUIScalePercent(150);
        tw.modeRow = tw.targetingRow = true;
        tw.chipsHeight = 120;
        for (const double y : {300.0, 450.0, 600.0}) {
            SCOPED_TRACE(y);
            tw.posY = y;
            const auto tall = desktopUpgradePanelLayout(desktop(), t, tw);
            EXPECT_GE(tall.y, 60 + 10);
        }
        tw.posY = 450;
        {
            // More room below than above: it lies on the lower side, down to the footer band.
            const auto low = desktopUpgradePanelLayout(desktop(), t, tw);
            EXPECT_GT(low.y, 60 + 10);
            EXPECT_NEAR(low.y + low.h, 1080 - 72 - 6, 1e-9);
        }
        // Grown, the panel keeps above the footer band (its controls stay
        // visible), wherever the tower stands; at 100 % it may reach over it.
        tw.chipsHeight = 0;
        const double footerTop = 1080 - 72;
        for (const double y : {300.0, 500.0, 540.0, 700.0, 950.0}) {
            SCOPED_TRACE(y);
            tw.posY = y;
            const auto grown = desktopUpgradePanelLayout(desktop(), t, tw);
            EXPECT_LE(grown.y + grown.h, footerTop - 6);
            EXPECT_GE(grown.y, 60 + 10);
        }
        ui::SetUIScalePercent(100);
        // Both optional rows make the panel 372.8 px high. From y 690 it ends at 1062.8, over the
        // footer but still on the screen, which is allowed at 100 %.
        tw.posY = 650;
        const auto ref = desktopUpgradePanelLayout(desktop(), t, tw);
        EXPECT_DOUBLE_EQ(ref.y, 650 + 20 + 20);
        EXPECT_GT(ref.y + ref.h, footerTop);
        ui::SetUIScalePercent(100);
        tw.modeRow = tw.targetingRow = false;
        tw.chipsHeight = 0;
        tw.posY = 900;
    }
    // Near a side the panel stays 10 px inside the screen; on the tablet inside the safe area.
    struct Side {
        const char* name;
        double posX, insetLeft, insetRight;
        bool tablet;
        double wantX;
    };
    // The panel is 320 px wide, so the rightmost x is 1920 - 320 - 10 = 1590, and a 44 px inset
    // moves it to 1566. A NaN tower position fails every ordered comparison and must still come
    // out at the left limit of 10.
    const Side sides[] = {{"left edge", 30, 0, 0, false, 10},          {"right edge", 1900, 0, 0, false, 1590},
                          {"tablet left inset", 30, 44, 0, true, 54},  {"tablet right inset", 1900, 0, 44, true, 1566},
                          {"not finite", std::nan(""), 0, 0, false, 10}};
    for (const auto& c : sides) {
        SCOPED_TRACE(c.name);
        auto m = desktop();
        if (c.tablet) m.screenClass = game::ScreenClassTablet;
        m.insetLeft = c.insetLeft, m.insetRight = c.insetRight;
        tw.posX = c.posX;
        const auto l = desktopUpgradePanelLayout(m, t, tw);
        EXPECT_DOUBLE_EQ(l.x, c.wantX);
    }

    towerNameCache names;
    // Level 0 already shows one star and the count stops at four. Levels 3 and 7 therefore share
    // one cached name, and three lookups leave two entries.
    EXPECT_EQ(names.displayName("Pulse", 0), "Pulse *");
    EXPECT_EQ(names.displayName("Pulse", 3), "Pulse ****");
    EXPECT_EQ(names.displayName("Pulse", 7), "Pulse ****");
    EXPECT_EQ(names.size(), 2u);
}

// A covering panel (a live versus pair's director panel) that shares the
// panel's columns keeps it above; one beside it changes nothing.
TEST(HudUpgradePanel, KeepsAboveACoveringPanel) {
    frameTextBuilder t;
    upgradePanelTowerView tw{.posX = 900, .posY = 500, .size = 20, .totalDamage = 0, .totalKills = 0};
    // Laid out with no cover set, as the reference for the cases that must not move. The panel
    // spans x 740 to 1060 and starts at y 540.
    const auto free = desktopUpgradePanelLayout(desktop(), t, tw);
    ASSERT_DOUBLE_EQ(free.y, 500 + 20 + 20);  // below the tower, over y 700
    struct Case {
        const char* name;
        UIRect cover;
        bool above;
    };
    // The cover at x 1050 overlaps the panel's columns by just 10 px and still pushes it up; the
    // one at 1200 shares none of them. The last shares the columns but starts 10 px under the
    // panel's bottom, so nothing is hidden.
    const Case cases[] = {
        {"across the panel's columns", {400, 700, 1100, 150}, true},
        {"under its right edge only", {1050, 700, 400, 150}, true},
        {"beside it", {1200, 700, 400, 150}, false},
        {"below its bottom", {400, free.y + free.h + 10, 1100, 100}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tw.cover = c.cover;
        const auto l = desktopUpgradePanelLayout(desktop(), t, tw);
        if (c.above) {
            EXPECT_LE(l.y + l.h, c.cover.Y - 6);
        } else {
            EXPECT_DOUBLE_EQ(l.y, free.y);
        }
    }
}

// Mode -1 has a label of its own, DEFAULT, while other values outside 0 to 8 read UNKNOWN instead
// of indexing past the label list.
TEST(HudLabels, TargetModes) {
    EXPECT_STREQ(targetModeLabel(0), "FIRST");
    EXPECT_STREQ(targetModeLabel(8), "SHIELDED");
    EXPECT_STREQ(targetModeLabel(-1), "DEFAULT");
    EXPECT_STREQ(targetModeLabel(9), "UNKNOWN");
    EXPECT_STREQ(targetModeLabel(-7), "UNKNOWN");
}

// The encounter prewarms the numeric glyphs of every heading size, 8 to 20.
TEST(HUDPrewarm, NumericGlyphsCoverTheHeadingSizes) {
    const std::span<const double> sizes = encounterNumericPrewarmSizes();
    // The search compares doubles exactly, which works because these sizes are whole numbers.
    // Further sizes in the list do not fail the test.
    for (double want : {8.0, 10.0, 11.0, 12.0, 13.0, 14.0, 16.0, 20.0})
        EXPECT_NE(std::find(sizes.begin(), sizes.end(), want), sizes.end()) << want;
}

}  // namespace
}  // namespace hw::gameplay::hud
