/*
 * Starts sounds through the priority player or a plain per-tick cap, and picks by level the music
 * to ready at entry. The caller owns the counter and must zero it each tick.
 */
#include "internal/scenes/gameplay/parts/sound_cues.hpp"

#include <algorithm>

namespace hw::gameplay {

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

musicExtras encounterMusicExtras(int64_t level, bool versus) {
    musicExtras m;
    auto add = [&m](int64_t t) { m.tracks[size_t(m.count++)] = t; };
    add(level == 30 || level == 55 || level == 65 ? 11 : level == 75 ? 12 : 10);
    add(16);
    if (level != 75) add(level == 15 ? 14 : level == 30 ? 15 : 13);
    // Track 13 must not appear twice: level 5 already has it third, while level 75 holds two
    // entries and gains it here.
    if (versus && !(m.count == 3 && m.tracks[2] == 13)) add(13);
    return m;
}

Result<void> prepareEncounterAudio(AudioPlayer* audio, int64_t level, bool versus) {
    // A null player also casts to null, so it succeeds too.
    auto* prep = dynamic_cast<gameplayMusicPreparer*>(audio);
    if (prep == nullptr) return {};
    const auto extras = encounterMusicExtras(level, versus);
    return prep->PrepareGameplayMusic(extras.view());
}

}  // namespace hw::gameplay
