#pragma once

// The wave manager's storage as the shell prepares and releases it. The
// wave logic itself fills these records.

#include <cstdint>
#include <vector>

#include "internal/scenes/gameplay/world/content.hpp"

namespace hw::gameplay {

struct spawnState {
    int64_t SpawnIndex = 0;  // always 0; kept with the record
    double Timer = 0;        // always 0; kept with the record
    int64_t Count = 0;       // units of the group handled: spawned, refused or skipped
};

struct activeWave {
    WaveDef Def;
    std::vector<spawnState> Spawns;
    double Elapsed = 0;
    bool InUse = false;
    int64_t WaveNum = 0;  // the wave's number in the encounter, from 1
    bool Done = false;    // every group has released its units
};

struct waveManager {
    std::vector<activeWave> active;  // slots up to the capacity own spawn storage
    int64_t activeCount = 0;         // slots in use, from the front
    int64_t WaveNumber = 0;          // waves started so far
    double NextWaveTimer = 0;
    bool AutoSend = false;
    double cooldownMax = 0;
    int64_t earlyBonus = 0;
    bool isActive = false;
    bool pendingWaveClear = false;
};

// A fresh wave: one zeroed spawn state per group, the groups copied.
activeWave NewActiveWave(int64_t number, const WaveDef& def);

// A deep copy: every wave's spawn list in fresh storage.
std::vector<WaveDef> cloneEncounterWaves(const std::vector<WaveDef>& src);

}  // namespace hw::gameplay
