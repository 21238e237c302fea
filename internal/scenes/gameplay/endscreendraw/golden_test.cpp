#include <gtest/gtest.h>

#include <numbers>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fork/drovik/internal/gltest/gltest.hpp"
#include "internal/core/testing/alloc_counter.hpp"
#include "internal/data/challenges.hpp"
#include "internal/data/towers.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/draw/shape_cache.hpp"
#include "internal/render/testing/golden.hpp"
#include "internal/render/testing/crisp_frame.hpp"
#include "internal/scenes/gameplay/coop/room.hpp"
#include "internal/scenes/gameplay/endscreendraw/draw.hpp"
#include "internal/scenes/gameplay/endscreen/format.hpp"
#include "internal/scenes/gameplay/endscreen/pause_pages.hpp"
#include "internal/scenes/gameplay/endscreen/room.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/parts/end_rows.hpp"
#include "internal/scenes/gameplay/parts/layout.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/render/frame.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/endscreendraw/kit.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/layout_check.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/vave.hpp"
#include "internal/scenes/gameplay/hud/scales_test.hpp"

// The pause menu over a running level 1 and every tab of the end screen of a
// won level 1, drawn on Mesa at the desktop size and compared with golden
// pictures; HW_UPDATE_GOLDEN=1 rewrites them.

namespace hw::gameplay::endscreen {
namespace {

constexpr int W = 1920, H = 1080;

class EndScreenGolden : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        auto& s = drovik::testgl::start();
        if (!s.failure.empty()) return;
        shapes::InitRuntimePrimitives();
        if (!shapes::shapeCache()) shapes::InitShapeCacheWithQuality(2);
    }
    void SetUp() override {
        auto& s = drovik::testgl::start();
        if (!s.failure.empty()) GTEST_SKIP() << s.failure;
        scene = drovik::NewImage(W, H);
        layer = drovik::NewImage(W, H);
        finalImg = drovik::NewImage(W, H);
        ui::PrepareCrispUIResources(layer.get());
        SceneDoor::dev(enc.scene).skipTowerShowcase = SceneDoor::ariaRun(enc.scene).aria.mcpSkipBriefing = true;
        enc.enterCampaign(1, 11, 1, 1);
        const auto* hero = data::GetTower("hero_overture");
        const auto* pulse = data::GetTower("pulse");
        ASSERT_NE(placeTowerCore(enc.scene, hero, 0, 670, 400), nullptr);
        for (auto [x, y] : {std::pair{420.0, 440.0}, {1020, 500}, {1370, 500}, {670, 330}, {670, 560}, {1020, 560}})
            ASSERT_NE(placeTowerCore(enc.scene, pulse, 0, x, y), nullptr);
        battlefield.prepareEncounter(enc.scene.world());
    }
    void playToVictory() {
        // The level's time is its play time, the same run to run; the
        // victory takes the towers' DPS from it.
        for (int i = 0; i < 60 * 60 * 10 && enc.scene.State() != StateVictory; ++i)
            ASSERT_TRUE(enc.scene.Update().has_value());
        ASSERT_EQ(enc.scene.State(), StateVictory);
        buildEndScreenTextCache(enc.scene);
    }
    // The victory as the end of tutorial challenge c1a.
    void playChallengeToVictory() {
        playToVictory();
        if (HasFatalFailure()) return;
        SceneDoor::world(enc.scene).gameMode = ModeChallenge;
        auto& challenge = SceneDoor::modes(enc.scene).challenge;
        challenge.def = data::GetChallenge("c1a");
        ASSERT_TRUE(challenge.def.has_value());
        buildEndScreenTextCache(enc.scene);
    }
    void frame(const std::function<void()>& overlay) {
        ASSERT_TRUE(drovik::testgl::frame([&] {
            rendertesting::composeCrispFrame(scene.get(), layer.get(), finalImg.get(), {0x0505, 0x0808, 0x1010, 0xffff}, [&] {
                battlefield.drawProductionFrame(scene.get(), enc.scene.world(), enc.scene.presentation(), {});
                allocs.Reset();
                overlay();
                overlayAllocs = allocs.Count();
            });
        }));
    }
    // One frame under the player's checks, the window's scale given to the
    // check (0: the real window).
    void checkedFrame(ui::LayoutCheck& check, double window, const std::function<void()>& overlay) {
        const hud::testing::scopedLayoutCheck checking{check};
        check.BeginFrame(W, H, 1, window);
        frame(overlay);
        check.EndFrame();
    }
    // A pause menu page opened as a player opens it, drawn under check, then closed.
    void checkedPausePage(ui::LayoutCheck& check, double window, int item) {
        EXPECT_TRUE(pauseAndOpenMenu(enc.scene));
        activatePauseMenuItem(enc.scene, item);
        SceneDoor::presentation(enc.scene).uiAnim.pauseMenuAnim = 1;
        checkedFrame(check, window, [&] { drawer.drawPauseMenu(scene.get(), enc.scene); });
        dismissPauseMenu(enc.scene);
    }
    void checkedEndScreen(ui::LayoutCheck& check, double window) {
        checkedFrame(check, window, [&] { drawer.drawForScene(scene.get(), enc.scene); });
    }
    void expectGolden(const std::string& name) {
        auto px = drovik::testgl::pixels(finalImg.get());
        for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;  // the frame is opaque on screen
        rendertesting::golden::expectGolden(HW_GOLDEN_DIR, name, px, W, H);
    }

    headlessEncounter enc;
    render::battlefieldRenderer battlefield;
    endScreenDrawer drawer;
    std::unique_ptr<drovik::Image> scene, layer, finalImg;
    hw::testing::AllocationCounter allocs;
    uint64_t overlayAllocs = 0;
};

// A header chip's stack: its starts where they fit; a short box gives up
// label sizes before value sizes until the pair fits; a tiny one takes the
// label to its floor. The pair stays centred in the box.
TEST_F(EndScreenGolden, TheMetricStackShrinksTheLabelFirst) {
    const double full = 3 + ui::TextHeight(10) + 1.35 * 20 + 10;  // gap, texts, insets
    for (const double h : {full + 20, full - 4, 12.0}) {
        SCOPED_TRACE(h);
        const endScreenRect r{100, 50, 200, h};
        const kit::metricStack m = kit::computeEndScreenMetricStack("SCORE", "853", r, 8, 5, 3, 10, 7, 20, 8);
        const double stack = 3 + ui::TextHeight(m.labelSize) + 1.35 * m.valueSize;
        if (h > full) {
            EXPECT_EQ(m.labelSize, 10);
            EXPECT_EQ(m.valueSize, 20);
        } else if (h > 20) {
            EXPECT_LT(m.labelSize, 10);
            EXPECT_LE(stack, h - 10) << "the pair fits once shrunk";
            EXPECT_GE(10 - m.labelSize, 20 - m.valueSize) << "the label gives up first";
        } else {
            EXPECT_EQ(m.labelSize, 7);
        }
        EXPECT_NEAR(m.labelY, r.y + (r.h - stack) / 2, 1e-9);
        EXPECT_NEAR(m.valueY, m.labelY + ui::TextHeight(m.labelSize) + 3, 1e-9);
        EXPECT_NEAR(m.labelX, r.x + (r.w - ui::MeasureText("SCORE", m.labelSize).first) / 2, 1e-9);
    }
}

// The phone's header chips are narrower: 132 wide with their gaps of 10.
TEST_F(EndScreenGolden, ThePhonesHeaderChipsAreCompact) {
    SceneDoor::shell(enc.scene).state = StateVictory;
    buildEndScreenTextCache(enc.scene);
    SceneDoor::endOfLevelRun(enc.scene).endScreen.tabs.initialized = true;
    auto pitch = [&] {
        ui::LayoutCheck check{ui::LayoutCheck::Player};
        checkedEndScreen(check, 1);
        double score = -1, waves = -1;
        for (const auto& t : check.Texts()) {
            if (t.text == "SCORE") score = t.box.X + t.box.W / 2;
            if (t.text == "WAVES") waves = t.box.X + t.box.W / 2;
        }
        EXPECT_GE(score, 0);
        EXPECT_GE(waves, 0);
        return waves - score;
    };
    EXPECT_NEAR(pitch(), 162, 1);
    SceneDoor::host(enc.scene).screenClass = game::ScreenClassPhone;
    EXPECT_NEAR(pitch(), 142, 1);
}

// On the phone the next-stage preview is compact: a smaller title, and the
// stage's name wrapped in UI text across the card instead of a heading.
TEST_F(EndScreenGolden, ThePhonesNextStagePreviewIsCompact) {
    SceneDoor::shell(enc.scene).state = StateVictory;
    buildEndScreenTextCache(enc.scene);
    SceneDoor::endOfLevelRun(enc.scene).endScreen.tabs.initialized = true;
    const std::string name(endScreenText(enc.scene, "preview_name"));
    ASSERT_FALSE(name.empty());
    struct seen {
        double titleH = -1;
        bool nameHeading = false, nameSeen = false;
    };
    auto look = [&] {
        ui::LayoutCheck check{ui::LayoutCheck::Player};
        checkedEndScreen(check, 1);
        seen got;
        for (const auto& t : check.Texts()) {
            if (t.text == "NEXT STAGE") got.titleH = t.box.H;
            if (!got.nameSeen && name.starts_with(t.text) && t.text.size() >= 5) got.nameSeen = true, got.nameHeading = t.heading;
        }
        return got;
    };
    const seen desk = look();
    SceneDoor::host(enc.scene).screenClass = game::ScreenClassPhone;
    const seen phone = look();
    SceneDoor::host(enc.scene).screenClass = game::ScreenClassDesktop;
    ASSERT_GT(desk.titleH, 0);
    ASSERT_GT(phone.titleH, 0);
    EXPECT_LT(phone.titleH, desk.titleH);
    ASSERT_TRUE(desk.nameSeen && phone.nameSeen);
    EXPECT_TRUE(desk.nameHeading);
    EXPECT_FALSE(phone.nameHeading) << "wrapped UI text";
}

