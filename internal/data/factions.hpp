#pragma once

// The enemy factions the wave generator mixes.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/data/ids.hpp"

namespace hw::data {

// 1 to 7; 0 means that no faction applies.
using FactionID = int64_t;

struct FactionDef {
    FactionID ID = 0;
    std::string Name;
    std::vector<EnemyID> Primary;
    std::vector<EnemyID> Secondary;
    int64_t MinLevel = 0;
};

const std::map<FactionID, FactionDef>& Factions();

// Each primary roster member's faction (19 entries).
const std::map<EnemyID, FactionID, std::less<>>& EnemyPrimaryFactions();

// The 22 enemy IDs in the order in which the campaign introduces them.
const std::vector<EnemyID>& introductionOrder();

// The campaign level at which an enemy is first met; 99 for any other ID.
int64_t enemyIntroLevel(std::string_view enemy);
int64_t EnemyIntroLevel(std::string_view enemy);

// The first enemy of the introduction order introduced on that level, or "".
EnemyID introEnemyForLevel(int64_t level);

std::vector<FactionID> AvailableFactions(int64_t level);

// The faction's primary and secondary members introduced by the level.
std::pair<std::vector<EnemyID>, std::vector<EnemyID>> FactionEnemiesForLevel(FactionID faction, int64_t level);

FactionID FactionForWave(int64_t level, int64_t wave, int64_t waveCount);
FactionID SecondaryFactionForWave(int64_t level, int64_t wave, int64_t waveCount);
FactionID TertiaryFactionForWave(int64_t level, int64_t wave, int64_t waveCount);

// The copy shown when an enemy type is met for the first time.
struct EnemyIntroDef {
    data::EnemyID EnemyID;
    std::string RosterLabel;
    std::string AlertTitle;
    std::string AlertSummary;
    std::string CounterHint;
    std::string RosterSummary;
    std::string RosterCounter;
    bool ShowInRoster = false;
};

// The introduction copy of an enemy, or nullptr.
const EnemyIntroDef* GetEnemyIntro(std::string_view enemy);
const std::map<EnemyID, EnemyIntroDef, std::less<>>& EnemyIntros();

}  // namespace hw::data
