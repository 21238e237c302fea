/*
 * Declares the manager, its construction options and the records it mixes with. Play and transport
 * calls act on the current track and its players, Update advances fades, ducking and rotation by
 * one tick, and the analysis getters report on the music. Ownership of players and streams sits in
 * the per-track arrays, the voice pool and a few smart pointers; the plain pointers to them only
 * borrow and must be cleared when their target goes. The constructor is private, so creation goes
 * through newManager, and shutdown through Close or the destructor.
 */
#pragma once

// The game's one audio object: the engine audio context, a player per
// built-in music track, sixteen prepared sound-effect voices over
// pre-rendered templates, the live music analysis and the volumes. The host
// creates it at start-up, starts its analysis task, calls Update once per
// tick and closes it when the run loop ends.

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "fork/drovik/audio/audio.hpp"
#include "internal/audio/audioreact/analyzer.hpp"
#include "internal/audio/audioreact/beat.hpp"
#include "internal/audio/audioreact/gridpulse.hpp"
#include "internal/audio/audioreact/stream.hpp"
#include "internal/audio/audioreact/waveform.hpp"
#include "internal/audio/pcmsource.hpp"
#include "internal/audio/sfx.hpp"
#include "internal/core/error.hpp"
#include "internal/platformwait/platformwait.hpp"

namespace hw::audio {

using MusicTrack = int;
using Duration = std::chrono::nanoseconds;
using audioreact::Key;

// Track numbers run from 1 to 17, so the per-track arrays have trackCount + 1 elements and need no
// index shift.
inline constexpr int trackCount = 17;

// The views own no text, so what they refer to must live as long as the record; the built-in table
// uses string literals.
struct TrackInfo {
    MusicTrack ID;
    std::string_view Name, Artist, Usage;
};
// The 17 built-in tracks in table order.
std::span<const TrackInfo> Tracks();
// The embedded file of a built-in track under assets/.
std::string_view trackAssetPath(MusicTrack t);
// True for tracks 2 to 9, the ones loadMusic loads as non-looping; 1 and 10 to 17 loop.
bool isGameTrack(MusicTrack t);
bool isBossTrack(MusicTrack t);

// The tower bonus a track's pre-analysed peaks give.
struct trackAffinity {
    int64_t Type = 0;
    double Value = 0;
    std::string Label;
};
trackAffinity affinityFromPeaks(double bassPeak, double treblePeak);

struct TrackPeaks {
    double BassPeak = 0, TreblePeak = 0, SpectrumPeak = 0, WaveformPeak = 0;
    std::string AffinityLabel;
    int64_t AffinityType = 0;
    double AffinityValue = 0;
};

// How a manager is made; the defaults are the real ones.
struct ManagerOptions {
    // MP3 bytes of a built-in track; empty for none.
    std::function<std::span<const std::byte>(MusicTrack)> TrackData;
    // May throw a std::exception or return null; either becomes the manager's init error.
    std::function<std::shared_ptr<drovik::audio::Context>(int sampleRate, const std::string& deviceID)> NewContext;
    // Monotonic nanoseconds, never 0.
    std::function<int64_t()> Now;
    // When false, no waveform history is created, and the grid pulse and analyzer are given none.
    bool NativeWaveform = true;
};

class Manager;
std::unique_ptr<Manager> NewManagerWithDevice(std::string deviceID, std::string deviceName);
std::unique_ptr<Manager> newManager(std::string deviceID, std::string deviceName, ManagerOptions opts);

// PCG with 128 bits of state and the DXSM output.
struct pcgDXSM {
    // A GCC and Clang extension type; arithmetic on it wraps modulo 2^128.
    unsigned __int128 state = 0;
    uint64_t Next();
};

class Manager {
public:
    ~Manager();
    // Copying is barred because members hold raw pointers to this object's own players and
    // streams.
    Manager(const Manager&) = delete;
    Manager& operator=(const Manager&) = delete;

