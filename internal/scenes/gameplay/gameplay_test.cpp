#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "internal/core/testing/alloc_counter.hpp"
#include "internal/data/data.hpp"
#include "internal/data/synergies.hpp"
#include "internal/scenes/gameplay/world/capacity_plan.hpp"
#include "internal/scenes/gameplay/commands/submit.hpp"
#include "internal/scenes/gameplay/host/neutral.hpp"
#include "internal/scenes/gameplay/world/pools.hpp"
#include "internal/scenes/gameplay/world/rand.hpp"
#include "internal/scenes/gameplay/world/rand_source.hpp"
#include "internal/scenes/gameplay/net/net.hpp"
#include "internal/scenes/gameplay/net/room_detail.hpp"
#include "internal/scenes/gameplay/net/session.hpp"
#include "internal/scenes/gameplay/net/test_conn.hpp"
#include "internal/scenes/gameplay/parts/aria_scene_state.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/coop/room.hpp"
#include "internal/scenes/gameplay/input/commands.hpp"
#include "internal/scenes/gameplay/input/haptics.hpp"
#include "internal/scenes/gameplay/parts/presentation_controls.hpp"
#include "internal/scenes/gameplay/endscreen/room.hpp"
#include "internal/scenes/gameplay/towers/synergy.hpp"
#include "internal/scenes/gameplay/world/startup_tables.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/tower_commands.hpp"
#include "internal/scenes/gameplay/encounter/capacity.hpp"

namespace hw::gameplay {
namespace {

// A test level: one route whose first segment is a curve.
LevelDef testLevel() {
    LevelDef level;
    level.ID = 901;
    level.Paths.push_back({{{300, 500, data::SegType::Quad, 600, 300}, {900, 500}, {1700, 500}}});
    level.CorePosition = {1700, 500};
    level.StartingCurrency = 250;
    level.StartingLives = 20;
    level.DifficultyMult = 1;
    return level;
}

class envVar {
public:
    envVar(const char* name, const char* value) : name(name) {
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~envVar() { unsetenv(name); }

private:
    const char* name;
};

class scriptedInput final : public InputView {
public:
    bool focused = true;
    std::string press;
    layoutMetrics layout;
    bool Focused() override { return focused; }
    bool ActionPressed(std::string_view a) override { return a == press; }
    layoutMetrics Layout() override { return layout; }
};

using dummyConn = memoryConn;

struct GameplayScene : ::testing::Test {
    neutralAudio audio;
    neutralSaveManager saves;
    neutralSceneSetter host;
    scriptedInput input;
    Scene scene;
    synergyCapacityFigures synergyFigures;

    void SetUp() override {
        data::Init();
        synergyFigures = synergyTableCapacityFigures();  // the start-up tables are not built here
        SceneDoor::world(scene).synergyFigures = &synergyFigures;
        scene.SetAudio(&audio);
        scene.SetSaveManager(&saves);
        scene.SetSceneSetter(&host);
        scene.SetInput(&input);
    }

