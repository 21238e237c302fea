/*
 * Measures the storage of an encounter through one table of named gauges and tells whether any of
 * it has grown since a chosen moment. Arming freezes the spatial grids, records a baseline of the
 * whole table and marks the world as frozen; each later observation reads the table again and
 * compares it slot by slot. A value is tied to its name and kind by table position alone. Map
 * gauges count entries instead of storage: they are recorded and can raise the high water, but do
 * not count as growth.
 */
#include "internal/scenes/gameplay/handles/capacity_view.hpp"

#include <bit>

#include "internal/scenes/gameplay/world/pools.hpp"
#include "internal/scenes/gameplay/parts/shell_state.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/towers/synergy.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/encounter/capacity.hpp"
#include "internal/scenes/gameplay/aria/part.hpp"
#include "internal/scenes/gameplay/endscreen/state.hpp"
#include "internal/scenes/gameplay/input/state.hpp"
#include "internal/scenes/gameplay/parts/dev_hooks.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/parts/presentation.hpp"
#include "internal/scenes/gameplay/replay/state.hpp"
#include "internal/scenes/gameplay/reprise/state.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"
#include "internal/scenes/gameplay/net/session.hpp"

namespace hw::gameplay {

namespace {

// Gives reserved slots, not used ones, so a list that fills up inside its reserve reads the same.
// A vector with 200 slots reported reads 200 with 30 entries and with 150, and moves only when its
// storage is replaced by a larger or smaller one. The unit is the container's own element: for the
// tower list that is a pointer, not a tower. The signed result keeps sums and comparisons in one
// type.
template <class V>
int64_t cap(const V& v) {
    return int64_t(v.capacity());
}

// A grid that has not been built gives an empty Capacity, so the gauges need no null test of their
// own. The enemy, tower and swarm grids have three gauges each, and each gauge calls this again to
// pick one field: Entities, CellCapacity or BucketEntries.
spatial::Capacity gridCap(const std::unique_ptr<spatial::SpatialGrid>& g) {
    return g ? g->StorageCapacity() : spatial::Capacity{};
}

// A two-seat match's frame lists; 0 before a session exists.
template <class F>
int64_t netCap(const sceneCapacityView& s, F f) {
    const auto& ns = s.modes().mp.session;
    // The session is looked up at each read and not kept, so the gauges follow one that appears or
    // goes away. One created after arming counts as growth: a list that read 0 in the baseline and
    // reads 64 now is a grown gauge.
    return ns ? int64_t(f(*ns)) : 0;
}

// Adds the node lists inside the paths; the outer list has its own gauge, level.paths. Three paths
// with room for 16, 16 and 40 nodes give 72. A fourth path that fits the outer reserve leaves
// level.paths alone, but its own nodes still raise this sum.
int64_t sumPathCap(const sceneCapacityView& s) {
    int64_t n = 0;
    for (const auto& p : s.world().paths) n += cap(p);
    return n;
}

// Takes the level's waves and the held waves together. A wave whose spawn list is moved from one
// to the other leaves the sum as it was, where a count of one side would show a rise although
// nothing was allocated.
int64_t sumWaveSpawnCap(const sceneCapacityView& s) {
    int64_t n = 0;
    for (const auto& w : s.waves().waves) n += cap(w.Spawns);
    for (const auto& w : s.waves().heldWaves) n += cap(w.Spawns);
    return n;
}

// The wave slots are walked up to the capacity: spare slots own prepared storage.
int64_t sumActiveWaveSpawnCap(const sceneCapacityView& s) {
    int64_t n = 0;
    // A slot reused for another wave moves the figure only if that wave needs more entries than
    // the slot has reserved: a list with room for 40 takes 35 entries without a change, while 41
    // make it reallocate.
    for (const auto& w : s.waves().waveMgr.active) n += cap(w.Spawns);
    return n;
}

// Reads the spawn list inside the wave's Def, where the function above reads the wave's own
// Spawns. The two are separate lists of the same slot and can grow independently, so each has its
// gauge, waves.active_defs and waves.active_spawns.
int64_t sumActiveWaveDefSpawnCap(const sceneCapacityView& s) {
    int64_t n = 0;
    for (const auto& w : s.waves().waveMgr.active) n += cap(w.Def.Spawns);
    return n;
}

// Adds up the result buffers; the list that holds them is gauged as workers.query_outer. Four
// buffers of 128 give 512, and one of them growing to 256 gives 640. That is one grown gauge, and
// it stays one if all four buffers grow.
int64_t sumWorkerQueryCap(const sceneCapacityView& s) {
    int64_t n = 0;
    for (const auto& q : s.world().workers.queryResults) n += cap(q);
    return n;
}

// The spare buffers and every overture hero's own list, the hero's once.
int64_t sumOvertureOrbitalCap(const sceneCapacityView& s) {
    const World& w = s.world();
    // Lists in the spare pool and lists attached to towers go into one sum, so a list that leaves
    // the pool for a tower changes sides without changing the total. Two spare lists of 32 and one
    // attached list of 32 give 96, and so do one spare and two attached.
    int64_t n = 0;
    for (const auto* b : w.pools.orbitalBufferPool) n += cap(*b);
    bool heroListed = false;
    for (const Tower* t : w.towers) {
        // Empty slots are skipped before the hero comparison: without a hero, heroTower is null as
        // well and an empty slot would compare equal to it.
        if (t == nullptr) continue;
        // Stays true once the hero has been met, so later towers in the list cannot reset it.
        heroListed = heroListed || t == w.heroTower;
        if (t->HeroOrbitProjectiles != nullptr) n += cap(*t->HeroOrbitProjectiles);
    }
    // The hero can stand outside the tower list, and then the loop has not counted its orbitals.
    // With room for 24 the hero adds 24 either way; without the flag, a hero that is in the list
    // would add 48.
    if (w.heroTower != nullptr && !heroListed && w.heroTower->HeroOrbitProjectiles != nullptr)
        n += cap(*w.heroTower->HeroOrbitProjectiles);
    return n;
}

// Counts header slots, each of which holds one path's point list, over the originals and the two
// working banks. Room for four paths in each of the three gives 12, however many points the paths
// have.
int64_t sumOmegaPathHeaderCap(const sceneCapacityView& s) {
    const omegaPathWorkspace& o = s.world().enemySide.omegaPaths;
    return cap(o.originalHeaders) + cap(o.headers[0]) + cap(o.headers[1]);
}

// Goes one level deeper into the same storage and adds the room for points in each header's list.
// The loop over o.headers would pick up a further bank by itself, while the header sum above names
// banks 0 and 1 and would have to be extended by hand.
int64_t sumOmegaPathPointCap(const sceneCapacityView& s) {
    const omegaPathWorkspace& o = s.world().enemySide.omegaPaths;
    int64_t n = 0;
    for (const auto& r : o.originalHeaders) n += cap(r);
    for (const auto& bank : o.headers) {
        for (const auto& r : bank) n += cap(r);
    }
    return n;
}

// Every pooled tower keeps its own buffed list, reserved with the pool.
int64_t sumNexusBuffedCap(const sceneCapacityView& s) { return nexusBuffedCapacity(s.world()); }

// The number of buckets is reported apart from this, as map.synergy_types, and may rise freely.
// The tower lists inside the buckets are real storage: a new bucket that brings room for 8 towers
// raises this sum by 8 and counts as growth.
int64_t sumSynergyBucketCap(const sceneCapacityView& s) {
    int64_t n = 0;
    for (const auto& b : s.world().towerSide.synergy.buckets) n += cap(b.towers);
    return n;
}

// Same split as for the synergy buckets: map.custom_allowed_skills counts the entries, and this
// sum, shown as map.custom_skill_slots, counts the room in their skill lists. The key plays no
// part in it.
int64_t sumCustomSkillCap(const sceneCapacityView& s) {
    int64_t n = 0;
    for (const auto& [id, skills] : s.modes().custom.allowedSkills) n += cap(skills);
    return n;
}

// The set of placements is kept as bits in 64-bit words, so its size is the number of bits set:
// words with the bits 1011 and 0001 give 3 + 1 = 4. It feeds a map gauge, and marking more
// placements during play is therefore not growth.
int64_t countPlacementsSeen(const sceneCapacityView& s) {
    int64_t n = 0;
    for (uint64_t bits : s.endOfLevel().endScreen.timelinePlacementSeen) n += std::popcount(bits);
    return n;
}

// Serves all the gauges whose storage belongs to the presentation store; the caller picks the
// figure with a member pointer. Each call has the store fill a fresh set of figures and keeps one
// of them, so a pass over the table calls ReadStorage once for each such gauge. A new figure needs
// a field in presentationStorageFigures and a table row, but no new reader.
int64_t presentationFigure(const sceneCapacityView& s, int64_t presentationStorageFigures::*field) {
    const presentationStorage* p = s.host().presentationStore;
    // An encounter without a presentation store reads 0 here when armed and afterwards, so these
    // gauges show no growth unless a store is attached later.
    if (p == nullptr) return 0;
    presentationStorageFigures f;
    p->ReadStorage(f);
    return f.*field;
}

// Every series slot, used or spare, owns a fixed window of the two flat
// timeline stores, so a new tower type's series is not growth.
int64_t sumEndTimelineSampleCap(const sceneCapacityView& s) {
    // Computed from the series slots, not measured: with room for 20 series and, say, 500 samples
    // each, the figure is 10000 whether 3 or 20 series are in use. It moves when the series list
    // is reallocated. The store that holds the samples is measured by its own gauge,
    // endscreen.timeline_sample_arena.
    return int64_t(cap(s.endOfLevel().endScreen.timelineSeries) * int64_t(endScreenTimelineMaxSamples));
}

// The window's width is a value of the end-of-level state here and not a constant, so the figure
// rises if either the series list or the width does. Room for 20 series with 64 placements each
// gives 1280.
int64_t sumEndTimelinePlacementCap(const sceneCapacityView& s) {
    const sceneEndOfLevelState& e = s.endOfLevel();
    return cap(e.endScreen.timelineSeries) * int64_t(e.timelinePlacementSlots);
}

// The active Reprise state's storage; 0 without one.
template <class F>
int64_t repriseCap(const sceneCapacityView& s, F f) {
    // The state is reached through a pointer that can be null. As with a network session, a state
    // attached after arming lifts its gauges from 0 and counts as growth, so it has to be in place
    // before the freeze if it is to be part of the baseline.
    const RepriseState* r = s.repriseView().repriseState;
    return r != nullptr ? f(*r) : 0;
}

// Each row holds a name, a kind and a reader without captures, which gets all it needs from the
// view. The array's length is fixed by sceneCapacityGaugeCount: a row too many does not compile,
// but a row too few does and leaves the last entry without a reader for the capture loop to call.
// Adding or removing a row therefore means changing the count with it. A row's position is also
// its slot in each snapshot, so snapshots taken under different orders cannot be compared.
const std::array<sceneCapacityGauge, sceneCapacityGaugeCount> gaugeTable{{
        {"combat.towers", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.world().towers)); }},
        {"combat.tower_generation_arena", gaugeArenaCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.world().towerArena)); }},
        {"combat.tempo_pulse_refs", gaugeArenaCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.world().tempoPulseTargets)); }},
        {"combat.enemies", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.world().enemies)); }},
        {"combat.projectiles", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.world().projectiles)); }},
        {"combat.poison_clouds", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.world().poisonClouds)); }},
        {"combat.impact_effects", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.presentation().marks.impacts)); }},
        {"combat.splash_rings", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.presentation().marks.rings)); }},
        {"combat.active_synergies", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.world().towerSide.synergy.records)); }},
        {"combat.synergy_tower_refs", gaugeArenaCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.world().towerSide.synergy.arena)); }},
        {"combat.nexus_buffed_refs", gaugeArenaCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(sumNexusBuffedCap(s)); }},
        {"scratch.synergy_matching", gaugeArenaCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.world().towerSide.synergy.candidates) + cap(s.world().towerSide.synergy.picked)); }},
        {"scratch.nexus_matching", gaugeArenaCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.world().towerSide.synergy.nexusContributions) + cap(s.world().towerSide.synergy.nexusContributionCounts) + cap(s.world().towerSide.synergy.nexusSelectedCounts)); }},
        {"ui.synergy_badge_towers", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.world().towerSide.synergy.badge.towers)); }},
        {"combat.tempo_towers", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.world().tempoTowers)); }},
        {"combat.prism_towers", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.world().prismTowers)); }},
        {"combat.core_zizidues", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.world().coreZizidues)); }},
        {"combat.damage_numbers", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.presentation().marks.numbers)); }},
        {"combat.chain_arcs", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.presentation().marks.arcs)); }},
        {"combat.spawn_buffer", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.world().spawnBuffer)); }},
        {"combat.active_swarm_drones", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.world().activeSwarmDrones)); }},
        {"combat.hit_enemy_buffer", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.world().hitEnemyBuffer)); }},
        {"combat.cluster_target_buffer", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.world().clusterTargetBuffer)); }},
        {"combat.overture_orbitals", gaugeNestedSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(sumOvertureOrbitalCap(s)); }},
        {"combat.alive_enemies", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.world().aliveEnemies)); }},
        {"combat.alive_projectiles", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.world().aliveProjectiles)); }},
        {"pool.free_enemies", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.world().pools.enemyPool)); }},
        {"pool.free_projectiles", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.world().pools.projectilePool)); }},
        {"pool.free_overture_orbitals", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.world().pools.orbitalProjectilePool)); }},
        {"pool.free_hit_maps", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.world().pools.hitEnemySetPool)); }},
        {"pool.free_damage_numbers", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.presentation().marks.freeNumbers)); }},
        {"pool.free_poison_clouds", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.world().pools.poisonCloudPool)); }},
        {"pool.free_impact_effects", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.presentation().marks.freeImpacts)); }},
        {"pool.free_tower_drones", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.world().pools.towerDronePool)); }},
        {"pool.free_swarm_drones", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.world().pools.swarmDronePool)); }},
        {"waves.active", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.waves().waveMgr.active)); }},
        {"waves.active_spawns", gaugeNestedSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(sumActiveWaveSpawnCap(s)); }},
        {"waves.active_defs", gaugeNestedSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(sumActiveWaveDefSpawnCap(s)); }},
        {"waves.procedural_spawns", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.world().enemySide.procedural.wave.Spawns)); }},
        {"waves.procedural_boss_defs", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.world().enemySide.procedural.bossDefs)); }},
        {"waves.procedural_labels", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.world().enemySide.procedural.labels)); }},
        {"waves.procedural_label_bytes", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.world().enemySide.procedural.labelArena)); }},
        {"waves.procedural_clear_labels", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.world().enemySide.procedural.clearLabels)); }},
        {"waves.procedural_clear_bytes", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.world().enemySide.procedural.clearLabelArena)); }},
        {"level.paths", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.world().paths)); }},
        {"level.path_nodes", gaugeNestedSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(sumPathCap(s)); }},
        {"level.omega_path_headers", gaugeArenaCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(sumOmegaPathHeaderCap(s)); }},
        {"level.omega_path_points", gaugeArenaCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(sumOmegaPathPointCap(s)); }},
        {"level.route_lengths", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(presentationFigure(s, &presentationStorageFigures::routeLengths)); }},
        {"level.route_distances", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(presentationFigure(s, &presentationStorageFigures::routeDistances)); }},
        {"level.route_distance_nodes", gaugeNestedSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(presentationFigure(s, &presentationStorageFigures::routeDistanceNodes)); }},
        {"level.core_positions", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.world().corePositions)); }},
        {"level.hazards", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.world().hazards)); }},
        {"level.waves", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.waves().waves)); }},
        {"level.wave_spawns", gaugeNestedSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(sumWaveSpawnCap(s)); }},
        {"selection.towers", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.inputView().sel.towers)); }},
        {"selection.unlocked", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.inputView().sel.cachedUnlocked)); }},
        // The scratch list is the cached list's own storage.
        {"selection.unlocked_scratch", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.inputView().sel.cachedUnlocked)); }},
        {"selection.unlocked_source", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.inputView().sel.unlockedTowerSourceScratch)); }},
        {"spatial.enemy_query", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.world().queryResults)); }},
        {"spatial.hero_query", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.world().heroQueryBuf)); }},
        {"spatial.tower_query", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.world().towerQueryResults)); }},
        {"spatial.swarm_query", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.world().swarmDroneQueryBuf)); }},
        {"spatial.enemy_grid_entities", gaugeArenaCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(gridCap(s.world().enemyGrid).Entities); }},
        {"spatial.enemy_grid_cell", gaugeArenaCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(gridCap(s.world().enemyGrid).CellCapacity); }},
        {"spatial.enemy_grid_buckets", gaugeArenaCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(gridCap(s.world().enemyGrid).BucketEntries); }},
        {"spatial.tower_grid_entities", gaugeArenaCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(gridCap(s.world().towerGrid).Entities); }},
        {"spatial.tower_grid_cell", gaugeArenaCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(gridCap(s.world().towerGrid).CellCapacity); }},
        {"spatial.tower_grid_buckets", gaugeArenaCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(gridCap(s.world().towerGrid).BucketEntries); }},
        {"spatial.swarm_grid_entities", gaugeArenaCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(gridCap(s.world().swarmDroneGrid).Entities); }},
        {"spatial.swarm_grid_cell", gaugeArenaCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(gridCap(s.world().swarmDroneGrid).CellCapacity); }},
        {"spatial.swarm_grid_buckets", gaugeArenaCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(gridCap(s.world().swarmDroneGrid).BucketEntries); }},
        {"workers.query_outer", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.world().workers.queryResults)); }},
        {"workers.query_inner", gaugeNestedSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(sumWorkerQueryCap(s)); }},
        {"workers.projectile_hits", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.world().workers.projectileHitResults)); }},
        {"scratch.profile_text", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.presentation().profBuf)); }},
        {"input.touch_pressed", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.inputView().sel.touchIDBuf)); }},
        {"input.touch_released", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(0); }},
        {"input.touch_active", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.inputView().sel.activeTouchBuf)); }},
        {"aria.firewalls", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.ariaView().aria.firewalls)); }},
        {"aria.boost_zones", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.world().ariaBoostZones)); }},
        {"aria.da_capo_gates", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.ariaView().aria.daCapoGates)); }},
        {"aria.briefing_words", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.ariaView().aria.briefingWords)); }},
        {"aria.briefing_word_ends", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.ariaView().aria.briefingWordEnds)); }},
        {"aria.confirm_words", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.ariaView().aria.briefingConfirmWords)); }},
        {"aria.confirm_word_ends", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.ariaView().aria.briefingConfirmEnds)); }},
        {"aria.overlay_words", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.ariaView().aria.overlayWords)); }},
        {"aria.overlay_word_ends", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.ariaView().aria.overlayWordEnds)); }},
        {"aria.overlay_layout", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(presentationFigure(s, &presentationStorageFigures::ariaOverlayLayout)); }},
        {"aria.overlay_visible_layout", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(presentationFigure(s, &presentationStorageFigures::ariaOverlayVisibleLayout)); }},
        {"aria.victory_quote_words", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.endOfLevel().victoryQuoteWords)); }},
        {"rogue.sell_auras", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(0); }},
        {"maze.predecessors", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.world().enemySide.maze.pred)); }},
        {"maze.distances", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.world().enemySide.maze.dist)); }},
        {"maze.spawns", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.world().enemySide.maze.spawns)); }},
        {"maze.cores", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.world().enemySide.maze.cores)); }},
        {"escalation.active", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.modes().escalation.active)); }},
        {"text.format_buffer", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(presentationFigure(s, &presentationStorageFigures::formatBuffer)); }},
        {"text.next_wave_comp", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(presentationFigure(s, &presentationStorageFigures::nextWaveComp)); }},
        {"text.next_wave_ids", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(presentationFigure(s, &presentationStorageFigures::nextWaveIDs)); }},
        {"text.intel_waves", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(presentationFigure(s, &presentationStorageFigures::intelWaves)); }},
        {"text.intel_entries", gaugeNestedSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(presentationFigure(s, &presentationStorageFigures::intelEntries)); }},
        {"text.threat_icons", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.world().enemySide.roster.activeThreatIcons)); }},
        {"text.threat_ids", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.world().enemySide.roster.threatIDs)); }},
        {"text.threat_visible", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(presentationFigure(s, &presentationStorageFigures::threatVisible)); }},
        {"text.threat_detail_rows", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(presentationFigure(s, &presentationStorageFigures::threatDetailRows)); }},
        {"text.current_wave_comp", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.world().enemySide.roster.currentWaveComp)); }},
        {"text.current_wave_ids", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(0); }},
        {"text.sidebar_costs", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(presentationFigure(s, &presentationStorageFigures::sidebarCosts)); }},
        {"text.sidebar_stats", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(presentationFigure(s, &presentationStorageFigures::sidebarStats)); }},
        {"text.sidebar_ids", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(presentationFigure(s, &presentationStorageFigures::sidebarIDs)); }},
        {"text.multi_upgrade_order", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(presentationFigure(s, &presentationStorageFigures::multiUpgradeOrder)); }},
        {"endscreen.sold_sources", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.endOfLevel().endScreen.soldTowerSources)); }},
        {"endscreen.sold_results", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.endOfLevel().endScreen.soldTowerResults)); }},
        {"endscreen.final_results", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.endOfLevel().endScreen.finalTowerResults)); }},
        {"endscreen.results_by_type", gaugeNestedSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.endOfLevel().endScreen.finalTowerResultsByType)); }},
        {"endscreen.final_type_stats", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.endOfLevel().endScreen.finalTowerTypeStats)); }},
        {"endscreen.timeline_type_stats", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.endOfLevel().endScreen.finalTimelineTypeStats)); }},
        {"endscreen.core_zizidues", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.endOfLevel().endScreen.finalCoreZizidues)); }},
        {"endscreen.zizidu_stats", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.endOfLevel().endScreen.finalZiziduStats)); }},
        {"endscreen.synergy_progress", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.endOfLevel().endScreen.finalSynergyProgress)); }},
        {"endscreen.timeline_series", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.endOfLevel().endScreen.timelineSeries)); }},
        {"endscreen.timeline_sample_arena", gaugeArenaCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.endOfLevel().timelineSampleArena)); }},
        {"endscreen.timeline_placement_arena", gaugeArenaCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.endOfLevel().timelinePlacementArena)); }},
        {"endscreen.timeline_samples", gaugeNestedSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(sumEndTimelineSampleCap(s)); }},
        {"endscreen.timeline_placements", gaugeNestedSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(sumEndTimelinePlacementCap(s)); }},
        {"endscreen.sorted_towers", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.endOfLevel().endScreen.sortedTowers)); }},
        {"endscreen.prefix_tower_stats", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.endOfLevel().endScreen.tsPrefixes)); }},
        {"endscreen.prefix_zizidu_stats", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.endOfLevel().endScreen.bsPrefixes)); }},
        {"endscreen.prefix_towers", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.endOfLevel().endScreen.twPrefixes)); }},
        {"endscreen.prefix_zizidu_waves", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.endOfLevel().endScreen.bwPrefixes)); }},
        {"endscreen.prefix_synergies", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.endOfLevel().endScreen.syPrefixes)); }},
        {"mcp.events", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.dev().mcpEvents)); }},
        {"mcp.sfx_events", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.dev().sfxEvents)); }},
        {"mcp.sfx_drain", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(cap(s.dev().sfxDrainBuf)); }},
        {"replay.actions", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(s.replay().recorder() ? s.replay().recorder()->ActionCapacity() : 0); }},
        {"replay.tower_ids", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(s.replay().recorder() ? s.replay().recorder()->TowerIDCapacity() : 0); }},
        {"multiplayer.compress", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { return netCap(s, [](const netSession& n) { return cap(n.sendBytes); }); }},
        {"multiplayer.decompress", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { return netCap(s, [](const netSession& n) { return cap(n.frameBytes); }); }},
        {"multiplayer.latest_state", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { return netCap(s, [](const netSession& n) { return n.latestState ? cap(n.latestState->Payload) : 0; }); }},
        {"multiplayer.sound_events", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { return netCap(s, [](const netSession& n) { return cap(n.soundEvents); }); }},
        {"multiplayer.damage_events", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { return netCap(s, [](const netSession& n) { return cap(n.damageEvents); }); }},
        {"multiplayer.vfx_events", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { return int64_t(cap(s.world().towerSide.mirrored)); }},
        {"multiplayer.host_enemies", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { return netCap(s, [](const netSession& n) { return cap(n.enemyScratch); }); }},
        {"multiplayer.host_projectiles", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { return netCap(s, [](const netSession& n) { return cap(n.projScratch); }); }},
        {"multiplayer.host_towers", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { return netCap(s, [](const netSession& n) { return cap(n.towerScratch); }); }},
        {"multiplayer.host_clouds", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { return netCap(s, [](const netSession& n) { return cap(n.cloudScratch); }); }},
        {"multiplayer.host_events", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { return netCap(s, [](const netSession& n) { return cap(n.eventScratch); }); }},
        {"multiplayer.client_enemies", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { return netCap(s, [](const netSession& n) { return cap(n.enemies); }); }},
        {"multiplayer.client_projectiles", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { return netCap(s, [](const netSession& n) { return cap(n.projectiles); }); }},
        {"multiplayer.client_towers", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { return netCap(s, [](const netSession& n) { return cap(n.towers); }); }},
        {"multiplayer.client_clouds", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { return netCap(s, [](const netSession& n) { return cap(n.clouds); }); }},
        {"multiplayer.client_events", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { return netCap(s, [](const netSession& n) { return cap(n.events); }); }},
        {"reprise.snapshots", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(repriseCap(s, [](const RepriseState& r) { return cap(r.Snapshots); })); }},
        {"reprise.rewind_indices", gaugeSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(repriseCap(s, [](const RepriseState& r) { return cap(r.RewindSnapIndices); })); }},
        {"reprise.snapshot_enemies", gaugeNestedSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(repriseCap(s, [](const RepriseState& r) { return cap(r.storage.enemies); })); }},
        {"reprise.snapshot_towers", gaugeNestedSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(repriseCap(s, [](const RepriseState& r) { return cap(r.storage.towers); })); }},
        {"reprise.snapshot_clouds", gaugeNestedSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(repriseCap(s, [](const RepriseState& r) { return cap(r.storage.clouds); })); }},
        {"reprise.snapshot_waves", gaugeNestedSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(repriseCap(s, [](const RepriseState& r) { return cap(r.storage.waves); })); }},
        {"reprise.snapshot_wave_spawns", gaugeNestedSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(repriseCap(s, [](const RepriseState& r) { return cap(r.storage.spawns); })); }},
        {"reprise.snapshot_wave_defs", gaugeNestedSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(repriseCap(s, [](const RepriseState& r) { return cap(r.storage.spawnGroups); })); }},
        {"reprise.snapshot_firewalls", gaugeNestedSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(repriseCap(s, [](const RepriseState& r) { return cap(r.storage.firewalls); })); }},
        {"reprise.snapshot_boost_zones", gaugeNestedSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(repriseCap(s, [](const RepriseState& r) { return cap(r.storage.boostZones); })); }},
        {"reprise.snapshot_da_capo_gates", gaugeNestedSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(repriseCap(s, [](const RepriseState& r) { return cap(r.storage.gates); })); }},
        {"reprise.snapshot_maze_cells", gaugeNestedSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(repriseCap(s, [](const RepriseState& r) { return cap(r.storage.mazeCells); })); }},
        {"map.synergy_types", gaugeMapCardinality, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(s.world().towerSide.synergy.buckets.size()); }},
        {"map.synergy_bucket_slots", gaugeNestedSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(sumSynergyBucketCap(s)); }},
        {"map.synergy_plus", gaugeMapCardinality, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(s.world().towerSide.synergy.plusActiveCount); }},
        {"map.synergy_wave_damage", gaugeMapCardinality, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(s.world().towerSide.synergy.waveDmgSnapshot.size()); }},
        {"map.synergy_start_xp", gaugeMapCardinality, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(s.world().towerSide.synergy.runStartXP.size()); }},
        {"map.dynamic_enemy_defs", gaugeMapCardinality, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(s.waves().dynamicEnemyDefs.size()); }},
        {"map.zizidues", gaugeMapCardinality, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(s.world().ziziduByType.size()); }},
        {"map.enemy_kills", gaugeMapCardinality, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(s.world().enemyKillsByType.size()); }},
        {"map.evolution_paths", gaugeMapCardinality, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(s.world().towerSide.synergy.activePathIDs.size()); }},
        {"map.pulsed_towers", gaugeMapCardinality, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(s.world().towerSide.pulsedSet.size()); }},
        {"map.reprise_towers", gaugeMapCardinality, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(s.repriseView().repriseTowerSet.size()); }},
        {"map.challenge_towers", gaugeMapCardinality, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(s.modes().challenge.placedTowers.size()); }},
        {"map.aria_upgrades", gaugeMapCardinality, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(s.ariaView().aria.upgrades.size()); }},
        {"map.alert_timers", gaugeMapCardinality, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(s.waves().alerts.enemyTimers.size()); }},
        {"map.alert_shown", gaugeMapCardinality, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(s.waves().alerts.enemyShown.size()); }},
        {"map.match_tower_types", gaugeMapCardinality, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(s.world().match.towerTypes.size()); }},
        {"map.text_next_wave", gaugeMapCardinality, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(presentationFigure(s, &presentationStorageFigures::nextWaveCounts)); }},
        {"map.text_threat_seen", gaugeMapCardinality, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(s.world().enemySide.roster.threatSeen.size()); }},
        {"map.text_current_wave", gaugeMapCardinality, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(s.world().enemySide.roster.currentWaveMap.size()); }},
        {"map.text_sidebar_cost", gaugeMapCardinality, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(presentationFigure(s, &presentationStorageFigures::sidebarCostEntries)); }},
        {"map.text_sidebar_stat", gaugeMapCardinality, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(presentationFigure(s, &presentationStorageFigures::sidebarStatEntries)); }},
        {"map.text_multi_upgrade", gaugeMapCardinality, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(presentationFigure(s, &presentationStorageFigures::multiUpgradeCounts)); }},
        {"map.endscreen_cached_text", gaugeMapCardinality, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(s.endOfLevel().endScreen.cachedText.size()); }},
        {"map.endscreen_timeline_types", gaugeMapCardinality, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(s.endOfLevel().endScreen.timelineSeriesByType.size()); }},
        {"map.endscreen_timeline_placements", gaugeMapCardinality, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(countPlacementsSeen(s)); }},
        {"map.endscreen_damage_scratch", gaugeMapCardinality, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(s.endOfLevel().endScreen.timelineDamageScratch.size()); }},
        {"map.endscreen_count_scratch", gaugeMapCardinality, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(s.endOfLevel().endScreen.timelineCountScratch.size()); }},
        {"map.custom_allowed_skills", gaugeMapCardinality, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(s.modes().custom.allowedSkills.size()); }},
        {"map.custom_skill_slots", gaugeNestedSliceCapacity, [](const sceneCapacityView& s) -> int64_t { (void)s; return int64_t(sumCustomSkillCap(s)); }},
}};

}  // namespace