TEST_F(EndScreenGolden, PauseMenuAndItsAllocations) {
    for (int i = 0; i < 600; ++i) ASSERT_TRUE(enc.scene.Update().has_value());
    ui::BeginEncounterTextPreparation();
    prewarmPauseMenuText();
    ASSERT_TRUE(pauseAndOpenMenu(enc.scene));
    SceneDoor::presentation(enc.scene).uiAnim.pauseMenuAnim = 1;
    SceneDoor::presentation(enc.scene).pause.selected = 4;
    auto draw = [&] { drawer.drawPauseMenu(scene.get(), enc.scene); };
    frame(draw);
    frame(draw);
    EXPECT_EQ(overlayAllocs, 0u);
    expectGolden("pause_menu");
}

// In a short window the item list scrolls: a row partly above the body is
// cut at the body's edge, the panel's face showing above it.
TEST_F(EndScreenGolden, PauseMenuRowsAreClippedToTheBody) {
    struct shortScreen final : InputView {
        bool Focused() override { return true; }
        bool ActionPressed(std::string_view) override { return false; }
        std::pair<double, double> PointerPosition() override { return {-100, -100}; }
        layoutMetrics Layout() override {
            layoutMetrics m;
            m.screenH = 400;
            return m;
        }
    } in;
    enc.scene.SetInput(&in);
    ASSERT_TRUE(pauseAndOpenMenu(enc.scene));
    SceneDoor::presentation(enc.scene).uiAnim.pauseMenuAnim = 1;
    const pauseListLayout l = currentPauseMenuLayout(enc.scene);
    ASSERT_GT(l.maxScroll(), 31);
    SceneDoor::presentation(enc.scene).pause.scroll.offset = 31;
    frame([&] { drawer.drawPauseMenu(scene.get(), enc.scene); });
    const auto px = drovik::testgl::pixels(finalImg.get());
    auto at = [&](double x, double y) {
        const size_t i = (size_t(y) * size_t(W) + size_t(x)) * 4;
        return std::array<int, 3>{px[i], px[i + 1], px[i + 2]};
    };
    const double y = l.body.y - 10;
    const auto face = at(l.panel.x + 10, y), above = at(l.body.x + l.body.w / 2, y);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(above[size_t(k)], face[size_t(k)], 6) << "a row is drawn above the body";
    dismissPauseMenu(enc.scene);
    enc.scene.SetInput(nullptr);
}

