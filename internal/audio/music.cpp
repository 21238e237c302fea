// Which music plays and how it moves: modes and the game-music rotation,
// crossfades, the pause duck, transport, rewind audio and the preparation
// that keeps gameplay allocation-free.

#include <algorithm>
#include <cmath>

#include "fork/drovik/audio/mp3/mp3.hpp"
#include "internal/audio/manager.hpp"
#include "internal/core/format.hpp"

namespace hw::audio {

namespace {
bool playing(const drovik::audio::Player* p) { return p != nullptr && p->IsPlaying(); }
// Size in bytes of the buffer behind rewindSource, and so the ceiling on how much reversed audio
// one rewind can hold.
constexpr int64_t rewindBytes = 1920000;
}  // namespace

// Advances the 128-bit state first and then scrambles its new value into 64 bits. Forcing the low
// half odd keeps the last multiplication reversible, so it loses nothing of h.
uint64_t pcgDXSM::Next() {
    const unsigned __int128 mul = (unsigned __int128)(0x2360ED051FC65DA4ULL) << 64 | 0x4385DF649FCCF645ULL;
    const unsigned __int128 inc = (unsigned __int128)(0x5851F42D4C957F2DULL) << 64 | 0x14057B7EF767814FULL;
    state = state * mul + inc;
    uint64_t h = uint64_t(state >> 64), lo = uint64_t(state);
    h ^= h >> 32;
    h *= 0xDA942042E4DD58B5ULL;
    h ^= h >> 48;
    return h * (lo | 1);
}

// Gives a borrowed pointer, or null for a number out of range or a player not created. The upper
// bound is inclusive because the arrays are indexed by track number, from 0 to trackCount.
drovik::audio::Player* Manager::loopingPlayer(MusicTrack t) const {
    return t >= 0 && t <= trackCount ? loopingPlayers[size_t(t)].get() : nullptr;
}
drovik::audio::Player* Manager::gamePlayer(MusicTrack t) const {
    return t >= 0 && t <= trackCount ? gameTrackPlayers[size_t(t)].get() : nullptr;
}

// A player without a fade entry counts as fully faded in, which is how updateFades recognises a
// steady player.
double Manager::fadeMultiplier(const Player* p) const {
    for (const auto& f : activeFades)
        if (f.player == p) return f.multiplier;
    return 1;
}

double Manager::effectiveVolume(const Player* p) const {
    return musicVolume * fadeMultiplier(p) * duckMultiplier * sfxMix.musicGain;
}

// Points activeStream at the stream that feeds this player; StartRewindAudio takes its reversed
// audio from there. It is a borrowed pointer, so whatever frees a stream must clear it first.
void Manager::applyActiveStream(Player* p, MusicTrack t) {
    if (p != nullptr && p == loopingPlayer(t))
        activeStream = loopingStreams[size_t(t)].get();
    else if (p != nullptr && p == gamePlayer(t))
        activeStream = gameTrackStreams[size_t(t)].get();
    else
        activeStream = nullptr;
}

// Starts the fade of the current track to silence and of next to full volume; updateFades carries
// both out. The caller chooses where next starts, since it plays on from its present position.
// Rates are per second, so 0.8 seconds gives 1.25, and both durations must be above zero.
void Manager::crossfade(Player* next, MusicTrack t, double outSeconds, double inSeconds) {
    // Tracks still fading out from an earlier crossfade are paused at once. Clearing the list
    // alone would leave them playing with nothing to finish their fade.
    for (auto& f : activeFades)
        if (f.state == fadeState::out) f.player->Pause();
    activeFades.clear();
    if (currentMusic != 0) {
        Player* old = playing(loopingPlayer(currentMusic)) ? loopingPlayer(currentMusic)
                      : playing(gamePlayer(currentMusic))  ? gamePlayer(currentMusic)
                                                           : nullptr;
        // If the player being faded in is already the current one, it gets no fade-out entry,
        // which would otherwise compete with its fade-in.
        if (old != nullptr && old != next) activeFades.push_back({old, currentMusic, fadeState::out, 1, 1 / outSeconds});
    }
    if (next != nullptr) {
        next->SetVolume(0);
        next->Play();
        applyActiveStream(next, t);
        activeFades.push_back({next, t, fadeState::in, 0, 1 / inSeconds});
    }
    currentMusic = t;
}

// Leaves isGameMusicMode and currentGameTrack as they are, so StopBossMusic can find the
// interrupted game track again.
void Manager::PlayBossMusic(MusicTrack t) {
    if (!enabled || !context) return;
    if (t == currentMusic && playing(loopingPlayer(t))) return;
    Player* p = loopingPlayer(t);
    if (p == nullptr) return;
    (void)p->SetPosition(Duration(0));
    crossfade(p, t, 1, 1);
    resetLatencyTrackingAt(Duration(0));
}

void Manager::StopBossMusic() {
    if (!enabled || !context) return;
    if (isGameMusicMode && gamePlayer(currentGameTrack) != nullptr) {
        // There is no seek here: the game track was paused when its fade-out ended, so it resumes
        // from that point.
        crossfade(gamePlayer(currentGameTrack), currentGameTrack, 1, 1);
        return;
    }
    for (MusicTrack t = 10; t <= 12; ++t)
        if (playing(loopingPlayer(t))) loopingPlayer(t)->Pause();
    currentMusic = 0;
}

void Manager::PlayVictoryMusic(MusicTrack t) {
    if (!enabled || !context) return;
    Player* p = loopingPlayer(t);
    if (p == nullptr) return;
    (void)p->SetPosition(Duration(0));
    crossfade(p, t, 0.8, 0.8);
    // Leaving game mode stops advanceRotation from taking the silenced game track for one that has
    // ended. currentGameTrack is kept so that StopVictoryMusic can return to it.
    isGameMusicMode = false;
    resetLatencyTrackingAt(Duration(0));
}

void Manager::StopVictoryMusic() {
    if (!enabled || !context || currentGameTrack == 0) return;
    if (Player* p = gamePlayer(currentGameTrack)) {
        crossfade(p, currentGameTrack, 0.5, 0.5);
        isGameMusicMode = true;
    }
}

// Track 16 takes the victory path, so StopVictoryMusic ends it too.
void Manager::PlayDefeatMusic() { PlayVictoryMusic(16); }

// Moves the pause duck and the fades by dt seconds, then keeps the steady track's volume up to
// date. The clamps keep a long frame from overshooting: a one-second fade drops by 0.016 in 16 ms
// and stops at 0.
void Manager::updateFades(double dt) {
    if (duckMultiplier < duckTarget)
        duckMultiplier = std::fmin(duckTarget, duckMultiplier + duckRate * dt);
    else if (duckMultiplier > duckTarget)
        duckMultiplier = std::fmax(duckTarget, duckMultiplier - duckRate * dt);

    for (size_t i = 0; i < activeFades.size();) {
        auto& f = activeFades[i];
        if (f.state == fadeState::out) {
            f.multiplier = std::fmax(0.0, f.multiplier - f.rate * dt);
            if (f.multiplier <= 0) {
                f.player->Pause();
                activeFades.erase(activeFades.begin() + ptrdiff_t(i));
                continue;
            }
        } else {
            f.multiplier = std::fmin(1.0, f.multiplier + f.rate * dt);
            if (f.multiplier >= 1) {
                // The finished entry goes without a last SetVolume. From here the track counts as
                // steady, and the code after the loop handles its volume.
                activeFades.erase(activeFades.begin() + ptrdiff_t(i));
                continue;
            }
        }
        f.player->SetVolume(effectiveVolume(f.player));
        ++i;
    }

    if (currentMusic == 0) return;
    const double a = sfxMix.musicGain * duckMultiplier * musicVolume;
    // Skips the player call while neither the track nor the volume has changed noticeably. Track 0
    // has already returned above, so a lastSteadyVolTrack of 0 never matches and always forces a
    // fresh volume.
    if (currentMusic == lastSteadyVolTrack && std::fabs(a - lastSteadyVol) < 0.0001) return;
    bool applied = false;
    for (Player* p : {loopingPlayer(currentMusic), gamePlayer(currentMusic)}) {
        if (playing(p) && fadeMultiplier(p) == 1) {
            p->SetVolume(a);
            applied = true;
        }
    }
    // Remembered only when a player really took the volume, so a newly started track that is still
    // fading in is tried again on later updates.
    if (applied) lastSteadyVol = a, lastSteadyVolTrack = currentMusic;
}

void Manager::PauseMusic() {
    if (!enabled) return;
    if (playing(gamePlayer(currentGameTrack))) gamePlayer(currentGameTrack)->Pause();
    if (playing(loopingPlayer(currentMusic))) loopingPlayer(currentMusic)->Pause();
    // This flag tells a paused track from one that has ended: advanceRotation waits while it is
    // set, and transportTarget still finds the silent player for position and seeking.
    musicPaused = true;
}

void Manager::ResumeMusic() {
    if (!enabled || !musicPaused) return;
    if (Player* g = gamePlayer(currentMusic); g != nullptr && !g->IsPlaying()) {
        g->SetVolume(musicVolume);
        g->Play();
    } else if (Player* l = loopingPlayer(currentMusic); l != nullptr && !l->IsPlaying()) {
        l->SetVolume(musicVolume);
        l->Play();
    }
    musicPaused = false;
}

bool Manager::IsMusicPlaying() const {
    if (!enabled) return false;
    return playing(gamePlayer(currentGameTrack)) || playing(loopingPlayer(currentMusic));
}

// Prefers the game player over the looping one for the same track number. A silent player
// qualifies only while the music is paused, so position and seek ignore tracks that have ended.
drovik::audio::Player* Manager::transportTarget() const {
    Player* g = gamePlayer(currentMusic);
    if (g != nullptr && (g->IsPlaying() || musicPaused)) return g;
    Player* l = loopingPlayer(currentMusic);
    if (l != nullptr && (l->IsPlaying() || musicPaused)) return l;
    return nullptr;
}

Duration Manager::GetMusicPosition() const {
    if (!enabled || rewindPlayer != nullptr) return Duration(0);
    Player* p = transportTarget();
    if (p == nullptr) return Duration(0);
    // A looping player counts on across its loops: the position is within the track.
    const Duration d = GetMusicDuration();
    // A 60-second loop whose player reports 130 seconds is at second 10. Game players are not
    // wrapped.
    if (p == loopingPlayer(currentMusic) && d > Duration(0)) return p->Position() % d;
    return p->Position();
}

void Manager::SeekMusicTo(Duration d) {
    if (!enabled || rewindPlayer != nullptr) return;
    Player* p = transportTarget();
    if (p == nullptr) return;
    (void)p->SetPosition(d);
    resetLatencyTrackingAt(d);
    cachedPlayer = nullptr;
}

Duration Manager::GetMusicDuration() const { return GetTrackDuration(currentMusic); }

// Built-in tracks only: none and the external track (0) have no stored length.
Duration Manager::GetTrackDuration(MusicTrack t) const {
    if (t <= 0 || t > trackCount || !trackDurations[size_t(t)]) return Duration(0);
    return *trackDurations[size_t(t)];
}

// Does nothing once the player exists, and it is stored only after every step has worked, so a
// failed attempt can be repeated. Capture is suppressed during the silent start so that the
// analyser does not take it for music.
std::optional<Error> Manager::prepareRewindAudio() {
    if (preparedRewindPlayer) return std::nullopt;
    if (!rewindSource) rewindSource = std::make_shared<reusablePCMSource>(size_t(rewindBytes));
    rewindStream = std::make_shared<audioreact::AnalysisStream>(rewindSource, analyzer.get(), false);
    rewindStream->SuppressCapture(true);
    Player p = context->NewPlayer(rewindStream);
    if (!p) return Error("audio: cannot create the rewind player");
    p.SetBufferSize(audioBufferSize);
    p.SetReusable(true);
    p.SetVolume(0);
    p.Play();
    p.Pause();
    (void)rewindSource->beginWrite();
    rewindSource->endWrite(0);
    if (auto r = p.SetPosition(Duration(0)); !r) {
        (void)p.Close();
        return r.error();
    }
    // From now on the analyser hears the reversed music like any music.
    rewindStream->SuppressCapture(false);
    preparedRewindPlayer = std::make_unique<Player>(std::move(p));
    return std::nullopt;
}

// Fills the buffer with reversed audio from the active stream, then pauses all music and plays the
// buffer instead. With no history to reverse it returns before touching any player, and the music
// simply goes on.
void Manager::StartRewindAudio(double seconds) {
    if (!enabled || !context || activeStream == nullptr || rewindPlayer != nullptr) return;
    if (!preparedRewindPlayer && prepareRewindAudio()) return;
    auto buf = rewindSource->beginWrite();
    int64_t n = int64_t(activeStream->ReversedPCMInto(buf, seconds));
    rewindSource->endWrite(n);
    if (n == 0) return;
    twbBeforeRewind = analyzer ? analyzer->TotalBytesWritten() : 0;
    activeFades.clear();
    rewindPaused.clear();
    for (size_t i = 0; i <= size_t(trackCount); ++i) {
        for (auto* players : {&loopingPlayers, &gameTrackPlayers}) {
            Player* p = (*players)[i].get();
            if (playing(p)) {
                p->Pause();
                // Only players that were sounding are listed, so StopRewindAudio does not wake
                // tracks that were already silent.
                rewindPaused.push_back(p);
            }
        }
    }
    Player* rp = preparedRewindPlayer.get();
    if (!rp->SetPosition(Duration(0))) return;
    rp->SetVolume(musicVolume);
    rp->Play();
    rewindPlayer = rp;
}

// Restarts the listed players even if the rewind player never began. Calling it twice is harmless,
// because the list and the byte mark are cleared on the way.
void Manager::StopRewindAudio() {
    if (rewindPlayer != nullptr) {
        rewindPlayer->Pause();
        rewindPlayer = nullptr;
    }
    for (Player* p : rewindPaused) p->Play();
    rewindPaused.clear();
    if (analyzer && twbBeforeRewind > 0) {
        // The analyser also counted the reversed audio, which is no progress in the track. If the
        // count went from 1000000 to 1192000, the track start moves up by 192000 and the distance
        // from it is the same as before the rewind.
        int64_t k = analyzer->TotalBytesWritten() - twbBeforeRewind;
        bytesWrittenAtTrackStart += k;
        if (waveform != nullptr) waveform->SetBytesAtTrackStart(waveform->BytesAtTrackStart() + k);
        twbBeforeRewind = 0;
    }
    cachedPlayer = nullptr;
}

// Prepares tracks 2 to 9, then the requested ones, then rewind audio, and stops at the first
// error. Tracks done before the error stay marked as prepared, so another call resumes with the
// rest.
std::optional<Error> Manager::PrepareGameplayMusic(std::span<const MusicTrack> tracks) {
    if (!initialized || !context) return std::nullopt;
    if (activeFades.capacity() < 4) activeFades.reserve(4);
    if (rewindPaused.capacity() < size_t(trackCount) * 2 + 1) rewindPaused.reserve(size_t(trackCount) * 2 + 1);
    std::optional<Error> first;
    for (MusicTrack t = 2; t <= 9 && !first; ++t) first = prepareMusicTrack(t);
    for (MusicTrack t : tracks) {
        if (first) break;
        first = prepareMusicTrack(t);
    }
    if (first) return first;
    return prepareRewindAudio();
}

// Runs a silent start and stop on an idle player and puts back its position and volume. A track
// that is already playing only has its history prepared, so it is not interrupted.
std::optional<Error> Manager::prepareMusicTrack(MusicTrack t) {
    if (t <= 0 || t > trackCount || preparedMusic[size_t(t)]) return std::nullopt;
    Player* p = gamePlayer(t);
    audioreact::AnalysisStream* s = gameTrackStreams[size_t(t)].get();
    if (p == nullptr) p = loopingPlayer(t), s = loopingStreams[size_t(t)].get();
    if (p == nullptr || s == nullptr) return Errorf("audio: cannot prepare missing music track %v", int64_t(t));
    s->PrepareHistory();
    if (!p->IsPlaying()) {
        double vol = p->Volume();
        Duration pos = p->Position();
        s->SuppressCapture(true);
        p->SetVolume(0);
        p->Play();
        p->Pause();
        auto r = p->SetPosition(pos);
        // A track that already played to its end cannot be put back there;
        // it is prepared at its start instead.
        if (!r && r.error().Is(tamsel::mux::ErrEOF())) r = p->SetPosition(Duration(0));
        // Volume and capture are restored before the error is examined, so a failed seek does not
        // leave the track muted or unheard by the analyser.
        p->SetVolume(vol);
        s->SuppressCapture(false);
        if (!r) return r.error();
    }
    preparedMusic[size_t(t)] = true;
    return std::nullopt;
}

void Manager::startGameTrack(MusicTrack t) {
    Player* p = gamePlayer(t);
    if (p == nullptr) {
        createGameTrackPlayer(t);
        p = gamePlayer(t);
    }
    if (p != nullptr) {
        p->Pause();
        // The history is emptied while the player is paused, so a later rewind cannot reach into
        // the previous run of this track.
        gameTrackStreams[size_t(t)]->ResetHistory();
        if (!p->SetPosition(Duration(0))) return;
        p->SetVolume(musicVolume);
        p->Play();
        applyActiveStream(p, t);
        currentMusic = t;
        resetLatencyTrackingAt(Duration(0));
    }
    requestDetectorReset();
}

// Picks evenly among tracks 2 to 9 without the excluded one. Excluding 5 leaves 2, 3, 4, 6, 7, 8
// and 9, so index 3 gives track 6. An excluded value outside that range leaves all eight.
MusicTrack Manager::selectRandomGameTrack(MusicTrack excluded) {
    std::array<MusicTrack, 8> c{};
    uint64_t n = 0;
    for (MusicTrack t = 2; t <= 9; ++t)
        if (t != excluded) c[n++] = t;
    if (n == 0)
        for (MusicTrack t = 2; t <= 9; ++t) c[n++] = t;
    auto next = [&] { return musicRNG ? musicRNG->Next() : processRandom64(); };
    uint64_t idx;
    // With a power of two, masking the low bits is already even, as with all eight candidates.
    if ((n & (n - 1)) == 0) {
        idx = next() & (n - 1);
    } else {
        unsigned __int128 m = (unsigned __int128)next() * n;
        uint64_t lo = uint64_t(m);
        if (lo < n) {
            // The high half of the product is the index, and draws with a small low half are
            // rejected because they would favour some tracks. For n = 7 the threshold is 2^64 mod
            // 7 = 2, so a redraw is very rare.
            uint64_t threshold = (0 - n) % n;
            while (lo < threshold) {
                m = (unsigned __int128)next() * n;
                lo = uint64_t(m);
            }
        }
        idx = uint64_t(m >> 64);
    }
    return c[idx];
}

// A non-zero seed makes the track choices repeatable, and zero goes back to process randomness.
// Seed 1 gives a high half of 1 and a low half of 10.
void Manager::SetGameMusicSeed(int64_t seed) {
    if (seed == 0) {
        musicRNG.reset();
        return;
    }
    pcgDXSM g;
    uint64_t hi = uint64_t(seed), lo = uint64_t(seed >> 1) | 0xA;
    g.state = (unsigned __int128)hi << 64 | lo;
    musicRNG = g;
}

void Manager::playLoopingFromStart(MusicTrack t) {
    Player* p = loopingPlayer(t);
    if (p == nullptr) return;
    p->SetVolume(musicVolume);
    (void)p->SetPosition(Duration(0));
    p->Play();
    applyActiveStream(p, t);
    currentMusic = t;
    isGameMusicMode = false;
    resetLatencyTrackingAt(Duration(0));
}

void Manager::PlayMusic(MusicTrack t) {
    if (!enabled || !context) return;
    if (isGameTrack(t)) {
        // A request for any game track means the rotation, not that track, so a rotation already
        // under way is left alone. This includes the time when boss music covers it.
        if (isGameMusicMode && currentMusic != 0) return;
        StopMusic();
        isGameMusicMode = true;
        MusicTrack pick = selectRandomGameTrack(lastGameTrack);
        currentGameTrack = pick;
        startGameTrack(pick);
        // Set here as well because startGameTrack returns early if the seek to the start fails.
        currentMusic = pick;
        return;
    }
    if (t == currentMusic && t != 0 && playing(loopingPlayer(t))) return;
    StopMusic();
    if (t == 0) return;
    playLoopingFromStart(t);
}

void Manager::PlayGameTrack(MusicTrack t) {
    if (!enabled || !context) return;
    if (!isGameTrack(t)) {
        PlayMusic(t);
        return;
    }
    if (t != currentGameTrack && playing(gamePlayer(currentGameTrack))) gamePlayer(currentGameTrack)->Pause();
    // The track being left becomes lastGameTrack, which PlayMusic excludes when it starts a new
    // rotation.
    lastGameTrack = currentGameTrack;
    currentGameTrack = t;
    startGameTrack(t);
    currentMusic = t;
    isGameMusicMode = true;
}

void Manager::PlaySpecificTrack(MusicTrack t) {
    if (!enabled || !context || t == 0) return;
    StopMusic();
    if (isGameTrack(t)) {
        startGameTrack(t);
        currentMusic = currentGameTrack = t;
        // With game mode off, advanceRotation does not follow this track with another when it
        // ends.
        isGameMusicMode = false;
        return;
    }
    playLoopingFromStart(t);
}

void Manager::PlayCreditsMusic() {
    if (!enabled || !context) return;
    StopMusic();
    playLoopingFromStart(17);
}

namespace {

// A seekable reader over PCM that it keeps alive while the player reads.
class sharedPCMReader final : public tamsel::ReadSeeker, public audioreact::lengther {
public:
    // The reader views the vector through the member, since the parameter of the same name has
    // been moved from by then. Members are initialised in declaration order, so pcm must stay
    // declared before r.
    explicit sharedPCMReader(std::shared_ptr<const std::vector<std::byte>> pcm) : pcm(std::move(pcm)), r(*this->pcm) {}
    tamsel::ReadResult Read(std::span<std::byte> b) override { return r.Read(b); }
    hw::Result<int64_t> Seek(int64_t o, int w) override { return r.Seek(o, w); }
    int64_t Length() const override { return int64_t(pcm->size()); }

private:
    std::shared_ptr<const std::vector<std::byte>> pcm;
    tamsel::mux::BytesReader r;
};

}  // namespace

std::optional<Error> Manager::PlayExternalTrack(std::span<const std::byte> mp3) {
    if (!enabled || !context) return Error("audio not initialized");
    // The previous external player may still be reading externalData, so it has to be closed
    // before those bytes are overwritten. If decoding then fails, the music stays stopped.
    StopMusic();
    // The player reads the bytes while it plays: keep our own copy.
    externalData.assign(mp3.begin(), mp3.end());
    // A player's song: damaged frames are skipped rather than ending it.
    auto decoded = drovik::audio::mp3::DecodeSong(std::make_shared<tamsel::mux::BytesReader>(std::span(externalData)));
    if (!decoded) return Errorf("decode external track: %w", decoded.error());
    return playExternalStream(*decoded);
}

std::optional<Error> Manager::PlayExternalPCM(std::shared_ptr<const std::vector<std::byte>> pcm) {
    if (!enabled || !context) return Error("audio not initialized");
    StopMusic();
    // Fewer than four bytes cannot hold one 16-bit stereo frame.
    if (!pcm || pcm->size() < 4) return Error("external track: no PCM");
    return playExternalStream(std::make_shared<sharedPCMReader>(std::move(pcm)));
}

std::optional<Error> Manager::playExternalStream(std::shared_ptr<tamsel::ReadSeeker> src) {
    auto stream = std::make_shared<audioreact::AnalysisStream>(std::move(src), analyzer.get(), true);
    Player p = context->NewPlayer(stream);
    if (!p) return Errorf("create player: %w", Error("no player"));
    p.SetBufferSize(audioBufferSize);
    p.SetVolume(musicVolume);
    p.Play();
    // Slot 0 belongs to the external track. With currentMusic at 0, gamePlayer(currentMusic) finds
    // this player for resume, position and seek.
    gameTrackPlayers[0] = std::make_unique<Player>(std::move(p));
    gameTrackStreams[0].reset();
    activeStream = stream.get();
    externalActiveStream = std::move(stream);
    currentMusic = 0;
    isGameMusicMode = false;
    requestDetectorReset();
    resetLatencyTrackingAt(Duration(0));
    return std::nullopt;
}

void Manager::closeExternalTrack() {
    if (auto& p = gameTrackPlayers[0]) {
        p->Pause();
        (void)p->Close();
        // The player is about to be destroyed, so each borrowed pointer to it in the cache, the
        // fades and the rewind list has to go first.
        if (cachedPlayer == p.get()) cachedPlayer = nullptr;
        std::erase_if(activeFades, [&](const playerFade& f) { return f.player == p.get(); });
        std::erase(rewindPaused, p.get());
        p.reset();
    }
    gameTrackStreams[0].reset();
    if (activeStream != nullptr && activeStream == externalActiveStream.get()) activeStream = nullptr;
    externalActiveStream.reset();
}

// Pauses the built-in players but keeps them for reuse; only the external one is destroyed.
// currentGameTrack and lastGameTrack survive, so a later PlayMusic still avoids lastGameTrack.
void Manager::StopMusic() {
    activeFades.clear();
    closeExternalTrack();
    for (size_t i = 0; i <= size_t(trackCount); ++i) {
        if (playing(loopingPlayers[i].get())) loopingPlayers[i]->Pause();
        if (playing(gameTrackPlayers[i].get())) gameTrackPlayers[i]->Pause();
    }
    activeStream = nullptr;
    cachedPlayer = nullptr;
    rewindPaused.clear();
    currentMusic = 0;
    isGameMusicMode = false;
    musicPaused = false;
}

void Manager::advanceRotation() {
    // While boss music plays, the game track is silent only because it was faded out, and during a
    // rewind only because it was paused. Neither may count as its end.
    if (!isGameMusicMode || isBossTrack(currentMusic) || rewindPlayer != nullptr || externalTrackControl) return;
    Player* cur = gamePlayer(currentGameTrack);
    if (cur == nullptr || cur->IsPlaying() || musicPaused) return;
    lastGameTrack = currentGameTrack;
    MusicTrack next = selectRandomGameTrack(lastGameTrack);
    // Moved on before the player is started, so if the seek below fails, the next call sees a
    // silent current track and picks another.
    currentGameTrack = next;
    // The next track's player is reused from the start (its history emptied)
    // rather than created anew, so the advance allocates nothing.
    Player* p = gamePlayer(next);
    if (p == nullptr) {
        createGameTrackPlayer(next);
        p = gamePlayer(next);
    }
    if (p == nullptr) return;
    p->Pause();
    gameTrackStreams[size_t(next)]->ResetHistory();
    if (!p->SetPosition(Duration(0))) return;
    p->SetVolume(0);
    p->Play();
    applyActiveStream(p, next);
    // Only a fade-in is needed, as the previous track has already played out.
    activeFades.push_back({p, next, fadeState::in, 0, 1 / 0.3});
    currentMusic = next;
    resetLatencyTrackingAt(Duration(0));
    requestDetectorReset();
}

}  // namespace hw::audio
