#include <gtest/gtest.h>

#include <cmath>

#include "fork/drovik/keys.hpp"
#include "internal/data/challenges.hpp"
#include "internal/data/gauntlet.hpp"
#include "internal/data/levels.hpp"
#include "internal/data/training.hpp"
#include "internal/input/gamepad.hpp"
#include "internal/scenes/stageselect/hub_rig_test.hpp"
#include "internal/scenes/stageselect/page_kit.hpp"
#include "internal/ui/layout_check.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/toast.hpp"

namespace hw::stageselect {


namespace {

using namespace testing;
using A = hubTestAccess;

constexpr int stageselectTestKeyArrowUp = 31, stageselectTestKeyArrowDown = 28, stageselectTestKeyE = 4, keyD = 3, keyPageUp = 106, keyPageDown = 105, keyDigit1 = 44, keyShift = 120;

TEST_F(HubTest, GatesOpenWithProgressAndEveryLockedCardNamesLevel15) {
    struct Case {
        const char* name;
        int64_t completed, tier;
        Tab tab;
        int sub;
        bool unlocked;
        const char* label;  // shown under a locked card; "" for none
    };
    const Case cases[] = {
        {"campaign on a fresh profile", 0, 1, TabStages, 0, true, ""},
        {"daily before level 10", 9, 1, TabDaily, -1, false, "Complete Level 15"},
        {"daily after level 10", 10, 1, TabDaily, -1, true, "Complete Level 15"},
        {"multiplayer after level 1", 1, 1, TabMultiplayer, -1, true, "Complete Level 15"},
        {"synesthesia on a fresh profile", 0, 1, TabSynesthesia, -1, false, "Complete Level 15"},
        {"endless needs towers too", 14, 1, TabEndless, -1, false, "Complete Level 15"},
        {"gauntlet", 14, 1, TabStages, 1, false, "Complete Level 15"},
        {"level 15 opens every gate", 15, 1, TabRogue, -1, true, "Complete Level 15"},
        {"maze after level 15 without a synergy", 15, 0, TabMaze, -1, true, "Complete Level 15"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        save.completed.clear(), save.tiers.clear();
        save.complete(c.completed, c.tier);
        EXPECT_EQ(A::gates(*hub).unlocked(c.tab, c.sub), c.unlocked);
        const auto* g = modeGates::presented(c.tab, c.sub);
        EXPECT_EQ(g == nullptr ? std::string() : g->UnlockLabel, c.label);
    }
    EXPECT_EQ(modeGates::presented(TabEndless, -1), modeGates::presented(TabEscalation, -1));  // equal gates share one
}

// The console's hub scenario on a fresh profile: the roguelike tab, locked as
// it is there, not the mode select it would fall back to.
TEST_F(HubTest, AReturnToTheRoguelikeTabKeepsItOnAFreshProfile) {
    save.completed.clear(), save.tiers.clear();
    ASSERT_FALSE(A::gates(*hub).unlocked(TabRogue, -1));
    hub->SetReturnToRogue();
    hub->OnEnter();
    EXPECT_EQ(hubTestAccess::ActiveTab(*hub), TabRogue);
    EXPECT_FALSE(A::playGrid(*hub));
}

TEST_F(HubTest, GauntletTierIsMetByNormalOrAnUnrecordedClearNotByEasy) {
    ModeGate g;
    g.RequiredDiffTier = 1;
    save.completed = {3};
    save.tiers = {{3, 0}};
    EXPECT_FALSE(A::gates(*hub).met(g));
    save.tiers = {{3, 1}};
    EXPECT_TRUE(A::gates(*hub).met(g));
}

TEST_F(HubTest, WithoutASaveManagerEveryCardIsLocked) {
    hub->SetSaveManager(nullptr);
    EXPECT_FALSE(A::gates(*hub).unlocked(TabStages, 0));
    EXPECT_EQ(modeGates::presented(TabStages, 0), nullptr);
    EXPECT_TRUE(A::grids(*hub).status(hub->pageHub(), TabStages, 0, playGridCards()[0]).empty());
}

// Pages cached on the old profile's revision are rebuilt for a new profile,
// also one whose own revision number happens to be the same.
TEST_F(HubTest, ANewSaveManagerNeverReusesAPageRevision) {
    save.revision = 7;
    hubServices& h = hub->pageHub();
    const std::optional<uint64_t> before = h.phonePageRevision();
    ASSERT_TRUE(before.has_value());
    fakeSave other;
    other.revision = 7;
    hub->SetSaveManager(&other);
    const std::optional<uint64_t> after = h.phonePageRevision();
    ASSERT_TRUE(after.has_value());
    EXPECT_NE(*after, *before);
    EXPECT_EQ(h.presentationRevision(), after);
    other.revision = 8;
    EXPECT_EQ(*h.phonePageRevision(), *after + 1);
    hub->SetSaveManager(&save);
    EXPECT_GT(*h.phonePageRevision(), *after + 1);
}

// Leftover words join the last line, which is then cut with "..".
TEST_F(HubTest, ClampedWrapJoinsLeftoverWordsIntoACutLastLine) {
    const double w4 = ui::MeasureText("four words in line", 10).first;
    const double wWord = ui::MeasureText("words", 10).first;
    struct Case {
        const char* name;
        std::string_view text;
        int lines;
        double width;
        std::vector<std::string> want;  // "~" ends: cut with ".."
    };
    const Case cases[] = {
        {"no lines", "four words in line", 0, w4, {}},
        {"no words", "  \t ", 3, w4, {}},
        {"all fit", "four words in line", 2, w4, {"four words in line"}},
        {"wraps", "four words in line", 4, wWord + 1, {"four", "words", "in", "line"}},
        {"lone wide word", "four words", 3, 1, {"four", "words"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(wrapUITextLinesClamped(c.text, c.lines, c.width, 10), c.want);
    }
    // Four words into one line narrower than the whole text: one cut line.
    const auto one = wrapUITextLinesClamped("four words in line", 1, w4 - 10, 10);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_TRUE(one[0].ends_with("..")) << one[0];
    EXPECT_LE(ui::MeasureText(one[0], 10).first, w4 - 10);
    // Two lines: the second takes the rest and is cut.
    const auto two = wrapUITextLinesClamped("four words in line", 2, wWord + 1, 10);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0], "four");
    EXPECT_TRUE(two[1].ends_with("..")) << two[1];
    EXPECT_EQ(two[1].rfind("wor", 0), 0u) << two[1];
    // Lines kept from an earlier call are written over.
    std::vector<std::string> kept{"old", "old", "old", "old", "old"};
    wrapUITextLinesClampedInto(kept, "four words in line", 2, w4, 10);
    EXPECT_EQ(kept, std::vector<std::string>{"four words in line"});
}

TEST_F(HubTest, PlayAndExperimentalGridsAreCentredRows) {
    hub->OnEnter();
    std::vector<gridCardRect> r;
    r.reserve(8);
    landingGrids::layout(hub->pageHub(), r, playGridCards(), 3);
    ASSERT_EQ(r.size(), 7u);
    EXPECT_EQ(r[0].y, r[2].y);
    EXPECT_EQ(r[3].y, r[5].y);
    EXPECT_GT(r[6].y, r[3].y);
    EXPECT_DOUBLE_EQ(r[6].x + r[6].w / 2, r[1].x + r[1].w / 2);  // the lone card sits under the middle column
    for (const auto& c : r) EXPECT_TRUE(c.w <= 520 && c.h <= 280);
    landingGrids::layout(hub->pageHub(), r, experimentalGridCards(), 2);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].y, r[1].y);
    EXPECT_NEAR(r[2].x + r[2].w / 2, (r[0].x + r[1].x + r[1].w) / 2, 1e-9);
}

TEST_F(HubTest, GridNavigationByKeysPadAndPointer) {
    save.complete(15);
    hub->OnEnter();
    std::vector<gridCardRect> rects;
    rects.reserve(8);
    landingGrids::layout(hub->pageHub(), rects, playGridCards(), 3);
    int hover = -1;
    auto step = [&](std::set<int> acts, std::set<int> keys = {}) {
        actions.pressed = std::move(acts);
        input.pressed = std::move(keys);
        int r = landingGrids::pick(hub->pageHub(), playGridCards(), rects, hover);
        input.clearEdges();
        actions.pressed.clear();
        return r;
    };
    // With the mouse away from every card, an arrow only selects card 0.
    input.x = input.y = -50;
    EXPECT_EQ(step({ActionNavRight}), -1);
    EXPECT_EQ(hover, 0);
    // The pad steps the focus from there; a mouse would set it from its position.
    auto pad = input::NewGamepad(1920, 1080);
    pad->NavMode = true;
    hub->SetGamepad(pad.get());
    struct Case {
        const char* name;
        std::set<int> acts, keys;
        int result, hover;
    };
    const Case script[] = {
        {"left wraps to the last card", {ActionNavLeft}, {}, -1, 6},
        {"down from the bottom row stays", {ActionNavDown}, {}, -1, 6},
        {"up moves a row", {ActionNavUp}, {}, -1, 3},
        {"right steps on", {ActionNavRight}, {}, -1, 4},
        {"confirm chooses the hovered card", {ActionConfirm}, {}, 4, 4},
        {"digit 3 chooses card 2", {}, {keyDigit1 + 2}, 2, 4},
        {"digit 8 names no card", {}, {keyDigit1 + 7}, -1, 4},
    };
    for (const auto& c : script) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(step(c.acts, c.keys), c.result);
        EXPECT_EQ(hover, c.hover);
    }
    // A tap on a locked card chooses nothing, even with confirm pressed.
    pad->NavMode = false;
    save.completed.clear();
    input.x = rects[1].x + 10, input.y = rects[1].y + 10, input.leftPressed = true;
    EXPECT_EQ(step({ActionConfirm}), -1);
    EXPECT_EQ(hover, 1);
}

