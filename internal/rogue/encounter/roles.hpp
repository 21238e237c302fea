#pragma once

// A node's path role gives its waves their character: tighter timing, more of
// the role's signature enemies and up to two injected groups per wave that
// depend on the act and on how far into the fight the wave lies.

#include <cstdint>
#include <string_view>
#include <vector>

#include "internal/data/waves.hpp"

namespace hw::rogue::encounter {

// Reshapes the waves in place; "standard" (or any role but "air", "elite",
// "flood", "zizidu") leaves them untouched. Draws nothing.
void applyPathRoleWaveShaping(std::vector<data::WaveDef>& waves, int64_t act, std::string_view role);

// Scales the timing of the wave's groups for the role (exact role texts only).
void applyPathRoleTiming(data::WaveDef& wave, std::string_view role);

// Delay becomes max(minDelay, Delay x delayFactor), StartAt max(0, StartAt x
// startFactor); nothing for a null group.
void compressSpawnTiming(data::WaveSpawn* group, double delayFactor, double startFactor, double minDelay);

}  // namespace hw::rogue::encounter
