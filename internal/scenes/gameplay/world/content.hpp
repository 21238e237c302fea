#pragma once

// The content records the encounter is built from, and the figures of the
// synergy table that the capacity plan reads.

#include <cstdint>

#include "internal/data/difficulty.hpp"
#include "internal/data/levels.hpp"
#include "internal/data/waves.hpp"

namespace hw::gameplay {

using data::EnemyPath;
using data::Hazard;
using data::LevelDef;
using data::Modifier;
using data::PathPoint;
using data::WaveDef;
using data::WaveSpawn;

// The synergy table as the capacity plan sizes for it: the number of
// definitions and the largest number of times one tower type occurs in a
// single definition's list (at least 1).
struct synergyCapacityFigures {
    int64_t Definitions = 0;
    int64_t MaxTypeMultiplicity = 1;
};


}  // namespace hw::gameplay
