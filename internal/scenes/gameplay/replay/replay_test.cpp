#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <limits>
#include <map>
#include <numbers>
#include <optional>
#include <set>
#include <string>
#include <tuple>

#include "internal/replay/recorder.hpp"
#include "internal/data/difficulty.hpp"
#include "internal/data/synergies.hpp"
#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/aria/aria.hpp"
#include "internal/scenes/gameplay/aria/missile_tutorial.hpp"
#include "internal/scenes/gameplay/aria/transmissions.hpp"
#include "internal/scenes/gameplay/parts/showcase_state.hpp"
#include "internal/scenes/gameplay/commands/submit.hpp"
#include "internal/scenes/gameplay/endscreen/format.hpp"
#include "internal/scenes/gameplay/endscreen/room.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/input/commands.hpp"
#include "internal/scenes/gameplay/input/dispatch.hpp"
#include "internal/scenes/gameplay/input/selection.hpp"
#include "internal/scenes/gameplay/music_reactive.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/host/neutral.hpp"
#include "internal/scenes/gameplay/replay/loadout.hpp"
#include "internal/scenes/gameplay/replay/record.hpp"
#include "internal/scenes/gameplay/reprise/reprise.hpp"
#include "internal/scenes/gameplay/towers/hero.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/tower_commands.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"
#include "internal/scenes/gameplay/world/sounds.hpp"
#include "internal/scenes/gameplay/world/synergy_state.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/versus/present/playback/fixture.hpp"

namespace hw::gameplay {
namespace {

// A replay file of level 1 with these records.
std::vector<uint8_t> replayOf(const std::vector<replay::ActionRecord>& recs) {
    replay::Header h;
    h.LevelNum = 1;
    h.Seed = 5;
    h.HeroID = "hero_overture";
    auto rec = replay::NewRecorderWithCapacity(64, 64, h);
    for (const auto& r : recs) EXPECT_TRUE(rec->RecordAction(r));
    auto bytes = rec->Finalize(replay::Summary{});
    EXPECT_TRUE(bytes.has_value());
    return bytes ? *bytes : std::vector<uint8_t>{};
}

struct replayScene : ::testing::Test {
    headlessEncounter enc;
    Scene& s = enc.scene;
    void play(const std::vector<replay::ActionRecord>& recs) {
        enc.saves.selectedHero = "hero_overture";
        SetReplayData(s, replayOf(recs));
        enc.enterCampaign(3, 99, 1, 1);  // the file's level and seed win
        ASSERT_TRUE(SceneDoor::replayRun(s).replayMode);
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(s.Update().has_value());
    }
};

// The keys named go down in the next tick.
struct keyInput final : InputView {
    std::string down;
    bool Focused() override { return true; }
    bool ActionPressed(std::string_view) override { return false; }
    bool KeyJustPressed(std::string_view k) override { return !down.empty() && k == down; }
};

// An action held down while `down` is set.
struct actionKey final : InputView {
    std::string_view action;
    bool down = false;
    explicit actionKey(std::string_view a) : action(a) {}
    bool Focused() override { return true; }
    bool ActionPressed(std::string_view a) override { return down && a == action; }
    bool KeyJustPressed(std::string_view) override { return false; }
};

// Level 1 with Overture and a Reprise of one use; ARIA's third slot holds the
// Reprise when asked.
void enterWithReprise(headlessEncounter& e, bool inThirdSlot) {
    e.saves.selectedHero = "hero_overture";
    e.enterCampaign(1, 3, 1, 1);
    sceneRepriseState& rs = SceneDoor::repriseRun(e.scene);
    rs.own = NewRepriseState(1);
    rs.repriseState = rs.own.get();
    if (inThirdSlot) SceneDoor::ariaRun(e.scene).aria.abilities[2].Type = data::ARIAAbilityType::Reprise;
}

TEST_F(replayScene, DigitKeysChooseThePlaybackSpeed) {
    keyInput in;
    s.SetInput(&in);
    EXPECT_FALSE(handleReplaySpeedInput(s));  // not in playback yet
    play({});
    s.SetInput(&in);
    const struct {
        std::string key;
        double speed;
    } cases[] = {{"3", 4}, {"5", 4}, {"2", 2}, {"4", 8}, {"1", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        in.down = c.key;
        ticks(1);
        EXPECT_DOUBLE_EQ(SceneDoor::replayRun(s).replaySpeed, c.speed);
        EXPECT_DOUBLE_EQ(replayHUDOf(s).speed, c.speed);
    }
}

TEST_F(replayScene, OverlayProgressFollowsTheRecords) {
    EXPECT_FALSE(replayHUDOf(s).active);
    replay::ActionRecord pause{.Type = replay::ActionPause, .Tick = 1};
    replay::ActionRecord resume{.Type = replay::ActionResume, .Tick = 1};
    play({pause, resume});  // the summary gives no tick count: the records measure progress
    EXPECT_TRUE(replayHUDOf(s).active);
    EXPECT_DOUBLE_EQ(replayHUDOf(s).progress, 0);
    ticks(3);
    EXPECT_DOUBLE_EQ(replayHUDOf(s).progress, 1);
}

TEST_F(replayScene, HeaderChoosesTheEncounter) {
    play({});
    EXPECT_EQ(SceneDoor::world(s).levelNum, 1);
    EXPECT_EQ(s.SimSeed(), 5);
    EXPECT_EQ(SceneDoor::replayRun(s).recorder, nullptr);  // playback records nothing
}

// The replay of a gauntlet's first stage, watched after a live run left that
// gauntlet at its second stage or another gauntlet behind: the replay shows
// its own stage, or no gauntlet at all.
TEST(ReplayGauntlet, AReplayTakesNoStageFromTheLastLiveRun) {
    struct row {
        std::string_view left;
        int64_t leftStage;
        bool kept;
    } rows[] = {{"boot_camp", 1, true}, {"speed_demon", 2, false}};
    for (const row& r : rows) {
        headlessEncounter enc;
        Scene& s = enc.scene;
        s.SetMode(ModeGauntlet);
        s.SetGauntlet(r.left, r.leftStage);
        ASSERT_TRUE(SceneDoor::modes(s).gauntletDef.has_value()) << r.left;
        replay::Header h;
        h.LevelNum = 1;
        h.GameMode = ModeGauntlet;
        h.Seed = 5;
        auto rec = replay::NewRecorderWithCapacity(8, 8, h);
        auto bytes = rec->Finalize(replay::Summary{});
        ASSERT_TRUE(bytes.has_value());
        SetReplayData(s, std::move(*bytes));
        s.SetForcedSeed(5);
        s.OnEnter();
        ASSERT_TRUE(SceneDoor::replayRun(s).replayMode);
        const sceneModeStates& m = SceneDoor::modes(s);
        EXPECT_EQ(m.gauntletDef.has_value(), r.kept) << r.left;
        EXPECT_EQ(m.gauntletLevelIndex, 0) << r.left;
        if (r.kept) {
            EXPECT_EQ(m.gauntletDef->ID, "boot_camp");
        }
    }
}

TEST_F(replayScene, RecordsApplyAtTheirTicksInFileOrder) {
    replay::ActionRecord place{.Type = replay::ActionPlace, .Tick = 0, .TowerDefID = "hero_overture",
                               .PosX = 670, .PosY = 400};
    replay::ActionRecord pause{.Type = replay::ActionPause, .Tick = 3};
    replay::ActionRecord resume{.Type = replay::ActionResume, .Tick = 3};
    replay::ActionRecord sellMissing{.Type = replay::ActionSell, .Tick = 4, .TowerID = 77};
    play({place, pause, resume, sellMissing});
    ticks(1);  // a record stamped 0 applies in tick 1
    ASSERT_EQ(SceneDoor::world(s).towers.size(), 1u);
    ticks(2);
    EXPECT_EQ(s.State(), StatePlaying);  // pause and resume of one tick, one after the other
    ticks(2);
    const sceneReplayState& sh = SceneDoor::replayRun(s);
    EXPECT_EQ(sh.replayNextIdx, 4);
    EXPECT_EQ(sh.replayDesyncs, 1);
    EXPECT_EQ(sh.replayFirstDesync, "tick 4: recorded tower id 77 not found");
}

// A paused watch is still the recording's: only the records due apply, so
// the viewer's click builds nothing and the speed keys wait for the play.
TEST_F(replayScene, APausedWatchTakesNoClicks) {
    replay::ActionRecord place{.Type = replay::ActionPlace, .Tick = 0, .TowerDefID = "hero_overture",
                               .PosX = 670, .PosY = 400};
    replay::ActionRecord pause{.Type = replay::ActionPause, .Tick = 2};
    play({place, pause});
    ticks(4);
    ASSERT_EQ(s.State(), StatePaused);
    World& w = SceneDoor::world(s);
    ASSERT_EQ(w.towers.size(), 1u);
    struct viewer final : InputView {
        bool click = false;
        std::string key;
        bool Focused() override { return true; }
        bool ActionPressed(std::string_view) override { return false; }
        bool KeyJustPressed(std::string_view k) override { return !key.empty() && k == key; }
        bool MouseJustPressed() override { return click; }
        bool MouseJustReleased() override { return click; }
        std::pair<double, double> PointerPosition() override { return {900, 500}; }
    } in;
    s.SetInput(&in);
    w.currency = 10000;
    SceneDoor::inputRun(s).sel.tower = "pulse";
    ASSERT_TRUE(canPlaceTowerForPlayer(w, 0, 900, 500));
    in.click = true, in.key = "3";
    ticks(1);
    in.click = false, in.key.clear();
    ticks(1);
    EXPECT_EQ(s.State(), StatePaused);
    EXPECT_EQ(w.towers.size(), 1u) << "the click placed a tower into the recording";
    EXPECT_DOUBLE_EQ(SceneDoor::replayRun(s).replaySpeed, 1) << "paused, the speed keys wait";
}

// On a watched level's end screen the recording has ended: the speed keys
// set the viewer's speed there, as they do after a played level.
TEST_F(replayScene, TheEndScreensSpeedKeysServeTheViewer) {
    play({});
    SceneDoor::waves(s).waves.clear();  // nothing planned: the level is won at once
    for (int i = 0; i < 1000 && s.State() < StateVictory; ++i) ticks(1);
    ASSERT_EQ(s.State(), StateVictory);
    ASSERT_TRUE(SceneDoor::replay(s).playing());
    struct viewer final : InputView {
        std::string action;
        bool Focused() override { return true; }
        bool ActionPressed(std::string_view a) override { return a == action; }
    } in;
    s.SetInput(&in);
    const int64_t before = SceneDoor::shell(s).gameSpeedIndex;
    in.action = "speed_up";
    ticks(1);
    in.action.clear();
    EXPECT_EQ(SceneDoor::shell(s).gameSpeedIndex, before + 1);
    in.action = "speed_down";
    ticks(1);
    EXPECT_EQ(SceneDoor::shell(s).gameSpeedIndex, before);
}

// A recorded ultimate acts on its tower once the tower is charged, with the
// press's sound; a missing tower is a desync. An upgrade record sounds once,
// even when it names no tower.
TEST_F(replayScene, RecordedUltimatesAndUpgradesActAsPressed) {
    struct soundLog final : neutralAudio {
        std::vector<int64_t> played;
        void PlaySound(int64_t id) override { played.push_back(id); }
        int64_t count(int64_t id) const { return std::count(played.begin(), played.end(), id); }
    } sounds;
    replay::ActionRecord place{.Type = replay::ActionPlace, .Tick = 0, .TowerDefID = "hero_overture",
                               .PosX = 670, .PosY = 400};
    replay::ActionRecord early{.Type = replay::ActionUltimate, .Tick = 2, .TowerID = 1};
    replay::ActionRecord ult{.Type = replay::ActionUltimate, .Tick = 3, .TowerID = 1};
    replay::ActionRecord missing{.Type = replay::ActionUltimate, .Tick = 3, .TowerID = 77};
    replay::ActionRecord upgradeNone{.Type = replay::ActionUpgrade, .Tick = 4};
    play({place, early, ult, missing, upgradeNone});
    SceneDoor::host(s).audio = &sounds;
    ticks(2);  // tick 2: not charged yet, nothing happens
    ASSERT_EQ(SceneDoor::world(s).towers.size(), 1u);
    Tower* t = SceneDoor::world(s).towers[0];
    ASSERT_EQ(t->ID, 1u);
    EXPECT_FALSE(t->UltActive);
    EXPECT_EQ(sounds.count(soundUltimate), 0);
    t->UltUnlocked = true, t->UltReady = true;
    ticks(1);
    EXPECT_TRUE(t->UltActive);
    EXPECT_EQ(sounds.count(soundUltimate), 1);
    const sceneReplayState& sh = SceneDoor::replayRun(s);
    EXPECT_EQ(sh.replayDesyncs, 1);
    EXPECT_EQ(sh.replayFirstDesync, "tick 3: recorded tower id 77 not found");
    ticks(1);
    EXPECT_EQ(sounds.count(soundUpgrade), 1);
    EXPECT_EQ(sh.replayDesyncs, 1);
    SceneDoor::host(s).audio = &enc.audio;
}

// A recorded upgrade meets the live rules: the level's top, the custom
// level's cap and its price; what passes counts as an upgrade.
TEST_F(replayScene, RecordedUpgradesStopAtTheTopAndAtTheCustomCap) {
    const struct {
        int64_t cap;
        int upgrades;
        int64_t level;
        std::string refusal;
    } cases[] = {
        {-1, 4, 3, "tick 1: upgrade rejected: tower 1 (pulse) level=3 canUpgrade=false cost=0 currency="},
        {1, 2, 1, "tick 1: upgrade rejected: tower 1 (pulse) level=1 canUpgrade=false cost="},
        {2, 2, 2, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cap);
        std::vector<replay::ActionRecord> recs{
            {.Type = replay::ActionPlace, .Tick = 0, .TowerDefID = "pulse", .PosX = 670, .PosY = 400}};
        for (int i = 0; i < c.upgrades; ++i) recs.push_back({.Type = replay::ActionUpgrade, .Tick = 1, .TowerID = 1});
        play(recs);
        SceneDoor::modes(s).custom.maxUpgrade = c.cap;
        SceneDoor::world(s).currency = 100000;
        ticks(1);
        ASSERT_EQ(SceneDoor::world(s).towers.size(), 1u);
        EXPECT_EQ(SceneDoor::world(s).towers[0]->Level, c.level);
        EXPECT_EQ(SceneDoor::world(s).match.upgradeCount, c.level);
        const std::string& first = SceneDoor::replayRun(s).replayFirstDesync;
        EXPECT_EQ(first.substr(0, c.refusal.size()), c.refusal);
        EXPECT_EQ(first.empty(), c.refusal.empty()) << first;
        s.OnExit();
    }
}

// Overrides a load left pending are not the file's: a file that names no
// starting purse or lives plays with the level's.
TEST_F(replayScene, PendingOverridesDoNotReachAPlayback) {
    headlessEncounter plain;
    plain.saves.selectedHero = "hero_overture";
    plain.enterCampaign(1, 5, 0, 1);  // the file's difficulty
    SceneDoor::dev(s).devCurrencyOverride = 7;
    SceneDoor::dev(s).devLivesOverride = 3;
    play({});
    EXPECT_EQ(SceneDoor::world(s).lives, SceneDoor::world(plain.scene).lives);
    EXPECT_EQ(SceneDoor::world(s).startingLives, SceneDoor::world(plain.scene).startingLives);
    EXPECT_EQ(SceneDoor::world(s).currency, SceneDoor::world(plain.scene).currency);
    EXPECT_FALSE(SceneDoor::dev(s).devLivesOverride.has_value());
}

// A versus match's file is the versus viewer's: the encounter does not play
// it as a single-seat replay, and enters as configured.
TEST_F(replayScene, AVersusRecordingIsNotPlayedAsAnEncounter) {
    auto rec = versus::playback_testing::recordFixture(600, versus::playback_testing::placeNear(900, 420));
    ASSERT_TRUE(rec) << rec.error().Message();
    SetReplayData(s, rec->Bytes);
    auto set = setupReplayPlayback(s);
    ASSERT_FALSE(set.has_value());
    EXPECT_EQ(set.error().Message(), "a versus lockstep replay plays in the versus replay viewer");
    EXPECT_FALSE(SceneDoor::replayRun(s).replayMode);
    enc.enterCampaign(2, 7, 1, 1);
    EXPECT_FALSE(SceneDoor::replayRun(s).replayMode);
    EXPECT_EQ(SceneDoor::world(s).gameMode, ModeCampaign);
    EXPECT_EQ(SceneDoor::world(s).levelNum, 2);
}

TEST_F(replayScene, BadBytesPlayTheEncounterWithoutPlayback) {
    SetReplayData(s, {1, 2, 3});
    enc.enterCampaign(2, 7, 1, 1);
    EXPECT_FALSE(SceneDoor::replayRun(s).replayMode);
    EXPECT_EQ(SceneDoor::world(s).levelNum, 2);
    EXPECT_TRUE(SceneDoor::replayRun(s).replayData.empty());
}

TEST(ReplayRecording, CommandsFromOutsideTheTickActFromTheNext) {
    headlessEncounter enc;
    enc.saves.selectedHero = "hero_overture";
    enc.enterCampaign(1, 3, 1, 1);
    Scene& s = enc.scene;
    ASSERT_NE(SceneDoor::replayRun(s).recorder, nullptr);
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(s.Update().has_value());
    const uint64_t tick = SceneDoor::world(s).replayTick;
    sendAction(s, replay::Action{.Type = replay::ActionSendWave});
    sendAction(s, replay::Action{.Type = replay::ActionLivesSync});  // never recorded
    SceneDoor::shell(s).gameSpeed = 2;  // the tick records the new speed
    ASSERT_TRUE(s.Update().has_value());
    auto bytes = buildReplayFile(s, false);
    ASSERT_TRUE(bytes.has_value());
    auto parsed = replay::ParseReplay(*bytes);
    ASSERT_TRUE(parsed.has_value());
    ASSERT_EQ(parsed->Actions.size(), 2u);
    EXPECT_EQ(parsed->Actions[0].Type, replay::ActionSendWave);
    EXPECT_EQ(parsed->Actions[0].Tick, tick + 1);
    EXPECT_EQ(parsed->Actions[1].Type, replay::ActionSimSpeed);
    EXPECT_EQ(parsed->Actions[1].SpeedValue, 2);
    EXPECT_EQ(parsed->Header.LevelNum, 1);
    EXPECT_EQ(parsed->Header.Seed, 3);
}

// The audio player's analysis as a device gives it: new values on every read.
struct analysingAudio final : neutralAudio, musicAnalysisReader {
    int reads = 0;
    double GetBassEnergy() override { return double(++reads % 7) / 7; }
    double GetMidEnergy() override { return 0.5; }
    double GetTrebleEnergy() override { return double(reads % 3) / 3; }
    bool BeatDetected() override { return reads % 11 == 0; }
};

// What the music read on each tick of an encounter, by tick.
using readings = std::map<uint64_t, replay::MusicSample>;
void readTicks(Scene& s, int updates, readings& out, int holdAt = -1) {
    for (int i = 0; i < updates; ++i) {
        if (i == holdAt) {  // a boss entrance of five updates: the music plays on
            SceneDoor::waves(s).bossEntrance = true;
            SceneDoor::waves(s).bossEntranceTimer = 4.5 / 60;
        }
        const uint64_t before = SceneDoor::world(s).replayTick;
        ASSERT_TRUE(s.Update().has_value());
        const uint64_t tick = SceneDoor::world(s).replayTick;
        if (tick != before) out[tick] = SceneDoor::presentation(s).musicReact.Reading();
    }
}

// A built-in track's analysis reaches the towers live; the replay keeps what
// each tick read, so playback, without any audio, reads the same on every
// tick, also across a hold that the live run had and playback does not.
TEST(ReplayMusic, EachTickReadsInPlaybackWhatItReadLive) {
    analysingAudio audio;
    headlessEncounter live;
    live.saves.selectedHero = "hero_overture";
    live.scene.SetAudio(&audio);
    live.enterCampaign(1, 3, 1, 1);
    ASSERT_NE(SceneDoor::world(live.scene).towerSide.music, nullptr);
    readings heard;
    readTicks(live.scene, 90, heard, 40);
    ASSERT_GT(heard.size(), 80u);
    auto bytes = buildReplayFile(live.scene, false);
    ASSERT_TRUE(bytes.has_value()) << bytes.error().Message();
    auto parsed = replay::ParseReplay(*bytes);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->Header.FormatVersion, replay::formatVersionMusic);
    EXPECT_EQ(parsed->Summary.MusicTicks, int64_t(heard.rbegin()->first));

    headlessEncounter back;
    back.saves.selectedHero = "hero_overture";
    SetReplayData(back.scene, std::move(*bytes));
    back.enterCampaign(3, 99, 1, 1);
    ASSERT_TRUE(SceneDoor::replayRun(back.scene).replayMode);
    ASSERT_NE(SceneDoor::world(back.scene).towerSide.music, nullptr);
    readings replayed;
    readTicks(back.scene, int(heard.size()), replayed);
    EXPECT_EQ(replayed, heard);

    // A recording without music plays back without any.
    headlessEncounter quiet;
    quiet.saves.selectedHero = "hero_overture";
    SetReplayData(quiet.scene, replayOf({}));
    quiet.enterCampaign(1, 3, 1, 1);
    EXPECT_EQ(SceneDoor::world(quiet.scene).towerSide.music, nullptr);
}

// A profile with a loadout for the pulse tower, the roster's one type
// beside the hero.
class loadoutProfile : public neutralSaveManager, public unlockedTowerReader, public towerLoadoutSource {
public:
    std::vector<data::SkillID> skills;
    std::string mode;
    std::vector<std::string> modes;
    bool manual = false;
    std::pair<int64_t, int8_t> targeting{0, 0};

