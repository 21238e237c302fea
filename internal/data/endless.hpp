#pragma once

// The endless wave generator that writes into reserved storage.

#include <cstddef>
#include <cstdint>

#include "internal/data/enemies.hpp"
#include "internal/data/waves.hpp"

namespace hw::data {

// The most spawn groups one endless wave can hold: 17 standard groups, two
// sextets and the boss.
inline constexpr size_t EndlessWaveSpawnCapacity = 30;

// Writes endless wave w of a run whose level plan has b waves into `wave`.
// wave.Spawns is the caller's storage: its capacity must be at least
// EndlessWaveSpawnCapacity, and its elements are overwritten from the first
// one (their strings are reused, so a slot that has held a boss ID before
// takes the next one without allocating). A boss wave (50, 100, ...) needs
// the boss definition; on any other wave it is ignored. Answers false and
// leaves `wave` untouched when the storage is too small or the boss is
// missing. Allocates nothing.
bool GenerateEndlessWaveInto(WaveDef& wave, int64_t w, int64_t b, int64_t seed, const EnemyDef* boss);

// The same wave in storage of its own; on a boss wave it first creates the
// procedural boss and registers it in the enemy table. Game-loop thread only.
WaveDef GenerateEndlessWave(int64_t w, int64_t b, int64_t seed);

}  // namespace hw::data
