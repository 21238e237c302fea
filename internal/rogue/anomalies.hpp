#pragma once

// Node anomalies: rule twists rolled onto fight nodes when a run starts.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <span>
#include <utility>

#include "internal/data/levels.hpp"
#include "internal/data/random_source.hpp"
#include "internal/rogue/archetypes.hpp"
#include "internal/rogue/map.hpp"

namespace hw::rogue {

enum class AnomalyFamily : int64_t { Economy = 0, ARIA = 1, Battlefield = 2 };

struct Anomaly {
    std::string_view ID, Name, ShortLabel, Description;
    AnomalyFamily Family;
    int64_t MinAct;
    double BaseWeight;
    double IntensityLow, IntensityHigh;  // at act 0 and act 3
};

const Anomaly* FindAnomaly(std::string_view id);

void AssignAnomalies(NodeMap* m, data::RandomSource* rng, ArchetypeID archetype);
std::optional<AnomalyInstance> pickAnomaly(data::RandomSource& rng, int64_t act, NodeType type, ArchetypeID archetype);

std::string AnomalyDetail(std::string_view id, double intensity);
double SalvageTariffRefundMult(std::string_view id, double intensity);
int64_t EMPLatticeHazardCount(std::string_view id, double intensity);

// Adds the EMP fields of an "emp_lattice" anomaly around route-segment
// midpoints of the level, drawing from the generator.
void ApplyEMPLatticeHazards(data::LevelDef* level, std::string_view id, data::RandomSource* rng, double intensity);

// The seed of the generator that picks the manual-override ability: run seed
// + node × 7919 + 334462 with 64-bit wrap-around.
int64_t manualOverrideSeed(int64_t runSeed, int64_t nodeID);
// The slot a node's manual override empowers (never a Reprise or an empty
// slot), from a generator of its own; -1 when none qualifies.
int64_t ManualOverrideAbilityIndex(std::span<const RogueARIAAbility> abilities, int64_t runSeed, int64_t nodeID);
// Empowers the chosen ability and lengthens the others' cooldowns in place;
// the chosen slot and its name, or -1 and an empty name.
std::pair<int64_t, std::string> ApplyManualOverride(std::span<RogueARIAAbility> abilities, int64_t runSeed,
                                                    int64_t nodeID, std::string_view id, double intensity);
void scaleARIAAbilityPower(RogueARIAAbility& a, double factor);

}  // namespace hw::rogue