TEST_F(HubTest, FirstEntryShowsTheGridsWithTheHighestUnlockedLevel) {
    save.complete(3);
    hub->OnEnter();
    EXPECT_TRUE(hubTestAccess::PlayGridMode(*hub));
    EXPECT_EQ(hubTestAccess::ActiveTab(*hub), TabStages);
    EXPECT_EQ(hubTestAccess::SelectedLevel(*hub), 3);
    EXPECT_EQ(audio.music, (std::vector<int64_t>{1}));
    ASSERT_EQ(hubTestAccess::Levels(*hub).size(), size_t(data::TotalLevels()));
    EXPECT_TRUE(hubTestAccess::Levels(*hub)[3].Unlocked);
    EXPECT_FALSE(hubTestAccess::Levels(*hub)[4].Unlocked);
}

TEST_F(HubTest, DrillRunsItsActionOnceAndSwallowsInputMeanwhile) {
    hub->OnEnter();
    key(keyDigit1);
    EXPECT_EQ(audio.sounds, (std::vector<int64_t>{SoundConfirm}));
    int ticks = 1;
    while (hubTestAccess::PlayGridMode(*hub) && ticks < 30) {
        actions.pressed = {ActionCancel};  // ignored while the drill runs
        tick();
        ++ticks;
    }
    // 0.2 s less 1/60 per tick reaches zero on the 12th tick after arming in
    // exact arithmetic; the floating-point sum lands on the 13th.
    EXPECT_EQ(ticks - 1, 13);
    EXPECT_EQ(setter.requests.size(), 0u);
    EXPECT_EQ(hubTestAccess::ActiveTab(*hub), TabStages);
    EXPECT_EQ(hubTestAccess::TabFadeAlpha(*hub), 1);  // CAMPAIGN was already the active entry: no fade restart
}

TEST_F(HubTest, CancelLeavesForProfilesFromAGridAndDrillsOutFromAPage) {
    hub->OnEnter();
    openCampaign();
    audio.sounds.clear();
    press(ActionCancel);
    EXPECT_EQ(audio.sounds, (std::vector<int64_t>{SoundCancel}));
    tick(13);
    EXPECT_TRUE(hubTestAccess::PlayGridMode(*hub));
    press(ActionCancel);
    EXPECT_EQ(setter.requests, (std::vector<int64_t>{game::SceneProfileSelect}));
}

TEST_F(HubTest, GroupCyclingSkipsHiddenCreditsAndShowsLandingGrids) {
    hub->OnEnter();
    openCampaign();
    actions.pressed = {ActionTabPrev};
    tick();
    EXPECT_EQ(hub->Nav().group(), GroupOptions);
    press(ActionTabNext);
    EXPECT_EQ(hub->Nav().group(), GroupPlay);
    EXPECT_TRUE(hubTestAccess::PlayGridMode(*hub));  // back in PLAY on its grid
    input.down = {keyShift};
    press(ActionTabNext);  // Shift+Tab goes back
    EXPECT_EQ(hub->Nav().group(), GroupOptions);
    input.down.clear();
    save.complete(data::TotalLevels());
    press(ActionTabNext);
    EXPECT_EQ(hub->Nav().group(), GroupCredits);
}

