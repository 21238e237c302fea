#pragma once

// The level's mastery challenge, checked when a campaign level is won.

#include "internal/scenes/gameplay/handles/shell_steps.hpp"

namespace hw::gameplay {

// Whether the ended encounter met its level's mastery challenge; false for a
// level without one.
bool checkMasteryChallenge(shellStepRoomView s);

}  // namespace hw::gameplay
