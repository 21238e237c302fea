#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "fork/drovik/internal/gltest/gltest.hpp"
#include "internal/core/testing/alloc_counter.hpp"
#include "internal/data/narrative.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/render/testing/crisp_frame.hpp"
#include "internal/render/testing/golden.hpp"
#include "internal/scenes/gameplay/aria/aria.hpp"
#include "internal/scenes/gameplay/ariadraw/overlay_draw.hpp"
#include "internal/scenes/gameplay/ariadraw/test_rig.hpp"
#include "internal/scenes/gameplay/aria/transmissions.hpp"
#include "internal/scenes/gameplay/coop/room.hpp"
#include "internal/data/levels.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/hud/scales_test.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/layout_check.hpp"
#include "internal/ui/pointer/claims.hpp"

// ARIA's transmissions and briefing drawn on Mesa at the desktop's 1920 by
// 1080, compared with golden pictures; HW_UPDATE_GOLDEN=1 rewrites them.

namespace hw::gameplay::ariadraw {
namespace {

// The heading names the stage, or in co-op the operation; a seat that
// finished reading waits for its partner.
TEST(AriaOverlayLayout, BriefingHeadingOfTheStageOrTheOperation) {
    headlessEncounter stage, op;
    SceneDoor::ariaRun(stage.scene).aria.mcpSkipBriefing = true;
    stage.enterCampaign(3, 7, 1, 1);
    op.scene.SetMode(ModeCoop);
    op.scene.SetLevel(1);
    op.scene.OnEnter();
    ASSERT_EQ(SceneDoor::shell(op.scene).state, StateBriefing);
    std::string scratch;
    briefingHeading h = briefingHeadingOf(stage.scene, scratch);
    EXPECT_EQ(h.title, "STAGE 3 - " + data::GetLevel(3).Name);
    EXPECT_EQ(h.subtitle, "ARIA");
    EXPECT_FALSE(briefingAwaitsPartner(stage.scene));
    h = briefingHeadingOf(op.scene, scratch);
    EXPECT_EQ(h.title, "OP 01 - OPEN CHANNEL");
    EXPECT_EQ(h.subtitle, "ARIA // RAZU VOZEDAVE");
    EXPECT_FALSE(briefingAwaitsPartner(op.scene));
    coopRoom(op.scene).runtime().BriefingReadyMask = 2;
    EXPECT_FALSE(briefingAwaitsPartner(op.scene)) << "the partner's bit";
    coopRoom(op.scene).runtime().BriefingReadyMask = 1;
    EXPECT_TRUE(briefingAwaitsPartner(op.scene));
}

// A desktop scene with ARIA's transmission service, input and the drawer.
class AriaOverlayDraw : public ::testing::Test, public crispGoldenRig {
public:
    void SetUp() override {
        if (std::string why = startDrawTests(); !why.empty()) GTEST_SKIP() << why;
        images(1920, 1080);
        SceneDoor::ariaRun(enc.scene).aria.mcpSkipBriefing = true;
        enc.scene.SetAriaOverlay(&overlay);
        installAriaTextViews(enc.scene, &drawer);
        enc.enterCampaign(3, 7, 1, 1);
        drawer.in.time = 2.0;
        drawer.in.spectrum = &spectrum;
    }
    ariaState& aria() { return SceneDoor::ariaRun(enc.scene).aria; }

    // The transmission shown for t seconds (all revealed when t is long enough).
    void show(std::string_view id, std::string_view text, double t) {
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
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                for (int c = 0; c < 4; ++c) out.push_back(c == 3 ? 255 : px[(size_t(y) * W + size_t(x)) * 4 + size_t(c)]);
        return out;
    }