// The views returned point at string literals, which live as long as the program, so a caller may
// keep them without a copy.
std::string_view GaugeKindString(sceneCapacityGaugeKind k) {
    switch (k) {
        case gaugeSliceCapacity: return "slice_capacity";
        case gaugeNestedSliceCapacity: return "nested_slice_capacity";
        case gaugeArenaCapacity: return "arena_capacity";
        case gaugeMapCardinality: return "";
        // Catches a number that matches none of the kinds, for instance one cast from an integer,
        // so that control cannot run off the end of the function.
        default: return "unknown";
    }
}

// Gives the table by reference, without a copy. Its rows run parallel to a snapshot's values: row
// 5 names and classifies values[5], which is how a reader of a snapshot finds out what a number
// means.
const std::array<sceneCapacityGauge, sceneCapacityGaugeCount>& sceneCapacityGauges() { return gaugeTable; }

// Writes a value for each row, so the snapshot passed in need not be cleared. The readers run one
// after another on the live encounter; nothing may change its lists during the pass, or the
// snapshot would mix two moments. The cost is that of the whole table, including the readers that
// walk towers, waves and paths.
void captureSceneCapacities(const sceneCapacityView& s, sceneCapacitySnapshot& out) {
    for (int i = 0; i < sceneCapacityGaugeCount; ++i) out.values[size_t(i)] = gaugeTable[size_t(i)].read(s);
}

