/*
 * Checks that what the hub hands over before an entry reaches the encounter, and that it is used
 * for one entry only. The tests set a mode and a daily trial, saved endless run or generated level
 * on a scene, call OnEnter, and read the result through SceneDoor. Others exchange the save
 * manager to see which optional readers the scene finds on it. The order of calls matters: SetMode
 * comes before the setting that belongs to the mode, since changing to another mode drops it.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "internal/data/data.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/host/neutral.hpp"
#include "internal/scenes/gameplay/input/commands.hpp"
#include "internal/scenes/gameplay/input/roster.hpp"
#include "internal/scenes/gameplay/parts/host_services.hpp"
#include "internal/scenes/gameplay/world/rand_source.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/towers/synergy.hpp"
#include "internal/scenes/gameplay/world/startup_tables.hpp"

namespace hw::gameplay {
namespace {

// The scene holds plain pointers to the neutral services, so they are declared ahead of it and
// outlive it.
struct LaunchSetters : ::testing::Test {
    neutralAudio audio;
    neutralSaveManager saves;
    neutralSceneSetter host;
    neutralInput input;
    Scene scene;
    synergyCapacityFigures synergyFigures;

    void SetUp() override {
        data::Init();
        InstallSimulationRandom();
        synergyFigures = synergyTableCapacityFigures();  // the start-up tables are not built here
        // The world keeps this pointer through the whole test, which is why the figures are a
        // member and not a local of SetUp.
        SceneDoor::world(scene).synergyFigures = &synergyFigures;
        scene.SetAudio(&audio);
        scene.SetSaveManager(&saves);
        scene.SetSceneSetter(&host);
        scene.SetInput(&input);
    }
    void TearDown() override {
        // Runs after each test of this fixture, also when the test did not enter the scene or has
        // already left it, so OnExit has to bear both.
        scene.OnExit();
    }
    const World& w() { return SceneDoor::world(scene); }
};

// Starts from the neutral modifier and changes the currency factor alone, so a factor of 2 in the
// world's rules can be traced to this day's config.
data::DailyTrialConfig day(int64_t level, std::string date) {
    data::DailyTrialConfig d;
    d.Seed = 42;
    d.Level = level;
    data::Modifier rich = data::NeutralModifier();
    rich.CurrencyMult = 2;
    d.Modifiers = {rich};
    d.Date = std::move(date);
    return d;
}

// The save manager's optional readers are found when it is set: what it
// offers, nothing it does not, and none without a manager.
TEST_F(LaunchSetters, TheSaveManagersReadersAreFoundWhenItIsSet) {
    // A reference, so each check below sees what the latest SetSaveManager left behind.
    const sceneHostServices& h = SceneDoor::host(scene);
    EXPECT_EQ(h.unlockedTowers, nullptr) << "the neutral manager reads no towers";
    headlessProfile profile;
    scene.SetSaveManager(&profile);
    EXPECT_EQ(h.unlockedTowers, static_cast<unlockedTowerReader*>(&profile));
    EXPECT_EQ(h.presetReader, nullptr);
    EXPECT_EQ(h.phonePreviewReader, nullptr);
    scene.SetSaveManager(nullptr);
    EXPECT_EQ(h.unlockedTowers, nullptr);
    // The flag stays true with no manager at all: it tells that the lookup was made, not that a
    // reader was found.
    EXPECT_TRUE(h.presetReaderReady);
    scene.SetSaveManager(&saves);
}

// The preset and the lane style come through the save manager's readers;
// without them the default preset and rounded lanes. Every entry looks the
// readers up again on the manager it finds.
TEST_F(LaunchSetters, PresetAndLaneStyleComeThroughTheReaders) {
    // One object is save manager and both readers at once, which lets the scene reach the readers
    // from the manager pointer alone.
    struct styled final : neutralSaveManager, presentationPresetSource, laneStyleReader {
        int64_t preset = 2, lanes = 1;
        int64_t GetPresentationPreset() override { return preset; }
        int64_t GetLaneStyle() override { return lanes; }
    } a;
    headlessProfile plain;
    scene.SetSaveManager(&plain);
    EXPECT_EQ(scene.presentationPreset(), 0);
    EXPECT_FALSE(scene.laneStyle());
    scene.SetSaveManager(&a);
    EXPECT_EQ(scene.presentationPreset(), 2);
    EXPECT_TRUE(scene.laneStyle());
    // Only the value 1 selects the other lane style; a value below it and one above it both read
    // as false.
    for (const int64_t style : {0, 2}) {
        a.lanes = style;
        EXPECT_FALSE(scene.laneStyle()) << style << " reads rounded";
    }
    a.lanes = 1;
    sceneHostServices& h = SceneDoor::host(scene);
    // Writing the field directly skips the lookup in SetSaveManager, so the readers still belong
    // to the old manager until OnEnter looks again.
    h.saveManager = &plain;  // replaced behind the readers' back
    scene.OnEnter();
    EXPECT_EQ(scene.presentationPreset(), 0);
    EXPECT_FALSE(scene.laneStyle());
    EXPECT_EQ(h.laneReader, nullptr);
    scene.OnExit();
    // The managers above are locals and die before TearDown, whose OnExit still uses the save
    // manager; the fixture's own must be back in place by then.
    scene.SetSaveManager(&saves);
}

TEST_F(LaunchSetters, DailyEntryPlaysTheDayTheHubShowed) {
    scene.SetMode(ModeDaily);
    scene.SetDailyConfig(day(7, "2025-03-07"));
    scene.OnEnter();
    EXPECT_EQ(w().levelNum, 7);
    EXPECT_EQ(SceneDoor::modes(scene).dailyTrialDate, "2025-03-07");
    EXPECT_DOUBLE_EQ(SceneDoor::world(scene).rules.mods.CurrencyMult, 2);
    EXPECT_FALSE(SceneDoor::modes(scene).pendingDailyConfig);

    // Used once: the next daily entry reads the clock again.
    scene.OnExit();
    // The mode is still daily, but takeDailyConfig emptied the pending config on the first entry,
    // so this one falls back to the current day.
    scene.OnEnter();
    EXPECT_EQ(SceneDoor::modes(scene).dailyTrialDate, data::GetDailyTrialConfig().Date);
}

TEST_F(LaunchSetters, OtherModesDropTheLaunchSettings) {
    scene.SetMode(ModeDaily);
    scene.SetDailyConfig(day(7, "2025-03-07"));
    scene.SetMode(ModeEndless);
    save::EndlessSaveData run;
    run.Lives = 3;
    scene.SetPendingEndlessSnapshot(run);
    // The count tells a snapshot without towers, 0, from no snapshot at all, -1.
    EXPECT_EQ(SceneDoor::modes(scene).pendingEndlessSnapshotTowers, 0);
    scene.SetMode(ModeCampaign);
    EXPECT_FALSE(SceneDoor::modes(scene).pendingDailyConfig);
    EXPECT_FALSE(SceneDoor::modes(scene).pendingEndlessSnapshot);
    EXPECT_EQ(SceneDoor::modes(scene).pendingEndlessSnapshotTowers, -1);
}

// Builds one saved tower at a fixed Y of 500. A locked one also gets targeting override 2, so that
// a single flag covers both fields being restored.
save::SavedEndlessTower saved(std::string id, double x, int64_t level, bool locked = false) {
    save::SavedEndlessTower t;
    t.TowerID = std::move(id);
    t.X = x, t.Y = 500, t.Level = level, t.Locked = locked;
    t.TargetingOverride = locked ? 2 : 0;
    return t;
}

TEST_F(LaunchSetters, EndlessEntryResumesTheSavedRun) {
    scene.SetLevel(2);
    scene.SetMode(ModeEndless);
    save::EndlessSaveData run;
    run.LevelID = 2, run.Wave = 12, run.Lives = 7, run.Currency = 900, run.Score = 4321, run.Seed = 99;
    // Three cases in one list: a level above the limit, where min(5, 3) gives 3; an id the content
    // does not know; and a locked tower after it, which proves that the unknown id skips one entry
    // and does not end the loop.
    run.Towers = std::vector<save::SavedEndlessTower>{saved("pulse", 400, 5), saved("no_such_tower", 500, 1), saved("splash", 600, 1, true)};
    scene.SetPendingEndlessSnapshot(run);
    scene.OnEnter();

    EXPECT_EQ(w().lives, 7);
    EXPECT_TRUE(w().coreHealthBarsRevealed);  // lives were lost before the save
    EXPECT_EQ(w().currency, 900);
    EXPECT_EQ(w().score, 4321);
    EXPECT_EQ(SceneDoor::world(scene).rules.waveSeed, 99);
    EXPECT_EQ(SceneDoor::waves(scene).waveMgr.WaveNumber, 12);
    ASSERT_EQ(w().towers.size(), 2u);  // the unknown tower is skipped
    const Tower* a = w().towers[0];
    const Tower* b = w().towers[1];
    EXPECT_EQ(a->Def->ID, "pulse");
    EXPECT_EQ(a->Level, 3);  // levels stop at 3
    EXPECT_DOUBLE_EQ(a->Pos.X, 400);
    EXPECT_EQ(b->Def->ID, "splash");
    EXPECT_TRUE(b->Locked);
    EXPECT_EQ(b->TargetingOverride, static_cast<data::TargetMode>(2));
    // Identifiers come from incrementing the world's counter before use, so 0 is not given to a
    // restored tower and two towers differ.
    EXPECT_NE(a->ID, 0u);
    EXPECT_NE(a->ID, b->ID);
    EXPECT_FALSE(SceneDoor::modes(scene).pendingEndlessSnapshot);
    EXPECT_GE(scene.CapacityPlan().Towers, 512);

    // The run is resumed once; entering again starts the level afresh.
    scene.OnExit();
    // The first entry moved the snapshot out of the pending slot, so the same mode and level now
    // start with no towers and wave 0.
    scene.OnEnter();
    EXPECT_TRUE(w().towers.empty());
    EXPECT_EQ(SceneDoor::waves(scene).waveMgr.WaveNumber, 0);
}

// A resumed run's hero is its one hero: a click cannot build a second.
TEST(EndlessResume, TheSavedHeroIsTheRunsOnlyHero) {
    headlessEncounter enc;
    enc.saves.selectedHero = "hero_overture";
    SceneDoor::ariaRun(enc.scene).aria.mcpSkipBriefing = true;
    enc.scene.SetWorkerCount(1);
    enc.scene.SetMode(ModeEndless);
    enc.scene.SetLevel(1);
    save::EndlessSaveData run;
    run.Wave = 8, run.Lives = 20, run.Currency = 2000;
    // Level 0 asks for no upgrade steps. The pulse tower after the hero shows that restoring the
    // hero does not disturb the rest of the list.
    run.Towers = std::vector<save::SavedEndlessTower>{saved("hero_overture", 480, 0), saved("pulse", 900, 0)};
    enc.scene.SetPendingEndlessSnapshot(run);
    enc.scene.OnEnter();

    const World& w = SceneDoor::world(enc.scene);
    ASSERT_EQ(w.towers.size(), 2u);
    const Tower* hero = w.towers[0];
    EXPECT_EQ(w.heroTower, hero);
    EXPECT_TRUE(hero->IsHero);
    EXPECT_GE(hero->HeroLevel, 1);
    // The hero has left the build list, and the direct placement below must be refused as well,
    // since it does not go through that list.
    const auto& roster = SceneDoor::inputRun(enc.scene).sel.cachedUnlocked;
    EXPECT_EQ(std::find(roster.begin(), roster.end(), "hero_overture"), roster.end());
    // A returned value is the refusal. The tower count and the 2000 currency show that nothing was
    // built or charged.
    EXPECT_TRUE(placeTowerForPlayer(enc.scene, data::GetTower("hero_overture"), 670, 400).has_value());
    EXPECT_EQ(w.towers.size(), 2u);
    EXPECT_EQ(w.currency, 2000);
}

TEST_F(LaunchSetters, SnapshotWithoutTowersOrWaveKeepsTheLevelSetUp) {
    scene.SetLevel(1);
    scene.SetMode(ModeEndless);
    save::EndlessSaveData run;
    run.Lives = 5, run.Currency = 77;
    scene.SetPendingEndlessSnapshot(run);
    scene.OnEnter();
    EXPECT_EQ(w().lives, 5);
    EXPECT_EQ(w().currency, 77);
    // Wave and seed were left unset in the run. Both are applied only when they hold something, so
    // the entry's own values remain, while lives and currency are taken over regardless.
    EXPECT_EQ(SceneDoor::waves(scene).waveMgr.WaveNumber, 0);
    EXPECT_NE(SceneDoor::world(scene).rules.waveSeed, 0);  // the entry's own seed
}

// The seed an endless run took stays with it: the encounters after it
// start without one, as in a fresh game.
TEST_F(LaunchSetters, AnEndlessRunsSeedDoesNotCarryIntoTheNextEncounter) {
    scene.SetLevel(1);
    scene.SetMode(ModeEndless);
    scene.OnEnter();
    ASSERT_NE(SceneDoor::world(scene).rules.waveSeed, 0);
    // The same scene goes through all three modes, so a seed left over from any earlier encounter
    // would show up here.
    for (const GameMode next : {ModeCampaign, ModeDaily, ModeEscalation}) {
        scene.OnExit();
        scene.SetMode(next);
        scene.OnEnter();
        EXPECT_EQ(SceneDoor::world(scene).rules.waveSeed, 0) << "mode " << int(next);
    }
}

TEST_F(LaunchSetters, MusicLevelPlaysTheGeneratedLevelAndWaves) {
    LevelDef level = data::GetLevel(3);
    // A starting currency chosen by the test, so that reading 123 after the entry proves the
    // handed-over level was used and not the content's level 1.
    level.StartingCurrency = 123;
    std::vector<WaveDef> waves(4);
    for (auto& wave : waves) wave.Spawns = {WaveSpawn{"basic", 3, 0.5, 0}};
    scene.SetMode(ModeSynesthesia);
    scene.SetLevel(1);
    scene.SetSynesthesiaConfig(level, waves, std::make_shared<const std::vector<std::byte>>(8));
    scene.OnEnter();
    EXPECT_EQ(SceneDoor::waves(scene).waves.size(), 4u);
    EXPECT_EQ(w().currency, 123);
    // Another mode forgets it.
    scene.SetMode(ModeCampaign);
    EXPECT_FALSE(SceneDoor::modes(scene).synesthesiaCfg.set);
}

}  // namespace
}  // namespace hw::gameplay
