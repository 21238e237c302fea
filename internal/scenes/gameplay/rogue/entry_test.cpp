/*
 * Plays roguelike fights in a gameplay scene through the rogueEntry fixture, to check what a
 * configuration does to the fight and what the fight stores back. A test typically adjusts
 * config(), enters the scene with it, then reads the scene through SceneDoor, or the result
 * through run and profile.saved. The fixture's own figures return as literals, such as 9 lives,
 * 4321 credits and a difficulty of 1.75. Several tests clear profile.saved after entering, so that
 * a record found later must come from the steps that follow.
 */
#include <gtest/gtest.h>

#include "internal/data/levels.hpp"
#include "internal/data/waves.hpp"
#include "internal/rogue/encounter/encounter_config.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/reprise/state.hpp"
#include "internal/scenes/gameplay/rogue/entry.hpp"
#include "internal/scenes/gameplay/rogue/rig_test.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/towers/tower_commands.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"

#include <functional>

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
    // The credits are set anew from the configuration on each entry.
    EXPECT_EQ(SceneDoor::world(s).currency, 4321);
    s.SetMode(ModeCampaign);
    s.OnEnter();
    EXPECT_FALSE(SceneDoor::modes(s).rogue.hasEncounterCfg);
}

// Another mode drops the fight, handed over or in force: coming back to the
// roguelike without a new hand-over plays none.
TEST_F(rogueEntry, AnotherModeDropsTheFightHandedOverOrInForce) {
    Scene& s = enc.scene;
    s.SetSaveManager(&profile);
    s.SetMode(ModeRoguelike);
    s.SetRogueEncounter(config());
    // The scene is never entered in campaign mode here, so the mode change alone has to drop the
    // pending fight; takeRogueEncounter gets no chance to do it.
    s.SetMode(ModeCampaign);
    s.SetMode(ModeRoguelike);
    s.SetLevel(1);
    s.OnEnter();
    EXPECT_FALSE(SceneDoor::modes(s).rogue.hasEncounterCfg) << "the pending fight was dropped";
    // 4321 is the configuration's starting sum, so this shows that the economy step was skipped
    // too, not just that the flag is down.
    EXPECT_NE(SceneDoor::world(s).currency, 4321);

    enter(config());
    ASSERT_TRUE(SceneDoor::modes(s).rogue.hasEncounterCfg);
    s.SetMode(ModeEndless);
    // Checked before the next OnEnter: the change of mode releases the configuration at once.
    EXPECT_EQ(SceneDoor::modes(s).rogue.encounterCfg, nullptr);
    s.SetMode(ModeRoguelike);
    s.OnEnter();
    EXPECT_FALSE(SceneDoor::modes(s).rogue.hasEncounterCfg) << "the fight in force was dropped";
}

// The fight's wave step, contracts, ascension and heat reach the units the
// waves release.
TEST_F(rogueEntry, TheFightsScalingReachesItsWaves) {
    rogue::RogueEncounterConfig c = config();
    c.WaveDifficultyPerWave = 0.27;
    c.Contract = rogue::ContractInstance{"hardened_shell", 3, 0};
    c.AscensionMods.emplace();
    // The scaling values in this test differ from each other, so a figure copied into the wrong
    // field would show.
    c.AscensionMods->EnemyHPMult = 1.4, c.AscensionMods->EnemyShieldChance = 0.2;
    c.HeatMods.Level = 4, c.HeatMods.EnemySpeedMult = 1.15;
    enter(c);
    const waveUnitScaling& k = SceneDoor::waves(enc.scene).unitScaling;
    EXPECT_EQ(k.healthStep, 0.27);
    EXPECT_EQ(k.healthMult, 3) << "the contract's intensity is held at 2";
    EXPECT_TRUE(k.ascension);
    EXPECT_EQ(k.ascHealth, 1.4);
    EXPECT_EQ(k.ascShieldChance, 0.2);
    EXPECT_TRUE(k.heat);
    EXPECT_EQ(k.heatSpeed, 1.15);
    EXPECT_FALSE(k.suddenDeath);
    enc.scene.SetMode(ModeCampaign);
    enc.scene.OnEnter();
    // Entering another mode must write the scaling afresh; 0.27 here would mean that the last
    // fight's step had leaked through.
    EXPECT_EQ(SceneDoor::waves(enc.scene).unitScaling.healthStep, 0.18);
    EXPECT_FALSE(SceneDoor::waves(enc.scene).unitScaling.ascension);
}

