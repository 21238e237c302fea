#pragma once

// The ceilings every per-encounter collection is sized to before play.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace hw::gameplay {

class shellStepRoom;

// The ceilings every per-encounter collection is sized to before play.
struct EncounterCapacityPlan {
    int64_t Towers = 0;
    int64_t TowerGenerations = 0;
    int64_t Enemies = 0;
    int64_t Projectiles = 0;
    int64_t OrbitalProjectiles = 0;
    int64_t HitMaps = 0;
    int64_t ActiveWaves = 0;
    int64_t WaveSpawnGroups = 0;
    int64_t ProceduralWaves = 0;
    int64_t ProceduralBossDefs = 0;
    int64_t SpawnBurst = 0;
    int64_t SwarmDrones = 0;
    int64_t QueryResults = 0;
    int64_t TowerQueryResults = 0;
    int64_t DamageNumbers = 0;
    int64_t CoreZizidues = 0;
    int64_t PoisonClouds = 0;
    int64_t ImpactEffects = 0;
    int64_t SplashRings = 0;
    int64_t ChainArcs = 0;
    int64_t Synergies = 0;
    int64_t SynergyTowerRefs = 0;
    int64_t SynergyCandidates = 0;
    int64_t NexusContributions = 0;
    int64_t ProfileBytes = 0;
    int64_t OmegaPaths = 0;
    int64_t OmegaPathPoints = 0;
    int64_t RepriseEnemies = 0;
    int64_t RepriseTowers = 0;
    int64_t RepriseClouds = 0;
    int64_t RepriseActiveWaves = 0;
    int64_t RepriseWaveSpawns = 0;
    int64_t RepriseFirewalls = 0;
    int64_t RepriseBoostZones = 0;
    int64_t RepriseDaCapoGates = 0;
    int64_t RepriseMazeCells = 0;

    bool operator==(const EncounterCapacityPlan&) const = default;
};

// The fixed defaults every plan starts from.
EncounterCapacityPlan encounterCapacityPlanTemplate();

// The per-slot Reprise enemy and tower ceilings shared out between the given
// number of seats owning a Reprise ring (at least 1), over the plan's towers.
void shareRepriseCeilings(EncounterCapacityPlan& p, int64_t repriseSeats);

// Sizes every part's storage for the entered encounter, before the freeze;
// the Reprise's storage, which the scene's entry gives, is the last step.
void prepareEncounterCapacity(shellStepRoom s, const std::function<void()>& repriseStorage = {});

// Grows storage to max(n, length), keeping the elements; never shrinks.
template <class T>
std::vector<T>& reserveEncounterSlice(std::vector<T>& list, int64_t n) {
    size_t target = std::max(size_t(std::max<int64_t>(n, 0)), list.size());
    if (list.capacity() < target) list.reserve(target);
    return list;
}

// Empties the list. Destroyed elements leave nothing behind in the spare
// storage, so no reference to the previous encounter survives.
template <class T>
void clearEncounterSlice(std::vector<T>& list) {
    list.clear();
}

// Empty with capacity at least n; storage smaller than n is replaced by
// exactly n, larger storage is kept.
template <class T>
std::vector<T>& prepareEncounterSlice(std::vector<T>& list, int64_t n) {
    clearEncounterSlice(list);
    size_t want = size_t(std::max<int64_t>(n, 0));
    if (list.capacity() < want) {
        std::vector<T>().swap(list);
        list.reserve(want);
    }
    return list;
}

}  // namespace hw::gameplay
