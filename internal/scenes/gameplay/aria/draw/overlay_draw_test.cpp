/*
 * Checks where ARIA's overlay, bark and briefing are placed, which objective lines an encounter
 * yields, how words wrap, and how the drawn result looks. The plain tests work from layout metrics
 * and small inputs. The AriaOverlayDraw fixture enters a campaign level with the briefing skipped,
 * sets the transmission state directly, draws, and then compares pixels, allocation counts or
 * click results. Drawing tests are skipped where the drawing setup cannot start.
 */
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "fork/drovik/internal/gltest/gltest.hpp"
#include "internal/core/testing/alloc_counter.hpp"
#include "internal/data/narrative.hpp"
#include "internal/render/testing/crisp_frame.hpp"
#include "internal/render/testing/golden.hpp"
#include "internal/scenes/gameplay/aria/aria.hpp"
#include "internal/scenes/gameplay/aria/draw/overlay_draw.hpp"
#include "internal/scenes/gameplay/aria/draw/test_rig.hpp"
#include "internal/scenes/gameplay/aria/transmissions.hpp"
#include "internal/scenes/gameplay/coop/room.hpp"
#include "internal/data/levels.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/ui/crisp.hpp"

// ARIA's transmissions and briefing drawn on Mesa at the desktop's 1920 by
// 1080, compared with golden pictures; HW_UPDATE_GOLDEN=1 rewrites them.

