#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "internal/replay/recorder.hpp"
#include "internal/scenes/gameplay/freeze.hpp"
#include "internal/scenes/gameplay/parts/host_services.hpp"
#include "internal/scenes/gameplay/world/rand.hpp"
#include "internal/scenes/gameplay/replay/loadout.hpp"
#include "internal/scenes/gameplay/replay/record.hpp"
#include "internal/scenes/gameplay/state.hpp"

namespace hw::gameplay {

// The shell's own state: encounter state, speed, replay playback, the freeze.
struct sceneShellState {
    sceneCapacityFreeze capacityFreeze;
    bool replayMode = false;
    double replaySpeed = 1;
    int64_t replayHeaderSeed = 0;
    double recordedSimSpeed = 0;
    bool inSimTick = false;
    std::string replayPlayerName, replayPlayerID;
    Rand visualRNG;
    GameState state = StatePlaying;
    GameState prePauseState = StatePlaying;
    double gameSpeed = 1;
    int64_t gameSpeedIndex = 1;
    double gamePlayTime = 0;
    // Replay recording (replay/).
    std::unique_ptr<replay::Recorder> recorder;
    replayFileSink* replaySink = nullptr;
    // Replay playback (replay/).
    std::vector<uint8_t> replayData;
    std::optional<replay::Header> replayHeader;
    // The header's tower loadout, which playback places towers with.
    std::unique_ptr<replayHeaderLoadout> replayLoadout;
    std::optional<replay::Summary> replaySummary;
    std::vector<replay::ActionRecord> replayActions;
    std::vector<replay::MusicRun> replayMusic;  // the music each recorded tick read (format 5)
    int64_t replayNextIdx = 0;
    int64_t replayDesyncs = 0;
    std::string replayFirstDesync;
};

}  // namespace hw::gameplay