    struct steadySpectrum final : ariaSpectrum {
        double BandAt(int band, double) override { return 0.2 + 0.05 * (band % 7); }
    } spectrum;
    headlessEncounter enc;
    ariaTransmissions overlay{enc.scene};
    ariaOverlayDrawer drawer;
};

constexpr std::string_view longText =
    "Signal locked. The lattice ahead folds three lanes into one core, and every wave we hold here buys the "
    "city another night.\n\nPlace towers where the lanes meet. I will call the breaches.";

TEST_F(AriaOverlayDraw, FullOverlayRevealed) {
    show("intro_3", longText, 10);
    ASSERT_FALSE(usesCompactAriaBark(enc.scene));
    frame([&] {
        drawer.drawAriaOverlay(target.get(), enc.scene);
        drawer.drawPortraits(target.get(), enc.scene);
    });
    EXPECT_FALSE(drawer.portraitVisible);  // cleared after the pass drew it
    rendertesting::golden::expectGolden(HW_GOLDEN_DIR, "aria_overlay", pixels(), W, H);
}

// The release empties both text views: the next encounter's first message
// and briefing open at their first page, unscrolled.
TEST_F(AriaOverlayDraw, TheReleaseEmptiesTheTextViews) {
    drawer.overlayViewport.Page = 2, drawer.overlayViewport.ScrollOffset = 40;
    drawer.briefingViewport.Page = 1, drawer.briefingViewport.ScrollOffset = 12;
    drawer.releaseEncounter();
    EXPECT_EQ(drawer.overlayViewport.Page, 0);
    EXPECT_EQ(drawer.overlayViewport.ScrollOffset, 0);
    EXPECT_EQ(drawer.briefingViewport.Page, 0);
    EXPECT_EQ(drawer.briefingViewport.ScrollOffset, 0);
}

// The message area is one see-through face: over a bright field the field
// shows as much beside and below the words as above them (no plate of their own).
TEST_F(AriaOverlayDraw, TheMessageAreaIsOneSeeThroughFace) {
    show("intro_3", longText, 10);
    frame([&] {
        shapes::DrawRect(target.get(), {255, 255, 255, 255}, 0, 0, W, H);
        drawer.drawAriaOverlay(target.get(), enc.scene);
    });
    const auto px = drovik::testgl::pixels(finalImg.get());
    const size_t above = (size_t(400) * size_t(W) + 400) * 4;
    ASSERT_GT(px[above], 60);
    // Left of the words' viewport (x 602.5, y 678), and below its last line.
    for (auto [x, y] : {std::pair{590, 700}, {1450, 900}, {700, 626}}) {
        const size_t i = (size_t(y) * size_t(W) + size_t(x)) * 4;
        EXPECT_NEAR(double(px[i]), double(px[above]), 12) << "the face differs at " << x << "," << y;
    }
}

// At 150 % the rule drawn out under "ARIA // RESONANCE LINK ACTIVE" stands
// below the grown heading, not through its letters.
TEST_F(AriaOverlayDraw, HeadingsRuleStandsBelowItAtUIScale150) {
    const hud::testing::scopedUIScale scaled{150};
    show("intro_3", longText, 10);
    ui::LayoutCheck check{ui::LayoutCheck::Player};
    {
        const hud::testing::scopedLayoutCheck checking{check};
        check.BeginFrame(W, H, 1);
        frame([&] {
            drawer.drawAriaOverlay(target.get(), enc.scene);
            drawer.drawPortraits(target.get(), enc.scene);
        });
        check.EndFrame();
    }
    bool drawn = false;
    for (const auto& t : check.Texts()) drawn |= t.text == "RESONANCE LINK ACTIVE";
    EXPECT_TRUE(drawn);
    for (const ui::LayoutFinding& f : check.Report())
        if (f.Text == "RESONANCE LINK ACTIVE" || f.Text == "ARIA //")
            ADD_FAILURE() << ui::LayoutFindingKindName(f.What) << " \"" << f.Text << "\" against \"" << f.Other << "\"";
}

// In a 1280 by 720 window the scan line under the heading reads at 100 % at
// the readable floor; at 150 % it grows from there by the whole scale and
// stays clear of the heading and the message.
TEST_F(AriaOverlayDraw, ScanLineGrowsFromWhatItReadsAt100InASmallWindow) {
    const double window = 2.0 / 3;
    const hud::testing::scopedWindowScale small{window};
    show("intro_3", longText, 10);
    double scan[2] = {};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k == 0 ? "100 %" : "150 %");
        const hud::testing::scopedUIScale scaled{k == 0 ? 100 : 150};
        ui::LayoutCheck check{ui::LayoutCheck::Player};
        {
            const hud::testing::scopedLayoutCheck checking{check};
            check.BeginFrame(W, H, 1, window);
            frame([&] { drawer.drawAriaOverlay(target.get(), enc.scene); });
            check.EndFrame();
        }
        for (const auto& t : check.Texts())
            if (t.text.size() > 20 && t.text.find_first_not_of("=-~+*:.|#01") == std::string::npos && scan[k] == 0)
                scan[k] = t.box.H;
        ASSERT_GT(scan[k], 0);
        // The continue prompt's own pulse takes it down to nothing at its low.
        for (const ui::LayoutFinding& f : check.Report())
            if (f.What != ui::LayoutFinding::Contrast || !f.Text.ends_with("CONTINUE"))
                ADD_FAILURE() << ui::LayoutFindingKindName(f.What) << " \"" << f.Text << "\" against \"" << f.Other
                              << "\"";
    }
    EXPECT_GE(scan[1], 1.5 * scan[0] - 0.5);
}

