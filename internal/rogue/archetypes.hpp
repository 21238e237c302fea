#pragma once

// The five run archetypes with their ARIA kits, the ascension levels, and
// the opening currency that keeps the archetype's hero affordable.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "internal/rogue/relic_mods.hpp"
#include "internal/rogue/types.hpp"

namespace hw::rogue {

struct RogueARIAAbility {
    int64_t Type = 0;  // 1 gate, 2 barrier, 3 tower buff, 4 the Reprise rewind, 5 field strike, 6 mark
    std::string Name{};
    std::string Description{};
    double Cooldown = 0, Duration = 0, Radius = 0, Damage = 0, SlowAmount = 0, SlowDur = 0, BurnDPS = 0, BurnDur = 0,
           BuffDamage = 0, BuffRate = 0, BuffRange = 0, StunDur = 0, BonusDmgPct = 0;
    std::string MutationID{};
    bool operator==(const RogueARIAAbility&) const = default;
};

struct RGBA {
    uint8_t R = 0, G = 0, B = 0, A = 0;
    bool operator==(const RGBA&) const = default;
};

struct Archetype {
    ArchetypeID ID = ArchetypeID::OVERTURE;
    std::string_view Name, Subtitle, Description;
    RGBA Color;
    std::array<RogueARIAAbility, 4> Abilities;
};

// The archetype's record; an ID outside 0..4 reads OVERTURE's.
const Archetype& GetArchetype(ArchetypeID id);

struct AscensionMods {
    int64_t Level = 0;
    double EnemyHPMult = 1, EnemySpeedMult = 1, ShardBonusMult = 1;
    int64_t ExtraWaves = 0;
    double EnemyArmorFlat = 0, IncomeMult = 1, TowerCostMult = 1, BossHPBonusMult = 1, EnemyShieldChance = 0;
    std::string Label, TierName;

    // The one-line summary: "No modifiers" at level 0, else the parts joined
    // by two spaces.
    std::string FormatEffectSummary() const;
    bool operator==(const AscensionMods&) const = default;
};

inline constexpr int64_t maxAscension = 20;
AscensionMods GetAscensionMods(int64_t level);

// The hero tower of an archetype ("hero_overture" ..), empty outside 0..4.
std::string_view ArchetypeHeroTower(ArchetypeID a);
int64_t ArchetypeHeroOpeningCost(ArchetypeID a, const RelicMods* relics, const AscensionMods* ascension);
int64_t EnsureHeroAffordableStartCurrency(int64_t credits, ArchetypeID a, const RelicMods* relics,
                                          const EventMods* event, const AscensionMods* ascension);

}  // namespace hw::rogue