TEST_F(HubTest, OpeningTabsSavesAndRestoresScrollSilentlyWhenAlreadyActive) {
    hub->OnEnter();
    openCampaign();
    A::scroll(*hub) = 300;
    audio.sounds.clear();
    hub->activateSubTabInternal(TabStages, 1, "GAUNTLET", false);
    EXPECT_EQ(hubTestAccess::StagesSubTab(*hub), 1);
    EXPECT_EQ(hubTestAccess::ScrollOffset(*hub), 0);
    EXPECT_EQ(audio.sounds, (std::vector<int64_t>{SoundConfirm}));
    hub->activateSubTabInternal(TabStages, 1, "GAUNTLET", false);
    EXPECT_EQ(audio.sounds.size(), 1u);  // already open: silent
    hub->activateSubTabInternal(TabStages, 0, "CAMPAIGN", false);
    EXPECT_EQ(hubTestAccess::ScrollOffset(*hub), 300);
}

TEST_F(HubTest, FooterNamesTheGridOrThePageAndItsGroup) {
    hub->OnEnter();
    EXPECT_EQ(hub->footerText(), "[ESC] Back  |  [TAB] Next Tab  |  [Arrows] Select  |  [Enter] Open");
    openCampaign();
    // The texts are fixed: a new profile, with DAILY shut and no stage
    // completed, reads the same D and E as any other.
    EXPECT_EQ(hub->footerText(), "[ESC] Back  |  [TAB] Next Tab  |  [L2/R2] Sub-Tab  |  [D] Daily  |  [E] Endless  |  "
                                 "[PgUp/PgDn] Scroll");
    hub->activateSubTabInternal(TabMusic, -1, "MUSIC", true);
    EXPECT_EQ(hub->footerText(), "[ESC] Back  |  [TAB] Next Tab  |  [D] Daily  |  [Up/Down] Select  |  [Enter] Play  |  "
                                 "[Space] Pause  |  [/] Prev/Next");
    hub->activateSubTabInternal(TabDaily, -1, "DAILY", true);
    EXPECT_EQ(hub->footerText(), "[ESC] Back  |  [TAB] Next Tab  |  [L2/R2] Sub-Tab  |  [D] Daily  |  [Enter] Start Trial");
    hub->activateSubTabInternal(TabCustom, -1, "CUSTOM", true);
    EXPECT_EQ(hub->footerText(),
              "[ESC] Back  |  [TAB] Next Tab  |  [L2/R2] Sub-Tab  |  [D] Daily  |  [N] New  |  [Enter] Play  |  [E] Edit");
}

// D opens DAILY's page from anywhere, also when PLAY was left on its grid.
TEST_F(HubTest, DailyKeyFromCreditsShowsTheDailyPage) {
    save.complete(15);
    hub->OnEnter();
    ASSERT_TRUE(A::playGrid(*hub));
    hub->activateSidebarGroup(GroupCredits);
    tick(3);
    ASSERT_EQ(hubTestAccess::ActiveTab(*hub), TabCredits);
    key(drovik::KeyD);
    EXPECT_EQ(hubTestAccess::ActiveTab(*hub), TabDaily);
    EXPECT_FALSE(hub->topLevelGridVisible()) << "D showed the PLAY grid, not DAILY";
}

TEST_F(HubTest, ListMetricsAtDesktopScale) {
    hub->OnEnter();
    EXPECT_DOUBLE_EQ(getActualCardHeight(), 123.2);
    EXPECT_NEAR(hub->getMaxScroll(), std::max(0.0, 15 * 127.2 - hub->getLevelListHeight()), 1e-9);
    ui::SetUIScalePercent(150);
    EXPECT_NEAR(getActualCardHeight(), 144.8, 1e-9);
    ui::SetUIScalePercent(100);
}

// A card's title beside its buttons keeps two insets clear of START; one
// that cannot goes above them, at each UI scale.
TEST_F(HubTest, CardTitlesKeepClearOfTheirButtons) {
    save.complete(15);
    hub->OnEnter();
    const double inset = 6;
    for (int scale : {100, 150}) {
        ui::SetUIScalePercent(scale);
        auto& st = hub->stages();
        const double y = 100, band = st.cardHeight() - 40;
        for (size_t i = 0; i < hubTestAccess::Levels(*hub).size(); ++i) {
            const auto& l = hubTestAccess::Levels(*hub)[i];
            if (!l.Unlocked) continue;
            auto b = campaignPage::buttons(st, l, y);
            const auto& title = st.presentation(i).title;
            if (b.start.Y >= y + band / 2 - 0.5) continue;  // the title took the top row
            const double colW = st.cardWidth(l) - 80 - actionReservation(inset);
            const double right = st.cardX() + 80 + (colW + ui::MeasureText(title, 18).first) / 2;
            EXPECT_GE(b.start.X - right, 2 * inset - 1e-9) << title << " at " << scale << " %";
        }
    }
    ui::SetUIScalePercent(100);
}

// In a 1280x720 window the readable floor and a larger UI scale grow the
// preview's PROGRESS rows and the cards' lines: the rows keep apart inside
// their panel, and the DANGER badge keeps four insets clear of START and
// its gap after the wave line grows with the line.
TEST_F(HubTest, CampaignProgressRowsAndDangerBadgeKeepApartAsTheirTextGrows) {
    save.complete(15);
    hub->OnEnter();
    openCampaign();
    A::selected(*hub) = 14;
    const double inset = 6;
    double waveGap[2] = {}, waveH[2] = {};
    for (int scale : {100, 150}) {
        ui::SetUIScalePercent(scale);
        ui::LayoutCheck check;
        layoutCheckFrame(check, 1280, 720, [&](drovik::Image* img) {
            A::scroll(*hub) = hub->getMaxScroll();  // the last card, STAGE 15, in view
            hub->Draw(img);
        });
        ui::LayoutRect progress{}, notes{}, danger{}, start{};
        for (const auto& r : check.Texts()) {
            if (r.text == "PROGRESS") progress = r.box;
            if (r.text == "NOTES") notes = r.box;
            if (r.text == "DANGER") danger = r.box;
        }
        ASSERT_GT(progress.W, 0) << scale << " %";
        ASSERT_GT(danger.W, 0) << scale << " %";
        for (const auto& r : check.Texts())
            if (r.text == "START" && r.box.X > danger.X && (start.W == 0 || r.box.X < start.X) &&
                std::abs(r.box.Y + r.box.H / 2 - (danger.Y + danger.H / 2)) < danger.H)
                start = r.box;  // the card's own, left of the preview's
        ASSERT_GT(start.W, 0) << scale << " %";
        // The badge's frame (7 px round its text) four insets from START's (one inset round its text).
        EXPECT_GE(start.X - (danger.X + danger.W), 5 * inset + 7 - 0.5) << scale << " %";
        const int k = scale == 100 ? 0 : 1;
        for (const auto& r : check.Texts())
            if (r.text.starts_with("WAVES: ") && r.box.X < danger.X && std::abs(r.box.Y - danger.Y) < danger.H)
                waveGap[k] = danger.X - 7 - (r.box.X + r.box.W), waveH[k] = r.box.H;  // less the badge's inset
        std::vector<ui::LayoutRect> rows;
        for (const auto& r : check.Texts())
            if (std::abs(r.box.X - progress.X) < 1 && r.box.Y > progress.Y && r.box.Y < notes.Y) rows.push_back(r.box);
        ASSERT_EQ(rows.size(), 5u) << scale << " %";  // STATUS, BEST, TOP, ENDLESS, STARS
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.Y < b.Y; });
        for (size_t i = 1; i < rows.size(); ++i) EXPECT_GE(rows[i].Y, rows[i - 1].Y + rows[i - 1].H) << scale << " %";
        EXPECT_LT(rows.back().Y + rows.back().H, notes.Y) << scale << " %";
    }
    ui::SetUIScalePercent(100);
    ASSERT_GT(waveH[0], 0);
    EXPECT_NEAR(waveGap[0], 8, 1);
    EXPECT_GE(waveGap[1], waveGap[0] * waveH[1] / waveH[0] - 1) << "the badge's gap grows with its line";
}