// Above 100 % the objectives' heading, each of their rows and the continue
// prompt keep at least their 100 % gap to the line above as the lines grow,
// in the reference window and a small one, and the prompt stays on the screen.
TEST_F(AriaOverlayDraw, ObjectiveRowsKeepTheirGapsAtUIScale150) {
    show("intro_3", longText, 10);
    const std::span<const std::string> lines = drawer.objectiveLines(enc.scene);
    ASSERT_GE(lines.size(), 2u);
    for (const double window : {1.0, 2.0 / 3}) {
        SCOPED_TRACE(::testing::Message() << "window " << window);
        const hud::testing::scopedWindowScale windowed{window};
        auto gaps = [&](int percent) {
            const hud::testing::scopedUIScale scaled{percent};
            ui::LayoutCheck check{ui::LayoutCheck::Player};
            {
                const hud::testing::scopedLayoutCheck checking{check};
                check.BeginFrame(W, H, 1, window);
                frame([&] { drawer.drawAriaOverlay(target.get(), enc.scene); });
                check.EndFrame();
            }
            std::vector<std::string_view> order{"OBJECTIVE:"};
            for (const std::string& l : lines) order.push_back(l);
            order.push_back("[CLICK / ENTER / SPACE] CONTINUE");
            std::vector<ui::LayoutRect> boxes;
            for (std::string_view want : order)
                for (const auto& t : check.Texts())
                    if (t.text == want) {
                        boxes.push_back(t.box);
                        break;
                    }
            EXPECT_EQ(boxes.size(), order.size()) << percent << " %: a line not drawn";
            if (!boxes.empty()) {
                EXPECT_LE(boxes.back().Y + boxes.back().H, H) << percent << " %: the prompt runs off the screen";
            }
            std::vector<double> g;
            for (size_t i = 1; i < boxes.size(); ++i) g.push_back(boxes[i].Y - (boxes[i - 1].Y + boxes[i - 1].H));
            return g;
        };
        const auto at100 = gaps(100), at150 = gaps(150);
        ASSERT_EQ(at100.size(), at150.size());
        // The rows stand on whole pixels: a pixel of rounding either way.
        for (size_t i = 0; i < at100.size(); ++i) {
            EXPECT_GE(at150[i], at100[i] - 1) << "line " << i + 1 << " crowds the one above";
        }
    }
}