namespace hw::gameplay::ariadraw {
namespace {

TEST(AriaOverlayLayout, DesktopPlaces) {
    layoutMetrics m;
    // Default metrics describe the desktop. The area ends at 285 + 1635 = 1920 on the right and at
    // 60 + 948 = 1008 at the bottom, 72 above the screen's edge.
    const rect area = ariaOverlayArea(m);
    EXPECT_EQ(area.X, 285);
    EXPECT_EQ(area.Y, 60);
    EXPECT_EQ(area.W, 1635);
    EXPECT_EQ(area.H, 948);

    struct Case {
        const char* name;
        bool boss;
        int64_t lines;
        double y, h;
    };
    // From y 678 there are 330 down to the area's end at 1008. The text gives up 64 of them
    // without objectives, 168 with two lines and 178 with three. A boss moves the start down by
    // 50, so two lines leave 280 - 168 = 112.
    const Case cases[] = {
        {"no objectives", false, 0, 678, 1008 - 678 - 64},
        {"two objective lines", false, 2, 678, 162},
        {"three lines", false, 3, 678, 1008 - 678 - 178},
        {"a boss moves it down", true, 2, 728, 112},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ariaTextViewportBounds b = ariaOverlayTextViewportBounds(m, area, 0, c.boss, c.lines);
        // The text is centred in the area: 602.5 + 500 equals 285 + 1635 / 2 = 1102.5.
        EXPECT_EQ(b.X, 602.5);
        EXPECT_EQ(b.W, 1000);
        EXPECT_EQ(b.Y, c.y);
        EXPECT_NEAR(b.H, c.h, 1e-9);
    }
    // A squeezed area keeps three lines of 18-point text.
    rect small = area;
    small.H = 500;
    // Three lines of 18 * 1.2 = 21.6 make 64.8, the least height the text keeps.
    EXPECT_NEAR(ariaOverlayTextViewportBounds(m, small, 0, false, 0).H, 64.8, 1e-9);
}

TEST(AriaOverlayLayout, BarkPlaces) {
    layoutMetrics m;
    EXPECT_NEAR(ariaBarkDesiredHeight(m), 220, 1e-9);
    // The bark sits in the lower right corner of the overlay area: its right edge is 1142 + 760 =
    // 1902 and its bottom 770 + 220 = 990, which leaves 18 to the area's edge on both sides.
    const rect r = ariaBarkArea(m);
    EXPECT_EQ(r.X, 1142);
    EXPECT_EQ(r.Y, 770);
    EXPECT_EQ(r.W, 760);
    EXPECT_EQ(r.H, 220);
    const ariaBarkLayout l = computeAriaBarkLayout(m);
    // Padding of 16, the portrait's 78 and a gap of 20 come before the text.
    EXPECT_EQ(l.textX, 1142 + 16 + 78 + 20);
    EXPECT_NEAR(l.textW, 620, 1e-9);
    EXPECT_EQ(l.portraitX, 1158);
    EXPECT_EQ(l.portraitY, l.textY);

    // An area narrower than its margins gives no bark.
    layoutMetrics narrow;
    narrow.screenW = 300;
    EXPECT_EQ(ariaBarkArea(narrow).W, 0);

    // On the phone the bark stays 12 above the action bar.
    layoutMetrics phone;
    phone.screenClass = 2, phone.screenW = 1280, phone.screenH = 720, phone.insetBottom = 34;
    phone.topBarHeight = 90, phone.footerHeight = 0, phone.minTouchTarget = 62;
    const rect p = ariaBarkArea(phone);
    // The limit is 594: the bottom inset, the action bar's share and the gap are taken off the
    // height of 720.
    EXPECT_LE(p.Y + p.H, 720 - 34 - 70 - 10 - 12);
}

TEST(AriaOverlayLayout, BriefingDesktop) {
    layoutMetrics m;
    const briefingLayout l = currentBriefingLayout(m);
    EXPECT_EQ(l.centerX, 960);
    EXPECT_EQ(l.headerY, 180);
    EXPECT_EQ(l.dividerY, 258);
    EXPECT_EQ(l.footerTop, 1000);
    EXPECT_EQ(l.portraitLeft, 60);
    EXPECT_EQ(l.portraitTop, 274);
    EXPECT_EQ(l.portraitFactor, 1);
    EXPECT_EQ(l.textLeft, 400);
    // The text ends at 400 + 1460 = 1860, which leaves the same 60 on the right as the portrait
    // has on the left.
    EXPECT_EQ(l.textWidth, 1460);
    EXPECT_EQ(l.textHeight, 702);
    const rect card = heroCarouselCenterCard(m);
    EXPECT_EQ(card.W, 560);
    EXPECT_EQ(card.H, 620);
    // Centred on 960, the card spans 680 to 1240.
    EXPECT_EQ(card.X, 680);
    EXPECT_NEAR(card.Y, 224.2, 1e-9);
    const auto [prev, next] = briefingHeroNavigationBounds(m);
    // The arrows stand 10 away from the card: the left one ends at 670, the right one starts at
    // 1250. Their middle, 509.2 + 25 = 534.2, is also the card's, 224.2 + 310.
    EXPECT_EQ(prev.X, 630);
    EXPECT_EQ(next.X, 1250);
    EXPECT_EQ(prev.W, 40);
    EXPECT_EQ(prev.H, 50);
    EXPECT_NEAR(prev.Y, 509.2, 1e-9);
    EXPECT_EQ(briefingControlSurfaceState(true, true, true), 3);
    EXPECT_EQ(briefingControlSurfaceState(true, false, true), 4);
    EXPECT_EQ(briefingControlSurfaceState(false, true, false), 1);
}

// The heading names the stage, or in co-op the operation; a seat that
// finished reading waits for its partner.
TEST(AriaOverlayLayout, BriefingHeadingOfTheStageOrTheOperation) {
    headlessEncounter stage, op;
    // Has to be set before the level is entered, as entering is what would open the briefing. The
    // co-op scene leaves it unset because its test needs the briefing open.
    SceneDoor::ariaRun(stage.scene).aria.mcpSkipBriefing = true;
    stage.enterCampaign(3, 7, 1, 1);
    op.scene.SetMode(ModeCoop);
    op.scene.SetLevel(1);
    op.scene.OnEnter();
    ASSERT_EQ(SceneDoor::shell(op.scene).state, StateBriefing);
    // The buffer is passed to both heading calls, so the first heading is checked before the
    // second is built.
    std::string scratch;
    briefingHeading h = briefingHeadingOf(stage.scene, scratch);
    EXPECT_EQ(h.title, "STAGE 3 - " + data::GetLevel(3).Name);
    EXPECT_EQ(h.subtitle, "ARIA");
    EXPECT_FALSE(briefingAwaitsPartner(stage.scene));
    h = briefingHeadingOf(op.scene, scratch);
    EXPECT_EQ(h.title, "OP 01 - OPEN CHANNEL");
    EXPECT_EQ(h.subtitle, "ARIA // RAZU VOZEDAVE");
    EXPECT_FALSE(briefingAwaitsPartner(op.scene));
    // Bit 1 is this seat's and bit 2 the partner's. Waiting means that this seat is ready while
    // the partner is not, so mask 2 alone does not wait.
    coopRoom(op.scene).runtime().BriefingReadyMask = 2;
    EXPECT_FALSE(briefingAwaitsPartner(op.scene)) << "the partner's bit";
    coopRoom(op.scene).runtime().BriefingReadyMask = 1;
    EXPECT_TRUE(briefingAwaitsPartner(op.scene));
}

TEST(AriaOverlayLayout, HeroCardStats) {
    data::TowerDef d;
    // Damage and range are cut to whole numbers, not rounded: 42.9 shows as 42 and 180.5 as 180.
    // The rate keeps one decimal.
    d.Damage = 42.9, d.Range = 180.5, d.FireRate = 2, d.SlowAmount = 0.35, d.SplashRadius = 60;
    heroCardStats s = buildHeroCardStats(d);
    EXPECT_EQ(s.damage, "42");
    EXPECT_EQ(s.range_, "180");
    EXPECT_EQ(s.fireRate, "2.0/s");
    EXPECT_EQ(s.extra, "35%");  // a slow hides the splash
    d.SlowAmount = 0;
    EXPECT_EQ(buildHeroCardStats(d).extra, "60px");
    d.SplashRadius = 0;
    EXPECT_EQ(buildHeroCardStats(d).extra, "");
}

TEST(AriaObjectives, LinesFromTheEncounterShape) {
    using geom::Vec2;
    // A lone core at the middle of the 1920 by 1080 screen is what the first cases count as
    // central; the two-core set is for the case that asks to hold both.
    const std::vector<Vec2> centre{{960, 540}}, two{{400, 300}, {1500, 800}};
    // Routes entering from the left, right, top and bottom of the game area.
    const std::vector<std::vector<Vec2>> four{{{310, 500}}, {{1890, 500}}, {{900, 80}}, {{900, 1050}}};
    const std::vector<std::vector<Vec2>> pair{{{310, 500}}, {{1890, 500}}};
    const std::vector<data::Hazard> emp{data::Hazard{data::HazardType::EMPZone, 900, 500, 80}};
    // The spans only view the vectors above, so those have to outlive the table.
    struct Case {
        const char* name;
        std::span<const Vec2> cores;
        std::span<const std::vector<Vec2>> routes;
        std::span<const data::Hazard> hazards;
        int64_t mode;
        std::string_view id;
        std::vector<std::string> want;
    };
    // The first cases vary the shape of the encounter, the middle ones the mode's closing line,
    // and the last three the places where no objectives appear by mode or by the transmission's
    // ID, next to the challenge mode that does show them.
    const Case cases[] = {
        {"central core, four sides", centre, four, {}, 0, "intro_3",
         {"EXPECT PRESSURE FROM ALL SIDES", "BUILD FOR 360 DEGREE COVERAGE", "SURVIVE 20 WAVES"}},
        {"an EMP field takes the hint", centre, four, emp, 0, "",
         {"EXPECT PRESSURE FROM ALL SIDES", "KEEP TOWERS CLEAR OF EMP FIELDS", "SURVIVE 20 WAVES"}},
        {"one core, two lanes", centre, pair, {}, 0, "boss_x", {"SPLIT COVERAGE ACROSS TWO LANES", "SURVIVE 20 WAVES"}},
        {"two cores, four sides, endless", two, four, {}, 1, "",
         {"HOLD BOTH CORES", "PRESSURE WILL HIT MORE THAN ONE FRONT", "SURVIVE AS LONG AS POSSIBLE"}},
        {"daily", centre, pair, {}, 2, "", {"SPLIT COVERAGE ACROSS TWO LANES", "COMPLETE THE DAILY TRIAL"}},
        {"tutorial challenge shows them", centre, pair, {}, 13, "",
         {"SPLIT COVERAGE ACROSS TWO LANES", "SURVIVE 20 WAVES"}},
        {"tutorial mode", centre, pair, {}, 5, "", {}},
        {"a tutorial transmission", centre, pair, {}, 0, "tutorial_place", {}},
        {"a showcase transmission", centre, pair, {}, 0, "ts_pulse", {}},
    };
    // One store serves all the cases in turn, so lines left over from an earlier case would show
    // in the size check.
    ariaObjectives store;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        objectiveInputs in;
        in.cores = c.cores, in.routes = c.routes, in.hazards = c.hazards, in.gameMode = c.mode, in.overlayID = c.id;
        // The number that appears in the "SURVIVE 20 WAVES" lines.
        in.waveCount = 20;
        const auto lines = overlayObjectiveLines(store, in);
        ASSERT_EQ(lines.size(), c.want.size());
        for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], c.want[i]);
    }
    // A corner counts once, for its left side; a route without points is no side.
    const std::vector<std::vector<Vec2>> corner{{{300, 70}}, {}};
    // The point lies on the left edge at 300 and on the top edge at 70, yet gives one side.
    EXPECT_EQ(countApproachSides(corner, 300, 70, 1600, 990), 1);
}

