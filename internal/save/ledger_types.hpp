#pragma once

// Records the progression ledgers take in; they are added to the profile's
// totals and never stored themselves.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace hw::save {

// One finished match for the lifetime statistics. Map keys are whatever the
// caller uses (the gameplay scene uses display names).
struct MatchStatsReport {
    std::string GameMode{};
    bool Victory = false;
    int64_t EnemiesKilled = 0;
    double DamageDealt = 0;
    int64_t Score = 0;
    double TimePlayed = 0;
    int64_t TowersPlaced = 0;
    std::map<std::string, bool> TowerTypes{};
    std::map<std::string, double> TowerDamage{};
    int64_t CurrencyEarned = 0;
    int64_t CurrencySpent = 0;
    int64_t ReprisesUsed = 0;
    int64_t LivesLost = 0;
    int64_t StarsAwarded = 0;
    int64_t UpgradeCount = 0;
    int64_t AbilityUses = 0;
    int64_t WaveReached = 0;
    int64_t BossesDefeated = 0;
    std::map<std::string, int64_t> EnemyKills{};
};

// A hero's level from its XP: the truncated square root of XP / 100,
// clamped to 1 to 20.
int64_t HeroLevelFromXP(int64_t xp);

// The crystal multiplier of a difficulty tier.
double TierCrystalMult(int64_t tier);

// A synergy's level from its experience: 1 below 20, then one more at each
// of 20, 50, 100, 175, 275, 400, 575, 800 and 1100.
int64_t SynergyLevelFromXP(int64_t xp);

// Whether a change of equipped evolutions or of mastery perks keeps the
// equipped evolutions affordable.
struct EvolutionChangeResult {
    bool OK = true;
    std::string Reason;
    int64_t Used = 0;
    int64_t Capacity = 0;
    int64_t Shortfall = 0;
};

// One loadout judged against the content and the profile's synergy levels.
struct EvolutionState {
    int64_t ActiveSetup = 0;
    std::vector<std::string> Equipped;  // known paths at synergy level 10, each once, loadout order
    std::vector<std::string> StoredIDs;
    std::vector<std::string> UnsupportedIDs;
    std::vector<std::string> LockedIDs;
    int64_t Used = 0;
    int64_t Capacity = 0;
    int64_t Available = 0;
    bool OverBudget = false;
};

}  // namespace hw::save