TEST_F(rogueEntry, EndResultIsWrittenIntoTheRunAndStored) {
    enter(config());
    Scene& s = enc.scene;
    World& w = SceneDoor::world(s);
    // The state is set by hand and no end screen is played, because prepareRogueEndResult takes
    // the victory from the shell and, with nothing settled yet, the score and kills from the live
    // world.
    SceneDoor::shell(s).state = StateVictory;
    w.lives = 6;
    w.score = 260;
    w.enemiesKilled = 31;
    prepareRogueEndResult(s);
    ASSERT_TRUE(run.LastResult);
    EXPECT_TRUE(run.LastResult->Victory);
    EXPECT_EQ(run.LastResult->LivesRemaining, 6);
    // 7 + 5 = 12; the remainder of 260 / 50 is dropped.
    EXPECT_EQ(run.LastResult->CurrencyEarned, 7 + 260 / 50);  // whole part of 4 x 1.75
    EXPECT_EQ(run.LastResult->EnemiesKilled, 31);
    EXPECT_EQ(run.EmergencyShieldCharges, 2);
    ASSERT_TRUE(profile.saved);
    EXPECT_FALSE(profile.saved->EncounterInProgress);
    ASSERT_TRUE(profile.saved->LastResult);
    // The stored record holds the result as well, which requires the result to reach the run
    // before the record is made.
    EXPECT_EQ(profile.saved->LastResult->LivesRemaining, 6);
}

// The end screen's result is stored when the screen opens, before any
// CONTINUE: a game that dies there still counts the fight.
TEST_F(rogueEntry, TheEndScreensResultIsStoredWhenItOpens) {
    for (const bool victory : {true, false}) {
        SCOPED_TRACE(victory ? "victory" : "defeat");
        // The run outlives both passes; without this the defeat pass could find the victory's
        // result.
        run.LastResult.reset();
        enter(config());
        Scene& s = enc.scene;
        profile.saved.reset();
        // With no waves left the fight ends by itself after some updates.
        SceneDoor::waves(s).waves.clear();
        // The wave list is empty in this pass too, so the expected state also shows that having no
        // lives outweighs having no waves.
        if (!victory) SceneDoor::world(s).lives = 0;
        // The limit turns a fight that never ends into a failed assertion, not an endless test.
        for (int i = 0; i < 1000 && s.State() != StateVictory && s.State() != StateDefeat; ++i) s.Update();
        ASSERT_EQ(s.State(), victory ? StateVictory : StateDefeat);
        ASSERT_TRUE(profile.saved);
        EXPECT_FALSE(profile.saved->EncounterInProgress);
        ASSERT_TRUE(profile.saved->LastResult);
        EXPECT_EQ(profile.saved->LastResult->Victory, victory);
    }
}

// Each update of the end screen stores the result again, with the figures
// frozen when the fight was settled, though the field plays on under it.
TEST_F(rogueEntry, TheEndScreenStoresTheSettledFiguresOnEveryUpdate) {
    enter(config());
    Scene& s = enc.scene;
    World& w = SceneDoor::world(s);
    SceneDoor::waves(s).waves.clear();
    // Set before the fight is settled, so these are the figures to be frozen.
    w.enemiesKilled = 12, w.score = 300;
    for (int i = 0; i < 1000 && s.State() != StateVictory; ++i) s.Update();
    ASSERT_EQ(s.State(), StateVictory);
    // Stands for a field that plays on. If the store read the live world, the kills below would be
    // 17, not 12.
    w.enemiesKilled += 5, w.score += 500;
    for (int i = 0; i < 2; ++i) {
        // Cleared on every pass, so each update has to make a store of its own.
        profile.saved.reset();
        s.Update();
        ASSERT_TRUE(profile.saved) << "update " << i;
        ASSERT_TRUE(profile.saved->LastResult);
        EXPECT_EQ(profile.saved->LastResult->EnemiesKilled, 12);
        // Compared with the end screen's own settled score, not with 300: what matters is that
        // both agree.
        EXPECT_EQ(profile.saved->LastResult->ScoreEarned, SceneDoor::endOfLevelRun(s).endScreen.finalScore);
    }
}

