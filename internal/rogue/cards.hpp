#pragma once

// The run cards: the catalogue of 200, the deck operations of a run, card
// drafts, the deck's tag counts, a card's provenance line and its icon description.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "internal/data/random_source.hpp"
#include "internal/rogue/relic_mods.hpp"
#include "internal/rogue/run_state.hpp"
#include "internal/rogue/types.hpp"

namespace hw::rogue {

enum class CardRarity : int64_t { COMMON = 0, UNCOMMON = 1, RARE = 2, LEGENDARY = 3, ARTIFACT = 4 };
std::string_view CardRarityWord(CardRarity r);

struct RogueCard {
    std::string_view ID, Name, Description;
    CardRarity Rarity = CardRarity::COMMON;
    ArchetypeID Archetype = ArchetypeID::OVERTURE;
    std::vector<std::string_view> Tags;
    int64_t MinAct = 0;
    // The card's effect; a multiplier it leaves alone is 0, which a merge
    // reads as no change.
    RelicMods Mods;
    int64_t IconSeed = 1;

    bool HasTag(std::string_view tag) const;
};

// Every card in catalogue order (archetype by archetype, base set first).
std::span<const RogueCard> AllCards();
const RogueCard* FindCard(std::string_view id);

// The 32 expanded-set cards of one archetype, in catalogue order, as new records.
std::vector<RogueCard> expandedOvertureCards();
std::vector<RogueCard> expandedAdagioCards();
std::vector<RogueCard> expandedStaccatoCards();
std::vector<RogueCard> expandedCrescendoCards();
std::vector<RogueCard> expandedCacophonyCards();

// Stores each record of list under its ID, replacing an earlier entry of the
// same ID; an absent record or one with an empty ID is skipped.
using CardTable = std::unordered_map<std::string_view, const RogueCard*>;
void mergeCardList(CardTable& table, std::span<const RogueCard* const> list);

// The cards' effects folded in list order into a neutral record (unknown
// IDs skipped), the main multipliers capped at 2 after every card.
RelicMods ComputeCardMods(std::span<const std::string> cardIDs);

CardRarity pickCardRarity(data::RandomSource& rng, int64_t act, int64_t pity);
bool runNeedsAirCoverage(const RunState* run);

struct BuildTagStatus {
    std::string Tag;
    int64_t Count = 0;
    bool operator==(const BuildTagStatus&) const = default;
};
// The deck's tags by count, highest first, equal counts by tag.
std::vector<BuildTagStatus> BuildTagsForRun(const RunState* run);

// Up to count distinct cards of the run's archetype (3 when count is below
// 1), the air-coverage card first; a null generator drafts from a fresh one
// seeded with 1.
std::vector<std::string> GenerateCardDraftWithOptions(data::RandomSource* rng, const RunState* run, int64_t count,
                                                      bool preferRare, bool forceAir);

// "OVERTURE DECK | ACT 1+ | REGULAR COMBAT REWARDS / ..."; empty for null.
std::string CardProvenance(const RogueCard* card);

struct CardIcon {
    std::string_view Motif = "damage";
    int64_t Seed = 1;
    int64_t Variant = 0;  // (seed >> 5) mod 13
    int64_t Phase = 0;    // (seed >> 11) mod 11
    bool operator==(const CardIcon&) const = default;
};
// 32-bit FNV-1a of the ID's bytes, modulo 2147483646, plus 1.
int64_t cardIconSeed(std::string_view id);
std::string_view cardIconMotif(const RogueCard& card);
CardIcon CardIconFor(const RogueCard* card);

}  // namespace hw::rogue
