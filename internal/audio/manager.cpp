/*
 * Builds, loads and shuts down the audio manager and applies its volume, buffer and enable
 * settings. Construction attaches the waveform history to the analysis objects, opens the context,
 * prepares effect voices and templates, and only then loads the tracks. A track's bytes are
 * pre-analysed, decoded, wrapped in an analysis stream and handed to a player; looping tracks get
 * an endless loop around that stream. Several members point at players and streams without owning
 * them, so replacing or closing one also clears those pointers.
 */
#include "internal/audio/manager.hpp"

#include <cmath>

#include "fork/drovik/audio/loop.hpp"
#include "fork/drovik/audio/mp3/mp3.hpp"
#include "internal/core/assets.hpp"
#include "internal/core/format.hpp"
#include "internal/core/log.hpp"

namespace hw::audio {

namespace {

constexpr std::string_view artist = "Halcyonwarde musicgen";

constexpr TrackInfo trackTable[trackCount] = {
    {1, "Neon Ramparts", artist, "Menu & Stage Select"},
    {2, "Neon Bastion", artist, "Gameplay"},
    {3, "Neon Voice", artist, "Gameplay"},
    {4, "Neon Hero", artist, "Gameplay"},
    {5, "Neon Struggle", artist, "Gameplay"},
    {6, "Lockstep", artist, "Gameplay"},
    {7, "Sandglass Empire", artist, "Gameplay"},
    {8, "Velvet Feint", artist, "Gameplay"},
    {9, "Encore Protocol", artist, "Gameplay"},
    {10, "Circuit Siege", artist, "Boss Battles"},
    {11, "Uncertainty", artist, "Boss Battles"},
    {12, "Won't Fade Out", artist, "Final Boss"},
    {13, "Neon Dream", artist, "Victory Screen"},
    {14, "Dreamlight", artist, "Victory Screen"},
    {15, "Certainty", artist, "Victory Screen"},
    {16, "Pixel Ashes", artist, "Defeat Screen"},
    {17, "Neon Lines Hold the Night", artist, "Credits"},
};

// Indexed directly by track number, with a blank slot 0; trackTable starts at track 1, so track 12
// is assetPaths[12] but trackTable[11].
constexpr std::string_view assetPaths[trackCount + 1] = {
    "",
    "music/01_neon_ramparts.mp3",
    "music/02_neon_bastion.mp3",
    "music/03_neon_voice.mp3",
    "music/04_neon_hero.mp3",
    "music/05_neon_struggle.mp3",
    "music/06_lockstep.mp3",
    "music/07_sandglass_empire.mp3",
    "music/08_velvet_feint.mp3",
    "music/09_encore_protocol.mp3",
    "music/10_circuit_siege.mp3",
    "music/11_uncertainty.mp3",
    "music/12_wont_fade_out.mp3",
    "music/13_neon_dream.mp3",
    "music/14_dreamlight.mp3",
    "music/15_certainty.mp3",
    "music/16_pixel_ashes.mp3",
    "music/17_neon_lines_hold_the_night.mp3",
};

// Returns a view, not a copy. The manager keeps it, so the bytes must outlive every player that
// reads them.
std::span<const std::byte> embeddedTrack(MusicTrack t) {
    if (t < 1 || t > trackCount) return {};
    auto b = assets::Get(assetPaths[t]);
    return std::as_bytes(b);
}

// The added nanosecond keeps a clock reading of 0 from being returned as 0, the value
// ManagerOptions rules out.
int64_t steadyNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
               .count() +
           1;
}

}  // namespace

std::span<const TrackInfo> Tracks() { return trackTable; }
std::string_view trackAssetPath(MusicTrack t) { return t >= 1 && t <= trackCount ? assetPaths[t] : ""; }
bool isGameTrack(MusicTrack t) { return t >= 2 && t <= 9; }
bool isBossTrack(MusicTrack t) { return t >= 10 && t <= 12; }

std::unique_ptr<Manager> NewManagerWithDevice(std::string deviceID, std::string deviceName) {
    return newManager(std::move(deviceID), std::move(deviceName), {});
}