    bool IsInitialized() const { return initialized; }
    std::optional<Error> GetInitError() const { return initError; }
    // SwitchDevice does not change this pair; it stays what newManager was given.
    std::pair<std::string, std::string> GetCurrentDevice() const { return {deviceID, deviceName}; }
    std::pair<std::string, std::string> GetStartupDevice();
    std::optional<Error> SwitchDevice(std::string_view id, std::string_view name);

    void SetEnabled(bool on);
    bool IsEnabled() const { return enabled; }
    void SetSFXVolume(double v);
    double GetSFXVolume() const { return sfxVolume; }
    void SetMusicVolume(double v);
    double GetMusicVolume() const { return musicVolume; }
    void SetAudioBufferSize(Duration d);
    void Update();
    // A second call returns at once, and the destructor calls it if nobody has.
    void Close();

    // Music modes.
    void PlayMusic(MusicTrack t);
    void PlayGameTrack(MusicTrack t);
    void PlaySpecificTrack(MusicTrack t);
    void PlayCreditsMusic();
    std::optional<Error> PlayExternalTrack(std::span<const std::byte> mp3);
    // A player's song as its analysis decoded it (16-bit stereo at 48 kHz,
    // whatever the file's format and rate), so the music matches the waves
    // built from it.
    std::optional<Error> PlayExternalPCM(std::shared_ptr<const std::vector<std::byte>> pcm);
    void StopMusic();
    void SetGameMusicSeed(int64_t seed);
    void SetExternalTrackControl(bool on) { externalTrackControl = on; }
    MusicTrack GetCurrentMusic() const { return currentMusic; }
    MusicTrack GetCurrentTrack() const { return currentMusic; }

    // Transitions, transport and rewind audio.
    void PlayBossMusic(MusicTrack t);
    void StopBossMusic();
    void PlayVictoryMusic(MusicTrack t);
    void StopVictoryMusic();
    void PlayDefeatMusic();
    // Sets only the target, 0.2 of full level or back to 1; duckMultiplier is not touched here, so
    // the level does not jump at this call.
    void SetPauseDuck(bool on) { duckTarget = on ? 0.2 : 1.0; }
    void PauseMusic();
    void ResumeMusic();
    bool IsMusicPaused() const { return musicPaused; }
    bool IsMusicPlaying() const;
    void SeekMusicTo(Duration d);
    Duration GetMusicPosition() const;
    Duration GetMusicDuration() const;
    Duration GetTrackDuration(MusicTrack t) const;
    void StartRewindAudio(double seconds);
    void StopRewindAudio();
    std::optional<Error> PrepareGameplayMusic(std::span<const MusicTrack> tracks = {});

    // Analysis.
    void StartAnalysisLoop();
    // An atomic read, so it needs no lock while the analysis task runs.
    bool BeatDetected() const { return beatDetected.load(); }
    double GetBeatPhase() const;
    double GetEstimatedBPM() const;
    int64_t GetBeatCount() const { return beatCount.load(); }
    // The three band getters return 0 when there is no analyzer, so callers need no check.
    double GetBassEnergy() const { return analyzer ? analyzer->GetBassEnergy() : 0; }
    double GetMidEnergy() const { return analyzer ? analyzer->GetMidEnergy() : 0; }
    double GetTrebleEnergy() const { return analyzer ? analyzer->GetTrebleEnergy() : 0; }
    double GetWarmth() const;
    Key GetCurrentKey() const;
    std::pair<int64_t, double> GetTrackAffinity() const;
    std::string GetTrackAffinityLabel() const;
    TrackPeaks GetTrackPeaks(MusicTrack t) const;
    double GetPulseEnergy();
    audioreact::RGB8 GetPulseColor(audioreact::RGB8 c);
    audioreact::RGB8 GetWaveColor(audioreact::RGB8 c, double x, double y);
    void SetScreenDimensions(double w, double h);
    double GetWaveformAmplitude(double x) const;
    std::pair<double, double> GetWaveformData(double x) const;
    double GetWarmthAt(double x) const;
    void GetWaveformSnapshot(std::span<double> amps, std::span<double> warmths, std::span<double> mids);
    void ConsumeWaveformSample();
    // Tells whether the grid pulse has a history attached, which in newManager takes both
    // NativeWaveform and a successful New.
    bool UsesCWaveformBackend() const { return gridPulse && gridPulse->CHistory != nullptr; }
    void SetWaveformTargetHz(int rate);
    double GetLatencyFrames() const;
    uint64_t GetLatencyEpoch() const { return latencyEpoch.load(); }
    double GetScrollFraction() const;
    double GetWaveformTimeSeconds() const;
    double GetSpectrumBandAt(double x, int band);
    // 32 matches the array size GetSpectrum32 returns; 0 without a grid pulse.
    int GetNumBands() const { return gridPulse ? 32 : 0; }
    std::array<float, 32> GetSpectrum32();