// A desktop scene with ARIA's transmission service, input and the drawer.
class AriaOverlayDraw : public ::testing::Test, public crispGoldenRig {
public:
    void SetUp() override {
        // Comes first, so that a machine that cannot draw skips before any image is made.
        if (std::string why = startDrawTests(); !why.empty()) GTEST_SKIP() << why;
        images(1920, 1080);
        // Set ahead of enterCampaign, with the overlay service and the drawer installed in
        // between, so the level is entered with them in place and without a briefing.
        SceneDoor::ariaRun(enc.scene).aria.mcpSkipBriefing = true;
        enc.scene.SetAriaOverlay(&overlay);
        installAriaTextViews(enc.scene, &drawer);
        enc.enterCampaign(3, 7, 1, 1);
        // A fixed clock and a fixed spectrum keep animated parts the same in each run, which the
        // golden pictures need.
        drawer.in.time = 2.0;
        drawer.in.spectrum = &spectrum;
    }
    ariaState& aria() { return SceneDoor::ariaRun(enc.scene).aria; }

    // The transmission shown for t seconds (all revealed when t is long enough).
    void show(std::string_view id, std::string_view text, double t) {
        // Queuing goes through the normal path. The timer and the word index are then moved on by
        // hand, together, because the next update would work the index out from the timer. The
        // index is capped at the word count, so 10 seconds shows the long text whole.
        queueAriaOverlay(enc.scene, id, text, data::AriaEmotion::Explaining);
        aria().overlayTimer = t;
        aria().overlayWordIdx = std::min<int64_t>(ariaRevealTarget(t, int64_t(aria().overlayWords.size())),
                                                  int64_t(aria().overlayWords.size()));
    }
    // The frame, or the part of it from (x0, y0) of w by h (below 0: to the edge).
    std::vector<std::uint8_t> pixels(int x0 = 0, int y0 = 0, int w = -1, int h = -1) {
        if (w < 0) w = W - x0;
        if (h < 0) h = H - y0;
        auto px = drovik::testgl::pixels(finalImg.get());
        std::vector<std::uint8_t> out;
        out.reserve(size_t(w) * size_t(h) * 4);
        // Alpha is written as 255 whatever the frame holds, so the comparison is about colour
        // alone.
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                for (int c = 0; c < 4; ++c) out.push_back(c == 3 ? 255 : px[(size_t(y) * W + size_t(x)) * 4 + size_t(c)]);
        return out;
    }

