#pragma once

// The escalation mode's cards: the draw of three from those not yet taken,
// the pick and the purge, the modifier they add up to, and the picker's keys
// and clicks (a pick is the player's command).

#include <cstdint>

#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/handles/shell_steps.hpp"

namespace hw::gameplay {

// False when every card is taken.
bool generateEscalationChoices(shellStepRoom s);
void recalcEscalationMods(shellStepRoom s);
escalationCardLayoutResult escalationCardLayout(shellStepRoomView s);
void updateEscalationPicker(shellStepRoom s);

}  // namespace hw::gameplay
