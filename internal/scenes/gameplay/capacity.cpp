#include "internal/scenes/gameplay/endless_save.hpp"
#include "internal/scenes/gameplay/capacity.hpp"

#include <algorithm>
#include <tuple>

#include "internal/data/enemies.hpp"
#include "internal/scenes/gameplay/pools.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/tower.hpp"

namespace hw::gameplay {

EncounterCapacityPlan encounterCapacityPlanTemplate() {
    EncounterCapacityPlan p;
    p.OrbitalProjectiles = 32;
    p.ActiveWaves = 6;
    p.DamageNumbers = 30;
    p.ImpactEffects = 32;
    p.SplashRings = 64;
    p.ChainArcs = 1024;
    p.ProfileBytes = 256;
    p.RepriseClouds = 64;
    p.RepriseActiveWaves = 6;
    p.RepriseFirewalls = 16;
    p.RepriseBoostZones = 16;
    p.RepriseDaCapoGates = 16;
    return p;
}

EncounterCapacityPlan Scene::compileEncounterCapacityPlan() const {
    EncounterCapacityPlan p = encounterCapacityPlanTemplate();
    int64_t g = 32;
    int64_t rogueWaves = 0;
    for (const WaveDef& w : waves) {
        g = std::max<int64_t>(g, int64_t(w.Spawns.size()));
        for (const WaveSpawn& sp : w.Spawns) {
            if (sp.EnemyID == "rogue_protocol") {
                ++rogueWaves;
                break;
            }
        }
    }
    int64_t t = std::max<int64_t>(512, int64_t(towers.size()));
    if (pendingEndlessSnapshotTowers > t) t = pendingEndlessSnapshotTowers;

    // One Reprise seat until the seat records with their Reprise states exist.
    int64_t r = 1;
    synergyCapacityFigures syn = synergyFigures();
    int64_t synergyDefs = syn.Definitions;
    int64_t multiplicity = std::max<int64_t>(1, syn.MaxTypeMultiplicity);
    int64_t s = std::max<int64_t>(64, 16 * t);

    p.Towers = t;
    p.TowerGenerations = std::max<int64_t>(2048, t);
    p.Enemies = 8192;
    p.Projectiles = 4000;
    p.HitMaps = 4032;
    p.WaveSpawnGroups = g;
    p.ProceduralWaves = 800;
    p.ProceduralBossDefs = 16 + rogueWaves;
    p.SpawnBurst = 8192;
    p.SwarmDrones = 4096;
    p.QueryResults = 8192;
    p.TowerQueryResults = t;
    p.CoreZizidues = 8192;
    p.PoisonClouds = 256;
    p.Synergies = s;
    p.SynergyTowerRefs = 16 * synergyDefs + 3 * s;
    p.SynergyCandidates = t * multiplicity;
    p.NexusContributions = 3 * t;
    // Without the Omega Core boss in the encounter its route workspace is 0.
    std::tie(p.OmegaPaths, p.OmegaPathPoints) = omegaPathCapacityRequirement(*this, waves);
    p.RepriseEnemies = std::max<int64_t>(1, 819 / r);
    p.RepriseTowers = std::max<int64_t>(1, std::min<int64_t>(t, 256) / r);
    p.RepriseWaveSpawns = g;
    p.RepriseMazeCells = 0;
    return p;
}

void Scene::prepareSpatialGridCapacity(const EncounterCapacityPlan& plan) {
    if (enemyGrid) {
        enemyGrid->Clear();
        enemyGrid->PrepareCapacity(int(plan.Enemies));
        for (const Enemy* e : enemies) enemyGrid->InsertPrepared(e->Pos.X, e->Pos.Y);
    }
    if (towerGrid) {
        towerGrid->Clear();
        towerGrid->PrepareCapacity(int(plan.Towers));
        for (const Tower* t : towers) towerGrid->InsertPrepared(t->Pos.X, t->Pos.Y);
        towerGridDirty = false;
        towerGridCount = int64_t(towers.size());
    }
    if (swarmDroneGrid) {
        swarmDroneGrid->Clear();
        swarmDroneGrid->PrepareCapacity(int(plan.SwarmDrones));
        for (const SwarmDrone* d : activeSwarmDrones) swarmDroneGrid->InsertPrepared(d->Pos.X, d->Pos.Y);
    }
}

namespace {

void prepareActiveWaveStorage(waveManager& mgr, int64_t activeWaves, int64_t groups) {
    int64_t slots = std::max<int64_t>({1, activeWaves, int64_t(mgr.active.size())});
    reserveEncounterSlice(mgr.active, slots);
    // Every slot up to the capacity owns spawn storage, used or not.
    size_t g = size_t(std::max<int64_t>(1, groups));
    if (mgr.active.size() < mgr.active.capacity()) mgr.active.resize(mgr.active.capacity());
    for (activeWave& w : mgr.active) {
        if (w.InUse) {
            reserveEncounterSlice(w.Spawns, int64_t(g));
            reserveEncounterSlice(w.Def.Spawns, int64_t(g));
        } else {
            if (w.Spawns.capacity() < g) prepareEncounterSlice(w.Spawns, int64_t(g));
            if (w.Def.Spawns.capacity() < g) prepareEncounterSlice(w.Def.Spawns, int64_t(g));
        }
    }
}

}  // namespace

void Scene::prepareEncounterCapacity() {
    capacityPlan = compileEncounterCapacityPlan();
    const EncounterCapacityPlan& p = capacityPlan;

    capacityFrozen = false;
    enemyAdmissionSkipped = 0;
    swarmDroneAdmissionSkipped = 0;
    preparePerfDropDiagnostics();

    reserveEncounterSlice(towers, p.Towers);
    reserveEncounterSlice(sel.towers, p.Towers);
    prepareEndlessSnapshotCapacity(*this, p);
    reserveEncounterSlice(sel.activeTouchBuf, 16);
    reserveEncounterSlice(sel.touchIDBuf, 16);
    prepareTowerCapacity(*this, p);

    reserveEncounterSlice(enemies, p.Enemies);
    prepareEncounterSlice(aliveEnemies, p.Enemies);
    reserveEncounterSlice(projectiles, p.Projectiles);
    prepareEncounterSlice(aliveProjectiles, p.Projectiles);

    prepareEncounterSlice(spawnBuffer, p.SpawnBurst);
    prepareEncounterSlice(activeSwarmDrones, p.SwarmDrones);
    prepareEncounterSlice(queryResults, p.QueryResults);
    prepareEncounterSlice(heroQueryBuf, p.QueryResults);
    prepareEncounterSlice(towerQueryResults, p.TowerQueryResults);
    prepareEncounterSlice(swarmDroneQueryBuf, p.SwarmDrones);
    prepareEncounterSlice(hitEnemyBuffer, p.QueryResults);
    prepareEncounterSlice(clusterTargetBuffer, 5);

    reserveEncounterSlice(damageNumbers, p.DamageNumbers);
    reserveEncounterSlice(coreZizidues, p.CoreZizidues);
    reserveEncounterSlice(poisonClouds, p.PoisonClouds);
    reserveEncounterSlice(impactEffects, p.ImpactEffects);
    reserveEncounterSlice(splashRings, p.SplashRings);
    reserveEncounterSlice(chainArcs, p.ChainArcs);
    reserveEncounterSlice(tempoTowers, p.Towers);
    reserveEncounterSlice(prismTowers, p.Towers);

    prepareEncounterSlice(profBuf, p.ProfileBytes);
    prepareEndScreenCapacity(p);

    // Route cache: one layer per route (the maze's spawn-path count joins with maze mode).
    ensurePathCacheForCount(std::max(int64_t(paths.size()), p.OmegaPaths));

    prepareActiveWaveStorage(waveMgr, p.ActiveWaves, p.WaveSpawnGroups);
    enemySide.reset();
    enemySide.statusBuf.reserve(32);
    resetEnemyIntroForLevel(*this);
    resetEnemyAlerts(alerts, data::EnemyDefs().size());
    prepareThreatRosterStorage(*this);
    prepareOmegaPathCapacity(*this, p);
    prepareProceduralWaveCapacity(*this, *this, p);
    clearWavePipSlots(*this);

    pools.prewarm(p);
    prepareHeroFrostCapacity(*this, p);

    swarmDroneAdmissionUsed = 0;
    for (const Enemy* e : enemies) swarmDroneAdmissionUsed += e->SwarmDrones.size() + e->EscortDrones.size();

    prepareSpatialGridCapacity(p);

    if (workers.projectileHitResults.capacity() < size_t(p.Projectiles)) {
        std::vector<ProjectileHitResult>().swap(workers.projectileHitResults);
        workers.projectileHitResults.reserve(size_t(p.Projectiles));
    } else {
        workers.projectileHitResults.clear();
    }
    for (auto& q : workers.queryResults) prepareEncounterSlice(q, p.QueryResults);
    if (workers.enemySteps.size() < size_t(p.Enemies)) workers.enemySteps.resize(size_t(p.Enemies));
    if (workers.enemyCredits.size() < size_t(p.Enemies)) workers.enemyCredits.resize(size_t(p.Enemies));
    if (workers.enemyProbes.size() < size_t(p.Enemies)) workers.enemyProbes.resize(size_t(p.Enemies));
    projectileIndex.Prepare(size_t(p.Enemies));
    if (workers.targeting.probes.size() < size_t(p.Enemies)) workers.targeting.probes.resize(size_t(p.Enemies));

    // Development event rings keep their contents.
    reserveEncounterSlice(mcpEvents, 1024);
    reserveEncounterSlice(sfxEvents, 512);
    prepareEncounterSlice(sfxDrainBuf, 512);
}

}  // namespace hw::gameplay
