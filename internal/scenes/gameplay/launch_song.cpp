#include "internal/scenes/gameplay/launch_song.hpp"

#include <utility>

#include "internal/core/log.hpp"
#include "internal/scenes/gameplay/scene.hpp"

namespace hw::gameplay {

void launchSongLevel(Scene& s, songLaunch song) {
    s.SetMode(ModeSynesthesia);
    s.SetLevel(1);
    s.SetSynesthesiaConfig(song.level, song.waves, std::move(song.file));
    s.SetSynesthesiaSong(std::move(song.pcm), std::move(song.timeline));
}

namespace {

std::optional<Error> playSong(AudioPlayer& audio, const sceneModeStates& modes) {
    auto* player = dynamic_cast<externalTrackPlayer*>(&audio);
    if (player == nullptr) return Error("the audio player cannot play a song");
    const auto& cfg = modes.synesthesiaCfg;
    if (cfg.pcm != nullptr && !cfg.pcm->empty()) return player->PlayExternalPCM(cfg.pcm);
    return player->PlayExternalTrack(*cfg.song);
}

}  // namespace

void playEncounterTrack(Scene& s) {
    AudioPlayer* audio = SceneDoor::host(s).audio;
    if (audio == nullptr) return;
    const sceneModeStates& modes = SceneDoor::modes(s);
    const auto& cfg = modes.synesthesiaCfg;
    const bool hasSong = (cfg.song != nullptr && !cfg.song->empty()) || (cfg.pcm != nullptr && !cfg.pcm->empty());
    if (SceneDoor::world(s).gameMode == ModeSynesthesia && hasSong) {
        auto err = playSong(*audio, modes);
        if (!err) return;
        log::Printf("[SYNESTHESIA] failed to play external track: %v", *err);
    }
    audio->PlayMusic(2);
}

}  // namespace hw::gameplay