// Returns a manager even on failure; callers tell by IsInitialized and GetInitError. Options left
// empty get the real implementations.
std::unique_ptr<Manager> newManager(std::string deviceID, std::string deviceName, ManagerOptions opts) {
    if (!opts.TrackData) opts.TrackData = embeddedTrack;
    if (!opts.NewContext)
        opts.NewContext = [](int rate, const std::string& dev) { return drovik::audio::NewContextWithDevice(rate, dev); };
    if (!opts.Now) opts.Now = steadyNow;
    std::unique_ptr<Manager> m(new Manager());
    m->opts = std::move(opts);
    m->deviceID = std::move(deviceID);
    m->deviceName = std::move(deviceName);
    m->analyzer = std::make_unique<audioreact::Analyzer>();
    m->beatDetector = std::make_unique<audioreact::BeatDetector>();
    m->beatDetector->beatPeriod = 0.5;
    m->keyDetector = std::make_unique<audioreact::KeyDetector>(audioreact::NewKeyDetector());
    m->gridPulse = std::make_unique<audioreact::GridPulse>();
    m->recentSounds.reserve(64);
    m->activeSFX.reserve(16);
    m->activeFades.reserve(4);
    // Room for both players of all 17 tracks and one more: 17 * 2 + 1 = 35.
    m->rewindPaused.reserve(trackCount * 2 + 1);

    if (m->opts.NativeWaveform) m->waveform = audioreact::CWaveformHistory::New();
    if (m->waveform != nullptr) {
        m->gridPulse->CHistory = m->waveform;
        m->analyzer->CHistory = m->waveform;
    }
    std::string_view backend = audioreact::BackendName(m->waveform);

    if (auto e = m->initContext()) {
        log::Printf("[AUDIO] NewManager: failed to initialize audio context: %v", e->Message());
        m->initError = *e;
        return m;
    }
    // Set before the voices and templates are prepared, and taken back if either fails. Looping
    // players are created only while it is true, so loadMusic has to come after it.
    m->initialized = true;
    if (auto e = m->prepareSFXVoicePool()) {
        log::Printf("[AUDIO] NewManager: failed to prewarm SFX voices: %v", e->Message());
        m->initError = *e;
        m->initialized = false;
        return m;
    }
    if (auto r = m->sfxTemplates.prepare(); !r) {
        log::Printf("[AUDIO] NewManager: failed to prepare SFX templates: %v", r.error().Message());
        // The voice pool was prepared just before, so it is closed here; no tracks are loaded yet.
        m->closeSFXVoicePool();
        m->initError = r.error();
        m->initialized = false;
        return m;
    }
    log::Printf("[AUDIO] NewManager: created manager with analyzer=%v, gridPulse=%v, analysis_backend=%s",
                m->analyzer != nullptr, m->gridPulse != nullptr, backend);
    m->loadMusic();
    return m;
}

Manager::~Manager() {
    // Close must run before the wrapper is deleted, as it joins the analysis task and calls
    // waveform->Destroy.
    if (!closed) Close();
    delete waveform;
}

std::optional<Error> Manager::initContext() {
    // A context factory that throws a std::exception becomes an ordinary error, and so does one
    // that returns null.
    try {
        context = opts.NewContext(48000, deviceID);
    } catch (const std::exception& e) {
        context.reset();
        return Error(Sprintf("audio context panic: %v", std::string(e.what())));
    }
    if (!context) return Error("failed to create audio context");
    return std::nullopt;
}

void Manager::loadMusic() {
    loadTrack(1, true);
    for (MusicTrack t = 2; t <= 9; ++t) loadTrack(t, false);
    for (MusicTrack t = 10; t <= 17; ++t) loadTrack(t, true);
    for (MusicTrack t = 1; t <= trackCount; ++t) {
        auto data = isGameTrack(t) ? gameTrackData[size_t(t)] : loopingData[size_t(t)];
        if (data.empty()) continue;
        auto s = drovik::audio::mp3::DecodeWithoutResampling(std::make_shared<tamsel::mux::BytesReader>(data));
        if (!s) continue;
        // 192000 is the bytes per second of 16-bit stereo at 48 kHz: 48000 * 2 * 2. A length of
        // 11,520,000 bytes gives 60,000,000,000 ns, one minute.
        trackDurations[size_t(t)] = Duration((*s)->Length() * 1000000000 / 192000);
    }
}

