#pragma once

// The encounter's tallies as the tick keeps them: what mastery, the
// achievements and the end screen read once the encounter ends.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

#include "internal/data/mastery.hpp"
#include "internal/scenes/gameplay/world/achievement_outlet.hpp"

namespace hw::gameplay {

// The encounter's tallies for mastery, achievements and the end screen.
struct matchState {
    std::unordered_set<std::string> towerTypes;
    int64_t reprisesUsed = 0;
    int64_t livesLost = 0;
    int64_t currencySpent = 0;
    int64_t startCurrency = 0;
    int64_t upgradeCount = 0;
    int64_t abilityUses = 0;
    int64_t towersPlaced = 0;
    bool masteryEarned = false;
    bool emergencyShieldUsed = false;
    data::MasteryPerkMods masteryPerks;
    matchAchievements* achievements = nullptr;  // none: play reports nothing
    matchAchievements* savedAchievements = nullptr;  // held while a mode grants none
};

// One enemy that reached the core.
struct coreZizidu {
    std::string_view EnemyID;
    std::string_view Name;
    int64_t Wave = 0;
};

// What one synergy gained over the encounter.
struct endSynergyProgress {
    std::string_view ID;
    std::string_view Name;
    int64_t XPDelta = 0;
    int64_t LevelBefore = 0, LevelAfter = 0;
    std::array<uint8_t, 4> Color{};
    bool PlusUnlocked = false;
};

}  // namespace hw::gameplay
