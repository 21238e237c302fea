/*
 * Tests the sound effects, the voice mixing, the music control and the live analysis of the audio
 * manager. The early tests call the rendering and mixing functions directly, or build a manager
 * that has no output. The ManagerTest cases share one real manager, which SetUp brings back to a
 * known state before each case. Cooldowns follow a clock that the tests move by hand, while
 * playback runs in real time, so waits on positions and track ends poll with a limit.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "internal/audio/manager.hpp"
#include "internal/core/assets.hpp"
#include "internal/core/testing/alloc_counter.hpp"

namespace hw::audio {
namespace {

using namespace std::chrono_literals;

// Tests the condition before the deadline, so it runs at least once even with a limit of zero.
// Conditions may have effects: several callers pump Update from inside theirs.
bool pollUntil(const std::function<bool()>& cond, std::chrono::seconds limit = 20s) {
    auto until = std::chrono::steady_clock::now() + limit;
    while (!cond()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

int16_t sampleAt(std::span<const std::byte> pcm, size_t frame, int ch) {
    int16_t v;
    // A frame is 4 bytes, two for each channel, so frame 3 of channel 1 starts at byte 14. Copying
    // avoids reading an int16_t through a byte pointer that may not be aligned.
    std::memcpy(&v, &pcm[frame * 4 + size_t(ch) * 2], 2);
    return v;
}

// One manager for the whole binary: the engine keeps one output per process.
struct shared {
    // Nanoseconds, moved by the tests alone, so cooldown results do not depend on how fast the
    // machine runs.
    int64_t clock = 1;
    std::unique_ptr<Manager> m;
};

shared& managerFixture() {
    static shared s = [] {
        shared x;
        ManagerOptions o;
        // Reads the clock through the fixture, because x is a local that does not outlive this
        // initialiser. Now must therefore not be called while newManager runs, as the static is
        // still being initialised then.
        o.Now = [] { return managerFixture().clock; };
        x.m = newManager("", "System Default", o);
        return x;
    }();
    return s;
}

class ManagerTest : public ::testing::Test {
protected:
    // Undoes whatever the previous case left behind, since the manager survives between cases. A
    // case that changes a setting not listed here would leak it into the next.
    void SetUp() override {
        auto& f = managerFixture();
        m = f.m.get();
        clock = &f.clock;
        m->SetEnabled(true);
        // Rewind stops before the music, because stopping it can start the interrupted track
        // again, which StopMusic then silences.
        m->StopRewindAudio();
        m->StopMusic();
        m->SetGameMusicSeed(0);
        m->SetExternalTrackControl(false);
        m->SetPauseDuck(false);
        m->SetMusicVolume(0.7);
        m->SetSFXVolume(1);
        std::vector<SoundType> drop;
        // Throws away the sounds the previous case logged, so that a case sees its own attempts
        // only.
        m->DrainRecentSounds(drop);
        *clock += 1'000'000'000;  // every cooldown over
        // Ten seconds of mixing and fading are long enough to let leftover ducks and crossfades
        // finish.
        m->advanceMixForTesting(10s);
        m->advanceFadesForTesting(10);
    }
    Manager* m = nullptr;
    int64_t* clock = nullptr;
};

// Checks that each length reported ahead of time equals what the renderer produces: tower_fire has
// 15360 bytes, which is 3840 frames or 80 ms. The numbers just outside the valid range, 38 and -1,
// must give no sound at all.
TEST(SoundEffects, NamesAndLengths) {
    struct Case {
        SoundType t;
        const char* name;
        int64_t bytes;
    };
    const Case cases[] = {{0, "tower_fire", 15360}, {5, "victory", 153600}, {7, "upgrade", 38400},
                          {10, "transmission_tick", 9600}, {15, "rapid_fire", 5760}, {37, "boss_death", 48000},
                          {38, "unknown", 0}, {-1, "unknown", 0}};
    std::vector<std::byte> buf(sfxVoiceBytes);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Name(c.t), c.name);
        EXPECT_EQ(sfxPCMByteLength(c.t), c.bytes);
        EXPECT_EQ(int64_t(renderSoundPCMInto(buf, c.t, 0, false).size()), c.bytes);
    }
}

// Recomputes single samples of a rising tone from its formula and demands exact equality, so a
// change in rounding or in the order of operations shows up. The 38400 bytes are 9600 frames, or
// 0.2 s, and 9599 is the last of them.
TEST(SoundEffects, UpgradeByItsFormula) {
    std::vector<std::byte> buf(sfxVoiceBytes);
    auto pcm = renderSoundPCMInto(buf, SoundUpgrade, 0, false);  // C major
    ASSERT_EQ(pcm.size(), 38400u);
    Key c;
    // Both ends of the sweep are snapped to the default key, which must be the same key the
    // renderer was given as root 0, major.
    const double lo = c.SnapToScale(300), hi = c.SnapToScale(1000), pi = 3.14159265358979323846;
    for (size_t n : {0, 1, 777, 4800, 9599}) {
        double p = double(n) / 9600, t = double(n) / 48000, f = lo + (hi - lo) * p;
        double s = (std::sin(2 * pi * f * t) + 0.3 * std::sin(4 * pi * f * t)) * 0.4 * std::exp(-5 * p);
        EXPECT_EQ(sampleAt(pcm, n, 0), int16_t(std::trunc(32767 * s))) << n;
        // The effect is mono, written alike to both channels.
        EXPECT_EQ(sampleAt(pcm, n, 1), sampleAt(pcm, n, 0));
    }
}

TEST(SoundEffects, ClampedEffectsStayInRange) {
    // The clamped effects never wrap: no sample jumps from one rail to the
    // other between neighbours.
    std::vector<std::byte> buf(sfxVoiceBytes);
    for (SoundType t = 13; t <= 37; ++t) {
        for (int root : {0, 7}) {
            auto pcm = renderSoundPCMInto(buf, t, root, root == 7);
            // A wrapped sample would jump by nearly 65535. The limit of 40000 lies well below that
            // and still leaves room for steep but genuine steps.
            for (size_t n = 1; n < pcm.size() / 4; ++n)
                ASSERT_LT(std::abs(int(sampleAt(pcm, n, 0)) - int(sampleAt(pcm, n - 1, 0))), 40000) << Name(t);
        }
    }
}

// Compares prepared templates with direct rendering, and checks which sounds share a template and
// which have none.
TEST(SoundEffects, Templates) {
    sfxTemplateTable tt;
    ASSERT_TRUE(tt.prepare());
    // Pins the exact size of the prepared data: a change in an effect's length or in the set of
    // templates needs new numbers here.
    EXPECT_EQ(tt.arena.size(), 9713280u);
    EXPECT_EQ(std::count_if(tt.entries.begin(), tt.entries.end(), [](auto& e) { return e.length > 0; }), 436);

    std::vector<std::byte> a(sfxVoiceBytes), b(sfxVoiceBytes);
    // Key-dependent and noise-free: the template is the rendering.
    auto copied = tt.copyPreparedSFX(a, SoundPulseFire, 9, true);
    auto rendered = renderSoundPCMInto(b, SoundPulseFire, 9, true);
    ASSERT_EQ(copied.size(), rendered.size());
    EXPECT_TRUE(std::equal(copied.begin(), copied.end(), rendered.begin()));
    // Impact has one template for every key; boss death plays heavy death.
    auto i0 = tt.copyPreparedSFX(a, SoundImpact, 0, false);
    // Saved apart, because the next copy goes into the same buffer and the comparison would
    // otherwise be of the buffer with itself.
    std::vector<std::byte> first(i0.begin(), i0.end());
    auto i5 = tt.copyPreparedSFX(a, SoundImpact, 5, true);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), i5.begin()));
    auto heavy = tt.copyPreparedSFX(a, SoundEnemyDeathHeavy, 3, false);
    std::vector<std::byte> h(heavy.begin(), heavy.end());
    auto boss = tt.copyPreparedSFX(b, SoundBossDeath, 3, false);
    EXPECT_TRUE(std::equal(h.begin(), h.end(), boss.begin(), boss.end()));
    // An empty result is the refusal in both of these cases: victory has no template, and 100
    // bytes are too small a destination for impact.
    EXPECT_TRUE(tt.copyPreparedSFX(a, SoundVictory, 0, false).empty());
    EXPECT_TRUE(tt.copyPreparedSFX(std::span(a).first(100), SoundImpact, 0, false).empty());
    // The tick counter moves on between renders.
    auto t1 = renderSoundPCMInto(a, SoundTransmissionTick, 0, false);
    auto t2 = renderSoundPCMInto(b, SoundTransmissionTick, 0, false);
    EXPECT_FALSE(std::equal(t1.begin(), t1.end(), t2.begin()));
}

// Checks which voice a new sound may replace. A victim of -1 together with admitted means that a
// slot is free and nobody is stopped.
TEST(SoundMixing, Admission) {
    struct Case {
        const char* name;
        std::vector<int8_t> voices;
        int8_t priority;
        int victim;
        bool admitted;
    };
    // Sixteen voices are full, but a sound of priority 1 is already turned away at ten. Once full,
    // the newcomer must outrank its victim, so 7 against 7 fails. In the last case the lowest
    // priority, 1, stands at indexes 2 and 4, and the earlier index wins.
    const Case cases[] = {
        {"ten low voices refuse another low one", std::vector<int8_t>(10, 2), 1, -1, false},
        {"ten low voices admit place", std::vector<int8_t>(10, 2), 4, -1, true},
        {"full of shots: impact steals the oldest", std::vector<int8_t>(16, 1), 3, 0, true},
        {"full of finales: victory refused", std::vector<int8_t>(16, 7), 7, -1, false},
        {"lowest first, then oldest", {3, 3, 1, 2, 1, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5}, 6, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto [v, ok] = Manager::chooseSFXAdmissionForTesting(c.voices, c.priority);
        EXPECT_EQ(v, c.victim);
        EXPECT_EQ(ok, c.admitted);
    }
}

TEST(SoundMixing, StereoPan) {
    std::vector<std::byte> pcm(8);
    int16_t v = 1000;
    for (int i = 0; i < 4; ++i) std::memcpy(&pcm[size_t(i) * 2], &v, 2);
    // Panning right by 0.25 takes a quarter off the left channel, 1000 to 750, and leaves the
    // right one alone.
    Manager::applyStereoPan16ForTesting(pcm, 0.25);
    EXPECT_EQ(sampleAt(pcm, 0, 0), 750);
    EXPECT_EQ(sampleAt(pcm, 0, 1), 1000);
    // Works on the buffer already panned above, so the check looks at the right channel, which
    // that first pan did not change.
    Manager::applyStereoPan16ForTesting(pcm, -3);  // clamps to -1
    EXPECT_EQ(sampleAt(pcm, 1, 1), 0);
}

// The source has room for 100 bytes but holds 40, and it is the written length that bounds seeking
// and reading.
TEST(ReusablePCMSource, ReadAndSeek) {
    reusablePCMSource s(100);
    auto w = s.beginWrite();
    for (size_t i = 0; i < 40; ++i) w[i] = std::byte(i);
    s.endWrite(40);
    // A seek past the written bytes stops at their end, and the next read reports the end at once.
    EXPECT_EQ(*s.Seek(100, 0), 40);
    std::array<std::byte, 16> b{};
    EXPECT_TRUE(s.Read(b).IsEOF());
    EXPECT_EQ(*s.Seek(30, 0), 30);
    // From 30 there are 10 bytes left, fewer than the 16 asked for, so the data and the end arrive
    // in the same call.
    auto r = s.Read(b);
    EXPECT_EQ(r.N, 10u);
    EXPECT_TRUE(r.IsEOF());
    EXPECT_FALSE(s.Seek(-1, 0));
    EXPECT_FALSE(s.Seek(0, 7));
    (void)s.beginWrite();
    // An empty write must hide the earlier 40 bytes, though the buffer is reused.
    s.endWrite(0);
    EXPECT_EQ(s.Read(b).N, 0u);
}

// Writing 11 bytes into a capacity of 10 must end the process, not return an error. The DeathTest
// suffix makes the test framework run this suite before the others, and so before the shared
// manager starts any threads.
TEST(ReusablePCMSourceDeathTest, OverlongWrite) {
    EXPECT_DEATH(
        {
            reusablePCMSource s(10);
            (void)s.beginWrite();
            s.endWrite(11);
        },
        "reusable PCM length exceeds prepared voice capacity");
}

// A manager that gets no audio context, or whose context throws, must still be constructed and
// keep the reason. Its calls stay usable: music requests change nothing, and an external track is
// refused with an error.
TEST(Manager, WithoutOutput) {
    struct Case {
        const char* name;
        std::function<std::shared_ptr<drovik::audio::Context>(int, const std::string&)> ctx;
        const char* err;
    };
    const Case cases[] = {
        {"no context", [](int, const std::string&) { return nullptr; }, "failed to create audio context"},
        {"throws", [](int, const std::string&) -> std::shared_ptr<drovik::audio::Context> { throw std::runtime_error("boom"); },
         "audio context panic: boom"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ManagerOptions o;
        o.NewContext = c.ctx;
        o.NativeWaveform = false;
        auto m = newManager("", "System Default", o);
        EXPECT_FALSE(m->IsInitialized());
        // Fatal on failure, because the next line dereferences the error.
        ASSERT_TRUE(m->GetInitError());
        EXPECT_EQ(m->GetInitError()->Message(), c.err);
        m->PlayMusic(1);
        m->PlaySpecificTrack(13);
        EXPECT_EQ(m->GetCurrentMusic(), 0);
        EXPECT_FALSE(m->TryPlaySound(SoundUIConfirm));
        // The play functions for external audio return an error or nothing, so a true value means
        // failure.
        auto e = m->PlayExternalTrack({});
        ASSERT_TRUE(e);
        EXPECT_EQ(e->Message(), "audio not initialized");
        m->Close();
    }
}

// Loads the real assets and checks that each of the 17 tracks has a length, a player and stored
// peaks.
TEST_F(ManagerTest, LoadsTheTracks) {
    ASSERT_TRUE(m->IsInitialized()) << (m->GetInitError() ? m->GetInitError()->Message() : "");
    for (MusicTrack t = 1; t <= 17; ++t) {
        EXPECT_GT(m->GetTrackDuration(t), 5s) << t;
        // The second argument selects the looping player. Game tracks play once, so that the
        // rotation can move on, and the others loop.
        EXPECT_NE(m->musicPlayerForTesting(t, !isGameTrack(t)), nullptr) << t;
        EXPECT_FALSE(m->GetTrackPeaks(t).AffinityLabel.empty()) << t;
    }
    EXPECT_EQ(m->GetTrackDuration(0), 0s);
    EXPECT_EQ(m->GetCurrentDevice(), (std::pair<std::string, std::string>{"", "System Default"}));
    EXPECT_FALSE(m->SwitchDevice("x", "Speakers"));
    // A refused switch must leave the device name as it was.
    EXPECT_EQ(m->GetCurrentDevice().second, "System Default");
}

TEST_F(ManagerTest, VolumesAndBufferSize) {
    m->SetMusicVolume(1.5);
    EXPECT_EQ(m->GetMusicVolume(), 1.0);
    m->SetMusicVolume(-0.2);
    EXPECT_EQ(m->GetMusicVolume(), 0.0);
    m->SetSFXVolume(3);
    EXPECT_EQ(m->GetSFXVolume(), 1.0);
    m->SetAudioBufferSize(0s);  // falls back to 200 ms
}

// Sounds of one group share a cooldown. Pulse fire blocks itself and sniper fire after 10 ms,
// while enemy death belongs elsewhere and plays.
TEST_F(ManagerTest, CooldownGroupsAndRecentSounds) {
    EXPECT_TRUE(m->TryPlaySound(SoundPulseFire));
    *clock += 10'000'000;
    EXPECT_FALSE(m->TryPlaySound(SoundPulseFire));
    EXPECT_FALSE(m->TryPlaySound(SoundSniperFire));
    EXPECT_TRUE(m->TryPlaySound(SoundEnemyDeath));
    *clock += 7'000'000;
    // Now 17 ms after the shot that played, but just 7 ms after the refused ones, so a refusal
    // does not restart the cooldown.
    EXPECT_TRUE(m->TryPlaySound(SoundSniperFire));
    EXPECT_FALSE(m->TryPlaySound(40));
    std::vector<SoundType> got;
    m->DrainRecentSounds(got);
    // The log records attempts, not successes: refused shots and the unknown number 40 are in it
    // too.
    EXPECT_EQ(got, (std::vector<SoundType>{13, 13, 19, 1, 19, 40}));
    EXPECT_EQ(Name(got.back()), "unknown");
    for (int i = 0; i < 70; ++i) m->TryPlaySound(40);
    got.clear();
    // Of the 70 attempts 64 are kept. The second drain adds to the same vector, so a size still at
    // 64 shows that the first one emptied the log.
    EXPECT_EQ(m->DrainRecentSounds(got).size(), 64u);
    EXPECT_TRUE(m->DrainRecentSounds(got).size() == 64u);
    m->SetSFXVolume(0);
    *clock += 1'000'000'000;
    // With the cooldown over, zero volume is the reason for this refusal.
    EXPECT_FALSE(m->TryPlaySound(SoundUIConfirm));
}

// Follows the music and foreground gains while an important cue plays, with time advanced by hand.
TEST_F(ManagerTest, DucksFromImportantCues) {
    ASSERT_TRUE(m->TryPlaySound(SoundVictory));
    EXPECT_EQ(m->musicGainForTesting(), 0.6);
    EXPECT_EQ(m->foregroundGainForTesting(), 0.2);
    // A weaker cue leaves the duck as it is.
    *clock += 100'000'000;
    ASSERT_TRUE(m->TryPlaySound(SoundWaveStart));
    EXPECT_EQ(m->musicGainForTesting(), 0.6);
    m->advanceMixForTesting(180ms);  // the hold
    EXPECT_EQ(m->musicGainForTesting(), 0.6);
    // After the hold both gains rise in a straight line at different speeds. Music regains 0.4 in
    // 140 ms, so half of that gives 0.8; foreground regains 0.8 in 280 ms, so a quarter gives 0.4.
    m->advanceMixForTesting(70ms);
    EXPECT_NEAR(m->musicGainForTesting(), 0.8, 1e-9);
    EXPECT_NEAR(m->foregroundGainForTesting(), 0.4, 1e-9);
    m->advanceMixForTesting(70ms);
    EXPECT_NEAR(m->musicGainForTesting(), 1.0, 1e-9);
    m->advanceMixForTesting(140ms);
    EXPECT_EQ(m->foregroundGainForTesting(), 1.0);

    *clock += 1'000'000'000;
    ASSERT_TRUE(m->TryPlaySound(SoundImpact));
    // Impact lowers the foreground but not the music.
    EXPECT_EQ(m->foregroundGainForTesting(), 0.62);
    EXPECT_EQ(m->musicGainForTesting(), 1.0);
}

// Disabling must also clear the duck left by the victory cue, or the music would come back too
// quiet when enabled again.
TEST_F(ManagerTest, DisablingStopsEverything) {
    m->PlayMusic(1);
    ASSERT_TRUE(m->TryPlaySound(SoundVictory));
    m->SetEnabled(false);
    EXPECT_EQ(m->GetCurrentMusic(), 0);
    EXPECT_EQ(m->activeVoiceCountForTesting(), 0u);
    EXPECT_EQ(m->musicGainForTesting(), 1.0);
    EXPECT_FALSE(m->TryPlaySound(SoundUIConfirm));
    EXPECT_FALSE(m->IsMusicPlaying());
    m->SetEnabled(true);
}

// Covers looping playback, requests for silence, and track numbers that are not game tracks.
TEST_F(ManagerTest, LoopingTracksAndSilence) {
    m->PlayMusic(1);
    EXPECT_EQ(m->GetCurrentMusic(), 1);
    EXPECT_TRUE(m->IsMusicPlaying());
    ASSERT_TRUE(pollUntil([&] { return m->GetMusicPosition() > 50ms; }));
    // Taken after at least 50 ms of play, so a restart would show up as a smaller position.
    Duration before = m->GetMusicPosition();
    m->PlayMusic(1);  // already playing: no restart
    EXPECT_GE(m->GetMusicPosition(), before);
    // Past its end the looping track starts over, and its position with it.
    const Duration length = m->GetTrackDuration(1);
    m->SeekMusicTo(length - 40ms);
    // Play began 40 ms before the end, so a position under one second can only mean that the track
    // has wrapped.
    ASSERT_TRUE(pollUntil([&] { return m->GetMusicPosition() < 1s; })) << m->GetMusicPosition().count();
    EXPECT_LT(m->GetMusicPosition(), length);
    m->PlayMusic(0);
    EXPECT_EQ(m->GetCurrentMusic(), 0);
    EXPECT_FALSE(m->IsMusicPlaying());
    m->PlaySpecificTrack(0);
    EXPECT_EQ(m->GetCurrentMusic(), 0);
    m->PlayGameTrack(12);  // not a game track: as PlayMusic
    EXPECT_EQ(m->GetCurrentMusic(), 12);
    m->PlayCreditsMusic();
    EXPECT_EQ(m->GetCurrentMusic(), 17);
    EXPECT_EQ(m->GetMusicDuration(), m->GetTrackDuration(17));
}

TEST_F(ManagerTest, PauseResumeSeek) {
    m->PlaySpecificTrack(13);
    m->PauseMusic();
    EXPECT_TRUE(m->IsMusicPaused());
    EXPECT_FALSE(m->IsMusicPlaying());
    m->SeekMusicTo(2s);
    // An exact match is possible because a paused track does not advance between the seek and this
    // check.
    EXPECT_EQ(m->GetMusicPosition(), 2s);
    m->ResumeMusic();
    EXPECT_FALSE(m->IsMusicPaused());
    EXPECT_TRUE(m->IsMusicPlaying());
}

// Pausing lowers the music in steps of Update and unpausing raises it again. The exact comparisons
// with 0.2 and 1.0 hold because the ramp stops at its target and does not overshoot.
TEST_F(ManagerTest, PauseDuck) {
    m->PlayMusic(1);
    m->SetPauseDuck(true);
    for (int i = 0; i < 8; ++i) m->Update();  // 0.133 s
    EXPECT_EQ(m->duckMultiplierForTesting(), 0.2);
    // The duck multiplies the user's volume and does not replace it: 0.7 times 0.2 is 0.14.
    EXPECT_NEAR(m->playerVolumeForTesting(1, true), 0.7 * 0.2, 1e-9);
    m->SetPauseDuck(false);
    for (int i = 0; i < 8; ++i) m->Update();
    EXPECT_EQ(m->duckMultiplierForTesting(), 1.0);
}

// A fixed seed and a cleared last track make the order of game tracks repeatable.
TEST_F(ManagerTest, SeededRotation) {
    m->SetGameMusicSeed(1);
    m->setLastGameTrackForTesting(0);
    m->PlayMusic(5);
    // PlayMusic with a game track enters the rotation, which picks the track itself: 5 was asked
    // for, but the sequence starts with 8.
    std::vector<MusicTrack> seq = {m->GetCurrentMusic()};
    m->PlayMusic(5);  // the rotation continues
    EXPECT_EQ(m->GetCurrentMusic(), seq[0]);
    for (int i = 0; i < 4; ++i) {
        MusicTrack cur = m->GetCurrentMusic();
        // Jumps close to the end and lets the track run out in real time; the change comes from
        // Update, so the poll has to call it.
        m->SeekMusicTo(m->GetTrackDuration(cur) - 150ms);
        ASSERT_TRUE(pollUntil([&] {
            m->Update();
            return m->GetCurrentMusic() != cur;
        }));
        seq.push_back(m->GetCurrentMusic());
        EXPECT_NE(seq.back(), cur);
    }
    EXPECT_EQ(seq, (std::vector<MusicTrack>{8, 5, 4, 9, 6}));
}

// Under external control a finished track is not followed by another, and the current number stays
// at the track that ended.
TEST_F(ManagerTest, ExternalControlStopsTheRotation) {
    m->SetExternalTrackControl(true);
    m->PlayGameTrack(3);
    EXPECT_EQ(m->GetCurrentMusic(), 3);
    m->SeekMusicTo(m->GetTrackDuration(3) - 100ms);
    ASSERT_TRUE(pollUntil([&] {
        m->Update();
        return !m->IsMusicPlaying();
    }));
    // More updates after the end make sure that the next track is not just late.
    for (int i = 0; i < 10; ++i) m->Update();
    EXPECT_EQ(m->GetCurrentMusic(), 3);
    EXPECT_FALSE(m->IsMusicPlaying());
}

// Boss music fades in over the game track, and stopping it returns to that same track where it
// left off.
TEST_F(ManagerTest, BossCrossfadeAndBack) {
    m->PlayMusic(2);
    MusicTrack game = m->GetCurrentMusic();
    ASSERT_TRUE(isGameTrack(game));
    m->PlayBossMusic(10);
    EXPECT_EQ(m->GetCurrentMusic(), 10);
    auto* g = m->musicPlayerForTesting(game, false);
    EXPECT_TRUE(g->IsPlaying());  // fading out
    // At 60 updates a second this is just over one second, by when the crossfade has finished and
    // the game track has stopped.
    for (int i = 0; i < 61; ++i) m->Update();
    EXPECT_FALSE(g->IsPlaying());
    EXPECT_NEAR(m->playerVolumeForTesting(10, true), 0.7, 1e-9);
    m->PlayBossMusic(10);  // already playing: nothing
    EXPECT_EQ(m->GetCurrentMusic(), 10);
    // Read while the game track is stopped, so the later comparison shows that it resumes from
    // there and does not start over.
    Duration at = g->Position();
    m->StopBossMusic();
    EXPECT_EQ(m->GetCurrentMusic(), game);
    EXPECT_TRUE(g->IsPlaying());
    EXPECT_GE(g->Position(), at);

    // Outside the rotation the boss music just stops.
    m->StopMusic();
    // This track was chosen directly and not by the rotation, so there is no game track to return
    // to.
    m->PlaySpecificTrack(1);
    m->PlayBossMusic(11);
    m->StopBossMusic();
    EXPECT_EQ(m->GetCurrentMusic(), 0);
    EXPECT_FALSE(m->musicPlayerForTesting(11, true)->IsPlaying());

    m->PlayMusic(2);
    m->PlayVictoryMusic(13);
    EXPECT_EQ(m->GetCurrentMusic(), 13);
    m->StopVictoryMusic();
    // Any game track will do here, unlike the return from boss music above.
    EXPECT_TRUE(isGameTrack(m->GetCurrentMusic()));
    m->PlayDefeatMusic();
    EXPECT_EQ(m->GetCurrentMusic(), 16);
}

// Rewinding needs sound that has already played, takes the place of the music meanwhile, and gives
// way to it again when stopped.
TEST_F(ManagerTest, RewindAudio) {
    m->StartRewindAudio(3);  // nothing has played
    EXPECT_FALSE(m->rewindPlayingForTesting());

    m->PlaySpecificTrack(1);
    // Lets some music play first, so that there is something to run backwards.
    ASSERT_TRUE(pollUntil([&] { return m->GetMusicPosition() > 300ms; }));
    m->StartRewindAudio(3);
    ASSERT_TRUE(m->rewindPlayingForTesting());
    EXPECT_FALSE(m->musicPlayerForTesting(1, true)->IsPlaying());
    EXPECT_EQ(m->GetMusicPosition(), 0s);
    m->StartRewindAudio(3);  // already rewinding
    int64_t mark = m->bytesWrittenAtTrackStartForTesting();
    m->StopRewindAudio();
    EXPECT_FALSE(m->rewindPlayingForTesting());
    EXPECT_TRUE(m->musicPlayerForTesting(1, true)->IsPlaying());
    // The mark may not move back on resuming, because an earlier mark would inflate the lead that
    // updateDynamicLatency computes from it.
    EXPECT_GE(m->bytesWrittenAtTrackStartForTesting(), mark);
}

// Plays audio from outside the built-in tracks, first as MP3 and then as decoded PCM. Bad input
// must come back as an error.
TEST_F(ManagerTest, ExternalTrack) {
    auto bad = m->PlayExternalTrack(std::vector<std::byte>(64));
    ASSERT_TRUE(bad);
    // Searching backwards from position 0 tests for a prefix, since the rest of the message comes
    // from the decoder.
    EXPECT_EQ(bad->Message().rfind("decode external track: ", 0), 0u) << bad->Message();
    auto mp3 = assets::Get(trackAssetPath(13));
    ASSERT_FALSE(m->PlayExternalTrack(std::as_bytes(mp3)));
    EXPECT_EQ(m->GetCurrentMusic(), 0);
    // The beat published for earlier music must not carry over into the new track.
    EXPECT_FALSE(m->BeatDetected());
    EXPECT_EQ(m->GetBeatCount(), 0);
    // The external track is outside the built-in music: it has no stored
    // length and is not what IsMusicPlaying reports.
    ASSERT_TRUE(pollUntil([&] { return m->GetMusicPosition() > 20ms; }));
    EXPECT_FALSE(m->IsMusicPlaying());
    EXPECT_EQ(m->GetMusicDuration(), 0s);
    m->StopMusic();
    EXPECT_EQ(m->GetMusicPosition(), 0s);
    EXPECT_FALSE(m->IsMusicPlaying());

    // A song as its analysis decoded it: 48 kHz PCM of any source.
    auto pcm = std::make_shared<std::vector<std::byte>>(192000 * 2);
    ASSERT_FALSE(m->PlayExternalPCM(pcm));
    EXPECT_EQ(m->GetCurrentMusic(), 0);
    EXPECT_EQ(m->GetMusicDuration(), 0s);
    EXPECT_EQ(m->GetTrackDuration(0), 0s);
    ASSERT_TRUE(pollUntil([&] { return m->GetMusicPosition() > 20ms; }));
    EXPECT_FALSE(m->IsMusicPlaying());
    EXPECT_TRUE(m->PlayExternalPCM(nullptr));
    m->StopMusic();
}

// Checks each kind of affinity and the upper limit of its value.
TEST(TrackAffinity, FromPeaks) {
    struct Case {
        double bass, treble;
        int64_t type;
        double value;
        const char* label;
    };
    // In the third case the difference of 0.1 is within 0.15, which gives Range, and 0.075 is cut
    // to 7%. In the last, 0.05 + 0.05 * 2 exceeds the limit and becomes 0.1.
    const Case cases[] = {
        {0.8, 0.5, 0, 0.09, "Damage +9%"},
        {0.1, 0.9, 1, 0.095, "Fire Rate +9%"},
        {0.5, 0.4, 2, 0.075, "Range +7%"},
        {2.0, 0.0, 0, 0.1, "Damage +10%"},
    };
    for (const auto& c : cases) {
        auto a = affinityFromPeaks(c.bass, c.treble);
        EXPECT_EQ(a.Type, c.type) << c.label;
        EXPECT_NEAR(a.Value, c.value, 1e-12) << c.label;
        EXPECT_EQ(a.Label, c.label);
    }
}

// Runs the real analysis task on playing music and waits for its results to reach the getters.
TEST_F(ManagerTest, AnalysisFollowsTheMusic) {
    m->StartAnalysisLoop();
    m->StartAnalysisLoop();  // one task
    m->SetScreenDimensions(1280, 720);
    m->PlaySpecificTrack(10);
    ASSERT_TRUE(pollUntil([&] { return m->GetBassEnergy() > 0 && m->GetPulseEnergy() > 0; }));
    EXPECT_EQ(m->GetNumBands(), 32);
    EXPECT_TRUE(m->UsesCWaveformBackend());
    // Update is called inside the poll because the latency is measured there and not by the
    // analysis task.
    ASSERT_TRUE(pollUntil([&] {
        m->Update();
        return m->GetLatencyFrames() > 0;
    }));
    // The lead is limited to one second, which is 60 frames.
    EXPECT_LE(m->GetLatencyFrames(), 60);
    EXPECT_GT(m->GetWaveformTimeSeconds(), 0);
    // A rate of 30 is ignored and 144 is accepted; neither call may disturb the running waveform.
    m->SetWaveformTargetHz(30);
    m->SetWaveformTargetHz(144);
}

// Once everything is prepared, ordinary play must not touch the heap, since an allocation during a
// frame can cause a stutter.
TEST_F(ManagerTest, SteadyPlayAllocatesNothing) {
    // The tracks outside the rotation are prepared up front, so that starting one later needs no
    // new memory.
    auto prep = m->PrepareGameplayMusic(std::vector<MusicTrack>{10, 13, 16});
    ASSERT_FALSE(prep) << prep->Message();
    m->PlayMusic(2);
    // Warm up every path once.
    const SoundType sounds[] = {SoundTowerFire, SoundPulseFire, SoundUIConfirm, SoundWaveStart, SoundEnemyDeath,
                                SoundAriaDaCapo, SoundVictory, SoundImpact};
    // One pass through cues, pause duck, boss crossfade, rewind and analysis. The clock moves on
    // 300 ms before each cue to give cooldowns time to run out.
    auto round = [&] {
        for (SoundType s : sounds) {
            *clock += 300'000'000;
            m->TryPlaySound(s);
        }
        m->SetPauseDuck(true);
        for (int i = 0; i < 20; ++i) m->Update();
        m->SetPauseDuck(false);
        m->PlayBossMusic(10);
        // Seventy updates outlast the one-second crossfade, so its end is measured too.
        for (int i = 0; i < 70; ++i) m->Update();
        m->StopBossMusic();
        m->StartRewindAudio(0.5);
        m->Update();
        m->StopRewindAudio();
        for (int i = 0; i < 5; ++i) m->analysisUpdateForTesting();
    };
    round();
    // Created after the first round, so that buffers which grow on first use are not counted; the
    // identical second round must then need none.
    testing::AllocationCounter count;
    round();
    EXPECT_EQ(count.Count(), 0u);
}

}  // namespace
}  // namespace hw::audio