    std::string GetSelectedHero() override { return "hero_overture"; }
    void GetUnlockedTowersInto(std::vector<std::string>& out) override { out = {"pulse"}; }
    bool HasSeenFlyingEnemies() override { return true; }
    std::vector<data::SkillID> GetUnlockedSkillsForTower(std::string_view t) override {
        return t == "pulse" ? skills : std::vector<data::SkillID>{};
    }
    std::string GetActiveMode(std::string_view t) override { return t == "pulse" ? mode : ""; }
    std::vector<std::string> GetUnlockedModes(std::string_view t) override {
        return t == "pulse" ? modes : std::vector<std::string>{};
    }
    bool IsManualTargetingUnlocked(std::string_view t) override { return t == "pulse" && manual; }
    std::pair<int64_t, int8_t> GetTargetingMode(std::string_view) override { return targeting; }
};

// The finished file, as the scene hands it over.
struct memorySink final : replayFileSink {
    std::vector<uint8_t> bytes;
    int64_t maxReplays = -1;
    void SaveReplay(std::vector<uint8_t> b, int64_t, int64_t max) override {
        bytes = std::move(b);
        maxReplays = max;
    }
};

void updateUntilTick(Scene& s, uint64_t tick) {
    for (int i = 0; i < 4000 && SceneDoor::world(s).replayTick < tick; ++i) ASSERT_TRUE(s.Update().has_value());
    ASSERT_EQ(SceneDoor::world(s).replayTick, tick);
}

// Places the tower on the first spot a player could build on, scanning the
// field in columns.
bool placeOnFirstFreeSpot(Scene& s, std::string_view tower) {
    for (double x = 400; x < 1600; x += 60)
        for (double y = 200; y < 900; y += 60)
            if (!placeTowerForPlayer(s, data::GetTower(tower), x, y).has_value()) return true;
    return false;
}

// Watches a recording on a fresh encounter under the watcher's profile; the
// entry's own level and seed differ, as playback takes both from the file.
void watchRecording(headlessEncounter& back, SaveManager& watcher, std::vector<uint8_t> bytes) {
    back.scene.SetSaveManager(&watcher);
    SetReplayData(back.scene, std::move(bytes));
    back.enterCampaign(2, 99, 1, 1);
}

const Tower* pulseOf(Scene& s) {
    for (const Tower* t : SceneDoor::world(s).towers)
        if (t->Def != nullptr && t->Def->ID == "pulse") return t;
    return nullptr;
}

// The recording player's loadout travels in the header: played back on
// another profile, the towers fight as they did, to the same state.
TEST(ReplayLoadout, PlaysBackWithTheRecordersLoadoutOnAnyProfile) {
    loadoutProfile a;
    a.skills = {"pulse_dmg_1", "pulse_dmg_2", "pulse_util_4"};
    a.mode = "sniper";
    a.modes = {"sniper"};
    a.manual = true;
    a.targeting = {2, 1};
    headlessEncounter live;
    live.scene.SetSaveManager(&a);
    live.enterCampaign(4, 9, 1, 1);
    ASSERT_TRUE(placeOnFirstFreeSpot(live.scene, "pulse"));
    for (int i = 0; i < 900; ++i) ASSERT_TRUE(live.scene.Update().has_value());
    const uint64_t tick = SceneDoor::world(live.scene).replayTick;
    const uint64_t want = live.scene.StateChecksum();
    auto bytes = buildReplayFile(live.scene, false);
    ASSERT_TRUE(bytes.has_value()) << bytes.error().Message();
    auto parsed = replay::ParseReplay(*bytes);
    ASSERT_TRUE(parsed.has_value());
    const replay::Header& h = parsed->Header;
    EXPECT_EQ(h.UnlockedSkills.at("pulse"), a.skills);
    EXPECT_EQ(h.ActiveModes.at("pulse"), "sniper");
    EXPECT_EQ(h.UnlockedModes.at("pulse"), a.modes);
    EXPECT_EQ(h.ManualTargets, std::vector<std::string>{"pulse"});
    EXPECT_EQ(h.TargetingModes.at("pulse"), 2);
    EXPECT_EQ(h.TargetingFilters.at("pulse"), 1);

    loadoutProfile b;  // another profile: nothing unlocked
    headlessEncounter back;
    watchRecording(back, b, std::move(*bytes));
    ASSERT_TRUE(SceneDoor::replayRun(back.scene).replayMode);
    updateUntilTick(back.scene, tick);
    EXPECT_EQ(SceneDoor::replayRun(back.scene).replayDesyncs, 0);
    const Tower* was = pulseOf(live.scene);
    const Tower* is = pulseOf(back.scene);
    ASSERT_NE(was, nullptr);
    ASSERT_NE(is, nullptr);
    EXPECT_EQ(is->ActiveMode, was->ActiveMode);
    EXPECT_EQ(is->AvailableModeCount, 2);
    EXPECT_TRUE(is->ManualTargetUnlock);
    EXPECT_EQ(int64_t(is->TargetingOverride), 2);
    EXPECT_DOUBLE_EQ(is->Damage, was->Damage);
    EXPECT_EQ(back.scene.StateChecksum(), want);
}

// The AUTO switch decides when waves go out: switched on and off by the
// player, it is in the file, and a run with AUTO and a skilled tower plays
// back on a bare profile to the same state and score. The switch is kept in
// the player's settings, and a watched replay leaves the watcher's alone.
TEST(ReplayRecording, TheAutoSwitchAndTheSkillsPlayBackToTheSameRun) {
    struct autoProfile final : loadoutProfile, autoSendSetting {
        std::vector<bool> stored;
        void SetAutoSendWaves(bool on) override { stored.push_back(on); }
    };
    autoProfile a;
    a.skills = {"pulse_dmg_1", "pulse_dmg_2", "pulse_util_4"};
    headlessEncounter live;
    live.scene.SetSaveManager(&a);
    live.enterCampaign(4, 9, 1, 1);
    ASSERT_TRUE(placeOnFirstFreeSpot(live.scene, "pulse"));
    updateUntilTick(live.scene, 30);
    toggleAutoSendFromLocalInput(live.scene);
    ASSERT_TRUE(SceneDoor::waves(live.scene).waveMgr.AutoSend);
    updateUntilTick(live.scene, 700);
    toggleAutoSendFromLocalInput(live.scene);
    updateUntilTick(live.scene, 900);
    toggleAutoSendFromLocalInput(live.scene);
    updateUntilTick(live.scene, 1500);
    EXPECT_EQ(a.stored, (std::vector<bool>{true, false, true}));
    const int64_t waves = SceneDoor::waves(live.scene).waveMgr.WaveNumber;
    EXPECT_GE(waves, 4);  // sent early, more than the cooldowns alone would start
    auto bytes = buildReplayFile(live.scene, false);
    ASSERT_TRUE(bytes.has_value()) << bytes.error().Message();
    auto parsed = replay::ParseReplay(*bytes);
    ASSERT_TRUE(parsed.has_value());
    std::vector<std::pair<uint32_t, int64_t>> switches;
    for (const replay::ActionRecord& r : parsed->Actions)
        if (r.Type == replay::ActionAutoSend) switches.emplace_back(r.Tick, r.SpeedIndex);
    EXPECT_EQ(switches, (std::vector<std::pair<uint32_t, int64_t>>{{31, 1}, {701, 0}, {901, 1}}));

    autoProfile b;  // nothing unlocked
    headlessEncounter back;
    watchRecording(back, b, std::move(*bytes));
    ASSERT_TRUE(SceneDoor::replayRun(back.scene).replayMode);
    updateUntilTick(back.scene, 1500);
    EXPECT_EQ(SceneDoor::replayRun(back.scene).replayDesyncs, 0);
    EXPECT_EQ(SceneDoor::waves(back.scene).waveMgr.WaveNumber, waves);
    EXPECT_EQ(SceneDoor::world(back.scene).score, SceneDoor::world(live.scene).score);
    ASSERT_NE(pulseOf(back.scene), nullptr);
    EXPECT_DOUBLE_EQ(pulseOf(back.scene)->Damage, pulseOf(live.scene)->Damage);
    EXPECT_EQ(back.scene.StateChecksum(), live.scene.StateChecksum());
    EXPECT_TRUE(b.stored.empty());
}

// A run the development tools started with another purse plays back equal:
// playback starts with the header's starting currency, not the level's.
TEST(ReplayRecording, ARunStartedWithACurrencyOverridePlaysBackEqual) {
    loadoutProfile a;
    headlessEncounter live;
    live.scene.SetSaveManager(&a);
    SceneDoor::dev(live.scene).devCurrencyOverride = 20000;
    live.enterCampaign(4, 9, 1, 1);
    ASSERT_EQ(SceneDoor::world(live.scene).currency, 20000);
    // More towers than the level's own purse buys.
    for (int i = 0; i < 12; ++i) ASSERT_TRUE(placeOnFirstFreeSpot(live.scene, "pulse"));
    updateUntilTick(live.scene, 900);
    auto bytes = buildReplayFile(live.scene, false);
    ASSERT_TRUE(bytes.has_value()) << bytes.error().Message();
    headlessEncounter back;
    watchRecording(back, a, std::move(*bytes));
    ASSERT_TRUE(SceneDoor::replayRun(back.scene).replayMode);
    updateUntilTick(back.scene, 900);
    EXPECT_EQ(SceneDoor::replayRun(back.scene).replayDesyncs, 0);
    EXPECT_EQ(SceneDoor::world(back.scene).towers.size(), SceneDoor::world(live.scene).towers.size());
    EXPECT_EQ(SceneDoor::world(back.scene).currency, SceneDoor::world(live.scene).currency);
    EXPECT_EQ(back.scene.StateChecksum(), live.scene.StateChecksum());
}

// So does one started with other lives: playback starts with the header's,
// not the level's, which the leaks would have ended in a defeat.
TEST(ReplayRecording, ARunStartedWithALivesOverridePlaysBackEqual) {
    loadoutProfile a;
    headlessEncounter live;
    live.scene.SetSaveManager(&a);
    SceneDoor::dev(live.scene).devLivesOverride = 200;
    live.enterCampaign(1, 9, 1, 1);
    ASSERT_EQ(SceneDoor::world(live.scene).lives, 200);
    updateUntilTick(live.scene, 3600);
    ASSERT_LT(SceneDoor::world(live.scene).lives, 200);  // the waves got through
    auto bytes = buildReplayFile(live.scene, false);
    ASSERT_TRUE(bytes.has_value()) << bytes.error().Message();
    headlessEncounter back;
    watchRecording(back, a, std::move(*bytes));
    ASSERT_TRUE(SceneDoor::replayRun(back.scene).replayMode);
    EXPECT_EQ(SceneDoor::world(back.scene).lives, 200);
    EXPECT_EQ(SceneDoor::world(back.scene).startingLives, 200);
    updateUntilTick(back.scene, 3600);
    EXPECT_EQ(SceneDoor::world(back.scene).lives, SceneDoor::world(live.scene).lives);
    EXPECT_EQ(back.scene.StateChecksum(), live.scene.StateChecksum());
}

const Tower* heroOf(Scene& s) {
    for (const Tower* t : SceneDoor::world(s).towers)
        if (t->IsHero) return t;
    return nullptr;
}

// The hero levels from its profile's experience, which the watcher's profile
// does not share (watching after the run, it holds what the run earned): the
// file carries the recorder's, and playback grows the hero from it alone.
TEST(ReplayRecording, TheHeroGrowsFromTheRecordersExperience) {
    struct xpProfile final : loadoutProfile, heroXPStore {
        std::map<std::string, int64_t, std::less<>> xp;
        int64_t GetHeroLevel(std::string_view hero) override { return heroLevelFromXP(GetHeroXP(hero)); }
        int64_t GetHeroXP(std::string_view hero) override {
            auto it = xp.find(hero);
            return it != xp.end() ? it->second : 0;
        }
        void AddHeroXP(std::string_view hero, int64_t n) override { xp[std::string(hero)] += n; }
    };
    xpProfile a;
    a.xp["hero_overture"] = 900;  // level 3
    headlessEncounter live;
    live.scene.SetSaveManager(&a);
    live.enterCampaign(4, 9, 1, 1);
    ASSERT_FALSE(placeTowerForPlayer(live.scene, data::GetTower("hero_overture"), 670, 400).has_value());
    updateUntilTick(live.scene, 900);
    ASSERT_NE(heroOf(live.scene), nullptr);
    EXPECT_EQ(heroOf(live.scene)->HeroLevel, 3);
    auto bytes = buildReplayFile(live.scene, false);
    ASSERT_TRUE(bytes.has_value()) << bytes.error().Message();
    auto parsed = replay::ParseReplay(*bytes);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->Header.HeroXP, (std::map<std::string, int64_t>{{"hero_overture", 900}}));