TEST_F(rogueEntry, AutosaveKeepsTheBriefingAsTheScreenHalf) {
    rogue::RogueEncounterConfig c = config();
    // The four numbers and the flag are all distinguishable, so two swapped fields would fail the
    // checks below.
    c.ScreenHalf = rogue::RogueScreenHalf{4, 12, 17, true, 2};
    enter(c);
    Scene& s = enc.scene;
    profile.saved.reset();
    // 1740 ticks make 29 s, just short of the 30 s interval.
    for (int i = 0; i < 29 * 60; ++i) rogueAutosaveTick(s, 1.0 / 60);
    EXPECT_FALSE(profile.saved);
    // 1801 ticks in all, one more than 30 s needs, because repeated sums of 1/60 may fall slightly
    // under 30.
    for (int i = 0; i < 61; ++i) rogueAutosaveTick(s, 1.0 / 60);
    ASSERT_TRUE(profile.saved);
    EXPECT_TRUE(profile.saved->EncounterInProgress);
    EXPECT_EQ(profile.saved->SceneState, 4);
    EXPECT_EQ(profile.saved->PreviousNodeID, 12);
    EXPECT_EQ(profile.saved->PreCombatNodeID, 17);
    EXPECT_TRUE(profile.saved->PreCombatContractAccepted);
    EXPECT_EQ(profile.saved->PreCombatHealApplied, 2);
    // Lives are not part of the briefing; the rest of the record still comes from the run.
    EXPECT_EQ(profile.saved->Lives, 9);
}

