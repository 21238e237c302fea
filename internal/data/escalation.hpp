#pragma once

// The escalation mode's cards and their draw, for the scene and the hub.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/data/difficulty.hpp"
#include "internal/data/ids.hpp"
#include "internal/data/random_source.hpp"

namespace hw::data {

// One card of the escalation mode; a numeric field left 0 has no effect.
struct EscalationModifier {
    std::string ID;
    std::string Name;
    std::string Description;
    int64_t Weight = 0;
    data::Color Color;
    double EnemyHealthMult = 0;
    double EnemySpeedMult = 0;
    double TowerDamageMult = 0;
    double TowerRangeMult = 0;
    double TowerFireRate = 0;
    double TowerCostMult = 0;
    double CurrencyMult = 0;
    int64_t BonusLives = 0;
    double EvasionChance = 0;
    bool NoSell = false;
    int64_t MaxTowers = 0;
    bool HideEnemyHP = false;
    double MinGameSpeed = 0;
    double EnemyRegen = 0;
    double FrenziedSpeedMul = 0;
    double EnemyShield = 0;
    double CritChanceBonus = 0;
    double SellRefundMult = 0;
    double AutoSendOverride = 0;

    // Folds the card's multipliers into m; enemy damage and lives stay.
    void Apply(Modifier& m) const;
};

// The 27 cards in table order.
const std::vector<EscalationModifier>& EscalationModifiers();

using CorruptionEffectID = int64_t;
enum class CorruptionCategory : int64_t { Negative = 0, Positive = 1, Chaotic = 2 };
std::string_view CorruptionCategoryName(CorruptionCategory c);

struct CorruptionEffectDef {
    CorruptionEffectID ID = 0;
    std::string Name;
    std::string Description;
    CorruptionCategory Category = CorruptionCategory::Negative;
    std::array<double, 3> DurationMin{};
    std::array<double, 3> DurationMax{};
    std::array<double, 3> Weight{};
};

// Slots 0 (the empty effect) to 15, indexed by ID.
const std::array<CorruptionEffectDef, 16>& CorruptionEffects();

// One effect drawn by weight at the depth (clamped to 0..2), positive
// effects favoured by the bias; always two draws unless no slot weighs.
std::pair<CorruptionEffectID, double> RollCorruptionEffect(RandomSource& rng, int64_t depth, double positiveBias);

}  // namespace hw::data
