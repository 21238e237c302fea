#pragma once

// The relic catalogue, the fold of a run's relics into one effect record,
// and relic drafts drawn from tier pools.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "internal/data/random_source.hpp"
#include "internal/rogue/relic_mods.hpp"
#include "internal/rogue/types.hpp"

namespace hw::rogue {

enum class RelicTier : int64_t { COMMON = 0, RARE = 1, LEGENDARY = 2, ARTIFACT = 3 };

struct Relic {
    std::string_view ID, Name, Description;
    RelicTier Tier = RelicTier::COMMON;
    bool ArchetypeLocked = false;
    ArchetypeID ArchetypeRestriction = ArchetypeID::OVERTURE;
    bool EventOnly = false;
    int64_t BonusLives = 0;
    int64_t MaxLifeBonus = 0;
    // The effect fields; a relic leaves NexusARIAMult and GroundFireMinMult at 0.
    RelicMods Mods;
};

// The 82 relics in catalogue row order; the pools and every listing walk it so.
std::span<const Relic> AllRelics();
// A relic by ID, or null.
const Relic* FindRelic(std::string_view id);

// Folds the relics in list order (unknown IDs skipped), then caps the four
// main multipliers at 2.
RelicMods ComputeRelicMods(std::span<const std::string> relicIDs);

// Build-changing rather than plain stat relics; false for null.
bool RelicIsTransformative(const Relic* r);

// Tier weights (COMMON, RARE, LEGENDARY) of a draft in an act (above 3 reads 3).
std::array<int64_t, 3> relicTierWeights(int64_t act);

// A draft of up to count relics (3 when count is below 1), never an owned or
// repeated one, never an artifact or an event-only relic.
std::vector<std::string> GenerateRelicDraft(data::RandomSource& rng, int64_t act, std::span<const std::string> owned,
                                            bool forceHighTier, int64_t count, ArchetypeID archetype);

// The relics a "relic_library" run start may grant, in ascending ID order:
// every discovered relic of the catalogue that the run does not own, that is
// none of the starting relics, and that is not locked to another archetype.
// The profile records whether a relic was discovered, not how often, so any
// discovered relic qualifies.
std::vector<std::string> RelicLibraryCandidates(const std::unordered_map<std::string, bool>* discovered,
                                                std::span<const std::string> owned,
                                                std::span<const std::string_view> startingRelics,
                                                ArchetypeID archetype);

}  // namespace hw::rogue