    // A custom encounter on the test level with the given waves (none: the
    // campaign plan of level 1).
    void enterCustom(int64_t seed, const std::vector<WaveDef>& waves) {
        scene.SetMode(ModeCustom);
        scene.SetLevel(1);
        scene.SetCustomLevel(testLevel(), waves);
        scene.SetForcedSeed(seed);
        scene.OnEnter();
    }
    void enter(int64_t mode, int64_t seed) {
        scene.SetMode(mode);
        scene.SetLevel(1);
        scene.SetForcedSeed(seed);
        scene.OnEnter();
    }
};

TEST(GameSpeeds, MaxIndexFollowsSwitchAndConnection) {
    struct Case {
        const char* value;
        bool conn;
        int64_t want;
    };
    const Case cases[] = {
        {" TRUE ", false, 9}, {"1", false, 9}, {"on", false, 9}, {"yes", false, 9},
        {"2", false, 4},      {"y", false, 4}, {"enabled", false, 4}, {nullptr, false, 4},
        {"true", true, 4},
    };
    dummyConn conn;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value == nullptr ? "unset" : c.value);
        envVar env("HALCYONWARDE_DEBUG_GAME_SPEEDS", c.value);
        Scene s;
        if (c.conn) s.SetMultiplayerConn(&conn, true, 1, 0);
        EXPECT_EQ(s.maxAllowedGameSpeedIndex(), c.want);
    }
}

TEST(GameSpeeds, SetIndexAndValidSpeed) {
    envVar env("HALCYONWARDE_DEBUG_GAME_SPEEDS", nullptr);
    Scene s;
    const auto set = [&](int64_t i) { return bool(submitTrustedCommand(s, indexCommand(commandKind::speedSet, i))); };
    EXPECT_FALSE(set(5));
    EXPECT_FALSE(set(-1));
    EXPECT_EQ(s.GameSpeedIndex(), 1);
    EXPECT_EQ(s.GameSpeed(), 1);
    EXPECT_TRUE(set(4));
    EXPECT_EQ(s.GameSpeed(), 2.5);
    for (double v : {0.0 / 0.0, 1.0 / 0.0, -0.5, 2.6}) EXPECT_FALSE(s.validAllowedSimSpeed(v)) << v;
    for (double v : {0.0, 0.5, 2.5}) EXPECT_TRUE(s.validAllowedSimSpeed(v)) << v;
}

TEST(SceneConfig, SettersClearOtherModes) {
    Scene s;
    s.SetMode(ModeEndlessMaze);
    EXPECT_EQ(SceneDoor::world(s).gameMode, ModeMaze);
    EXPECT_TRUE(SceneDoor::world(s).mazeEndless);
    s.SetMode(ModeMaze);
    EXPECT_FALSE(SceneDoor::world(s).mazeEndless);
    s.SetMode(ModeEndless);
    s.SetEndlessGate(3, 40);
    s.SetMode(ModeCampaign);
    EXPECT_EQ(SceneDoor::modes(s).endlessGateIndex, -1);
    EXPECT_EQ(SceneDoor::modes(s).endlessGateThreshold, 0);

    dummyConn conn;
    s.SetMultiplayerMatchKind(1);
    s.SetMultiplayerConn(&conn, true, 255, 0);
    EXPECT_EQ(SceneDoor::modes(s).mp.matchKind, 0);
    EXPECT_EQ(SceneDoor::modes(s).mp.coopSessionID, "duet-00000000000000ff");
    s.SetMultiplayerConn(&conn, true, -1, 0);
    EXPECT_EQ(SceneDoor::modes(s).mp.coopSessionID, "duet-ffffffffffffffff");
    s.SetMultiplayerMatchKind(7);
    EXPECT_EQ(SceneDoor::modes(s).mp.matchKind, 0);

    // A new connection keeps neither the staged profiles nor the co-op session's state.
    SceneDoor::modes(s).mp.profiles = std::make_shared<stagedSeatProfiles>();
    SceneDoor::modes(s).mp.profilesConfigured = true;
    coopRoom(s).network().partnerLeft = true;
    coopRoom(s).network().presenceSequence = 9;
    s.SetMultiplayerConn(&conn, false, 3, 1);
    EXPECT_FALSE(SceneDoor::modes(s).mp.profilesConfigured);
    EXPECT_EQ(SceneDoor::modes(s).mp.profiles, nullptr);
    EXPECT_FALSE(SceneDoor::coop(s).network().partnerLeft);
    EXPECT_EQ(SceneDoor::coop(s).network().presenceSequence, 0u);
    EXPECT_EQ(SceneDoor::modes(s).mp.coopSessionID, "duet-0000000000000003");
}

TEST_F(GameplayScene, DamageNumberLimits) {
    // Before freezing: 30 live numbers, new ones made when the pool is empty.
    World& w = SceneDoor::world(scene);
    combatMarks& marks = SceneDoor::presentation(scene).marks;
    for (int i = 0; i < 31; ++i) SpawnStatusText(w, "SLOW", {}, 0, 0);
    takeDamageNumbers(w, marks);
    EXPECT_EQ(marks.numbers.size(), 30u);
    scene.clearRuntimeCombatEntities();
    EXPECT_TRUE(marks.numbers.empty());

    enter(ModeCampaign, 5);
    w.capacityPlan.DamageNumbers = 0;  // a frozen limit of 0 falls back to 30
    for (int i = 0; i < 40; ++i) SpawnStatusText(w, "SLOW", {}, 0, 0);
    takeDamageNumbers(w, marks);
    EXPECT_EQ(marks.numbers.size(), 30u);
}

// The scene clock starts again with each encounter, whatever the last one ran.
TEST_F(GameplayScene, EntryRestartsTheSceneClock) {
    enterCustom(77, {});
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(scene.Update());
    ASSERT_GT(SceneDoor::world(scene).time, 0);
    scene.OnExit();
    enterCustom(78, {});
    EXPECT_EQ(SceneDoor::world(scene).time, 0);
}

TEST_F(GameplayScene, EntryBuildsEncounter) {
    enterCustom(1234, {});
    EXPECT_EQ(scene.SimSeed(), 1234);
    EXPECT_EQ(SceneDoor::dev(scene).mcpForcedSeed, 0);
    EXPECT_EQ(scene.State(), StatePlaying);
    EXPECT_EQ(scene.GameSpeedIndex(), 1);
    ASSERT_EQ(SceneDoor::world(scene).paths.size(), 1u);
    EXPECT_EQ(SceneDoor::world(scene).paths[0].front(), (geom::Vec2{300, 500}));
    EXPECT_EQ(SceneDoor::world(scene).paths[0].back(), (geom::Vec2{1700, 500}));
    EXPECT_EQ(SceneDoor::world(scene).corePositions.size(), 1u);
    EXPECT_EQ(SceneDoor::world(scene).currency, 250);
    EXPECT_EQ(SceneDoor::world(scene).lives, 20);
    EXPECT_EQ(SceneDoor::modes(scene).mp.worldOriginX, 300);
    EXPECT_EQ(SceneDoor::modes(scene).mp.worldScaleX, 0);
    EXPECT_TRUE(scene.CapacityFrozen());
    EXPECT_TRUE(SceneDoor::world(scene).enemyGrid->CapacityFrozen());
    EXPECT_EQ(SceneDoor::world(scene).enemyGrid->StorageCapacity().Entities, 8192);
    EXPECT_GE(SceneDoor::world(scene).towerGrid->StorageCapacity().Entities, 512);  // preparation never shrinks
    EXPECT_EQ(SceneDoor::world(scene).swarmDroneGrid->StorageCapacity().Entities, 4096);
    EXPECT_GE(SceneDoor::world(scene).enemies.capacity(), 8192u);

    EXPECT_EQ(SceneDoor::waves(scene).waves, data::GetLevelWaves(1));  // no custom waves: the campaign plan

    // The forced seed applies once; the next entry is seeded from the clock.
    scene.OnEnter();
    EXPECT_NE(scene.SimSeed(), 1234);

    // The campaign road: level 1's layout and plan from the content; normal
    // difficulty leaves the neutral modifier alone.
    scene.SetDifficulty(1);
    enter(ModeCampaign, 5);
    EXPECT_EQ(SceneDoor::world(scene).paths.size(), data::GetLevel(1).Paths.size());
    EXPECT_EQ(SceneDoor::world(scene).currency, data::GetLevel(1).StartingCurrency);
    EXPECT_EQ(int64_t(SceneDoor::waves(scene).waves.size()), data::TotalWaves(1));
    EXPECT_EQ(SceneDoor::world(scene).rules.mods, data::NeutralModifier());
    scene.SetDifficulty(2);
    enter(ModeCampaign, 6);
    EXPECT_EQ(SceneDoor::world(scene).rules.mods, data::CombineModifiers({data::NeutralModifier(), data::DifficultyModifier(data::DifficultyTier::Hard)}));
}

// The spatial grids span the encounter canvas, the reference screen the
// window gives: a wide window's, then a tall one's, then the desktop's again.
TEST_F(GameplayScene, GridsSpanTheCanvasOfEachEntry) {
    struct Case {
        const char* name;
        double w, h;
        int cellsW, cellsH, droneCellsW;
    };
    const Case cases[] = {
        {"wide", 2560, 1080, 26, 11, 43},
        {"tall", 1920, 1536, 20, 16, 33},
        {"desktop", 1920, 1080, 20, 11, 33},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        input.layout.screenW = c.w, input.layout.screenH = c.h;
        enter(ModeCampaign, 5);
        const World& w = SceneDoor::world(scene);
        EXPECT_EQ(encounterCanvasWidth(w), c.w);
        EXPECT_EQ(encounterCanvasHeight(w), c.h);
        EXPECT_EQ(w.enemyGrid->Width(), c.cellsW);
        EXPECT_EQ(w.enemyGrid->Height(), c.cellsH);
        EXPECT_EQ(w.towerGrid->Width(), c.cellsW);
        EXPECT_EQ(w.swarmDroneGrid->Width(), c.droneCellsW);
        EXPECT_TRUE(w.enemyGrid->CapacityFrozen());
    }
}

TEST_F(GameplayScene, TickOrderAndSpeeds) {
    // Level 1's plan never starts in these ticks, so no victory interferes.
    std::vector<std::pair<std::string, double>> trace;
    SceneDoor::world(scene).stepTraceCtx = &trace;
    SceneDoor::world(scene).stepTrace = [](void* ctx, std::string_view step, double s) {
        static_cast<std::vector<std::pair<std::string, double>>*>(ctx)->push_back({std::string(step), s});
    };
    enter(ModeCampaign, 9);
    for (int64_t idx = 0; idx <= 4; ++idx) {
        SCOPED_TRACE(idx);
        ASSERT_TRUE(submitTrustedCommand(scene, indexCommand(commandKind::speedSet, idx)));
        trace.clear();
        uint64_t before = scene.ReplayTick();
        ASSERT_TRUE(scene.Update().has_value());
        EXPECT_EQ(scene.ReplayTick(), before + 1);  // one tick per update at every speed
        const std::vector<std::string> want{
            "handleInput",         "updateWaves",           "updateEnemiesSequential", "updateTowers",
            "updateBarrageMissiles", "updateComplexSynergies", "updateSynergyPlusTimers", "updateProjectiles",
            "updatePoisonClouds",  "updateARIAEffects",     "captureSnapshot"};
        ASSERT_EQ(trace.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(trace[i].first, want[i]);
            if (i > 0) {
                EXPECT_DOUBLE_EQ(trace[i].second, gameSpeeds[size_t(idx)] / 60);
            }
        }
    }
    // A hit-stop holds the simulation step at 0.
    SceneDoor::presentation(scene).hitstopTimer = 0.5;
    trace.clear();
    scene.Update();
    EXPECT_EQ(trace[1].second, 0);
    EXPECT_NEAR(SceneDoor::presentation(scene).hitstopTimer, 0.5 - 1.0 / 60, 1e-12);

    // Paused: no tick.
    input.press = "pause";
    scene.Update();
    input.press.clear();
    EXPECT_EQ(scene.State(), StatePaused);
    uint64_t t = scene.ReplayTick();
    for (int i = 0; i < 5; ++i) scene.Update();
    EXPECT_EQ(scene.ReplayTick(), t);
    input.press = "pause";
    scene.Update();
    EXPECT_EQ(scene.State(), StatePlaying);
    SceneDoor::world(scene).stepTrace = nullptr;
}

TEST_F(GameplayScene, FocusLossPausesSolo) {
    enter(ModeCampaign, 3);
    input.focused = false;
    scene.Update();
    EXPECT_EQ(scene.State(), StatePaused);
    EXPECT_EQ(SceneDoor::shell(scene).prePauseState, StatePlaying);
}

// ESC over a paused game (the pause key, or focus lost) opens the pause
// menu, so the player always has a way on.
TEST_F(GameplayScene, CancelWhilePausedOpensThePauseMenu) {
    enter(ModeCampaign, 3);
    input.press = "pause";
    scene.Update();
    ASSERT_EQ(scene.State(), StatePaused);
    input.press = "cancel";
    scene.Update();
    input.press.clear();
    EXPECT_TRUE(SceneDoor::presentation(scene).pauseMenuOpen);
    EXPECT_EQ(scene.State(), StatePaused);
}

// A pause taken through the menu fades and ducks the music as the pause key's does.
TEST_F(GameplayScene, ThePauseMenusPauseDucksTheMusic) {
    struct duckLog final : neutralAudio {
        bool ducked = false;
        void SetPauseDuck(bool on) override { ducked = on; }
    } music;
    scene.SetAudio(&music);
    enter(ModeCampaign, 3);
    input.press = "cancel";
    scene.Update();
    input.press.clear();
    ASSERT_TRUE(SceneDoor::presentation(scene).pauseMenuOpen);
    ASSERT_EQ(scene.State(), StatePaused);
    for (int i = 0; i < 12; ++i) scene.Update();
    EXPECT_TRUE(music.ducked);
    EXPECT_GT(SceneDoor::presentation(scene).uiAnim.pauseFadeAlpha, 0.5);
    scene.SetAudio(&audio);
}

TEST_F(GameplayScene, VictoryAfterStreakAndDelay) {
    enter(ModeCampaign, 11);
    SceneDoor::waves(scene).waves.clear();  // nothing planned: every tick is a candidate
    scene.Update();
    scene.Update();
    EXPECT_EQ(SceneDoor::endOfLevelRun(scene).endScreen.victoryDelayTimer, 0);
    scene.Update();  // third candidate processes the victory
    EXPECT_DOUBLE_EQ(SceneDoor::endOfLevelRun(scene).endScreen.victoryDelayTimer, 4 - 1.0 / 60) << "the settling tick counts";
    EXPECT_TRUE(SceneDoor::endOfLevelRun(scene).rewardGiven);
    int ticks = 0;
    while (scene.State() < StateVictory && ticks < 1000) {
        scene.Update();
        ++ticks;
    }
    EXPECT_EQ(scene.State(), StateVictory);
    EXPECT_NEAR(ticks, 239, 1);  // 4 s of simulation at speed 1, the settling tick's included
}

// The frame whose tick completes the victory has read its presses: the end
// screen takes input from the next frame on, so one press acts once.
TEST_F(GameplayScene, TheCompletingTickKeepsItsPressesFromTheEndScreen) {
    enter(ModeCampaign, 11);
    SceneDoor::waves(scene).waves.clear();
    const endScreenTabbedState& tabs = SceneDoor::endOfLevelRun(scene).endScreen.tabs;
    for (int i = 0; i < 1000 && scene.State() < StateVictory; ++i) {
        input.press = SceneDoor::endOfLevelRun(scene).endScreen.victoryDelayTimer > 1.5 / 60 ? "" : "nav_right";
        scene.Update();
    }
    ASSERT_EQ(scene.State(), StateVictory);
    EXPECT_EQ(tabs.activeTab, endTabOverview) << "the completing frame's press stays the tick's";
    scene.Update();
    EXPECT_NE(tabs.activeTab, endTabOverview) << "the next frame's press is the end screen's";
    input.press.clear();
}

// A won custom level with an identifier records its score and stars and
// awards no experience: the awarded figure is 0 and the save is asked for 0.
TEST_F(GameplayScene, ACustomVictoryAwardsNoExperience) {
    struct customSaves final : neutralSaveManager {
        std::vector<int64_t> xp;
        void AddCustomXP(int64_t n) override { xp.push_back(n); }
    } custom;
    scene.SetSaveManager(&custom);
    scene.SetMode(ModeCustom);
    scene.SetLevel(1);
    scene.SetCustomLevel(testLevel(), {});
    scene.SetCustomLevelMeta("crosswire", 10, false, 1, 0, {}, 2);
    scene.SetForcedSeed(11);
    scene.OnEnter();
    SceneDoor::waves(scene).waves.clear();
    SceneDoor::modes(scene).custom.xpAwarded = 40;  // what an earlier figure left
    for (int i = 0; i < 3; ++i) scene.Update();
    ASSERT_TRUE(SceneDoor::endOfLevelRun(scene).rewardGiven);
    EXPECT_EQ(SceneDoor::modes(scene).custom.xpAwarded, 0);
    EXPECT_EQ(custom.xp, (std::vector<int64_t>{0}));
    scene.SetSaveManager(&saves);
}

// A settled victory awards the hero's experience with the final figures,
// before the victory music and the level's rewards; the lifetime statistics
// follow the rewards, whose stars they count.
TEST_F(GameplayScene, SettledVictoryAwardsHeroExperienceBeforeTheRewards) {
    struct orderedSaves final : neutralSaveManager, heroXPStore {
        std::vector<std::string> calls;
        int64_t CompleteLevelAtDifficulty(int64_t, int64_t, int64_t) override { return calls.push_back("reward"), 0; }
        void RecordMatchStats(const MatchStatsReport&) override { calls.push_back("stats"); }
        int64_t GetHeroXP(std::string_view) override { return 0; }
        void AddHeroXP(std::string_view, int64_t) override { calls.push_back("xp"); }
    } ordered;
    struct orderedAudio final : neutralAudio {
        std::vector<std::string>* calls = nullptr;
        void PlayVictoryMusic(int64_t) override { calls->push_back("music"); }
    } music;
    music.calls = &ordered.calls;
    scene.SetAudio(&music);
    scene.SetSaveManager(&ordered);
    enter(ModeCampaign, 11);
    SceneDoor::world(scene).towerSide.heroXP = &ordered;
    SceneDoor::world(scene).towerSide.heroXPBanked[0] = 5;  // a hero sold on the way
    SceneDoor::waves(scene).waves.clear();
    for (int i = 0; i < 3; ++i) scene.Update();
    ASSERT_TRUE(SceneDoor::endOfLevelRun(scene).endScreen.settled);
    EXPECT_EQ(ordered.calls, (std::vector<std::string>{"xp", "music", "reward", "stats"}));
    scene.SetAudio(&audio);
}

// A co-op victory taken back before any reward and won again plays its music
// and turns its angle again; its bonuses count once.
TEST_F(GameplayScene, ACoopVictoryWonAgainPlaysItsMusicAgain) {
    struct musicLog final : neutralAudio {
        std::vector<std::string> calls;
        void PlayVictoryMusic(int64_t) override { calls.push_back("play"); }
        void StopVictoryMusic() override { calls.push_back("stop"); }
    } music;
    scene.SetAudio(&music);
    SceneDoor::ariaRun(scene).aria.mcpSkipBriefing = true;
    enter(ModeCoop, 11);
    auto& end = SceneDoor::endOfLevelRun(scene);
    const World& w = SceneDoor::world(scene);
    SceneDoor::waves(scene).waves.clear();
    for (int i = 0; i < 3; ++i) scene.Update();
    ASSERT_GT(end.endScreen.victoryDelayTimer, 0);
    ASSERT_FALSE(end.rewardGiven);
    const double angle = end.endScreen.victoryAngle;
    const int64_t score = w.score;
    SceneDoor::waves(scene).waves.resize(1);  // a wave still to come breaks the streak
    scene.Update();
    ASSERT_EQ(end.endScreen.victoryDelayTimer, 0);
    SceneDoor::waves(scene).waves.clear();
    for (int i = 0; i < 3; ++i) scene.Update();
    EXPECT_GT(end.endScreen.victoryDelayTimer, 0);
    EXPECT_EQ(music.calls, (std::vector<std::string>{"play", "stop", "play"}));
    EXPECT_NE(end.endScreen.victoryAngle, angle);
    EXPECT_EQ(w.score, score);
    scene.SetAudio(&audio);
}

// A co-op victory taken back and then lost settles its defeat on the first
// defeat tick (music, figures, the reward marked given); the victory's
// bonuses are not counted again. A victory won again takes its figures anew.
TEST_F(GameplayScene, ACoopVictoryTakenBackThenLostSettlesItsDefeat) {
    struct musicLog final : neutralAudio {
        std::vector<std::string> calls;
        void PlayVictoryMusic(int64_t) override { calls.push_back("victory"); }
        void StopVictoryMusic() override { calls.push_back("stop"); }
        void PlayDefeatMusic() override { calls.push_back("defeat"); }
    } music;
    scene.SetAudio(&music);
    SceneDoor::ariaRun(scene).aria.mcpSkipBriefing = true;
    enter(ModeCoop, 11);
    auto& end = SceneDoor::endOfLevelRun(scene);
    World& w = SceneDoor::world(scene);
    SceneDoor::waves(scene).waves.clear();
    for (int i = 0; i < 3; ++i) scene.Update();
    ASSERT_GT(end.endScreen.victoryDelayTimer, 0);
    ASSERT_FALSE(end.rewardGiven);
    const int64_t score = w.score;
    SceneDoor::waves(scene).waves.resize(1);  // a wave still to come breaks the streak
    scene.Update();
    ASSERT_EQ(end.endScreen.victoryDelayTimer, 0);
    w.enemiesKilled += 7;  // the fight went on
    w.lives = 0;
    scene.Update();
    EXPECT_GT(end.endScreen.defeatDelayTimer, 0);
    EXPECT_EQ(music.calls, (std::vector<std::string>{"victory", "stop", "defeat"}));
    EXPECT_TRUE(end.rewardGiven);
    EXPECT_EQ(end.endScreen.finalEnemiesKilled, w.enemiesKilled) << "the defeat's figures";
    EXPECT_EQ(w.score, score) << "the victory's bonuses count once";
    scene.SetAudio(&audio);
}

// A defeat tick breaks the streak of settled ticks like any other.
TEST_F(GameplayScene, ADefeatTickResetsTheVictoryStreak) {
    enter(ModeCampaign, 11);
    SceneDoor::waves(scene).waves.clear();
    scene.Update();
    scene.Update();
    auto& end = SceneDoor::endOfLevelRun(scene).endScreen;
    ASSERT_EQ(end.victoryStableCount, 2);
    SceneDoor::world(scene).lives = 0;
    scene.Update();
    EXPECT_EQ(end.victoryStableCount, 0);
    EXPECT_GT(end.defeatDelayTimer, 0);
}

// A rewind that takes back a counting-down defeat lets the ending reached
// afterwards settle in full: bonuses, frozen figures and the level's reward.
TEST_F(GameplayScene, EndingAfterARewoundDefeatSettlesAnew) {
    enter(ModeCampaign, 11);
    SceneDoor::waves(scene).waves.clear();
    auto& end = SceneDoor::endOfLevelRun(scene);
    World& w = SceneDoor::world(scene);
    const int64_t lives = w.lives;
    w.lives = 0;
    scene.Update();
    ASSERT_GT(end.endScreen.defeatDelayTimer, 0);
    ASSERT_TRUE(end.endScreen.statsFinalized);
    ASSERT_TRUE(cancelSettlingOutcome(scene));  // the rewind's first step
    w.lives = lives;
    for (int i = 0; i < 3; ++i) scene.Update();
    EXPECT_DOUBLE_EQ(end.endScreen.victoryDelayTimer, 4 - 1.0 / 60);
    EXPECT_TRUE(end.endScreen.statsFinalized);
    EXPECT_TRUE(end.rewardGiven);
    EXPECT_EQ(end.endScreen.finalScore, w.score);
    int ticks = 0;
    while (scene.State() < StateVictory && ticks < 1000) scene.Update(), ++ticks;
    EXPECT_EQ(scene.State(), StateVictory);
}

// The undo button runs out with the ticks, as its window does, and then
// empties the slot; paused frames move neither it nor the window. The
// selected tower's spin clock runs on every frame.
TEST_F(GameplayScene, UndoButtonRunsOutWithTheTicks) {
    enter(ModeCampaign, 31);
    Tower* t = placeTowerCore(scene, data::GetTower("pulse"), 0, 400, 300);
    ASSERT_NE(t, nullptr);
    const undoRecord& u = SceneDoor::world(scene).towerSide.undo;
    ASSERT_EQ(u.tower.get(), t);
    const double spin = SceneDoor::inputRun(scene).sel.towerTime;
    for (int i = 0; i < 90; ++i) scene.Update();
    EXPECT_NEAR(u.buttonTimer, 1.5, 0.02);
    EXPECT_EQ(u.tower.get(), t);
    ASSERT_TRUE(submitTrustedCommand(scene, indexCommand(commandKind::pauseSet, 1)));
    for (int i = 0; i < 120; ++i) scene.Update();
    ASSERT_EQ(scene.State(), StatePaused);
    EXPECT_NEAR(u.buttonTimer, 1.5, 0.02);
    EXPECT_NEAR(SceneDoor::inputRun(scene).sel.towerTime - spin, 3.5, 0.02);
    ASSERT_TRUE(submitTrustedCommand(scene, indexCommand(commandKind::pauseSet, 0)));
    for (int i = 0; i < 95; ++i) scene.Update();
    EXPECT_LE(u.buttonTimer, 0);
    EXPECT_EQ(u.tower.get(), nullptr);
}

// Without a build roster a challenge's pre-placed tower still avoids a
// point the field refuses: here one taken by a tower already standing.
TEST_F(GameplayScene, ChallengeTowerSkipsATakenPoint) {
    enter(ModeCampaign, 31);
    World& w = SceneDoor::world(scene);
    data::PrePlacedTower rec;
    rec.PathIndex = 0;
    rec.PathPercent = 0.5;
    const geom::Vec2 first = scene.challengeTowerPos(rec);
    ASSERT_TRUE(canPlaceTowerForPlayer(w, 0, first.X, first.Y));
    ASSERT_NE(placeTowerCore(scene, data::GetTower("pulse"), 0, first.X, first.Y), nullptr);
    const geom::Vec2 next = scene.challengeTowerPos(rec);
    EXPECT_NE(next, first);
    EXPECT_TRUE(canPlaceTowerForPlayer(w, 0, next.X, next.Y));
}

// The pad's pulses as the encounter asks for them.
struct pulseRecorder final : presentationControls {
    bool WaveButtonClick(inputRoom, double, double) override { return false; }
    bool SpeedControlsClick(inputRoom, double, double) override { return false; }
    phoneControlRect AutoSendButton() override { return {}; }
    upgradePanelGeometry UpgradePanel(const sceneView&, const Tower&) override { return {}; }
    targetingModalPlace TargetingModal(const sceneView&, const Tower&) override { return {}; }
    const Enemy* SelectableEnemyAt(const sceneView&, double, double) override { return nullptr; }
    struct pulses final : hapticFeedback {
        std::vector<int64_t> kinds;
        void Haptic(int64_t kind) override { kinds.push_back(kind); }
    } haptics;
    hapticFeedback* Haptics() override { return &haptics; }
};

// A wave's start pulses once; the end of the encounter pulses its outcome's
// pattern once and takes the transmission off the screen.
TEST_F(GameplayScene, WaveStartAndOutcomesPulse) {
    pulseRecorder controls;
    enter(ModeCampaign, 11);
    scene.SetPresentationControls(&controls);
    ASSERT_TRUE(submitTrustedCommand(scene, encounterCommand{commandKind::sendWave}));
    scene.Update();
    EXPECT_EQ(controls.haptics.kinds, std::vector<int64_t>{1}) << "the wave's start";
    for (bool victory : {true, false}) {
        SCOPED_TRACE(victory ? "victory" : "defeat");
        enter(ModeCampaign, 11);
        controls.haptics.kinds.clear();
        SceneDoor::waves(scene).waves.clear();
        if (!victory) SceneDoor::world(scene).lives = 0;
        SceneDoor::ariaRun(scene).aria.overlayActive = true;
        SceneDoor::ariaRun(scene).aria.overlayTimer = 2;
        for (int i = 0; i < 1000 && scene.State() < StateVictory; ++i) scene.Update();
        ASSERT_EQ(scene.State(), victory ? StateVictory : StateDefeat);
        EXPECT_EQ(controls.haptics.kinds, std::vector<int64_t>{victory ? 4 : 3});
        EXPECT_FALSE(SceneDoor::ariaRun(scene).aria.overlayActive);
        if (victory) {
            EXPECT_EQ(SceneDoor::ariaRun(scene).aria.overlayTimer, 0);
        }
    }
    scene.SetPresentationControls(nullptr);
}

TEST_F(GameplayScene, EndlessEndsOnlyInDefeat) {
    enter(ModeEndless, 12);
    SceneDoor::waves(scene).waves.clear();
    for (int i = 0; i < 400; ++i) scene.Update();
    EXPECT_EQ(scene.State(), StatePlaying);
    SceneDoor::world(scene).lives = 0;
    ASSERT_TRUE(submitTrustedCommand(scene, indexCommand(commandKind::speedSet, 3)));  // the delay counts simulation time
    int ticks = 0;
    while (scene.State() < StateVictory && ticks < 1000) {
        scene.Update();
        ++ticks;
    }
    EXPECT_EQ(scene.State(), StateDefeat);
    EXPECT_NEAR(ticks, 120, 1);
    // Level 1, no planned waves: 1 / 5 + 3 x waves reached + 5.
    EXPECT_EQ(SceneDoor::endOfLevelRun(scene).crystalsAwarded, 5 + 3 * SceneDoor::waves(scene).waveMgr.WaveNumber);
}

// A saved endless run ends only with an endless result: a campaign or
// co-op level played meanwhile leaves it to be resumed.
TEST_F(GameplayScene, OnlyAnEndlessResultClearsTheSavedEndlessRun) {
    struct clearCounter final : neutralSaveManager {
        int clears = 0;
        void ClearActiveEndlessRun() override { ++clears; }
    };
    struct Case {
        const char* name;
        int64_t mode;
        bool victory;
        int want;
    };
    for (const Case& c : {Case{"campaign won", ModeCampaign, true, 0}, Case{"campaign lost", ModeCampaign, false, 0},
                          Case{"endless lost", ModeEndless, false, 1}}) {
        SCOPED_TRACE(c.name);
        clearCounter store;
        scene.SetSaveManager(&store);
        enter(c.mode, 11);
        SceneDoor::waves(scene).waves.clear();
        if (!c.victory) SceneDoor::world(scene).lives = 0;
        for (int i = 0; i < 1000 && scene.State() < StateVictory; ++i) scene.Update();
        ASSERT_EQ(scene.State(), c.victory ? StateVictory : StateDefeat);
        EXPECT_EQ(store.clears, c.want);
        scene.SetSaveManager(&saves);
    }
}

// The records a lost daily trial and a lost escalation run keep.
struct recordSaves final : neutralSaveManager {
    std::vector<std::string> calls;
    std::pair<bool, int64_t> UpdateDailyTrialRecord(std::string_view date, int64_t wave, int64_t score) override {
        calls.push_back("daily " + std::string(date) + " " + std::to_string(wave) + " " + std::to_string(score));
        return {true, 7};
    }
    void UpdateEscalationHighWave(int64_t level, int64_t wave) override {
        calls.push_back("escalation wave " + std::to_string(level) + " " + std::to_string(wave));
    }
    void UpdateEscalationHighScore(int64_t level, int64_t score) override {
        calls.push_back("escalation score " + std::to_string(level) + " " + std::to_string(score));
    }
};

TEST_F(GameplayScene, LostDailyAndEscalationRunsKeepTheirRecords) {
    InstallSimulationRandom();  // the escalation draws its cards
    struct tc {
        int64_t mode;
        int64_t crystals;  // what the record call pays
    };
    for (const tc& c : {tc{ModeDaily, 7}, tc{ModeEscalation, 0}}) {
        recordSaves rec;
        scene.SetSaveManager(&rec);
        scene.SetMode(c.mode);
        if (c.mode == ModeDaily) {
            data::DailyTrialConfig day = data::GetDailyTrialConfig();
            day.Level = 1;
            day.Date = "2025-03-07";  // the day the hub showed
            scene.SetDailyConfig(day);
        }
        scene.SetLevel(1);
        scene.SetForcedSeed(12);
        scene.OnEnter();
        SceneDoor::waves(scene).waves.clear();
        SceneDoor::modes(scene).escalation.picking = false;
        for (int i = 0; i < 60; ++i) scene.Update();
        SceneDoor::modes(scene).escalation.score = 210;
        SceneDoor::world(scene).lives = 0;
        // The records are written when the defeat settles, with the run's figures then.
        for (int i = 0; i < 1000 && !SceneDoor::endOfLevelRun(scene).rewardGiven; ++i) scene.Update();
        const std::string wave = std::to_string(SceneDoor::waves(scene).waveMgr.WaveNumber);
        const std::string score = std::to_string(SceneDoor::world(scene).score);
        for (int i = 0; i < 1000 && scene.State() != StateDefeat; ++i) scene.Update();
        ASSERT_EQ(scene.State(), StateDefeat) << c.mode;
        const std::vector<std::string> want =
            c.mode == ModeDaily ? std::vector<std::string>{"daily 2025-03-07 " + wave + " " + score}
                                : std::vector<std::string>{"escalation wave 1 " + wave, "escalation score 1 210"};
        EXPECT_EQ(rec.calls, want);
        EXPECT_EQ(SceneDoor::endOfLevelRun(scene).crystalsAwarded, c.crystals) << c.mode;
        scene.OnExit();
        scene.SetSaveManager(&saves);
    }
}

// Escalation offers its cards as the field clears: after the fifteenth wave
// with the purge, and the twentieth marks the run completed. A card taken
// there lets the next wave start without a second offer.
TEST_F(GameplayScene, EscalationOffersItsCardsAtTheWaveClear) {
    InstallSimulationRandom();  // the escalation draws its cards
    enter(ModeEscalation, 12);
    waveManager& m = SceneDoor::waves(scene).waveMgr;
    escalationState& e = SceneDoor::modes(scene).escalation;
    struct tc {
        int64_t wave;
        bool purge, completed;
    };
    for (const tc& c : {tc{14, false, false}, tc{15, true, false}, tc{20, true, true}}) {
        SCOPED_TRACE(c.wave);
        e.picking = false;
        e.pickedForWave = c.wave - 1;  // this wave's own offer was taken at its start
        m.WaveNumber = c.wave;
        m.pendingWaveClear = true;
        ASSERT_TRUE(SceneDoor::world(scene).enemies.empty());
        scene.Update();
        ASSERT_TRUE(e.picking) << "the clear opens the picker";
        EXPECT_EQ(e.showPurge, c.purge);
        EXPECT_EQ(e.completed, c.completed);
        EXPECT_EQ(m.WaveNumber, c.wave);
    }
    ASSERT_TRUE(submitTrustedCommand(scene, indexCommand(commandKind::escalationPick, 0)));
    scene.Update();
    EXPECT_FALSE(e.picking);
    EXPECT_EQ(e.pickedForWave, 20);
    m.NextWaveTimer = 0;
    scene.Update();
    EXPECT_EQ(m.WaveNumber, 21) << "the next wave starts without a second offer";
    EXPECT_FALSE(e.picking);
}

// The discovery card's slow motion ends at the speed the player had chosen.
TEST_F(GameplayScene, TheSynergyCardGivesBackTheChosenSpeed) {
    enter(ModeCampaign, 1);
    ASSERT_TRUE(submitTrustedCommand(scene, indexCommand(commandKind::speedSet, 3)));
    const double chosen = scene.GameSpeed();
    synergyBadgeState& b = SceneDoor::world(scene).towerSide.synergy.badge;
    b.active = b.speedPending = true;
    scene.Update();
    EXPECT_LT(scene.GameSpeed(), chosen) << "the card slows the field";
    b.dismissing = true;
    for (int i = 0; i < 60 && b.active; ++i) scene.Update();
    ASSERT_FALSE(b.active);
    EXPECT_EQ(scene.GameSpeedIndex(), 3);
    EXPECT_EQ(scene.GameSpeed(), chosen);
}

// A profile that has met no synergy yet.
class freshSynergyProfile final : public neutralSaveManager, public synergyProgressStore {
public:
    std::vector<std::string> GetUnlockedTowers() override { return {"rapid", "slowing"}; }
    int64_t GetSynergyXP(std::string_view) override { return 0; }
    void AddSynergyXP(std::string_view, int64_t) override {}
    bool IsSynergySeen(std::string_view) override { return false; }
    void MarkSynergySeen(std::string_view) override {}
    bool IsSynergyPlusSeen(std::string_view) override { return false; }
    void MarkSynergyPlusSeen(std::string_view) override {}
    bool IsFirstEvolutionTutorialSeen() override { return true; }
    std::vector<std::string> GetActiveEquippedPathIDs() override { return {}; }
};

// The discovery slows the game the moment the pair forms, not on the card's
// first tick: the frames before it already run at three quarters.
TEST_F(GameplayScene, TheDiscoverySlowsTheGameAtOnce) {
    freshSynergyProfile profile;
    scene.SetSaveManager(&profile);
    enterCustom(5, {});
    SceneDoor::world(scene).currency = 5000;
    const double before = scene.GameSpeed();
    ASSERT_GT(before, 0);
    // The first free pair of spots beside each other.
    bool placed = false;
    for (double y = 120; y < 1000 && !placed; y += 40)
        for (double x = 360; x < 1800 && !placed; x += 40)
            if (!placeTowerForPlayer(scene, data::GetTower("rapid"), x, y)) {
                placed = !placeTowerForPlayer(scene, data::GetTower("slowing"), x + 70, y) ||
                         !placeTowerForPlayer(scene, data::GetTower("slowing"), x, y + 70);
                ASSERT_TRUE(placed) << x << "," << y;
            }
    ASSERT_TRUE(placed);
    const synergyBadgeState& b = SceneDoor::world(scene).towerSide.synergy.badge;
    ASSERT_TRUE(b.active);
    EXPECT_DOUBLE_EQ(scene.GameSpeed(), std::max(0.375, 0.75 * before));
    EXPECT_DOUBLE_EQ(b.preSpeed, before);
    scene.Update();
    EXPECT_DOUBLE_EQ(scene.GameSpeed(), std::max(0.375, 0.75 * before)) << "slowed once";
    scene.SetSaveManager(&saves);
}

TEST_F(GameplayScene, SameSeedSameEncounter) {
    auto run = [&] {
        enter(ModeCampaign, 777);
        scene.triggerScreenShake(10, 1);
        for (int i = 0; i < 30; ++i) scene.Update();
        return scene.StateChecksum();
    };
    uint64_t a = run();
    uint64_t b = run();
    EXPECT_EQ(a, b);
    scene.SetForcedSeed(778);
    scene.OnEnter();
    scene.triggerScreenShake(10, 1);
    for (int i = 0; i < 30; ++i) scene.Update();
    EXPECT_NE(scene.StateChecksum(), a);
}

// Entry starts the wave income over: the running wave's figure and the last wave's.
TEST_F(GameplayScene, EntryResetsTheWaveIncome) {
    enter(ModeCampaign, 5);
    World& w = SceneDoor::world(scene);
    w.waveIncome.add(7);
    SceneDoor::waves(scene).waveMgr.WaveNumber = 3;
    scene.onWaveCleared();
    w.waveIncome.add(4);
    ASSERT_EQ(w.waveIncome.lastWaveIncome, 7 + 2 * 3 + 5);
    ASSERT_EQ(w.waveIncome.currentWaveIncome, 4);
    enter(ModeCampaign, 5);
    EXPECT_EQ(w.waveIncome.currentWaveIncome, 0);
    EXPECT_EQ(w.waveIncome.lastWaveIncome, 0);
}

// The simulation starts and advances the shake; the screen shows what the
// tick's record carried, so nothing moves the frame before a tick has run.
TEST_F(GameplayScene, ShakeReachesTheScreenThroughTheTick) {
    enter(ModeCampaign, 41);
    World& w = SceneDoor::world(scene);
    w.shake.Trigger(10, 1);
    EXPECT_EQ(scene.ScreenShakeOffset(), (std::pair<double, double>{0, 0}));
    scene.Update();
    const std::pair<double, double> drawn{w.shake.OffsetX, w.shake.OffsetY};
    EXPECT_NE(drawn, (std::pair<double, double>{0, 0}));
    EXPECT_EQ(scene.ScreenShakeOffset(), drawn);
    scene.clearScreenShake();
    EXPECT_FALSE(w.shake.Active());
    EXPECT_EQ(scene.ScreenShakeOffset(), (std::pair<double, double>{0, 0}));
}

// The checksum covers what a later tick reads: a change to any of these parts
// of the state shows.
TEST_F(GameplayScene, ChecksumSeesGeneratorProjectilesAndTowerStats) {
    struct change {
        const char* name;
        void (*apply)(Scene&, Tower&, Projectile&);
    };
    const change changes[] = {
        {"generator draw", [](Scene& s, Tower&, Projectile&) { SceneDoor::world(s).simRNG.Uint64(); }},
        {"projectile velocity", [](Scene&, Tower&, Projectile& p) { p.Vel.X += 1; }},
        {"projectile damage", [](Scene&, Tower&, Projectile& p) { p.Damage *= 2; }},
        {"tower damage", [](Scene&, Tower& t, Projectile&) { t.Damage += 1; }},
        {"tower cooldown", [](Scene&, Tower& t, Projectile&) { t.CoolDown += 0.5; }},
        {"wave timer", [](Scene& s, Tower&, Projectile&) { SceneDoor::waves(s).waveMgr.NextWaveTimer += 1; }},
    };
    for (const change& c : changes) {
        enter(ModeCampaign, 31);
        Tower* t = placeTowerCore(scene, data::GetTower("pulse"), 0, 400, 300);
        ASSERT_NE(t, nullptr);
        Projectile p;
        p.Pos = {10, 20}, p.Vel = {3, 4}, p.Damage = 5, p.Active = true;
        SceneDoor::world(scene).projectiles.push_back(&p);
        uint64_t before = scene.StateChecksum();
        c.apply(scene, *t, p);
        EXPECT_NE(scene.StateChecksum(), before) << c.name;
        std::erase(SceneDoor::world(scene).projectiles, &p);
    }
}

TEST_F(GameplayScene, SteadyTicksAllocateNothing) {
    enter(ModeCampaign, 21);
    scene.triggerScreenShake(5, 2);
    scene.Update();
    hw::testing::AllocationCounter count;
    // Past the first wave's 3 s cooldown, so enemies are admitted and walk.
    for (int i = 0; i < 400; ++i) scene.Update();
    EXPECT_EQ(count.Count(), 0u);
    EXPECT_GT(SceneDoor::waves(scene).waveMgr.WaveNumber, 0);
    EXPECT_FALSE(SceneDoor::world(scene).enemies.empty());
    EXPECT_EQ(scene.CapacityFreeze().zizidues, 0u);
    EXPECT_EQ(scene.CapacityFreeze().checks, 401u);
}

TEST_F(GameplayScene, SecondEncounterDoesNotGrow) {
    enter(ModeCampaign, 31);
    for (int i = 0; i < 10; ++i) scene.Update();
    sceneCapacitySnapshot first = scene.CapacityFreeze().baseline;
    enter(ModeCampaign, 32);
    sceneCapacitySnapshot second = scene.CapacityFreeze().baseline;
    for (int i = 0; i < sceneCapacityGaugeCount; ++i)
        EXPECT_EQ(second.values[size_t(i)], first.values[size_t(i)]) << sceneCapacityGauges()[size_t(i)].name;
}

TEST_F(GameplayScene, FreezeCountsGrowth) {
    sceneCapacityFreeze idle;
    EXPECT_EQ(idle.observe(scene), 0);
    EXPECT_EQ(idle.checks, 0u);

    enter(ModeCampaign, 41);
    const auto& f = scene.CapacityFreeze();
    EXPECT_EQ(f.checks, 0u);
    EXPECT_EQ(f.highWaterGrowthCount(), 0);
    EXPECT_EQ(f.baseline.values, f.highWater.values);
    EXPECT_EQ(sceneCapacityGauges()[18].name, "combat.chain_arcs");
    EXPECT_EQ(GaugeKindString(sceneCapacityGauges()[18].kind), "slice_capacity");
    EXPECT_EQ(GaugeKindString(9), "unknown");

    SceneDoor::presentation(scene).marks.arcs.reserve(SceneDoor::presentation(scene).marks.arcs.capacity() * 2);
    EXPECT_EQ(scene.observeEncounterCapacityFreeze(), 1);
    EXPECT_EQ(scene.observeEncounterCapacityFreeze(), 1);  // measured against the baseline
    EXPECT_EQ(f.zizidues, 2u);
    EXPECT_EQ(f.highWaterGrowthCount(), 1);
}

// Each entry starts the adaptive quality over.
TEST_F(GameplayScene, EntryRestartsTheAdaptiveQuality) {
    enter(ModeCampaign, 41);
    perfState& perf = SceneDoor::world(scene).perf;
    perf.adaptivePressure = perf.adaptiveTarget = 3;
    perf.adaptiveHoldTime = 2;
    perf.renderLevel = perf.renderTarget = perf.qualityLevel = perf.qualityTarget = 2;
    perf.qualityFade = 0.25;
    perf.gpuFrameTimeAvg = perf.gpuAvgUpgrade = 0.03;
    enter(ModeCampaign, 42);
    EXPECT_EQ(perf.adaptivePressure, 0);
    EXPECT_EQ(perf.adaptiveTarget, 0);
    EXPECT_EQ(perf.adaptiveHoldTime, 0);
    EXPECT_EQ(perf.renderLevel + perf.renderTarget + perf.qualityLevel + perf.qualityTarget, 0);
    EXPECT_EQ(perf.qualityFade, 1);
    EXPECT_EQ(perf.gpuFrameTimeAvg, 0);
    EXPECT_EQ(perf.gpuAvgUpgrade, 0);
}

// A hero's orbit list that grows in play counts as growth.
TEST_F(GameplayScene, FreezeSeesTheHerosOrbitList) {
    enter(ModeCampaign, 41);
    Tower hero;
    std::vector<OrbitalProjectile*> list;
    hero.HeroOrbitProjectiles = &list;
    SceneDoor::world(scene).heroTower = &hero;
    EXPECT_EQ(scene.observeEncounterCapacityFreeze(), 0);
    list.reserve(64);
    EXPECT_EQ(scene.observeEncounterCapacityFreeze(), 1);
    EXPECT_EQ(sceneCapacityGauges()[23].name, "combat.overture_orbitals");
    EXPECT_GT(scene.CapacityFreeze().highWater.values[23], scene.CapacityFreeze().baseline.values[23]);
    hero.HeroOrbitProjectiles = nullptr;
    SceneDoor::world(scene).heroTower = nullptr;
}

// The development trace outlives the encounter: its entries, its sequence
// and its switch stay until the agent starts or stops it.
TEST_F(GameplayScene, TheCombatTraceOutlivesTheEncounter) {
    enter(ModeCampaign, 51);
    combatTrace& trace = *SceneDoor::world(scene).damageTrace;
    trace.Start(0, 0);
    Enemy hit;
    trace.RecordUnattributed("test", &hit, 5);
    ASSERT_EQ(trace.Size(), 1u);
    const uint64_t seq = trace.LatestSeq();
    scene.releaseEncounterState();
    enter(ModeCampaign, 51);
    EXPECT_EQ(SceneDoor::world(scene).damageTrace, &trace);
    EXPECT_TRUE(trace.Enabled());
    EXPECT_EQ(trace.Size(), 1u);
    trace.RecordUnattributed("test", &hit, 5);
    EXPECT_EQ(trace.LatestSeq(), seq + 1);
    trace.Stop();
}

// The release lets the showcases, the missile tutorial, the spotlight and the
// tallies go: nothing of the last encounter waits for the next one; the skip
// choice and the achievement outlet stay.
TEST_F(GameplayScene, ReleaseEndsTheGuidedPlay) {
    enter(ModeCampaign, 51);
    sceneARIAState& a = SceneDoor::ariaRun(scene);
    Tower* t = &SceneDoor::world(scene).towerArena[0];
    a.towerShowcase.step = 3;
    a.towerShowcase.towers.push_back(t);
    a.towerShowcase.skip = true;
    a.heroShowcase.step = 4;
    a.heroShowcase.preplacedTower = t;
    a.missileTutorial.active = true;
    a.guided.spotlightActive = a.guided.spotlightPanelPending = true;
    matchState& match = SceneDoor::world(scene).match;
    match.livesLost = 3;
    match.towerTypes.insert("pulse");
    matchAchievements* const outlet = match.achievements;
    scene.releaseEncounterState();
    EXPECT_EQ(a.towerShowcase.step, 0);
    EXPECT_TRUE(a.towerShowcase.towers.empty());
    EXPECT_TRUE(a.towerShowcase.skip);
    EXPECT_EQ(a.heroShowcase.step, 0);
    EXPECT_EQ(a.heroShowcase.preplacedTower, nullptr);
    EXPECT_FALSE(a.missileTutorial.active);
    EXPECT_FALSE(a.guided.spotlightActive);
    EXPECT_FALSE(a.guided.spotlightPanelPending);
    EXPECT_EQ(match.livesLost, 0);  // the tallies go, the achievement outlet stays
    EXPECT_TRUE(match.towerTypes.empty());
    EXPECT_EQ(match.achievements, outlet);
}

// The release zeroes ARIA's record, the threat roster's texts and the match's
// frame cadence: nothing of the last encounter's slots, lines or icons waits for the next entry; the
// lists keep their room and the host's services stay.
TEST_F(GameplayScene, HeldCallsCountNoStateFrame) {
    enter(ModeCampaign, 3);
    dummyConn conn;
    scene.SetMultiplayerConn(&conn, true, 1, 0);
    uint8_t& counter = SceneDoor::modes(scene).mp.tickCounter;
    counter = 0;
    scenePresentation& p = SceneDoor::presentation(scene);
    p.bossDeathAnimation = true, p.bossDeathTimer = 100;  // the sequence holds every call
    for (int i = 0; i < 5; ++i) scene.updatePlaying(1.0 / 60);
    EXPECT_EQ(counter, 0);
    EXPECT_TRUE(conn.sent.empty());
    p.bossDeathAnimation = false;
    scene.updatePlaying(1.0 / 60);
    EXPECT_EQ(counter, 1);
    scene.SetMultiplayerConn(nullptr, false, 0, 0);
}

TEST_F(GameplayScene, ReleaseZeroesARIATheTextCacheAndTheFrameCadence) {
    enter(ModeCampaign, 51);
    ariaState& a = SceneDoor::ariaRun(scene).aria;
    ariaProfile* const profile = a.profile;
    a.abilities[0].Cooldown = 12;
    a.targetingSlot = 2;
    a.touchSlot = 1;
    a.overlayActive = true;
    a.overlayText = "an old line";
    a.hintTimer = 3;
    a.upgrades["star_dmg_1"] = true;
    a.briefingWords.push_back("old");
    a.firewalls.emplace_back();
    SceneDoor::world(scene).ariaBoostZones.emplace_back();
    const size_t words = a.briefingWords.capacity(), walls = a.firewalls.capacity();
    threatRosterState& r = SceneDoor::world(scene).enemySide.roster;
    r.threatIconsDirty = r.threatDetailsDirty = false;
    r.threatIDs.push_back("basic");
    r.lastActiveWaveCount = 4;
    const size_t ids = r.threatIDs.capacity();
    SceneDoor::modes(scene).mp.tickCounter = 7;  // the frame cadence starts over with the next match
    enemyAlerts& alerts = SceneDoor::waves(scene).alerts;
    alerts.flyingShown = true;
    alerts.enemyShown.push_back("tank");
    pauseState& pause = SceneDoor::presentation(scene).pause;
    pause.statsOpen = true;
    pause.selected = 3;
    SceneDoor::inputRun(scene).longPress.active = true;
    SceneDoor::inputRun(scene).phone.touchesConsumed = true;
    SceneDoor::dev(scene).mcpScenarioID = "old_scenario";
    scene.releaseEncounterState();
    EXPECT_TRUE(SceneDoor::dev(scene).mcpScenarioID.empty());
    EXPECT_FALSE(SceneDoor::inputRun(scene).longPress.active);
    EXPECT_FALSE(SceneDoor::inputRun(scene).phone.touchesConsumed);
    EXPECT_FALSE(alerts.flyingShown);
    EXPECT_TRUE(alerts.enemyShown.empty());
    EXPECT_FALSE(pause.statsOpen);
    EXPECT_EQ(pause.selected, 0);
    EXPECT_EQ(pause.newTouches.size(), 16u);
    EXPECT_EQ(SceneDoor::modes(scene).mp.tickCounter, 0);
    EXPECT_EQ(a.abilities[0].Cooldown, 0);
    EXPECT_EQ(a.targetingSlot, -1);
    EXPECT_EQ(a.touchSlot, -1);
    EXPECT_FALSE(a.overlayActive);
    EXPECT_TRUE(a.overlayText.empty());
    EXPECT_EQ(a.hintTimer, 0);
    EXPECT_TRUE(a.upgrades.empty());
    EXPECT_TRUE(a.briefingWords.empty());
    EXPECT_TRUE(a.firewalls.empty());
    EXPECT_TRUE(SceneDoor::world(scene).ariaBoostZones.empty());
    EXPECT_EQ(a.briefingWords.capacity(), words);
    EXPECT_EQ(a.firewalls.capacity(), walls);
    EXPECT_EQ(a.profile, profile);
    EXPECT_TRUE(r.threatIconsDirty);
    EXPECT_TRUE(r.threatDetailsDirty);
    EXPECT_TRUE(r.threatIDs.empty());
    EXPECT_EQ(r.threatIDs.capacity(), ids);
    EXPECT_EQ(r.lastActiveWaveCount, 0);
}

// The release ends the encounter's loadouts, upgraded synergies, synergy XP
// records and discovery card: none is readable between an exit and the next entry.
TEST_F(GameplayScene, ReleaseClearsTheLoadoutsAndSynergyRecords) {
    enter(ModeCampaign, 51);
    World& w = SceneDoor::world(scene);
    synergyState& syn = w.towerSide.synergy;
    ASSERT_FALSE(w.towerSide.towerLoadouts.empty());
    ASSERT_FALSE(syn.plusActive.empty());
    syn.plusActive[0] = true;
    syn.plusActiveCount = 1;
    syn.waveDmgSnapshot[3] = 120;
    syn.runStartXP.assign(syn.plusActive.size(), 40);
    syn.runStartTaken = true;
    syn.badge.active = true;
    syn.badge.synergy = data::SynergyDefs().front();
    syn.badge.timer = 2, syn.badge.preSpeed = 2;
    const size_t badgeRoom = syn.badge.towers.capacity();
    scene.releaseEncounterState();
    EXPECT_TRUE(w.towerSide.towerLoadouts.empty());
    EXPECT_FALSE(syn.plusActive[0]);
    EXPECT_EQ(syn.plusActiveCount, 0);
    EXPECT_TRUE(syn.waveDmgSnapshot.empty());
    EXPECT_TRUE(syn.runStartXP.empty());
    EXPECT_FALSE(syn.runStartTaken);
    EXPECT_FALSE(syn.badge.active);
    EXPECT_EQ(syn.badge.synergy, nullptr);
    EXPECT_EQ(syn.badge.timer, 0);
    EXPECT_EQ(syn.badge.preSpeed, 0);
    EXPECT_EQ(syn.badge.towers.capacity(), badgeRoom);
}

// The release lets the host's frame storage go and starts the transfer count
// over; the next networked entry makes the storage again before its first frame.
TEST_F(GameplayScene, ReleaseDropsTheFrameStorageTheNextEntryMakesAgain) {
    memoryConn hostConn{true}, guestConn{false};
    memoryConn::link(hostConn, guestConn);
    scene.SetMultiplayerConn(&hostConn, true, 5, 0);
    auto enterCoop = [&] {
        SceneDoor::ariaRun(scene).aria.mcpSkipBriefing = true;
        scene.SetMode(ModeCoop);
        scene.SetLevel(1);
        scene.OnEnter();
    };
    enterCoop();
    ASSERT_NE(SceneDoor::modes(scene).mp.session, nullptr);
    netSession& ns = *SceneDoor::modes(scene).mp.session;
    auto held = [&] {
        return ns.sendBytes.size() + ns.enemyScratch.capacity() + ns.towerScratch.capacity() +
               ns.projScratch.capacity() + ns.cloudScratch.capacity() + ns.eventScratch.capacity() +
               ns.soundEvents.capacity() + ns.damageEvents.capacity();
    };
    ASSERT_GE(ns.sendBytes.size(), multiplayer::MaxCompressedFrameBytes);
    ASSERT_GE(ns.enemyScratch.capacity(), multiplayer::MaxFrameEnemies);
    EXPECT_GE(ns.soundEvents.capacity(), 60u);
    EXPECT_GE(ns.damageEvents.capacity(), 150u);
    // A frame carries the sounds, then the damage numbers, then the effects.
    World& w = SceneDoor::world(scene);
    w.towerSide.mirrored.push_back({.Type = 5, .Data = 8});
    ns.soundEvents.push_back(7);
    ns.damageEvents.push_back({.X = 400, .Y = 300, .Amount = 12, .Flags = 1});
    netRoom room(scene);
    netdetail::packVisualEvents(room, ns.eventScratch);
    ASSERT_EQ(ns.eventScratch.size(), 3u);
    EXPECT_EQ(ns.eventScratch[0].Type, 1);
    EXPECT_EQ(ns.eventScratch[0].Data, 7);
    EXPECT_EQ(ns.eventScratch[1].Type, 2);
    EXPECT_EQ(ns.eventScratch[1].Data, 1);
    EXPECT_EQ(ns.eventScratch[2].Type, 5);
    ASSERT_TRUE(sendStateFrame(scene));
    EXPECT_TRUE(ns.soundEvents.empty() && ns.damageEvents.empty() && w.towerSide.mirrored.empty());
    ns.fullSyncTransferID = 3;
    scene.releaseEncounterState();
    EXPECT_EQ(held(), 0u);
    EXPECT_EQ(ns.frameBytes.capacity(), 0u);
    EXPECT_EQ(ns.fullSyncTransferID, 0u);
    enterCoop();
    EXPECT_GE(ns.sendBytes.size(), multiplayer::MaxCompressedFrameBytes);
    EXPECT_GE(ns.enemyScratch.capacity(), multiplayer::MaxFrameEnemies);
    EXPECT_GE(ns.eventScratch.capacity(), multiplayer::MaxFrameEvents);
    EXPECT_TRUE(sendStateFrame(scene));
}

// A beat hit's flash and an upgrade's size pulse run out as the scene runs,
// where a timer nobody counted down kept the ring lit and the pulse still.
TEST_F(GameplayScene, ATowersBeatFlashAndUpgradePulseRunOut) {
    enterCustom(77, {});
    Tower* t = &SceneDoor::world(scene).towerArena[0];
    t->ID = 1;
    t->stats.live = t;
    t->statsSource = &t->stats;
    t->BeatFlashTimer = 0.15, t->UpgradeScaleTimer = 0.3;
    SceneDoor::world(scene).towers.push_back(t);
    SceneDoor::world(scene).towerArenaUsed = 1;
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(scene.Update());
    EXPECT_LE(t->BeatFlashTimer, 0);
    EXPECT_LE(t->UpgradeScaleTimer, 0);
}

TEST_F(GameplayScene, ReleaseAndRemoveTower) {
    scene.releaseEncounterState();
    scene.releaseEncounterState();  // twice is harmless
    enter(ModeCampaign, 51);
    Tower* ts[3];
    for (int i = 0; i < 3; ++i) {
        ts[i] = &SceneDoor::world(scene).towerArena[size_t(i)];
        ts[i]->ID = uint32_t(i + 1);
        ts[i]->stats.live = ts[i];
        ts[i]->statsSource = &ts[i]->stats;
        ts[i]->TotalDamage = 10.0 * (i + 1);
        SceneDoor::world(scene).towers.push_back(ts[i]);
    }
    SceneDoor::world(scene).towerArenaUsed = 3;
    // Its pointers into the enemy pool go with it.
    Enemy* held = SceneDoor::world(scene).pools.getEnemy();
    ts[0]->CorruptFixationTarget = ts[0]->XPPerkBeamLockTarget = ts[0]->SentinelPinTarget = held;
    EXPECT_EQ(scene.removeRuntimeTowerAt(-1), nullptr);
    EXPECT_EQ(scene.removeRuntimeTowerAt(3), nullptr);
    EXPECT_EQ(scene.removeRuntimeTowerAt(0), ts[0]);
    ASSERT_EQ(SceneDoor::world(scene).towers.size(), 2u);
    EXPECT_EQ(SceneDoor::world(scene).towers[0], ts[1]);
    EXPECT_EQ(SceneDoor::world(scene).towers[1], ts[2]);
    EXPECT_EQ(ts[0]->stats.InstanceID, 1u);
    EXPECT_EQ(ts[0]->stats.live, nullptr);
    EXPECT_EQ(ts[0]->CorruptFixationTarget, nullptr);
    EXPECT_EQ(ts[0]->XPPerkBeamLockTarget, nullptr);
    EXPECT_EQ(ts[0]->SentinelPinTarget, nullptr);
    SceneDoor::world(scene).pools.returnEnemy(held);
    EXPECT_TRUE(SceneDoor::world(scene).towerGridDirty);
    SceneDoor::world(scene).ensureTowerSpatialGrid();
    EXPECT_EQ(SceneDoor::world(scene).towerGridCount, 2);

    // A boss waiting to enter that is also in the enemy list goes back once.
    Enemy* e = SceneDoor::world(scene).pools.getEnemy();
    SceneDoor::world(scene).enemies.push_back(e);
    SceneDoor::world(scene).bossPendingEnemy = e;
    size_t poolBefore = SceneDoor::world(scene).pools.enemyPool.size();
    scene.clearRuntimeCombatEntities();
    EXPECT_EQ(SceneDoor::world(scene).pools.enemyPool.size(), poolBefore + 1);
}

}  // namespace
}  // namespace hw::gameplay

namespace hw::gameplay {
namespace {

TEST_F(GameplayScene, IncomeMeter) {
    enter(ModeCampaign, 61);
    SceneDoor::shell(scene).state = StatePaused;  // the meter runs on the presentation clock
    const int64_t changes[] = {100, 0, -30, 7, 0};
    for (int64_t c : changes) {
        SceneDoor::world(scene).currency += c;
        for (int i = 0; i < 60; ++i) scene.Update();
    }
    EXPECT_EQ(SceneDoor::waves(scene).income.ratePerSec, 15);  // 77 / 5 truncated
}

}  // namespace
}  // namespace hw::gameplay