// A toast over the campaign page goes down the preview map's top right,
// under the preview's title, not across its header in the screen's corner.
TEST_F(HubTest, ToastsOverTheCampaignPreviewKeepClearOfItsTitle) {
    save.complete(15);
    hub->OnEnter();
    openCampaign();
    for (int scale : {100, 150}) {
        ui::SetUIScalePercent(scale);
        ui::LayoutCheck check;
        layoutCheckFrame(check, 1280, 720, [&](drovik::Image* img) { hub->Draw(img); });
        // The preview's title: the rightmost "STAGE" line.
        ui::LayoutRect t{};
        for (const auto& r : check.Texts())
            if (r.text.starts_with("STAGE ") && r.box.X > t.X) t = r.box;
        ASSERT_GT(t.W, 0);
        // The screen's corner puts a toast in the title's band, across the preview's header.
        const ui::ToastAnchor room = hub->ToastRoom();
        EXPECT_GT(room.Right, 0) << scale << " %";
        EXPECT_LE(room.Right, 1920 - 20) << scale << " %";
        EXPECT_GT(room.Top, t.Y + t.H) << scale << " %";
    }
    ui::SetUIScalePercent(100);
}

// On the PLAY landing the screen's corner puts a toast over the ENDLESS
// card's title: toasts take the free cell right of the lone last card.
TEST_F(HubTest, ToastsOverThePlayLandingTakeTheCellRightOfItsLastCard) {
    save.complete(15);
    hub->OnEnter();
    ASSERT_TRUE(A::PlayGridMode(*hub));
    for (auto [w, h] : {std::pair{1280, 720}, {1920, 1080}})
    for (int scale : {100, 150}) {
        ui::SetUIScalePercent(scale);
        ui::LayoutCheck check;
        layoutCheckFrame(check, w, h, [&](drovik::Image* img) { hub->Draw(img); });
        ui::LayoutRect top{}, last{};
        for (const auto& r : check.Texts()) {
            if (r.text == "ENDLESS" || r.text == "ROGUE") top.Y = std::max(top.Y, r.box.Y + r.box.H);
            if (r.text == "MULTIPLAYER") last = r.box;
        }
        ASSERT_GT(top.Y, 0);
        ASSERT_GT(last.W, 0);
        const ui::ToastAnchor room = hub->ToastRoom();
        EXPECT_GT(room.Right, 0) << w << "x" << h << " at " << scale << " %";
        EXPECT_GT(room.Top, top.Y) << w << "x" << h << " at " << scale << " %";
        EXPECT_GT(room.Left, last.X + last.W) << w << "x" << h << " at " << scale << " %";
    }
    ui::SetUIScalePercent(100);
}

TEST_F(HubTest, DragScrollsOneToOneThenCoastsAndStopsAtTheEnds) {
    hub->OnEnter();
    double off = 100;
    struct Case {
        const char* name;
        double x, y;
        bool left, pressed;
        double offset, velocity;
        bool dragging;
    };
    const Case script[] = {
        {"a press left of x 50 never drags", 40, 500, true, true, 100, 0, false},
        {"release", 40, 500, false, false, 100, 0, false},
        {"press in the area", 400, 500, true, true, 100, 0, true},
        {"pull up 20", 400, 480, true, false, 120, 20, true},
        {"release keeps the velocity", 400, 480, false, false, 120, 20, false},
        {"coast", 400, 480, false, false, 140, 18.4, false},
    };
    for (const auto& c : script) {
        SCOPED_TRACE(c.name);
        input.x = c.x, input.y = c.y, input.left = c.left, input.leftPressed = c.pressed;
        bool d = hub->pageHub().dragScroll(off, 1000, 0, 0, 1920, 1080);
        input.clearEdges();
        EXPECT_EQ(d, c.dragging);
        EXPECT_NEAR(off, c.offset, 1e-9);
        EXPECT_NEAR(hubTestAccess::ScrollVelocity(*hub), c.velocity, 1e-9);
    }
    hub->pageHub().dragScroll(off, 150, 0, 0, 1920, 1080);  // 140 + 18.4 passes the end
    EXPECT_EQ(off, 150);
    EXPECT_EQ(hubTestAccess::ScrollVelocity(*hub), 0);
}

