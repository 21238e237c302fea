#pragma once

// Waves and spawn groups, the record every wave source writes.

#include <cstdint>
#include <string_view>
#include <vector>

#include "internal/data/ids.hpp"

namespace hw::data {

// One spawn group: unit k (from 0) enters StartAt + k * Delay seconds after
// its wave starts.
struct WaveSpawn {
    data::EnemyID EnemyID;
    int64_t Count = 0;
    double Delay = 0;
    double StartAt = 0;

    bool operator==(const WaveSpawn&) const = default;
};

struct WaveDef {
    int64_t Number = 0;  // position in its plan, from 1
    std::vector<WaveSpawn> Spawns;
    int64_t BonusCurrency = 0;

    bool operator==(const WaveDef&) const = default;
};

// The wave plan of a campaign level: authored for 1 to 8, generated and cached
// for 9 to 75, level 1's plan for every other number. The list is shared:
// copy it before changing anything. Game-loop thread only.
const std::vector<WaveDef>& GetLevelWaves(int64_t level);

// The number of waves of GetLevelWaves(level).
int64_t TotalWaves(int64_t level);

// Every enemy of the level's plan, once each, in order of first appearance.
std::vector<EnemyID> GetLevelEnemyTypes(int64_t level);

// The generated plan of a level from 9 to 75, through the cache.
const std::vector<WaveDef>& generateLevelWaves(int64_t level);

// The number of waves a generated level has.
int64_t generatedWaveCount(int64_t level);

// The groups of one generated wave.
std::vector<WaveSpawn> generateWaveSpawns(int64_t level, int64_t wave, int64_t waveCount, double x);

}  // namespace hw::data