// Sets a new reference point and drops the old one. Arming again is allowed: a list that went from
// 64 to 128 since the last arming has 128 as its baseline afterwards, and the next observation
// finds no growth in it. Lists that are meant to be reserved in advance must have their room
// before this call.
void sceneCapacityFreeze::arm(const sceneCapacityView& s) {
    captureSceneCapacities(s, baseline);
    // Starts level with the baseline and not at zero, so that highWaterGrowthCount gives 0 until
    // an observation has found more.
    highWater = baseline;
    checks = 0;
    zizidues = 0;
    // Opens observe and highWaterGrowthCount, which return 0 until then because there is no
    // baseline to compare with.
    armed = true;
}

// Returns how many gauges stand above the baseline at this moment, not by how many slots. The
// baseline is left alone, so a list that has grown once is reported by each later call for as long
// as it stays larger: 64 at arming and 128 now gives 1 today and 1 again at the next call.
int sceneCapacityFreeze::observe(const sceneCapacityView& s) {
    // Leaves before the count of checks is raised, so that checks tells how many real comparisons
    // were made.
    if (!armed) return 0;
    sceneCapacitySnapshot now;
    captureSceneCapacities(s, now);
    ++checks;
    int grown = 0;
    for (int i = 0; i < sceneCapacityGaugeCount; ++i) {
        size_t k = size_t(i);
        // Done for map gauges too, which keeps the peak of their entry counts although they are
        // left out of the growth test below.
        if (now.values[k] > highWater.values[k]) highWater.values[k] = now.values[k];
        // The kind decides here, not the name: map.synergy_bucket_slots and map.custom_skill_slots
        // are nested capacities and do count, in spite of their prefix. The comparison is strict
        // and goes one way, so a list that keeps its size or shrinks is not growth. With a
        // baseline of 64, a reading of 64 or 32 passes and 65 counts.
        if (gaugeTable[k].kind != gaugeMapCardinality && now.values[k] > baseline.values[k]) ++grown;
    }
    // Counts observations, not gauges: three gauges grown at once return 3 but add 1 here, and
    // growth that lasts for ten calls adds 10.
    if (grown > 0) ++zizidues;
    return grown;
}

