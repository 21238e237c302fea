#pragma once

// The music-generated level's entry: the hub (or the headless runner) hands
// over the level and waves built from a song, the song's 48 kHz PCM for the
// music and its analysis as one music sample per tick; the entry plays the
// song in place of the first gameplay track.

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "internal/core/error.hpp"
#include "internal/scenes/gameplay/music_reactive.hpp"
#include "internal/scenes/gameplay/waves/waves.hpp"

namespace hw::gameplay {

class Scene;
class shellStepRoomView;

// The optional song side of the audio player. The PCM is the song as its
// analysis heard it (48 kHz), so the music keeps time with the waves built
// from it whatever the file's own rate and format.
class externalTrackPlayer {
public:
    virtual ~externalTrackPlayer() = default;
    virtual std::optional<Error> PlayExternalTrack(std::span<const std::byte> mp3) = 0;
    virtual std::optional<Error> PlayExternalPCM(std::shared_ptr<const std::vector<std::byte>> pcm) = 0;
};

struct songLaunch {
    LevelDef level;
    std::vector<WaveDef> waves;
    std::shared_ptr<const std::vector<std::byte>> file;  // the song file's bytes, as read
    std::shared_ptr<const std::vector<std::byte>> pcm;   // 16-bit stereo at 48 kHz; may be absent
    std::vector<musicSample> timeline;                    // one sample per tick from the song's start
};

// Sets the scene up for the next entry as a music-generated level (mode 11).
void launchSongLevel(Scene& s, songLaunch song);

// The entry's music: a music-generated level plays its song (its PCM when
// given, else the file's bytes); a failure, or any other mode, plays track 2.
void playEncounterTrack(shellStepRoomView s);

}  // namespace hw::gameplay