void Manager::loadTrack(MusicTrack t, bool looping) {
    auto data = opts.TrackData(t);
    if (looping)
        log::Printf("[AUDIO] loadLoopingMusic: track=%v, dataLen=%d, analyzer=%v", int64_t(t), int64_t(data.size()),
                    analyzer != nullptr);
    if (data.empty()) return;
    (looping ? loopingData : gameTrackData)[size_t(t)] = data;
    preAnalyzeTrack(t, data);
    createTrackPlayer(t, looping);
}

void Manager::createLoopingPlayer(MusicTrack t) { createTrackPlayer(t, true); }
void Manager::createGameTrackPlayer(MusicTrack t) { createTrackPlayer(t, false); }

// A failed decode or player creation leaves both slots empty, since the old player and stream are
// dropped first.
void Manager::createTrackPlayer(MusicTrack t, bool looping) {
    const size_t i = size_t(t);
    preparedMusic[i] = false;
    auto data = looping ? loopingData[i] : gameTrackData[i];
    if (data.empty() || !context) return;
    if (looping && !initialized) return;
    auto& players = looping ? loopingPlayers : gameTrackPlayers;
    auto& streams = looping ? loopingStreams : gameTrackStreams;
    if (players[i]) {
        Player* old = players[i].get();
        old->Pause();
        (void)old->Close();
        // cachedPlayer, the fades and the rewind list hold raw pointers to the old player and
        // would dangle after the reset below.
        if (cachedPlayer == old) cachedPlayer = nullptr;
        std::erase_if(activeFades, [&](const playerFade& f) { return f.player == old; });
        std::erase(rewindPaused, old);
        players[i].reset();
    }
    if (streams[i]) {
        if (activeStream == streams[i].get()) activeStream = nullptr;
        streams[i].reset();
    }
    auto decoded = drovik::audio::mp3::DecodeWithoutResampling(std::make_shared<tamsel::mux::BytesReader>(data));
    if (!decoded) {
        if (looping) log::Printf("[AUDIO] createLoopingPlayer: failed to decode mp3: %v", decoded.error().Message());
        return;
    }
    auto stream = std::make_shared<audioreact::AnalysisStream>(*decoded, analyzer.get(), true);
    if (looping) log::Printf("[AUDIO] createLoopingPlayer: wrapped stream for track %v", int64_t(t));
    std::shared_ptr<tamsel::Reader> src = stream;
    // The loop goes outside the analysis stream, so repeated passes are read through it too;
    // Length is the decoded size in bytes at which it wraps.
    if (looping) src = drovik::audio::NewInfiniteLoop(stream, (*decoded)->Length());
    Player p = context->NewPlayer(src);
    if (!p) {
        if (looping) log::Printf("[AUDIO] createLoopingPlayer: failed to create player: %v", "no player");
        return;
    }
    p.SetBufferSize(audioBufferSize);
    p.SetReusable(true);
    players[i] = std::make_unique<Player>(std::move(p));
    streams[i] = std::move(stream);
}

std::pair<std::string, std::string> Manager::GetStartupDevice() {
    std::lock_guard l(mu);
    return {deviceID, deviceName};
}

std::optional<Error> Manager::SwitchDevice(std::string_view id, std::string_view name) {
    std::lock_guard l(mu);
    // The choice is only logged; deviceID keeps naming the device the context was opened with.
    log::Printf("[AUDIO] SwitchDevice: user selected %q (%s) - will apply on restart", std::string(id), std::string(name));
    return std::nullopt;
}

void Manager::SetSFXVolume(double v) {
    // Clamps to 0..1: 1.7 becomes 1, -0.2 becomes 0, and NaN becomes 0 because fmax returns its
    // other argument.
    sfxVolume = std::fmin(1.0, std::fmax(0.0, v));
    applySFXVoiceVolumes();
}