    struct steadySpectrum final : ariaSpectrum {
        // Ignores the time; the levels run from 0.2 to 0.5 and repeat after seven bands.
        double BandAt(int band, double) override { return 0.2 + 0.05 * (band % 7); }
    } spectrum;
    // Declared before overlay, which is built on its scene and, members being destroyed in reverse
    // order, goes away first.
    headlessEncounter enc;
    ariaTransmissions overlay{enc.scene};
    ariaOverlayDrawer drawer;
};

constexpr std::string_view longText =
    "Signal locked. The lattice ahead folds three lanes into one core, and every wave we hold here buys the "
    "city another night.\n\nPlace towers where the lanes meet. I will call the breaches.";

TEST_F(AriaOverlayDraw, FullOverlayRevealed) {
    show("intro_3", longText, 10);
    // No wave is running here, so the transmission takes the full overlay and not the bark.
    ASSERT_FALSE(usesCompactAriaBark(enc.scene));
    frame([&] {
        drawer.drawAriaOverlay(target.get(), enc.scene);
        drawer.drawPortraits(target.get(), enc.scene);
    });
    EXPECT_FALSE(drawer.portraitVisible);  // cleared after the pass drew it
    rendertesting::golden::expectGolden(HW_GOLDEN_DIR, "aria_overlay", pixels(), W, H);
}

