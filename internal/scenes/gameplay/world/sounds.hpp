#pragma once

// The sounds the simulation asks for: a tower's firing sound follows its type.

#include <cstdint>
#include <string_view>

#include "internal/scenes/gameplay/world/kinds.hpp"

namespace hw::gameplay {

// The firing sound of a tower type; "tower_fire" for any other identifier.
int64_t towerFireSound(std::string_view towerID);
// The same by the kind resolved from the identifier, for the tick's firing code.
int64_t towerFireSound(towerKind kind);

}  // namespace hw::gameplay