// A new transmission's scan line flickers from its own start, however long
// the one before it was shown.
TEST_F(AriaOverlayDraw, TheNextTransmissionsScanLineFlickersFromItsStart) {
    const auto scanAt = [&](double t) {
        aria().overlayTimer = t;
        ui::LayoutCheck check{ui::LayoutCheck::Player};
        const hud::testing::scopedLayoutCheck checking{check};
        check.BeginFrame(W, H, 1);
        frame([&] { drawer.drawAriaOverlay(target.get(), enc.scene); });
        check.EndFrame();
        for (const auto& r : check.Texts())
            if (r.text.size() > 20 && r.text.find_first_not_of("=-~+*:.|#01") == std::string::npos) return r.text;
        return std::string();
    };
    show("intro_3", longText, 10);
    ASSERT_FALSE(scanAt(10).empty());
    show("intro_4", longText, 0.2);
    std::vector<std::string> lines;
    for (const double t : {0.2, 0.3, 0.4, 0.5}) lines.push_back(scanAt(t));
    ASSERT_FALSE(lines[0].empty());
    EXPECT_NE(std::count(lines.begin(), lines.end(), lines[0]), std::ptrdiff_t(lines.size()))
        << "the scan line stood still";
}

// The objective lines stand aside while the missile lesson or a tower
// showcase runs, whatever the transmission's id.
TEST_F(AriaOverlayDraw, NoObjectivesDuringTheMissileLessonOrAShowcase) {
    show("intro_3", longText, 10);
    ASSERT_FALSE(drawer.objectiveLines(enc.scene).empty());
    sceneARIAState& run = SceneDoor::ariaRun(enc.scene);
    run.missileTutorial.active = true;
    EXPECT_TRUE(drawer.objectiveLines(enc.scene).empty()) << "missile lesson";
    run.missileTutorial.active = false;
    run.towerShowcase.step = 3;
    EXPECT_TRUE(drawer.objectiveLines(enc.scene).empty()) << "tower showcase";
    run.towerShowcase.step = 0;
    EXPECT_FALSE(drawer.objectiveLines(enc.scene).empty());
}

TEST_F(AriaOverlayDraw, CompactBarkDuringAFight) {
    SceneDoor::waves(enc.scene).waveMgr.isActive = true;
    show("boss_helix7_mid", "Shield harmonics rising. Hit it before the next pulse.", 10);
    ASSERT_TRUE(usesCompactAriaBark(enc.scene));
    frame([&] {
        drawer.drawAriaOverlay(target.get(), enc.scene);
        drawer.drawPortraits(target.get(), enc.scene);
    });
    EXPECT_TRUE(drawer.BarkContains(enc.scene, 1142, 770));  // the border counts
    EXPECT_FALSE(drawer.BarkContains(enc.scene, 1141, 770));
    rendertesting::golden::expectGolden(HW_GOLDEN_DIR, "aria_bark", pixels(1100, 740, 820, 280), 820, 280);
}

TEST_F(AriaOverlayDraw, BriefingHeroCarousel) {
    ariaState& a = aria();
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
    EXPECT_EQ(drawer.BriefingHeroPress(enc.scene, 900, 300), heroPressNone);
    a.heroCarouselAnim = 0.5;  // sliding: no browsing
    EXPECT_EQ(drawer.BriefingHeroPress(enc.scene, 670, 100), heroPressNone);
}

// A centre card too short for its body draws no body: its clipped view is
// then the whole image, where the quote and the figures would run past the card.
TEST_F(AriaOverlayDraw, ACentreCardWithNoRoomForItsBodyDrawsNone) {
    ariaState& a = aria();
    a.briefingPhase = 1;
    a.heroCarouselIndex = 0;
    SceneDoor::shell(enc.scene).state = StateBriefing;
    drawer.in.metrics.screenW = 1920, drawer.in.metrics.screenH = 300;
    ASSERT_LT(heroCarouselCenterCard(drawer.in.metrics).H, 200);
    ui::LayoutCheck check{ui::LayoutCheck::Player};
    {
        const hud::testing::scopedLayoutCheck checking{check};
        check.BeginFrame(W, H, 1);
        frame([&] { drawer.drawBriefingScreen(target.get(), enc.scene); });
        check.EndFrame();
    }
    for (const auto& t : check.Texts())
        EXPECT_TRUE(t.text != "DAMAGE" && t.text != "UNIQUE MECHANIC") << t.text << " drawn at y " << t.box.Y;
}

