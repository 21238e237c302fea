#pragma once

// The fixed catalogue of the game's achievements and its read-only lookups.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace hw::achievement {

// The tab group that lists an achievement.
enum class Category : int64_t {
    Campaign = 0,
    TowerMastery = 1,
    BossEncounters = 2,
    ARIASystem = 3,
    EndlessDaily = 4,
    Narrative = 5,
    Rogue = 6,
    Hidden = 7,
};

enum class Difficulty : int64_t {
    Easy = 0,
    Medium = 1,
    Hard = 2,
    Extreme = 3,
};

struct AchievementDef {
    std::string ID{};
    std::string Name{};
    std::string Description{};
    achievement::Category Category = achievement::Category::Campaign;
    achievement::Difficulty Difficulty = achievement::Difficulty::Easy;
    // While locked, the tab shows "???" and "Hidden Achievement" instead.
    bool Hidden = false;
};

// The two static tables: the first 47 rows, then the 15 roguelike rows.
const std::vector<AchievementDef>& Definitions();
const std::vector<AchievementDef>& RogueDefinitions();

// All 62 rows as a new list, the first table then the second.
std::vector<AchievementDef> AllDefinitions();
std::vector<Category> AllCategories();
std::string_view CategoryName(Category c);
std::string_view DifficultyName(Difficulty d);

// Lookups over AllDefinitions, built on first use and read-only after.
const std::unordered_map<std::string, const AchievementDef*>& DefinitionsByID();
const std::map<Category, std::vector<const AchievementDef*>>& DefinitionsByCategory();
// The row's name and description; false for an ID the catalogue lacks.
bool Describe(std::string_view id, std::string& name, std::string& description);

// True for an enemy ID that begins with "rogue_".
bool IsRogueProtocol(std::string_view enemy);

// Indexes rows by ID; a repeated ID is a broken catalogue and stops the
// program.
std::unordered_map<std::string, const AchievementDef*> indexDefinitions(const std::vector<AchievementDef>& rows);

}  // namespace hw::achievement