TEST_F(AriaOverlayDraw, CompactBarkDuringAFight) {
    // The running wave is what turns this transmission into the compact bark.
    SceneDoor::waves(enc.scene).waveMgr.isActive = true;
    show("boss_helix7_mid", "Shield harmonics rising. Hit it before the next pulse.", 10);
    ASSERT_TRUE(usesCompactAriaBark(enc.scene));
    frame([&] {
        drawer.drawAriaOverlay(target.get(), enc.scene);
        drawer.drawPortraits(target.get(), enc.scene);
    });
    EXPECT_TRUE(drawer.BarkContains(enc.scene, 1142, 770));  // the border counts
    EXPECT_FALSE(drawer.BarkContains(enc.scene, 1141, 770));
    // The cut spans 1100 to 1920 by 740 to 1020 and holds the whole panel with some ground around
    // it.
    rendertesting::golden::expectGolden(HW_GOLDEN_DIR, "aria_bark", pixels(1100, 740, 820, 280), 820, 280);
}

TEST_F(AriaOverlayDraw, BriefingHeroCarousel) {
    ariaState& a = aria();
    // Phase and shell state are set by hand, as the fixture skipped the briefing that would lead
    // here.
    a.briefingPhase = 1;
    a.heroCarouselIndex = 1;
    SceneDoor::shell(enc.scene).state = StateBriefing;
    frame([&] { drawer.drawBriefingScreen(target.get(), enc.scene); });
    rendertesting::golden::expectGolden(HW_GOLDEN_DIR, "aria_briefing_carousel", pixels(), W, H);

    // A press on either side browses, on the select button chooses.
    EXPECT_EQ(drawer.BriefingHeroPress(enc.scene, 670, 100), heroPressBack);
    EXPECT_EQ(drawer.BriefingHeroPress(enc.scene, 1250, 1000), heroPressForward);
    const rect sel = briefingHeroSelectButton(drawer.in.metrics);
    EXPECT_EQ(drawer.BriefingHeroPress(enc.scene, sel.X + 2, sel.Y + 2), heroPressChoose);
    // Inside the card but off its button, a press does nothing.
    EXPECT_EQ(drawer.BriefingHeroPress(enc.scene, 900, 300), heroPressNone);
    a.heroCarouselAnim = 0.5;  // sliding: no browsing
    EXPECT_EQ(drawer.BriefingHeroPress(enc.scene, 670, 100), heroPressNone);
}

TEST_F(AriaOverlayDraw, BriefingReadingDrawsTheText) {
    ariaState& a = aria();
    a.briefingText = std::string(longText);
    splitBriefingWordsWithEnds(a.briefingWords, &a.briefingWordEnds, a.briefingText);
    // Stops the reveal in the middle of the text.
    a.briefingWordIdx = 9;
    a.briefingPhase = 0;
    SceneDoor::shell(enc.scene).state = StateBriefing;
    frame([&] {
        drawer.drawBriefingScreen(target.get(), enc.scene);
        drawer.drawPortraits(target.get(), enc.scene);
    });
    // The drawer's portrait position agrees with portraitLeft of the desktop briefing layout.
    EXPECT_EQ(drawer.briefingPortraitX, 60);
    EXPECT_FALSE(drawer.briefingOverlayVisible);
}