// Each page of the pause menu, opened from the list; its second frame allocates nothing.
TEST_F(EndScreenGolden, PausePages) {
    for (int i = 0; i < 600; ++i) ASSERT_TRUE(enc.scene.Update().has_value());
    ui::BeginEncounterTextPreparation();
    prewarmPauseMenuText();
    // A fixed time: the page reads the wall clock while the level runs.
    SceneDoor::endOfLevelRun(enc.scene).levelElapsedTime = std::chrono::seconds(75);
    struct Case { const char* name; int item; int selected; };
    const Case cases[] = {{"pause_settings", 1, 3}, {"pause_stats", 2, 0}, {"pause_controls", 3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(pauseAndOpenMenu(enc.scene));
        activatePauseMenuItem(enc.scene, c.item);
        SceneDoor::presentation(enc.scene).uiAnim.pauseMenuAnim = 1;
        SceneDoor::presentation(enc.scene).pause.selected = c.selected;
        auto draw = [&] { drawer.drawPauseMenu(scene.get(), enc.scene); };
        frame(draw);
        frame(draw);
        EXPECT_EQ(overlayAllocs, 0u);
        expectGolden(c.name);
        dismissPauseMenu(enc.scene);
    }
}

// At UI scale 150 % the telemetry's meta line, the controls' subtitle and
// banner text and the next stage's name stay clear of the titles above them.
TEST_F(EndScreenGolden, PagesAtUIScale150KeepTheirTextApart) {
    const hud::testing::scopedUIScale scaled{150};
    auto checked = [&](const char* name, const std::function<void()>& draw) {
        ui::LayoutCheck check{ui::LayoutCheck::Player};
        checkedFrame(check, 0, draw);
        for (const ui::LayoutFinding& f : check.Report())
            ADD_FAILURE() << name << ": " << ui::LayoutFindingKindName(f.What) << " \"" << f.Text << "\" against \""
                          << f.Other << "\"";
        expectGolden(name);
    };
    for (int i = 0; i < 600; ++i) ASSERT_TRUE(enc.scene.Update().has_value());
    SceneDoor::endOfLevelRun(enc.scene).levelElapsedTime = std::chrono::seconds(75);
    for (auto [name, item] : {std::pair{"pause_stats_150", 2}, {"pause_controls_150", 3}}) {
        ASSERT_TRUE(pauseAndOpenMenu(enc.scene));
        activatePauseMenuItem(enc.scene, item);
        SceneDoor::presentation(enc.scene).uiAnim.pauseMenuAnim = 1;
        checked(name, [&] { drawer.drawPauseMenu(scene.get(), enc.scene); });
        dismissPauseMenu(enc.scene);
    }
    playToVictory();
    if (HasFatalFailure()) return;
    SceneDoor::endOfLevelRun(enc.scene).endScreen.tabs.initialized = true;
    SceneDoor::endOfLevelRun(enc.scene).endScreen.tabs.activeTab = endTabOverview;
    checked("end_overview_150", [&] { drawer.drawForScene(scene.get(), enc.scene); });
    // The ledgers' titles clear of their dividers, each row's two lines inside it.
    SceneDoor::endOfLevelRun(enc.scene).endScreen.tabs.activeTab = endTabTowers;
    checked("end_towers_150", [&] { drawer.drawForScene(scene.get(), enc.scene); });
    // The TIMELINE ledger widens with the scale: its title and rows' lines whole.
    SceneDoor::endOfLevelRun(enc.scene).endScreen.tabs.activeTab = endTabTimeline;
    checked("end_timeline_150", [&] { drawer.drawForScene(scene.get(), enc.scene); });
}

// Above 100 % the telemetry's meta line and the controls' subtitle keep at
// least their 100 % gap under the grown page titles, in the small window and
// the reference one.
TEST_F(EndScreenGolden, PageTitlesKeepTheLineUnderThemAtItsGap) {
    for (int i = 0; i < 600; ++i) ASSERT_TRUE(enc.scene.Update().has_value());
    struct Page {
        int item;
        std::string_view title, line;  // the line: its start
    };
    const Page pages[] = {{2, "RUN TELEMETRY", "LEVEL 1"}, {3, "CONTROLS", "DESKTOP COMMAND REFERENCE"}};
    for (const double window : {2.0 / 3, 1.0}) {
        const hud::testing::scopedWindowScale scaled{window};
        for (const Page& page : pages) {
            SCOPED_TRACE(::testing::Message() << page.title << " at window " << window);
            auto gap = [&](int percent) {
                const hud::testing::scopedUIScale ui{percent};
                ui::LayoutCheck check{ui::LayoutCheck::Player};
                checkedPausePage(check, window, page.item);
                const ui::LayoutRect* t = nullptr;
                const ui::LayoutRect* l = nullptr;
                for (const auto& r : check.Texts()) {
                    if (r.text == page.title && r.heading) t = &r.box;
                    if (r.text.starts_with(page.line)) l = &r.box;
                }
                EXPECT_TRUE(t != nullptr && l != nullptr) << "not drawn at " << percent;
                return t != nullptr && l != nullptr ? l->Y - (t->Y + t->H) : 0.0;
            };
            const double at100 = gap(100), at150 = gap(150);
            EXPECT_GT(at100, 0);
            EXPECT_GE(at150, at100 - 0.5);
        }
    }
}

// Above 100 % the telemetry's sections deepen for their grown rows as far as
// the body holds them: each row stands clear of the next by at least half its
// 100 % gap, in both rows of sections, in the small window and the reference
// one.
TEST_F(EndScreenGolden, TelemetryRowsKeepTheirLeadingAbove100) {
    for (int i = 0; i < 600; ++i) ASSERT_TRUE(enc.scene.Update().has_value());
    const std::pair<std::string_view, std::string_view> rows[] = {{"ENEMIES KILLED", "ACTIVE ENEMIES"},
                                                                  {"CURRENT CURRENCY", "STARTING CURRENCY"},
                                                                  {"SCORE MULTIPLIER", "ACTIVE TIME BONUS"},
                                                                  {"UPGRADES", "ARIA ABILITIES USED"}};
    for (const double window : {2.0 / 3, 1.0}) {
        const hud::testing::scopedWindowScale scaled{window};
        auto gaps = [&](int percent) {
            const hud::testing::scopedUIScale ui{percent};
            ui::LayoutCheck check{ui::LayoutCheck::Player};
            checkedPausePage(check, window, 2);
            std::vector<double> out;
            for (const auto& [upper, lower] : rows) {
                const ui::LayoutRect* a = nullptr;
                const ui::LayoutRect* b = nullptr;
                for (const auto& r : check.Texts()) {
                    if (r.text == upper) a = &r.box;
                    if (r.text == lower) b = &r.box;
                }
                EXPECT_TRUE(a != nullptr && b != nullptr) << upper << " or " << lower << " not drawn at " << percent;
                out.push_back(a != nullptr && b != nullptr ? b->Y - (a->Y + a->H) : 0.0);
            }
            return out;
        };
        const auto at100 = gaps(100), at150 = gaps(150);
        for (size_t i = 0; i < at100.size(); ++i) {
            SCOPED_TRACE(::testing::Message() << rows[i].first << " at window " << window);
            EXPECT_GT(at100[i], 0);
            EXPECT_GE(at150[i], at100[i] / 2);
        }
    }
}

// The telemetry's INCOME row reads this wave's and the last wave's income
// also when the frame's text arena is full and the joined text is a copy of
// its own.
TEST_F(EndScreenGolden, TheIncomeRowReadsItsTextWithTheArenaFull) {
    for (int i = 0; i < 600; ++i) ASSERT_TRUE(enc.scene.Update().has_value());
    auto& income = SceneDoor::world(enc.scene).waveIncome;
    income.currentWaveIncome = 123456789012, income.lastWaveIncome = 987654321098;
    std::string now, last;
    pauseStatsCurrency(now, income.currentWaveIncome);
    pauseStatsCurrency(last, income.lastWaveIncome);
    const std::string want = now + " / " + last;
    ui::LayoutCheck check{ui::LayoutCheck::Player};
    const hud::testing::scopedLayoutCheck checking{check};
    EXPECT_TRUE(pauseAndOpenMenu(enc.scene));
    activatePauseMenuItem(enc.scene, 2);
    SceneDoor::presentation(enc.scene).uiAnim.pauseMenuAnim = 1;
    check.BeginFrame(W, H, 1, 0);
    frame([&] {
        (void)ui::FrameString(std::string(ui::frameArenaBytes, ' '));  // the arena has no room left
        drawer.drawPauseMenu(scene.get(), enc.scene);
    });
    check.EndFrame();
    dismissPauseMenu(enc.scene);
    bool found = false;
    for (const auto& t : check.Texts()) found = found || t.text == want;
    EXPECT_TRUE(found) << want << " not drawn";
}

// A control under the pointer is drawn pressed while the left button is
// held: the pause menu's rows, the telemetry's back button, the end screen's
// tabs and its buttons each look other than merely hovered.
TEST_F(EndScreenGolden, AHoveredControlIsDrawnPressedWhileTheButtonIsHeld) {
    struct heldPointer final : ui::Pointer {
        double x = 0, y = 0;
        bool held = false;
        std::pair<double, double> LiveCursorPosition() const override { return {x, y}; }
        bool IsMouseButtonPressed(int b) const override { return b == 0 && held; }
    } pointer;
    ui::SetPointer(&pointer);
    // The pixels of the control's rectangle, hovered, without and with the button held.
    const auto differs = [&](endScreenRect r, const std::function<void()>& draw) {
        pointer.x = r.x + r.w / 2, pointer.y = r.y + r.h / 2;
        const auto region = [&] {
            std::vector<uint8_t> out;
            const auto px = drovik::testgl::pixels(finalImg.get());
            for (int y = int(r.y) + 2; y < int(r.y + r.h) - 2; ++y)
                for (int x = int(r.x) + 2; x < int(r.x + r.w) - 2; ++x)
                    for (int c = 0; c < 3; ++c) out.push_back(px[(size_t(y) * W + size_t(x)) * 4 + size_t(c)]);
            return out;
        };
        pointer.held = false;
        frame(draw);
        const auto hovered = region();
        pointer.held = true;
        frame(draw);
        const auto pressed = region();
        pointer.held = false;
        return hovered != pressed;
    };
    for (int i = 0; i < 60; ++i) ASSERT_TRUE(enc.scene.Update().has_value());
    ASSERT_TRUE(pauseAndOpenMenu(enc.scene));
    SceneDoor::presentation(enc.scene).uiAnim.pauseMenuAnim = 1;
    const auto menu = [&] { drawer.drawPauseMenu(scene.get(), enc.scene); };
    EXPECT_TRUE(differs(currentPauseMenuLayout(enc.scene).row(0, 0), menu)) << "a pause menu row";
    activatePauseMenuItem(enc.scene, 2);
    SceneDoor::presentation(enc.scene).uiAnim.pauseMenuAnim = 1;
    const pauseStatsLayout t = currentPauseStatsLayout(layoutMetrics{});
    EXPECT_TRUE(differs({t.backX, t.backY, t.backW, t.backH}, menu)) << "the telemetry's back button";
    dismissPauseMenu(enc.scene);
    playToVictory();
    if (HasFatalFailure()) return;
    const auto actions = endScreenAvailableActions(enc.scene);
    const endScreenLayout l = currentEndScreenLayout(endScreenView(enc.scene), int(actions.size()),
                                                     endScreenButtonLabelGrowth(actions), endScreenButtonGlyphLift(actions));
    const auto end = [&] { drawer.drawForScene(scene.get(), enc.scene); };
    for (int i = 0; i < 60; ++i) ASSERT_TRUE(enc.scene.Update().has_value());  // faded in
    const double tabW = l.tabBar.w / double(endScreenVisibleTabs(enc.scene).size());
    EXPECT_TRUE(differs({l.tabBar.x + tabW, l.tabBar.y, tabW, l.tabBar.h}, end)) << "a tab";
    EXPECT_TRUE(differs(l.buttonRects[0], end)) << "a button";
    ui::SetPointer(nullptr);
}

// The controls move as raised controls do: a hovered pause row or end-screen
// tab lifts, and sinks while the button is held over it.
TEST_F(EndScreenGolden, HoveredControlsLiftAndPressedOnesSink) {
    struct heldPointer final : ui::Pointer {
        double x = -100, y = -100;
        bool held = false;
        std::pair<double, double> LiveCursorPosition() const override { return {x, y}; }
        bool IsMouseButtonPressed(int b) const override { return b == 0 && held; }
    } pointer;
    ui::SetPointer(&pointer);
    // The top of the label drawn inside r: away, hovered, and held.
    const auto labelTops = [&](endScreenRect r, const std::function<void()>& draw) {
        std::array<double, 3> tops{};
        for (int k = 0; k < 3; ++k) {
            pointer.x = k == 0 ? -100 : r.x + r.w / 2, pointer.y = k == 0 ? -100 : r.y + r.h / 2;
            pointer.held = k == 2;
            ui::LayoutCheck check{ui::LayoutCheck::Player};
            checkedFrame(check, 1, draw);
            tops[size_t(k)] = -1;
            for (const auto& t : check.Texts())
                if (t.box.X >= r.x && t.box.X + t.box.W <= r.x + r.w && t.box.Y >= r.y - 2 && t.box.Y < r.y + r.h)
                    tops[size_t(k)] = t.box.Y;
        }
        pointer.held = false;
        return tops;
    };
    ASSERT_TRUE(pauseAndOpenMenu(enc.scene));
    SceneDoor::presentation(enc.scene).uiAnim.pauseMenuAnim = 1;
    const auto row = labelTops(currentPauseMenuLayout(enc.scene).row(1, 0),
                               [&] { drawer.drawPauseMenu(scene.get(), enc.scene); });
    dismissPauseMenu(enc.scene);
    SceneDoor::shell(enc.scene).state = StateDefeat;
    buildEndScreenTextCache(enc.scene);
    auto& tabs = SceneDoor::endOfLevelRun(enc.scene).endScreen.tabs;
    tabs.initialized = true;
    tabs.activeTab = endTabOverview;
    const auto actions = endScreenAvailableActions(enc.scene);
    const endScreenLayout l = currentEndScreenLayout(endScreenView(enc.scene), int(actions.size()),
                                                     endScreenButtonLabelGrowth(actions), endScreenButtonGlyphLift(actions));
    const double tabW = l.tabBar.w / double(endScreenVisibleTabs(enc.scene).size());
    const auto tab = labelTops({l.tabBar.x + tabW, l.tabBar.y, tabW, l.tabBar.h},
                               [&] { drawer.drawForScene(scene.get(), enc.scene); });
    ui::SetPointer(nullptr);
    for (const auto& [name, tops] : {std::pair{"pause row", row}, std::pair{"tab", tab}}) {
        SCOPED_TRACE(name);
        ASSERT_GE(tops[0], 0) << "no label drawn";
        EXPECT_LT(tops[1], tops[0]) << "hovered, not lifted";
        EXPECT_GT(tops[2], tops[0]) << "pressed, not sunk";
    }
}

// The focused footer button's frame pulses on the scene clock.
TEST_F(EndScreenGolden, TheFocusedButtonsFrameFollowsTheSceneClock) {
    playToVictory();
    if (HasFatalFailure()) return;
    for (int i = 0; i < 60; ++i) ASSERT_TRUE(enc.scene.Update().has_value());  // faded in
    auto& tabs = SceneDoor::endOfLevelRun(enc.scene).endScreen.tabs;
    tabs.footerFocused = true, tabs.focusedAction = 0;
    const auto actions = endScreenAvailableActions(enc.scene);
    const endScreenLayout l = currentEndScreenLayout(endScreenView(enc.scene), int(actions.size()),
                                                     endScreenButtonLabelGrowth(actions), endScreenButtonGlyphLift(actions));
    const endScreenRect r = l.buttonRects[0];
    const auto at = [&](double time) {
        SceneDoor::world(enc.scene).time = time;
        frame([&] { drawer.drawForScene(scene.get(), enc.scene); });
        std::vector<uint8_t> out;
        const auto all = drovik::testgl::pixels(finalImg.get());
        for (int y = int(r.y) - 5; y < int(r.y + r.h) + 5; ++y)
            for (int x = int(r.x) - 5; x < int(r.x + r.w) + 5; ++x)
                for (int c = 0; c < 3; ++c) out.push_back(all[(size_t(y) * W + size_t(x)) * 4 + size_t(c)]);
        return out;
    };
    EXPECT_NE(at(0), at(std::numbers::pi / 6));
}

// The clipped view of a rectangle given from its far corner (a negative
// width or height) is the same rectangle; one past the image is the image.
TEST_F(EndScreenGolden, TheClippedViewOrdersItsCorners) {
    struct Case {
        const char* name;
        endScreenRect r;
        int x0, y0, x1, y1;
    };
    for (const Case& c : {Case{"plain", {20, 30, 40, 50}, 20, 30, 60, 80}, Case{"negative", {60, 80, -40, -50}, 20, 30, 60, 80},
                          Case{"past the edge", {W - 10.0, -20, 40, 40}, W - 10, 0, W, 20}}) {
        SCOPED_TRACE(c.name);
        drovik::ImageView view;
        drovik::Image* sub = endScreenClipImage(scene.get(), view, c.r);
        ASSERT_NE(sub, scene.get());
        const auto b = sub->Bounds();
        EXPECT_EQ(std::tuple(b.Min.X, b.Min.Y, b.Max.X, b.Max.Y), std::tuple(c.x0, c.y0, c.x1, c.y1));
    }
    drovik::ImageView view;
    EXPECT_EQ(endScreenClipImage(scene.get(), view, {W + 5.0, 10, 20, 20}), scene.get()) << "nothing of it on the image";
}

// A tab or a button is hovered with its left and top edges inside and its
// right and bottom edges outside: the pointer on the far edge lights none.
TEST_F(EndScreenGolden, TheFarEdgesOfATabAndAButtonAreOutside) {
    struct restingPointer final : ui::Pointer {
        double x = -100, y = -100;
        std::pair<double, double> LiveCursorPosition() const override { return {x, y}; }
        bool IsMouseButtonPressed(int) const override { return false; }
    } pointer;
    ui::SetPointer(&pointer);
    playToVictory();
    if (HasFatalFailure()) return;
    for (int i = 0; i < 60; ++i) ASSERT_TRUE(enc.scene.Update().has_value());  // faded in
    const auto actions = endScreenAvailableActions(enc.scene);
    const endScreenLayout l = currentEndScreenLayout(endScreenView(enc.scene), int(actions.size()),
                                                     endScreenButtonLabelGrowth(actions), endScreenButtonGlyphLift(actions));
    const auto region = [&](endScreenRect r, double px, double py) {
        pointer.x = px, pointer.y = py;
        frame([&] { drawer.drawForScene(scene.get(), enc.scene); });
        std::vector<uint8_t> out;
        const auto all = drovik::testgl::pixels(finalImg.get());
        for (int y = int(r.y) + 2; y < int(r.y + r.h) - 2; ++y)
            for (int x = int(r.x) + 2; x < int(r.x + r.w) - 2; ++x)
                for (int c = 0; c < 3; ++c) out.push_back(all[(size_t(y) * W + size_t(x)) * 4 + size_t(c)]);
        return out;
    };
    const double tabW = l.tabBar.w / double(endScreenVisibleTabs(enc.scene).size());
    const endScreenRect lastTab{l.tabBar.x + l.tabBar.w - tabW, l.tabBar.y, tabW, l.tabBar.h};
    const endScreenRect button = l.buttonRects[0];
    for (const auto& [name, r] : {std::pair{"the last tab", lastTab}, std::pair{"a button", button}}) {
        SCOPED_TRACE(name);
        const double right = r.x + r.w, bottom = r.y + r.h;
        ASSERT_EQ(std::floor(right), right);
        ASSERT_EQ(std::floor(bottom), bottom);
        const auto idle = region(r, -100, -100);
        EXPECT_NE(region(r, std::ceil(r.x), std::ceil(r.y)), idle) << "the top left corner is inside";
        EXPECT_EQ(region(r, right, r.y + r.h / 2), idle) << "the right edge";
        EXPECT_EQ(region(r, r.x + r.w / 2, bottom), idle) << "the bottom edge";
    }
    ui::SetPointer(nullptr);
}

// A run that ends with more lives than it began with (lives won back in
// play) has lost none: the overview's LIVES LOST reads 0, not a negative count.
TEST_F(EndScreenGolden, LivesWonBackLoseNone) {
    playToVictory();
    if (HasFatalFailure()) return;
    World& w = SceneDoor::world(enc.scene);
    w.lives = w.startingLives + 3;
    buildEndScreenTextCache(enc.scene);
    ui::LayoutCheck check{ui::LayoutCheck::Player};
    checkedEndScreen(check, 0);
    bool label = false;
    for (const auto& t : check.Texts()) {
        label = label || t.text == "LIVES LOST";
        EXPECT_NE(t.text, "-3");
    }
    EXPECT_TRUE(label);
}

// Above 100 % the TOWER PERFORMANCE rows keep the pitch their box gives them
// at 100 %, grown by their line: with eight tower types listed, every row
// shows at 100 % and each grown name stands clear of the next by its 100 %
// gap, the rows the box has no room for left out, in the small window and the
// reference one.
TEST_F(EndScreenGolden, TowerRankingRowsKeepTheirLeadingAbove100) {
    const char* kinds[] = {"rapid", "splash", "sniper", "missile", "beam", "tesla"};
    for (int i = 0; i < 6; ++i) {
        ASSERT_NE(placeTowerCore(enc.scene, data::GetTower(kinds[i]), 0, 300 + 120 * i, 620), nullptr);
    }
    for (int i = 0; i < 600; ++i) ASSERT_TRUE(enc.scene.Update().has_value());
    for (const double window : {2.0 / 3, 1.0}) {
        SCOPED_TRACE(::testing::Message() << "window " << window);
        const hud::testing::scopedWindowScale scaled{window};
        // The names' boxes, top to bottom: the texts in the column just right of the title's start.
        auto names = [&](int percent) {
            const hud::testing::scopedUIScale ui{percent};
            ui::LayoutCheck check{ui::LayoutCheck::Player};
            checkedPausePage(check, window, 2);
            std::vector<ui::LayoutRect> out;
            const ui::LayoutRect* title = nullptr;
            for (const auto& r : check.Texts()) {
                if (r.text == "TOWER PERFORMANCE" && r.heading) title = &r.box;
                else if (title != nullptr && r.box.Y > title->Y && r.box.X > title->X && r.box.X < title->X + 30)
                    out.push_back(r.box);
            }
            EXPECT_NE(title, nullptr) << "TOWER PERFORMANCE not drawn at " << percent;
            return out;
        };
        auto leastGap = [](const std::vector<ui::LayoutRect>& rows) {
            double g = 1e9;
            for (size_t i = 1; i < rows.size(); ++i) g = std::min(g, rows[i].Y - (rows[i - 1].Y + rows[i - 1].H));
            return g;
        };
        const auto at100 = names(100), at150 = names(150);
        ASSERT_EQ(at100.size(), 8u);
        ASSERT_GE(at150.size(), 2u);
        EXPECT_GT(leastGap(at100), 0);
        // Text tops stand on whole pixels.
        EXPECT_GE(leastGap(at150), leastGap(at100) - 1);
    }
}

// In a 1280x720 window the readable floor lifts the small texts: the key
// captions stay inside their buttons, the enemy icons below their label, and
// the captions, hints and rows with room grow to the reference window's size.
TEST_F(EndScreenGolden, PagesInASmallWindowKeepTheirTextApart) {
    static const double small = 2.0 / 3;
    const hud::testing::scopedWindowScale window{small};
    playToVictory();
    if (HasFatalFailure()) return;
    const std::pair<const char*, endScreenTab> pages[] = {
        {"end_overview_small", endTabOverview}, {"end_towers_small", endTabTowers}, {"end_progress_small", endTabProgress}};
    for (auto [name, tab] : pages) {
        SCOPED_TRACE(name);
        SceneDoor::endOfLevelRun(enc.scene).endScreen.tabs.initialized = true;
        SceneDoor::endOfLevelRun(enc.scene).endScreen.tabs.activeTab = tab;
        ui::LayoutCheck check{ui::LayoutCheck::Player};
        checkedEndScreen(check, small);
        for (const ui::LayoutFinding& f : check.Report())
            ADD_FAILURE() << ui::LayoutFindingKindName(f.What) << " \"" << f.Text << "\" against \"" << f.Other << "\"";
        expectGolden(name);
    }
}

// At 150 % in a 1280x720 window the small texts grow by the scale from what
// the readable floor makes them at 100 %, where their boxes have the room or
// their cards, chips and strips deepen to give it: the footer's hint, the
// tabs' names and the header's captions, the TOWERS strip's captions, the
// ledgers' showing lines, the type rows' damage and detail lines under rows
// that deepen for them, the TIMELINE rows' whole detail lines in a ledger
// that widens for them and its chart's legend, axes and marker counts, the detail's summary,
// headings, tower number, state
// and figures, and the PROGRESS cards' lines, the pages still free of findings.
TEST_F(EndScreenGolden, SmallTextsGrowByTheScaleInASmallWindow) {
    static const double small = 2.0 / 3;
    const hud::testing::scopedWindowScale window{small};
    playToVictory();
    if (HasFatalFailure()) return;
    // A seed, so the run details show their second line under the first; crystals, so the rewards show.
    SceneDoor::world(enc.scene).rules.waveSeed = 4711;
    SceneDoor::endOfLevelRun(enc.scene).crystalsAwarded = 60;
    struct Page {
        const char* golden;
        endScreenTab tab;
        std::vector<std::string> texts;  // a trailing '*' matches any rest
        std::vector<std::pair<size_t, size_t>> sideBySide;  // texts on one line, a word's gap apart
    };
    const Page pages[] = {
        {"end_overview_small_150", endTabOverview,
         {"TAB / LB-RB*", "OVERVIEW", "TOWERS", "PROGRESS", "SCORE", "WAVES", "TIME", "RUN HIGHLIGHT*"},
         {}},
        {"end_towers_small_150", endTabTowers,
         {"TOWERS PLACED", "TOWER TYPES", "TOTAL DAMAGE", "TOWER KILLS", "SHOWING 1-2 / 2", "SHOWING 1-1 / 1",
          "1 INSTANCES*", "INSTANCE", "LV", "DPS / MODE", "ACTIVE", "The Conductor", "1 placed*", "6 placed*", "2.8K",
          "#1", "34", "96 / DEFAULT"},
         {}},
        {"end_timeline_small_150", endTabTimeline,
         {"SHOWING 1-2 / 2", "The Conductor", "5.2K", "2.8K", "FIRST 00:00  //  PEAK 1  //  65% OUTPUT",
          "FIRST 00:00  //  PEAK 6  //  35% OUTPUT", "PLACED", "5.0K", "00:00", "COMBAT TIME", "x6"},
         {}},
        {"end_progress_small_150", endTabProgress,
         {"3 / 3 STARS", "MASTERY EARNED*", "The Conductor", "+85 XP", "No lives lost", "+158", "SYNERGY XP",
          "NO XP GAINED", "CAMPAIGN  //  NORMAL DIFFICULTY", "SEED 4711*", "+60", "CRYSTALS"},
         {{0, 1}, {2, 3}, {4, 5}, {10, 11}}},
    };
    // TIMELINE shows the Pulse Emitter, whose six placements share one marker.
    SceneDoor::endOfLevelRun(enc.scene).endScreen.tabs.selectedTimelineType = 1;
    for (const Page& page : pages) {
        SCOPED_TRACE(page.golden);
        SceneDoor::endOfLevelRun(enc.scene).endScreen.tabs.initialized = true;
        SceneDoor::endOfLevelRun(enc.scene).endScreen.tabs.activeTab = page.tab;
        auto heights = [&](int percent) {
            const hud::testing::scopedUIScale scaled{percent};
            ui::LayoutCheck check{ui::LayoutCheck::Player};
            checkedEndScreen(check, small);
            for (const ui::LayoutFinding& f : check.Report()) {
                ADD_FAILURE() << percent << ": " << ui::LayoutFindingKindName(f.What) << " \"" << f.Text
                              << "\" against \"" << f.Other << "\"";
            }
            std::vector<ui::LayoutRect> h(page.texts.size());
            for (const auto& t : check.Texts())
                for (size_t i = 0; i < page.texts.size(); ++i) {
                    const std::string& want = page.texts[i];
                    const bool any = want.ends_with('*');
                    if (any ? t.text.starts_with(want.substr(0, want.size() - 1)) : t.text == want) h[i] = t.box;
                }
            for (auto [a, b] : page.sideBySide)
                EXPECT_GE(h[b].X, h[a].X + h[a].W + 10) << percent << ": " << page.texts[b] << " crowds " << page.texts[a];
            return h;
        };
        const auto at100 = heights(100), at150 = heights(150);
        expectGolden(page.golden);
        for (size_t i = 0; i < page.texts.size(); ++i) {
            EXPECT_GT(at100[i].H, 0) << page.texts[i] << " not drawn";
            EXPECT_GE(at150[i].H, 1.5 * at100[i].H - 0.5) << page.texts[i] << " does not grow by the scale";
        }
    }
}

// The TOWERS tab's TOTAL DAMAGE is what its type rows share out, however
// much more the run dealt by other hands.
TEST_F(EndScreenGolden, TowersTotalDamageIsTheTypeRowsSum) {
    playToVictory();
    if (HasFatalFailure()) return;
    auto& e = SceneDoor::endOfLevelRun(enc.scene).endScreen;
    double sum = 0;
    for (const TowerTypeStats& r : e.finalTowerTypeStats) sum += r.TotalDamage;
    ASSERT_GT(sum, 0);
    e.finalDamageDealt = sum + 250000;  // ARIA's strikes and the like
    e.tabs.initialized = true;
    e.tabs.activeTab = endTabTowers;
    ui::LayoutCheck check{ui::LayoutCheck::Player};
    checkedEndScreen(check, 1);
    const std::string want = formatLargeNumber(sum), more = formatLargeNumber(sum + 250000);
    const auto& texts = check.Texts();
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const auto& t) { return t.text == want; })) << want;
    EXPECT_FALSE(std::any_of(texts.begin(), texts.end(), [&](const auto& t) { return t.text == more; })) << more;
}

