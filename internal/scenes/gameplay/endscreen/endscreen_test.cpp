#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "internal/core/testing/alloc_counter.hpp"
#include "internal/data/enemies.hpp"
#include "internal/data/levels.hpp"
#include "internal/data/synergies.hpp"
#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/net/test_conn.hpp"
#include "internal/scenes/gameplay/aria/banner.hpp"
#include "internal/scenes/gameplay/endscreen/format.hpp"
#include "internal/scenes/gameplay/endscreen/hero_moment.hpp"
#include "internal/scenes/gameplay/handles/scene_view.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/towers/synergy.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/tower_commands.hpp"
#include "internal/scenes/gameplay/versus/room.hpp"
#include "internal/scenes/gameplay/world/startup_tables.hpp"

namespace hw::gameplay {
namespace {

class EndScreenScene : public ::testing::Test {
protected:
    void enter(GameMode mode = ModeCampaign, int64_t level = 1) {
        SceneDoor::dev(enc.scene).skipTowerShowcase = SceneDoor::ariaRun(enc.scene).aria.mcpSkipBriefing = true;
        enc.enterCampaign(level, 11, 1, 1);
        if (mode != ModeCampaign) SceneDoor::world(enc.scene).gameMode = mode;
    }
    void placeWinningTowers() {
        const auto* hero = data::GetTower("hero_overture");
        const auto* pulse = data::GetTower("pulse");
        ASSERT_NE(placeTowerCore(enc.scene, hero, 0, 670, 400), nullptr);
        for (auto [x, y] : {std::pair{420.0, 440.0}, {1020, 500}, {1370, 500}, {670, 330}, {670, 560}, {1020, 560}})
            ASSERT_NE(placeTowerCore(enc.scene, pulse, 0, x, y), nullptr);
    }
    std::vector<std::string_view> labels() {
        std::vector<std::string_view> out;
        for (const endScreenAction& a : endScreenAvailableActions(enc.scene)) out.push_back(a.Label);
        return out;
    }
    endScreenState& es() { return SceneDoor::endOfLevelRun(enc.scene).endScreen; }
    headlessEncounter enc;
};

// A blank display name gives way to the definition's name.
TEST_F(EndScreenScene, HeroNameFromTheDefinition) {
    enter();
    const data::TowerDef* pulse = data::GetTower("pulse");
    ASSERT_NE(pulse, nullptr);
    EXPECT_EQ(endScreenHeroTowerName({1, "pulse", " ", 0, 1, 0, 0, 0, false}), pulse->Name);
}

TEST_F(EndScreenScene, ActionsByModeAndOutcome) {
    enter();
    auto& shell = SceneDoor::shell(enc.scene);
    auto& world = SceneDoor::world(enc.scene);
    EXPECT_TRUE(labels().empty());
    struct Case {
        const char* name;
        GameMode mode;
        GameState state;
        int64_t level;
        std::vector<std::string_view> want;
    };
    const std::vector<Case> cases = {
        {"campaign won", ModeCampaign, StateVictory, 1, {"MENU", "RETRY", "STAGE 2"}},
        {"campaign last won", ModeCampaign, StateVictory, 15, {"CREDITS", "RETRY"}},
        {"campaign last lost", ModeCampaign, StateDefeat, 15, {"MENU", "RETRY"}},
        {"campaign 75 won", ModeCampaign, StateVictory, 75, {"CREDITS", "RETRY"}},
        {"campaign lost", ModeCampaign, StateDefeat, 1, {"MENU", "RETRY"}},
        {"endless lost", ModeEndless, StateDefeat, 1, {"MENU", "RETRY"}},
        {"music won", ModeSynesthesia, StateVictory, 1, {"CONTINUE"}},
        {"tutorial won", ModeTutorial, StateVictory, 1, {"CONTINUE"}},
        {"tutorial lost", ModeTutorial, StateDefeat, 1, {"MENU", "RETRY"}},
        {"custom won", ModeCustom, StateVictory, 1, {"EDITOR", "RETRY"}},
        {"versus", ModeVersus, StateDefeat, 1, {"LEAVE MATCH"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.gameMode = c.mode, world.levelNum = c.level, shell.state = c.state;
        EXPECT_EQ(labels(), c.want);
        // The exit leads where its label says.
        if (c.want.front() == "CREDITS" || c.want.front() == "MENU") {
            EXPECT_EQ(endScreenExitScene(enc.scene), c.want.front() == "CREDITS" ? 7 : 2);
        }
    }
    // A gauntlet at its last level completes, earlier levels go on.
    world.gameMode = ModeGauntlet, shell.state = StateVictory;
    auto& modes = SceneDoor::modes(enc.scene);
    modes.gauntletDef = data::GauntletDef{};
    modes.gauntletDef->Name = "Trial";
    modes.gauntletDef->Levels = {1, 2, 3, 4, 5};
    modes.gauntletLevelIndex = 4;
    EXPECT_EQ(labels(), (std::vector<std::string_view>{"COMPLETE", "ABANDON"}));
    EXPECT_EQ(endScreenAvailableActions(enc.scene)[0].Shortcut, "[N]");
    modes.gauntletLevelIndex = 1;
    EXPECT_EQ(labels(), (std::vector<std::string_view>{"NEXT", "ABANDON"}));
    // R without a retry action does nothing.
    EXPECT_FALSE(performEndScreenAction(enc.scene, endActionRetry));
    // The next stage's label is the one the start-up tables made.
    world.gameMode = ModeCampaign, world.levelNum = 4;
    const auto actions = endScreenAvailableActions(enc.scene);
    ASSERT_EQ(actions.size(), 3u);
    EXPECT_EQ(actions[2].Label.data(), tables().stageLabels[5].data());
    world.gameMode = ModeCampaign, world.levelNum = 1, shell.state = StatePlaying;
}

// A campaign victory's exit leads to the hub while an upgrade tutorial the
// profile has seen is not done, even where it would roll the credits.
TEST_F(EndScreenScene, APendingUpgradeTutorialLeadsToTheHub) {
    struct progressStore final : neutralSaveManager, guidedProgressProfile {
        bool seen = false, done = false;
        bool IsFirstEvolutionTutorialSeen() override { return true; }
        void MarkFirstEvolutionTutorialSeen() override {}
        bool HasSeenUpgradeTutorial(std::string_view t) override { return seen && t == "hero_skills"; }
        bool IsUpgradeTutorialDone(std::string_view) override { return done; }
        void SetUpgradeTutorialSeen(std::string_view) override {}
        void AddBonusStars(int64_t) override {}
        void AddBonusMasteryStars(int64_t) override {}
        int64_t UnlockedSkillCount(std::string_view) override { return 0; }
        int64_t HeroSkillCount(std::string_view) override { return 0; }
        data::StarUpgradeSet OwnedStarUpgrades() override { return {}; }
        int64_t UnlockedARIAAbilityCount() override { return 0; }
    };
    struct sceneLog final : SceneSetter {
        std::vector<SceneID> asked;
        void SetScene(SceneID id) override { asked.push_back(id); }
    } host;
    enter();
    struct Case {
        const char* name;
        bool seen, done;
        SceneID want;
    };
    const Case cases[] = {
        {"none seen: the credits", false, false, 7},
        {"seen, not done: the hub", true, false, 2},
        {"seen and done: the credits", true, true, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        progressStore saves;
        saves.seen = c.seen, saves.done = c.done;
        enc.scene.SetSaveManager(&saves);
        enc.scene.SetSceneSetter(&host);
        host.asked.clear();
        SceneDoor::world(enc.scene).levelNum = 75;
        SceneDoor::shell(enc.scene).state = StateVictory;
        ASSERT_EQ(labels().front(), "CREDITS");
        EXPECT_TRUE(performEndScreenAction(enc.scene, endActionLeave));
        EXPECT_EQ(host.asked, std::vector<SceneID>{c.want});
    }
    enc.scene.SetSceneSetter(&enc.host);
    enc.scene.SetSaveManager(&enc.saves);
    SceneDoor::world(enc.scene).levelNum = 1;
    SceneDoor::shell(enc.scene).state = StatePlaying;
}

// The seed line and its copy prompt belong to daily play, where C copies it;
// an endless run keeps a wave seed of its own that C does not copy.
TEST_F(EndScreenScene, SeedTextOnlyInDailyPlay) {
    enter();
    SceneDoor::world(enc.scene).rules.waveSeed = 4242;
    for (const GameMode g : {ModeDaily, ModeEndless, ModeCampaign}) {
        SCOPED_TRACE(int(g));
        SceneDoor::world(enc.scene).gameMode = g;
        buildEndScreenTextCache(enc.scene);
        EXPECT_EQ(endScreenText(enc.scene, "seed_str"), g == ModeDaily ? "Seed: 4242" : "");
        EXPECT_EQ(endScreenText(enc.scene, "seed_str_copy"), g == ModeDaily ? "Seed: 4242  [C to copy]" : "");
    }
    SceneDoor::world(enc.scene).rules.waveSeed = 0;
    SceneDoor::world(enc.scene).gameMode = ModeCampaign;
}

TEST_F(EndScreenScene, GauntletTagAndTextCache) {
    enter();
    auto& modes = SceneDoor::modes(enc.scene);
    modes.gauntletDef = data::GauntletDef{};
    modes.gauntletDef->Name = "Trial";
    modes.gauntletDef->Levels = {1, 2, 3, 4, 5};
    modes.gauntletLevelIndex = 4;
    SceneDoor::world(enc.scene).gameMode = ModeGauntlet;
    enc.scene.finalizeStats();
    EXPECT_EQ(endScreenText(enc.scene, "gauntlet_tag"), "GAUNTLET 5/5");
    EXPECT_EQ(endScreenText(enc.scene, "gauntlet_mode"), "GAUNTLET: Trial (5/5)");
    // No towers: no type or row keys, and the counts are zero.
    EXPECT_EQ(endScreenText(enc.scene, "tower_types"), "");
    EXPECT_EQ(endScreenText(enc.scene, "total_towers"), "0");
    EXPECT_EQ(endScreenText(enc.scene, "next_stage_btn"), "STAGE 2");
    EXPECT_EQ(endScreenText(enc.scene, "no such key"), "");
    SceneDoor::world(enc.scene).gameMode = ModeCampaign;
}

// The next stage's preview: its enemy types for the icons and, for each count
// of icons that can be shown, the count of those left out.
TEST_F(EndScreenScene, NextStagePreviewTexts) {
    enter(ModeCampaign, 7);
    enc.scene.finalizeStats();
    const auto& types = es().previewEnemies;
    ASSERT_EQ(types.size(), 8u);  // level 8's: basic, spawner, tank, shielded, fast, flying, swarm, boss
    ASSERT_NE(types[0], nullptr);
    EXPECT_EQ(types[0]->ID, "basic");
    EXPECT_EQ(types[7]->ID, "boss");
    EXPECT_EQ(endScreenText(enc.scene, "preview_name"), "STAGE 8: " + data::GetLevel(8).Name);
    EXPECT_EQ(endScreenText(enc.scene, "preview_more_1"), "+7");
    EXPECT_EQ(endScreenText(enc.scene, "preview_more_7"), "+1");
    EXPECT_EQ(endScreenText(enc.scene, "preview_more_0"), "");
    EXPECT_EQ(endScreenText(enc.scene, "preview_more_8"), "");
    // After the last level there is nothing to preview.
    SceneDoor::world(enc.scene).levelNum = data::TotalLevels();
    buildEndScreenTextCache(enc.scene);
    EXPECT_TRUE(es().previewEnemies.empty());
    EXPECT_EQ(endScreenText(enc.scene, "preview_more_1"), "");
}

// The last level's closing words get their card only when they say something.
TEST_F(EndScreenScene, ABlankVictoryQuoteHasNoCard) {
    enter();
    SceneDoor::world(enc.scene).levelNum = 75;
    SceneDoor::shell(enc.scene).state = StateVictory;
    for (auto [quote, card] : {std::pair{"", false}, {" \t\n ", false}, {"We held.", true}}) {
        SCOPED_TRACE(quote);
        SceneDoor::endOfLevelRun(enc.scene).victoryQuote = quote;
        EXPECT_EQ(endScreenOverviewLayoutOptions(enc.scene).victoryQuote, card);
    }
}

// Before the figures are final the defence profile counts the standing
// towers and the live losses.
TEST_F(EndScreenScene, TheDefenceProfileReadsLiveFiguresUntilFinal) {
    enter();
    placeWinningTowers();
    ASSERT_FALSE(es().statsFinalized);
    const World& w = SceneDoor::world(enc.scene);
    const endScreenSnapshotCounts live = endScreenOverviewSnapshot(w, es());
    EXPECT_EQ(live.towersPlaced, int64_t(w.towers.size()));
    EXPECT_EQ(live.fullyUpgraded, 0);
    EXPECT_EQ(endScreenOverviewLayoutOptions(enc.scene).snapshotTiles, 2) << "towers placed and core zizidues";
    enc.scene.finalizeStats();
    EXPECT_EQ(endScreenOverviewSnapshot(w, es()).towersPlaced, es().finalTotalTowers);
}

// The snapshot carries the type count and which cells show; the layout sizes
// the grid from those flags alone.
TEST_F(EndScreenScene, TheDefenceProfileSnapshotCarriesItsCellsFlags) {
    enter();
    const World& w = SceneDoor::world(enc.scene);
    const endScreenSnapshotCounts none = endScreenOverviewSnapshot(w, es());
    EXPECT_EQ(none.valid, 0);
    EXPECT_EQ(none.hasTowersPlaced + none.hasTowerTypes + none.hasFullyUpgraded, 0);
    EXPECT_EQ(endScreenOverviewLayoutOptions(enc.scene).snapshotTiles, 0);

    placeWinningTowers();
    enc.scene.finalizeStats();
    const endScreenSnapshotCounts s = endScreenOverviewSnapshot(w, es());
    EXPECT_EQ(s.towerTypes, 2) << "the hero and pulse";
    EXPECT_EQ(s.towerTypes, int64_t(es().finalTowerTypeStats.size()));
    EXPECT_EQ(s.hasTowersPlaced, 1);
    EXPECT_EQ(s.hasTowerTypes, 1);
    EXPECT_EQ(s.hasFullyUpgraded, 0);
    EXPECT_EQ(s.valid, 1);
    EXPECT_EQ(endScreenOverviewLayoutOptions(enc.scene).snapshotTiles, 3)
        << "towers placed, tower types and core zizidues";
}

// The run highlight drawn before any finalisation builds the tower results
// it ranks from the towers standing and keeps them.
TEST_F(EndScreenScene, TheRunHighlightBuildsTheResultsItNeeds) {
    enter();
    Tower* t = placeTowerCore(enc.scene, data::GetTower("pulse"), 0, 420, 440);
    ASSERT_NE(t, nullptr);
    t->TotalDamage = 250;
    ASSERT_TRUE(es().finalTowerResults.empty());
    const endScreenHeroMoment hm = sceneOverlayView(enc.scene).endScreenHeroMomentNow();
    EXPECT_EQ(hm.Kind, heroMomentTower);
    EXPECT_EQ(hm.Tower.InstanceID, t->ID);
    ASSERT_EQ(es().finalTowerResults.size(), 1u) << "kept as the final results";
}

// The per-tower figures have room for every tower the encounter can make.
TEST_F(EndScreenScene, FinalTowerFiguresHaveRoomForEveryGeneration) {
    enter();
    const EncounterCapacityPlan& p = SceneDoor::world(enc.scene).capacityPlan;
    ASSERT_GT(p.TowerGenerations, p.Towers);
    EXPECT_GE(int64_t(es().finalTowerStats.capacity()), p.TowerGenerations);
    EXPECT_GE(es().finalSynergyProgress.capacity(), data::SynergyDefs().size()) << "a row per synergy";
}

// A rewind takes back a settling outcome: its delay, the frozen figures and
// the rewards granted are undone; with nothing settling it changes nothing.
TEST_F(EndScreenScene, RewindCancelsASettlingOutcome) {
    enter();
    struct Case {
        const char* name;
        double victory, defeat;
        bool cancelled;
    };
    for (const Case& c : {Case{"victory settling", 2.5, 0, true}, Case{"defeat settling", 0, 1, true},
                          Case{"nothing settling", 0, 0, false}}) {
        SCOPED_TRACE(c.name);
        auto& end = SceneDoor::endOfLevelRun(enc.scene);
        es().victoryDelayTimer = c.victory, es().defeatDelayTimer = c.defeat;
        es().victoryStableCount = 3, es().statsFinalized = true, end.rewardGiven = true;
        EXPECT_EQ(cancelSettlingOutcome(enc.scene), c.cancelled);
        EXPECT_EQ(es().victoryDelayTimer, 0);
        EXPECT_EQ(es().defeatDelayTimer, 0);
        EXPECT_EQ(es().statsFinalized, !c.cancelled);
        EXPECT_EQ(end.rewardGiven, !c.cancelled);
        EXPECT_EQ(es().victoryStableCount, c.victory > 0 ? 0 : 3);
    }
}

TEST_F(EndScreenScene, ResultsSoldRowsAndLeakRanges) {
    enter();
    const auto* pulse = data::GetTower("pulse");
    Tower* a = placeTowerCore(enc.scene, pulse, 0, 420, 440);
    Tower* b = placeTowerCore(enc.scene, pulse, 0, 1020, 500);
    Tower* c = placeTowerCore(enc.scene, pulse, 0, 1370, 500);
    ASSERT_TRUE(a && b && c);
    a->TotalDamage = b->TotalDamage = 300, c->TotalDamage = 100, c->Level = 3;
    const uint32_t soldID = c->ID;
    sellTower(enc.scene, c);
    World& w = SceneDoor::world(enc.scene);
    w.coreZizidues.push_back({"basic", "Drone", 3});
    w.coreZizidues.push_back({"basic", "Drone", 7});
    w.ziziduByType["basic"] = 2;
    enc.scene.finalizeStats();
    const endScreenState& e = es();
    ASSERT_EQ(e.finalTowerResults.size(), 3u);
    EXPECT_LT(e.finalTowerResults[0].InstanceID, e.finalTowerResults[1].InstanceID);  // equal damage: lower id first
    EXPECT_TRUE(e.finalTowerResults[2].Sold);
    EXPECT_EQ(e.finalTowerResults[2].InstanceID, soldID);
    EXPECT_EQ(e.finalTotalTowers, 3);
    EXPECT_EQ(e.finalFullyUpgraded, 1);
    EXPECT_EQ(endScreenText(enc.scene, "bar_pulse"), "3  Pulse Emitter");
    EXPECT_EQ(enc.scene.endTowerResultsForType("pulse").size(), 3u);
    ASSERT_EQ(e.finalZiziduStats.size(), 1u);
    EXPECT_EQ(endScreenRowText(enc.scene, e.bwPrefixes[0], "waves"), "W3-7");
    EXPECT_EQ(endScreenRowText(enc.scene, e.bsPrefixes[0], "xcount"), "x2");
    EXPECT_EQ(endScreenText(enc.scene, "kill_blow"), "KILLING BLOW: Drone (W7)");
}

TEST_F(EndScreenScene, ResetKeepsStorageAndZeroesTheRest) {
    enter();
    const size_t cap = es().finalTowerResults.capacity();
    ASSERT_GT(cap, 0u);
    enc.scene.finalizeStats();
    es().tabs.activeTab = endTabTowers, es().tabs.overviewScroll = 40;
    resetEndScreenCapacityState(enc.scene);
    EXPECT_FALSE(es().hasTextCache);
    EXPECT_TRUE(es().cachedText.empty());
    EXPECT_FALSE(es().tabs.initialized);
    EXPECT_EQ(es().tabs.activeTab, endTabOverview);
    EXPECT_EQ(es().tabs.overviewScroll, 0);
    EXPECT_EQ(es().finalTowerResults.capacity(), cap);
}

TEST_F(EndScreenScene, SettlingOnceAndAllocationFree) {
    enter();
    placeWinningTowers();
    // Ledger writes are the save manager's; the end screen's own work is measured.
    enc.scene.SetSaveManager(nullptr);
    hw::testing::AllocationCounter allocs;
    uint64_t settleAllocs = 0;
    bool settled = false;
    for (int i = 0; i < 60 * 60 * 10 && enc.scene.State() != StateVictory; ++i) {
        const bool before = es().settled;
        allocs.Reset();
        ASSERT_TRUE(enc.scene.Update().has_value());
        if (!before && es().settled) settleAllocs = allocs.Count(), settled = true;
    }
    ASSERT_TRUE(settled);
    ASSERT_EQ(enc.scene.State(), StateVictory);
    // The settling allocates only the text cache: building it again costs the same.
    allocs.Reset();
    buildEndScreenTextCache(enc.scene);
    EXPECT_LE(settleAllocs, allocs.Count());
    // The end screen's first input frame (the one after the completing tick) lays out its actions once.
    ASSERT_TRUE(enc.scene.Update().has_value());
    allocs.Reset();
    for (int i = 0; i < 60; ++i) ASSERT_TRUE(enc.scene.Update().has_value());
    EXPECT_EQ(allocs.Count(), 0u);

    // An interrupted victory delay won again takes its figures anew (the fight
    // went on) and counts its bonuses once.
    SceneDoor::shell(enc.scene).state = StatePlaying;
    es().victoryDelayTimer = 0;
    const double damage = es().finalDamageDealt;
    const int64_t score = SceneDoor::world(enc.scene).score;
    SceneDoor::world(enc.scene).totalDamageDealt = damage + 1000;
    for (int i = 0; i < 5 && es().victoryDelayTimer == 0; ++i) ASSERT_TRUE(enc.scene.Update().has_value());
    EXPECT_GT(es().victoryDelayTimer, 0);
    EXPECT_EQ(es().finalDamageDealt, damage + 1000);
    EXPECT_EQ(SceneDoor::world(enc.scene).score, score);
}

// Drone strikes and several hero hits gather no damage number, so the running
// total misses them; the shown DAMAGE DEALT still covers every tower's
// credited damage, while the recorded figure stays the running total.
TEST_F(EndScreenScene, DamageDealtCoversEveryTowersDamage) {
    enter();
    ASSERT_NE(placeTowerCore(enc.scene, data::GetTower("hero_overture"), 0, 670, 400), nullptr);
    ASSERT_NE(placeTowerCore(enc.scene, data::GetTower("drone"), 0, 1020, 500), nullptr);
    ASSERT_NE(placeTowerCore(enc.scene, data::GetTower("drone"), 0, 420, 440), nullptr);
    for (int i = 0; i < 60 * 60 * 10 && !es().settled; ++i) ASSERT_TRUE(enc.scene.Update().has_value());
    ASSERT_TRUE(es().settled);
    const World& w = SceneDoor::world(enc.scene);
    double credited = 0, top = 0;
    for (const TowerTypeStats& r : es().finalTowerTypeStats) credited += r.TotalDamage;
    for (const endTowerResult& r : es().finalTowerResults) top = std::max(top, r.Damage);
    ASSERT_GT(credited, w.totalDamageDealt.load());  // the premise: the running total fell short
    EXPECT_EQ(es().finalDamageDealt, w.totalDamageDealt.load());
    EXPECT_GE(credited, top);
    EXPECT_EQ(endScreenText(enc.scene, "damage_dealt"), formatLargeNumber(credited));
    EXPECT_EQ(endScreenShownDamage(es().finalDamageDealt, es().finalTowerTypeStats), credited);
    // Damage no tower dealt (ARIA's) keeps the larger running total.
    EXPECT_EQ(endScreenShownDamage(credited + 500, es().finalTowerTypeStats), credited + 500);
}

TEST_F(EndScreenScene, KeysAndTabs) {
    enter();
    auto& shell = SceneDoor::shell(enc.scene);
    shell.state = StateDefeat;
    updateTabbedEndScreen(enc.scene);
    EXPECT_TRUE(es().tabs.initialized);
    EXPECT_EQ(endScreenVisibleTabs(enc.scene).size(), 5u);
    cycleEndScreenTab(enc.scene, -1);
    EXPECT_EQ(es().tabs.activeTab, endTabProgress);
    cycleEndScreenTab(enc.scene, +1);
    EXPECT_EQ(es().tabs.activeTab, endTabOverview);
    // Down with nothing to scroll moves the focus to the footer.
    const endScreenLayout l = currentEndScreenLayout(endScreenView(enc.scene), 2);
    es().tabs.activeTab = endTabTowers;
    EXPECT_FALSE(moveEndScreenSelection(enc.scene, +1, l));
    // A click on the second tab slot opens TOWERS; a click on the first button performs MENU.
    es().tabs.activeTab = endTabOverview;
    EXPECT_TRUE(activateEndScreenPointer(enc.scene, endScreenAvailableActions(enc.scene), l.tabRects[1].x + 5,
                                         l.tabRects[1].y + 5, l));
    EXPECT_EQ(es().tabs.activeTab, endTabTowers);
    shell.state = StatePlaying;
}

// The pad with its virtual cursor: confirm clicks where the cursor points,
// and on a ledger tab with nothing under it steps into the detail ledger.
TEST_F(EndScreenScene, ThePadsConfirmClicksAtItsCursorAndEntersTheLedger) {
    struct pad final : InputView {
        bool confirm = false;
        double x = 0, y = 0;
        bool Focused() override { return true; }
        bool ActionPressed(std::string_view a) override { return confirm && a == "confirm"; }
        bool GamepadActionPressed(std::string_view a) override { return confirm && a == "confirm"; }
        bool VirtualCursorActive() override { return true; }
        std::pair<double, double> PointerPosition() override { return {x, y}; }
    } in;
    enter();
    SceneDoor::shell(enc.scene).state = StateDefeat;
    enc.scene.SetInput(&in);
    updateTabbedEndScreen(enc.scene);
    const endScreenLayout l = currentEndScreenLayout(endScreenView(enc.scene), int(endScreenAvailableActions(enc.scene).size()));
    in.confirm = true, in.x = l.tabRects[1].x + 5, in.y = l.tabRects[1].y + 5;
    updateTabbedEndScreen(enc.scene);
    EXPECT_EQ(es().tabs.activeTab, endTabTowers) << "the cursor's tab opened";
    EXPECT_FALSE(es().tabs.detailFocused);
    in.x = in.y = -100;  // nothing under the cursor
    updateTabbedEndScreen(enc.scene);
    EXPECT_TRUE(es().tabs.detailFocused);
    EXPECT_EQ(SceneDoor::shell(enc.scene).state, StateDefeat) << "no footer action ran";
    enc.scene.SetInput(nullptr);
    SceneDoor::shell(enc.scene).state = StatePlaying;
}

// The end-of-level score bonuses get their card on the progress tab, and
// the "none earned" note goes.
TEST_F(EndScreenScene, ScoreBonusesGetTheirProgressCard) {
    enter();
    auto& bonuses = SceneDoor::world(enc.scene).scoreSkill.endBreakdown;
    bonuses = {{"Flawless defence", 500}, {"Fast clear", 120}};
    const endScreenProgressOptions o = endScreenProgressLayoutOptions(enc.scene, 1000);
    EXPECT_EQ(o.bonusRows, 2);
    const endScreenProgressRects r = computeEndScreenProgressLayout(0, 0, 1000, 600, 0, o);
    EXPECT_EQ(r.sections[progressBonuses].h, 42 * 2 + 52);
    EXPECT_FALSE(r.noBonusNote);
    bonuses.clear();
}

// The synergy experience earned in the encounter is frozen with the figures:
// its rows feed the progress card and the row texts.
TEST_F(EndScreenScene, SynergyProgressIsFrozenWithTheFigures) {
    struct progressStore final : synergyProgressStore {
        std::map<std::string, int64_t, std::less<>> xp{{"killzone", 15}};
        int64_t GetSynergyXP(std::string_view id) override {
            auto it = xp.find(id);
            return it != xp.end() ? it->second : 0;
        }
        void AddSynergyXP(std::string_view id, int64_t n) override { xp[std::string(id)] += n; }
        bool IsSynergySeen(std::string_view) override { return true; }
        void MarkSynergySeen(std::string_view) override {}
        bool IsSynergyPlusSeen(std::string_view) override { return true; }
        void MarkSynergyPlusSeen(std::string_view) override {}
        bool IsFirstEvolutionTutorialSeen() override { return true; }
        std::vector<std::string> GetActiveEquippedPathIDs() override { return {}; }
    } store;
    enter();
    synergyState& st = SceneDoor::world(enc.scene).towerSide.synergy;
    st.rules.store = &store;
    st.rules.earnsXP = true;
    snapshotSynergyRunStartXP(SceneDoor::world(enc.scene));
    store.xp["killzone"] += 10;
    enc.scene.finalizeStats();
    ASSERT_EQ(es().finalSynergyProgress.size(), 1u);
    EXPECT_EQ(es().finalSynergyProgress[0].XPDelta, 10);
    EXPECT_EQ(endScreenRowText(enc.scene, es().syPrefixes[0], "level"), "LV 1 TO 2");
    EXPECT_EQ(endScreenProgressLayoutOptions(enc.scene, 1000).synergyRows, 1);
    st.rules = {};
}

// The pad's X retries while its virtual cursor is active, like R.
TEST_F(EndScreenScene, ThePadsXRetriesOnlyWithItsCursor) {
    struct pad final : InputView {
        bool x = false, cursor = false;
        bool Focused() override { return true; }
        bool ActionPressed(std::string_view) override { return false; }
        bool PadXPressed() override { return x; }
        bool VirtualCursorActive() override { return cursor; }
        std::pair<double, double> PointerPosition() override { return {-100, -100}; }
    } in;
    for (bool cursor : {false, true}) {
        enter();
        SceneDoor::shell(enc.scene).state = StateDefeat;
        enc.scene.SetInput(&in);
        updateTabbedEndScreen(enc.scene);
        in.x = true, in.cursor = cursor;
        updateTabbedEndScreen(enc.scene);
        in.x = false;
        EXPECT_EQ(SceneDoor::shell(enc.scene).state == StateDefeat, !cursor) << "cursor " << cursor;
        enc.scene.SetInput(nullptr);
        SceneDoor::shell(enc.scene).state = StatePlaying;
    }
}

// The opponent's view in front of a versus arena holds its end screen still.
TEST_F(EndScreenScene, TheVersusInputBlockHoldsTheEndScreen) {
    struct keys final : InputView {
        bool t = false;
        bool Focused() override { return true; }
        bool ActionPressed(std::string_view) override { return false; }
        bool KeyJustPressed(std::string_view k) override { return t && k == "T"; }
        std::pair<double, double> PointerPosition() override { return {-100, -100}; }
    } in;
    enter();
    SceneDoor::world(enc.scene).gameMode = ModeVersus;
    SceneDoor::shell(enc.scene).state = StateDefeat;
    enc.scene.SetInput(&in);
    updateTabbedEndScreen(enc.scene);
    in.t = true;
    versusRoom(enc.scene).part().inputBlock = true;
    updateTabbedEndScreen(enc.scene);
    EXPECT_EQ(es().tabs.activeTab, endTabOverview);
    versusRoom(enc.scene).part().inputBlock = false;
    updateTabbedEndScreen(enc.scene);
    EXPECT_EQ(es().tabs.activeTab, endTabTowers);
    enc.scene.SetInput(nullptr);
    SceneDoor::shell(enc.scene).state = StatePlaying;
}

// The pad's pause button with its cursor pauses and opens the menu at once,
// on its first item with the settings page shut and the scroll at the top;
// the pause key, or the pad without its cursor, only pauses.
TEST_F(EndScreenScene, ThePadsPauseButtonOpensTheMenuWithThePause) {
    struct pad final : InputView {
        bool pause = false, fromPad = false, cursor = false;
        bool Focused() override { return true; }
        bool ActionPressed(std::string_view a) override { return pause && a == "pause"; }
        bool GamepadActionPressed(std::string_view a) override { return pause && fromPad && a == "pause"; }
        bool VirtualCursorActive() override { return cursor; }
        std::pair<double, double> PointerPosition() override { return {-100, -100}; }
    } in;
    struct padCase {
        const char* name;
        bool fromPad, cursor, menu;
    };
    for (const padCase& c : {padCase{"the pad's button with its cursor", true, true, true},
                             padCase{"the pause key", false, true, false},
                             padCase{"the pad's button without its cursor", true, false, false}}) {
        enter();
        scenePresentation& pr = SceneDoor::presentation(enc.scene);
        pr.pause.settings = true, pr.pause.selected = 3, pr.pause.scroll.offset = 40;
        enc.scene.SetInput(&in);
        in.pause = true, in.fromPad = c.fromPad, in.cursor = c.cursor;
        enc.scene.Update();
        in.pause = false;
        EXPECT_EQ(enc.scene.State(), StatePaused) << c.name;
        EXPECT_EQ(pr.pauseMenuOpen, c.menu) << c.name;
        if (c.menu) {
            EXPECT_FALSE(pr.pause.settings);
            EXPECT_EQ(pr.pause.selected, 0);
            EXPECT_EQ(pr.pause.scroll.offset, 0);
            EXPECT_NEAR(pr.uiAnim.pauseMenuAnim, 1.0 / 60 / 0.2, 1e-9) << "from 0, then this frame's step";
        }
        enc.scene.SetInput(nullptr);
    }
}

TEST_F(EndScreenScene, PauseMenuItems) {
    enter();
    EXPECT_TRUE(pauseAndOpenMenu(enc.scene));
    EXPECT_EQ(enc.scene.State(), StatePaused);
    EXPECT_TRUE(enc.scene.presentation().pauseMenuOpen);
    EXPECT_EQ(enc.scene.presentation().pause.selected, 0);
    EXPECT_EQ(pauseMenuLabel(enc.scene, 5), "STAGE SELECT");
    // Rows by screen class and mode.
    auto& host = SceneDoor::host(enc.scene);
    host.screenClass = 2;
    EXPECT_EQ(pauseMenuRowCount(enc.scene), 5);
    EXPECT_EQ(pauseMenuRowID(enc.scene, 3), 4);
    EXPECT_EQ(pauseMenuIDRow(enc.scene, 3), -1);
    host.screenClass = 0;
    SceneDoor::world(enc.scene).gameMode = ModeVersus;
    EXPECT_EQ(pauseMenuRowCount(enc.scene), 2);
    EXPECT_EQ(pauseMenuLabel(enc.scene, 0), "RETURN TO MATCH");
    EXPECT_EQ(pauseMenuLabel(enc.scene, 5), "LEAVE MATCH");
    SceneDoor::world(enc.scene).gameMode = ModeRoguelike;
    EXPECT_EQ(pauseMenuLabel(enc.scene, 5), "ABANDON RUN");
    SceneDoor::world(enc.scene).gameMode = ModeCampaign;
    // A connected co-op session refuses RESTART LEVEL.
    memoryConn peer;
    SceneDoor::world(enc.scene).gameMode = ModeCoop;
    SceneDoor::modes(enc.scene).mp.conn = &peer;
    const uint64_t entries = enc.scene.endOfLevel().stageReentries;
    activatePauseMenuItem(enc.scene, 4);
    EXPECT_EQ(enc.scene.endOfLevel().stageReentries, entries);
    EXPECT_TRUE(enc.scene.presentation().pauseMenuOpen);
    SceneDoor::modes(enc.scene).mp.conn = nullptr;
    SceneDoor::world(enc.scene).gameMode = ModeCampaign;
    // RESUME closes the menu and resumes.
    activatePauseMenuItem(enc.scene, 0);
    EXPECT_FALSE(enc.scene.presentation().pauseMenuOpen);
    EXPECT_EQ(enc.scene.State(), StatePlaying);
    // The end screens refuse the menu.
    SceneDoor::shell(enc.scene).state = StateVictory;
    EXPECT_FALSE(pauseAndOpenMenu(enc.scene));
    SceneDoor::shell(enc.scene).state = StatePlaying;
}

}  // namespace
}  // namespace hw::gameplay
