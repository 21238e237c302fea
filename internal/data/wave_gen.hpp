#pragma once

// The campaign wave generator's tactical roles and plans.

#include <cstdint>
#include <string_view>
#include <vector>

#include "internal/data/factions.hpp"
#include "internal/data/waves.hpp"

namespace hw::data {

// The timing role of an enemy type inside a generated wave.
enum tacticalSpawnRole : int64_t {
    tacticalRoleArmor = 0,
    tacticalRoleLine = 1,
    tacticalRoleFlank = 2,
    tacticalRoleSupport = 3,
    tacticalRoleBomber = 4,
};

int64_t tacticalEnemyPriority(std::string_view enemy);
std::vector<EnemyID> orderedTacticalEnemies(const std::vector<EnemyID>& ids);
tacticalSpawnRole tacticalRoleForEnemy(std::string_view enemy);
double tacticalStartBaseForRole(tacticalSpawnRole role, double p);
double tacticalSpacingForRole(tacticalSpawnRole role);
double tacticalStartOffset(std::string_view enemy, int64_t index, double p);
EnemyID escortTypeForLevel(int64_t level, int64_t wave);

// The escort (a lead group, then each support) appended to the list.
void appendEscortGroup(std::vector<WaveSpawn>& list, int64_t level, int64_t wave, const std::vector<EnemyID>& ids,
                       double start, const std::vector<int64_t>& counts);
// The six sextet groups appended to the list.
void appendSextetGroup(std::vector<WaveSpawn>& list, int64_t level, int64_t wave, double start);

int64_t signatureGroupWave(int64_t i, int64_t n, int64_t waveCount);
int64_t signatureSpawnCount(std::string_view enemy);
double signatureSpawnDelay(std::string_view enemy);
void injectThemeSignatureSpawns(std::vector<WaveSpawn>& list, int64_t level, int64_t wave, int64_t waveCount);

struct WaveArchetype {
    std::string Name;
    std::vector<EnemyID> Members;
    int64_t MinLevel = 0;
    std::vector<FactionID> Factions;
};

const std::vector<WaveArchetype>& waveArchetypes();

double factionDifficultyMult(FactionID faction);
EnemyID factionPreferredSupport(FactionID faction);
double factionThreatScale(std::string_view enemy);
double archetypeThreatScale(std::string_view enemy);

std::vector<WaveSpawn> generateFactionWave(FactionID faction, int64_t level, int64_t wave, int64_t waveCount,
                                           double x);
std::vector<WaveSpawn> generateArchetypeWave(int64_t level, int64_t wave, int64_t waveCount, double x);

// Allocation-free forms for callers that write into storage of their own:
// emit(enemy, count, delay, start) is called once per group, in order.
std::string_view escortTypeViewForLevel(int64_t level, int64_t wave);

template <class Emit>
void emitEscortGroup(Emit&& emit, int64_t level, int64_t wave, const std::string_view* ids,
                     const int64_t* counts, size_t n, double start) {
    int64_t total = 0;
    for (size_t j = 0; j < n; ++j) total += counts[j];
    int64_t lead = 3 * total;
    if (lead < 3) lead = 3;
    if (lead > 10) lead = 10;
    emit(escortTypeViewForLevel(level, wave), lead, 0.5, start);
    for (size_t j = 0; j < n; ++j) {
        // a skipped support keeps its slot, so the next one keeps its start
        if (counts[j] > 0) emit(ids[j], counts[j], 3.0, (2 + start) + 0.5 * static_cast<double>(j));
    }
}

template <class Emit>
void emitSextetGroup(Emit&& emit, double start) {
    emit(std::string_view("tank"), int64_t{3}, 1.0, start);
    emit(std::string_view("shielded"), int64_t{3}, 1.0, start + 0.5);
    emit(std::string_view("fast"), int64_t{4}, 0.4, start + 1);
    emit(std::string_view("commander"), int64_t{2}, 3.0, start + 2);
    emit(std::string_view("warden"), int64_t{2}, 3.0, start + 2.5);
    emit(std::string_view("mender"), int64_t{2}, 3.0, start + 3);
}

}  // namespace hw::data
