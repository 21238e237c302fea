/*
 * Chooses and starts the music for an encounter. playEncounterTrack decides whether there is a
 * song to play and playSong hands it to the player; an error from there is logged and the ordinary
 * track starts instead.
 */
#include "internal/scenes/gameplay/launch_song.hpp"

#include <utility>

#include "internal/core/log.hpp"
#include "internal/scenes/gameplay/music_tracks.hpp"
#include "internal/scenes/gameplay/handles/shell_steps.hpp"
#include "internal/scenes/gameplay/host/deps.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/parts/host_services.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {

namespace {

// Returns an error, or nothing on success. PCM goes first when it has bytes; otherwise cfg.song is
// dereferenced, so the caller must have made sure that one of the two is present and not empty.
std::optional<Error> playSong(AudioPlayer& audio, const sceneModeStates& modes) {
    auto* player = dynamic_cast<externalTrackPlayer*>(&audio);
    if (player == nullptr) return Error("the audio player cannot play a song");
    const auto& cfg = modes.synesthesiaCfg;
    if (cfg.pcm != nullptr && !cfg.pcm->empty()) return player->PlayExternalPCM(cfg.pcm);
    return player->PlayExternalTrack(*cfg.song);
}

}  // namespace

void playEncounterTrack(shellStepRoomView s) {
    AudioPlayer* audio = s.host().audio;
    if (audio == nullptr) return;
    const sceneModeStates& modes = s.modes();
    const auto& cfg = modes.synesthesiaCfg;
    // Empty buffers count as no song, which keeps playSong's precondition.
    const bool hasSong = (cfg.song != nullptr && !cfg.song->empty()) || (cfg.pcm != nullptr && !cfg.pcm->empty());
    if (s.world().gameMode == ModeSynesthesia && hasSong) {
        auto err = playSong(*audio, modes);
        if (!err) return;
        log::Printf("[SYNESTHESIA] failed to play external track: %v", *err);
    }
    audio->PlayMusic(musicFirstGameTrack);
}

}  // namespace hw::gameplay