// A run lost past its first wave with no tower's damage and no kill
// headlines the wave it reached: a defeat never reads its line as held.
TEST_F(EndScreenGolden, ALostRunsWaveHighlightReadsTheWaveReached) {
    SceneDoor::waves(enc.scene).waveMgr.WaveNumber = 3;
    SceneDoor::shell(enc.scene).state = StateDefeat;
    buildEndScreenTextCache(enc.scene);
    auto& tabs = SceneDoor::endOfLevelRun(enc.scene).endScreen.tabs;
    tabs.initialized = true;
    tabs.activeTab = endTabOverview;
    ui::LayoutCheck check{ui::LayoutCheck::Player};
    checkedEndScreen(check, 1);
    for (std::string_view want : {"RUN HIGHLIGHT // LAST LINE", "WAVE REACHED", "WAVE 3"}) {
        const auto& texts = check.Texts();
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const auto& t) { return t.text == want; })) << want;
    }
}

// A wave that starts while a defeat's delay runs counts in the header as it
// does in the ZIZIDUES tab: both read the wave number now, not the one the
// end screen's texts were written at.
TEST_F(EndScreenGolden, TheHeadersWavesReadTheWaveReached) {
    SceneDoor::waves(enc.scene).waveMgr.WaveNumber = 3;
    SceneDoor::shell(enc.scene).state = StateDefeat;
    buildEndScreenTextCache(enc.scene);
    SceneDoor::waves(enc.scene).waveMgr.WaveNumber = 4;
    auto& tabs = SceneDoor::endOfLevelRun(enc.scene).endScreen.tabs;
    tabs.initialized = true;
    tabs.activeTab = endTabZizidues;
    ui::LayoutCheck check{ui::LayoutCheck::Player};
    checkedEndScreen(check, 1);
    const std::string total = std::to_string(SceneDoor::waves(enc.scene).waves.size());
    const auto& texts = check.Texts();
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const auto& t) { return t.text == "4/" + total; }));
    EXPECT_FALSE(std::any_of(texts.begin(), texts.end(), [&](const auto& t) { return t.text == "3/" + total; }));
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const auto& t) { return t.text == "WAVE REACHED"; }));
}

