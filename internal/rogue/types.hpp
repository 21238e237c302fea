#pragma once

// The small shared vocabulary of a roguelike run: archetypes, node kinds and
// path roles, and the modifier instances that map nodes carry.

#include <cstdint>
#include <string>
#include <string_view>

namespace hw::rogue {

enum class ArchetypeID : int64_t { OVERTURE = 0, ADAGIO = 1, STACCATO = 2, CRESCENDO = 3, CACOPHONY = 4 };
inline constexpr int64_t archetypeCount = 5;

enum class NodeType : int64_t { COMBAT = 0, ELITE = 1, BOSS = 2, SHOP = 3, REST = 4, EVENT = 5, UPGRADE = 6 };

// The map label of a node kind ("COMBAT" .. "UPGRADE"); "UNKNOWN" outside the seven.
std::string_view NodeTypeName(NodeType t);

// Path roles are kept as their texts, as the saves store them.
inline constexpr std::string_view RoleStandard = "standard";
inline constexpr std::string_view RoleElite = "elite";
inline constexpr std::string_view RoleFlood = "flood";
inline constexpr std::string_view RoleZizidu = "zizidu";
inline constexpr std::string_view RoleAir = "air";

// The role a node of this kind may carry: a COMBAT node keeps "air", "elite",
// "flood" or "zizidu" and gets "standard" otherwise; ELITE and BOSS nodes
// "elite"; every other kind the empty role.
std::string NormalizePathRole(NodeType t, std::string_view role);

// Clamps an act index to the tables' 0..3.
inline int64_t clampAct(int64_t act) { return act < 0 ? 0 : (act > 3 ? 3 : act); }

struct EliteDirectiveInstance {
    std::string ID;
    double Intensity = 0;
    bool operator==(const EliteDirectiveInstance&) const = default;
};

struct AnomalyInstance {
    std::string ID;
    double Intensity = 0;
    bool operator==(const AnomalyInstance&) const = default;
};

struct ContractInstance {
    std::string ID;
    double Intensity = 0;
    int64_t RewardCredits = 0;
    bool operator==(const ContractInstance&) const = default;
};

// Combat modifiers granted by events; neutral at 1, 1, 1, 1, 0, 0.
struct EventMods {
    double DamageMult = 1;
    double RangeMult = 1;
    double FireRateMult = 1;
    double CooldownMult = 1;
    int64_t ExtraReprise = 0;
    int64_t BonusCurrency = 0;

    bool IsNeutral() const {
        return DamageMult == 1 && RangeMult == 1 && FireRateMult == 1 && CooldownMult == 1 && ExtraReprise == 0 &&
               BonusCurrency == 0;
    }
    bool operator==(const EventMods&) const = default;
};

// What the gameplay scene writes into the run when a roguelike encounter ends.
struct EncounterResult {
    bool Victory = false;
    int64_t LivesRemaining = 0;
    int64_t CurrencyEarned = 0;
    int64_t ScoreEarned = 0;
    int64_t EnemiesKilled = 0;
    int64_t HeroXPEarned = 0;
    bool operator==(const EncounterResult&) const = default;
};

struct AppliedMutation {
    std::string TowerID;
    int64_t Mutation = 0;  // MutationType, 0..9
    bool operator==(const AppliedMutation&) const = default;
};

// A uniform real in [0, 1) weighted pick over entries in table order: t =
// sum × r, the first entry at which the running remainder reaches 0 or less,
// or the fallback when rounding leaves some over. Returns the index.
template <class Weights>
size_t weightedIndex(const Weights& w, size_t n, double sum, double r, size_t fallback) {
    double t = sum * r;
    for (size_t i = 0; i < n; ++i) {
        t -= w[i];
        if (t <= 0) return i;
    }
    return fallback;
}

}  // namespace hw::rogue