// At 150 % the side cards' titles stay inside their cards and each of the
// centre card's values stands past its grown label.
TEST_F(AriaOverlayDraw, BriefingHeroCarouselAtUIScale150KeepsTitlesInAndValuesApart) {
    const hud::testing::scopedUIScale scaled{150};
    ariaState& a = aria();
    a.briefingPhase = 1;
    a.heroCarouselIndex = 0;
    SceneDoor::shell(enc.scene).state = StateBriefing;
    ui::LayoutCheck check{ui::LayoutCheck::Player};
    {
        const hud::testing::scopedLayoutCheck checking{check};
        check.BeginFrame(W, H, 1);
        frame([&] { drawer.drawBriefingScreen(target.get(), enc.scene); });
        check.EndFrame();
    }
    int shown = 0;
    for (const auto& t : check.Texts()) shown += t.text == "The Maelstrom" || t.text == "SPLASH";
    EXPECT_EQ(shown, 2);
    // PREV and NEXT stand wider than their 40-wide buttons at every scale.
    for (const ui::LayoutFinding& f : check.Report())
        if (f.What == ui::LayoutFinding::Overlap || (f.What == ui::LayoutFinding::Overflow && f.Text != "PREV" && f.Text != "NEXT"))
            ADD_FAILURE() << ui::LayoutFindingKindName(f.What) << " \"" << f.Text << "\" against \"" << f.Other << "\"";
}

TEST_F(AriaOverlayDraw, BriefingReadingDrawsTheText) {
    ariaState& a = aria();
    a.briefingText = std::string(longText);
    splitBriefingWordsWithEnds(a.briefingWords, &a.briefingWordEnds, a.briefingText);
    a.briefingWordIdx = 9;
    a.briefingPhase = 0;
    SceneDoor::shell(enc.scene).state = StateBriefing;
    frame([&] {
        drawer.drawBriefingScreen(target.get(), enc.scene);
        drawer.drawPortraits(target.get(), enc.scene);
    });
    EXPECT_EQ(drawer.briefingPortraitX, 60);
    EXPECT_TRUE(drawer.briefingOverlayVisible) << "the next frame's start clears it, not the overlay pass";
}

// A co-op seat that finished reading waits for its partner: the words pulse
// as the other prompts do, fading out at the pulse's lowest.
TEST_F(AriaOverlayDraw, TheWaitForThePartnerPulsesLikeThePrompts) {
    enc.scene.OnExit();
    enc.scene.SetMode(ModeCoop);
    enc.scene.SetLevel(1);
    enc.scene.OnEnter();
    ASSERT_EQ(SceneDoor::shell(enc.scene).state, StateBriefing);
    aria().briefingPhase = 0;
    aria().briefingDone = true;
    coopRoom(enc.scene).runtime().BriefingReadyMask = 1;
    ASSERT_TRUE(briefingAwaitsPartner(enc.scene));
    const briefingLayout l = currentBriefingLayout(drawer.in.metrics);
    auto brightest = [&](double time) {
        drawer.in.time = time;
        frame([&] { drawer.drawBriefingScreen(target.get(), enc.scene); });
        const auto px = pixels(int(l.centerX) - 150, int(l.footerTop) - 22, 300, 30);
        int most = 0;
        for (size_t i = 0; i < px.size(); i += 4) most = std::max(most, int(px[i + 1]));
        return most;
    };
    const double peak = 3.14159265358979 / 2 / 2.5, trough = 3 * 3.14159265358979 / 2 / 2.5;
    const int high = brightest(peak), low = brightest(trough);
    EXPECT_GT(high, 150);
    EXPECT_LT(low, high / 8) << "the words fade out at the pulse's lowest";
}

TEST_F(AriaOverlayDraw, DrawingAllocatesNothingAfterWarmUp) {
    show("intro_3", longText, 0.4);  // mid-reveal: caret and visible layout
    auto all = [&] {
        drawer.drawAriaOverlay(target.get(), enc.scene);
        drawer.drawPortraits(target.get(), enc.scene);
    };
    frame(all);
    frame(all);
    aria().overlayTimer += 1.0 / 60;
    frame(all);
    EXPECT_EQ(drawAllocs, 0u);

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
    bool MouseJustPressed() override { return std::exchange(click, false); }
    std::pair<double, double> PointerPosition() override { return {x, y}; }
};