// A defeat's red reads at a player's 3:1 on its cards: their titles and the
// metric grid's values, lifted toward white from the red as far as that needs.
TEST_F(EndScreenGolden, ADefeatsCardTitlesAndValuesReadOnTheirCards) {
    SceneDoor::waves(enc.scene).waveMgr.WaveNumber = 3;
    SceneDoor::shell(enc.scene).state = StateDefeat;
    buildEndScreenTextCache(enc.scene);
    auto& tabs = SceneDoor::endOfLevelRun(enc.scene).endScreen.tabs;
    tabs.initialized = true;
    tabs.activeTab = endTabOverview;
    ui::LayoutCheck check{ui::LayoutCheck::Eyes};
    checkedEndScreen(check, 1);
    const auto& texts = check.Texts();
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const auto& t) { return t.text == "BATTLE AT A GLANCE"; }));
    for (const ui::LayoutFinding& f : check.Report())
        if (f.What == ui::LayoutFinding::Contrast && f.OtherBox.W > 200)
            ADD_FAILURE() << "\"" << f.Text << "\" against " << f.Other;
}

// In a small window, at 100 % and above, the TIMELINE chart's time labels
// keep apart from the caption under them.
TEST_F(EndScreenGolden, TheTimelinesTimeLabelsKeepApartFromTheCaptionInASmallWindow) {
    static const double small = 2.0 / 3;
    const hud::testing::scopedWindowScale window{small};
    playToVictory();
    if (HasFatalFailure()) return;
    auto& tabs = SceneDoor::endOfLevelRun(enc.scene).endScreen.tabs;
    tabs.initialized = true, tabs.activeTab = endTabTimeline, tabs.selectedTimelineType = 1;
    for (int percent : {100, 150}) {
        SCOPED_TRACE(percent);
        const hud::testing::scopedUIScale scaled{percent};
        ui::LayoutCheck check{ui::LayoutCheck::Player};
        checkedEndScreen(check, small);
        ui::LayoutRect caption, last;
        double labelsFoot = 0;
        for (const auto& t : check.Texts()) {
            if (t.text == "COMBAT TIME") caption = t.box;
            if (t.text.size() == 5 && t.text[2] == ':' && t.box.Y > 300) {
                labelsFoot = std::max(labelsFoot, t.box.Y + t.box.H);
                if (t.box.X > last.X) last = t.box;
            }
        }
        ASSERT_GT(caption.H, 0);
        ASSERT_GT(last.H, 0);
        EXPECT_GE(caption.Y, labelsFoot) << "the caption runs into the time labels";
    }
}

// Above 100 % each card's first line keeps at least its 100 % gap under the
// card's grown heading: the PROGRESS cards, the OVERVIEW grids' tiles and run
// context, and a defeat's transmission, in the small window and the reference one.
TEST_F(EndScreenGolden, CardsKeepTheirLinesClearOfTheirHeadings) {
    playToVictory();
    if (HasFatalFailure()) return;
    SceneDoor::world(enc.scene).rules.waveSeed = 4711;
    SceneDoor::endOfLevelRun(enc.scene).crystalsAwarded = 60;
    SceneDoor::endOfLevelRun(enc.scene).endScreen.tabs.initialized = true;
    using card = std::pair<std::string_view, std::string_view>;  // a heading, and its first line's start
    struct Page {
        endScreenTab tab;
        bool defeat;
        std::vector<card> cards;
    };
    const Page pages[] = {
        {endTabProgress, false,
         {{"REWARDS", "CRYSTALS"}, {"STAGE PROGRESS", "3 / 3 STARS"}, {"SCORE BONUSES", "No lives lost"},
          {"HERO PROGRESS", "The Conductor"}, {"RUN NOTES", "SYNERGY XP"},
          {"RUN DETAILS", "CAMPAIGN  //  NORMAL DIFFICULTY"}}},
        {endTabOverview, false,
         {{"BATTLE AT A GLANCE", "ENEMIES KILLED"}, {"DEFENSE PROFILE", "TOWERS PLACED"}, {"RUN CONTEXT", "CAMPAIGN"}}},
        {endTabOverview, true, {{"A.R.I.A. // POST-BATTLE", ""}}},
    };
    for (const Page& page : pages) {
        SceneDoor::endOfLevelRun(enc.scene).endScreen.tabs.activeTab = page.tab;
        if (page.defeat) {
            // ARIA's line is written while the defeat's delay runs.
            auto& e = SceneDoor::endOfLevelRun(enc.scene).endScreen;
            SceneDoor::shell(enc.scene).state = StateDefeat;
            e.defeatDelayTimer = 1.5;
            buildEndScreenTextCache(enc.scene);
            e.defeatDelayTimer = 0;
        }
        for (const double window : {2.0 / 3, 1.0}) {
            SCOPED_TRACE(::testing::Message() << "tab " << int(page.tab) << " at window " << window);
            const hud::testing::scopedWindowScale scaled{window};
            auto gaps = [&](int percent) {
                const hud::testing::scopedUIScale ui{percent};
                ui::LayoutCheck check{ui::LayoutCheck::Player};
                checkedEndScreen(check, window);
                for (const ui::LayoutFinding& f : check.Report()) {
                    // The next stage's enemy icons glow up to their label's letters at 100 %.
                    if (percent == 100 && f.Text == "ENEMY TYPES:") continue;
                    ADD_FAILURE() << percent << ": " << ui::LayoutFindingKindName(f.What) << " \"" << f.Text << "\"";
                }
                std::vector<double> g;
                for (auto [title, line] : page.cards) {
                    const ui::LayoutRect* t = nullptr;
                    const ui::LayoutRect* l = nullptr;
                    for (const auto& r : check.Texts()) {
                        if (r.text == title && r.heading) t = &r.box;
                        // The first text drawn below the heading that starts so.
                        else if (t != nullptr && l == nullptr && r.box.Y > t->Y && r.text.starts_with(line)) l = &r.box;
                    }
                    EXPECT_TRUE(t != nullptr && l != nullptr) << title << " or its line not drawn";
                    g.push_back(t != nullptr && l != nullptr ? l->Y - (t->Y + t->H) : 0);
                }
                return g;
            };
            const auto at100 = gaps(100), at150 = gaps(150);
            for (size_t i = 0; i < page.cards.size(); ++i)
                EXPECT_GE(at150[i], at100[i] - 0.5) << page.cards[i].second << " crowds " << page.cards[i].first;
        }
    }
}