TEST_F(AriaOverlayDraw, DrawingAllocatesNothingAfterWarmUp) {
    show("intro_3", longText, 0.4);  // mid-reveal: caret and visible layout
    auto all = [&] {
        drawer.drawAriaOverlay(target.get(), enc.scene);
        drawer.drawPortraits(target.get(), enc.scene);
    };
    // The first frames may allocate while buffers and cached layouts fill. The timer then moves by
    // one tick, so the checked frame is not a plain repeat of the last.
    frame(all);
    frame(all);
    aria().overlayTimer += 1.0 / 60;
    frame(all);
    EXPECT_EQ(drawAllocs, 0u);

    // The bark and the carousel are different drawing paths, so each gets warm-up frames of its
    // own before its check.
    SceneDoor::waves(enc.scene).waveMgr.isActive = true;
    show("boss_helix7_mid", "Shield harmonics rising. Hit it before the next pulse.", 10);
    for (int i = 0; i < 3; ++i) frame(all);
    EXPECT_EQ(drawAllocs, 0u);

    aria().briefingPhase = 1;
    for (int i = 0; i < 3; ++i) frame([&] { drawer.drawBriefingScreen(target.get(), enc.scene); });
    EXPECT_EQ(drawAllocs, 0u);
}

// A click scripted for the next update only.
class clickInput final : public InputView {
public:
    bool click = false;
    double x = 0, y = 0;
    bool Focused() override { return true; }
    bool ActionPressed(std::string_view) override { return false; }
    // Reading the click uses it up, so one scripted click cannot count in two updates.
    bool MouseJustPressed() override { return std::exchange(click, false); }
    std::pair<double, double> PointerPosition() override { return {x, y}; }
};

TEST_F(AriaOverlayDraw, BarkCountsOnlyClicksOnItsPanel) {
    clickInput in;
    enc.scene.SetInput(&in);
    SceneDoor::waves(enc.scene).waveMgr.isActive = true;
    // Starts with nothing revealed. One tick of 1/60 s is too short for a word at 18 a second, so
    // the index moves only if the click is accepted.
    show("boss_helix7_mid", "Shield harmonics rising. Hit it before the next pulse.", 0);
    ASSERT_TRUE(usesCompactAriaBark(enc.scene));
    in.click = true, in.x = 1141, in.y = 800;  // one pixel left of the panel
    updateAriaOverlay(enc.scene, 1.0 / 60);
    EXPECT_EQ(aria().overlayWordIdx, 0);
    EXPECT_FALSE(aria().compactInputUsed);
    in.click = true, in.x = 1142, in.y = 770;  // its corner
    updateAriaOverlay(enc.scene, 1.0 / 60);
    // An accepted click during the reveal shows the remaining words at once.
    EXPECT_EQ(aria().overlayWordIdx, int64_t(aria().overlayWords.size()));
    EXPECT_TRUE(aria().compactInputUsed);
    // The input is a local of this test and ends before the fixture's scene, which must not keep a
    // pointer to it.
    enc.scene.SetInput(nullptr);
}

TEST(AriaWordLayout, ParagraphsAndCaret) {
    if (std::string why = startDrawTests(); !why.empty()) GTEST_SKIP() << why;
    std::vector<overlayWordPlacement> out;
    const double w = ui::MeasureText("aaaa", 18).first, space = ui::MeasureText(" ", 18).first;
    // Two words fill a line exactly; then a paragraph break; then four words on two lines.
    const double width = 2 * w + space;
    const std::vector<std::string_view> words{"aaaa", "aaaa", "\n\n", "aaaa", "aaaa", "aaaa", "aaaa"};
    const wordLayout l = layoutOverlayWordsInto(out, words, width, 18);
    // Seven entries give six placements: the paragraph break moves the position but is not placed
    // itself.
    ASSERT_EQ(out.size(), 6u);
    EXPECT_NEAR(l.height, 4 * l.lineHeight, 1e-9);  // the paragraph break counts two lines
    EXPECT_EQ(out[1].X, w + space);
    EXPECT_EQ(out[2].X, 0);
    // The caret after a word ending less than 8 short of the right edge goes to the next line.
    const auto [cx, cy] = overlayCaretPosition(l, 10, 20, width, 18);
    EXPECT_EQ(cx, 10);
    EXPECT_NEAR(cy, 20 + out.back().Y + l.lineHeight, 1e-9);
    const std::vector<std::string_view> one{"aaaa"};
    const wordLayout l1 = layoutOverlayWordsInto(out, one, 1000, 18);
    // With room to spare the caret stands 4 past the end of the word.
    EXPECT_EQ(overlayCaretPosition(l1, 10, 20, 1000, 18).first, 10 + w + 4);
}

}  // namespace
}  // namespace hw::gameplay::ariadraw
