#pragma once

// The scene shell's own state: encounter state, speed, the freeze and diagnostics.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "internal/scenes/gameplay/parts/command_queue.hpp"
#include "internal/scenes/gameplay/parts/freeze.hpp"
#include "internal/scenes/gameplay/parts/host_services.hpp"
#include "internal/scenes/gameplay/world/rand.hpp"
#include "internal/scenes/gameplay/world/state.hpp"

namespace hw::gameplay {

// The projectile anomaly log's records (HALCYONWARDE_DEBUG_PROJECTILES), set at every entry.
struct projectileDiagnostics {
    bool on = false;
    double noSpawnTimer = 0;
    bool anomalyActive = false;
};

// The shell's own state: encounter state, speed, the freeze.
struct sceneShellState {
    sceneCapacityFreeze capacityFreeze;
    bool inSimTick = false;
    Rand visualRNG;
    GameState state = StatePlaying;
    GameState prePauseState = StatePlaying;
    double gameSpeed = 1;
    int64_t gameSpeedIndex = 1;
    double gamePlayTime = 0;
    // Every source's commands, drained by the shell.
    commandQueue pendingCommands;
    projectileDiagnostics projectileWatch;
};

}  // namespace hw::gameplay