// Above 100 % in a small window the TOWERS and TIMELINE type rows deepen for
// their grown lines, and a click on the last row's detail line, at its foot,
// selects that row where it is drawn.
TEST_F(EndScreenGolden, AClickOnADeepenedTypeRowsFootSelectsIt) {
    static const double small = 2.0 / 3;
    const hud::testing::scopedWindowScale window{small};
    const hud::testing::scopedUIScale scaled{150};
    playToVictory();
    if (HasFatalFailure()) return;
    struct pad final : InputView {
        bool confirm = false;
        double x = -100, y = -100;
        bool Focused() override { return true; }
        bool ActionPressed(std::string_view a) override { return confirm && a == "confirm"; }
        bool GamepadActionPressed(std::string_view a) override { return confirm && a == "confirm"; }
        bool VirtualCursorActive() override { return true; }
        std::pair<double, double> PointerPosition() override { return {x, y}; }
    } in;
    auto& tabs = SceneDoor::endOfLevelRun(enc.scene).endScreen.tabs;
    const struct {
        endScreenTab tab;
        std::string_view detail;  // the last row's detail line, by its start
        int64_t* selected;
    } cases[] = {{endTabTowers, "6 placed", &tabs.selectedTowerType},
                 {endTabTimeline, "FIRST 00:00  //  PEAK 6", &tabs.selectedTimelineType}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.tab));
        tabs.initialized = true;
        tabs.activeTab = c.tab;
        *c.selected = 0;
        ui::LayoutCheck check{ui::LayoutCheck::Player};
        checkedEndScreen(check, small);
        ui::LayoutRect line;
        for (const auto& t : check.Texts())
            if (t.text.starts_with(c.detail)) line = t.box;
        ASSERT_GT(line.H, 0) << c.detail;
        in.confirm = false, in.x = line.X + 5, in.y = line.Y + line.H - 1;
        enc.scene.SetInput(&in);
        updateTabbedEndScreen(enc.scene);
        in.confirm = true;
        updateTabbedEndScreen(enc.scene);
        enc.scene.SetInput(nullptr);
        EXPECT_EQ(*c.selected, 1);
    }
}

// A button's key shows as its prompt glyph under the label, never as text:
// in every window and at both scales the glyph's square lies inside the
// button's face, below the label as drawn, as large on screen as the
// reference window shows it or larger, grown by the UI scale from there, and
// the player's checks find nothing in the footer.
TEST_F(EndScreenGolden, KeysShowAsGlyphsUnderTheirLabelsInEveryWindow) {
    playToVictory();
    if (HasFatalFailure()) return;
    SceneDoor::endOfLevelRun(enc.scene).endScreen.tabs.initialized = true;
    SceneDoor::endOfLevelRun(enc.scene).endScreen.tabs.activeTab = endTabOverview;
    const auto actions = endScreenAvailableActions(enc.scene);
    ASSERT_EQ(actions.size(), 3u);
    for (auto [window, percent] : {std::pair{1.0, 100}, {2.0 / 3, 100}, {2.0 / 3, 150}, {1.0, 150}, {4.0 / 3, 150}}) {
        SCOPED_TRACE(::testing::Message() << window << " " << percent);
        const hud::testing::scopedWindowScale windowed{window};
        const hud::testing::scopedUIScale scaled{percent};
        ui::LayoutCheck check{ui::LayoutCheck::Player};
        checkedEndScreen(check, window);
        const endScreenLayout l = currentEndScreenLayout({}, 3, endScreenButtonLabelGrowth(actions));
        for (const ui::LayoutFinding& f : check.Report())
            if (f.TextBox.Y >= l.footer.y)
                ADD_FAILURE() << ui::LayoutFindingKindName(f.What) << " \"" << f.Text << "\" against \"" << f.Other << "\"";
        size_t labels = 0;
        for (const auto& t : check.Texts()) {
            EXPECT_TRUE(t.text.empty() || t.text.front() != '[') << t.text;
            for (const endScreenAction& a : actions) {
                if (t.text != a.Label || t.box.Y < l.footer.y) continue;
                ++labels;
                const ui::LayoutRect& face = t.container;
                const endScreenButtonFace g = endScreenButtonFaceFor(a, {face.X, face.Y, face.W, face.H});
                EXPECT_GE(g.prompt, 0) << a.Label;
                EXPECT_GE(g.iconY, t.box.Y + t.box.H - 0.5) << a.Label;
                EXPECT_GE(g.iconX, face.X) << a.Label;
                EXPECT_LE(g.iconX + g.iconSize, face.X + face.W) << a.Label;
                EXPECT_LE(g.iconY + g.iconSize, face.Y + face.H + 0.5) << a.Label;
                // On screen never smaller than the reference window's 14, and
                // growing with the UI scale from that, a small window's too.
                EXPECT_GE(g.iconSize * window, 14 * percent / 100.0 * std::max(1.0, window) - 1e-9) << a.Label;
            }
        }
        EXPECT_EQ(labels, actions.size());
    }
}

// ESC's three letters, set as text at the readable floor at 100 % in either
// window, stay text above it and grow with the scale, at least 1.3 times as
// tall at 150 % in the same window and no shorter than a one-letter key's at
// the glyph's least size; text needs no lifted glyph, so the footer keeps its
// place (where a lift grows it, the content gives up as much); at 100 %
// nothing moves.
TEST_F(EndScreenGolden, ACoopSessionsEscReadsAsTallAsItsRAboveTheReferenceScale) {
    playToVictory();
    if (HasFatalFailure()) return;
    SceneDoor::world(enc.scene).gameMode = ModeCoop;
    SceneDoor::endOfLevelRun(enc.scene).endScreen.tabs.initialized = true;
    SceneDoor::endOfLevelRun(enc.scene).endScreen.tabs.activeTab = endTabOverview;
    const auto actions = endScreenAvailableActions(enc.scene);
    ASSERT_GE(actions.size(), 2u);
    ASSERT_EQ(actions[0].Shortcut, "[ESC]");
    double at100 = 0;
    for (auto [window, percent] : {std::pair{2.0 / 3, 100}, {2.0 / 3, 150}, {1.0, 100}, {1.0, 150}}) {
        SCOPED_TRACE(::testing::Message() << window << " " << percent);
        const hud::testing::scopedWindowScale windowed{window};
        const hud::testing::scopedUIScale scaled{percent};
        ui::LayoutCheck check{ui::LayoutCheck::Player};
        checkedEndScreen(check, window);
        const endScreenLayout l = currentEndScreenLayout({}, int(actions.size()), endScreenButtonLabelGrowth(actions),
                                                         endScreenButtonGlyphLift(actions));
        const endScreenLayout plain = currentEndScreenLayout({}, int(actions.size()), endScreenButtonLabelGrowth(actions));
        if (percent == 100) {
            EXPECT_EQ(l.footer.y, plain.footer.y);
            EXPECT_EQ(l.content.h, plain.content.h);
        } else {
            EXPECT_LE(l.footer.y, plain.footer.y);
            EXPECT_NEAR(l.content.y + l.content.h + (plain.footer.y - l.footer.y), plain.content.y + plain.content.h, 1e-9);
        }
        for (const ui::LayoutFinding& f : check.Report())
            if (f.TextBox.Y >= l.footer.y)
                ADD_FAILURE() << ui::LayoutFindingKindName(f.What) << " \"" << f.Text << "\" against \"" << f.Other << "\"";
        const ui::LayoutRect* esc = nullptr;
        bool cap = false;
        for (const auto& t : check.Texts())
            if (t.text == "ESC" && t.box.Y >= l.footer.y) esc = &t.box, cap = t.cap;
        ASSERT_NE(esc, nullptr);
        // A one-letter key's letter stands 28 of its glyph's 64.
        const double oneLetter = 14 * endScreenKeyGlyphScale() * 28 / 64;
        EXPECT_FALSE(cap) << "the icon's own letters";
        if (percent == 100) {
            // The icon's letters would stand under the readable floor: they
            // are set as text at it.
            if (window < 1) {
                EXPECT_GE(esc->H / ui::UIFaceLine() * ui::UIFaceCap() * window, 7 - 1e-6);
            }
            at100 = esc->H;
        } else {
            EXPECT_GE(esc->H, 1.3 * at100);
            EXPECT_GE(esc->H, oneLetter - 0.25);
        }
        EXPECT_LE(esc->Y + esc->H, l.buttonRects[0].y + l.buttonRects[0].h);
    }
}