    xpProfile b;
    b.xp["hero_overture"] = 2500;  // level 5
    headlessEncounter back;
    watchRecording(back, b, std::move(*bytes));
    ASSERT_TRUE(SceneDoor::replayRun(back.scene).replayMode);
    updateUntilTick(back.scene, 900);
    EXPECT_EQ(SceneDoor::replayRun(back.scene).replayDesyncs, 0);
    ASSERT_NE(heroOf(back.scene), nullptr);
    EXPECT_EQ(heroOf(back.scene)->HeroLevel, heroOf(live.scene)->HeroLevel);
    EXPECT_EQ(heroOf(back.scene)->HeroXPEarned, heroOf(live.scene)->HeroXPEarned);
    EXPECT_EQ(SceneDoor::world(back.scene).score, SceneDoor::world(live.scene).score);
    EXPECT_EQ(back.scene.StateChecksum(), live.scene.StateChecksum());
}

// The mastery the recorder fought with travels in the header: its perks and
// whether it had completed the level's reduced-lives mastery. A watcher with
// another mastery (a live win completes it) plays the recorded run, both ways.
TEST(ReplayRecording, PlaybackFightsWithTheRecordersMastery) {
    struct masteryProfile final : loadoutProfile, masteryPerkOwner {
        std::vector<std::string> perks;
        bool completed = false;
        std::vector<std::string> OwnedMasteryPerks() override { return perks; }
        data::MasteryPerkMods GetMasteryPerkMods() override { return recordedMasteryPerkMods(perks); }
        bool IsMasteryCompleted(int64_t level) override { return level == 20 && completed; }
    };
    struct side {
        std::vector<std::string> perks;
        bool completed;
    };
    const side strong{{"hardened_infra", "quick_cadence"}, true}, bare{{}, false};
    for (auto [recorder, watcher] : {std::pair{bare, strong}, std::pair{strong, bare}}) {
        SCOPED_TRACE(recorder.completed ? "recorder with the mastery" : "recorder without");
        masteryProfile a;
        a.perks = recorder.perks, a.completed = recorder.completed;
        headlessEncounter live;
        live.scene.SetSaveManager(&a);
        live.enterCampaign(20, 9, 1, 1);
        ASSERT_TRUE(placeOnFirstFreeSpot(live.scene, "pulse"));
        updateUntilTick(live.scene, 900);
        auto bytes = buildReplayFile(live.scene, false);
        ASSERT_TRUE(bytes.has_value()) << bytes.error().Message();
        auto parsed = replay::ParseReplay(*bytes);
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(parsed->Header.MasteryPerks, std::optional(recorder.perks));  // an empty list is written too
        EXPECT_EQ(parsed->Header.MasteryCompleted, std::optional(recorder.completed));

        masteryProfile b;
        b.perks = watcher.perks, b.completed = watcher.completed;
        headlessEncounter back;
        watchRecording(back, b, std::move(*bytes));
        ASSERT_TRUE(SceneDoor::replayRun(back.scene).replayMode);
        EXPECT_EQ(SceneDoor::world(back.scene).startingLives, SceneDoor::world(live.scene).startingLives);
        EXPECT_EQ(SceneDoor::world(back.scene).match.masteryPerks, SceneDoor::world(live.scene).match.masteryPerks);
        updateUntilTick(back.scene, 900);
        EXPECT_EQ(SceneDoor::replayRun(back.scene).replayDesyncs, 0);
        EXPECT_EQ(SceneDoor::world(back.scene).lives, SceneDoor::world(live.scene).lives);
        EXPECT_EQ(back.scene.StateChecksum(), live.scene.StateChecksum());
    }
}

// A pause that holds for many frames (a lost focus, resumed by the key)
// changes nothing the playback does not meet: the same state at the end.
TEST(ReplayRecording, AFocusPauseHeldOverFramesPlaysBackToTheSameState) {
    loadoutProfile a;
    headlessEncounter live;
    live.scene.SetSaveManager(&a);
    live.enterCampaign(4, 9, 1, 1);
    updateUntilTick(live.scene, 100);
    ASSERT_TRUE(placeOnFirstFreeSpot(live.scene, "pulse"));
    updateUntilTick(live.scene, 185);
    (void)submitTrustedCommand(live.scene, indexCommand(commandKind::pauseSet, 1));
    for (int i = 0; i < 400; ++i) ASSERT_TRUE(live.scene.Update().has_value());
    ASSERT_EQ(SceneDoor::world(live.scene).replayTick, 185u);
    ASSERT_TRUE(submitCommand(live.scene, indexCommand(commandKind::resume, 0), playerClick));
    (void)submitCommand(live.scene, indexCommand(commandKind::sendWave, 0), playerClick);
    updateUntilTick(live.scene, 900);
    auto bytes = buildReplayFile(live.scene, false);
    ASSERT_TRUE(bytes.has_value()) << bytes.error().Message();

    loadoutProfile b;
    headlessEncounter back;
    watchRecording(back, b, std::move(*bytes));
    updateUntilTick(back.scene, 900);
    EXPECT_EQ(SceneDoor::replayRun(back.scene).replayDesyncs, 0);
    EXPECT_EQ(SceneDoor::world(back.scene).score, SceneDoor::world(live.scene).score);
    EXPECT_EQ(back.scene.StateChecksum(), live.scene.StateChecksum());
}

// The tempo tower falls back to its own clock some seconds after the last
// beat. A pause held over many frames, after a recorded beat, is no part of
// that clock: playback, which has no paused frames, pulses on the same ticks.
TEST(ReplayRecording, APauseAfterABeatLeavesTheTempoClockAsPlaybackHasIt) {
    struct oneBeat final : neutralAudio, musicAnalysisReader {
        int reads = 0;
        double GetBassEnergy() override { return 0.25; }
        double GetMidEnergy() override { return 0.5; }
        double GetTrebleEnergy() override { return 0.125; }
        bool BeatDetected() override { return ++reads == 60; }
    };
    struct tempoProfile final : loadoutProfile {
        void GetUnlockedTowersInto(std::vector<std::string>& out) override { out = {"tempo"}; }
    };
    oneBeat audio;
    tempoProfile a;
    headlessEncounter live;
    live.scene.SetSaveManager(&a);
    live.scene.SetAudio(&audio);
    live.enterCampaign(4, 9, 1, 1);
    updateUntilTick(live.scene, 20);
    ASSERT_TRUE(placeOnFirstFreeSpot(live.scene, "tempo"));
    updateUntilTick(live.scene, 100);
    ASSERT_FALSE(SceneDoor::world(live.scene).tempoTowers.empty());
    ASSERT_GT(SceneDoor::world(live.scene).tempoTowers[0]->LastBeatTime, 0);  // the beat was heard
    (void)submitTrustedCommand(live.scene, indexCommand(commandKind::pauseSet, 1));
    for (int i = 0; i < 400; ++i) ASSERT_TRUE(live.scene.Update().has_value());
    ASSERT_EQ(SceneDoor::world(live.scene).replayTick, 100u);
    ASSERT_TRUE(submitCommand(live.scene, indexCommand(commandKind::resume, 0), playerClick));
    updateUntilTick(live.scene, 700);
    auto bytes = buildReplayFile(live.scene, false);
    ASSERT_TRUE(bytes.has_value()) << bytes.error().Message();

    tempoProfile b;
    headlessEncounter back;
    watchRecording(back, b, std::move(*bytes));
    updateUntilTick(back.scene, 700);
    EXPECT_EQ(SceneDoor::replayRun(back.scene).replayDesyncs, 0);
    ASSERT_FALSE(SceneDoor::world(back.scene).tempoTowers.empty());
    EXPECT_EQ(SceneDoor::world(back.scene).tempoTowers[0]->FallbackTimer, SceneDoor::world(live.scene).tempoTowers[0]->FallbackTimer);
    EXPECT_EQ(SceneDoor::world(back.scene).score, SceneDoor::world(live.scene).score);
    EXPECT_EQ(back.scene.StateChecksum(), live.scene.StateChecksum());
}

// Commands of the 4-second end delay are in the file, which is written when
// the delay runs out; its playback ends in the same state.
TEST(ReplayRecording, TheEndDelayIsRecorded) {
    headlessEncounter live;
    live.saves.selectedHero = "hero_overture";
    memorySink sink;
    SceneDoor::replayRun(live.scene).replaySink = &sink;
    live.enterCampaign(1, 4, 1, 1);
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(live.scene.Update().has_value());
    const uint64_t lost = SceneDoor::world(live.scene).replayTick;
    SceneDoor::world(live.scene).lives = 0;
    ASSERT_TRUE(live.scene.Update().has_value());
    ASSERT_TRUE(SceneDoor::endOfLevelRun(live.scene).endScreen.settled);
    EXPECT_TRUE(sink.bytes.empty());  // settled, but the delay still runs
    ASSERT_FALSE(placeTowerForPlayer(live.scene, data::GetTower("hero_overture"), 670, 400).has_value());
    for (int i = 0; i < 600 && live.scene.State() != StateDefeat; ++i) ASSERT_TRUE(live.scene.Update().has_value());
    ASSERT_EQ(live.scene.State(), StateDefeat);
    ASSERT_FALSE(sink.bytes.empty());
    auto parsed = replay::ParseReplay(sink.bytes);
    ASSERT_TRUE(parsed.has_value());
    ASSERT_EQ(parsed->Actions.size(), 1u);
    EXPECT_EQ(parsed->Actions[0].Type, replay::ActionPlace);
    EXPECT_EQ(parsed->Summary.FinalCurrency, SceneDoor::world(live.scene).currency);

    // Playback loses its lives where the recording did, through the commands.
    headlessEncounter back;
    back.saves.selectedHero = "hero_overture";
    SetReplayData(back.scene, sink.bytes);
    back.enterCampaign(1, 4, 1, 1);
    updateUntilTick(back.scene, lost);
    SceneDoor::world(back.scene).lives = 0;
    for (int i = 0; i < 600 && back.scene.State() != StateDefeat; ++i) ASSERT_TRUE(back.scene.Update().has_value());
    EXPECT_EQ(SceneDoor::world(back.scene).towers.size(), 1u);
    EXPECT_EQ(SceneDoor::world(back.scene).currency, parsed->Summary.FinalCurrency);
    EXPECT_EQ(back.scene.StateChecksum(), live.scene.StateChecksum());
}

Tower* sentinelOf(Scene& s) {
    for (Tower* t : SceneDoor::world(s).towers)
        if (t->Def != nullptr && t->Def->ID == "sentinel") return t;
    return nullptr;
}

// A sentinel aim released just beside the tower is too short to turn it by
// the rules of a turn, yet the drag has pointed it there and the release
// ends the aim; playback does both too, and the fight goes on alike.
TEST(ReplayRecording, ASentinelAimTooShortToTurnEndsInPlayback) {
    auto enter = [](headlessEncounter& e) {
        e.saves.selectedHero = "hero_overture";
        e.enterCampaign(4, 9, 1, 1);
        SceneDoor::world(e.scene).currency = 100000;
        SceneDoor::inputRun(e.scene).sel.cachedUnlocked.push_back("sentinel");
    };
    headlessEncounter live;
    enter(live);
    ASSERT_TRUE(placeOnFirstFreeSpot(live.scene, "sentinel"));
    Tower* t = sentinelOf(live.scene);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(t->SentinelAiming);  // a new sentinel waits to be aimed
    selectTower(live.scene, t);
    inputSnapshot press;
    press.secondaryPress = true;
    press.x = t->Pos.X, press.y = t->Pos.Y + 0.0005;
    dispatchPlayerInput(live.scene, press);
    inputSnapshot release = press;
    release.secondaryPress = false, release.rightRelease = true;
    dispatchPlayerInput(live.scene, release);
    ASSERT_FALSE(t->SentinelAiming);
    ASSERT_NEAR(t->SentinelFacing, std::numbers::pi / 2, 1e-9);
    for (int i = 0; i < 900; ++i) ASSERT_TRUE(live.scene.Update().has_value());
    const uint64_t tick = SceneDoor::world(live.scene).replayTick;
    auto bytes = buildReplayFile(live.scene, false);
    ASSERT_TRUE(bytes.has_value()) << bytes.error().Message();

    headlessEncounter back;
    SetReplayData(back.scene, std::move(*bytes));
    enter(back);
    ASSERT_TRUE(SceneDoor::replayRun(back.scene).replayMode);
    updateUntilTick(back.scene, tick);
    EXPECT_EQ(SceneDoor::replayRun(back.scene).replayDesyncs, 0);
    const Tower* shown = sentinelOf(back.scene);
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(shown->SentinelAiming);
    EXPECT_EQ(shown->SentinelFacing, t->SentinelFacing);
    EXPECT_EQ(back.scene.StateChecksum(), live.scene.StateChecksum());
}

// The encounter's answers are commands in the file: an escalation card taken
// and the crescendo's question answered play back to the same state, the
// answer while the question holds the game as it did live.
TEST(ReplayRecording, AnEscalationPickAndACrescendoAnswerPlayBack) {
    auto enter = [](headlessEncounter& e) {
        e.saves.selectedHero = "hero_overture";
        e.enterCampaign(4, 9, 1, 1);
    };
    // Both sides meet the picker and the question at the same ticks.
    auto offer = [](Scene& s) {
        ASSERT_TRUE(s.generateEscalationChoices());
        SceneDoor::modes(s).escalation.picking = true;
    };
    auto ask = [](Scene& s) { SceneDoor::modes(s).crescendo.choiceUI = true; };

    headlessEncounter live;
    enter(live);
    updateUntilTick(live.scene, 60);
    offer(live.scene);
    const auto* card = SceneDoor::modes(live.scene).escalation.choices[1];
    ASSERT_TRUE(submitCommand(live.scene, indexCommand(commandKind::escalationPick, 1), playerClick));
    updateUntilTick(live.scene, 200);
    ask(live.scene);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(live.scene.Update().has_value());
    ASSERT_EQ(SceneDoor::world(live.scene).replayTick, 200u);  // held
    ASSERT_TRUE(submitCommand(live.scene, indexCommand(commandKind::crescendoAnswer, 2), playerClick));
    // A pick no longer offered is refused and left out of the file.
    EXPECT_FALSE(submitCommand(live.scene, indexCommand(commandKind::escalationPick, 0), playerClick));
    updateUntilTick(live.scene, 700);
    ASSERT_EQ(SceneDoor::modes(live.scene).escalation.active, std::vector{card});
    auto bytes = buildReplayFile(live.scene, false);
    ASSERT_TRUE(bytes.has_value()) << bytes.error().Message();
    auto parsed = replay::ParseReplay(*bytes);
    ASSERT_TRUE(parsed.has_value());
    std::vector<std::tuple<uint8_t, uint32_t, int64_t>> answers;
    for (const replay::ActionRecord& r : parsed->Actions)
        if (r.Type >= replay::ActionEscalationPick) answers.emplace_back(r.Type, r.Tick, r.SpeedIndex);
    EXPECT_EQ(answers, (std::vector<std::tuple<uint8_t, uint32_t, int64_t>>{
                           {replay::ActionEscalationPick, 61, 1}, {replay::ActionCrescendoAnswer, 201, 2}}));

    headlessEncounter back;
    SetReplayData(back.scene, std::move(*bytes));
    enter(back);
    ASSERT_TRUE(SceneDoor::replayRun(back.scene).replayMode);
    updateUntilTick(back.scene, 60);
    offer(back.scene);
    updateUntilTick(back.scene, 200);
    ask(back.scene);
    updateUntilTick(back.scene, 700);
    EXPECT_EQ(SceneDoor::replayRun(back.scene).replayDesyncs, 0);
    EXPECT_EQ(SceneDoor::modes(back.scene).escalation.active, std::vector{card});
    EXPECT_FALSE(SceneDoor::modes(back.scene).crescendo.choiceUI);
    EXPECT_EQ(SceneDoor::modes(back.scene).crescendo.choice, 2);
    EXPECT_EQ(back.scene.StateChecksum(), live.scene.StateChecksum());
}

// The Reprise key is read in the tick's input and played back at that tick's
// start; on whichever tick of the snapshots' interval it falls, the rewind
// reaches back to the snapshot it reached live.
TEST(ReplayRecording, AReprisePressedInTheTickPlaysBackToTheSameState) {
    auto enter = [](headlessEncounter& e) { enterWithReprise(e, false); };
    for (uint64_t phase = 0; phase < 6; ++phase) {
        SCOPED_TRACE(phase);
        headlessEncounter live;
        enter(live);
        updateUntilTick(live.scene, 480 + phase);  // snapshots older than the rewind
        actionKey key("reprise");
        live.scene.SetInput(&key);
        key.down = true;
        ASSERT_TRUE(live.scene.Update().has_value());
        key.down = false;
        ASSERT_TRUE(SceneDoor::repriseRun(live.scene).repriseState->RewindActive);
        updateUntilTick(live.scene, 900);
        auto bytes = buildReplayFile(live.scene, false);
        ASSERT_TRUE(bytes.has_value()) << bytes.error().Message();

        headlessEncounter back;
        SetReplayData(back.scene, std::move(*bytes));
        enter(back);
        ASSERT_TRUE(SceneDoor::replayRun(back.scene).replayMode);
        updateUntilTick(back.scene, 900);
        EXPECT_EQ(SceneDoor::replayRun(back.scene).replayDesyncs, 0);
        EXPECT_EQ(back.scene.StateChecksum(), live.scene.StateChecksum());
    }
}

// A press on the slot that holds the Reprise is the Reprise request: the file
// keeps the request, never the slot press, and plays back to the same state.
TEST(ReplayRecording, APressOnTheReprisesSlotIsRecordedAsTheRepriseRequest) {
    auto enter = [](headlessEncounter& e) { enterWithReprise(e, true); };
    headlessEncounter live;
    enter(live);
    updateUntilTick(live.scene, 480);
    actionKey key("aria_3");
    live.scene.SetInput(&key);
    key.down = true;
    ASSERT_TRUE(live.scene.Update().has_value());
    key.down = false;
    ASSERT_TRUE(SceneDoor::repriseRun(live.scene).repriseState->RewindActive);
    updateUntilTick(live.scene, 900);
    auto bytes = buildReplayFile(live.scene, false);
    ASSERT_TRUE(bytes.has_value()) << bytes.error().Message();
    auto parsed = replay::ParseReplay(*bytes);
    ASSERT_TRUE(parsed.has_value());
    std::vector<uint8_t> kinds;
    for (const replay::ActionRecord& r : parsed->Actions)
        if (r.Type == replay::ActionReprise || r.Type == replay::ActionARIAHotkey) kinds.push_back(r.Type);
    EXPECT_EQ(kinds, std::vector<uint8_t>{replay::ActionReprise});

    headlessEncounter back;
    SetReplayData(back.scene, std::move(*bytes));
    enter(back);
    updateUntilTick(back.scene, 900);
    EXPECT_EQ(SceneDoor::replayRun(back.scene).replayDesyncs, 0);
    EXPECT_EQ(back.scene.StateChecksum(), live.scene.StateChecksum());
}

// A command submitted between two ticks, as the agent submits, is recorded for
// the next tick and plays back there to the same state; a Reprise rewind it
// starts must not take that tick from the live run.
TEST(ReplayRecording, ACommandSubmittedBetweenTicksPlaysBackToTheSameState) {
    struct submitted {
        const char* name;
        encounterCommand cmd;
        bool rewinds;
        bool prompt = false;  // the introduction's prompt is up
    };
    const submitted cases[] = {
        {"reprise", indexCommand(commandKind::reprise, 0), true},
        {"reprise slot", indexCommand(commandKind::ariaSlot, 2), true},
        {"send wave", indexCommand(commandKind::sendWave, 0), false},
        {"speed", indexCommand(commandKind::speed, 1), false},
        {"prompt answer", indexCommand(commandKind::repriseAnswer, 0), true, true},
    };
    auto enter = [](headlessEncounter& e) { enterWithReprise(e, true); };
    auto upTo = [](headlessEncounter& e, uint64_t tick, bool prompt) {
        updateUntilTick(e.scene, tick);
        if (!prompt) return;
        sceneRepriseState& rs = SceneDoor::repriseRun(e.scene);
        rs.repriseIntroState = 2;
        rs.reprisePromptActive = true;
    };
    for (const submitted& c : cases) {
        for (uint64_t phase = 0; phase < 3; ++phase) {
            SCOPED_TRACE(::testing::Message() << c.name << " at phase " << phase);
            headlessEncounter live;
            enter(live);
            upTo(live, 480 + phase, c.prompt);
            (void)submitCommand(live.scene, c.cmd, playerClick);
            EXPECT_EQ(SceneDoor::repriseRun(live.scene).repriseState->RewindActive, c.rewinds);
            updateUntilTick(live.scene, 900);
            auto bytes = buildReplayFile(live.scene, false);
            ASSERT_TRUE(bytes.has_value()) << bytes.error().Message();

            headlessEncounter back;
            SetReplayData(back.scene, std::move(*bytes));
            enter(back);
            upTo(back, 480 + phase, c.prompt);
            updateUntilTick(back.scene, 900);
            EXPECT_EQ(SceneDoor::replayRun(back.scene).replayDesyncs, 0);
            EXPECT_EQ(back.scene.StateChecksum(), live.scene.StateChecksum());
        }
    }
}

// Leaving during the end delay still leaves the replay of the settled encounter.
TEST(ReplayRecording, LeavingDuringTheEndDelayWritesTheFile) {
    headlessEncounter live;
    live.saves.selectedHero = "hero_overture";
    memorySink sink;
    SceneDoor::replayRun(live.scene).replaySink = &sink;
    live.enterCampaign(1, 4, 1, 1);
    SceneDoor::world(live.scene).lives = 0;
    ASSERT_TRUE(live.scene.Update().has_value());
    EXPECT_TRUE(sink.bytes.empty());
    live.scene.OnExit();
    auto parsed = replay::ParseReplay(sink.bytes);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_FALSE(parsed->Summary.Victory);
}

// The folder keeps as many files as the player's replay limit says.
TEST(ReplayRecording, TheFolderIsTrimmedToThePlayersReplayLimit) {
    headlessEncounter live;
    live.saves.selectedHero = "hero_overture";
    live.saves.maxReplays = 7;
    memorySink sink;
    SceneDoor::replayRun(live.scene).replaySink = &sink;
    live.enterCampaign(1, 4, 1, 1);
    SceneDoor::world(live.scene).lives = 0;
    ASSERT_TRUE(live.scene.Update().has_value());
    live.scene.OnExit();
    ASSERT_FALSE(sink.bytes.empty());
    EXPECT_EQ(sink.maxReplays, 7);
}

// A profile that counts what an encounter settles into it.
struct settlingProfile : neutralSaveManager, profileCopySource {
    int64_t matchStats = 0, crystals = 0, copies = 0;
    settlingProfile* lastCopy = nullptr;
    std::string GetSelectedHero() override { return "hero_overture"; }
    void RecordMatchStats(const MatchStatsReport&) override { ++matchStats; }
    void AddCrystals(int64_t n) override { crystals += n; }
    std::unique_ptr<SaveManager> NewProfileCopy() override {
        ++copies;
        auto c = std::make_unique<settlingProfile>();
        lastCopy = c.get();
        return c;
    }
};

// Counts every report; the match's and the scene's own alike.
struct countingAchievements final : AchievementReporter {
    int64_t reports = 0;
    void OnPierceHit(int64_t) override { ++reports; }
    void OnSplashKills(int64_t) override { ++reports; }
    void OnPoisonCount(int64_t) override { ++reports; }
    void OnTowerXPLevel(int64_t) override { ++reports; }
    void OnTowerTypesInMatch(int64_t) override { ++reports; }
    void OnRepriseUsed(int64_t) override { ++reports; }
    void OnSynergyDiscovered(std::string_view) override { ++reports; }
    void OnSynergyPlusUnlocked(std::string_view) override { ++reports; }
    void Unlock(std::string_view) override { ++reports; }
    void OnLevelCompleted(const levelAchievementReport&) override { ++reports; }
    void OnBossDefeated(const bossAchievementReport&) override { ++reports; }
    void OnCrescendoChoice(bool) override { ++reports; }
    void OnTowerUnlocked() override { ++reports; }
    void OnTransmissionViewed() override { ++reports; }
    void OnHeroLevel(std::string_view, int64_t) override { ++reports; }
    void OnMasteryCompleted(int64_t) override { ++reports; }
    void PopPending(std::vector<std::string>&) override {}
    bool ShowLocalToasts() override { return false; }
    bool Describe(std::string_view, std::string&, std::string&) override { return false; }
};

// Watching a replay settles into a copy of the profile: the player's own
// hears nothing, and its achievements come back only once the scene is left.
TEST(ReplayWatching, SettlesIntoACopyOfTheProfileAndGrantsNoAchievements) {
    headlessEncounter enc;
    Scene& s = enc.scene;
    settlingProfile player;
    s.SetSaveManager(&player);
    countingAchievements granted;
    s.SetAchievements(&granted);
    SetReplayData(s, replayOf({}));
    enc.enterCampaign(1, 9, 1, 1);
    ASSERT_TRUE(SceneDoor::replayRun(s).replayMode);
    ASSERT_EQ(player.copies, 1);
    EXPECT_EQ(SceneDoor::host(s).saveManager, player.lastCopy);
    EXPECT_EQ(SceneDoor::host(s).achievements, nullptr);
    EXPECT_EQ(SceneDoor::world(s).match.achievements, nullptr);
    SceneDoor::world(s).lives = 0;
    for (int i = 0; i < 600 && s.State() != StateDefeat; ++i) ASSERT_TRUE(s.Update().has_value());
    ASSERT_EQ(s.State(), StateDefeat);
    EXPECT_EQ(player.lastCopy->matchStats, 1);
    EXPECT_EQ(player.matchStats, 0);
    EXPECT_EQ(player.crystals, 0);
    EXPECT_EQ(granted.reports, 0);
    s.OnExit();
    EXPECT_EQ(SceneDoor::host(s).saveManager, &player);
    EXPECT_EQ(SceneDoor::host(s).achievements, &granted);
    EXPECT_EQ(SceneDoor::world(s).match.achievements, &granted);

    // Played live, the encounter settles into the player's profile.
    enc.enterCampaign(1, 9, 1, 1);
    EXPECT_EQ(player.copies, 1);
    SceneDoor::world(s).lives = 0;
    for (int i = 0; i < 600 && s.State() != StateDefeat; ++i) ASSERT_TRUE(s.Update().has_value());
    EXPECT_EQ(player.matchStats, 1);
}

// A level played to its end with a pulse tower and AUTO on; the file comes
// from the scene as the level closes.
struct recordedLevel {
    std::vector<uint8_t> bytes;
    uint64_t ticks = 0, checksum = 0;
    int64_t score = 0;
    GameState end = StatePlaying;
};

bool encounterOver(const Scene& s) { return s.State() == StateVictory || s.State() == StateDefeat; }

const recordedLevel& levelPlayedToItsEnd() {
    static const recordedLevel level = [] {
        recordedLevel r;
        loadoutProfile a;
        headlessEncounter live;
        live.scene.SetSaveManager(&a);
        memorySink sink;
        SceneDoor::replayRun(live.scene).replaySink = &sink;
        live.enterCampaign(4, 9, 1, 1);
        EXPECT_TRUE(placeOnFirstFreeSpot(live.scene, "pulse"));
        updateUntilTick(live.scene, 30);
        toggleAutoSendFromLocalInput(live.scene);
        for (int i = 0; i < 30000 && !encounterOver(live.scene); ++i) EXPECT_TRUE(live.scene.Update().has_value());
        EXPECT_TRUE(encounterOver(live.scene));
        r.bytes = sink.bytes;
        r.ticks = SceneDoor::world(live.scene).replayTick;
        r.checksum = live.scene.StateChecksum();
        r.score = SceneDoor::world(live.scene).score;
        r.end = live.scene.State();
        return r;
    }();
    return level;
}

// A tower the build list gains after entry (the missile the first flyer
// grants) fights with the profile's skills live, and so in playback: the
// header carries every type's loadout, and the watch on a bare profile ends
// with the run's kills, lives, score and state.
TEST(ReplayRecording, ATowerGrantedAfterEntryPlaysBackWithItsSkills) {
    struct flyerProfile final : loadoutProfile {
        void GetUnlockedTowersInto(std::vector<std::string>& out) override { out = {"pulse", "missile"}; }
        bool HasSeenFlyingEnemies() override { return false; }
        std::vector<data::SkillID> GetUnlockedSkillsForTower(std::string_view t) override {
            if (t == "missile") return {"missile_dmg_1", "missile_dmg_2", "missile_spd_1"};
            return loadoutProfile::GetUnlockedSkillsForTower(t);
        }
    };
    flyerProfile a;
    a.skills = {"pulse_dmg_1", "pulse_dmg_2"};
    headlessEncounter live;
    live.scene.SetSaveManager(&a);
    memorySink sink;
    SceneDoor::replayRun(live.scene).replaySink = &sink;
    live.enterCampaign(16, 9, 1, 1);  // flyers come in its second wave
    const auto& roster = SceneDoor::inputRun(live.scene).sel.cachedUnlocked;
    ASSERT_EQ(std::count(roster.begin(), roster.end(), "missile"), 0);
    ASSERT_TRUE(placeOnFirstFreeSpot(live.scene, "pulse"));
    toggleAutoSendFromLocalInput(live.scene);
    for (int i = 0; i < 20000 && !SceneDoor::waves(live.scene).alerts.flyingShown; ++i)
        ASSERT_TRUE(live.scene.Update().has_value());
    ASSERT_TRUE(placeOnFirstFreeSpot(live.scene, "missile"));
    for (int i = 0; i < 40000 && !encounterOver(live.scene); ++i) ASSERT_TRUE(live.scene.Update().has_value());
    ASSERT_TRUE(encounterOver(live.scene));
    ASSERT_FALSE(sink.bytes.empty());
    auto parsed = replay::ParseReplay(sink.bytes);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->Header.UnlockedSkills.count("missile"), 1u);
    const World& was = SceneDoor::world(live.scene);