// The star figures of a fight come from its run: relics, the run's currency
// factor, the salvage tariff, the event, the upgrades and the contract.
TEST_F(rogueEntry, StarFiguresComeFromTheRun) {
    struct row {
        const char* name;
        std::function<void(rogue::RogueEncounterConfig&)> f;
        // Figures a row does not name keep their neutral defaults, so each row also checks that
        // nothing else moved.
        data::TowerStarMods want;
    };
    const auto everything = [](rogue::RogueEncounterConfig& c) {
        rogue::RelicMods& r = c.RelicMods.emplace();
        r.DamageMult = 1.2, r.RangeMult = 1.1, r.FireRateMult = 1.05, r.CurrencyMult = 1.3, r.CostMult = 0.9;
        c.CurrencyMult = 0.5;
        c.Anomalies = {{"salvage_tariff", 0.6}, {"salvage_tariff", 1}};  // the first counts: x1.3
        rogue::EventMods& e = c.EventMods.emplace();
        e.DamageMult = 1.1, e.RangeMult = 0.9, e.FireRateMult = 0.8;
        // With these the range factor comes to 1.1 x 0.9 x 1.2 x 0.25 = 0.297 and the fire rate to
        // 1.05 x 0.8 x 1.1 = 0.924.
        c.UpgradeRangeMult = 1.2, c.UpgradeFireRateMult = 1.1;
        c.Contract = rogue::ContractInstance{"narrow_band", 0.9, 40};  // x0.25
    };
    const row rows[] = {
        {"none", [](rogue::RogueEncounterConfig&) {}, {}},
        {"everything", everything,
         {.DamageMult = 1.2 * 1.1, .RangeMult = 1.1 * 0.9 * 1.2 * 0.25, .FireRateMult = 1.05 * 0.8 * 1.1,
          .CurrencyMult = 1.3 * 0.5 * 1.3, .CostMult = 0.9}},
        {"upgrades of 0 change nothing",
         [](rogue::RogueEncounterConfig& c) {
             // A factor of 0 means unset. Multiplied in, it would take range, fire rate and
             // currency to 0. The contract is kept so that the row still has one figure that must
             // change.
             c.UpgradeRangeMult = 0, c.UpgradeFireRateMult = 0, c.CurrencyMult = 0;
             c.Contract = rogue::ContractInstance{"narrow_band", 0.5, 0};
         },
         {.RangeMult = 0.5}},
        {"another contract leaves the range",
         [](rogue::RogueEncounterConfig& c) { c.Contract = rogue::ContractInstance{"null_uplink", 1, 0}; }, {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        rogue::RogueEncounterConfig c = config();
        r.f(c);
        enter(c);
        Scene& s = enc.scene;
        const data::TowerStarMods& got = SceneDoor::modes(s).starMods;
        // A tolerance is used because the factors may be multiplied in another order than in the
        // table, which can change the last bits.
        EXPECT_NEAR(got.DamageMult, r.want.DamageMult, 1e-12);
        EXPECT_NEAR(got.RangeMult, r.want.RangeMult, 1e-12);
        EXPECT_NEAR(got.FireRateMult, r.want.FireRateMult, 1e-12);
        EXPECT_NEAR(got.CurrencyMult, r.want.CurrencyMult, 1e-12);
        EXPECT_NEAR(got.CostMult, r.want.CostMult, 1e-12);
        // Kills and clears pay with the currency factor once, and a tower
        // placed in the fight ranges with the figures.
        EXPECT_NEAR(SceneDoor::waves(s).waveClearCurrencyMult, r.want.CurrencyMult, 1e-12);
        // Placing a real tower checks that the figures get as far as the tower, not only into the
        // mode state.
        Tower* t = placeTowerCore(s, data::GetTower("pulse"), 0, 700, 300);
        ASSERT_NE(t, nullptr);
        EXPECT_NEAR(t->StarRangeMult, r.want.RangeMult, 1e-12);
        EXPECT_NEAR(t->StarDamageMult, r.want.DamageMult, 1e-12);
    }
}

// A wave's clear reward: 2 x wave + 5 at the fight's currency factor, then
// the ascension's income factor and a relic's doubling, each truncated.
TEST_F(rogueEntry, WaveClearRewardTakesTheAscensionAndDoubling) {
    struct row {
        const char* name;
        double income;  // 0: no ascension
        bool doubled;
    } rows[] = {{"plain", 0, false}, {"ascension", 0.7, false}, {"doubled", 0, true}, {"both", 0.7, true}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        rogue::RogueEncounterConfig c = config();
        c.CurrencyMult = 1.5;
        if (r.income > 0) c.AscensionMods.emplace().IncomeMult = r.income;
        if (r.doubled) c.RelicMods.emplace().DoubleRewards = true;
        enter(c);
        World& w = SceneDoor::world(enc.scene);
        sceneWaveDirector& d = SceneDoor::waves(enc.scene);
        // Wave 3 gives 2 x 3 + 5 = 11.
        d.waveMgr.WaveNumber = 3;  // base 11
        const int64_t before = w.currency;
        onWaveCleared(w, d);
        // The order of the cuts matters. At a currency factor of 1.5, 16.5 becomes 16, an income
        // of 0.7 makes that 11.2 and so 11, and doubling gives 22; a single cut at the end would
        // give 23.
        int64_t want = int64_t(11 * d.waveClearCurrencyMult);
        if (r.income > 0) want = int64_t(double(want) * r.income);
        if (r.doubled) want *= 2;
        // The gain is compared, not the balance, as the world already holds the starting credits.
        EXPECT_EQ(w.currency - before, want);
        // Keeps the check above from passing on a reward of 0 that was never paid.
        EXPECT_GT(want, 0);
    }
}

TEST_F(rogueEntry, StartingCreditsTakeTheRelicAndEventBonus) {
    rogue::RogueEncounterConfig c = config();
    c.RelicMods.emplace().BonusCurrency = 50;
    c.EventMods.emplace().BonusCurrency = 25;
    enter(c);
    // Both bonuses are flat sums, 4396 in all, with no currency factor on them.
    EXPECT_EQ(SceneDoor::world(enc.scene).currency, 4321 + 50 + 25);
}

// Five abilities and a Reprise: the first four that are not the Reprise take
// the slots in order, each cooldown times every factor of the run.
TEST_F(rogueEntry, RunAbilitiesFillTheARIASlots) {
    using AT = data::ARIAAbilityType;
    rogue::RogueEncounterConfig c = config();
    c.ARIAAbilities = {
        {.Type = 2, .Name = "Wall", .Cooldown = 20},  // no mutation: charges
        {.Type = 4, .Name = "Motif", .Cooldown = 90, .MutationID = "motif"},
        {.Type = 1, .Name = "Gate", .Cooldown = 30, .Radius = 80},
        {.Type = 2, .Name = "Pulse Wall", .Cooldown = 25, .MutationID = "resonant_wall"},
        {.Type = 6, .Name = "Mark", .Cooldown = 10, .StunDur = 1.5, .BonusDmgPct = 0.3, .MutationID = "spotlight"},
        {.Type = 5, .Name = "Left out", .Cooldown = 40},
    };
    // Each source has a different factor, so leaving one out or using it twice changes the
    // product.
    c.RelicMods.emplace().CooldownMult = 0.8;
    c.EventMods.emplace().CooldownMult = 0.5;
    c.UpgradeCooldownMult = 0.9;
    c.Anomalies = {{"cooldown_debt", 0.5}};         // x1.5
    c.Contract = rogue::ContractInstance{"null_uplink", 1, 0};  // x2
    enter(c);
    // The product is 1.08, so the four cooldowns are 21.6, 32.4, 27 and 10.8 s.
    const double f = 0.8 * 0.5 * 0.9 * 1.5 * 2;
    const auto& slots = SceneDoor::ariaRun(enc.scene).aria.abilities;
    struct want {
        AT type;
        const char* name;
        double cooldown;
        int64_t charges;
    };
    // The two walls share a type and differ in their mutation: the plain one gets 3 charges, the
    // mutated one none. The Reprise between them leaves no empty slot, and the last ability finds
    // no room.
    const want wants[] = {{AT::Dissonance, "Wall", 20 * f, 3},
                          {AT::DaCapo, "Gate", 30 * f, 0},
                          {AT::Dissonance, "Pulse Wall", 25 * f, 0},
                          {AT::Sforzando, "Mark", 10 * f, 0}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(slots[i].Def, nullptr);
        EXPECT_EQ(slots[i].Type, wants[i].type);
        EXPECT_EQ(slots[i].Def->Name, wants[i].name);
        EXPECT_NEAR(slots[i].Def->Cooldown, wants[i].cooldown, 1e-9);
        EXPECT_EQ(slots[i].Charges, wants[i].charges);
        // The slot's own Cooldown starts at 0 although the definition holds the scaled length, so
        // the ability is ready from the start.
        EXPECT_EQ(slots[i].Cooldown, 0);
    }
    // The effect fields and the mutation have to come through unscaled; the factor is for
    // cooldowns alone.
    EXPECT_DOUBLE_EQ(slots[3].Def->StunDur, 1.5);
    EXPECT_DOUBLE_EQ(slots[3].Def->BonusDmgPct, 0.3);
    EXPECT_EQ(slots[3].Def->MutationID, "spotlight");
}

TEST_F(rogueEntry, RunReprise) {
    struct row {
        const char* name;
        std::function<void(rogue::RogueEncounterConfig&)> f;
        const char* mutation;
        double maxCooldown;  // 0: the tier's own
        double rewind;       // 0: the tier's own
        int64_t extraUses;
    };
    const row rows[] = {
        {"no Reprise entry", [](rogue::RogueEncounterConfig&) {}, "", 0, 0, 0},
        {"the entry shapes it",
         [](rogue::RogueEncounterConfig& c) {
             // The Gate in front shows that the search passes over other abilities, and the second
             // Reprise entry that the first one wins: neither 20 s nor its mutation may appear.
             c.ARIAAbilities = {{.Type = 1, .Name = "Gate", .Cooldown = 30},
                                {.Type = 4, .Name = "Motif", .Cooldown = 75, .Duration = 4, .MutationID = "motif"},
                                {.Type = 4, .Name = "Second", .Cooldown = 20, .MutationID = "remix"}};
         },
         "motif", 75, 4, 0},
        {"the motif bonus never takes it under 30 s",
         [this](rogue::RogueEncounterConfig& c) {
             // 60 - 45 = 15, which the lower limit raises to 30. No duration is given, so the
             // rewind stays the tier's own.
             c.ARIAAbilities = {{.Type = 4, .Name = "Motif", .Cooldown = 60, .MutationID = "motif"}};
             // The bonus belongs to the run, not the configuration, so this row changes the
             // fixture's run.
             run.MotifCooldownBonus = 45;
         },
         "motif", 30, 0, 0},
        {"extra uses of the upgrades, relics and events",
         [](rogue::RogueEncounterConfig& c) {
             // 2 + 1 + 1 = 4 uses on top of the tier's own, with no Reprise entry needed for them.
             c.ExtraRepriseUses = 2;
             c.RelicMods.emplace().ExtraReprise = 1;
             c.EventMods.emplace().ExtraReprise = 1;
         },
         "", 0, 0, 4},
    };
    // A fresh tier 1 state supplies the expected values wherever a row has 0, so the table holds
    // no copy of the tier's figures.
    const std::unique_ptr<RepriseState> tier1 = NewRepriseState(1);
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // The run is shared by the rows; without this reset the bonus of 45 would carry over into
        // the row after it.
        run.MotifCooldownBonus = 0;
        rogue::RogueEncounterConfig c = config();
        r.f(c);
        enter(c);
        const RepriseState* st = SceneDoor::repriseRun(enc.scene).repriseState;
        ASSERT_NE(st, nullptr);
        EXPECT_EQ(st->MutationID, r.mutation);
        EXPECT_DOUBLE_EQ(st->MaxCooldown, r.maxCooldown > 0 ? r.maxCooldown : tier1->MaxCooldown);
        EXPECT_DOUBLE_EQ(st->RewindDuration, r.rewind > 0 ? r.rewind : tier1->RewindDuration);
        EXPECT_EQ(st->UsesRemaining, tier1->UsesRemaining + r.extraUses);
        // No Reprise entry takes an ARIA slot.
        for (const ARIAAbility& a : SceneDoor::ariaRun(enc.scene).aria.abilities)
            EXPECT_NE(a.Type, data::ARIAAbilityType::Reprise);
    }
}

}  // namespace
}  // namespace hw::gameplay