// While a pad's cursor drives the pointer the keys show as that pad's
// buttons: the Xbox family's and the PlayStation family's, each its own.
TEST_F(EndScreenGolden, APadsCursorShowsItsFamilysButtons) {
    playToVictory();
    if (HasFatalFailure()) return;
    SceneDoor::endOfLevelRun(enc.scene).endScreen.tabs.initialized = true;
    SceneDoor::endOfLevelRun(enc.scene).endScreen.tabs.activeTab = endTabOverview;
    struct pad final : InputView {
        int family = input::FamilyXbox;
        bool Focused() override { return true; }
        bool ActionPressed(std::string_view) override { return false; }
        bool VirtualCursorActive() override { return true; }
        int PadFamily() override { return family; }
        std::pair<double, double> PointerPosition() override { return {-100, -100}; }
    } in;
    enc.scene.SetInput(&in);
    const auto actions = endScreenAvailableActions(enc.scene);
    const endScreenLayout l = currentEndScreenLayout({}, int(actions.size()), endScreenButtonLabelGrowth(actions));
    const endScreenRect first = l.buttonRects[0], last = l.buttonRects[size_t(l.buttonCount - 1)];
    const int x0 = int(first.x) - 4, y0 = int(l.footer.y), cw = int(last.x + last.w) + 4 - x0, ch = int(l.footer.h);
    for (auto [family, name] : {std::pair{input::FamilyXbox, "end_footer_xbox"}, {input::FamilyPlayStation, "end_footer_playstation"}}) {
        SCOPED_TRACE(name);
        in.family = family;
        frame([&] { drawer.drawForScene(scene.get(), enc.scene); });
        const auto px = drovik::testgl::pixels(finalImg.get());
        std::vector<uint8_t> crop(size_t(cw) * size_t(ch) * 4);
        for (int y = 0; y < ch; ++y)
            for (int x = 0; x < cw; ++x)
                for (int c = 0; c < 4; ++c)
                    crop[(size_t(y) * size_t(cw) + size_t(x)) * 4 + size_t(c)] =
                        c == 3 ? 255 : px[(size_t(y0 + y) * W + size_t(x0 + x)) * 4 + size_t(c)];
        rendertesting::golden::expectGolden(HW_GOLDEN_DIR, name, crop, cw, ch);
    }
    enc.scene.SetInput(nullptr);
}

// An achievement's toast in the header's free room of a 1280x720 window:
// above 100 % its description grows by the scale from what the small window
// reads at 100 %, the toast's lines still apart and clear of the header.
TEST_F(EndScreenGolden, AToastsDescriptionGrowsByTheScaleInASmallWindow) {
    static const double small = 2.0 / 3;
    const hud::testing::scopedWindowScale window{small};
    playToVictory();
    if (HasFatalFailure()) return;
    SceneDoor::endOfLevelRun(enc.scene).endScreen.tabs.initialized = true;
    SceneDoor::endOfLevelRun(enc.scene).endScreen.tabs.activeTab = endTabOverview;
    constexpr std::string_view desc = "Place your first tower";
    auto height = [&](int percent) {
        const hud::testing::scopedUIScale scaled{percent};
        ui::LayoutCheck check{ui::LayoutCheck::Player};
        checkedFrame(check, small, [&] {
            drawer.drawForScene(scene.get(), enc.scene);
            ui::DrawToast(scene.get(), 0, "ACHIEVEMENT UNLOCKED", "First Light", desc, 1, drawer.toastAnchor());
        });
        for (const ui::LayoutFinding& f : check.Report())
            ADD_FAILURE() << percent << ": " << ui::LayoutFindingKindName(f.What) << " \"" << f.Text << "\" against \""
                          << f.Other << "\"";
        double h = 0;
        for (const auto& t : check.Texts())
            if (t.text == desc) h = t.box.H;
        return h;
    };
    const double at100 = height(100), at150 = height(150);
    expectGolden("end_toast_small_150");
    EXPECT_GT(at100, 0);
    EXPECT_GE(at150, 1.5 * at100 - 0.5);
}


// above the divider over its rows wherever the count's text grows: the rows
// move down, not the count into the line. In a small window above 100 % it
// and the type row's waves line grow by the scale from their size at 100 %,
// the row deepening so the line stays above its damage bar.
TEST_F(EndScreenGolden, ZiziduCountKeepsClearOfTheRowsInEveryWindow) {
    playToVictory();
    if (HasFatalFailure()) return;
    auto& e = SceneDoor::endOfLevelRun(enc.scene).endScreen;
    e.statsFinalized = true;
    e.finalCoreZizidues = {{"basic", "Drone", 6}, {"basic", "Drone", 7}, {"basic", "Drone", 8}};
    e.finalZiziduStats = {{"basic", "Drone", 3}};
    e.tabs.initialized = true;
    e.tabs.activeTab = endTabZizidues;
    const auto actions = endScreenAvailableActions(enc.scene);
    double small100 = 0, waves100 = 0;  // the count's and the waves line's heights in the small window at 100 %
    for (auto [window, percent] : {std::pair{1.0, 100}, {2.0 / 3, 100}, {2.0 / 3, 150}, {1.0, 150}}) {
        SCOPED_TRACE(::testing::Message() << window << " " << percent);
        const hud::testing::scopedWindowScale windowed{window};
        const hud::testing::scopedUIScale scaled{percent};
        ui::LayoutCheck check{ui::LayoutCheck::Player};
        checkedEndScreen(check, window);
        const endScreenLayout l = currentEndScreenLayout({}, int(actions.size()), endScreenButtonLabelGrowth(actions));
        const endScreenRect d = sceneOverlayView(enc.scene).endScreenZiziduPanes(l).detail;
        const double divider = d.y + endScreenZiziduDetailHeader();
        bool seen = false;
        for (const auto& t : check.Texts()) {
            if (t.text != "3 RECORDED CORE HITS") continue;
            seen = true;
            EXPECT_LE((t.box.Y + t.box.H) * window, (divider - 4) * window) << t.box.Y << " " << t.box.H;
            // Above 100 % it grows by the scale from what the small window reads.
            if (window < 1 && percent == 100) small100 = t.box.H;
            if (window < 1 && percent == 150) { EXPECT_GE(t.box.H, 1.5 * small100 - 0.5); }
        }
        EXPECT_TRUE(seen);
        bool waves = false;
        for (const auto& t : check.Texts()) {
            if (t.text != "WAVES 6-8") continue;
            waves = true;
            // Above the first row's damage bar, 5 above the row's foot.
            const endScreenRect m = sceneOverlayView(enc.scene).endScreenZiziduPanes(l).master;
            EXPECT_LE(t.box.Y + t.box.H, m.y + 42 + endScreenTypeRowHeight() - 5 + 0.5) << t.text;
            if (window < 1 && percent == 100) waves100 = t.box.H;
            if (window < 1 && percent == 150) { EXPECT_GE(t.box.H, 1.5 * waves100 - 0.5) << t.text; }
        }
        EXPECT_TRUE(waves);
        size_t rows = 0;
        for (const auto& t : check.Texts()) {
            if (!t.text.starts_with("CORE HIT ")) continue;
            EXPECT_GE(t.box.Y, divider) << t.text;
            ++rows;
        }
        EXPECT_EQ(rows, 3u);
    }
}