    loadoutProfile b;  // nothing unlocked
    headlessEncounter back;
    watchRecording(back, b, sink.bytes);
    ASSERT_TRUE(SceneDoor::replayRun(back.scene).replayMode);
    for (int i = 0; i < 40000 && !encounterOver(back.scene); ++i) ASSERT_TRUE(back.scene.Update().has_value());
    ASSERT_TRUE(encounterOver(back.scene));
    const World& is = SceneDoor::world(back.scene);
    EXPECT_EQ(SceneDoor::replayRun(back.scene).replayDesyncs, 0);
    const auto missileDamage = [](const World& w) {
        for (const Tower* t : w.towers)
            if (t->Def != nullptr && t->Def->ID == "missile") return t->Damage;
        return -1.0;
    };
    EXPECT_GT(missileDamage(was), 0);
    EXPECT_DOUBLE_EQ(missileDamage(is), missileDamage(was));
    EXPECT_EQ(back.scene.State(), live.scene.State());
    EXPECT_EQ(is.enemiesKilled, was.enemiesKilled);
    EXPECT_EQ(is.lives, was.lives);
    EXPECT_EQ(is.score, was.score);
    EXPECT_EQ(SceneDoor::endOfLevelRun(back.scene).endScreen.finalEnemiesKilled, parsed->Summary.EnemiesKilled);
    EXPECT_EQ(SceneDoor::endOfLevelRun(back.scene).endScreen.finalScore, parsed->Summary.Score);
    EXPECT_EQ(back.scene.StateChecksum(), live.scene.StateChecksum());
}

