#pragma once

// Tests' music: a deck that plays the track it is told from where it is told.

#include <cstdint>
#include <vector>

#include "internal/scenes/gameplay/host/neutral.hpp"
#include "internal/scenes/gameplay/parts/sound_cues.hpp"

namespace hw::gameplay {

class musicDeck final : public neutralAudio, public musicTransport {
public:
    int64_t track = 0, position = 0;
    std::vector<int64_t> started, seeks;
    int64_t GetCurrentTrack() override { return track; }
    int64_t GetMusicPosition() override { return position; }
    void PlayGameTrack(int64_t t) override { started.push_back(track = t); }
    void SeekMusicTo(int64_t nanos) override { seeks.push_back(position = nanos); }
};

}  // namespace hw::gameplay
