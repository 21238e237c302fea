#pragma once

// Sounds of the player's commands.

#include <cstdint>

#include "internal/scenes/gameplay/world/sounds.hpp"

namespace hw::gameplay {

inline constexpr int64_t soundSellOrPlace = soundPlace, soundRefusal = soundUICancel;

}  // namespace hw::gameplay
