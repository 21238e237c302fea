#pragma once

// The benchmarks' and capacity tests' ground: one straight route across the
// screen, ample currency and lives.

#include "internal/data/levels.hpp"

namespace hw::gameplay {

inline data::LevelDef openFieldLevel() {
    data::LevelDef field;
    field.ID = 990;
    field.Paths.push_back({{{40, 540}, {1880, 540}}});
    field.CorePosition = {1880, 540};
    field.StartingCurrency = 1000000;
    field.StartingLives = 1000;
    field.DifficultyMult = 1;
    return field;
}

}  // namespace hw::gameplay
