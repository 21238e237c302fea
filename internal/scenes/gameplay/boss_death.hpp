#pragma once

// The boss death sequence: started as the active boss dies, then played
// instead of the tick until it ends.

#include "internal/scenes/gameplay/handles/shell_steps.hpp"

namespace hw::gameplay {

struct Enemy;

void triggerBossDeathAnimation(shellStepRoom s, const Enemy& boss);
void updateBossDeathAnimation(shellStepRoom s, double dt);

}  // namespace hw::gameplay
