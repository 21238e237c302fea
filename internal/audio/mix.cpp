// Sound-effect mixing: cooldown groups, priority admission over sixteen
// prepared voices, stereo spread, and the ducks that important cues put on
// the quieter effects and the music.

#include <cmath>
#include <cstring>

#include "internal/audio/manager.hpp"
#include "internal/core/format.hpp"

namespace hw::audio {

namespace {

using namespace std::chrono_literals;

// Minimum gap in nanoseconds between two admitted sounds of the same cooldown group. The group
// number in a soundMixSpec indexes both this table and lastPlayed, so a new group needs an entry
// here. Group 1, for example, lets one sound through per 34 ms, however many sound types share it.
constexpr int64_t cooldownNs[11] = {16000000, 34000000, 28000000, 45000000, 45000000, 20000000,
                                    35000000, 80000000, 80000000, 250000000, 250000000};

}  // namespace

// A type without a case yields nullopt, and TryPlaySound then drops the sound. In each entry that
// ducks, the duck's priority equals the sound's own. The gain is lowered only for voices strictly
// below the duck's priority, so a sound is not dimmed by the duck it starts.
std::optional<Manager::soundMixSpec> Manager::soundMixSpecFor(SoundType t) {
    const sfxDuckSpec none{};
    // A gain of 1.0 in the music position leaves the music alone: this duck pulls only
    // lower-priority effects down, to 0.62.
    const sfxDuckSpec impactDuck{3, 0.62, 1.0, 25ms, 90ms};
    const sfxDuckSpec waveDuck{4, 0.46, 0.82, 80ms, 180ms};
    const sfxDuckSpec endDuck{7, 0.2, 0.6, 180ms, 350ms};
    const sfxDuckSpec ultDuck{6, 0.32, 0.72, 110ms, 240ms};
    switch (t) {
    case 0: return soundMixSpec{0, 1, 0.58, 0.12, none};
    case 1: return soundMixSpec{1, 2, 0.62, 0.10, none};
    case 2: return soundMixSpec{2, 3, 0.66, 0.08, impactDuck};
    case 3:
    case 4: return soundMixSpec{7, 4, 0.92, 0, waveDuck};
    case 5:
    case 6: return soundMixSpec{9, 7, 1.0, 0, endDuck};
    case 7: return soundMixSpec{4, 4, 0.82, 0, none};
    case 8: return soundMixSpec{3, 4, 0.78, 0, none};
    case 9: return soundMixSpec{8, 6, 1.0, 0, ultDuck};
    case 10: return soundMixSpec{5, 2, 0.58, 0, none};
    case 11:
    case 12: return soundMixSpec{6, 5, 0.68, 0, none};
    case 13: return soundMixSpec{0, 1, 0.58, 0.12, none};
    case 14:
    case 15: return soundMixSpec{0, 1, 0.46, 0.14, none};
    case 16: return soundMixSpec{0, 1, 0.68, 0.10, none};
    case 17:
    case 18: return soundMixSpec{0, 1, 0.54, 0.12, none};
    case 19:
    case 20:
    case 21:
    case 22:
    case 23: return soundMixSpec{0, 1, 0.68, 0.10, none};
    case 24: return soundMixSpec{0, 1, 0.46, 0.14, none};
    case 25: return soundMixSpec{0, 1, 0.68, 0.10, none};
    case 26:
    case 27:
    case 28: return soundMixSpec{0, 1, 0.58, 0.12, none};
    case 29:
    case 30:
    case 31:
    case 32:
    case 33: return soundMixSpec{8, 6, 1.0, 0, ultDuck};
    case 34: return soundMixSpec{1, 2, 0.78, 0.08, none};
    case 35: return soundMixSpec{1, 2, 0.45, 0.14, none};
    case 36: return soundMixSpec{1, 2, 0.62, 0.10, none};
    case 37: return soundMixSpec{10, 7, 1.0, 0, endDuck};
    default: return std::nullopt;
    }
}

// Zero marks a group that has not played yet, so its first sound passes whatever the clock reads.
// TryPlaySound stores the time only after a voice has started, so refused sounds do not prolong
// the cooldown.
bool Manager::sfxMixState::cooldownAllows(const soundMixSpec& s, int64_t now) const {
    int64_t last = lastPlayed[s.cooldownGroup];
    return last == 0 || now - last >= cooldownNs[s.cooldownGroup];
}

// Returns the index of the voice to evict, or -1 for none, and whether the newcomer may play. The
// caller prunes finished voices first, otherwise they would still count against the limits.
std::pair<int, bool> Manager::chooseSFXAdmission(std::span<const sfxVoice> voices, int8_t priority) {
    int low = 0;
    for (const auto& v : voices) low += v.priority <= 2;
    if (voices.size() < 16) {
        // Priorities 0 to 2 may hold ten voices at most, which keeps six of the sixteen for more
        // important cues. With ten such voices active, a priority 2 sound is refused while a
        // priority 3 sound still gets in.
        if (priority <= 2 && low >= 10) return {-1, false};
        return {-1, true};
    }
    int victim = -1;
    for (size_t i = 0; i < voices.size(); ++i) {
        const auto& v = voices[i];
        // Only a strictly lower priority can be displaced, so equal sounds never cut each other
        // off. The cap on low voices also survives eviction, because a low newcomer can replace
        // only another low voice.
        if (v.priority >= priority) continue;
        // The lowest priority loses, and among equals the smallest sequence, which is the voice
        // started first.
        if (victim < 0 || v.priority < voices[size_t(victim)].priority ||
            (v.priority == voices[size_t(victim)].priority && v.sequence < voices[size_t(victim)].sequence))
            victim = int(i);
    }
    return {victim, victim >= 0};
}

// Pans by weakening the opposite channel and never boosts, so no sample can overflow. At pan 0.1 a
// left sample of 1000 becomes 900 and the right stays as it is. Samples are interleaved 16-bit
// left and right, and trailing bytes short of a four-byte frame are left untouched.
void Manager::applyStereoPan16(std::span<std::byte> pcm, double pan) {
    if (pan == 0) return;
    pan = std::fmin(1.0, std::fmax(-1.0, pan));
    for (size_t i = 0; i + 4 <= pcm.size(); i += 4) {
        int16_t l, r;
        std::memcpy(&l, &pcm[i], 2);
        std::memcpy(&r, &pcm[i + 2], 2);
        if (pan > 0)
            l = int16_t(std::trunc(double(l) * (1 - pan)));
        else
            r = int16_t(std::trunc(double(r) * (1 + pan)));
        std::memcpy(&pcm[i], &l, 2);
        std::memcpy(&pcm[i + 2], &r, 2);
    }
}

// Each index doubles as the sequence number, so earlier entries count as older voices. Entries
// past the sixteenth are ignored.
std::pair<int, bool> Manager::chooseSFXAdmissionForTesting(std::span<const int8_t> priorities, int8_t priority) {
    std::array<sfxVoice, 16> v{};
    size_t n = std::min<size_t>(priorities.size(), 16);
    for (size_t i = 0; i < n; ++i) v[i].priority = priorities[i], v[i].sequence = i;
    return chooseSFXAdmission(std::span(v).first(n), priority);
}

// Returns true when the priority rose or a gain fell, meaning the caller must reapply volumes. A
// weaker duck is ignored, an equal one can only lengthen hold and release, and a stronger one
// replaces both times. Gains only move down here: a priority 4 duck arriving over the priority 3
// one takes the foreground from 0.62 to 0.46.
bool Manager::sfxMixState::triggerDuck(const sfxDuckSpec& d) {
    if (d.priority < 0 || d.priority < duckPriority) return false;
    bool rose = false;
    if (d.priority > duckPriority) {
        duckPriority = d.priority;
        duckHold = d.hold;
        duckRelease = d.release;
        rose = true;
    } else {
        duckHold = std::max(duckHold, d.hold);
        duckRelease = std::max(duckRelease, d.release);
    }
    bool fell = false;
    if (d.foregroundGain < foregroundGain) foregroundGain = d.foregroundGain, fell = true;
    if (d.musicGain < musicGain) musicGain = d.musicGain, fell = true;
    return rose || fell;
}

// Spends the elapsed time on the hold first and passes the remainder to the release, so a long
// frame loses no time. Returns true only if a gain changed.
bool Manager::sfxMixState::updateDuck(Duration elapsed) {
    if (duckPriority == -1 || elapsed <= Duration(0)) return false;
    Duration rest = elapsed;
    if (duckHold > Duration(0)) {
        if (duckHold >= rest) {
            duckHold -= rest;
            return false;
        }
        rest -= duckHold;
        duckHold = Duration(0);
    }
    const double fg = foregroundGain, mg = musicGain;
    if (duckRelease > Duration(0)) {
        // The release length is the time for a climb from 0 to 1, so shallower ducks recover
        // sooner. With 25 ms of hold left, a 90 ms release and 34 ms elapsed, 9 ms remain, the
        // step is 0.1 and a gain of 0.62 becomes 0.72.
        double step = double(rest.count()) / double(duckRelease.count());
        foregroundGain = std::fmin(1.0, foregroundGain + step);
        musicGain = std::fmin(1.0, musicGain + step);
    } else {
        foregroundGain = musicGain = 1;
    }
    if (foregroundGain >= 1 && musicGain >= 1) {
        foregroundGain = musicGain = 1;
        // Back to idle: with the priority at -1, a duck of any non-negative priority can start
        // afresh.
        duckPriority = -1;
        duckHold = duckRelease = Duration(0);
    }
    return foregroundGain != fg || musicGain != mg;
}

bool Manager::TryPlaySound(SoundType t) {
    if (!enabled || !context) return false;
    // Recorded before the checks below, so DrainRecentSounds also reports requests that were
    // muted, cooling down or refused a voice. The cap of 64 bounds the list if nobody drains it.
    if (recentSounds.size() < 64) recentSounds.push_back(t);
    auto spec = soundMixSpecFor(t);
    if (!spec || sfxVolume <= 0) return false;
    const int64_t now = opts.Now();
    if (!sfxMix.cooldownAllows(*spec, now)) return false;
    pruneSFXVoices();
    auto [victim, admitted] = chooseSFXAdmission(activeSFX, spec->priority);
    if (!admitted) return false;
    // Eviction has to precede the slot search, since removeSFXVoice is what marks the victim's
    // pool slot free.
    if (victim >= 0) removeSFXVoice(size_t(victim));
    int slot = -1;
    for (size_t i = 0; i < sfxVoicePool.size(); ++i)
        if (!sfxVoicePool[i].inUse && sfxVoicePool[i].player) {
            slot = int(i);
            break;
        }
    if (slot < 0) return false;
    auto& s = sfxVoicePool[size_t(slot)];
    s.inUse = true;
    s.player->Pause();
    auto buf = s.source->beginWrite();
    const Key key = GetCurrentKey();
    auto pcm = sfxTemplates.copyPreparedSFX(buf, t, key.Root, key.Minor);
    // The slower path, rendering into the same buffer when no prepared copy exists for this sound
    // and key.
    if (pcm.empty()) pcm = renderSoundPCMInto(buf, t, key.Root, key.Minor);
    if (pcm.empty()) {
        s.source->endWrite(0);
        s.inUse = false;
        return false;
    }
    double pan = 0;
    if (spec->panSpread > 0) {
        // The pan is a bit mix of the running sequence and the sound type, so it varies from play
        // to play yet repeats for the same order of sounds. The top 53 bits give u in [0, 1); with
        // u at 0.75 and a spread of 0.12 the pan is 0.06.
        uint64_t z = sfxMix.sequence + 0x9E3779B97F4A7C15ULL * uint64_t(t + 1);
        z ^= z >> 30;
        z *= 0xBF58476D1CE4E5B9ULL;
        z ^= z >> 27;
        z *= 0x94D049BB133111EBULL;
        z ^= z >> 31;
        double u = double(z >> 11) * 0x1.0p-53;
        pan = (2 * u - 1) * spec->panSpread;
    }
    applyStereoPan16(buf.first(pcm.size()), pan);
    s.source->endWrite(int64_t(pcm.size()));
    if (!s.player->SetPosition(Duration(0))) {
        s.inUse = false;
        return false;
    }
    // The new voice is not in activeSFX yet, so this adjusts only the voices already sounding; its
    // own volume is computed just below with the duck in force. Zeroing lastSteadyVolTrack makes
    // updateFades set the music volume again.
    if (spec->duck.hold > Duration(0) && sfxMix.triggerDuck(spec->duck)) {
        applySFXVoiceVolumes();
        lastSteadyVolTrack = 0;
    }
    sfxVoice v{s.player.get(), spec->priority, spec->gain, sfxMix.sequence, slot};
    double vol = 0.3 * sfxVolume * v.gain;
    if (v.priority < sfxMix.duckPriority) vol *= sfxMix.foregroundGain;
    s.player->SetVolume(vol);
    s.player->Play();
    activeSFX.push_back(v);
    sfxMix.lastPlayed[spec->cooldownGroup] = now;
    ++sfxMix.sequence;
    return true;
}

std::vector<SoundType>& Manager::DrainRecentSounds(std::vector<SoundType>& into) {
    into.insert(into.end(), recentSounds.begin(), recentSounds.end());
    recentSounds.clear();
    return into;
}

void Manager::updateSFXMix(Duration elapsed) {
    pruneSFXVoices();
    if (sfxMix.updateDuck(elapsed)) {
        applySFXVoiceVolumes();
        lastSteadyVolTrack = 0;
    }
}

void Manager::applySFXVoiceVolumes() {
    for (const auto& v : activeSFX) {
        if (v.player == nullptr) continue;
        double vol = 0.3 * sfxVolume * v.gain;
        if (v.priority < sfxMix.duckPriority) vol *= sfxMix.foregroundGain;
        v.player->SetVolume(vol);
    }
}

void Manager::pruneSFXVoices() {
    // Walks backwards because removeSFXVoice erases the entry, which shifts the later ones down.
    for (size_t i = activeSFX.size(); i > 0; --i)
        if (activeSFX[i - 1].player == nullptr || !activeSFX[i - 1].player->IsPlaying()) removeSFXVoice(i - 1);
}

void Manager::removeSFXVoice(size_t i) {
    auto& v = activeSFX[i];
    if (v.player != nullptr) v.player->Pause();
    if (v.poolSlot >= 0 && size_t(v.poolSlot) < sfxVoicePool.size()) sfxVoicePool[size_t(v.poolSlot)].inUse = false;
    activeSFX.erase(activeSFX.begin() + ptrdiff_t(i));
}

void Manager::removeAllSFXVoices() {
    while (!activeSFX.empty()) removeSFXVoice(activeSFX.size() - 1);
}

// Builds sixteen voices that each own a fixed slice of one shared arena. The sources also receive
// the arena's shared pointer. Any failure tears down the whole pool, so it is either complete or
// empty.
std::optional<Error> Manager::prepareSFXVoicePool() {
    if (!context) return Error("audio: nil context while preparing SFX voices");
    sfxVoicePool.clear();
    sfxVoicePool.resize(16);
    sfxPCMArena = std::make_shared<std::vector<std::byte>>(16 * sfxVoiceBytes);
    for (size_t i = 0; i < 16; ++i) {
        auto& s = sfxVoicePool[i];
        s.source = std::make_shared<reusablePCMSource>(std::span(*sfxPCMArena).subspan(i * sfxVoiceBytes, sfxVoiceBytes),
                                                       sfxPCMArena);
        Player p = context->NewPlayer(s.source);
        if (!p) {
            closeSFXVoicePool();
            return Error("audio: cannot create an SFX voice");
        }
        p.SetBufferSize(audioBufferSize);
        p.SetReusable(true);
        p.SetVolume(0);
        p.Play();
        p.Pause();
        auto buf = s.source->beginWrite();
        std::memset(buf.data(), 0, buf.size());
        s.source->endWrite(0);
        // The player is still a local here and not yet in its slot, so closeSFXVoicePool cannot
        // reach it and it must be closed separately.
        if (auto r = p.SetPosition(Duration(0)); !r) {
            (void)p.Close();
            closeSFXVoicePool();
            return r.error();
        }
        s.player = std::make_unique<Player>(std::move(p));
    }
    return std::nullopt;
}

// Entries in activeSFX hold raw pointers to the players destroyed here, and this method does not
// touch that list.
void Manager::closeSFXVoicePool() {
    for (auto& s : sfxVoicePool) {
        if (s.player) {
            s.player->Pause();
            (void)s.player->Close();
        }
    }
    sfxVoicePool.clear();
    sfxPCMArena.reset();
    sfxTemplates.release();
}

}  // namespace hw::audio