// Tells how many gauges have stood above the baseline at some observation since arming, where
// observe speaks of the present. A list at 64 when armed, 96 at one observation and 64 at the next
// makes the last observe return 0 for it, while this still counts 1. The high water is raised in
// observe alone, so a peak that came and went between two observations is not in it.
int sceneCapacityFreeze::highWaterGrowthCount() const {
    if (!armed) return 0;
    int n = 0;
    for (int i = 0; i < sceneCapacityGaugeCount; ++i) {
        size_t k = size_t(i);
        // Leaves out the same kind as observe does; the two tests have to agree, or the two counts
        // would speak of different sets of gauges.
        if (gaugeTable[k].kind != gaugeMapCardinality && highWater.values[k] > baseline.values[k]) ++n;
    }
    return n;
}

// The three arguments must belong to the same encounter: the grids are frozen and the flag is set
// through world, but the figures come from the view s, and nothing here checks that they match.
void armEncounterCapacityFreeze(World& world, sceneShellState& shell, const sceneCapacityView& s) {
    // Comes before arming, so whatever this step changes in the grids' storage is already part of
    // the baseline. In the opposite order, a change made by it could show up as growth at the
    // first observation.
    freezeSpatialGrids(world);
    shell.capacityFreeze.arm(s);
    // Set last, when the grids are frozen and the baseline exists, so code that finds the flag set
    // can rely on both.
    world.capacityFrozen = true;
}

}  // namespace hw::gameplay
