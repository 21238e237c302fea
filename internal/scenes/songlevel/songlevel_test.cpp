#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "internal/scenes/songlevel/songlevel.hpp"
#include "internal/core/panic.hpp"
#include "internal/data/data.hpp"
#include "internal/data/towers.hpp"
#include "internal/rogue/encounter/templates.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/input/commands.hpp"
#include "internal/scenes/gameplay/world/rand_source.hpp"

namespace hw::songlevel {
namespace {

using namespace hw::gameplay;

// What the entry asked the music to do.
class songAudio final : public neutralAudio, public externalTrackPlayer {
public:
    std::optional<Error> fail;
    int64_t track = 0;
    size_t pcmBytes = 0, fileBytes = 0;
    void PlayMusic(int64_t t) override { track = t; }
    std::optional<Error> PlayExternalTrack(std::span<const std::byte> b) override {
        fileBytes = b.size();
        return fail;
    }
    std::optional<Error> PlayExternalPCM(std::shared_ptr<const std::vector<std::byte>> pcm) override {
        pcmBytes = pcm->size();
        return fail;
    }
};

// The fixture song's launch, built once: the analysis is the slow part.
const songLaunch& fixtureLaunch() {
    static const songLaunch launch = [] {
        data::Init();
        InstallSimulationRandom();
        auto rng = data::newSimulationRandom(7);
        const auto templates = rogue::encounter::LevelTemplates();
        auto l = BuildLaunch(synesthesia::Background(), SONG_FIXTURE, templates, *rng);
        if (!l) panicf("fixture song: %s", l.error().Message());
        return std::move(*l);
    }();
    return launch;
}

TEST(SongLevel, LaunchCarriesTheAnalysis) {
    const songLaunch& l = fixtureLaunch();
    // 24 s of music: one sample per tick, the level's waves, both buffers.
    EXPECT_NEAR(double(l.timeline.size()) / 60, 24, 0.1);
    EXPECT_EQ(l.level.Name, "Synesthesia");
    EXPECT_EQ(l.waves.size(), 3u);
    ASSERT_NE(l.pcm, nullptr);
    EXPECT_NEAR(double(l.pcm->size()) / 4 / 48000, 24, 0.1);
    EXPECT_FALSE(l.file->empty());
    int64_t beats = 0;
    for (const musicSample& m : l.timeline) beats += m.beat;
    EXPECT_GT(beats, 20);  // about 100 beats a minute
    for (const musicSample& m : l.timeline) {
        ASSERT_GE(m.bass, 0);
        ASSERT_LE(m.bass, 1);
    }
}

TEST(SongLevel, EntryPlaysTheSongOrFallsBack) {
    struct row {
        const char* name;
        bool fail;
        bool pcm;
        size_t wantPCM, wantFile;
        int64_t wantTrack;
    };
    const songLaunch& l = fixtureLaunch();
    const row rows[] = {
        {"the analysed PCM", false, true, l.pcm->size(), 0, 0},
        {"the file when no PCM came", false, false, 0, l.file->size(), 0},
        {"track 2 when the song fails", true, true, l.pcm->size(), 0, 2},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        headlessEncounter enc;
        songAudio audio;
        if (r.fail) audio.fail = Error("no output");
        enc.scene.SetAudio(&audio);
        songLaunch copy = l;
        if (!r.pcm) copy.pcm.reset();
        launchSongLevel(enc.scene, std::move(copy));
        enc.scene.OnEnter();
        EXPECT_EQ(audio.pcmBytes, r.wantPCM);
        EXPECT_EQ(audio.fileBytes, r.wantFile);
        EXPECT_EQ(audio.track, r.wantTrack);
        EXPECT_EQ(SceneDoor::world(enc.scene).paths.size(), l.level.Paths.size());
        enc.scene.SetAudio(nullptr);
    }
}

// The tick reads the song's samples by tick, never the device.
TEST(SongLevel, MusicFollowsTheTimelineTickByTick) {
    headlessEncounter enc;
    Scene& s = enc.scene;
    songLaunch l = fixtureLaunch();
    // A hand-made timeline: a beat on tick 3, steady energies.
    l.timeline.assign(10, musicSample{0.25, 0.5, 0.75, false});
    l.timeline[3].beat = true;
    launchSongLevel(s, l);
    s.OnEnter();
    const World& w = SceneDoor::world(s);
    ASSERT_NE(w.towerSide.music, nullptr);
    const MusicReactiveState& m = s.presentation().musicReact.state;
    std::vector<double> window;
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(s.Update());
        window.push_back(m.BeatBonusWindow);
    }
    EXPECT_EQ(m.BassEnergy, 0.25);
    EXPECT_EQ(m.TrebleEnergy, 0.75);
    EXPECT_EQ(window[2], 0);
    EXPECT_NEAR(window[3], 0.15 - 1.0 / 60, 1e-12);
    EXPECT_NEAR(window[4], 0.15 - 2.0 / 60, 1e-12);

