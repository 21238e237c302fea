#pragma once

// How hard a roguelike fight is: the battlefield's credits, lives and
// difficulty, the waves by act, node kind, path role and ascension, the
// per-wave difficulty step and the enemies each act may field.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "internal/data/levels.hpp"
#include "internal/data/random_source.hpp"
#include "internal/data/waves.hpp"
#include "internal/rogue/types.hpp"

namespace hw::rogue::encounter {

// A path role with no node kind to go by: "air", "elite", "flood" and
// "zizidu" stand, anything else is "standard".
std::string_view roleWithoutKind(std::string_view role);

// The path-role factor of the difficulties ("elite" counts 1.0 on a BOSS node).
double pathRoleFactor(NodeType kind, std::string_view effectiveRole);

// Starting credits and lives (acts 0 to 3 only: one integer draw), then one
// float draw for the difficulty multiplier; names the level after the
// template.
data::LevelDef applyLevelScaling(data::LevelDef level, data::RandomSource& rng, int64_t act, NodeType kind,
                                 std::string_view effectiveRole, std::string_view templateName, double progress);

// The difficulty handed to the wave generator.
double rogueWaveDifficultyForPathRole(int64_t act, NodeType kind, std::string_view effectiveRole, double progress);

// The per-wave difficulty step of the encounter (before the heat's bonus).
double EncounterWaveDifficultyPerWaveForPathRole(int64_t act, NodeType kind, std::string_view role, double progress);

// The encounter's waves: one integer draw for the count (acts 0 to 3 only),
// shaped for the path role and limited to the act's enemies. Only the run's
// ascension level is read from ascension.
std::vector<data::WaveDef> GenerateWavesForPathRole(data::RandomSource& rng, int64_t act, NodeType kind,
                                                    std::string_view role, std::optional<int64_t> ascension,
                                                    double progress);

// The act's pool (act 0's for any act index but 1, 2, 3), filtered for the role.
std::vector<std::string> getActEnemiesForPathRole(int64_t act, std::string_view role);

// The members of the pool in the set, in pool order; "basic", "fast", "tank",
// "swarm" when none is.
std::vector<std::string> filterEnemyPool(std::span<const std::string> pool, std::span<const std::string_view> set);

// The act's pool plus "boss".
std::vector<std::string_view> actEnemyAllowedSet(int64_t act);
// The first of the enemy's fallback candidates the act allows, else "basic".
std::string actEnemyFallback(int64_t act, std::string_view enemy);

// Replaces every enemy the act cannot field and merges the groups of one
// enemy within a wave at the first one's place (counts summed, the smaller
// delay and start kept).
void sanitizeWavesToActEnemyPool(std::vector<data::WaveDef>& waves, int64_t act);

// An elite fight's waves reshaped for its directive, then limited to the act.
void ApplyEliteDirectiveWaves(std::vector<data::WaveDef>& waves, int64_t act, const EliteDirectiveInstance* directive);

}  // namespace hw::rogue::encounter