TEST_F(HubTest, StageListKeyboardSelectionAndLaunches) {
    save.complete(2);
    save.completed.insert(15);  // the ENDLESS mode open
    hub->OnEnter();
    openCampaign();
    int n = int(hubTestAccess::Levels(*hub).size());
    struct Case {
        const char* name;
        int from;
        int action, key;
        int want;
    };
    const Case cases[] = {
        {"up from the first wraps to the last", 0, ActionNavUp, -1, n - 1},
        {"down from the last wraps to the first", n - 1, ActionNavDown, -1, 0},
        {"page up stops at the first", 2, -1, keyPageUp, 0},
        {"page down stops at the last", n - 3, -1, keyPageDown, n - 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        A::selected(*hub) = c.from;
        if (c.action >= 0) actions.pressed = {c.action};
        if (c.key >= 0) input.pressed = {c.key};
        tick();
        EXPECT_EQ(hubTestAccess::SelectedLevel(*hub), c.want);
    }
    A::selected(*hub) = 5;  // locked
    press(ActionConfirm);
    A::selected(*hub) = 2;  // unlocked, never completed
    key(stageselectTestKeyE);
    EXPECT_TRUE(setter.requests.empty());
    A::selected(*hub) = 1;  // completed
    key(stageselectTestKeyE);
    EXPECT_EQ(level.calls, (std::vector<std::string>{"level 2", "mode 1", "difficulty 1"}));
    EXPECT_EQ(setter.requests, (std::vector<int64_t>{game::SceneGameplay}));
}

TEST_F(HubTest, DifficultyIsChosenOnTheCardWhenUnlockedAndForgottenOnReentry) {
    save.complete(1, 1);  // level 1 cleared on NORMAL
    hub->OnEnter();
    openCampaign();
    A::selected(*hub) = 0;
    A::scroll(*hub) = 0;
    auto top = hubTestAccess::ListTop(*hub) + 4;
    auto b = campaignPage::buttons(hub->stages(), hubTestAccess::Levels(*hub)[0], top);
    auto tapTier = [&](int t) { click(b.tiers[size_t(t)].X + 5, b.tiers[size_t(t)].Y + 5); };
    tapTier(3);  // EXTREME needs a clear on HARD
    EXPECT_EQ(hub->stages().chosenDifficulty(1), 1);
    tapTier(2);
    EXPECT_EQ(hub->stages().chosenDifficulty(1), 2);
    auto b2 = campaignPage::buttons(hub->stages(), hubTestAccess::Levels(*hub)[1], top + getActualCardHeight() + 4);
    click(b2.tiers[2].X + 5, b2.tiers[2].Y + 5);  // level 2 never cleared: HARD refused
    EXPECT_EQ(hub->stages().chosenDifficulty(2), 1);
    press(ActionConfirm);  // level 2 is now selected
    EXPECT_EQ(level.calls, (std::vector<std::string>{"level 2", "mode 0", "difficulty 1"}));
    hub->OnExit();
    hub->OnEnter();
    EXPECT_EQ(hub->stages().chosenDifficulty(1), 1);   // off the phone class a visit forgets the pick
    EXPECT_EQ(hubTestAccess::SelectedLevel(*hub), 1);  // the launched level is selected again
    EXPECT_FALSE(hubTestAccess::PlayGridMode(*hub));   // a return forces no grid
    level.calls.clear();
    press(ActionConfirm);
    EXPECT_EQ(level.calls, (std::vector<std::string>{"level 2", "mode 0", "difficulty 1"}));
}

TEST_F(HubTest, DailyKeySwitchesSilentlyAndFirstRunHighlightPointsAtLevelOne) {
    save.tutorial = true;
    hub->OnEnter();
    EXPECT_TRUE(A::highlight(*hub));
    openCampaign();
    EXPECT_FALSE(A::highlight(*hub));
    save.complete(10);
    audio.sounds.clear();
    key(keyD);
    EXPECT_EQ(hubTestAccess::ActiveTab(*hub), TabDaily);
    EXPECT_TRUE(audio.sounds.empty());
}

// The first run's "START HERE" keeps the gap above the CAMPAIGN card's frame
// that it has at 100 % as its line grows, on the page's ground.
TEST_F(HubTest, StartHereKeepsClearOfTheCampaignFrame) {
    struct restore {
        ~restore() { ui::SetUIScalePercent(100); }
    } guard;
    save.tutorial = true;
    hub->OnEnter();
    tick(30);
    ASSERT_TRUE(A::highlight(*hub));
    for (int percent : {100, 150}) {
        ui::SetUIScalePercent(percent);
        for (auto [w, h] : {std::pair{1280, 720}, {1920, 1080}}) {
            SCOPED_TRACE(::testing::Message() << w << "x" << h << " at " << percent << " %");
            ui::LayoutCheck check;
            std::vector<gridCardRect> r;
            layoutCheckFrame(check, w, h, [&](drovik::Image* img) {
                hub->Draw(img);
                landingGrids::layout(hub->pageHub(), r, playGridCards(), 3);
            });
            ASSERT_FALSE(r.empty());
            int seen = 0;
            for (const auto& t : check.Texts()) {
                if (t.text != "START HERE") continue;
                ++seen;
                // The frame's 3-wide outline runs 2 outside the card.
                EXPECT_LE(t.box.Y + t.box.H, r[0].y - 2 - 1.5 - 2);
                EXPECT_GE(t.box.Y, r[0].y - 40);
            }
            EXPECT_EQ(seen, 1);
        }
    }
    picture("play_grid_start_here_1280_150", 1280, 720);
}

TEST_F(HubTest, CrystalCounterJumpsOnceThenCountsByEightPercent) {
    hub->OnEnter();
    auto img = drovik::NewImage(64, 64);
    save.crystals = 1000;
    ASSERT_TRUE(drovik::testgl::frame([&] { hub->Draw(img.get()); }));
    EXPECT_EQ(hubTestAccess::DisplayCrystals(*hub), 1000);
    save.crystals = 1010;
    double want[] = {1001, 1002, 1003};  // 8% of 10 is below 1: one a frame
    for (double w : want) {
        ASSERT_TRUE(drovik::testgl::frame([&] { hub->Draw(img.get()); }));
        EXPECT_EQ(hubTestAccess::DisplayCrystals(*hub), w);
    }
    save.crystals = 0;
    ASSERT_TRUE(drovik::testgl::frame([&] { hub->Draw(img.get()); }));
    EXPECT_NEAR(hubTestAccess::DisplayCrystals(*hub), 1003 - 0.08 * 1003, 1e-9);
}

TEST_F(HubTest, DevelopmentReportNamesGroupsAndTheFocusedEntry) {
    hub->OnEnter();
    auto s = hub->MCPUIState();
    EXPECT_EQ(s.Scene, "stage_select");
    EXPECT_EQ(s.View, "PLAY/CAMPAIGN");
    EXPECT_EQ(s.Focus, "CAMPAIGN");
    ASSERT_EQ(s.Items.size(), 6u + 7u);  // six groups without CREDITS, seven PLAY entries
    EXPECT_EQ(s.Items[1].Label, "ARSENAL");
    EXPECT_TRUE(s.Items[0].Focused);
    hub->activateSubTabInternal(TabOptions, 2, "AUDIO", true);
    s = hub->MCPUIState();
    EXPECT_EQ(s.View, "OPTIONS/AUDIO");
    int focused = 0;
    for (const auto& i : s.Items) focused += i.Kind == "sub_tab" && i.Focused;
    EXPECT_EQ(focused, 1);
    hub->activateSubTabInternal(TabMusic, -1, "MUSIC", true);
    s = hub->MCPUIState();
    EXPECT_EQ(s.View, "MUSIC");
    EXPECT_EQ(s.Items.size(), 6u);
}

struct fakeAchievements final : AchievementFeed {
    std::vector<std::string> pending;
    bool local = true;
    std::vector<std::string> PopPending() override { return std::exchange(pending, {}); }
    bool ShowLocalToasts() override { return local; }
    bool Describe(std::string_view id, std::string& name, std::string& description) override {
        if (id != "first_blood") return false;
        name = "First Blood", description = "Defeat your first enemy.";
        return true;
    }
};

TEST_F(HubTest, AchievementToastsLiveTwoHundredThirtyFourTicks) {
    fakeAchievements feed;
    hub->SetAchievements(&feed);
    hub->OnEnter();
    feed.pending = {"first_blood", "no_such_achievement"};
    tick();
    ASSERT_EQ(hub->Toasts().Items().size(), 1u);  // the unknown one is skipped
    EXPECT_EQ(hub->Toasts().Items()[0].title, "ACHIEVEMENT UNLOCKED");
    EXPECT_EQ(hub->Toasts().Items()[0].message, "First Blood");
    EXPECT_EQ(hub->Toasts().Items()[0].desc, "Defeat your first enemy.");
    tick(232);
    EXPECT_EQ(hub->Toasts().Items().size(), 1u);  // 233 ticks
    tick();
    EXPECT_TRUE(hub->Toasts().Items().empty());  // 3.9 s = 234 ticks

    // A platform that shows its own: the identifiers are taken, no toast is added.
    feed.local = false;
    feed.pending = {"first_blood"};
    tick();
    EXPECT_TRUE(feed.pending.empty());
    EXPECT_TRUE(hub->Toasts().Items().empty());
}

TEST(UnlockLabel, PartsJoinedInOrder) {
    ModeGate g;
    EXPECT_EQ(buildUnlockLabel(g), "");
    g.RequiredLevel = 25, g.RequiredDiffTier = 1;
    EXPECT_EQ(buildUnlockLabel(g), "Level 25 + Normal+");
    g.RequiredDiffTier = 7;
    EXPECT_EQ(buildUnlockLabel(g), "Level 25");
    g.UnlockLabel = "Soon";
    EXPECT_EQ(buildUnlockLabel(g), "Soon");
}

}  // namespace
}  // namespace hw::stageselect

