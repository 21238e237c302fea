#pragma once

namespace hw::gameplay {

// Installs the encounter generator as the content rules' random source, so
// the daily trial draws from the same generator a replay would.
void InstallSimulationRandom();

}  // namespace hw::gameplay
