/*
 * Plays sounds under a per-tick budget, maps towers to their firing sounds, and picks the music
 * tracks made ready before an encounter. playSound works on a counter its caller owns and never
 * resets it. The two towerFireSound lookups hold the same numbers, one keyed by text id and one by
 * kind, and both answer 0 for a tower they don't know. encounterMusicExtras builds the track list
 * that prepareEncounterAudio hands to the player.
 */
#include "internal/scenes/gameplay/sound_cues.hpp"

#include <algorithm>

namespace hw::gameplay {

// An accepted priority sound is counted but not held to the budget here, so it still uses up room
// for a later plain sound sharing the counter.
void playSound(AudioPlayer* audio, prioritySoundPlayer* priority, int64_t& soundsThisFrame, int64_t sound) {
    if (audio == nullptr) return;
    if (priority != nullptr) {
        // The priority player has its own admission rules; a refusal costs nothing.
        if (priority->TryPlaySound(sound)) ++soundsThisFrame;
        return;
    }
    if (soundsThisFrame >= soundsPerTick) return;
    audio->PlaySound(sound);
    ++soundsThisFrame;
}

int64_t towerFireSound(std::string_view id) {
    struct entry {
        std::string_view id;
        int64_t sound;
    };
    static constexpr entry table[] = {
        {"beam", 14},  {"rapid", 15},   {"tempo", 26},    {"tesla", 21},     {"prism", 27},    {"pulse", 13},
        {"drone", 24}, {"nexus", 28},   {"sniper", 19},   {"splash", 16},    {"gravity", 22},  {"missile", 20},
        {"slowing", 17}, {"sentinel", 25}, {"disruptor", 23}, {"poison", 18},
    };
    for (const auto& e : table)
        if (e.id == id) return e.sound;
    return 0;
}

// Must agree with the id table above: a number changed in one place has to change in the other.
int64_t towerFireSound(towerKind k) {
    switch (k) {
        case towerKind::beam: return 14;
        case towerKind::rapid: return 15;
        case towerKind::tempo: return 26;
        case towerKind::tesla: return 21;
        case towerKind::prism: return 27;
        case towerKind::pulse: return 13;
        case towerKind::drone: return 24;
        case towerKind::nexus: return 28;
        case towerKind::sniper: return 19;
        case towerKind::splash: return 16;
        case towerKind::gravity: return 22;
        case towerKind::missile: return 20;
        case towerKind::slowing: return 17;
        case towerKind::sentinel: return 25;
        case towerKind::disruptor: return 23;
        case towerKind::poison: return 18;
        default: return 0;
    }
}

// Level 30 gives 11, 16, 15; level 75 gives 12, 16. Versus at level 15 gives the longest list, 10,
// 16, 14, 13, so tracks needs room for four.
musicExtras encounterMusicExtras(int64_t level, bool versus) {
    musicExtras m;
    auto add = [&m](int64_t t) { m.tracks[size_t(m.count++)] = t; };
    add(level == 30 || level == 55 || level == 65 ? 11 : level == 75 ? 12 : 10);
    add(16);
    if (level != 75) add(level == 15 ? 14 : level == 30 ? 15 : 13);
    // Versus needs 13 in the list, but an ordinary level already has it in third place and must
    // not list it twice.
    if (versus && !(m.count == 3 && m.tracks[2] == 13)) add(13);
    return m;
}

Result<void> prepareEncounterAudio(AudioPlayer* audio, int64_t level, bool versus) {
    auto* prep = dynamic_cast<gameplayMusicPreparer*>(audio);
    // A null player and one without this interface both end here as success, since preparation is
    // optional.
    if (prep == nullptr) return {};
    const auto extras = encounterMusicExtras(level, versus);
    return prep->PrepareGameplayMusic(extras.view());
}

}  // namespace hw::gameplay