namespace hw::stageselect {
bool isPositiveModifier(const data::Modifier& m);
namespace {

using namespace testing;

TEST(DailyModifiers, HelpfulOrHarmful) {
    struct Case {
        const char* name;
        data::Modifier m;
        bool helpful;
    };
    auto mod = [](auto set) {
        data::Modifier m;
        set(m);
        return m;
    };
    const Case cases[] = {
        {"no change", {}, true},
        {"weaker enemies earn nothing but stay helpful", mod([](auto& m) { m.EnemyHealthMult = 0.8; }), true},
        {"gain and loss cancel", mod([](auto& m) { m.EnemyHealthMult = 1.25, m.CurrencyMult = 1.25; }), true},
        {"half the lives", mod([](auto& m) { m.StartingLivesMult = 0.5; }), false},
        {"cheap towers", mod([](auto& m) { m.TowerCostMult = 0.8; }), true},
        {"fire rate is not weighed", mod([](auto& m) { m.TowerFireRateMult = 0.5; }), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isPositiveModifier(c.m), c.helpful);
    }
}

// The tick that sees a layout change is swallowed whole: the hub clock and
// the tab fade do not move.
TEST_F(HubTest, ALayoutChangeTickMovesNoClock) {
    hub->OnEnter();
    tick();
    const double before = hub->pageHub().clock();
    usePhoneLayoutOnTablet();
    tick();
    EXPECT_DOUBLE_EQ(hub->pageHub().clock(), before);
    restoreDesktopLayout();
}

TEST_F(HubTest, DailyShortcutHonoursItsGate) {
    hub->OnEnter();
    openCampaign();
    key(keyD);
    EXPECT_EQ(hubTestAccess::ActiveTab(*hub), TabStages);  // DAILY opens at level 10
    save.complete(10);
    key(keyD);
    EXPECT_EQ(hubTestAccess::ActiveTab(*hub), TabDaily);
}

// On the PLAY landing grid the shortcut switches the tab behind it: the grid
// stays in front until it is left.
TEST_F(HubTest, DailyShortcutKeepsThePlayGridInFront) {
    save.complete(10);
    hub->OnEnter();
    ASSERT_TRUE(hubTestAccess::PlayGridMode(*hub));
    key(keyD);
    EXPECT_EQ(hubTestAccess::ActiveTab(*hub), TabDaily);
    EXPECT_TRUE(hubTestAccess::PlayGridMode(*hub));
}

}  // namespace
}  // namespace hw::stageselect

namespace hw::stageselect {
namespace {

using namespace testing;

TEST_F(HubTest, GauntletsUnlockInOrderAndLaunchTheirFirstStageAtNormal) {
    save.complete(15);
    hub->OnEnter();
    openGauntlets();
    ASSERT_EQ(hubTestAccess::StagesSubTab(*hub), 1);
    ASSERT_FALSE(hubTestAccess::PlayGridMode(*hub));
    const auto& all = data::AllGauntlets();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[1].Levels, (std::vector<int64_t>{5, 9, 14}));
    hubTestAccess::difficulties(*hub)[1] = 3;  // a campaign choice is not consulted
    auto row = hubTestAccess::pages(*hub).gauntletTab.row(hub->pageHub(), hub->stages(), 1);
    click(row.X + 20, row.Y + 20);  // a locked row: selected, nothing starts
    EXPECT_EQ(hubTestAccess::pages(*hub).gauntletTab.selected(), 1);
    auto pb = hubTestAccess::pages(*hub).gauntletTab.previewLayout(hub->pageHub(), all[1]).start;
    click(pb.X + 5, pb.Y + 5);
    EXPECT_TRUE(setter.requests.empty());
    auto start = gauntletPage::rowStart(hubTestAccess::pages(*hub).gauntletTab.row(hub->pageHub(), hub->stages(), 0));
    click(start.X + 3, start.Y + 3);
    EXPECT_EQ(level.calls,
              (std::vector<std::string>{"gauntlet " + all[0].ID + " 0", "level 1", "mode 6", "difficulty 1"}));
    EXPECT_EQ(setter.requests, (std::vector<int64_t>{game::SceneGameplay}));
}

// The reward reads "stars" whatever the count, on the desktop and the phone.
TEST_F(HubTest, AGauntletsRewardReadsItsCountAndStars) {
    hub->OnEnter();
    openGauntlets();
    const auto& texts = hubTestAccess::pages(*hub).gauntletTab.presentations();
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[0].starsLine, "1 stars");
    EXPECT_EQ(texts[0].phoneReward[1], "REWARD: 1 stars");
    EXPECT_EQ(texts[0].phoneReward[0], "COMPLETE   |   REWARD: 1 stars");
    EXPECT_EQ(texts[1].starsLine, "2 stars");
}

