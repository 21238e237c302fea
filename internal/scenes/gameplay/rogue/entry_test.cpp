#include <gtest/gtest.h>

#include "internal/data/levels.hpp"
#include "internal/data/waves.hpp"
#include "internal/rogue/encounter/encounter_config.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/rogue/entry.hpp"
#include "internal/scenes/gameplay/rogue/rig_test.hpp"
#include "internal/scenes/gameplay/room_parts.hpp"
#include "internal/scenes/gameplay/scene.hpp"

namespace hw::gameplay {
namespace {

TEST_F(rogueEntry, EntryTakesTheEncounterOver) {
    rogue::RogueEncounterConfig c = config();
    enter(c);
    Scene& s = enc.scene;
    const World& w = SceneDoor::world(s);
    const rogueState& r = SceneDoor::modes(s).rogue;
    ASSERT_TRUE(r.hasEncounterCfg);
    EXPECT_EQ(w.lives, 9);
    EXPECT_EQ(w.currency, 4321);
    EXPECT_EQ(r.allowedTowers, run.Towers);
    EXPECT_EQ(r.heroXP, 400);
    EXPECT_EQ(s.rogueOpeningHeroTowerID(), "hero_adagio");
    EXPECT_EQ(SceneDoor::waves(s).waves.size(), c.Waves.size());
    // A restart plays the same fight; another mode plays none.
    s.OnEnter();
    EXPECT_TRUE(SceneDoor::modes(s).rogue.hasEncounterCfg);
    EXPECT_EQ(SceneDoor::world(s).currency, 4321);
    s.SetMode(ModeCampaign);
    s.OnEnter();
    EXPECT_FALSE(SceneDoor::modes(s).rogue.hasEncounterCfg);
}

TEST_F(rogueEntry, EndResultIsWrittenIntoTheRunAndStored) {
    enter(config());
    Scene& s = enc.scene;
    World& w = SceneDoor::world(s);
    SceneDoor::shell(s).state = StateVictory;
    w.lives = 6;
    w.score = 260;
    w.enemiesKilled = 31;
    prepareRogueEndResult(s);
    ASSERT_TRUE(run.LastResult);
    EXPECT_TRUE(run.LastResult->Victory);
    EXPECT_EQ(run.LastResult->LivesRemaining, 6);
    EXPECT_EQ(run.LastResult->CurrencyEarned, 7 + 260 / 50);  // whole part of 4 x 1.75
    EXPECT_EQ(run.LastResult->EnemiesKilled, 31);
    EXPECT_EQ(run.EmergencyShieldCharges, 2);
    ASSERT_TRUE(profile.saved);
    EXPECT_FALSE(profile.saved->EncounterInProgress);
    ASSERT_TRUE(profile.saved->LastResult);
    EXPECT_EQ(profile.saved->LastResult->LivesRemaining, 6);
}

TEST_F(rogueEntry, AutosaveKeepsTheBriefingAsTheScreenHalf) {
    rogue::RogueEncounterConfig c = config();
    c.ScreenHalf = rogue::RogueScreenHalf{4, 12, 17, true, 2};
    enter(c);
    Scene& s = enc.scene;
    profile.saved.reset();
    for (int i = 0; i < 29 * 60; ++i) rogueAutosaveTick(s, 1.0 / 60);
    EXPECT_FALSE(profile.saved);
    for (int i = 0; i < 61; ++i) rogueAutosaveTick(s, 1.0 / 60);
    ASSERT_TRUE(profile.saved);
    EXPECT_TRUE(profile.saved->EncounterInProgress);
    EXPECT_EQ(profile.saved->SceneState, 4);
    EXPECT_EQ(profile.saved->PreviousNodeID, 12);
    EXPECT_EQ(profile.saved->PreCombatNodeID, 17);
    EXPECT_TRUE(profile.saved->PreCombatContractAccepted);
    EXPECT_EQ(profile.saved->PreCombatHealApplied, 2);
    EXPECT_EQ(profile.saved->Lives, 9);
}

}  // namespace
}  // namespace hw::gameplay