    // Frozen by the development tools: all four read 0.
    SceneDoor::world(s).mcpFrozen = true;
    SceneDoor::presentation(s).musicReact.Advance(3, true, 1.0 / 60);
    EXPECT_EQ(m.BeatBonusWindow, 0);
    EXPECT_EQ(m.BassEnergy, 0);
    EXPECT_FALSE(SceneDoor::presentation(s).musicReact.BeatDetected());
}

// The song plays on through a boss entrance, which holds the tick: the first
// tick after it reads the song where the music is, not where the ticks stopped.
TEST(SongLevel, TheSongPlaysOnThroughABossEntrance) {
    headlessEncounter enc;
    Scene& s = enc.scene;
    songLaunch l = fixtureLaunch();
    l.timeline.clear();
    for (int i = 0; i < 40; ++i) l.timeline.push_back(musicSample{double(i) / 40, 0, 0, false});
    launchSongLevel(s, l);
    s.OnEnter();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(s.Update());
    SceneDoor::waves(s).bossEntrance = true;
    SceneDoor::waves(s).bossEntranceTimer = 4.5 / 60;  // five updates
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(s.Update());
    EXPECT_FALSE(SceneDoor::waves(s).bossEntrance);
    EXPECT_EQ(SceneDoor::world(s).replayTick, 4u);
    EXPECT_EQ(s.presentation().musicReact.state.BassEnergy, 8.0 / 40) << "the ninth update reads the ninth window";
}

// The same fight with and without the song's samples: the beat window and
// band energies change the shots' damage, and the same samples give the same
// fight again.
TEST(SongLevel, TheSongDrivesTheFight) {
    auto play = [](bool withMusic) {
        headlessEncounter enc;
        enc.saves.reachedLevel = data::TotalLevels();
        Scene& s = enc.scene;
        songLaunch l = fixtureLaunch();
        if (!withMusic) l.timeline.clear();
        // Beside the first route's second point, wherever the battlefield put it.
        const data::PathPoint at = l.level.Paths.front().Points.at(1);
        launchSongLevel(s, std::move(l));
        s.SetForcedSeed(7);
        setWorkerCount(SceneDoor::world(s), 1);
        s.OnEnter();
        bool placed = false;
        for (double dy : {70.0, -70.0, 110.0, -110.0})
            placed = placed || placeTowerForPlayer(s, data::GetTower("pulse"), at.X, at.Y + dy) == std::nullopt;
        EXPECT_TRUE(placed);
        // The state every half second until the end.
        std::vector<uint64_t> trail;
        for (int i = 0; i < 60 * 60 && s.State() != StateVictory && s.State() != StateDefeat; ++i) {
            EXPECT_TRUE(s.Update());
            if (i % 30 == 0) trail.push_back(s.StateChecksum());
        }
        EXPECT_GT(SceneDoor::world(s).totalDamageDealt.load(), 0);
        return trail;
    };
    const std::vector<uint64_t> music = play(true);
    EXPECT_EQ(play(true), music);
    EXPECT_NE(play(false), music);
}

TEST(SongLevel, OtherModesReadNoMusic) {
    headlessEncounter enc;
    launchSongLevel(enc.scene, fixtureLaunch());
    enc.enterCampaign(1, 3, 1, 1);  // the mode change drops the song
    EXPECT_EQ(SceneDoor::world(enc.scene).towerSide.music, nullptr);
    EXPECT_EQ(SceneDoor::modes(enc.scene).synesthesiaCfg.timeline, nullptr);
}

}  // namespace
}  // namespace hw::songlevel