// The run highlight's stripes sit inside its 2 px outline at every layout
// scale: 2 at 1, wider where the device line rounds up to a whole pixel.
TEST(EndScreenHeroCard, StripesTakeTheOutlinesInset) {
    const endScreenRect card{100, 200, 600, 150};
    const struct {
        double scale, inset;
    } cases[] = {{1, 2}, {2.0 / 3, 2.5}, {4.0 / 3, 1.75}, {2, 1.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        shapes::SetLayoutScaleSource(&c.scale);
        const endScreenHeroStripeRects r = endScreenHeroStripes(card);
        shapes::SetLayoutScaleSource(nullptr);
        EXPECT_DOUBLE_EQ(r.bar.x, 100 + c.inset);
        EXPECT_DOUBLE_EQ(r.bar.y, 200 + c.inset);
        EXPECT_DOUBLE_EQ(r.bar.w, 7);
        EXPECT_DOUBLE_EQ(r.bar.h, 150 - 2 * c.inset);
        EXPECT_DOUBLE_EQ(r.top.x, 107 + c.inset);
        EXPECT_DOUBLE_EQ(r.top.y, 200 + c.inset);
        EXPECT_DOUBLE_EQ(r.top.x + r.top.w, 700 - c.inset);  // to the inner right edge
        EXPECT_DOUBLE_EQ(r.top.h, 3);
    }
}

// The four key forms name their prompts; any other key text stays text, and
// a button without one centres its label from 14. At the reference window
// the label fits from 16 and the glyph takes what the face leaves, 14 to 22.
TEST(EndScreenButtons, KeyFormsAndTheirFaces) {
    const hud::testing::scopedUIScale reset{100};
    const std::pair<std::string_view, int> forms[] = {{"[ENTER]", 0}, {"[Enter]", 0}, {"[ESC]", 1}, {"[R]", 7},
                                                      {"[N]", 8},     {"[TAB]", -1},  {"ENTER", -1}, {"", -1}};
    for (auto [text, action] : forms) EXPECT_EQ(endScreenShortcutPrompt(text), action) << text;
    struct Case {
        double h;
        double icon;
    };
    // 21.6 of label line, 6 of gap: the glyph is h - 31.6, within 14..22.
    for (const Case c : {Case{46, 14.4}, {50, 18.4}, {70, 22}}) {
        SCOPED_TRACE(c.h);
        const endScreenButtonFace f = endScreenButtonFaceFor({1, "RETRY", "[R]", 2, false}, {100, 200, 220, c.h});
        EXPECT_EQ(f.prompt, 7);
        EXPECT_EQ(f.labelSize, 16);
        EXPECT_NEAR(f.iconSize, c.icon, 1e-9);
        EXPECT_NEAR(f.iconX, 100 + (220 - c.icon) / 2, 1e-9);
        EXPECT_NEAR(f.labelY, 200 + (c.h - (21.6 + 6 + c.icon)) / 2, 1e-9);
        EXPECT_NEAR(f.iconY, f.labelY + 21.6 + 6, 1e-9);
    }
    // A face too low for both: 24 of its height stays out of the label's fit,
    // the label gives up size and the glyph keeps 14 or more.
    const endScreenButtonFace low = endScreenButtonFaceFor({1, "RETRY", "[R]", 2, false}, {0, 0, 220, 44});
    EXPECT_EQ(low.labelSize, 14.5);
    EXPECT_GE(low.iconSize, 14);
    const endScreenButtonFace plain = endScreenButtonFaceFor({1, "RETRY", "", 2, false}, {0, 0, 220, 44});
    EXPECT_EQ(plain.prompt, -1);
    EXPECT_EQ(plain.labelSize, 14);
}

// A label that grows at 150 % widens its button rather than fitting smaller;
// at 100 % the buttons keep their width.
TEST(EndScreenButtons, WidenByWhatTheirLabelsGrow) {
    const hud::testing::scopedUIScale reset{100};
    const endScreenAction actions[] = {{1, "LEAVE SESSION", "[ESC]", 0, false}, {2, "RETRY TOGETHER", "[R]", 0, true}};
    for (int percent : {100, 150}) {
        SCOPED_TRACE(percent);
        ui::SetUIScalePercent(percent);
        const endScreenLayout l = currentEndScreenLayout({}, 2, endScreenButtonLabelGrowth(actions));
        ASSERT_EQ(l.buttonCount, 2);
        if (percent == 100) {
            EXPECT_EQ(l.buttonRects[0].w, 230);
        }
        EXPECT_EQ(l.buttonRects[1].x + l.buttonRects[1].w, currentEndScreenLayout({}, 2).buttonRects[1].x + 230);
        EXPECT_EQ(l.buttonRects[1].x - (l.buttonRects[0].x + l.buttonRects[0].w), 12);
        // The label keeps nine tenths of its size inside the button's face.
        for (int i = 0; i < 2; ++i)
            EXPECT_GE(l.buttonRects[size_t(i)].w - 20, 0.9 * ui::MeasureVaveText(actions[i].Label, 16));
    }
}

// In a small window a co-op vote's long label, held at the readable floor,
// widens the buttons enough to keep inside its own.
TEST(EndScreenButtons, WidenForALabelTheFloorKeepsLong) {
    const hud::testing::scopedUIScale reset{100};
    const hud::testing::scopedWindowScale small{2.0 / 3};
    const endScreenAction actions[] = {{1, "LEAVE SESSION", "[ESC]", 0, false}, {2, "AGREE: RETRY TOGETHER", "[R]", 0, true}};
    const endScreenLayout l = currentEndScreenLayout({}, 2, endScreenButtonLabelGrowth(actions));
    ASSERT_EQ(l.buttonCount, 2);
    EXPECT_GE(l.buttonRects[1].w - 28, ui::MeasureVaveText(actions[1].Label, 8));
    EXPECT_EQ(l.buttonRects[1].x - (l.buttonRects[0].x + l.buttonRects[0].w), 12);
}

TEST_F(EndScreenGolden, EveryTab) {
    playToVictory();
    if (HasFatalFailure()) return;
    const char* names[] = {"end_overview", "end_towers", "end_timeline", "end_zizidues", "end_progress"};
    for (endScreenTab t = 0; t < 5; ++t) {
        SCOPED_TRACE(names[t]);
        SceneDoor::endOfLevelRun(enc.scene).endScreen.tabs.initialized = true;
        SceneDoor::endOfLevelRun(enc.scene).endScreen.tabs.activeTab = t;
        frame([&] { drawer.drawForScene(scene.get(), enc.scene); });
        expectGolden(names[t]);
        frame([&] { drawer.drawForScene(scene.get(), enc.scene); });
        EXPECT_EQ(overlayAllocs, 0u);  // a steady end-screen frame allocates nothing
    }
}

// A run settled before any tower dealt damage: the chart shows the empty
// state over its outlined plot.
TEST_F(EndScreenGolden, TheTimelineWithoutDamageShowsTheEmptyState) {
    enc.scene.finalizeStats();
    SceneDoor::shell(enc.scene).state = StateVictory;
    buildEndScreenTextCache(enc.scene);
    for (int i = 0; i < 60; ++i) ASSERT_TRUE(enc.scene.Update().has_value());  // faded in
    auto& tabs = SceneDoor::endOfLevelRun(enc.scene).endScreen.tabs;
    tabs.initialized = true, tabs.activeTab = endTabTimeline;
    frame([&] { drawer.drawForScene(scene.get(), enc.scene); });
    expectGolden("end_timeline_no_damage");
}

// In a small window a challenge's objective rows read at 100 % as large as
// the score bonuses' beside them, no smaller at 150 %, and stay inside their card.
TEST_F(EndScreenGolden, ObjectiveRowsReadAsTheBonusRowsInASmallWindow) {
    static const double small = 2.0 / 3;
    const hud::testing::scopedWindowScale window{small};
    playChallengeToVictory();
    if (HasFatalFailure()) return;
    const auto& challenge = SceneDoor::modes(enc.scene).challenge;
    auto& tabs = SceneDoor::endOfLevelRun(enc.scene).endScreen.tabs;
    tabs.initialized = true, tabs.activeTab = endTabProgress;
    const std::string objective = challenge.def->Objectives[0].Label;
    double at100 = 0;
    for (int percent : {100, 150}) {
        SCOPED_TRACE(percent);
        const hud::testing::scopedUIScale scaled{percent};
        ui::LayoutCheck check{ui::LayoutCheck::Player};
        checkedEndScreen(check, small);
        double row = 0, bonus = 0, status = 0;
        for (const auto& t : check.Texts()) {
            if (t.text == objective) row = t.box.H;
            if (t.text == "No lives lost") bonus = t.box.H;
            if (t.text == "COMPLETE") status = t.box.H;
        }
        ASSERT_GT(row, 0);
        ASSERT_GT(bonus, 0);
        ASSERT_GT(status, 0);
        if (percent == 100) {
            EXPECT_NEAR(row, bonus, 0.5) << "the objective reads smaller than the bonus";
            at100 = row;
        } else {
            EXPECT_GE(row, at100 - 0.5) << "the objective shrinks above 100 %";
        }
        for (const ui::LayoutFinding& f : check.Report())
            if (f.Text == objective || f.Text == "COMPLETE" || f.Text == "INCOMPLETE")
                ADD_FAILURE() << ui::LayoutFindingKindName(f.What) << " \"" << f.Text << "\"";
    }
}

// A tutorial challenge's PROGRESS tab lists its objectives, one met and one not.
TEST_F(EndScreenGolden, ProgressWithChallengeObjectives) {
    playChallengeToVictory();
    if (HasFatalFailure()) return;
    const auto& challenge = SceneDoor::modes(enc.scene).challenge;
    ASSERT_EQ(challenge.def->Objectives.size(), 2u);
    const sceneView v(enc.scene);
    EXPECT_TRUE(v.challengeObjectiveMet(0));  // every wave survived
    EXPECT_FALSE(v.challengeObjectiveMet(1));  // no tower sold
    EXPECT_FALSE(v.challengeObjectiveMet(2));  // past the list
    SceneDoor::endOfLevelRun(enc.scene).endScreen.tabs.initialized = true;
    SceneDoor::endOfLevelRun(enc.scene).endScreen.tabs.activeTab = endTabProgress;
    frame([&] { drawer.drawForScene(scene.get(), enc.scene); });
    expectGolden("end_progress_challenge");
    frame([&] { drawer.drawForScene(scene.get(), enc.scene); });
    EXPECT_EQ(overlayAllocs, 0u);
}

// The run details keep the mode's separator when the detail is empty: a
// challenge without a name.
TEST_F(EndScreenGolden, RunDetailsKeepTheSeparatorWithAnEmptyDetail) {
    playChallengeToVictory();
    if (HasFatalFailure()) return;
    SceneDoor::modes(enc.scene).challenge.def->Name.clear();
    buildEndScreenTextCache(enc.scene);
    SceneDoor::endOfLevelRun(enc.scene).endScreen.tabs.initialized = true;
    SceneDoor::endOfLevelRun(enc.scene).endScreen.tabs.activeTab = endTabProgress;
    ui::LayoutCheck check{ui::LayoutCheck::Player};
    checkedEndScreen(check, 1.0);
    bool drawn = false;
    // The check keeps a text's ink: the trailing spaces are not in it.
    for (const auto& r : check.Texts()) drawn = drawn || r.text == "CHALLENGE  //";
    EXPECT_TRUE(drawn) << "the run details line lost its separator";
}

// The header names a training lesson's outcome; other titles show upper-cased.
TEST_F(EndScreenGolden, HeaderTitles) {
    hud::frameTextBuilder text;
    auto& lesson = SceneDoor::ariaRun(enc.scene).training;
    const bool was = lesson.active, done = lesson.complete;
    EXPECT_EQ(endScreenTitle(enc.scene, "VICTORY", text).View(), "VICTORY");
    EXPECT_EQ(endScreenTitle(enc.scene, "Stage Clear", text).View(), "STAGE CLEAR");
    lesson.active = true, lesson.complete = true;
    EXPECT_EQ(endScreenTitle(enc.scene, "VICTORY", text).View(), "LESSON COMPLETE");
    lesson.complete = false;
    EXPECT_EQ(endScreenTitle(enc.scene, "DEFEAT", text).View(), "PRACTICE ENDED");
    lesson.active = was, lesson.complete = done;
}

// The run context's detail line by mode, first matching rule.
TEST_F(EndScreenGolden, ContextDetailByMode) {
    endScreenDrawer drawer;
    const sceneOverlayView v(enc.scene);
    auto& w = SceneDoor::world(enc.scene);
    auto& m = SceneDoor::modes(enc.scene);
    EXPECT_EQ(drawer.contextDetail(v).View(), "NORMAL DIFFICULTY");
    w.gameMode = ModeDaily;
    EXPECT_EQ(drawer.contextDetail(v).View().substr(0, 5), "WAVE ");  // a daily run without a seed
    // Before the figures are frozen the score is the live one.
    w.score = 1234;
    EXPECT_TRUE(drawer.contextDetail(v).View().ends_with("  //  SCORE 1234"));
    // A co-op operation names itself and its difficulty.
    w.gameMode = ModeCoop;
    coopRoom(enc.scene).loaded().emplace();
    coopRoom(enc.scene).loaded()->Name = "Glass Tide";
    const int64_t difficulty = m.selectedDifficulty;
    m.selectedDifficulty = 2;
    EXPECT_EQ(drawer.contextDetail(v).View(), "GLASS TIDE  //  HARD");
    coopRoom(enc.scene).loaded().reset();
    m.selectedDifficulty = difficulty;
    w.gameMode = ModeDaily;
    w.rules.waveSeed = 4711;
    EXPECT_EQ(drawer.contextDetail(v).View(), "SEED 4711");
    w.gameMode = ModeGauntlet;
    m.gauntletDef.emplace();
    m.gauntletDef->Name = "Iron Road";
    m.gauntletDef->Levels = {1, 2, 3};
    m.gauntletLevelIndex = 1;
    EXPECT_EQ(drawer.contextDetail(v).View(), "Iron Road  //  2/3");
}

}  // namespace
}  // namespace hw::gameplay::endscreen
