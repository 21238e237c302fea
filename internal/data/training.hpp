#pragma once

// The training lessons of the CODEX's TRAINING page.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/data/ids.hpp"

namespace hw::data {

struct TrainingLesson {
    std::string ID;
    std::string Title;
    std::string Description;
    std::string Kind;  // "basic", "controls", "ability", "hero", "specialist"
    TowerID Tower;     // empty when the lesson is not about one tower
};

// The eight authored lessons, then one practice lesson per specialist tower.
const std::vector<TrainingLesson>& TrainingLessons();
std::optional<TrainingLesson> GetTrainingLesson(std::string_view id);

}  // namespace hw::data
