#include "internal/scenes/gameplay/freeze.hpp"

#include <bit>

#include "internal/scenes/gameplay/pools.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/towers/synergy.hpp"
#include "internal/scenes/gameplay/world/capacity.hpp"

namespace hw::gameplay {

namespace {

template <class V>
int64_t cap(const V& v) {
    return int64_t(v.capacity());
}

spatial::Capacity gridCap(const std::unique_ptr<spatial::SpatialGrid>& g) {
    return g ? g->StorageCapacity() : spatial::Capacity{};
}

int64_t sumPathCap(const Scene& s) {
    int64_t n = 0;
    for (const auto& p : SceneDoor::world(s).paths) n += cap(p);
    return n;
}

int64_t sumWaveSpawnCap(const Scene& s) {
    int64_t n = 0;
    for (const auto& w : SceneDoor::waves(s).waves) n += cap(w.Spawns);
    return n;
}

// The wave slots are walked up to the capacity: spare slots own prepared storage.
int64_t sumActiveWaveSpawnCap(const Scene& s) {
    int64_t n = 0;
    for (const auto& w : SceneDoor::waves(s).waveMgr.active) n += cap(w.Spawns);
    return n;
}

int64_t sumActiveWaveDefSpawnCap(const Scene& s) {
    int64_t n = 0;
    for (const auto& w : SceneDoor::waves(s).waveMgr.active) n += cap(w.Def.Spawns);
    return n;
}

int64_t sumWorkerQueryCap(const Scene& s) {
    int64_t n = 0;
    for (const auto& q : SceneDoor::world(s).workers.queryResults) n += cap(q);
    return n;
}

int64_t sumOvertureOrbitalCap(const Scene& s) {
    int64_t n = 0;
    for (const auto* b : SceneDoor::world(s).pools.orbitalBufferPool) n += cap(*b);
    return n;
}

int64_t sumOmegaPathHeaderCap(const Scene& s) {
    const omegaPathWorkspace& o = SceneDoor::world(s).enemySide.omegaPaths;
    return cap(o.originalHeaders) + cap(o.headers[0]) + cap(o.headers[1]);
}

int64_t sumOmegaPathPointCap(const Scene& s) {
    const omegaPathWorkspace& o = SceneDoor::world(s).enemySide.omegaPaths;
    int64_t n = 0;
    for (const auto& r : o.originalHeaders) n += cap(r);
    for (const auto& bank : o.headers) {
        for (const auto& r : bank) n += cap(r);
    }
    return n;
}

// Every pooled tower keeps its own buffed list, reserved with the pool.
int64_t sumNexusBuffedCap(const Scene& s) { return nexusBuffedCapacity(SceneDoor::world(s)); }

int64_t sumSynergyBucketCap(const Scene& s) {
    int64_t n = 0;
    for (const auto& b : SceneDoor::world(s).towerSide.synergy.buckets) n += cap(b.towers);
    return n;
}

int64_t sumCustomSkillCap(const Scene& s) {
    int64_t n = 0;
    for (const auto& [id, skills] : SceneDoor::modes(s).custom.allowedSkills) n += cap(skills);
    return n;
}

int64_t countPlacementsSeen(const Scene& s) {
    int64_t n = 0;
    for (uint64_t bits : SceneDoor::endOfLevel(s).endScreen.timelinePlacementSeen) n += std::popcount(bits);
    return n;
}

int64_t presentationFigure(const Scene& s, int64_t presentationStorageFigures::*field) {
    const presentationStorage* p = SceneDoor::host(s).presentationStore;
    if (p == nullptr) return 0;
    presentationStorageFigures f;
    p->ReadStorage(f);
    return f.*field;
}

// Every series slot, used or spare, owns a fixed window of the two flat
// timeline stores, so a new tower type's series is not growth.
int64_t sumEndTimelineSampleCap(const Scene& s) {
    return int64_t(cap(SceneDoor::endOfLevel(s).endScreen.timelineSeries) * int64_t(endScreenTimelineMaxSamples));
}

int64_t sumEndTimelinePlacementCap(const Scene& s) {
    const sceneEndOfLevel& e = SceneDoor::endOfLevel(s);
    return cap(e.endScreen.timelineSeries) * int64_t(e.timelinePlacementSlots);
}

// The active Reprise state's storage; 0 without one.
template <class F>
int64_t repriseCap(const Scene& s, F f) {
    const RepriseState* r = SceneDoor::shell(s).repriseRun.repriseState;
    return r != nullptr ? f(*r) : 0;
}

const std::array<sceneCapacityGauge, sceneCapacityGaugeCount> gaugeTable{{
        {"combat.towers", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::world(s).towers)); }},
        {"combat.tower_generation_arena", gaugeArenaCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::world(s).towerArena)); }},
        {"combat.tempo_pulse_refs", gaugeArenaCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::world(s).tempoPulseTargets)); }},
        {"combat.enemies", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::world(s).enemies)); }},
        {"combat.projectiles", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::world(s).projectiles)); }},
        {"combat.poison_clouds", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::world(s).poisonClouds)); }},
        {"combat.impact_effects", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::world(s).impactEffects)); }},
        {"combat.splash_rings", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::world(s).splashRings)); }},
        {"combat.active_synergies", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::world(s).towerSide.synergy.records)); }},
        {"combat.synergy_tower_refs", gaugeArenaCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::world(s).towerSide.synergy.arena)); }},
        {"combat.nexus_buffed_refs", gaugeArenaCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(sumNexusBuffedCap(s)); }},
        {"scratch.synergy_matching", gaugeArenaCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::world(s).towerSide.synergy.candidates) + cap(SceneDoor::world(s).towerSide.synergy.picked)); }},
        {"scratch.nexus_matching", gaugeArenaCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::world(s).towerSide.synergy.nexusContributions) + cap(SceneDoor::world(s).towerSide.synergy.nexusContributionCounts) + cap(SceneDoor::world(s).towerSide.synergy.nexusSelectedCounts)); }},
        {"ui.synergy_badge_towers", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::world(s).towerSide.synergy.badge.towers)); }},
        {"combat.tempo_towers", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::world(s).tempoTowers)); }},
        {"combat.prism_towers", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::world(s).prismTowers)); }},
        {"combat.core_zizidues", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::world(s).coreZizidues)); }},
        {"combat.damage_numbers", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::world(s).damageNumbers)); }},
        {"combat.chain_arcs", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::world(s).chainArcs)); }},
        {"combat.spawn_buffer", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::world(s).spawnBuffer)); }},
        {"combat.active_swarm_drones", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::world(s).activeSwarmDrones)); }},
        {"combat.hit_enemy_buffer", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::world(s).hitEnemyBuffer)); }},
        {"combat.cluster_target_buffer", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::world(s).clusterTargetBuffer)); }},
        {"combat.overture_orbitals", gaugeNestedSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(sumOvertureOrbitalCap(s)); }},
        {"combat.alive_enemies", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::world(s).aliveEnemies)); }},
        {"combat.alive_projectiles", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::world(s).aliveProjectiles)); }},
        {"pool.free_enemies", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::world(s).pools.enemyPool)); }},
        {"pool.free_projectiles", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::world(s).pools.projectilePool)); }},
        {"pool.free_overture_orbitals", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::world(s).pools.orbitalProjectilePool)); }},
        {"pool.free_hit_maps", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::world(s).pools.hitEnemySetPool)); }},
        {"pool.free_damage_numbers", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::world(s).pools.damageNumberPool)); }},
        {"pool.free_poison_clouds", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::world(s).pools.poisonCloudPool)); }},
        {"pool.free_impact_effects", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::world(s).pools.impactEffectPool)); }},
        {"pool.free_tower_drones", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::world(s).pools.towerDronePool)); }},
        {"pool.free_swarm_drones", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::world(s).pools.swarmDronePool)); }},
        {"waves.active", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::waves(s).waveMgr.active)); }},
        {"waves.active_spawns", gaugeNestedSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(sumActiveWaveSpawnCap(s)); }},
        {"waves.active_defs", gaugeNestedSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(sumActiveWaveDefSpawnCap(s)); }},
        {"waves.procedural_spawns", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::world(s).enemySide.procedural.wave.Spawns)); }},
        {"waves.procedural_boss_defs", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::world(s).enemySide.procedural.bossDefs)); }},
        {"waves.procedural_labels", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::world(s).enemySide.procedural.labels)); }},
        {"waves.procedural_label_bytes", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::world(s).enemySide.procedural.labelArena)); }},
        {"waves.procedural_clear_labels", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::world(s).enemySide.procedural.clearLabels)); }},
        {"waves.procedural_clear_bytes", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::world(s).enemySide.procedural.clearLabelArena)); }},
        {"level.paths", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::world(s).paths)); }},
        {"level.path_nodes", gaugeNestedSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(sumPathCap(s)); }},
        {"level.omega_path_headers", gaugeArenaCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(sumOmegaPathHeaderCap(s)); }},
        {"level.omega_path_points", gaugeArenaCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(sumOmegaPathPointCap(s)); }},
        {"level.route_lengths", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(presentationFigure(s, &presentationStorageFigures::routeLengths)); }},
        {"level.route_distances", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(presentationFigure(s, &presentationStorageFigures::routeDistances)); }},
        {"level.route_distance_nodes", gaugeNestedSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(presentationFigure(s, &presentationStorageFigures::routeDistanceNodes)); }},
        {"level.core_positions", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::world(s).corePositions)); }},
        {"level.hazards", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::world(s).hazards)); }},
        {"level.waves", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::waves(s).waves)); }},
        {"level.wave_spawns", gaugeNestedSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(sumWaveSpawnCap(s)); }},
        {"selection.towers", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::modes(s).sel.towers)); }},
        {"selection.unlocked", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::modes(s).sel.cachedUnlocked)); }},
        {"selection.unlocked_scratch", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(0); }},
        {"selection.unlocked_source", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::modes(s).sel.unlockedTowerSourceScratch)); }},
        {"spatial.enemy_query", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::world(s).queryResults)); }},
        {"spatial.hero_query", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::world(s).heroQueryBuf)); }},
        {"spatial.tower_query", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::world(s).towerQueryResults)); }},
        {"spatial.swarm_query", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::world(s).swarmDroneQueryBuf)); }},
        {"spatial.enemy_grid_entities", gaugeArenaCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(gridCap(SceneDoor::world(s).enemyGrid).Entities); }},
        {"spatial.enemy_grid_cell", gaugeArenaCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(gridCap(SceneDoor::world(s).enemyGrid).CellCapacity); }},
        {"spatial.enemy_grid_buckets", gaugeArenaCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(gridCap(SceneDoor::world(s).enemyGrid).BucketEntries); }},
        {"spatial.tower_grid_entities", gaugeArenaCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(gridCap(SceneDoor::world(s).towerGrid).Entities); }},
        {"spatial.tower_grid_cell", gaugeArenaCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(gridCap(SceneDoor::world(s).towerGrid).CellCapacity); }},
        {"spatial.tower_grid_buckets", gaugeArenaCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(gridCap(SceneDoor::world(s).towerGrid).BucketEntries); }},
        {"spatial.swarm_grid_entities", gaugeArenaCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(gridCap(SceneDoor::world(s).swarmDroneGrid).Entities); }},
        {"spatial.swarm_grid_cell", gaugeArenaCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(gridCap(SceneDoor::world(s).swarmDroneGrid).CellCapacity); }},
        {"spatial.swarm_grid_buckets", gaugeArenaCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(gridCap(SceneDoor::world(s).swarmDroneGrid).BucketEntries); }},
        {"workers.query_outer", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::world(s).workers.queryResults)); }},
        {"workers.query_inner", gaugeNestedSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(sumWorkerQueryCap(s)); }},
        {"workers.projectile_hits", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::world(s).workers.projectileHitResults)); }},
        {"scratch.profile_text", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::presentation(s).profBuf)); }},
        {"input.touch_pressed", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::modes(s).sel.touchIDBuf)); }},
        {"input.touch_released", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(0); }},
        {"input.touch_active", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::modes(s).sel.activeTouchBuf)); }},
        {"aria.firewalls", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::modes(s).aria.firewalls)); }},
        {"aria.boost_zones", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::modes(s).aria.boostZones)); }},
        {"aria.da_capo_gates", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::modes(s).aria.daCapoGates)); }},
        {"aria.briefing_words", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::modes(s).aria.briefingWords)); }},
        {"aria.briefing_word_ends", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::modes(s).aria.briefingWordEnds)); }},
        {"aria.confirm_words", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::modes(s).aria.briefingConfirmWords)); }},
        {"aria.confirm_word_ends", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::modes(s).aria.briefingConfirmEnds)); }},
        {"aria.overlay_words", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::modes(s).aria.overlayWords)); }},
        {"aria.overlay_word_ends", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::modes(s).aria.overlayWordEnds)); }},
        {"aria.overlay_layout", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(presentationFigure(s, &presentationStorageFigures::ariaOverlayLayout)); }},
        {"aria.overlay_visible_layout", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(presentationFigure(s, &presentationStorageFigures::ariaOverlayVisibleLayout)); }},
        {"aria.victory_quote_words", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(0); }},
        {"rogue.sell_auras", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(0); }},
        {"maze.predecessors", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::world(s).enemySide.maze.pred)); }},
        {"maze.distances", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::world(s).enemySide.maze.dist)); }},
        {"maze.spawns", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::world(s).enemySide.maze.spawns)); }},
        {"maze.cores", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::world(s).enemySide.maze.cores)); }},
        {"escalation.active", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::modes(s).escalation.active)); }},
        {"text.format_buffer", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(presentationFigure(s, &presentationStorageFigures::formatBuffer)); }},
        {"text.next_wave_comp", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(presentationFigure(s, &presentationStorageFigures::nextWaveComp)); }},
        {"text.next_wave_ids", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(presentationFigure(s, &presentationStorageFigures::nextWaveIDs)); }},
        {"text.intel_waves", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(presentationFigure(s, &presentationStorageFigures::intelWaves)); }},
        {"text.intel_entries", gaugeNestedSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(presentationFigure(s, &presentationStorageFigures::intelEntries)); }},
        {"text.threat_icons", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::world(s).enemySide.roster.activeThreatIcons)); }},
        {"text.threat_ids", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::world(s).enemySide.roster.threatIDs)); }},
        {"text.threat_visible", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(presentationFigure(s, &presentationStorageFigures::threatVisible)); }},
        {"text.threat_detail_rows", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(presentationFigure(s, &presentationStorageFigures::threatDetailRows)); }},
        {"text.current_wave_comp", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::world(s).enemySide.roster.currentWaveComp)); }},
        {"text.current_wave_ids", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(0); }},
        {"text.sidebar_costs", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(presentationFigure(s, &presentationStorageFigures::sidebarCosts)); }},
        {"text.sidebar_stats", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(presentationFigure(s, &presentationStorageFigures::sidebarStats)); }},
        {"text.sidebar_ids", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(presentationFigure(s, &presentationStorageFigures::sidebarIDs)); }},
        {"text.multi_upgrade_order", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(presentationFigure(s, &presentationStorageFigures::multiUpgradeOrder)); }},
        {"endscreen.sold_sources", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::endOfLevel(s).endScreen.soldTowerSources)); }},
        {"endscreen.sold_results", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::endOfLevel(s).endScreen.soldTowerResults)); }},
        {"endscreen.final_results", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::endOfLevel(s).endScreen.finalTowerResults)); }},
        {"endscreen.results_by_type", gaugeNestedSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::endOfLevel(s).endScreen.finalTowerResultsByType)); }},
        {"endscreen.final_type_stats", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::endOfLevel(s).endScreen.finalTowerTypeStats)); }},
        {"endscreen.timeline_type_stats", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::endOfLevel(s).endScreen.finalTimelineTypeStats)); }},
        {"endscreen.core_zizidues", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::endOfLevel(s).endScreen.finalCoreZizidues)); }},
        {"endscreen.zizidu_stats", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::endOfLevel(s).endScreen.finalZiziduStats)); }},
        {"endscreen.synergy_progress", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::endOfLevel(s).endScreen.finalSynergyProgress)); }},
        {"endscreen.timeline_series", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::endOfLevel(s).endScreen.timelineSeries)); }},
        {"endscreen.timeline_sample_arena", gaugeArenaCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::endOfLevel(s).timelineSampleArena)); }},
        {"endscreen.timeline_placement_arena", gaugeArenaCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::endOfLevel(s).timelinePlacementArena)); }},
        {"endscreen.timeline_samples", gaugeNestedSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(sumEndTimelineSampleCap(s)); }},
        {"endscreen.timeline_placements", gaugeNestedSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(sumEndTimelinePlacementCap(s)); }},
        {"endscreen.sorted_towers", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::endOfLevel(s).endScreen.sortedTowers)); }},
        {"endscreen.prefix_tower_stats", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::endOfLevel(s).endScreen.tsPrefixes)); }},
        {"endscreen.prefix_zizidu_stats", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::endOfLevel(s).endScreen.bsPrefixes)); }},
        {"endscreen.prefix_towers", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::endOfLevel(s).endScreen.twPrefixes)); }},
        {"endscreen.prefix_zizidu_waves", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::endOfLevel(s).endScreen.bwPrefixes)); }},
        {"endscreen.prefix_synergies", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::endOfLevel(s).endScreen.syPrefixes)); }},
        {"mcp.events", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::dev(s).mcpEvents)); }},
        {"mcp.sfx_events", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::dev(s).sfxEvents)); }},
        {"mcp.sfx_drain", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(cap(SceneDoor::dev(s).sfxDrainBuf)); }},
        {"replay.actions", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(SceneDoor::shell(s).recorder ? SceneDoor::shell(s).recorder->ActionCapacity() : 0); }},
        {"replay.tower_ids", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(SceneDoor::shell(s).recorder ? SceneDoor::shell(s).recorder->TowerIDCapacity() : 0); }},
        {"multiplayer.compress", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(0); }},
        {"multiplayer.decompress", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(0); }},
        {"multiplayer.latest_state", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(0); }},
        {"multiplayer.sound_events", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(0); }},
        {"multiplayer.damage_events", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(0); }},
        {"multiplayer.vfx_events", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(0); }},
        {"multiplayer.host_enemies", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(0); }},
        {"multiplayer.host_projectiles", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(0); }},
        {"multiplayer.host_towers", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(0); }},
        {"multiplayer.host_clouds", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(0); }},
        {"multiplayer.host_events", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(0); }},
        {"multiplayer.client_enemies", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(0); }},
        {"multiplayer.client_projectiles", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(0); }},
        {"multiplayer.client_towers", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(0); }},
        {"multiplayer.client_clouds", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(0); }},
        {"multiplayer.client_events", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(0); }},
        {"reprise.snapshots", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(repriseCap(s, [](const RepriseState& r) { return cap(r.Snapshots); })); }},
        {"reprise.rewind_indices", gaugeSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(repriseCap(s, [](const RepriseState& r) { return cap(r.RewindSnapIndices); })); }},
        {"reprise.snapshot_enemies", gaugeNestedSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(repriseCap(s, [](const RepriseState& r) { return cap(r.storage.enemies); })); }},
        {"reprise.snapshot_towers", gaugeNestedSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(repriseCap(s, [](const RepriseState& r) { return cap(r.storage.towers); })); }},
        {"reprise.snapshot_clouds", gaugeNestedSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(repriseCap(s, [](const RepriseState& r) { return cap(r.storage.clouds); })); }},
        {"reprise.snapshot_waves", gaugeNestedSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(repriseCap(s, [](const RepriseState& r) { return cap(r.storage.waves); })); }},
        {"reprise.snapshot_wave_spawns", gaugeNestedSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(repriseCap(s, [](const RepriseState& r) { return cap(r.storage.spawns); })); }},
        {"reprise.snapshot_wave_defs", gaugeNestedSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(repriseCap(s, [](const RepriseState& r) { return cap(r.storage.spawnGroups); })); }},
        {"reprise.snapshot_firewalls", gaugeNestedSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(repriseCap(s, [](const RepriseState& r) { return cap(r.storage.firewalls); })); }},
        {"reprise.snapshot_boost_zones", gaugeNestedSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(repriseCap(s, [](const RepriseState& r) { return cap(r.storage.boostZones); })); }},
        {"reprise.snapshot_da_capo_gates", gaugeNestedSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(repriseCap(s, [](const RepriseState& r) { return cap(r.storage.gates); })); }},
        {"reprise.snapshot_maze_cells", gaugeNestedSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(repriseCap(s, [](const RepriseState& r) { return cap(r.storage.mazeCells); })); }},
        {"map.synergy_types", gaugeMapCardinality, [](const Scene& s) -> int64_t { (void)s; return int64_t(SceneDoor::world(s).towerSide.synergy.buckets.size()); }},
        {"map.synergy_bucket_slots", gaugeNestedSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(sumSynergyBucketCap(s)); }},
        {"map.synergy_plus", gaugeMapCardinality, [](const Scene& s) -> int64_t { (void)s; return int64_t(SceneDoor::world(s).towerSide.synergy.plusActiveCount); }},
        {"map.synergy_wave_damage", gaugeMapCardinality, [](const Scene& s) -> int64_t { (void)s; return int64_t(SceneDoor::world(s).towerSide.synergy.waveDmgSnapshot.size()); }},
        {"map.synergy_start_xp", gaugeMapCardinality, [](const Scene& s) -> int64_t { (void)s; return int64_t(SceneDoor::world(s).towerSide.synergy.runStartXP.size()); }},
        {"map.dynamic_enemy_defs", gaugeMapCardinality, [](const Scene& s) -> int64_t { (void)s; return int64_t(SceneDoor::waves(s).dynamicEnemyDefs.size()); }},
        {"map.zizidues", gaugeMapCardinality, [](const Scene& s) -> int64_t { (void)s; return int64_t(SceneDoor::world(s).ziziduByType.size()); }},
        {"map.enemy_kills", gaugeMapCardinality, [](const Scene& s) -> int64_t { (void)s; return int64_t(SceneDoor::world(s).enemyKillsByType.size()); }},
        {"map.evolution_paths", gaugeMapCardinality, [](const Scene& s) -> int64_t { (void)s; return int64_t(SceneDoor::world(s).towerSide.synergy.activePathIDs.size()); }},
        {"map.pulsed_towers", gaugeMapCardinality, [](const Scene& s) -> int64_t { (void)s; return int64_t(SceneDoor::world(s).towerSide.pulsedSet.size()); }},
        {"map.reprise_towers", gaugeMapCardinality, [](const Scene& s) -> int64_t { (void)s; return int64_t(SceneDoor::shell(s).repriseRun.repriseTowerSet.size()); }},
        {"map.challenge_towers", gaugeMapCardinality, [](const Scene& s) -> int64_t { (void)s; return int64_t(SceneDoor::modes(s).challenge.placedTowers.size()); }},
        {"map.aria_upgrades", gaugeMapCardinality, [](const Scene& s) -> int64_t { (void)s; return int64_t(SceneDoor::modes(s).aria.upgrades.size()); }},
        {"map.alert_timers", gaugeMapCardinality, [](const Scene& s) -> int64_t { (void)s; return int64_t(SceneDoor::waves(s).alerts.enemyTimers.size()); }},
        {"map.alert_shown", gaugeMapCardinality, [](const Scene& s) -> int64_t { (void)s; return int64_t(SceneDoor::waves(s).alerts.enemyShown.size()); }},
        {"map.match_tower_types", gaugeMapCardinality, [](const Scene& s) -> int64_t { (void)s; return int64_t(SceneDoor::world(s).match.towerTypes.size()); }},
        {"map.text_next_wave", gaugeMapCardinality, [](const Scene& s) -> int64_t { (void)s; return int64_t(presentationFigure(s, &presentationStorageFigures::nextWaveCounts)); }},
        {"map.text_threat_seen", gaugeMapCardinality, [](const Scene& s) -> int64_t { (void)s; return int64_t(SceneDoor::world(s).enemySide.roster.threatSeen.size()); }},
        {"map.text_current_wave", gaugeMapCardinality, [](const Scene& s) -> int64_t { (void)s; return int64_t(SceneDoor::world(s).enemySide.roster.currentWaveMap.size()); }},
        {"map.text_sidebar_cost", gaugeMapCardinality, [](const Scene& s) -> int64_t { (void)s; return int64_t(presentationFigure(s, &presentationStorageFigures::sidebarCostEntries)); }},
        {"map.text_sidebar_stat", gaugeMapCardinality, [](const Scene& s) -> int64_t { (void)s; return int64_t(presentationFigure(s, &presentationStorageFigures::sidebarStatEntries)); }},
        {"map.text_multi_upgrade", gaugeMapCardinality, [](const Scene& s) -> int64_t { (void)s; return int64_t(presentationFigure(s, &presentationStorageFigures::multiUpgradeCounts)); }},
        {"map.endscreen_cached_text", gaugeMapCardinality, [](const Scene& s) -> int64_t { (void)s; return int64_t(SceneDoor::endOfLevel(s).endScreen.cachedText.size()); }},
        {"map.endscreen_timeline_types", gaugeMapCardinality, [](const Scene& s) -> int64_t { (void)s; return int64_t(SceneDoor::endOfLevel(s).endScreen.timelineSeriesByType.size()); }},
        {"map.endscreen_timeline_placements", gaugeMapCardinality, [](const Scene& s) -> int64_t { (void)s; return int64_t(countPlacementsSeen(s)); }},
        {"map.endscreen_damage_scratch", gaugeMapCardinality, [](const Scene& s) -> int64_t { (void)s; return int64_t(SceneDoor::endOfLevel(s).endScreen.timelineDamageScratch.size()); }},
        {"map.endscreen_count_scratch", gaugeMapCardinality, [](const Scene& s) -> int64_t { (void)s; return int64_t(SceneDoor::endOfLevel(s).endScreen.timelineCountScratch.size()); }},
        {"map.custom_allowed_skills", gaugeMapCardinality, [](const Scene& s) -> int64_t { (void)s; return int64_t(SceneDoor::modes(s).custom.allowedSkills.size()); }},
        {"map.custom_skill_slots", gaugeNestedSliceCapacity, [](const Scene& s) -> int64_t { (void)s; return int64_t(sumCustomSkillCap(s)); }},
}};

}  // namespace