TEST_F(AriaOverlayDraw, BarkCountsOnlyClicksOnItsPanel) {
    clickInput in;
    enc.scene.SetInput(&in);
    SceneDoor::waves(enc.scene).waveMgr.isActive = true;
    show("boss_helix7_mid", "Shield harmonics rising. Hit it before the next pulse.", 0);
    ASSERT_TRUE(usesCompactAriaBark(enc.scene));
    in.click = true, in.x = 1141, in.y = 800;  // one pixel left of the panel
    updateAriaOverlay(enc.scene, 1.0 / 60);
    EXPECT_EQ(aria().overlayWordIdx, 0);
    EXPECT_FALSE(aria().compactInputUsed);
    in.click = true, in.x = 1142, in.y = 770;  // its corner
    updateAriaOverlay(enc.scene, 1.0 / 60);
    EXPECT_EQ(aria().overlayWordIdx, int64_t(aria().overlayWords.size()));
    EXPECT_TRUE(aria().compactInputUsed);
    enc.scene.SetInput(nullptr);
}

// A confirm or a click scripted for the next update only.
class pressInput final : public InputView {
public:
    bool click = false, confirm = false;
    double x = 0, y = 0;
    bool Focused() override { return true; }
    bool ActionPressed(std::string_view a) override { return a == "confirm" && std::exchange(confirm, false); }
    bool MouseJustPressed() override { return std::exchange(click, false); }
    std::pair<double, double> PointerPosition() override { return {x, y}; }
};

// The pause menu's modal drawn over a bark that goes on in play (a co-op
// seat's menu while its pause is being asked): the pointer on the bark lights
// nothing up, and neither its click nor the confirm key reaches it. Without
// the menu the bark answers all three.
TEST_F(AriaOverlayDraw, BarkUnderThePauseMenuTakesNoHoverAndNoPress) {
    ui::PointerClaims claims;
    enc.scene.SetPointerClaims(&claims);
    pressInput in;
    enc.scene.SetInput(&in);
    SceneDoor::waves(enc.scene).waveMgr.isActive = true;
    show("boss_helix7_mid", "Shield harmonics rising. Hit it before the next pulse.", 10);
    ASSERT_TRUE(usesCompactAriaBark(enc.scene));
    const std::pair<double, double> onBark{1300, 800}, away{-1, -1};
    ASSERT_TRUE(drawer.BarkContains(enc.scene, onBark.first, onBark.second));
    const auto barkWith = [&](std::pair<double, double> p) {
        drawer.in.pointerX = p.first, drawer.in.pointerY = p.second;
        frame([&] { drawer.drawAriaOverlay(target.get(), enc.scene); });
        return pixels(1100, 740, 820, 280);
    };
    const auto shown = [&](bool menu) {
        claims.BeginFrame();
        if (menu) ui::TakePointerModal(&claims, &SceneDoor::presentation(enc.scene).pause);
        claims.EndFrame();
    };
    const auto pressed = [&](bool click) {
        in.x = onBark.first, in.y = onBark.second;
        (click ? in.click : in.confirm) = true;
        updateAriaOverlay(enc.scene, 1.0 / 60);
        return std::exchange(aria().compactInputUsed, false);
    };

    shown(true);
    EXPECT_EQ(barkWith(onBark), barkWith(away));
    EXPECT_FALSE(pressed(true));
    EXPECT_FALSE(pressed(false));
    EXPECT_EQ(aria().overlayFadeTimer, 0);

    shown(false);
    EXPECT_NE(barkWith(onBark), barkWith(away));
    EXPECT_TRUE(pressed(false));
    EXPECT_GT(aria().overlayFadeTimer, 0);
    enc.scene.SetInput(nullptr);
    enc.scene.SetPointerClaims(nullptr);
}

}  // namespace
}  // namespace hw::gameplay::ariadraw