void Manager::SetMusicVolume(double v) {
    musicVolume = std::fmin(1.0, std::fmax(0.0, v));
    // With currentMusic at 0 only the stored volume changes. The loop below starts at index 0 to
    // include the external track.
    if (currentMusic == 0) return;
    for (size_t i = 0; i <= size_t(trackCount); ++i) {
        if (loopingPlayers[i]) loopingPlayers[i]->SetVolume(effectiveVolume(loopingPlayers[i].get()));
        if (gameTrackPlayers[i]) gameTrackPlayers[i]->SetVolume(effectiveVolume(gameTrackPlayers[i].get()));
    }
}

void Manager::SetEnabled(bool on) {
    enabled = on;
    enabledAtomic.store(on);
    // Turning audio off drops running music and voices and restores the mix to its defaults;
    // turning it on again restarts nothing.
    if (!on) {
        StopMusic();
        removeAllSFXVoices();
        sfxMix = sfxMixState{};
    }
}

void Manager::SetAudioBufferSize(Duration d) {
    // A zero or negative duration selects 200 ms. The stored value also serves players created
    // later by createTrackPlayer.
    if (d <= Duration(0)) d = std::chrono::milliseconds(200);
    audioBufferSize = d;
    for (size_t i = 0; i <= size_t(trackCount); ++i) {
        if (loopingPlayers[i]) loopingPlayers[i]->SetBufferSize(d);
        if (gameTrackPlayers[i]) gameTrackPlayers[i]->SetBufferSize(d);
    }
    if (preparedRewindPlayer) preparedRewindPlayer->SetBufferSize(d);
}

void Manager::Update() {
    if (!enabled) return;
    // Time is counted in calls, not measured: both steps stand for one sixtieth of a second,
    // 16,666,666 ns, so calling at another rate changes how fast fades and ducking run.
    updateSFXMix(Duration(16666666));
    updateFades(1.0 / 60);
    updateDynamicLatency();
    advanceRotation();
}

void Manager::Close() {
    if (closed) return;
    closed = true;
    if (analysisClock) {
        // The analysis task has to end before the players, streams and waveform go away, so its
        // clock is stopped and the thread joined first.
        analysisClock->Stop();
        if (analysisTask.joinable()) analysisTask.join();
        analysisClock->Stop();
        analysisClock.reset();
    }
    StopMusic();
    removeAllSFXVoices();
    closeSFXVoicePool();
    std::lock_guard l(mu);
    for (size_t i = 0; i <= size_t(trackCount); ++i) {
        for (auto* players : {&loopingPlayers, &gameTrackPlayers}) {
            if (auto& p = (*players)[i]) {
                p->Pause();
                (void)p->Close();
                p.reset();
            }
        }
        loopingStreams[i].reset();
        gameTrackStreams[i].reset();
    }
    activeStream = nullptr;
    externalActiveStream.reset();
    // cachedPlayer, the fades and the rewind list may point at players that were just destroyed.
    cachedPlayer = nullptr;
    activeFades.clear();
    rewindPaused.clear();
    if (preparedRewindPlayer) {
        preparedRewindPlayer->Pause();
        (void)preparedRewindPlayer->Close();
        preparedRewindPlayer.reset();
    }
    rewindPlayer = nullptr;
    rewindStream.reset();
    rewindSource.reset();
    // Only the handle goes here; the wrapper stays until the destructor because gridPulse and
    // analyzer still point at it.
    if (waveform != nullptr) waveform->Destroy();
}

drovik::audio::Player* Manager::musicPlayerForTesting(MusicTrack t, bool looping) const {
    return looping ? loopingPlayer(t) : gamePlayer(t);
}

double Manager::playerVolumeForTesting(MusicTrack t, bool looping) const {
    Player* p = musicPlayerForTesting(t, looping);
    // -1 marks a missing player, as a real volume can be 0.
    return p ? p->Volume() : -1;
}

}  // namespace hw::audio
