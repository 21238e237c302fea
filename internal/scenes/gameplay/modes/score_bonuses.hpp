#pragma once

#include <cstdint>
#include <string>

#include "internal/scenes/gameplay/world/score_skill.hpp"

namespace hw::gameplay {

// The HUD text of a multiplier value v in hundredths: "×1.1", "×1.21", "×2".
std::string formatScoreMult(int64_t v);

}  // namespace hw::gameplay
