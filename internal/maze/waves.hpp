#pragma once

// The maze maps' scripted and endless waves.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "internal/data/waves.hpp"

namespace hw::maze {

// The most spawn groups an endless maze wave holds: 20 regular groups and the
// three bosses (at most 22 occur together).
inline constexpr size_t MazeEndlessWaveSpawnCapacity = 23;

// The scripted waves of a map: one per number 1 to its wave count, empty for
// an ID without a map. Every call makes new lists.
std::vector<data::WaveDef> GetMazeWaves(int64_t mapID);

// Scripted wave w of t on a map of difficulty d.
data::WaveDef buildMazeWave(int64_t w, int64_t t, double d);

// Endless maze wave w after s scripted waves, written into wave.Spawns from
// its first slot on without growing it; false (and wave untouched) when its
// capacity is below MazeEndlessWaveSpawnCapacity. A slot's enemy text keeps
// its storage, so a warmed storage takes any wave without allocating.
bool GenerateMazeEndlessWaveInto(data::WaveDef& wave, int64_t w, int64_t s, double d);

// The same wave in storage of its own.
data::WaveDef GenerateMazeEndlessWave(int64_t w, int64_t s, double d);

}  // namespace hw::maze