void drawOnce(HubTest& t) {
    auto img = drovik::NewImage(1920, 1080);
    ASSERT_TRUE(drovik::testgl::frame([&] { t.hub->Draw(img.get()); }));
}

// Opens the ENDLESS page (the third PLAY card) of a profile that passed its gate.
void openEndless(HubTest& t) {
    t.save.complete(15);
    t.save.towers = {"pulse", "splash", "beam"};
    t.hub->OnEnter();
    t.key(44 + 2);
    t.tick(13);
}

TEST_F(HubTest, EndlessGatesOpenInOrderAndLaunchOnTheirStage) {
    openEndless(*this);
    ASSERT_EQ(hubTestAccess::ActiveTab(*hub), TabEndless);
    auto lay = hubTestAccess::pages(*hub).endlessTab.layout(hub->pageHub());
    EXPECT_EQ(lay.rowH, 120);
    EXPECT_DOUBLE_EQ(lay.rows[1].Y - lay.rows[0].Y, 130);
    EXPECT_TRUE(endlessPage::gateUnlocked(hub->saveView(), 0));
    EXPECT_FALSE(endlessPage::gateUnlocked(hub->saveView(), 1));
    click(lay.rows[1].X + 40, lay.rows[1].Y + 40);  // locked: nothing starts
    click(lay.rows[0].X + 40, hubTestAccess::ListTop(*hub) + 60);  // above the rows' band
    EXPECT_TRUE(setter.requests.empty());
    drawOnce(*this);
    EXPECT_EQ(A::endlessRank(*hub), "RANK: SCOUT");
    EXPECT_EQ(A::endlessHint(*hub, 1), "Survive 70 waves on THE APPROACH");
    click(lay.rows[0].X + 40, lay.rows[0].Y + 40);
    EXPECT_EQ(level.calls, (std::vector<std::string>{"level 1", "mode 1", "difficulty 1", "gate 0 70"}));
    EXPECT_EQ(setter.requests, (std::vector<int64_t>{game::SceneGameplay}));

    // Every gate cleared: all open; the third plays stage 1 (stage 30 has no route in this content).
    save.gates = 5;
    level.calls.clear();
    EXPECT_TRUE(endlessPage::gateUnlocked(hub->saveView(), 4));
    drawOnce(*this);
    EXPECT_EQ(A::endlessRank(*hub), "RANK: NULL-POINT SURVIVOR  \u2022  +10% crystals");
    hubTestAccess::pages(*hub).endlessTab.launch(hub->pageHub(), 2);
    hubTestAccess::pages(*hub).endlessTab.launch(hub->pageHub(), 5);  // outside the table: nothing
    EXPECT_EQ(level.calls, (std::vector<std::string>{"level 1", "mode 1", "difficulty 1", "gate 2 140"}));
}

TEST_F(HubTest, EndlessSavedRunBelongsToItsGateOnly) {
    openEndless(*this);
    save.gates = 3;
    save::EndlessSaveData run;
    run.GateIndex = 2, run.Wave = 41;
    save.endlessRun = run;
    EXPECT_FALSE(endlessPage::savedRunFor(hub->saveView(), 1).has_value());
    ASSERT_TRUE(endlessPage::savedRunFor(hub->saveView(), 2).has_value());
    EXPECT_EQ(endlessPage::savedRunFor(hub->saveView(), 2)->Wave, 41);
    save.endlessRun->GateIndex = -1;  // saved without a gate: shown nowhere
    for (int64_t g = 0; g < 5; ++g) EXPECT_FALSE(endlessPage::savedRunFor(hub->saveView(), g).has_value()) << g;
}

TEST_F(HubTest, EscalationSelectsUnlockedStagesAndStartsModeTwelve) {
    hub->OnEnter();
    A::tab(*hub) = TabEscalation;
    A::experimentalGrid(*hub) = false;
    A::selected(*hub) = 0;
    ASSERT_FALSE(hub->topLevelGridVisible());
    key(stageselectTestKeyArrowDown);  // every stage but the first is locked
    EXPECT_EQ(hubTestAccess::SelectedLevel(*hub), 0);
    key(stageselectTestKeyArrowUp);
    EXPECT_EQ(hubTestAccess::SelectedLevel(*hub), 0);
    drawOnce(*this);
    A::selected(*hub) = 3;  // a locked stage selected elsewhere: no start
    press(ActionConfirm);
    auto b = hubTestAccess::pages(*hub).escalationTab.startButton(hub->pageHub());
    click(b.X + 5, b.Y + 5);
    EXPECT_TRUE(setter.requests.empty());
    A::selected(*hub) = 0;
    press(ActionConfirm);
    EXPECT_EQ(level.calls, (std::vector<std::string>{"level 1", "mode 12", "difficulty 1"}));
    EXPECT_EQ(setter.requests, (std::vector<int64_t>{game::SceneGameplay}));
}

// A card scrolled partly under the list's top still takes a tap on what
// shows of it; moving the selection leaves the scroll where it is.
TEST_F(HubTest, EscalationCardsPartlyOutTakeTapsAndKeysDoNotScroll) {
    save.complete(15);
    hub->OnEnter();
    A::tab(*hub) = TabEscalation;
    A::experimentalGrid(*hub) = false;
    A::selected(*hub) = 5;
    const double h = getActualCardHeight(), T = hubTestAccess::ListTop(*hub);
    A::scroll(*hub) = 4 + h / 2;  // card 0 from T - h/2 to T + h/2
    drawOnce(*this);
    click(hub->stages().cardX() + 20, T + 10);
    EXPECT_EQ(hubTestAccess::SelectedLevel(*hub), 0);
    key(stageselectTestKeyArrowDown);
    EXPECT_EQ(hubTestAccess::SelectedLevel(*hub), 1);
    EXPECT_DOUBLE_EQ(hubTestAccess::ScrollOffset(*hub), 4 + h / 2);
}

void openTraining(HubTest& t) {
    t.hub->OnEnter();
    A::tab(*t.hub) = TabTraining;
    A::codexGrid(*t.hub) = false;
}