// A daily trial names its day: watched on another day, it plays the
// recorded day's stage and modifiers, not today's, to the recorded state.
TEST(ReplayRecording, ADailyTrialPlaysBackItsOwnDay) {
    headlessEncounter live;  // first: the trials draw from the generator it installs
    const data::DailyTrialConfig today = data::GetDailyTrialConfig();
    std::tm date{};
    date.tm_year = 2024 - 1900;
    data::DailyTrialConfig day;
    for (int d = 1; d <= 28 && (day.Level == 0 || day.Level == today.Level); ++d) {
        date.tm_mday = d;
        day = data::GetDailyTrialConfigForDate(date);
    }
    ASSERT_NE(day.Level, today.Level);
    loadoutProfile a;
    live.scene.SetSaveManager(&a);
    live.scene.SetWorkerCount(1);
    live.scene.SetMode(ModeDaily);
    live.scene.SetLevel(0);
    live.scene.SetDailyConfig(day);
    live.scene.SetForcedSeed(9);
    live.scene.OnEnter();
    ASSERT_EQ(SceneDoor::world(live.scene).levelNum, day.Level);
    ASSERT_TRUE(placeOnFirstFreeSpot(live.scene, "pulse"));
    toggleAutoSendFromLocalInput(live.scene);
    updateUntilTick(live.scene, 1200);
    auto bytes = buildReplayFile(live.scene, false);
    ASSERT_TRUE(bytes.has_value()) << bytes.error().Message();
    EXPECT_EQ(replay::ParseReplay(*bytes)->Header.DailyDate, day.Date);

    loadoutProfile b;
    headlessEncounter back;
    watchRecording(back, b, std::move(*bytes));
    ASSERT_TRUE(SceneDoor::replayRun(back.scene).replayMode);
    EXPECT_EQ(SceneDoor::world(back.scene).levelNum, day.Level);
    EXPECT_EQ(SceneDoor::modes(back.scene).dailyTrialDate, day.Date);
    EXPECT_DOUBLE_EQ(SceneDoor::world(back.scene).rules.mods.CurrencyMult, SceneDoor::world(live.scene).rules.mods.CurrencyMult);
    updateUntilTick(back.scene, 1200);
    EXPECT_EQ(SceneDoor::replayRun(back.scene).replayDesyncs, 0);
    EXPECT_EQ(SceneDoor::world(back.scene).enemiesKilled, SceneDoor::world(live.scene).enemiesKilled);
    EXPECT_EQ(SceneDoor::world(back.scene).score, SceneDoor::world(live.scene).score);
    EXPECT_EQ(back.scene.StateChecksum(), live.scene.StateChecksum());
}

// A resumed endless run starts from its saved snapshot: its replay carries
// the snapshot, and a watch on a profile with no saved run resumes the same
// run (its towers with the recorder's skills) to the recorded state.
TEST(ReplayRecording, AResumedEndlessRunPlaysBackFromItsSnapshot) {
    loadoutProfile a;
    a.skills = {"pulse_dmg_1", "pulse_dmg_2"};
    headlessEncounter live;
    live.scene.SetSaveManager(&a);
    live.scene.SetWorkerCount(1);
    live.scene.SetMode(ModeEndless);
    live.scene.SetLevel(4);
    save::EndlessSaveData run;
    run.LevelID = 4, run.Wave = 6, run.Lives = 9, run.Currency = 700, run.Score = 2500, run.Seed = 77;
    save::SavedEndlessTower pulse;
    pulse.TowerID = "pulse", pulse.X = 700, pulse.Y = 500, pulse.Level = 2;
    run.Towers = std::vector<save::SavedEndlessTower>{pulse};
    live.scene.SetPendingEndlessSnapshot(run);
    live.scene.SetForcedSeed(9);
    live.scene.OnEnter();
    ASSERT_EQ(SceneDoor::world(live.scene).towers.size(), 1u);
    toggleAutoSendFromLocalInput(live.scene);
    updateUntilTick(live.scene, 1500);
    auto bytes = buildReplayFile(live.scene, false);
    ASSERT_TRUE(bytes.has_value()) << bytes.error().Message();
    EXPECT_FALSE(replay::ParseReplay(*bytes)->Header.EndlessResume.Text.empty());

    loadoutProfile b;  // no skills, no saved run
    headlessEncounter back;
    watchRecording(back, b, std::move(*bytes));
    ASSERT_TRUE(SceneDoor::replayRun(back.scene).replayMode);
    const World& is = SceneDoor::world(back.scene);
    ASSERT_EQ(is.towers.size(), 1u);
    EXPECT_EQ(is.towers.front()->Level, 2);
    // It starts with the lives it was saved with, below the level's own.
    EXPECT_EQ(is.lives, run.Lives);
    EXPECT_EQ(is.startingLives, SceneDoor::world(live.scene).startingLives);
    updateUntilTick(back.scene, 1500);
    const World& was = SceneDoor::world(live.scene);
    EXPECT_EQ(SceneDoor::replayRun(back.scene).replayDesyncs, 0);
    EXPECT_DOUBLE_EQ(is.towers.front()->Damage, was.towers.front()->Damage);
    EXPECT_EQ(SceneDoor::waves(back.scene).waveMgr.WaveNumber, SceneDoor::waves(live.scene).waveMgr.WaveNumber);
    EXPECT_EQ(is.enemiesKilled, was.enemiesKilled);
    EXPECT_EQ(is.lives, was.lives);
    EXPECT_EQ(is.score, was.score);
    EXPECT_EQ(back.scene.StateChecksum(), live.scene.StateChecksum());
}

// The build roster and the first-flyer grant read the recorder's profile as
// it entered: a watcher with other towers unlocked, or who met flyers (or
// not) when the recorder had not (or had), plays the recorded battle.
TEST(ReplayRecording, PlaybackBuildsAndMeetsFlyersAsTheRecorderDid) {
    struct rosterProfile final : loadoutProfile {
        std::vector<std::string> towers;
        bool flyersSeen = false;
        void GetUnlockedTowersInto(std::vector<std::string>& out) override { out = towers; }
        bool HasSeenFlyingEnemies() override { return flyersSeen; }
    };
    struct side {
        std::vector<std::string> towers;
        bool flyersSeen;
    };
    const side bothUnseen{{"pulse", "missile"}, false}, bothSeen{{"pulse", "missile"}, true},
        pulseUnseen{{"pulse"}, false};
    const struct {
        const char* name;
        side recorder, watcher;
    } cases[] = {
        {"recorder met no flyer, the watcher has", bothUnseen, bothSeen},
        {"recorder met flyers, the watcher neither them nor the missile", bothSeen, pulseUnseen},
    };
    constexpr int64_t level = 16;  // flyers come in its second wave
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rosterProfile a;
        a.towers = c.recorder.towers, a.flyersSeen = c.recorder.flyersSeen;
        headlessEncounter live;
        live.scene.SetSaveManager(&a);
        live.enterCampaign(level, 9, 1, 1);
        const std::vector<std::string> entryRoster = SceneDoor::inputRun(live.scene).sel.cachedUnlocked;
        ASSERT_TRUE(placeOnFirstFreeSpot(live.scene, "pulse"));
        toggleAutoSendFromLocalInput(live.scene);
        const sceneWaveDirector& d = SceneDoor::waves(live.scene);
        for (int i = 0; i < 20000 && !d.alerts.flyingShown && !encounterOver(live.scene); ++i)
            ASSERT_TRUE(live.scene.Update().has_value());
        ASSERT_TRUE(d.alerts.flyingShown);
        const int64_t flyerTick = SceneDoor::world(live.scene).replayTick;
        const int64_t atFlyer = SceneDoor::world(live.scene).currency;
        ASSERT_TRUE(placeOnFirstFreeSpot(live.scene, "missile"));
        updateUntilTick(live.scene, uint64_t(flyerTick + 300));
        auto bytes = buildReplayFile(live.scene, false);
        ASSERT_TRUE(bytes.has_value()) << bytes.error().Message();
        auto parsed = replay::ParseReplay(*bytes);
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(parsed->Header.UnlockedTowers, std::optional(c.recorder.towers));
        EXPECT_EQ(parsed->Header.FlyersSeen, std::optional(c.recorder.flyersSeen));

        rosterProfile b;
        b.towers = c.watcher.towers, b.flyersSeen = c.watcher.flyersSeen;
        headlessEncounter back;
        watchRecording(back, b, std::move(*bytes));
        ASSERT_TRUE(SceneDoor::replayRun(back.scene).replayMode);
        EXPECT_EQ(SceneDoor::inputRun(back.scene).sel.cachedUnlocked, entryRoster);
        for (int i = 0; i < 20000 && SceneDoor::world(back.scene).replayTick < uint64_t(flyerTick); ++i)
            ASSERT_TRUE(back.scene.Update().has_value());
        ASSERT_EQ(SceneDoor::world(back.scene).replayTick, uint64_t(flyerTick));
        EXPECT_EQ(SceneDoor::world(back.scene).currency, atFlyer);
        updateUntilTick(back.scene, uint64_t(flyerTick + 300));
        EXPECT_EQ(SceneDoor::replayRun(back.scene).replayDesyncs, 0);
        EXPECT_EQ(SceneDoor::world(back.scene).towers.size(), SceneDoor::world(live.scene).towers.size());
        EXPECT_EQ(SceneDoor::world(back.scene).currency, SceneDoor::world(live.scene).currency);
        EXPECT_EQ(back.scene.StateChecksum(), live.scene.StateChecksum());
    }
}

// A challenge recording names its challenge, and the hero it stands and
// hands back to the roster is the recorder's: watched from a scene that last
// entered a campaign level, on a profile with another hero, it plays the
// recorded challenge to the recorded end.
TEST(ReplayRecording, AChallengePlaysBackAsRecordedOnAnyProfile) {
    struct heroProfile final : loadoutProfile {
        std::string hero;
        std::string GetSelectedHero() override { return hero; }
    };
    heroProfile a;
    a.hero = "hero_adagio";
    headlessEncounter live;
    live.scene.SetSaveManager(&a);
    memorySink sink;
    SceneDoor::replayRun(live.scene).replaySink = &sink;
    live.scene.SetWorkerCount(1);
    live.scene.SetMode(ModeChallenge);
    live.scene.SetChallenge("c1a");  // its pre-placed hero is the profile's
    live.scene.SetLevel(1);
    live.scene.SetDifficulty(1);
    live.scene.SetForcedSeed(9);
    live.scene.OnEnter();
    World& w = SceneDoor::world(live.scene);
    ASSERT_EQ(w.towers.size(), 1u);
    Tower* hero = w.towers.front();
    ASSERT_EQ(hero->Def->ID, "hero_adagio");
    const geom::Vec2 at = hero->Pos;
    toggleAutoSendFromLocalInput(live.scene);
    updateUntilTick(live.scene, 300);
    sellTowerForPlayer(live.scene, hero);
    const std::vector<std::string> rosterAfterSale = SceneDoor::inputRun(live.scene).sel.cachedUnlocked;
    ASSERT_EQ(rosterAfterSale, std::vector<std::string>{"hero_adagio"});
    updateUntilTick(live.scene, 400);
    ASSERT_FALSE(placeTowerForPlayer(live.scene, data::GetTower("hero_adagio"), at.X, at.Y).has_value());
    for (int i = 0; i < 30000 && !encounterOver(live.scene); ++i) ASSERT_TRUE(live.scene.Update().has_value());
    ASSERT_TRUE(encounterOver(live.scene));
    ASSERT_FALSE(sink.bytes.empty());
    auto parsed = replay::ParseReplay(sink.bytes);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->Header.ChallengeID, "c1a");
    EXPECT_EQ(parsed->Header.HeroID, "hero_adagio");

    heroProfile b;
    b.hero = "hero_overture";
    headlessEncounter back;
    watchRecording(back, b, std::move(sink.bytes));
    ASSERT_TRUE(SceneDoor::replayRun(back.scene).replayMode);
    ASSERT_TRUE(SceneDoor::modes(back.scene).challenge.def.has_value());
    EXPECT_EQ(SceneDoor::modes(back.scene).challenge.def->ID, "c1a");
    ASSERT_NE(heroOf(back.scene), nullptr);
    EXPECT_EQ(heroOf(back.scene)->Def->ID, "hero_adagio");
    updateUntilTick(back.scene, 301);
    EXPECT_EQ(SceneDoor::inputRun(back.scene).sel.cachedUnlocked, rosterAfterSale);
    for (int i = 0; i < 30000 && !encounterOver(back.scene); ++i) ASSERT_TRUE(back.scene.Update().has_value());
    EXPECT_EQ(SceneDoor::replayRun(back.scene).replayDesyncs, 0);
    EXPECT_EQ(back.scene.State(), live.scene.State());
    EXPECT_EQ(SceneDoor::world(back.scene).replayTick, w.replayTick);
    EXPECT_EQ(SceneDoor::world(back.scene).score, w.score);
    EXPECT_EQ(SceneDoor::endOfLevelRun(back.scene).endScreen.finalScore,
              SceneDoor::endOfLevelRun(live.scene).endScreen.finalScore);
    EXPECT_EQ(back.scene.StateChecksum(), live.scene.StateChecksum());
}