    // Sound effects.
    void PlaySound(SoundType t) { TryPlaySound(t); }
    bool TryPlaySound(SoundType t);
    std::vector<SoundType>& DrainRecentSounds(std::vector<SoundType>& into);

    // For tests and benchmarks: one step of the analysis task, and state.
    void analysisUpdateForTesting() { analysisUpdate(); }
    size_t activeVoiceCountForTesting() const { return activeSFX.size(); }
    double musicGainForTesting() const { return sfxMix.musicGain; }
    double foregroundGainForTesting() const { return sfxMix.foregroundGain; }
    double duckMultiplierForTesting() const { return duckMultiplier; }
    bool rewindPlayingForTesting() const { return rewindPlayer != nullptr; }
    MusicTrack currentGameTrackForTesting() const { return currentGameTrack; }
    void setLastGameTrackForTesting(MusicTrack t) { lastGameTrack = t; }
    const sfxTemplateTable& templatesForTesting() const { return sfxTemplates; }
    drovik::audio::Player* musicPlayerForTesting(MusicTrack t, bool looping) const;
    double playerVolumeForTesting(MusicTrack t, bool looping) const;
    void advanceMixForTesting(Duration d) { updateSFXMix(d); }
    void advanceFadesForTesting(double dt) { updateFades(dt); }
    int64_t bytesWrittenAtTrackStartForTesting() const { return bytesWrittenAtTrackStart; }

private:
    // Lets newManager reach the private constructor and fill in members directly; std::make_unique
    // could not, hence the plain new there.
    friend std::unique_ptr<Manager> newManager(std::string, std::string, ManagerOptions);
    Manager() = default;

    using Player = drovik::audio::Player;
    enum class fadeState { out = 1, in = 2 };
    // The player is borrowed, so a fade must not be used after its player is gone:
    // createTrackPlayer erases matching fades and Close clears them all.
    struct playerFade {
        Player* player = nullptr;
        MusicTrack track = 0;
        fadeState state = fadeState::out;
        double multiplier = 1, rate = 1;
    };
    struct sfxDuckSpec {
        int8_t priority = 0;
        double foregroundGain = 0, musicGain = 0;
        Duration hold{0}, release{0};
    };
    struct soundMixSpec {
        uint8_t cooldownGroup = 0;
        int8_t priority = 0;
        double gain = 0, panSpread = 0;
        sfxDuckSpec duck;
    };
    // Assigning a fresh value, as SetEnabled(false) does, forgets all play times and returns both
    // gains to 1.
    struct sfxMixState {
        // Zero cannot be a play time, since ManagerOptions::Now must never return it.
        std::array<int64_t, 11> lastPlayed{};
        uint64_t sequence = 0;
        // Starts below 0, the default priority in sfxDuckSpec.
        int8_t duckPriority = -1;
        double foregroundGain = 1, musicGain = 1;
        Duration duckHold{0}, duckRelease{0};