TEST_F(HubTest, TrainingStatusWordsFollowTheProgressFlags) {
    openTraining(*this);
    struct Case {
        save::TrainingLessonProgress p;
        std::string_view basics, specialist;
    };
    const Case cases[] = {
        {{}, "INTERACTIVE PRACTICE", "DEMONSTRATION"},
        {{.Introduced = true}, "STARTED", "STARTED"},
        {{.Introduced = true, .Deferred = true}, "CONTINUE PRACTICE", "CONTINUE PRACTICE"},
        {{.Deferred = true, .Completed = true}, "WATCHED", "WATCHED"},
        {{.Practiced = true, .Completed = true}, "PRACTICED", "PRACTICED"},
    };
    const auto& lessons = data::TrainingLessons();
    ASSERT_GE(lessons.size(), 9u);
    ASSERT_EQ(lessons[8].Kind, "specialist");
    for (const auto& c : cases) {
        save.lessons = {{lessons[0].ID, c.p}, {lessons[8].ID, c.p}};
        EXPECT_EQ(trainingPage::lessonStatus(lessons[0], hub->saveView()), c.basics);
        EXPECT_EQ(trainingPage::lessonStatus(lessons[8], hub->saveView()), c.specialist);
    }
}

TEST_F(HubTest, TrainingNavigationWrapsScrollsAndStarts) {
    openTraining(*this);
    const auto& t = hubTestAccess::pages(*hub).trainingTab.currentLayout(hub->pageHub());
    ASSERT_GT(t.maxScroll, 0);
    EXPECT_EQ(t.headingSize, 25);
    EXPECT_EQ(t.bodySize, 18);
    press(ActionNavUp);  // from the first to the last, scrolled until its bottom meets the viewport's
    const int last = int(data::TrainingLessons().size()) - 1;
    EXPECT_EQ(hubTestAccess::pages(*hub).trainingTab.selected(), last);
    EXPECT_NEAR(hubTestAccess::pages(*hub).trainingTab.scroll(),
                hubTestAccess::pages(*hub).trainingTab.currentLayout(hub->pageHub()).maxScroll - 8, 1e-6);
    press(ActionNavDown);  // back to the first and the top
    EXPECT_EQ(hubTestAccess::pages(*hub).trainingTab.selected(), 0);
    EXPECT_EQ(hubTestAccess::pages(*hub).trainingTab.scroll(), 0);

    // A tap on a card outside its button selects only.
    const auto& row = hubTestAccess::pages(*hub).trainingTab.currentLayout(hub->pageHub()).rows[1];
    click(row.rect.X + 20, row.rect.Y + row.rect.H / 2);
    EXPECT_EQ(hubTestAccess::pages(*hub).trainingTab.selected(), 1);
    EXPECT_TRUE(level.calls.empty());

    level.acceptLessons = false;  // refused: no sound, no switch
    press(ActionConfirm);
    EXPECT_EQ(level.calls, (std::vector<std::string>{"lesson " + data::TrainingLessons()[1].ID}));
    EXPECT_TRUE(audio.sounds.empty());
    EXPECT_TRUE(setter.requests.empty());

    level.acceptLessons = true;
    level.calls.clear();
    const auto& b = hubTestAccess::pages(*hub).trainingTab.currentLayout(hub->pageHub()).rows[0].start;
    click(b.X + 5, b.Y + 5);
    EXPECT_EQ(level.calls, (std::vector<std::string>{"lesson " + data::TrainingLessons()[0].ID}));
    EXPECT_EQ(audio.sounds, (std::vector<int64_t>{SoundConfirm}));
    EXPECT_EQ(setter.requests, (std::vector<int64_t>{game::SceneGameplay}));
    EXPECT_TRUE(A::trainingReturning(*hub));
    drawOnce(*this);
    hub->OnEnter();
    EXPECT_FALSE(A::trainingReturning(*hub));
}


// A selected challenge takes the preview pane; a release on its START starts
// it (mode 13 on its map, NORMAL) and returns to the level it follows, while
// a release elsewhere, an unknown challenge or the GAUNTLET sub-tab start nothing.
TEST_F(HubTest, ChallengePreviewStartsTheSelectedChallenge) {
    openCampaign();
    const auto& all = data::TutorialChallenges();
    ASSERT_FALSE(all.empty());
    const data::ChallengeDef& c = all.front();
    const UIRect P = hub->computeDesktopTwoPaneLayout(620).preview;
    const double sx = P.X + P.W / 2, sy = P.Y + P.H - 70 + 25;
    A::selected(*hub) = -1;

    A::challenge(*hub) = "no_such_challenge";
    click(sx, sy);
    A::challenge(*hub) = c.ID;
    click(sx, P.Y + P.H - 70 - 10);  // just above the button
    A::stagesSubTab(*hub) = 1;
    click(sx, sy);
    A::stagesSubTab(*hub) = 0;
    EXPECT_TRUE(level.calls.empty());
    EXPECT_TRUE(setter.requests.empty());

    click(sx, sy);
    EXPECT_EQ(level.calls, (std::vector<std::string>{"level " + std::to_string(c.UsesLevelMap), "mode 13",
                                                     "difficulty 1", "challenge " + c.ID}));
    EXPECT_EQ(setter.requests, (std::vector<int64_t>{game::SceneGameplay}));
    // Back in the hub, the level it follows is selected.
    hub->OnEnter();
    ASSERT_GE(A::SelectedLevel(*hub), 0);
    EXPECT_EQ(A::Levels(*hub)[size_t(A::SelectedLevel(*hub))].ID, c.AfterLevel);
}


// Challenge cards listed under a level push the later cards down by their
// rows and lengthen the scroll; a tap on an unlocked one selects its
// challenge and no level, one on a locked card does nothing, and the level
// after them takes the taps of its own row.
TEST_F(HubTest, ChallengeCardsUnderALevelTakeTheirRows) {
    hub->OnEnter();
    openCampaign();
    const double before = hub->getMaxScroll();
    const auto& all = data::TutorialChallenges();
    ASSERT_GE(all.size(), 2u);
    A::challengeCards(*hub)[1] = {{all[0].ID, all[0].Name, all[0].Description, false, true},
                                  {all[1].ID, all[1].Name, all[1].Description, true, false}};
    const double pitch = A::stages(*hub).cardHeight() + 4;
    EXPECT_DOUBLE_EQ(hub->getMaxScroll(), before + 2 * pitch);
    A::scroll(*hub) = 0;
    const double top = A::ListTop(*hub) + 4, x = A::stages(*hub).cardX() + 60;
    auto rowY = [&](int row) { return top + row * pitch + 20; };

    click(x, rowY(2));  // the locked card
    EXPECT_TRUE(A::challenge(*hub).empty());
    EXPECT_EQ(A::SelectedLevel(*hub), 0);
    click(x, rowY(1));
    EXPECT_EQ(A::challenge(*hub), all[0].ID);
    EXPECT_EQ(A::SelectedLevel(*hub), -1);
    click(x, rowY(3));  // level 2, below the two cards
    EXPECT_TRUE(A::challenge(*hub).empty());
    EXPECT_EQ(A::SelectedLevel(*hub), 1);
    EXPECT_TRUE(level.calls.empty());
}

}  // namespace
}  // namespace hw::stageselect