// An undo refunds in playback what it refunded live: the price paid, which
// the hard tier's tower-cost factor puts above the list price.
TEST(ReplayRecording, AnUndoRefundsInPlaybackThePricePaidLive) {
    loadoutProfile a;
    headlessEncounter live;
    live.scene.SetSaveManager(&a);
    live.enterCampaign(4, 9, int64_t(data::DifficultyTier::Hard), 1);
    World& w = SceneDoor::world(live.scene);
    ASSERT_TRUE(placeOnFirstFreeSpot(live.scene, "pulse"));
    const int64_t paid = w.towerSide.undo.cost;
    ASSERT_GT(paid, data::GetTower("pulse")->Cost);
    updateUntilTick(live.scene, 60);
    const int64_t before = w.currency;
    undoLastPlacement(live.scene);
    ASSERT_EQ(w.currency, before + paid);
    ASSERT_TRUE(placeOnFirstFreeSpot(live.scene, "pulse"));
    updateUntilTick(live.scene, 900);
    auto bytes = buildReplayFile(live.scene, false);
    ASSERT_TRUE(bytes.has_value()) << bytes.error().Message();

    loadoutProfile b;
    headlessEncounter back;
    watchRecording(back, b, std::move(*bytes));
    ASSERT_TRUE(SceneDoor::replayRun(back.scene).replayMode);
    updateUntilTick(back.scene, 900);
    EXPECT_EQ(SceneDoor::replayRun(back.scene).replayDesyncs, 0);
    EXPECT_EQ(SceneDoor::world(back.scene).currency, w.currency);
    EXPECT_EQ(SceneDoor::world(back.scene).score, w.score);
    EXPECT_EQ(back.scene.StateChecksum(), live.scene.StateChecksum());
}

// A profile holding the upgrade discount of the star tree, for ARIA and the towers alike.
struct discountProfile final : loadoutProfile, ariaProfile {
    data::StarUpgradeSet owned{{"star_res_4", true}};
    data::TowerStarMods GetStarTowerMods() override { return data::ComputeTowerStarMods(owned); }
    bool IsTransmissionSeen(std::string_view) override { return true; }
    data::StarUpgradeSet GetStarUpgradesMap() override { return owned; }
    std::array<data::ARIAAbilityType, 4> GetARIASlots() override { return {}; }
    void SetARIASlot(int, data::ARIAAbilityType) override {}
    void SetSelectedHero(std::string_view) override {}
};

// Upgrades bought at the star tree's discount cost the same in playback, and
// count as upgrades there too; a watcher without the discount sees the run.
TEST(ReplayRecording, UpgradesAtTheStarDiscountPlayBackEqual) {
    discountProfile a;
    headlessEncounter live;
    live.scene.SetSaveManager(&a);
    SceneDoor::dev(live.scene).devCurrencyOverride = 5000;
    live.enterCampaign(4, 9, 1, 1);
    World& w = SceneDoor::world(live.scene);
    ASSERT_LT(SceneDoor::modes(live.scene).starMods.UpgradeCostMult, 1);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(placeOnFirstFreeSpot(live.scene, "pulse"));
    updateUntilTick(live.scene, 200);
    Tower* first = w.towers[0];
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(upgradeTowerForPlayer(live.scene, first));
    ASSERT_TRUE(upgradeTowerForPlayer(live.scene, w.towers[1]));
    updateUntilTick(live.scene, 400);
    sellTowerForPlayer(live.scene, w.towers[1]);
    updateUntilTick(live.scene, 900);
    ASSERT_EQ(w.match.upgradeCount, 4);
    auto bytes = buildReplayFile(live.scene, false);
    ASSERT_TRUE(bytes.has_value()) << bytes.error().Message();

    loadoutProfile b;
    headlessEncounter back;
    watchRecording(back, b, std::move(*bytes));
    ASSERT_TRUE(SceneDoor::replayRun(back.scene).replayMode);
    updateUntilTick(back.scene, 900);
    EXPECT_EQ(SceneDoor::replayRun(back.scene).replayDesyncs, 0) << SceneDoor::replayRun(back.scene).replayFirstDesync;
    EXPECT_EQ(SceneDoor::world(back.scene).currency, w.currency);
    EXPECT_EQ(SceneDoor::world(back.scene).match.upgradeCount, 4);
    EXPECT_EQ(back.scene.StateChecksum(), live.scene.StateChecksum());
}

// Counts the scene switches asked for.
struct countingSwitcher final : SceneSetter {
    std::vector<SceneID> asked;
    void SetScene(SceneID id) override { asked.push_back(id); }
};

// The encounter a viewer watches at 2x, 4x or 8x is the one played: every
// speed ends on the recorded state and score, in fewer frames, and the end's
// settling takes as many frames as at 1x.
TEST(ReplaySpeed, EverySpeedEndsOnTheRecordedResult) {
    const recordedLevel& level = levelPlayedToItsEnd();
    ASSERT_FALSE(level.bytes.empty());
    const struct {
        std::string key;
        int64_t speed;
    } cases[] = {{"1", 1}, {"2", 2}, {"3", 4}, {"4", 8}};
    int64_t settlingFramesAt1x = -1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        loadoutProfile b;
        headlessEncounter back;
        back.scene.SetSaveManager(&b);
        keyInput in;
        back.scene.SetInput(&in);
        SetReplayData(back.scene, level.bytes);
        back.enterCampaign(2, 99, 1, 1);
        ASSERT_TRUE(SceneDoor::replayRun(back.scene).replayMode);
        in.down = c.key;
        ASSERT_TRUE(back.scene.Update().has_value());
        in.down.clear();
        EXPECT_DOUBLE_EQ(SceneDoor::replayRun(back.scene).replaySpeed, double(c.speed));
        int64_t frames = 1, settlingFrames = 0;
        const endScreenState& e = SceneDoor::endOfLevelRun(back.scene).endScreen;
        for (; frames < 30000 && !encounterOver(back.scene); ++frames) {
            if (e.victoryDelayTimer > 0 || e.defeatDelayTimer > 0) ++settlingFrames;
            ASSERT_TRUE(back.scene.Update().has_value());
        }
        ASSERT_TRUE(encounterOver(back.scene));
        EXPECT_EQ(SceneDoor::replayRun(back.scene).replayDesyncs, 0);
        EXPECT_EQ(back.scene.State(), level.end);
        EXPECT_EQ(SceneDoor::world(back.scene).replayTick, level.ticks);
        EXPECT_EQ(SceneDoor::world(back.scene).score, level.score);
        EXPECT_EQ(back.scene.StateChecksum(), level.checksum);
        if (c.speed == 1) settlingFramesAt1x = settlingFrames;
        EXPECT_GT(settlingFrames, 200);
        EXPECT_EQ(settlingFrames, settlingFramesAt1x);
        // The fight before the settling ran c.speed ticks a frame.
        EXPECT_LE(frames - settlingFrames, int64_t(level.ticks) / c.speed + settlingFrames / c.speed + 2);
    }
}

// At 4x the frame's presses reach its first update alone: the game speed
// steps once, the speed key counts from the next frame, and a cancel leaves
// for the codex once, with no update after it.
TEST(ReplaySpeed, AFastFramesPressesActOnce) {
    const recordedLevel& level = levelPlayedToItsEnd();
    ASSERT_FALSE(level.bytes.empty());
    loadoutProfile b;
    headlessEncounter back;
    Scene& s = back.scene;
    s.SetSaveManager(&b);
    countingSwitcher switcher;
    SceneDoor::host(s).game = &switcher;
    SetReplayData(s, level.bytes);
    back.enterCampaign(2, 99, 1, 1);
    ASSERT_TRUE(SceneDoor::replayRun(s).replayMode);
    SceneDoor::replayRun(s).replaySpeed = 4;
    updateUntilTick(s, 200);
    auto frameTicks = [&] {
        const uint64_t before = SceneDoor::world(s).replayTick;
        EXPECT_TRUE(s.Update().has_value());
        return SceneDoor::world(s).replayTick - before;
    };

    // The game's own speed keys leave the recorded speed alone: they would replay another battle.
    actionKey faster("speed_up");
    s.SetInput(&faster);
    const int64_t index = s.GameSpeedIndex();
    faster.down = true;
    EXPECT_EQ(frameTicks(), 4u);
    faster.down = false;
    EXPECT_EQ(frameTicks(), 4u);
    EXPECT_EQ(s.GameSpeedIndex(), index);
    EXPECT_EQ(SceneDoor::host(s).input, &faster);

    // A pause press at 4x pauses once: the frame's later updates see no press to resume with.
    actionKey hold("pause");
    s.SetInput(&hold);
    hold.down = true;
    ASSERT_TRUE(s.Update().has_value());
    hold.down = false;
    EXPECT_EQ(s.State(), StatePaused);
    ASSERT_TRUE(s.Update().has_value());
    EXPECT_EQ(s.State(), StatePaused);
    hold.down = true;
    ASSERT_TRUE(s.Update().has_value());
    hold.down = false;
    EXPECT_NE(s.State(), StatePaused);

    keyInput keys;
    s.SetInput(&keys);
    keys.down = "4";
    EXPECT_EQ(frameTicks(), 4u);
    keys.down.clear();
    EXPECT_EQ(frameTicks(), 8u);

    actionKey cancel("cancel");
    s.SetInput(&cancel);
    cancel.down = true;
    const uint64_t tick = SceneDoor::world(s).replayTick;
    ASSERT_TRUE(s.Update().has_value());
    EXPECT_FALSE(SceneDoor::replayRun(s).replayMode);
    EXPECT_EQ(SceneDoor::world(s).replayTick, tick);
    EXPECT_EQ(switcher.asked, std::vector<SceneID>{2});
    EXPECT_EQ(SceneDoor::host(s).game, &switcher);
}

// What a game's end screen shows: its texts, its best tower's row and the
// progress cards' stars, crystals and mastery.
struct endFigures {
    std::string time, damage, kills, score, livesLost, waves, towerDPS, synergyLevel, synergyXP;
    size_t synergyRows = 0;
    double topDPS = 0;
    int64_t stars = 0, crystals = 0;
    bool mastery = false;
};

endFigures endFiguresOf(Scene& s) {
    const endOfLevelRoomView v(s);
    const sceneEndOfLevelState& end = SceneDoor::endOfLevelRun(s);
    endFigures f;
    f.time = endScreenText(v, "duration"), f.damage = endScreenText(v, "damage_dealt");
    f.kills = endScreenText(v, "enemies_killed"), f.score = endScreenText(v, "score");
    f.livesLost = endScreenText(v, "lives_lost"), f.waves = endScreenText(v, "wave_slash");
    f.towerDPS = endScreenText(v, "tw_0_dps");
    f.synergyLevel = endScreenText(v, "sy_0_level"), f.synergyXP = endScreenText(v, "sy_0_xp");
    f.synergyRows = end.endScreen.finalSynergyProgress.size();
    if (!end.endScreen.finalTowerResults.empty()) f.topDPS = end.endScreen.finalTowerResults[0].DPS;
    f.stars = end.starsAwarded, f.crystals = end.crystalsAwarded;
    f.mastery = SceneDoor::world(s).match.masteryEarned;
    return f;
}

void expectSameFigures(const endFigures& watched, const endFigures& played) {
    EXPECT_EQ(watched.time, played.time);
    EXPECT_EQ(watched.damage, played.damage);
    EXPECT_EQ(watched.kills, played.kills);
    EXPECT_EQ(watched.score, played.score);
    EXPECT_EQ(watched.livesLost, played.livesLost);
    EXPECT_EQ(watched.waves, played.waves);
    EXPECT_EQ(watched.towerDPS, played.towerDPS);
    EXPECT_EQ(watched.synergyRows, played.synergyRows);
    EXPECT_EQ(watched.synergyLevel, played.synergyLevel);
    EXPECT_EQ(watched.synergyXP, played.synergyXP);
    EXPECT_DOUBLE_EQ(watched.topDPS, played.topDPS);
    EXPECT_EQ(watched.stars, played.stars);
    EXPECT_EQ(watched.crystals, played.crystals);
    EXPECT_EQ(watched.mastery, played.mastery);
}

// A profile whose first clear of a level pays more than a repeat, and that
// keeps synergy experience; a watch copies it as the run left it, the level
// cleared and the experience earned.
struct clearingProfile final : loadoutProfile, profileCopySource, synergyProgressStore {
    std::set<int64_t> cleared;
    std::map<std::string, int64_t, std::less<>> xp{{"killzone", 15}};
    int64_t CompleteLevelAtDifficulty(int64_t level, int64_t, int64_t) override {
        return cleared.insert(level).second ? level * 10 + 50 : level * 2 + 10;
    }
    std::unique_ptr<SaveManager> NewProfileCopy() override { return std::make_unique<clearingProfile>(*this); }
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
};

