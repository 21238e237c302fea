#pragma once

// The start-up call that makes the encounter generator the content rules' source.

namespace hw::gameplay {

// Installs the encounter generator as the content rules' random source, so
// the daily trial draws from the same generator a replay would.
void InstallSimulationRandom();

}  // namespace hw::gameplay
