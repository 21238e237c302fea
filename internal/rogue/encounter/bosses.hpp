#pragma once

// The bosses of a run: procedural ones for the first three acts, each from a
// generator of its own seeded from the run's seed and the act (so a resumed
// run meets the same boss and the run's own draws are untouched), and the
// archetypes' fixed finale bosses for the last act.

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "internal/data/enemies.hpp"
#include "internal/data/random_source.hpp"
#include "internal/rogue/types.hpp"

namespace hw::rogue::encounter {

// The boss generator's seed: the run's seed plus act x 77777, wrapping in 64 bits.
int64_t rogueBossSeed(int64_t runSeed, int64_t act);

// A procedural boss; the run's generator is not drawn from.
data::EnemyDef GenerateRogueBoss(data::RandomSource& runRNG, int64_t act, int64_t runSeed);

// The archetype's finale boss (FINALE for any archetype outside 1..4). Draws nothing.
data::EnemyDef GenerateArchetypeBoss(ArchetypeID archetype, int64_t runSeed);

// One or two weak towers and their damage factor: an integer, a shuffle of
// the eleven towers, then a float.
data::BossWeakness generateRogueBossWeakness(data::RandomSource& rng);

// Colour and glow by the first weak tower. Draws nothing.
std::pair<data::Color, data::Color> rogueBossColors(std::span<const std::string> weakTo);

// k of the identifiers in a random order: a copy without drawing when k
// reaches the list's length, else the first k of a shuffled copy.
std::vector<std::string> pickRandomSubset(data::RandomSource& rng, std::span<const std::string> ids, int64_t k);

}  // namespace hw::rogue::encounter
