#pragma once

// The player-made battlefields and their JSON form, for the editor and the custom levels list.

#include <chrono>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "internal/core/error.hpp"
#include "internal/data/ids.hpp"
#include "internal/data/levels.hpp"
#include "internal/data/waves.hpp"

namespace hw::data {

// A player-made battlefield as stored in JSON.
struct CustomLevel {
    std::string ID;
    std::string Name;
    std::string Description;
    int64_t Version = 0;
    std::chrono::system_clock::time_point CreatedAt{};
    std::chrono::system_clock::time_point UpdatedAt{};
    std::vector<EnemyPath> Paths;
    std::vector<PathPoint> CorePositions;
    int64_t StartingCurrency = 0;
    int64_t StartingLives = 0;
    double DifficultyMult = 0;
    std::string WaveMode;  // "manual" for authored waves
    int64_t WaveCount = 0;
    std::vector<WaveDef> ManualWaves;
    int64_t BossFrequency = 0;
    bool EndlessMode = false;
    std::vector<EnemyID> EnabledEnemies;
    double SpeedMult = 0;
    bool IsPuzzle = false;
    std::vector<TowerID> AllowedTowers;
    int64_t MaxUpgradeLevel = 0;
    int64_t MaxSkillTier = 0;
    std::map<TowerID, std::vector<SkillID>> AllowedSkills;
    std::string PuzzleHint;

    bool operator==(const CustomLevel&) const = default;

    // A battlefield with ID -1; without cores its core is (0, 0).
    LevelDef ToLevelDef() const;
    // ManualWaves when WaveMode is exactly "manual" and the list is not empty, else generated.
    std::vector<WaveDef> GetWaves() const;
};

// Waves 1 to count: n + 5 "basic", or one "boss" on multiples of the boss frequency.
std::vector<WaveDef> GenerateCustomWavesEx(int64_t count, int64_t bossFrequency,
                                           const std::vector<EnemyID>& enabledEnemies, double difficulty);

// One wave past an endless custom level's list.
WaveDef GenerateCustomEndlessWave(int64_t wave, int64_t baseWaveCount, int64_t bossFrequency,
                                  const std::vector<EnemyID>& enabledEnemies, double difficulty);
// The same wave with its single group written into wave.Spawns, whose capacity
// the caller provides (at least 1); answers false and touches nothing otherwise.
bool GenerateCustomEndlessWaveInto(WaveDef& wave, int64_t number, int64_t baseWaveCount, int64_t bossFrequency,
                                   const std::vector<EnemyID>& enabledEnemies, double difficulty);

// The record's JSON text, with its keys in field order; omit-empty keys left out.
std::string CustomLevelJSON(const CustomLevel& c);
// Reads a record; unknown keys, wrong types and bad times are errors.
Result<CustomLevel> ParseCustomLevel(std::string_view text);

// Agent runs mark the player's custom levels read-only, once, for the whole
// run; no writer of this build needs to ask yet.
void SetCustomLevelsReadOnly();
bool CustomLevelsReadOnly();

}  // namespace hw::data
