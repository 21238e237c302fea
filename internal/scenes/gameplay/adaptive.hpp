#pragma once

// The adaptive quality: once a tick, the frame and GPU times move the render
// tier and the scene's quality level up under pressure and down with headroom.

#include "internal/scenes/gameplay/handles/shell_steps.hpp"

namespace hw::gameplay {

void updateAdaptiveQuality(shellStepRoom room, double s);

}  // namespace hw::gameplay