// A run that had played a while (72 s, or 120 s, before these ticks) watched
// at 8x (or at 1x after the player paused live) ends on the run's own end
// screen: its time, and the damage per second figured from it, not the
// watch's own; the crystals its first clear
// paid and the synergy experience it earned, though the watch earns none and
// settles into a profile that has the level cleared and the experience; and
// stage 2's mastery (within 90 seconds) as the run met it or missed it.
TEST(ReplayWatching, TheEndScreenShowsTheRecordedGamesFiguresAtAnySpeed) {
    const struct {
        int64_t level;
        int64_t secondsBefore;  // play time the live run had before these ticks
        bool mastery;
    } runs[] = {{1, 72, true}, {2, 120, false}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.level);
        clearingProfile a;
        headlessEncounter live;
        live.scene.SetSaveManager(&a);
        memorySink sink;
        SceneDoor::replayRun(live.scene).replaySink = &sink;
        live.enterCampaign(run.level, 9, 1, 1);
        SceneDoor::shell(live.scene).gamePlayTime += double(run.secondsBefore);
        ASSERT_TRUE(placeOnFirstFreeSpot(live.scene, "hero_overture"));
        updateUntilTick(live.scene, 30);
        toggleAutoSendFromLocalInput(live.scene);
        a.AddSynergyXP("killzone", 30);  // as a wave's award would
        // Pulses as the currency allows, where the stage offers them.
        for (int i = 0; i < 30000 && !encounterOver(live.scene); ++i) {
            if (i % 120 == 0 && SceneDoor::world(live.scene).currency >= 100) (void)placeOnFirstFreeSpot(live.scene, "pulse");
            ASSERT_TRUE(live.scene.Update().has_value());
        }
        ASSERT_EQ(live.scene.State(), StateVictory);
        ASSERT_FALSE(sink.bytes.empty());
        const endFigures played = endFiguresOf(live.scene);
        // The end screen's time is the run's play time.
        const auto elapsed = SceneDoor::endOfLevelRun(live.scene).levelElapsedTime;
        ASSERT_GE(elapsed, std::chrono::seconds(run.secondsBefore));
        ASSERT_EQ(played.time, formatDuration(elapsed));
        ASSERT_GT(played.topDPS, 0);
        ASSERT_EQ(played.crystals, run.level * 10 + 50);
        ASSERT_EQ(played.mastery, run.mastery);
        ASSERT_EQ(played.synergyLevel, "LV 1 TO 2");

        for (std::string key : {"1", "4"}) {
            SCOPED_TRACE(key);
            clearingProfile b = a;
            headlessEncounter back;
            keyInput in;
            back.scene.SetInput(&in);
            watchRecording(back, b, sink.bytes);
            ASSERT_TRUE(SceneDoor::replayRun(back.scene).replayMode);
            in.down = key;
            ASSERT_TRUE(back.scene.Update().has_value());
            in.down.clear();
            for (int i = 0; i < 30000 && !encounterOver(back.scene); ++i) ASSERT_TRUE(back.scene.Update().has_value());
            ASSERT_TRUE(encounterOver(back.scene));
            EXPECT_EQ(SceneDoor::replayRun(back.scene).replayDesyncs, 0);
            expectSameFigures(endFiguresOf(back.scene), played);
        }
    }
}

// A file whose summary gives no usable time (none, or a figure no run has)
// shows the time of the ticks it played; one without crystals, the watch's.
TEST(ReplayWatching, AFileWithoutATimeShowsTheTicksPlayed) {
    for (double given : {0.0, -5.0, std::numeric_limits<double>::quiet_NaN(), 1e300}) {
        SCOPED_TRACE(given);
        headlessEncounter back;
        Scene& s = back.scene;
        back.saves.selectedHero = "hero_overture";
        SetReplayData(s, replayOf({}));
        back.enterCampaign(1, 9, 1, 1);
        ASSERT_TRUE(SceneDoor::replayRun(s).replayMode);
        SceneDoor::replayRun(s).replaySummary->DurationSec = given;
        updateUntilTick(s, 1830);
        auto t = recordedLevelTime(s);
        ASSERT_TRUE(t.has_value());
        EXPECT_EQ(formatDuration(*t), "00:30");
        EXPECT_FALSE(recordedCrystals(s).has_value());  // the watch's own settling stands
    }
    headlessEncounter live;
    live.enterCampaign(1, 9, 1, 1);
    EXPECT_FALSE(recordedLevelTime(live.scene).has_value());
}

// A profile with no hero yet, whose ARIA records keep the hero the
// briefing's choice writes.
class firstGameProfile final : public ariaProfile {
public:
    explicit firstGameProfile(headlessProfile& s) : saves(s) {}
    bool IsTransmissionSeen(std::string_view) override { return false; }
    data::StarUpgradeSet GetStarUpgradesMap() override { return {}; }
    std::array<data::ARIAAbilityType, 4> GetARIASlots() override { return {}; }
    void SetARIASlot(int, data::ARIAAbilityType) override {}
    void SetSelectedHero(std::string_view h) override { saves.selectedHero = std::string(h); }

private:
    headlessProfile& saves;
};

// The actions pressed on the pad in the next update only (the hero choice
// takes the pad's confirm).
struct pressedActions final : InputView {
    std::set<std::string, std::less<>> now;
    bool Focused() override { return true; }
    bool ActionPressed(std::string_view a) override { return now.contains(a); }
    bool GamepadActionPressed(std::string_view a) override { return now.contains(a); }
};

// The first stage on a profile with no hero: the hero is chosen in the
// briefing, after the header is written. The watch plays the chosen hero,
// in its build list as live, to the recorded state, whichever hero the
// watching profile has chosen since.
TEST(ReplayRecording, AHeroChosenInTheBriefingPlaysBack) {
    for (int64_t pick = 0; pick < 5; ++pick) {
        const std::string hero(ariaHeroOrder[size_t(pick)]);
        SCOPED_TRACE(hero);
        headlessEncounter live;
        Scene& s = live.scene;
        live.saves.selectedHero.clear();
        firstGameProfile aria(live.saves);
        SceneDoor::ariaRun(s).aria.profile = &aria;
        pressedActions in;
        s.SetInput(&in);
        ariaTransmissions overlay{s};
        s.SetAriaOverlay(&overlay);
        live.enterCampaign(1, 9, 1, 1);
        ASSERT_EQ(s.State(), StateBriefing);
        auto press = [&](const char* key) {
            in.now = {key};
            ASSERT_TRUE(s.Update().has_value());
            in.now.clear();
        };
        press("confirm"), press("confirm");  // the text, then on to the choice
        for (int64_t i = 0; i < pick; ++i) {
            press("nav_right");
            for (int f = 0; f < 30; ++f) ASSERT_TRUE(s.Update().has_value());  // the carousel settles
        }
        press("confirm");
        ASSERT_EQ(live.saves.selectedHero, hero);
        press("confirm"), press("confirm");
        ASSERT_EQ(s.State(), StatePlaying);
        press("confirm"), press("confirm");  // the stage intro
        const std::vector<std::string> roster = SceneDoor::inputRun(s).sel.cachedUnlocked;
        ASSERT_EQ(roster, std::vector<std::string>{hero});
        updateUntilTick(s, 20);
        ASSERT_TRUE(placeOnFirstFreeSpot(s, hero));
        updateUntilTick(s, 900);
        ASSERT_NE(heroOf(s), nullptr);
        auto bytes = buildReplayFile(s, false);
        ASSERT_TRUE(bytes.has_value()) << bytes.error().Message();

        headlessEncounter back;
        back.saves.selectedHero = pick == 2 ? "hero_overture" : "hero_staccato";
        SetReplayData(back.scene, std::move(*bytes));
        back.enterCampaign(2, 99, 1, 1);
        ASSERT_TRUE(SceneDoor::replayRun(back.scene).replayMode);
        EXPECT_EQ(SceneDoor::modes(back.scene).selectedHeroID, hero);
        updateUntilTick(back.scene, 20);
        EXPECT_EQ(SceneDoor::inputRun(back.scene).sel.cachedUnlocked, roster);
        updateUntilTick(back.scene, 900);
        EXPECT_EQ(SceneDoor::replayRun(back.scene).replayDesyncs, 0);
        ASSERT_NE(heroOf(back.scene), nullptr);
        EXPECT_EQ(heroOf(back.scene)->Def->ID, hero);
        EXPECT_EQ(SceneDoor::world(back.scene).currency, SceneDoor::world(s).currency);
        EXPECT_EQ(back.scene.StateChecksum(), s.StateChecksum());
    }
}

// A click on the field for one update: the tick's own input reads it.
struct fieldClick final : InputView {
    bool click = false;
    double x = 0, y = 0;
    bool Focused() override { return true; }
    bool ActionPressed(std::string_view) override { return false; }
    bool KeyJustPressed(std::string_view) override { return false; }
    bool MouseJustPressed() override { return click; }
    bool MouseJustReleased() override { return click; }
    std::pair<double, double> PointerPosition() override { return {x, y}; }
};

// Stage 8's missile tutorial holds the game until launchers cover its
// markers. The launchers the tick's input builds live are built at that
// tick's start in playback; the tutorial lets the game go on at the same
// tick in both, so the playback ends where the run did.
TEST(ReplayRecording, TheMissileTutorialReleasesTheGameOnTheTickItDidLive) {
    struct run {
        headlessEncounter e;
        ariaTransmissions channel{e.scene};
        int64_t releasedAt = -1;
        void enter() {
            e.scene.SetSkipBriefing(true);
            e.enterCampaign(8, 42, 1, 1);
            e.scene.SetAriaOverlay(&channel);
            updateUntilTick(e.scene, 30);
            // As the Reprise introduction's end grants and starts it.
            SceneDoor::world(e.scene).currency += 6 * data::GetTower("missile")->Cost;
            initMissileTutorial(e.scene);
        }
        const missileTutorialState& tutorial() { return SceneDoor::ariaRun(e.scene).missileTutorial; }
        void update() {
            ASSERT_TRUE(e.scene.Update().has_value());
            if (releasedAt < 0 && !tutorial().active) releasedAt = int64_t(SceneDoor::world(e.scene).replayTick);
        }
    };
    constexpr uint64_t endTick = 900;
    run live;
    live.enter();
    const missileTutorialState& m = live.tutorial();
    ASSERT_TRUE(m.active);
    ASSERT_GT(m.numPositions, 0);
    ASSERT_EQ(SceneDoor::shell(live.e.scene).gameSpeed, 0);
    for (int i = 0; i < 120 && m.step == 0; ++i) {
        live.e.scene.PressAriaContinue();
        live.update();
    }
    ASSERT_EQ(m.step, 1);
    fieldClick mouse;
    live.e.scene.SetInput(&mouse);
    for (int64_t i = 0; i < m.numPositions; ++i) {
        const size_t towers = SceneDoor::world(live.e.scene).towers.size();
        mouse.click = true, mouse.x = m.positions[size_t(i)].X, mouse.y = m.positions[size_t(i)].Y;
        live.update();
        mouse.click = false;
        ASSERT_EQ(SceneDoor::world(live.e.scene).towers.size(), towers + 1) << "marker " << i;
        for (int k = 0; k < 5; ++k) live.update();
    }
    ASSERT_EQ(m.step, 2);
    for (int i = 0; i < 120 && m.active; ++i) {
        live.e.scene.PressAriaContinue();
        live.update();
    }
    ASSERT_FALSE(m.active);
    ASSERT_GT(SceneDoor::shell(live.e.scene).gameSpeed, 0);
    for (int i = 0; i < 4000 && SceneDoor::world(live.e.scene).replayTick < endTick; ++i) live.update();
    ASSERT_EQ(SceneDoor::world(live.e.scene).replayTick, endTick);
    auto bytes = buildReplayFile(live.e.scene, false);
    ASSERT_TRUE(bytes.has_value()) << bytes.error().Message();

    run back;
    SetReplayData(back.e.scene, std::move(*bytes));
    back.enter();
    ASSERT_TRUE(SceneDoor::replayRun(back.e.scene).replayMode);
    for (int i = 0; i < 4000 && SceneDoor::world(back.e.scene).replayTick < endTick; ++i) back.update();
    ASSERT_EQ(SceneDoor::world(back.e.scene).replayTick, endTick);
    EXPECT_EQ(SceneDoor::replayRun(back.e.scene).replayDesyncs, 0);
    EXPECT_EQ(back.releasedAt, live.releasedAt);
    EXPECT_EQ(SceneDoor::world(back.e.scene).currency, SceneDoor::world(live.e.scene).currency);
    EXPECT_EQ(back.e.scene.StateChecksum(), live.e.scene.StateChecksum());
}

// A profile that has met no synergy, with the missile unlocked.
struct lessonProfile final : loadoutProfile, synergyProgressStore {
    void GetUnlockedTowersInto(std::vector<std::string>& out) override { out = {"pulse", "missile"}; }
    int64_t GetSynergyXP(std::string_view) override { return 0; }
    void AddSynergyXP(std::string_view, int64_t) override {}
    bool IsSynergySeen(std::string_view) override { return false; }
    void MarkSynergySeen(std::string_view) override {}
    bool IsSynergyPlusSeen(std::string_view) override { return false; }
    void MarkSynergyPlusSeen(std::string_view) override {}
    bool IsFirstEvolutionTutorialSeen() override { return true; }
    std::vector<std::string> GetActiveEquippedPathIDs() override { return {}; }
};

// A pulse tower built on the lesson's first marker leaves no launcher room
// there: the marker moves to a free spot beside it, so the lesson can still
// be finished. The launcher placed there forms the pair's synergy, whose
// card (and its hold and release of the speed) waits for the lesson's end
// instead of lying over the lesson's panel and letting the game run.
TEST(MissileLesson, ABlockedMarkerMovesAndASynergyWaitsForTheLessonsEnd) {
    lessonProfile profile;
    headlessEncounter e;
    ariaTransmissions channel{e.scene};
    Scene& s = e.scene;
    s.SetSaveManager(&profile);
    s.SetSkipBriefing(true);
    e.enterCampaign(8, 42, 1, 1);
    s.SetAriaOverlay(&channel);
    updateUntilTick(s, 30);
    SceneDoor::world(s).currency += 20000;
    initMissileTutorial(s);
    const missileTutorialState& m = SceneDoor::ariaRun(s).missileTutorial;
    ASSERT_GT(m.numPositions, 1);
    for (int i = 0; i < 120 && m.step == 0; ++i) {
        s.PressAriaContinue();
        ASSERT_TRUE(s.Update().has_value());
    }
    ASSERT_EQ(m.step, 1);
    const geom::Vec2 first = m.positions[0];
    ASSERT_FALSE(placeTowerForPlayer(s, data::GetTower("pulse"), first.X, first.Y).has_value());
    ASSERT_TRUE(s.Update().has_value());
    EXPECT_FALSE(m.positions[0].X == first.X && m.positions[0].Y == first.Y);
    EXPECT_FALSE(m.placed[0]);
    const synergyBadgeState& badge = SceneDoor::world(s).towerSide.synergy.badge;
    fieldClick mouse;
    s.SetInput(&mouse);
    for (int64_t i = 0; i < m.numPositions; ++i) {
        const size_t towers = SceneDoor::world(s).towers.size();
        mouse.click = true, mouse.x = m.positions[size_t(i)].X, mouse.y = m.positions[size_t(i)].Y;
        ASSERT_TRUE(s.Update().has_value());
        mouse.click = false;
        ASSERT_EQ(SceneDoor::world(s).towers.size(), towers + 1) << "marker " << i;
        for (int k = 0; k < 40; ++k) ASSERT_TRUE(s.Update().has_value());
        EXPECT_FALSE(badge.active) << "marker " << i;
        EXPECT_EQ(SceneDoor::shell(s).gameSpeed, 0) << "marker " << i;
    }
    ASSERT_EQ(m.step, 2);
    for (int i = 0; i < 120 && m.active; ++i) {
        s.PressAriaContinue();
        ASSERT_TRUE(s.Update().has_value());
    }
    ASSERT_FALSE(m.active);
    ASSERT_TRUE(s.Update().has_value());
    EXPECT_TRUE(badge.active);
    ASSERT_NE(badge.synergy, nullptr);
    EXPECT_EQ(badge.synergy->ID, "barrage_protocol");
}

// The player's presses of one update: an action, a click, a digit key.
struct stagePresses final : InputView {
    std::string_view action, digit;
    bool click = false;
    double x = 0, y = 0;
    bool Focused() override { return true; }
    bool ActionPressed(std::string_view a) override { return !action.empty() && a == action; }
    bool KeyJustPressed(std::string_view k) override { return !digit.empty() && k == digit; }
    bool MouseJustPressed() override { return click; }
    bool MouseJustReleased() override { return click; }
    std::pair<double, double> PointerPosition() override { return {x, y}; }
};

