#pragma once

// The generated bosses of endless and roguelike waves.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "internal/data/enemies.hpp"
#include "internal/data/rng.hpp"

namespace hw::data {

// Builds the generated boss of a wave from the wave number and seed alone,
// so a replay or a repeated preparation gets the same boss. Touches no
// table: the caller registers the record.
EnemyDef GenerateRogueProtocol(int64_t wave, int64_t seed);

// The weak towers and their factor, drawn from the generator; every other
// field is zero.
BossWeakness generateRandomWeakness(seededRNG& rng);

// The body and glow colours of a protocol, by its first weak tower.
std::pair<Color, Color> getProtocolColors(const std::vector<TowerID>& weakTo);

// The authored boss whose three-dimensional look a protocol of this shape uses.
std::string pickBoss3DShader(ShapeType shape, seededRNG& rng);

}  // namespace hw::data