std::string_view GaugeKindString(sceneCapacityGaugeKind k) {
    switch (k) {
        case gaugeSliceCapacity: return "slice_capacity";
        case gaugeNestedSliceCapacity: return "nested_slice_capacity";
        case gaugeArenaCapacity: return "arena_capacity";
        case gaugeMapCardinality: return "";
        default: return "unknown";
    }
}

const std::array<sceneCapacityGauge, sceneCapacityGaugeCount>& sceneCapacityGauges() { return gaugeTable; }

void captureSceneCapacities(const Scene& s, sceneCapacitySnapshot& out) {
    for (int i = 0; i < sceneCapacityGaugeCount; ++i) out.values[size_t(i)] = gaugeTable[size_t(i)].read(s);
}

void sceneCapacityFreeze::arm(const Scene& s) {
    captureSceneCapacities(s, baseline);
    highWater = baseline;
    checks = 0;
    zizidues = 0;
    armed = true;
}

int sceneCapacityFreeze::observe(const Scene& s) {
    if (!armed) return 0;
    sceneCapacitySnapshot now;
    captureSceneCapacities(s, now);
    ++checks;
    int grown = 0;
    for (int i = 0; i < sceneCapacityGaugeCount; ++i) {
        size_t k = size_t(i);
        if (now.values[k] > highWater.values[k]) highWater.values[k] = now.values[k];
        if (gaugeTable[k].kind != gaugeMapCardinality && now.values[k] > baseline.values[k]) ++grown;
    }
    if (grown > 0) ++zizidues;
    return grown;
}

int sceneCapacityFreeze::highWaterGrowthCount() const {
    if (!armed) return 0;
    int n = 0;
    for (int i = 0; i < sceneCapacityGaugeCount; ++i) {
        size_t k = size_t(i);
        if (gaugeTable[k].kind != gaugeMapCardinality && highWater.values[k] > baseline.values[k]) ++n;
    }
    return n;
}

void Scene::armEncounterCapacityFreeze() {
    freezeSpatialGrids(*this);
    capacityFreeze.arm(*this);
    capacityFrozen = true;
}

}  // namespace hw::gameplay
