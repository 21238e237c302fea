#pragma once

// Records the progression ledgers take in; they are added to the profile's
// totals and never stored themselves.

#include <cstdint>
#include <map>
#include <string>

namespace hw::save {

// One finished match for the lifetime statistics. Map keys are whatever the
// caller uses (the gameplay scene uses display names).
struct MatchStatsReport {
    std::string GameMode;
    bool Victory = false;
    int64_t EnemiesKilled = 0;
    double DamageDealt = 0;
    int64_t Score = 0;
    double TimePlayed = 0;
    int64_t TowersPlaced = 0;
    std::map<std::string, bool> TowerTypes;
    std::map<std::string, double> TowerDamage;
    int64_t CurrencyEarned = 0;
    int64_t CurrencySpent = 0;
    int64_t ReprisesUsed = 0;
    int64_t LivesLost = 0;
    int64_t StarsAwarded = 0;
    int64_t UpgradeCount = 0;
    int64_t AbilityUses = 0;
    int64_t WaveReached = 0;
    int64_t BossesDefeated = 0;
    std::map<std::string, int64_t> EnemyKills;
};

// A hero's level from its XP: the truncated square root of XP / 100,
// clamped to 1 to 20.
int64_t HeroLevelFromXP(int64_t xp);

// The crystal multiplier of a difficulty tier.
double TierCrystalMult(int64_t tier);

}  // namespace hw::save