        bool cooldownAllows(const soundMixSpec& s, int64_t now) const;
        bool triggerDuck(const sfxDuckSpec& d);
        bool updateDuck(Duration elapsed);
    };
    // The slot owns its source and player; an sfxVoice refers back to it by index and borrows the
    // player.
    struct sfxVoicePoolSlot {
        std::shared_ptr<reusablePCMSource> source;
        std::unique_ptr<Player> player;
        bool inUse = false;
    };
    struct sfxVoice {
        Player* player = nullptr;
        int8_t priority = 0;
        double gain = 0;
        uint64_t sequence = 0;
        int poolSlot = -1;
    };

    static std::optional<soundMixSpec> soundMixSpecFor(SoundType t);
    static std::pair<int, bool> chooseSFXAdmission(std::span<const sfxVoice> voices, int8_t priority);
    static void applyStereoPan16(std::span<std::byte> pcm, double pan);

public:
    // The admission rule over voices of the given priorities, oldest first:
    // (victim index or -1, admitted).
    static std::pair<int, bool> chooseSFXAdmissionForTesting(std::span<const int8_t> priorities, int8_t priority);
    static void applyStereoPan16ForTesting(std::span<std::byte> pcm, double pan) { applyStereoPan16(pcm, pan); }

private:

    // Construction and loading.
    std::optional<Error> initContext();
    void loadMusic();
    // Stores the bytes before creating the player, because createTrackPlayer reads them back from
    // the arrays.
    void loadTrack(MusicTrack t, bool looping);
    void createLoopingPlayer(MusicTrack t);
    void createGameTrackPlayer(MusicTrack t);
    // Creates nothing without a context; a looping player also needs initialized to be true.
    void createTrackPlayer(MusicTrack t, bool looping);

    // Music.
    Player* loopingPlayer(MusicTrack t) const;
    Player* gamePlayer(MusicTrack t) const;
    double fadeMultiplier(const Player* p) const;
    double effectiveVolume(const Player* p) const;
    void crossfade(Player* next, MusicTrack t, double outSeconds, double inSeconds);
    void applyActiveStream(Player* p, MusicTrack t);
    void updateFades(double dt);
    void startGameTrack(MusicTrack t);
    MusicTrack selectRandomGameTrack(MusicTrack excluded);
    void closeExternalTrack();
    std::optional<Error> playExternalStream(std::shared_ptr<tamsel::ReadSeeker> src);
    void advanceRotation();
    std::optional<Error> prepareMusicTrack(MusicTrack t);
    std::optional<Error> prepareRewindAudio();
    void playLoopingFromStart(MusicTrack t);
    Player* transportTarget() const;

    // Analysis.
    void analysisUpdate();
    void requestDetectorReset();
    void resetLatencyTrackingAt(Duration d);
    void updateDynamicLatency();
    void preAnalyzeTrack(MusicTrack t, std::span<const std::byte> mp3);
    void seedPeaksForTrack(MusicTrack t);

    // Effects.
    std::optional<Error> prepareSFXVoicePool();
    void closeSFXVoicePool();
    void applySFXVoiceVolumes();
    void removeSFXVoice(size_t i);
    void removeAllSFXVoices();
    void pruneSFXVoices();
    void updateSFXMix(Duration elapsed);

