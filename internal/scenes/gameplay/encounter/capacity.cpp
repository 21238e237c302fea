/*
 * Turns a level and its waves into a battlefield and a set of storage ceilings, then grows the
 * World's storage to those ceilings before play. The routes, cores and hazards are loaded first
 * and may then be moved into another game area. ensureSpatialGrids has to run before
 * prepareWorldCapacity, because the grid preparation passes over a grid that does not exist.
 * compileWorldCapacityPlan starts from the fixed template and only reads the World, while
 * prepareWorldCapacity stores the plan on the World and works from that copy.
 */
#include "internal/scenes/gameplay/encounter/capacity.hpp"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "internal/data/enemies.hpp"
#include "internal/geom/segment.hpp"
#include "internal/scenes/gameplay/world/enemy_side.hpp"
#include "internal/scenes/gameplay/world/pools.hpp"
#include "internal/scenes/gameplay/world/startup_tables.hpp"
#include "internal/scenes/gameplay/towers/hero.hpp"
#include "internal/scenes/gameplay/towers/synergy.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {

namespace {

// Routes are cut so no curved piece is longer than this many units.
constexpr double routeTolerance = 12;

// A grid made for another canvas is made again over this one.
void ensureGrid(std::unique_ptr<spatial::SpatialGrid>& g, const World& w, double cell, bool resized) {
    // The cell size is not compared, which holds because each grid is asked for with the same cell
    // size every time; only a missing grid or a changed canvas allocates a new one.
    if (g && !resized) {
        g->Clear();
    } else {
        g = std::make_unique<spatial::SpatialGrid>(
            spatial::NewSpatialGrid(encounterCanvasWidth(w), encounterCanvasHeight(w), cell));
    }
}

void prepareActiveWaveStorage(waveManager& mgr, int64_t activeWaves, int64_t groups) {
    // The list never shrinks below what it already holds: a plan of 6 over 8 existing slots keeps
    // 8.
    int64_t slots = std::max<int64_t>({1, activeWaves, int64_t(mgr.active.size())});
    reserveEncounterSlice(mgr.active, slots);
    // Every slot up to the capacity owns spawn storage, used or not.
    size_t g = size_t(std::max<int64_t>(1, groups));
    // Growing to the existing capacity constructs the remaining slots without reallocating, so the
    // loop below can give each of them its spawn storage now rather than in play.
    if (mgr.active.size() < mgr.active.capacity()) mgr.active.resize(mgr.active.capacity());
    for (activeWave& w : mgr.active) {
        // A running wave's spawn lists are still being read, so it goes through the reserving
        // call; an idle slot is prepared again only when its capacity falls short of g.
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

void loadLevelBattlefield(World& w, const LevelDef& level) {
    // Routes and cores are appended while hazards are replaced, so both lists must be empty
    // beforehand. An enemy's PathID indexes w.paths, and leftover routes would shift it.
    for (const EnemyPath& p : level.Paths) w.paths.push_back(geom::TessellatePath(p.Points, routeTolerance));
    if (!level.CorePositions.empty()) {
        for (const PathPoint& cp : level.CorePositions) w.corePositions.push_back({cp.X, cp.Y});
    } else {
        // The single position is the fallback, so at least one core exists after loading.
        w.corePositions.push_back({level.CorePosition.X, level.CorePosition.Y});
    }
    w.pathCacheDirty = true;
    w.hazards.assign(level.Hazards.begin(), level.Hazards.end());
}

// Works on the loaded coordinates in place, so it belongs once after each load; a second run would
// shift and scale them again. For an area of 800 by 495 at (0, 0) both scales are 0.5, and the
// point (1100, 565) lands on (400, 247.5).
gameAreaScales transformLevelToGameArea(World& w, double left, double top, double width, double height) {
    // Levels are authored for the desktop game area.
    const double sx = width / 1600, sy = height / 990, k = 0.5 * (sx + sy);
    w.worldScale = k;
    w.fieldScaleX = sx, w.fieldScaleY = sy;
    auto move = [&](double& x, double& y) {
        x = (x - 300) * sx + left;
        y = (y - 70) * sy + top;
    };
    for (auto& route : w.paths)
        for (geom::Vec2& p : route) move(p.X, p.Y);
    for (geom::Vec2& c : w.corePositions) move(c.X, c.Y);
    for (data::Hazard& h : w.hazards) {
        move(h.X, h.Y);
        // A radius belongs to neither axis, so it takes the mean scale and the hazard stays a
        // circle: with scales 1 and 0.5, a radius of 40 becomes 30.
        h.Radius *= k;
    }
    return {sx, sy};
}

void prepareEnemyTallies(World& w) {
    // The maps are emptied first because emplace leaves an existing entry alone, and an old count
    // would otherwise survive into this encounter.
    w.ziziduByType.clear();
    w.enemyKillsByType.clear();
    for (const auto& [id, def] : data::EnemyDefs()) {
        w.ziziduByType.emplace(id, 0);
        w.enemyKillsByType.emplace(id, 0);
    }
}

void ensureSpatialGrids(World& w, double canvasW, double canvasH) {
    // The comparisons are written negated so that NaN fails them too. One bad side replaces both:
    // 800 by 0 becomes 1920 by 1080, not 800 by 1080.
    if (!(canvasW > 0) || !(canvasH > 0) || !std::isfinite(canvasW) || !std::isfinite(canvasH))
        canvasW = 1920, canvasH = 1080;
    // Compared before the new size is stored, as afterwards the two would always match and a grid
    // for the old canvas would be kept.
    const bool resized = canvasW != w.canvasW || canvasH != w.canvasH;
    w.canvasW = canvasW, w.canvasH = canvasH;
    ensureGrid(w.enemyGrid, w, 100, resized);
    ensureGrid(w.towerGrid, w, 100, resized);
    ensureGrid(w.swarmDroneGrid, w, 60, resized);
    w.towerGridDirty = true;
    w.towerGridCount = 0;
}

// Comes after the grids have been prepared to the plan, since that step still has to grow their
// cells. Absent grids are passed over.
void freezeSpatialGrids(World& w) {
    if (w.enemyGrid) w.enemyGrid->FreezeCapacity();
    if (w.towerGrid) w.towerGrid->FreezeCapacity();
    if (w.swarmDroneGrid) w.swarmDroneGrid->FreezeCapacity();
}

// p.Towers must be set before the call. With 512 towers and 4 seats each seat gets 819 / 4 = 204
// enemies and 256 / 4 = 64 towers; the outer maximum keeps a share from reaching 0 with many
// seats, and a seat count below 1 is taken as 1.
void shareRepriseCeilings(EncounterCapacityPlan& p, int64_t repriseSeats) {
    const int64_t r = std::max<int64_t>(1, repriseSeats);
    p.RepriseEnemies = std::max<int64_t>(1, 819 / r);
    p.RepriseTowers = std::max<int64_t>(1, std::min<int64_t>(p.Towers, 256) / r);
}

EncounterCapacityPlan compileWorldCapacityPlan(const World& w, const std::vector<WaveDef>& waves,
                                               int64_t restoredTowers, int64_t repriseSeats) {
    EncounterCapacityPlan p = encounterCapacityPlanTemplate();
    int64_t g = 32;
    int64_t rogueWaves = 0;
    for (const WaveDef& wave : waves) {
        // The widest wave sets the spawn-group ceiling, with 32 as the least.
        g = std::max<int64_t>(g, int64_t(wave.Spawns.size()));
        for (const WaveSpawn& sp : wave.Spawns) {
            if (sp.EnemyID == "rogue_protocol") {
                ++rogueWaves;
                // Waves are counted, not spawns: a wave with three rogue_protocol entries adds one
                // boss definition.
                break;
            }
        }
    }
    // Room for at least 512 towers, more if the field or the saved run holds more. A restored
    // count of -1 never wins the comparison.
    int64_t t = std::max<int64_t>(512, int64_t(w.towers.size()));
    if (restoredTowers > t) t = restoredTowers;

    // Figures set on the World take precedence over the startup tables.
    const synergyCapacityFigures& syn = w.synergyFigures != nullptr ? *w.synergyFigures : tables().synergyFigures;
    int64_t synergyDefs = syn.Definitions;
    int64_t multiplicity = std::max<int64_t>(1, syn.MaxTypeMultiplicity);
    // Most synergy ceilings grow with the tower ceiling: at 512 towers s is 8192 and the nexus
    // contributions are 1536, so raising t raises them all together.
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
    std::tie(p.OmegaPaths, p.OmegaPathPoints) = omegaPathCapacityRequirement(w, waves);
    shareRepriseCeilings(p, repriseSeats);
    p.RepriseWaveSpawns = g;
    // Sized from the maze grid as it stands now, so a maze built later is not reflected in the
    // plan.
    p.RepriseMazeCells = w.enemySide.maze.grid != nullptr ? int64_t(w.enemySide.maze.grid->Cells.size()) : 0;
    return p;
}

void prepareSpatialGridCapacity(World& w, const EncounterCapacityPlan& plan) {
    if (w.enemyGrid) {
        w.enemyGrid->Clear();
        w.enemyGrid->PrepareCapacity(int(plan.Enemies));
        // Entries go in by list order because a query's results are used as positions in
        // w.enemies, as defeatEnemy does; leaving one out would shift those after it.
        for (const Enemy* e : w.enemies) w.enemyGrid->InsertPrepared(e->Pos.X, e->Pos.Y);
    }
    if (w.towerGrid) {
        w.towerGrid->Clear();
        w.towerGrid->PrepareCapacity(int(plan.Towers));
        for (const Tower* t : w.towers) w.towerGrid->InsertPrepared(t->Pos.X, t->Pos.Y);
        // The tower index now matches the list, so the rebuild that ensureSpatialGrids asked for
        // is no longer owed.
        w.towerGridDirty = false;
        w.towerGridCount = int64_t(w.towers.size());
    }
    if (w.swarmDroneGrid) {
        w.swarmDroneGrid->Clear();
        w.swarmDroneGrid->PrepareCapacity(int(plan.SwarmDrones));
        for (const SwarmDrone* d : w.activeSwarmDrones) w.swarmDroneGrid->InsertPrepared(d->Pos.X, d->Pos.Y);
    }
}

void prepareSceneSwarmDroneAdmission(World& w) {
    // Counted afresh from 0, so a repeated preparation gives the same total instead of adding to
    // the old one. Two enemies with 3 swarm and 1 escort drones each make 8.
    w.swarmDroneAdmissionUsed = 0;
    auto count = [&](Enemy* e) {
        e->swarmDroneAdmissionOwner = &w;
        w.swarmDroneAdmissionUsed += e->SwarmDrones.size() + e->EscortDrones.size();
    };
    for (Enemy* e : w.enemies)
        if (e != nullptr) count(e);
    // A boss waiting for its entrance already holds its drones; one already listed
    // is not counted again (its drones would count twice against the ceiling).
    if (Enemy* b = w.bossPendingEnemy; b != nullptr && std::find(w.enemies.begin(), w.enemies.end(), b) == w.enemies.end())
        count(b);
}

// The order matters: towers and lists come before the pools, the pools before the drone count and
// grids, and the synergy storage last. Without a scene the same World steps run and the scene's
// are skipped.
void prepareWorldCapacity(World& w, sceneWaveDirector& d, const EncounterCapacityPlan& plan,
                          const worldCapacityHost& host, sceneCapacitySteps* scene) {
    // A caller may pass the World's own plan back, in which case there is nothing to copy. From
    // here on p refers to the stored plan, which is also where the scene's steps find their sizes.
    if (&plan != &w.capacityPlan) w.capacityPlan = plan;
    const EncounterCapacityPlan& p = w.capacityPlan;
    auto sceneStep = [scene](sceneCapacityStep step) {
        if (scene != nullptr) scene->run(step);
    };

    // Unfrozen first: the rest of the preparation and the entry's set-up may grow storage.
    w.capacityFrozen = false;
    w.enemyAdmissionSkipped = 0;
    w.swarmDroneAdmissionSkipped = 0;

    reserveEncounterSlice(w.towers, p.Towers);
    prepareTowerCapacity(w, p, host.towers, host.skills);
    sceneStep(sceneCapacityStep::towers);
    sceneStep(sceneCapacityStep::unlockedLists);

    reserveEncounterSlice(w.enemies, p.Enemies);
    prepareEncounterSlice(w.aliveEnemies, p.Enemies);
    reserveEncounterSlice(w.projectiles, p.Projectiles);
    prepareEncounterSlice(w.aliveProjectiles, p.Projectiles);

    prepareOvertureOrbitalCapacity(w, p.OrbitalProjectiles);

    prepareEncounterSlice(w.spawnBuffer, p.SpawnBurst);
    prepareEncounterSlice(w.activeSwarmDrones, p.SwarmDrones);
    prepareEncounterSlice(w.queryResults, p.QueryResults);
    prepareEncounterSlice(w.heroQueryBuf, p.QueryResults);
    prepareEncounterSlice(w.towerQueryResults, p.TowerQueryResults);
    prepareEncounterSlice(w.swarmDroneQueryBuf, p.SwarmDrones);
    prepareEncounterSlice(w.hitEnemyBuffer, p.QueryResults);
    // A fixed size, independent of the plan.
    prepareEncounterSlice(w.clusterTargetBuffer, 5);

    sceneStep(sceneCapacityStep::effectLists);
    reserveEncounterSlice(w.coreZizidues, p.CoreZizidues);
    reserveEncounterSlice(w.poisonClouds, p.PoisonClouds);
    reserveEncounterSlice(w.ariaBoostZones, p.RepriseBoostZones);
    reserveEncounterSlice(w.towerSide.synergy.records, p.Synergies);
    reserveEncounterSlice(w.tempoTowers, p.Towers);
    reserveEncounterSlice(w.prismTowers, p.Towers);

    sceneStep(sceneCapacityStep::profileText);

    // The enemy side's encounter state, then the Omega route workspace.
    w.enemySide.reset();
    w.enemySide.statusBuf.reserve(32);
    resetEnemyAlerts(d.alerts, data::EnemyDefs().size());
    prepareThreatRosterStorage(w);
    prepareOmegaPathCapacity(w, p);

    sceneStep(sceneCapacityStep::routes);

    prepareProceduralWaveCapacity(w, d, p);
    sceneStep(sceneCapacityStep::progress);
    prepareActiveWaveStorage(d.waveMgr, p.ActiveWaves, p.WaveSpawnGroups);
    clearWavePipSlots(w);

    w.pools.prewarm(p);
    sceneStep(sceneCapacityStep::pools);

    prepareSceneSwarmDroneAdmission(w);

    prepareHeroFrostCapacity(w, p);
    // Refills the grids from the lists as they stand, so it follows the steps that prepare those
    // lists.
    prepareSpatialGridCapacity(w, p);

    workerState& workers = w.workers;
    if (workers.projectileHitResults.capacity() < size_t(p.Projectiles)) {
        // Swapping with an empty vector frees the old block before the larger one is reserved, so
        // the two never exist side by side and no old results are copied. When the capacity
        // suffices, clear keeps it.
        std::vector<ProjectileHitResult>().swap(workers.projectileHitResults);
        workers.projectileHitResults.reserve(size_t(p.Projectiles));
    } else {
        workers.projectileHitResults.clear();
    }
    if (workers.flightSteps.capacity() < size_t(p.Projectiles)) {
        std::vector<uint8_t>().swap(workers.flightSteps);
        workers.flightSteps.reserve(size_t(p.Projectiles));
    } else {
        workers.flightSteps.clear();
    }
    for (auto& q : workers.queryResults) prepareEncounterSlice(q, p.QueryResults);
    // These arrays are resized rather than just reserved, so that they can be written by index up
    // to the ceiling. They only grow: a smaller plan leaves them longer, with their old contents
    // still in place.
    if (workers.enemySteps.size() < size_t(p.Enemies)) workers.enemySteps.resize(size_t(p.Enemies));
    if (workers.enemyCredits.size() < size_t(p.Enemies)) workers.enemyCredits.resize(size_t(p.Enemies));
    if (workers.enemyRoles.size() < size_t(p.Enemies)) workers.enemyRoles.resize(size_t(p.Enemies));
    if (workers.enemyCells.size() < size_t(p.Enemies)) workers.enemyCells.resize(size_t(p.Enemies));
    if (workers.survivorCells.size() < size_t(p.Enemies)) workers.survivorCells.resize(size_t(p.Enemies));
    prepareEncounterSlice(workers.walkDropped, p.Enemies);
    if (workers.enemyProbes.size() < size_t(p.Enemies)) workers.enemyProbes.resize(size_t(p.Enemies));
    for (auto* v : {&workers.splashCredits, &workers.splashCounts})
        if (v->size() < size_t(p.QueryResults)) v->resize(size_t(p.QueryResults));
    if (workers.splashOutcomes.size() < size_t(p.QueryResults)) workers.splashOutcomes.resize(size_t(p.QueryResults));
    w.projectileIndex.Prepare(size_t(p.Enemies));
    if (workers.targeting.probes.size() < size_t(p.Enemies)) workers.targeting.probes.resize(size_t(p.Enemies));
    // The per-tower arrays follow the same grow-only rule with the tower ceiling.
    if (workers.teslaGuesses.size() < size_t(p.Towers)) workers.teslaGuesses.resize(size_t(p.Towers));
    if (workers.shotAims.size() < size_t(p.Towers)) workers.shotAims.resize(size_t(p.Towers));
    if (workers.facingsOwed.size() < size_t(p.Towers)) workers.facingsOwed.resize(size_t(p.Towers));
    if (workers.facings.size() < size_t(p.Towers)) workers.facings.resize(size_t(p.Towers));
    std::vector<boundEntry>& entries = workers.targeting.bounds.entries;
    if (entries.size() < size_t(p.Enemies)) entries.resize(size_t(p.Enemies));

    // Last, over the towers' storage: the encounter's synergy rules, then the synergy storage.
    prepareSynergyEncounter(w, host.synergies);
    prepareSynergyCapacity(w, p);
    sceneStep(sceneCapacityStep::telemetry);
}

// Holds the ceilings that depend on neither level nor waves. compileWorldCapacityPlan fills in the
// rest, so the template alone is not a complete plan.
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

}  // namespace hw::gameplay
