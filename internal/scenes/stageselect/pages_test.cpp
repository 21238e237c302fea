/*
 * Drives the hub with mouse clicks, keys, pad input and ticks, then checks which group, tab or
 * grid it ended on. The usual order is to set the profile's progress, call OnEnter, act, let ticks
 * pass and read the hub's inner state through hubTestAccess; progress decides which rows and
 * entries are open, so it comes before the input that depends on it. Recorded level calls, sounds
 * and loaded bindings also let a test show that nothing happened. The portrait test needs no hub
 * and works on the global screen class instead.
 */
#include <gtest/gtest.h>

#include "internal/data/levels.hpp"
#include "internal/input/gamepad.hpp"
#include "internal/scenes/stageselect/hub_rig_test.hpp"
#include "internal/scenes/stageselect/internal.hpp"

namespace hw::stageselect {
namespace {

using namespace testing;
using A = hubTestAccess;

// The centre of a group's sidebar row.
std::pair<double, double> rowCentre(Scene& hub, TabGroup g) {
    // The row's place is asked for with the same credits flag as the hub's own profile, so a click
    // still lands on its row when CREDITS is shown.
    UIRect r = hubSidebar::groupRow(g, creditsUnlocked(hub.saveView()));
    return {r.X + r.W / 2, r.Y + r.H / 2};
}

TEST_F(HubTest, EveryGroupIsReachedAndLeftWithTheMouse) {
    save.complete(int64_t(data::TotalLevels()));  // CREDITS shown
    hub->OnEnter();
    // Neighbours in this list differ and PLAY comes last, so each click has to leave the group the
    // click before it opened.
    const TabGroup order[] = {GroupArsenal, GroupCodex, GroupMusic, GroupExperimental,
                              GroupOptions, GroupCredits, GroupPlay};
    for (TabGroup g : order) {
        SCOPED_TRACE(tabGroups()[size_t(g)].name);
        auto [x, y] = rowCentre(*hub, g);
        click(x, y);
        tick(13);
        EXPECT_EQ(hub->Nav().group(), g);
    }
    // From a page that has nothing but text, the sidebar still answers.
    const Tab unbuilt[] = {TabRogue, TabCustom, TabMultiplayer, TabMusic, TabCredits};
    for (Tab t : unbuilt) {
        SCOPED_TRACE(t);
        hub->activateSubTabInternal(t, -1, "", true);
        // The tab is also written directly, which makes the page current at the click without
        // waiting for ticks.
        A::tab(*hub) = t;
        auto [x, y] = rowCentre(*hub, GroupExperimental);
        click(x, y);
        tick(13);
        EXPECT_EQ(hub->Nav().group(), GroupExperimental);
    }
}

// The evolution tab draws no page of its own, not even on the frame before
// its screen opens.
TEST_F(HubTest, NoPageUnderTheEvolutionTab) {
    save.complete(int64_t(data::TotalLevels()));
    hub->OnEnter();
    hub->activateSubTabInternal(TabEvolution, -1, "", true);
    A::tab(*hub) = TabEvolution;
    ui::LayoutCheck check;
    // No tick runs between choosing the tab and this draw, so the texts gathered are those of the
    // very first frame.
    layoutCheckFrame(check, 1280, 720, [&](drovik::Image* img) { hub->Draw(img); });
    for (const auto& t : check.Texts()) EXPECT_EQ(t.text.find("NOT IN THIS BUILD"), std::string::npos) << t.text;
}

// ARIA's large portrait is left out only on the phone class's ARIA tab.
TEST(ARIAPortrait, DrawnEverywhereButThePhonesARIATab) {
    struct Case {
        game::ScreenClass screen;
        Tab tab;
        bool drawn;
    };
    const Case cases[] = {{game::ScreenClassDesktop, TabARIA, true},
                          {game::ScreenClassTablet, TabARIA, true},
                          {game::ScreenClassPhone, TabARIA, false},
                          {game::ScreenClassPhone, TabAchievements, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.screen));
        // The class is set before the layout is initialised, and both are global, so this has to
        // be repeated for each case.
        game::InitScreenClass(c.screen);
        game::InitLayout();
        EXPECT_EQ(hubPages::portraitRequest::drawnOn(c.tab), c.drawn) << c.tab;
    }
    // The loop uses EXPECT, not ASSERT, so a failing case still gets here and the phone class does
    // not leak into later tests.
    restoreDesktopLayout();
}

TEST_F(HubTest, ArmoryAndCodexGridsDrillIntoTheirPages) {
    save.complete(4);
    hub->OnEnter();
    auto [ax, ay] = rowCentre(*hub, GroupArsenal);
    click(ax, ay);
    tick(13);
    EXPECT_TRUE(hub->topLevelGridVisible());
    // Key 44 takes a grid's first card, as on the codex grid below, so 44 + 1 takes the second.
    key(44 + 1);  // the UPGRADES card
    tick(13);
    EXPECT_EQ(hubTestAccess::ActiveTab(*hub), TabUpgrades);
    EXPECT_FALSE(hub->topLevelGridVisible());
    // UPGRADES opens on a grid of its own: the landing grid is gone, but a second one stands in
    // its place.
    EXPECT_TRUE(A::upgradeGrid(*hub));

    auto [cx, cy] = rowCentre(*hub, GroupCodex);
    click(cx, cy);
    tick(13);
    key(44);  // TRAINING comes first on the codex grid
    tick(13);
    EXPECT_EQ(hubTestAccess::ActiveTab(*hub), TabTraining);
}

// The armory grid has cards 0 to 2, so -1 and 3 are the nearest indices outside it on either side.
// They must leave no trace, neither a sound nor a running drill timer, while card 2 gives both and
// ends on HEROES.
TEST_F(HubTest, ArmoryGridDrillsInOnlyForItsCardsAndBackOutToTheGrid) {
    save.complete(4);
    hub->OnEnter();
    hub->activateSidebarGroup(GroupArsenal);
    tick(13);
    // Opening the group may have made sounds of its own; from here the list holds only what
    // drillIn and drillOut play.
    audio.sounds.clear();
    for (int i : {-1, 3}) A::grids(*hub).drillIn(landing::armory, hub->pageHub(), i);
    EXPECT_TRUE(audio.sounds.empty());
    EXPECT_EQ(hubTestAccess::GridDrillTimer(*hub), 0);

    A::grids(*hub).drillIn(landing::armory, hub->pageHub(), 2);
    EXPECT_EQ(audio.sounds, (std::vector<int64_t>{SoundConfirm}));
    EXPECT_GT(hubTestAccess::GridDrillTimer(*hub), 0);
    // The timer started above runs out within these 13 ticks, and only then is the tab checked.
    tick(13);
    EXPECT_EQ(hubTestAccess::ActiveTab(*hub), TabHeroes);
    EXPECT_FALSE(A::armoryGrid(*hub));

    audio.sounds.clear();
    A::grids(*hub).drillOut(landing::armory, hub->pageHub());
    EXPECT_EQ(audio.sounds, (std::vector<int64_t>{SoundCancel}));
    tick(13);
    EXPECT_TRUE(A::armoryGrid(*hub));
    EXPECT_LT(hubTestAccess::TabFadeAlpha(*hub), 1) << "the cards play their entrance again";
}

// The TOWERS list follows the right stick only while the pad's cursor shows,
// 10 pixels a tick at full tilt, and stops at either end.
TEST_F(HubTest, TheTowersListScrollsWithTheRightStick) {
    save.complete(4);
    hub->OnEnter();
    hub->activateSidebarGroup(GroupArsenal);
    tick(13);
    A::grids(*hub).drillIn(landing::armory, hub->pageHub(), 0);
    tick(13);
    ASSERT_EQ(hubTestAccess::ActiveTab(*hub), TabTowers);
    auto gp = input::NewGamepad(1920, 1080);
    input::Gamepad& pad = *gp;
    hub->SetGamepad(&pad);
    pad.Connected = true, pad.CursorActive = false, pad.RightY = 0.5;
    pad.CursorX = pad.CursorY = 900;
    tick(4);
    // The stick is already half tilted here, so a scroll of 0 shows that the cursor flag alone
    // holds the list still.
    EXPECT_DOUBLE_EQ(A::scroll(*hub), 0) << "no cursor, no scroll";
    pad.CursorActive = true;
    tick(4);
    // Half tilt moves 5 pixels a tick, and 4 ticks make 20.
    EXPECT_DOUBLE_EQ(A::scroll(*hub), 20);
    const double maxScroll = hub->getMaxScroll();
    // The list needs enough travel for the steps below to mean something; a short list would sit
    // at its end almost at once.
    ASSERT_GT(maxScroll, 100);
    pad.RightY = 1;
    // Enough ticks to cover the whole range at 10 pixels each, and 5 more to push against the end.
    // With a range of 237 that is 23 + 5 = 28 ticks, or 280 pixels asked for, and the scroll must
    // still stop at 237.
    tick(int(maxScroll / 10) + 5);
    EXPECT_DOUBLE_EQ(A::scroll(*hub), maxScroll);
    pad.RightY = -1;
    tick(int(maxScroll / 10) + 5);
    EXPECT_DOUBLE_EQ(A::scroll(*hub), 0);
    // The pad belongs to this body and is gone when it ends, while the fixture's hub lives on, so
    // the hub has to let go of the pointer first.
    hub->SetGamepad(nullptr);
}

TEST_F(HubTest, SubTabKeysStepOverLockedModes) {
    hub->OnEnter();  // a fresh profile: only CAMPAIGN is open in PLAY
    openCampaign();
    // With one open entry both directions come round to CAMPAIGN itself, sub-tab 0.
    for (int action : {ActionSubtabNext, ActionSubtabPrev}) {
        press(action);
        tick(2);
        EXPECT_EQ(hubTestAccess::ActiveTab(*hub), TabStages);
        EXPECT_EQ(hubTestAccess::StagesSubTab(*hub), 0);
    }
    EXPECT_TRUE(level.calls.empty());

    save.complete(1);  // MULTIPLAYER opens at level 1, the last PLAY entry
    press(ActionSubtabNext);
    EXPECT_EQ(hubTestAccess::ActiveTab(*hub), TabMultiplayer);
    // MULTIPLAYER is last, so the next step wraps to the first open entry.
    press(ActionSubtabNext);
    EXPECT_EQ(hubTestAccess::ActiveTab(*hub), TabStages);
}

// The PLAY entry last opened is kept, from the grid and from the sub-tab keys.
TEST_F(HubTest, ThePlayEntryLastOpenedIsKept) {
    save.complete(15);
    hub->OnEnter();
    // GAUNTLET is the grid's entry 4 but has no tab of its own: it is sub-tab 1 of TabStages, so
    // both values are needed to remember it.
    A::grids(*hub).drillIn(landing::play, hub->pageHub(), 4);  // GAUNTLET
    tick(13);
    ASSERT_EQ(hubTestAccess::StagesSubTab(*hub), 1);
    EXPECT_EQ(A::grids(*hub).playDrilled().tab, TabStages);
    EXPECT_EQ(A::grids(*hub).playDrilled().sub, 1);
    press(ActionSubtabNext);
    ASSERT_EQ(hubTestAccess::ActiveTab(*hub), TabEndless);
    EXPECT_EQ(A::grids(*hub).playDrilled().tab, TabEndless);
    // ENDLESS is a whole tab, and -1 stands for no sub-tab. A leftover 1 here would mean the old
    // entry was only half replaced.
    EXPECT_EQ(A::grids(*hub).playDrilled().sub, -1);
}

TEST_F(HubTest, CyclingIntoExperimentalNeverShowsALockedPage) {
    save.complete(1);  // SYNESTHESIA open, ESCALATION not
    hub->OnEnter();
    // Leaving the grid first makes the hub stand on a page, so the grid expected at the end must
    // come from the tab keys.
    A::experimentalGrid(*hub) = false;
    hub->activateSubTabInternal(TabSynesthesia, -1, "SYNESTHESIA", true);
    press(ActionTabNext);  // OPTIONS
    press(ActionTabPrev);  // back: EXPERIMENTAL's first entry is ESCALATION
    EXPECT_EQ(hub->Nav().group(), GroupExperimental);
    EXPECT_TRUE(hub->topLevelGridVisible());
}

TEST_F(HubTest, BackFromALevelOnAnotherProfileALockedPageGivesWayToItsGrid) {
    save.complete(15);
    hub->OnEnter();
    openCampaign();
    hub->activateSubTabInternal(TabEndless, -1, "ENDLESS", true);
    hub->startLevel(1, ModeCampaign);  // any launch makes the next entry a return
    // Nothing is completed on this profile, so the ENDLESS page the hub was left on is locked for
    // it.
    fakeSave fresh;
    hub->SetSaveManager(&fresh);
    hub->OnEnter();
    EXPECT_TRUE(hub->topLevelGridVisible());
    // startLevel above has left its own record, which would hide whether the presses below launch
    // anything.
    level.calls.clear(), setter.requests.clear();
    for (int i = 0; i < 3; ++i) press(ActionConfirm);
    key(keyE);
    EXPECT_TRUE(level.calls.empty());
    EXPECT_TRUE(setter.requests.empty());
}

TEST_F(HubTest, DevelopmentReportPlacesGroupsOnTheSidebarRows) {
    hub->OnEnter();
    auto s = hub->MCPUIState();
    ASSERT_GE(s.Items.size(), 6u);
    // On a fresh profile the report starts with six groups in enum order, without CREDITS, and the
    // entries of the open page follow from index 6.
    for (size_t i = 0; i < 6; ++i) {
        const auto& item = s.Items[i];
        SCOPED_TRACE(item.Label);
        UIRect r = hubSidebar::groupRow(TabGroup(i), creditsUnlocked(hub->saveView()));
        EXPECT_EQ(item.Kind, "group_tab");
        // Items are reported as fractions of the screen, so they are scaled back to pixels before
        // being compared with the sidebar's own rows.
        EXPECT_DOUBLE_EQ(item.X * screenW(), r.X);
        EXPECT_DOUBLE_EQ(item.Y * screenH(), r.Y);
        EXPECT_DOUBLE_EQ(item.W * screenW(), r.W);
        EXPECT_DOUBLE_EQ(item.H * screenH(), r.H);
        EXPECT_LT(item.X + item.W, hubSidebar::width() / screenW() + 1e-9);
    }
    // A click at the reported centre of a group opens that group.
    const auto& codex = s.Items[2];
    EXPECT_EQ(codex.Label, "CODEX");
    click((codex.X + codex.W / 2) * screenW(), (codex.Y + codex.H / 2) * screenH());
    EXPECT_EQ(hub->Nav().group(), GroupCodex);
    // On the PLAY grid each entry sits on its card.
    hub->activateSidebarGroup(GroupPlay);
    // The report is a copy of one moment, so it is taken again once the PLAY grid is up.
    s = hub->MCPUIState();
    const auto& campaign = s.Items[6];
    EXPECT_EQ(campaign.Label, "CAMPAIGN");
    click((campaign.X + campaign.W / 2) * screenW(), (campaign.Y + campaign.H / 2) * screenH());
    tick(13);
    EXPECT_EQ(hubTestAccess::ActiveTab(*hub), TabStages);
    EXPECT_FALSE(hubTestAccess::PlayGridMode(*hub));
}

struct fakeBindings final : BindingLoader {
    std::vector<save::BindingData> loaded;
    void LoadBindings(const save::BindingData& b) override { loaded.push_back(b); }
};
// One object plays both parts: the hub is handed it as its save and gets the bindings through the
// second interface.
struct savedBindings final : fakeSave, bindingsReader {
    save::BindingData data;
    save::BindingData GetInputBindings() override { return data; }
};

TEST_F(HubTest, EveryEntryLoadsTheProfilesBindings) {
    savedBindings profile;
    // The data is an optional map and starts out empty; it has to hold a map before the next line
    // may write into it.
    profile.data.emplace();
    (*profile.data)["tab_next"] = save::BindingEntry{};
    fakeBindings loader;
    hub->SetSaveManager(&profile);
    hub->SetActions(&actions, &loader);
    hub->OnEnter();
    hub->OnEnter();
    // Two entries must give two loads, and it is the second that is looked into, so loading on the
    // first entry alone would fail.
    ASSERT_EQ(loader.loaded.size(), 2u);
    ASSERT_TRUE(loader.loaded[1].has_value());
    EXPECT_TRUE(loader.loaded[1]->contains("tab_next"));
}

}  // namespace
}  // namespace hw::stageselect