// Stage 8 as a player meets it: ARIA's Reprise introduction (its lines, the
// slow motion, the prompt answered with the Reprise key), the missile lesson
// with a pulse tower beside its first marker, so the pair's synergy forms
// during the lesson and is announced after it, then a second Reprise. The
// watch, at 1x and at 8x, ends on the recorded tick with the recorded state.
TEST(ReplayRecording, StageEightWithTheLessonAndTwoReprisesPlaysBackEqual) {
    struct stage {
        lessonProfile profile;
        headlessEncounter e;
        ariaTransmissions channel{e.scene};
        stagePresses in;
        void enter() {
            e.saves.reachedLevel = 8;
            e.scene.SetSaveManager(&profile);
            e.scene.SetSkipBriefing(true);
            e.enterCampaign(8, 42, 1, 1);
            e.scene.SetAriaOverlay(&channel);
            e.scene.SetInput(&in);
        }
    };
    stage live;
    live.enter();
    Scene& s = live.e.scene;
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(placeOnFirstFreeSpot(s, "pulse"));
    toggleAutoSendFromLocalInput(s);
    const missileTutorialState& m = SceneDoor::ariaRun(s).missileTutorial;
    const sceneRepriseState& rs = SceneDoor::repriseRun(s);
    const synergyBadgeState& badge = SceneDoor::world(s).towerSide.synergy.badge;
    int reprises = 0, wait = 0;
    bool pulseBeside = false, announced = false;
    int64_t lessonEnd = -1;
    constexpr uint64_t endTick = 4200;
    for (int i = 0; i < 40000 && SceneDoor::world(s).replayTick < endTick && !encounterOver(s); ++i) {
        live.in = {};
        ++wait;
        if (rs.reprisePromptActive && wait > 30) {
            live.in.action = "reprise", wait = 0, ++reprises;
        } else if (SceneDoor::ariaRun(s).aria.overlayActive && wait > 25) {
            live.in.action = "confirm", wait = 0;
        } else if (badge.active && wait > 70) {
            live.in.action = "confirm", wait = 0, announced = true;
        } else if (m.active && m.step == 1 && wait > 20) {
            if (!pulseBeside) {
                const geom::Vec2 p = m.positions[0];
                for (double dx = -120; dx <= 120 && !pulseBeside; dx += 30)
                    for (double dy = -120; dy <= 120 && !pulseBeside; dy += 30)
                        pulseBeside = dx * dx + dy * dy > 90 * 90 &&
                                      !placeTowerForPlayer(s, data::GetTower("pulse"), p.X + dx, p.Y + dy).has_value();
            }
            for (int64_t k = 0; k < m.numPositions; ++k)
                if (!m.placed[size_t(k)]) {
                    live.in.click = true, live.in.x = m.positions[size_t(k)].X, live.in.y = m.positions[size_t(k)].Y;
                    break;
                }
            wait = 0;
        } else if (lessonEnd < 0 && rs.repriseIntroState == 4 && !m.active) {
            lessonEnd = int64_t(SceneDoor::world(s).replayTick);
        } else if (lessonEnd > 0 && reprises == 1 && int64_t(SceneDoor::world(s).replayTick) > lessonEnd + 600) {
            live.in.action = "reprise", ++reprises;
        }
        ASSERT_TRUE(s.Update().has_value());
    }
    ASSERT_GT(lessonEnd, 0) << "the lesson ended";
    EXPECT_EQ(reprises, 2);
    EXPECT_TRUE(pulseBeside);
    EXPECT_TRUE(announced) << "the synergy formed in the lesson was announced after it";
    const uint64_t tick = SceneDoor::world(s).replayTick;
    auto bytes = buildReplayFile(s, encounterOver(s) && SceneDoor::shell(s).state == StateVictory);
    ASSERT_TRUE(bytes.has_value()) << bytes.error().Message();
    // The viewer may press on ARIA's lines as they show: the watch goes on as recorded.
    for (std::string_view speedKey : {"1", "4", "press"}) {
        SCOPED_TRACE(speedKey);
        stage back;
        SetReplayData(back.e.scene, *bytes);
        back.enter();
        ASSERT_TRUE(SceneDoor::replayRun(back.e.scene).replayMode);
        const bool presses = speedKey == "press";
        back.in.digit = presses ? "1" : speedKey;
        for (int i = 0; i < 40000 && SceneDoor::world(back.e.scene).replayTick < tick; ++i) {
            ASSERT_TRUE(back.e.scene.Update().has_value());
            back.in.digit = {};
            back.in.action = presses && i % 7 == 0 ? "confirm" : "";
        }
        ASSERT_EQ(SceneDoor::world(back.e.scene).replayTick, tick);
        EXPECT_EQ(SceneDoor::replayRun(back.e.scene).replayDesyncs, 0) << SceneDoor::replayRun(back.e.scene).replayFirstDesync;
        EXPECT_EQ(SceneDoor::world(back.e.scene).currency, SceneDoor::world(s).currency);
        EXPECT_EQ(back.e.scene.StateChecksum(), s.StateChecksum());
    }
    // And on the scene that played it, as the hub's REPLAYS page hands it back.
    const int64_t currency = SceneDoor::world(s).currency;
    const uint64_t checksum = s.StateChecksum();
    s.OnExit();
    SetReplayData(s, *bytes);
    live.in = {};
    live.enter();
    ASSERT_TRUE(SceneDoor::replayRun(s).replayMode);
    for (int i = 0; i < 40000 && SceneDoor::world(s).replayTick < tick; ++i) ASSERT_TRUE(s.Update().has_value());
    ASSERT_EQ(SceneDoor::world(s).replayTick, tick);
    EXPECT_EQ(SceneDoor::replayRun(s).replayDesyncs, 0) << SceneDoor::replayRun(s).replayFirstDesync;
    EXPECT_EQ(SceneDoor::world(s).currency, currency);
    EXPECT_EQ(s.StateChecksum(), checksum);
}

// A click on the field and a confirm for one update.
struct clickAndConfirm final : InputView {
    bool click = false, confirm = false;
    double x = 0, y = 0;
    bool Focused() override { return true; }
    bool ActionPressed(std::string_view a) override { return confirm && a == "confirm"; }
    bool KeyJustPressed(std::string_view) override { return false; }
    bool MouseJustPressed() override { return click; }
    bool MouseJustReleased() override { return click; }
    std::pair<double, double> PointerPosition() override { return {x, y}; }
};

// The hero showcase holds its fight until the player's hero stands at the
// marker. A hero the tick's input builds live is built at that tick's start
// in playback; the fight (and its wave) starts at the same tick in both.
TEST(ReplayRecording, TheHeroShowcaseStartsItsFightOnTheTickItDidLive) {
    struct run {
        headlessEncounter e;
        ariaTransmissions channel{e.scene};
        int64_t fightAt = -1;
        void enter() {
            e.scene.SetAriaOverlay(&channel);
            e.scene.SetMode(ModeHeroShowcase);
            e.scene.SetLevel(1);
            e.scene.SetForcedSeed(3);
            e.scene.OnEnter();
        }
        const heroShowcaseState& hs() { return SceneDoor::ariaRun(e.scene).heroShowcase; }
        void update() {
            ASSERT_TRUE(e.scene.Update().has_value());
            if (fightAt < 0 && hs().step == 3) fightAt = int64_t(SceneDoor::world(e.scene).replayTick);
        }
    };
    constexpr uint64_t endTick = 1500;
    run live;
    clickAndConfirm in;
    live.e.scene.SetInput(&in);
    live.enter();
    const ariaState& a = SceneDoor::ariaRun(live.e.scene).aria;
    for (int i = 0; i < 600 && !(live.hs().step == 2 && !a.overlayActive); ++i) {
        in.confirm = a.overlayActive && a.overlayFadeTimer == 0 && i % 2 == 0;
        live.update();
        in.confirm = false;
    }
    ASSERT_EQ(live.hs().step, 2);
    ASSERT_FALSE(a.overlayActive);
    // The player takes a while: the wave's own timer has run out by then.
    for (int i = 0; i < 300; ++i) live.update();
    ASSERT_LE(SceneDoor::waves(live.e.scene).waveMgr.NextWaveTimer, 0);
    ASSERT_EQ(live.hs().step, 2);
    SceneDoor::inputRun(live.e.scene).sel.tower = "hero_overture";
    const size_t towers = SceneDoor::world(live.e.scene).towers.size();
    in.click = true, in.x = live.hs().targetPos.X, in.y = live.hs().targetPos.Y;
    live.update();
    in.click = false;
    ASSERT_EQ(SceneDoor::world(live.e.scene).towers.size(), towers + 1);
    for (int i = 0; i < 6000 && SceneDoor::world(live.e.scene).replayTick < endTick; ++i) {
        in.confirm = a.overlayActive && a.overlayFadeTimer == 0 && i % 2 == 0;
        live.update();
        in.confirm = false;
    }
    ASSERT_EQ(SceneDoor::world(live.e.scene).replayTick, endTick);
    ASSERT_GT(live.fightAt, 0);
    auto bytes = buildReplayFile(live.e.scene, false);
    ASSERT_TRUE(bytes.has_value()) << bytes.error().Message();

    run back;
    SetReplayData(back.e.scene, std::move(*bytes));
    back.enter();
    ASSERT_TRUE(SceneDoor::replayRun(back.e.scene).replayMode);
    for (int i = 0; i < 6000 && SceneDoor::world(back.e.scene).replayTick < endTick; ++i) back.update();
    ASSERT_EQ(SceneDoor::world(back.e.scene).replayTick, endTick);
    EXPECT_EQ(SceneDoor::replayRun(back.e.scene).replayDesyncs, 0);
    EXPECT_EQ(back.fightAt, live.fightAt);
    EXPECT_EQ(SceneDoor::waves(back.e.scene).waveMgr.WaveNumber, SceneDoor::waves(live.e.scene).waveMgr.WaveNumber);
    EXPECT_EQ(SceneDoor::world(back.e.scene).currency, SceneDoor::world(live.e.scene).currency);
    EXPECT_EQ(back.e.scene.StateChecksum(), live.e.scene.StateChecksum());
}

// A new tower's showcase plays before its stage and takes no build: its
// replay starts with the stage's fresh entry at tick 0, and playback runs no
// showcase, so nothing the player did during it reaches the playback.
TEST(ReplayRecording, AStageAfterItsTowerShowcasePlaysBackAsRecorded) {
    class showcaseProfile final : public neutralSaveManager, public towerShowcaseProfile {
    public:
        std::set<std::string, std::less<>> seen;
        bool HasSeenTowerShowcase(std::string_view t) override { return seen.contains(t); }
        void SetTowerShowcaseSeen(std::string_view t) override { seen.emplace(t); }
    };
    constexpr uint64_t endTick = 900;
    headlessEncounter live;
    const data::TowerDef* splash = data::GetTower("splash");
    ASSERT_NE(splash, nullptr);
    showcaseProfile profile;
    clickAndConfirm in;
    ariaTransmissions channel{live.scene};
    live.scene.SetSaveManager(&profile);
    live.scene.SetInput(&in);
    live.scene.SetAriaOverlay(&channel);
    live.enterCampaign(splash->UnlockLevel, 7, 1, 1);
    const towerShowcaseState& ts = SceneDoor::ariaRun(live.scene).towerShowcase;
    const ariaState& a = SceneDoor::ariaRun(live.scene).aria;
    ASSERT_EQ(ts.step, 3);
    ASSERT_FALSE(ts.towers.empty());
    // Clicks on the field and confirms all through the showcase.
    const geom::Vec2 at = ts.towers[0]->Pos;
    for (int i = 0; i < 60 * 240 && ts.step != 0; ++i) {
        const size_t towers = SceneDoor::world(live.scene).towers.size();
        in.confirm = i % 2 == 0;
        in.click = i % 7 == 0, in.x = at.X + 90, in.y = at.Y + 40;
        ASSERT_TRUE(live.scene.Update().has_value());
        in.confirm = in.click = false;
        if (ts.step != 0) {
            ASSERT_EQ(SceneDoor::world(live.scene).towers.size(), towers) << "update " << i;
        }
    }
    ASSERT_EQ(ts.step, 0);
    ASSERT_TRUE(profile.seen.contains("splash"));
    for (int i = 0; i < 6000 && SceneDoor::world(live.scene).replayTick < endTick; ++i) {
        in.confirm = a.overlayActive && a.overlayFadeTimer == 0 && i % 2 == 0;
        ASSERT_TRUE(live.scene.Update().has_value());
        in.confirm = false;
    }
    ASSERT_EQ(SceneDoor::world(live.scene).replayTick, endTick);
    auto bytes = buildReplayFile(live.scene, false);
    ASSERT_TRUE(bytes.has_value()) << bytes.error().Message();

    headlessEncounter back;
    SetReplayData(back.scene, std::move(*bytes));
    back.enterCampaign(splash->UnlockLevel, 7, 1, 1);
    ASSERT_TRUE(SceneDoor::replayRun(back.scene).replayMode);
    EXPECT_EQ(SceneDoor::ariaRun(back.scene).towerShowcase.step, 0);
    updateUntilTick(back.scene, endTick);
    EXPECT_EQ(SceneDoor::replayRun(back.scene).replayDesyncs, 0);
    EXPECT_EQ(SceneDoor::world(back.scene).currency, SceneDoor::world(live.scene).currency);
    EXPECT_EQ(back.scene.StateChecksum(), live.scene.StateChecksum());
}

// Stage 1's guided lesson records no replay: there is no playback for its
// steps to part from.
TEST(ReplayRecording, TheTutorialRecordsNoReplay) {
    headlessEncounter e;
    ariaTransmissions channel{e.scene};
    clickAndConfirm in;
    e.scene.SetInput(&in);
    e.scene.SetAriaOverlay(&channel);
    e.scene.SetMode(ModeTutorial);
    e.scene.SetLevel(1);
    e.scene.SetForcedSeed(5);
    e.scene.OnEnter();
    const tutorialState& t = SceneDoor::ariaRun(e.scene).tutorial;
    const ariaState& a = SceneDoor::ariaRun(e.scene).aria;
    ASSERT_EQ(t.step, 1);
    EXPECT_FALSE(SceneDoor::replayRun(e.scene).recorder);
    // Each line is answered with confirm; the pulse is picked and built.
    auto update = [&](int i) {
        in.confirm = a.overlayActive && a.overlayFadeTimer == 0 && i % 2 == 0;
        ASSERT_TRUE(e.scene.Update().has_value());
        in.confirm = false;
    };
    for (int i = 0; i < 600 && t.step != 2; ++i) update(i);
    ASSERT_EQ(t.step, 2);
    SceneDoor::inputRun(e.scene).sel.tower = "pulse";
    for (int i = 0; i < 600 && (t.step != 3 || a.overlayActive); ++i) update(i);
    ASSERT_EQ(t.step, 3);
    ASSERT_NE(placeTowerCore(e.scene, data::GetTower("pulse"), 0, t.targetPos.X, t.targetPos.Y), nullptr);
    SceneDoor::world(e.scene).markTowerSpatialDirty();
    for (int i = 0; i < 600 && t.step == 3; ++i) update(i);
    EXPECT_GE(t.step, 4);
    EXPECT_FALSE(SceneDoor::replayRun(e.scene).recorder);
    EXPECT_FALSE(buildReplayFile(e.scene, false).has_value());
}


}  // namespace
}  // namespace hw::gameplay
