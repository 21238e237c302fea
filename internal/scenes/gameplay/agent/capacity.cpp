// The capacity freeze as the development tools report it.
#include "internal/scenes/gameplay/agent/agent.hpp"
#include "internal/scenes/gameplay/agent/json.hpp"
#include "internal/scenes/gameplay/handles/capacity_view.hpp"
#include "internal/spatial/grid.hpp"
#include "internal/replay/recorder.hpp"
#include "internal/scenes/gameplay/parts/reprise_state.hpp"
#include "internal/scenes/gameplay/parts/shell_state.hpp"
#include "internal/scenes/gameplay/replay/state.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay::agent {

namespace {

// Builds one JSON document on how the room's fixed-size storage is holding up: the capacity plan,
// gauges that rose above their baseline, spatial grid storage, skipped admissions and replay
// buffer use. capacitySnapshot gathers it, with planJSON and gridJSON each turning one piece into
// an object. The call is not a pure read: an armed freeze takes a new observation first, so the
// high-water marks cover the moment of the call. A missing grid, Reprise state or recorder is
// reported as zeros and false, so those keys are present in any mode.
json planJSON(const EncounterCapacityPlan& p) {
    return json{{"towers", p.Towers},
                {"tower_generations", p.TowerGenerations},
                {"enemies", p.Enemies},
                {"projectiles", p.Projectiles},
                {"orbital_projectiles", p.OrbitalProjectiles},
                {"hit_maps", p.HitMaps},
                {"active_waves", p.ActiveWaves},
                {"wave_spawn_groups", p.WaveSpawnGroups},
                {"procedural_waves", p.ProceduralWaves},
                {"procedural_boss_defs", p.ProceduralBossDefs},
                {"spawn_burst", p.SpawnBurst},
                {"swarm_drones", p.SwarmDrones},
                {"query_results", p.QueryResults},
                {"tower_query_results", p.TowerQueryResults},
                {"damage_numbers", p.DamageNumbers},
                {"core_zizidues", p.CoreZizidues},
                {"poison_clouds", p.PoisonClouds},
                {"impact_effects", p.ImpactEffects},
                {"splash_rings", p.SplashRings},
                {"chain_arcs", p.ChainArcs},
                {"synergies", p.Synergies},
                {"synergy_tower_refs", p.SynergyTowerRefs},
                {"synergy_candidates", p.SynergyCandidates},
                {"nexus_contributions", p.NexusContributions},
                {"profile_bytes", p.ProfileBytes},
                {"omega_paths", p.OmegaPaths},
                {"omega_path_points", p.OmegaPathPoints},
                {"reprise_enemies_per_slot", p.RepriseEnemies},
                {"reprise_towers_per_slot", p.RepriseTowers},
                {"reprise_clouds_per_slot", p.RepriseClouds},
                {"reprise_waves_per_slot", p.RepriseActiveWaves},
                {"reprise_wave_spawns_per_wave", p.RepriseWaveSpawns},
                {"reprise_maze_cells_per_slot", p.RepriseMazeCells}};
}

// A null grid gives the same six keys as a real one, so a reader of the report needs no special
// case; "present" tells a missing grid from one whose capacities are all zero.
json gridJSON(const char* name, const spatial::SpatialGrid* g) {
    if (g == nullptr)
        return json{{"name", name}, {"present", false}, {"frozen", false}, {"entities", 0}, {"cell_capacity", 0},
                    {"bucket_entries", 0}};
    spatial::Capacity c = g->StorageCapacity();
    return json{{"name", name},           {"present", true},
                {"frozen", g->CapacityFrozen()}, {"entities", c.Entities},
                {"cell_capacity", c.CellCapacity}, {"bucket_entries", c.BucketEntries}};
}

}  // namespace