    ManagerOptions opts;
    // Held in GetStartupDevice, SwitchDevice and the last part of Close, which takes it only after
    // StopMusic and the voice clean-up have returned. The mutex is not recursive, so a method
    // holding it must not call another that locks it.
    std::mutex mu;
    std::shared_ptr<drovik::audio::Context> context;
    // SetEnabled writes this and enabledAtomic together; Update tests this one.
    bool enabled = true;
    bool initialized = false;
    std::optional<Error> initError;
    double sfxVolume = 1.0;
    double musicVolume = 0.7;
    std::vector<playerFade> activeFades;
    double duckMultiplier = 1.0, duckTarget = 1.0, duckRate = 6.666666666666667;
    Duration audioBufferSize = std::chrono::milliseconds(200);
    // Indexed by track; 0 holds the external track's player.
    std::array<std::unique_ptr<Player>, trackCount + 1> loopingPlayers, gameTrackPlayers;
    std::array<std::shared_ptr<audioreact::AnalysisStream>, trackCount + 1> loopingStreams, gameTrackStreams;
    // Cleared whenever createTrackPlayer starts, because preparation belongs to the player being
    // replaced.
    std::array<bool, trackCount + 1> preparedMusic{};
    // Views only; the bytes from TrackData must remain valid for as long as decoders read them.
    std::array<std::span<const std::byte>, trackCount + 1> gameTrackData, loopingData;
    MusicTrack currentMusic = 0;
    bool isGameMusicMode = false;
    MusicTrack currentGameTrack = 2;
    MusicTrack lastGameTrack = 0;
    // Streams are built with a raw pointer to it, and Close resets the manager's hold on them
    // before this is destroyed.
    std::unique_ptr<audioreact::Analyzer> analyzer;
    std::unique_ptr<audioreact::GridPulse> gridPulse;
    std::unique_ptr<audioreact::BeatDetector> beatDetector;
    std::unique_ptr<audioreact::KeyDetector> keyDetector;
    // Owned despite being a plain pointer: Close destroys its handle and ~Manager deletes it. The
    // analyzer and grid pulse borrow it.
    audioreact::CWaveformHistory* waveform = nullptr;
    int64_t bytesWrittenAtTrackStart = 0;
    MusicTrack cachedPlayerTrack = 0;
    Player* cachedPlayer = nullptr;
    std::array<std::optional<TrackPeaks>, trackCount + 1> trackPeaks;
    // Borrowed from a stream slot, so createTrackPlayer nulls it when it resets that slot's
    // stream.
    audioreact::AnalysisStream* activeStream = nullptr;
    std::shared_ptr<audioreact::AnalysisStream> externalActiveStream;
    std::vector<std::byte> externalData;
    // Non-null means rewind audio is playing. Not an owner: Close drops preparedRewindPlayer and
    // then only nulls this.
    Player* rewindPlayer = nullptr;
    std::unique_ptr<Player> preparedRewindPlayer;
    std::shared_ptr<reusablePCMSource> rewindSource;
    std::shared_ptr<audioreact::AnalysisStream> rewindStream;
    // Borrowed players; createTrackPlayer erases one before destroying it.
    std::vector<Player*> rewindPaused;
    int64_t twbBeforeRewind = 0;
    std::optional<pcgDXSM> musicRNG;
    bool externalTrackControl = false;
    std::string deviceID, deviceName;
    bool musicPaused = false;
    std::array<std::optional<Duration>, trackCount + 1> trackDurations;
    int waveformTargetHz = 0;
    std::atomic<uint64_t> latencyEpoch{0};
    double lastSteadyVol = 0;
    MusicTrack lastSteadyVolTrack = 0;
    std::atomic<uint64_t> lastSnapshotScrollFrac{0};
    std::unique_ptr<platformwait::Periodic> analysisClock;
    // A jthread joins on destruction as well, but Close does it earlier, before players and
    // streams are freed.
    std::jthread analysisTask;
    std::atomic<bool> enabledAtomic{true};
    std::atomic<bool> beatDetected{false};
    std::atomic<uint64_t> beatPhaseBits{0}, beatBPMBits{0};
    std::atomic<int64_t> beatCount{0};
    std::atomic<bool> beatResetPending{false}, keyResetPending{false};
    std::atomic<uint32_t> currentKey{0};
    Key lastPublishedKey;
    // newManager reserves 64 entries here, 16 in activeSFX and 4 in activeFades, so small counts
    // grow without allocating.
    std::vector<SoundType> recentSounds;
    std::vector<sfxVoice> activeSFX;
    std::vector<sfxVoicePoolSlot> sfxVoicePool;
    std::shared_ptr<std::vector<std::byte>> sfxPCMArena;
    sfxTemplateTable sfxTemplates;
    sfxMixState sfxMix;
    // Makes Close do its work once only and tells ~Manager whether it still has to.
    bool closed = false;
};

}  // namespace hw::audio
