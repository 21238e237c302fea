#pragma once

// The versus review's and bot training's geometry and texts.

#include <array>
#include <cstdint>
#include <string>

#include "internal/game/layout.hpp"
#include "internal/save/records.hpp"

namespace hw::stageselect {

// cx the lobby panel's centre, y1 its first button y, t the minimum touch
// size, W the panel width.
std::array<game::UIRect, 3> versusReviewButtonRects(double cx, double y1, double t, double W);
std::array<game::UIRect, 5> versusTrainingDifficultyRects(double cx, double y1, double W, double t);
std::array<game::UIRect, 2> versusTrainingActionRects(double cx, double y1, double W, double t);
std::string versusBotTrainingDescription(uint8_t difficulty);
std::string versusRosterLabel();
std::string versusReadinessLabel();
// The review's two career lines; none: a save without the versus career.
std::array<std::string, 2> versusCareerLines(const save::VersusCareerProgress* p);

}  // namespace hw::stageselect