json capacitySnapshot(agentRoom s) {
    auto& freeze = s.shell().capacityFreeze;
    const World& w = s.world();
    // One view serves both the observation and the "current" figures below, so the two describe
    // the same gauges.
    const sceneCapacityView gauges = s.capacityView();
    // Must come before the fields below are read, or "checks" and the high-water marks would lag
    // one observation behind this report.
    if (freeze.armed) freeze.observe(gauges);
    json doc;
    doc["armed"] = freeze.armed;
    doc["frozen"] = s.CapacityFrozen();
    doc["gauge_count"] = sceneCapacityGaugeCount;
    doc["checks"] = freeze.checks;
    doc["zizidu_checks"] = freeze.zizidues;
    json growth = json::array(), maps = json::array();
    // Without an armed freeze there is no baseline to compare with, so both lists stay empty and
    // growth_count is 0.
    if (freeze.armed) {
        const auto& table = sceneCapacityGauges();
        for (size_t i = 0; i < table.size(); ++i) {
            const auto& g = table[i];
            // Baseline and high-water values are matched to gauges by position alone, so both
            // arrays must keep the order of the gauge table.
            int64_t base = freeze.baseline.values[i], high = freeze.highWater.values[i];
            // Map gauges are kept out of the growth list, because a rise in entries does not show
            // that storage grew. They are listed even when they never rose, unless both figures
            // are zero: baseline 0 with high water 12 is shown, 0 with 0 is dropped.
            if (g.kind == gaugeMapCardinality) {
                if (base != 0 || high != 0)
                    maps.push_back(json{{"name", g.name}, {"baseline", base}, {"current", g.read(gauges)}, {"high_water", high}});
            } else if (high > base) {
                // Only a strict rise counts: baseline 64 with high water 70 is listed with growth
                // 6, while 64 with 64 is not listed.
                growth.push_back(json{{"name", g.name},
                                      {"kind", GaugeKindString(g.kind)},
                                      {"baseline", base},
                                      {"high_water", high},
                                      {"growth", high - base}});
            }
        }
    }
    // Has to be taken before the list is moved out on the next line, since a moved-from json value
    // is null and has size 0. The count is written even when it is 0, while "growth" itself is
    // left out when empty.
    doc["growth_count"] = growth.size();
    if (!growth.empty()) doc["growth"] = std::move(growth);
    if (!maps.empty()) doc["map_cardinality"] = std::move(maps);
    doc["plan"] = planJSON(s.CapacityPlan());
    // Grids a mode does not have arrive here as null pointers, which gridJSON accepts.
    doc["spatial_grids"] = json::array({gridJSON("enemy", w.enemyGrid.get()), gridJSON("tower", w.towerGrid.get()),
                                        gridJSON("swarm_drone", w.swarmDroneGrid.get())});
    doc["map_caveat"] = "hash-map gauges count entries: the bucket capacity of the platform's hash maps cannot be "
                        "observed, so map figures show cardinality, not reserved storage";
    const RepriseState* reprise = s.repriseView().repriseState;
    // Zero stands both for no Reprise state and for a real zero; the report does not tell the two
    // apart.
    doc["reprise_history_slots"] = reprise != nullptr ? reprise->MaxSnapshots : 0;
    doc["reprise_skipped_snapshots"] = reprise != nullptr ? reprise->SkippedSnapshots : 0;
    doc["synergy_skipped_records"] = w.towerSide.synergy.admissionSkipped;
    doc["tower_skipped_placements"] = w.towerAdmissionSkipped;
    doc["enemy_skipped_groups"] = w.enemyAdmissionSkipped;
    doc["swarm_drone_skipped_groups"] = w.swarmDroneAdmissionSkipped;
    doc["omega_path_skipped_mutations"] = w.enemySide.omegaPaths.skipped;
    doc["procedural_wave_skips"] = w.proceduralWaveAdmissionSkipped;
    const replay::Recorder* rec = s.replay().recorder();
    doc["replay_actions"] = rec != nullptr ? rec->ActionCount() : 0;
    doc["replay_action_capacity"] = rec != nullptr ? rec->ActionCapacity() : 0;
    doc["replay_tower_ids"] = rec != nullptr ? rec->TowerIDCount() : 0;
    doc["replay_tower_id_capacity"] = rec != nullptr ? rec->TowerIDCapacity() : 0;
    // The null test comes first in the &&, so a room with no recorder reads as not overflowed.
    doc["replay_overflowed"] = rec != nullptr && rec->Overflowed();
    return doc;
}

}  // namespace hw::gameplay::agent
