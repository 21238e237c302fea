// The evolution paths' stat bonuses, one row per (synergy, path, tower
// types) as the paths describe them. The rows of the encounter's active paths
// are marked once at entry; formation then walks only the rows of the synergy
// that formed.

#include <algorithm>
#include <array>
#include <string_view>

#include "internal/data/evolution.hpp"
#include "internal/data/synergies.hpp"
#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/evolution.hpp"
#include "internal/scenes/gameplay/world/geometry.hpp"
#include "internal/scenes/gameplay/world/hit_damage.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {

namespace {

namespace evo {
// Names the tower value a change acts on. Zero is none, which is what an empty entry in the table
// becomes.
enum stat { none, damage, range, rate, slow, splash, crit, shred, chain };
}

// The meaning of v depends on the stat: a factor for damage, range, rate, slow and splash, where
// 1.25 means a quarter more, but an amount to add for crit and shred, where 0.05 is added as it
// stands.
struct evoChange {
    evo::stat what = evo::none;
    double v = 0;
};

// One bonus: the synergy that must have formed, the path that must be active, the tower types that
// receive it and up to two changes. Types are listed from the front, since an empty first entry is
// read as no restriction.
struct evoRow {
    std::string_view synergy, path;
    std::string_view towers[4];  // none: every member
    evoChange changes[2];
};

// A path has several rows when its tower types gain different things, as hivemind_a does for drone
// and nexus. The names are compared as exact strings with synergy, path and tower IDs, so a
// misspelt one matches nothing and raises no error. The position of a row is also its index into
// the evolutionRows flags, which are sized from this table when the paths are loaded.
constexpr evoRow evolutionRows[] = {
    {"hivemind", "hivemind_a", {"drone"}, {{evo::damage, 1.25}, {}}},
    {"hivemind", "hivemind_a", {"nexus"}, {{evo::damage, 1.15}, {}}},
    {"hivemind", "hivemind_b", {"nexus"}, {{evo::range, 1.1}, {evo::damage, 1.1}}},
    {"killzone", "killzone_a", {"rapid"}, {{evo::damage, 1.25}, {evo::rate, 1.1}}},
    {"killzone", "killzone_b", {"rapid"}, {{evo::crit, 0.05}, {}}},
    {"dead_zone", "dead_zone_a", {"gravity", "slowing", "poison"}, {{evo::damage, 1.2}, {}}},
    {"dead_zone", "dead_zone_b", {"sentinel"}, {{evo::damage, 1.15}, {}}},
    {"dead_zone", "dead_zone_b", {"slowing"}, {{evo::slow, 1.1}, {}}},
    {"overwatch", "overwatch_a", {"sniper"}, {{evo::crit, 0.15}, {}}},
    {"overwatch", "overwatch_a", {"beam"}, {{evo::damage, 1.2}, {}}},
    {"overwatch", "overwatch_b", {}, {{evo::range, 1.1}, {}}},
    {"viral_storm", "viral_storm_a", {"tesla", "drone"}, {{evo::damage, 1.2}, {}}},
    {"viral_storm", "viral_storm_b", {"tesla"}, {{evo::chain, 1}, {}}},
    {"glacial_trap", "glacial_trap_a", {"hero_adagio"}, {{evo::slow, 1.3}, {evo::damage, 1.15}}},
    {"glacial_trap", "glacial_trap_a", {"gravity"}, {{evo::range, 1.25}, {}}},
    {"glacial_trap", "glacial_trap_b", {"gravity"}, {{evo::damage, 1.15}, {evo::range, 1.1}}},
    {"gravity_trap", "gravity_trap_a", {"gravity"}, {{evo::damage, 1.3}, {evo::range, 1.15}}},
    {"gravity_trap", "gravity_trap_b", {"slowing"}, {{evo::slow, 1.15}, {evo::range, 1.1}}},
    {"chaos_engine", "chaos_engine_a", {"hero_cacophony"}, {{evo::damage, 1.25}, {evo::chain, 1}}},
    {"chaos_engine", "chaos_engine_a", {"tesla"}, {{evo::damage, 1.15}, {}}},
    {"chaos_engine", "chaos_engine_b", {"tesla"}, {{evo::damage, 1.1}, {evo::rate, 1.1}}},
    {"frozen_prism", "frozen_prism_a", {"slowing"}, {{evo::damage, 1.2}, {evo::range, 1.15}}},
    {"frozen_prism", "frozen_prism_b", {"prism"}, {{evo::range, 1.15}, {}}},
    {"hunter_killer", "hunter_killer_a", {"sniper"}, {{evo::damage, 1.2}, {evo::crit, 0.1}}},
    {"hunter_killer", "hunter_killer_a", {"drone"}, {{evo::damage, 1.15}, {}}},
    {"hunter_killer", "hunter_killer_b", {"sniper"}, {{evo::rate, 1.1}, {}}},
    {"hunter_killer", "hunter_killer_b", {"drone"}, {{evo::damage, 1.1}, {}}},
    {"tempo_network", "tempo_network_a", {"nexus"}, {{evo::damage, 1.2}, {}}},
    {"tempo_network", "tempo_network_a", {"tempo"}, {{evo::range, 1.2}, {}}},
    {"tempo_network", "tempo_network_b", {"tempo"}, {{evo::range, 1.15}, {}}},
    {"omega_protocol", "omega_protocol_a", {}, {{evo::damage, 1.15}, {evo::range, 1.1}}},
    {"omega_protocol", "omega_protocol_b", {}, {{evo::rate, 1.1}, {}}},
    {"orbital_strike", "orbital_strike_a", {"missile"}, {{evo::damage, 1.3}, {evo::range, 1.1}}},
    {"orbital_strike", "orbital_strike_b", {"gravity"}, {{evo::damage, 1.15}, {evo::range, 1.1}}},
    {"rapid_overture", "rapid_overture_a", {"hero_overture"}, {{evo::rate, 1.3}, {}}},
    {"rapid_overture", "rapid_overture_a", {"rapid"}, {{evo::damage, 1.2}, {}}},
    {"rapid_overture", "rapid_overture_b", {"rapid"}, {{evo::rate, 1.1}, {evo::range, 1.1}}},
    {"cryogenic_lock", "cryogenic_lock_a", {"sentinel"}, {{evo::damage, 1.25}, {}}},
    {"cryogenic_lock", "cryogenic_lock_a", {"slowing"}, {{evo::slow, 1.2}, {}}},
    {"cryogenic_lock", "cryogenic_lock_b", {"sentinel"}, {{evo::range, 1.15}, {}}},
    {"cryogenic_lock", "cryogenic_lock_b", {"slowing"}, {{evo::damage, 1.1}, {}}},
    {"downbeat_surge", "downbeat_surge_a", {"pulse"}, {{evo::damage, 1.2}, {evo::range, 1.1}}},
    {"downbeat_surge", "downbeat_surge_b", {"tempo"}, {{evo::range, 1.15}, {}}},
    {"graviton_nexus", "graviton_nexus_a", {"gravity"}, {{evo::damage, 1.3}, {evo::range, 1.15}}},
    {"graviton_nexus", "graviton_nexus_b", {"nexus"}, {{evo::range, 1.15}, {evo::damage, 1.15}}},
    {"frozen_symphony", "frozen_symphony_a", {"hero_adagio"}, {{evo::damage, 1.25}, {evo::slow, 1.2}}},
    {"frozen_symphony", "frozen_symphony_b", {"slowing"}, {{evo::slow, 1.15}, {evo::damage, 1.1}}},
    {"perfect_harmony", "perfect_harmony_a", {"hero_staccato"}, {{evo::damage, 1.25}, {evo::crit, 0.1}}},
    {"perfect_harmony", "perfect_harmony_b", {"sniper"}, {{evo::damage, 1.15}, {}}},
    {"resonance_field", "resonance_field_a", {"pulse", "slowing", "poison"}, {{evo::damage, 1.15}, {evo::range, 1.1}}},
    {"resonance_field", "resonance_field_b", {"pulse"}, {{evo::rate, 1.15}, {}}},
    {"resonance_field", "resonance_field_b", {"slowing"}, {{evo::slow, 1.1}, {}}},
    {"resonance_field", "resonance_field_b", {"poison"}, {{evo::damage, 1.1}, {}}},
    {"air_superiority", "air_superiority_a", {"missile"}, {{evo::damage, 1.25}, {}}},
    {"air_superiority", "air_superiority_a", {"sniper"}, {{evo::damage, 1.2}, {}}},
    {"air_superiority", "air_superiority_b", {}, {{evo::range, 1.1}, {}}},
    {"convergent_beam", "convergent_beam_a", {"beam"}, {{evo::damage, 1.25}, {evo::range, 1.1}}},
    {"convergent_beam", "convergent_beam_b", {"sentinel"}, {{evo::damage, 1.15}, {evo::range, 1.1}}},
    {"execution_suite", "execution_suite_a", {"hero_staccato"}, {{evo::crit, 0.2}, {evo::damage, 1.15}}},
    {"execution_suite", "execution_suite_a", {"disruptor"}, {{evo::damage, 1.2}, {}}},
    {"execution_suite", "execution_suite_b", {"disruptor"}, {{evo::range, 1.15}, {evo::damage, 1.1}}},
    {"perpetual_engine", "perpetual_engine_a", {"tempo", "nexus"}, {{evo::range, 1.2}, {}}},
    {"perpetual_engine", "perpetual_engine_a", {"prism", "drone"}, {{evo::damage, 1.2}, {}}},
    {"perpetual_engine", "perpetual_engine_b", {"tempo", "nexus", "prism", "drone"}, {{evo::damage, 1.1}, {}}},
    {"signal_amplifier", "signal_amplifier_a", {"pulse"}, {{evo::range, 1.2}, {evo::damage, 1.15}}},
    {"signal_amplifier", "signal_amplifier_b", {"nexus"}, {{evo::damage, 1.2}, {evo::range, 1.1}}},
    {"syncopated_storm", "syncopated_storm_a", {"tesla"}, {{evo::damage, 1.2}, {evo::chain, 1}}},
    {"syncopated_storm", "syncopated_storm_b", {"tempo"}, {{evo::range, 1.15}, {}}},
    {"targeting_matrix", "targeting_matrix_a", {"sniper"}, {{evo::crit, 0.2}, {evo::rate, 1.15}}},
    {"targeting_matrix", "targeting_matrix_b", {"pulse"}, {{evo::damage, 1.15}, {evo::range, 1.1}}},
    {"toxic_refraction", "toxic_refraction_a", {"poison"}, {{evo::damage, 1.25}, {evo::range, 1.2}}},
    {"toxic_refraction", "toxic_refraction_b", {"prism"}, {{evo::range, 1.15}, {}}},
    {"toxic_refraction", "toxic_refraction_b", {"poison"}, {{evo::slow, 1.1}, {}}},
    {"conductors_baton", "conductors_baton_a", {"hero_overture"}, {{evo::damage, 1.25}, {evo::rate, 1.15}}},
    {"conductors_baton", "conductors_baton_b", {"tempo"}, {{evo::range, 1.15}, {evo::damage, 1.1}}},
    {"convergence_beam", "convergence_beam_a", {"beam"}, {{evo::damage, 1.2}, {}}},
    {"convergence_beam", "convergence_beam_a", {"sentinel"}, {{evo::damage, 1.15}, {}}},
    {"convergence_beam", "convergence_beam_a", {"disruptor"}, {{evo::damage, 1.1}, {}}},
    {"convergence_beam", "convergence_beam_b", {"beam"}, {{evo::range, 1.1}, {}}},
    {"convergence_beam", "convergence_beam_b", {"slowing"}, {{evo::slow, 1.1}, {}}},
    {"extinction_event", "extinction_event_a", {"tesla", "splash", "missile", "pulse"}, {{evo::damage, 1.15}, {}}},
    {"extinction_event", "extinction_event_b", {"tesla", "splash", "missile", "pulse"}, {{evo::rate, 1.1}, {}}},
    {"barrage_protocol", "barrage_protocol_a", {"pulse", "missile"}, {{evo::damage, 1.2}, {}}},
    {"barrage_protocol", "barrage_protocol_b", {"missile"}, {{evo::range, 1.15}, {evo::rate, 1.1}}},
    {"chaos_detonation", "chaos_detonation_a", {"hero_cacophony"}, {{evo::splash, 1.3}, {evo::chain, 1}}},
    {"chaos_detonation", "chaos_detonation_a", {"splash"}, {{evo::damage, 1.25}, {evo::splash, 1.1}}},
    {"chaos_detonation", "chaos_detonation_b", {"splash"}, {{evo::splash, 1.15}, {}}},
    {"focused_crescendo", "focused_crescendo_a", {"hero_crescendo"}, {{evo::damage, 1.25}, {}}},
    {"focused_crescendo", "focused_crescendo_a", {"beam"}, {{evo::damage, 1.3}, {evo::range, 1.1}}},
    {"focused_crescendo", "focused_crescendo_b", {"beam"}, {{evo::range, 1.1}, {}}},
    {"execution_protocol", "execution_protocol_a", {"sniper"}, {{evo::damage, 1.25}, {evo::crit, 0.15}}},
    {"execution_protocol", "execution_protocol_b", {"sentinel"}, {{evo::damage, 1.15}, {}}},
    {"harmonic_precision", "harmonic_precision_a", {"sniper"}, {{evo::damage, 1.25}, {evo::crit, 0.15}}},
    {"harmonic_precision", "harmonic_precision_b", {"sniper"}, {{evo::rate, 1.1}, {evo::range, 1.1}}},
    {"shattered_defenses", "shattered_defenses_a", {"sniper"}, {{evo::damage, 1.2}, {evo::crit, 0.15}}},
    {"shattered_defenses", "shattered_defenses_b", {"disruptor"}, {{evo::damage, 1.15}, {evo::range, 1.1}}},
    {"amplification_grid", "amplification_grid_a", {"beam"}, {{evo::damage, 1.2}, {evo::chain, 1}}},
    {"amplification_grid", "amplification_grid_b", {"nexus"}, {{evo::damage, 1.2}, {}}},
    {"corrosion_protocol", "corrosion_protocol_a", {"rapid"}, {{evo::shred, 2}, {}}},
    {"corrosion_protocol", "corrosion_protocol_a", {"poison"}, {{evo::damage, 1.25}, {}}},
    {"corrosion_protocol", "corrosion_protocol_b", {"poison"}, {{evo::slow, 1.2}, {evo::range, 1.1}}},
    {"disruption_cascade", "disruption_cascade_a", {"disruptor", "tesla", "poison"}, {{evo::damage, 1.2}, {}}},
    {"disruption_cascade", "disruption_cascade_b", {"disruptor", "tesla"}, {{evo::damage, 1.1}, {}}},
    {"disruption_cascade", "disruption_cascade_b", {"poison"}, {{evo::slow, 1.1}, {}}},
    {"focused_devastation", "focused_devastation_a", {"sniper"}, {{evo::damage, 1.25}, {evo::crit, 0.15}}},
    {"focused_devastation", "focused_devastation_b", {"prism"}, {{evo::range, 1.15}, {}}},
    {"suppression_barrage", "suppression_barrage_a", {"rapid"}, {{evo::damage, 1.25}, {evo::rate, 1.1}}},
    {"suppression_barrage", "suppression_barrage_b", {"disruptor"}, {{evo::damage, 1.15}, {evo::range, 1.1}}},
    {"fire_control_network", "fire_control_network_a", {}, {{evo::damage, 1.25}, {evo::range, 1.1}}},
    {"fire_control_network", "fire_control_network_b", {}, {{evo::rate, 1.1}, {}}},
    {"resonance_cascade_hero", "resonance_cascade_hero_a", {"hero_crescendo"}, {{evo::damage, 1.2}, {evo::range, 1.15}}},
    {"resonance_cascade_hero", "resonance_cascade_hero_b", {"nexus"}, {{evo::damage, 1.15}, {evo::range, 1.1}}},
};

// Looks only at the first name to decide whether the row is open to all types. Otherwise the whole
// array is searched, including its empty tail, which a real type ID cannot equal.
bool rowMatches(const evoRow& r, std::string_view type) {
    if (r.towers[0].empty()) return true;
    return std::find(std::begin(r.towers), std::end(r.towers), type) != std::end(r.towers);
}

// Folds one change into the tower's running synergy values. Factors multiply and amounts add, so
// several rows stack in any order, but applying the same row twice also compounds: 1.25 twice
// gives 1.5625.
void applyChange(Tower& t, const evoChange& c) {
    switch (c.what) {
        case evo::damage: t.SynergyDamageMult *= c.v; break;
        case evo::range: t.SynergyRangeMult *= c.v; break;
        case evo::rate: t.SynergyFireRateMult *= c.v; break;
        case evo::slow: t.SynergySlowDurMult *= c.v; break;
        case evo::splash: t.SynergySplashMult *= c.v; break;
        case evo::crit: t.SynergyCritBonus += c.v; break;
        case evo::shred: t.SynergyArmorShred += c.v; break;
        // Chain adds a single target and ignores v; the chain entries in the table carry 1, so the
        // two agree. A row with another value would need this line changed as well.
        case evo::chain: t.ChainCount += 1; break;
        case evo::none: break;
    }
}

}  // namespace

// Swapping with empty temporaries gives the memory back, which clear() alone would not promise.
// Afterwards no path counts as active until the next load.
void releaseActiveEvolutionPaths(World& s) {
    synergyState& st = s.towerSide.synergy;
    std::vector<bool>().swap(st.evolutionRows);
    std::vector<std::string>().swap(st.activePathIDs);
    st.anyEvolutionPath = false;
}

// Decides which paths count for the encounter and marks their rows, so later lookups need neither
// the store nor the replay data. It rebuilds everything from scratch and may be called again for a
// new encounter.
void loadActiveEvolutionPaths(World& s) {
    synergyState& st = s.towerSide.synergy;
    const synergyEncounterRules& r = st.rules;
    // The old flags and IDs are reset before the permission check below, so an encounter that
    // forbids evolution does not inherit the paths of the previous one.
    st.evolutionRows.assign(std::size(evolutionRows), false);
    st.anyEvolutionPath = false;
    st.activePathIDs.clear();
    if (!r.evolutionAllowed) return;
    std::vector<std::string> ids;
    // The store is consulted only without a snapshot, that is for live play or for a replay whose
    // version is 0. A replay with a snapshot must not depend on what the player has equipped
    // today, so even an empty snapshot list stays empty.
    if (r.replay && r.evolutionSnapshotVersion > 0) {
        // A snapshot decides alone: its own list at version 1, nothing otherwise.
        if (r.evolutionSnapshotVersion == 1 && r.replayEvolutionPaths != nullptr)
            for (const std::string& id : *r.replayEvolutionPaths)
                if (data::GetEvolutionPath(id) != nullptr) ids.push_back(id);
    } else if (r.store != nullptr) {
        // Recordings from before the snapshot fall back on the current loadout.
        ids = r.store->GetActiveEquippedPathIDs();
    }
    // IDs from the store have not been checked against the known paths yet, so the filter is
    // applied here for both sources; for snapshot IDs it repeats a test they have passed.
    for (const std::string& id : ids)
        if (data::GetEvolutionPath(id) != nullptr) st.activePathIDs.push_back(id);
    // Each row is marked when its path is among the IDs: hivemind_a alone marks the first two
    // rows. A path without any row here still appears in activePathIDs but does not raise
    // anyEvolutionPath, which tells only whether there are stat bonuses to apply.
    for (size_t i = 0; i < std::size(evolutionRows); ++i) {
        if (std::find(ids.begin(), ids.end(), evolutionRows[i].path) == ids.end()) continue;
        st.evolutionRows[i] = true;
        st.anyEvolutionPath = true;
    }
}

// Asks the ID list and not the row flags, so it also answers for paths whose effect is not a stat
// bonus. Before a load and after a release it returns false.
bool evolutionPathActive(const World& s, std::string_view path) {
    const auto& ids = s.towerSide.synergy.activePathIDs;
    return std::find(ids.begin(), ids.end(), path) != ids.end();
}

// ---- the splash paths' bonus damage ----

void applyBonusDamage(World& s, Enemy* e, Tower* t, double amount) {
    // The negated comparison turns away zero, negative and NaN amounts alike. A null tower is
    // allowed: the damage is still dealt, but nobody is credited and no number is shown.
    if (e == nullptr || !(amount > 0)) return;
    damageResult d = e->TakeDamage(amount, 0, 0, 0, 0, 0);
    // Credit and the displayed number use what the enemy really lost, as reported by TakeDamage,
    // and not the amount asked for. A hit that deals nothing leaves no trace in either.
    if (d.Dealt > 0 && t != nullptr) {
        e->TrackDamageSource(t, d.Dealt);
        const data::TowerDef* D = towerDef(t);
        accumulateHitDamage(s, e, false, d.Armored, D != nullptr ? D->Color : data::Color{}, d.Dealt);
    }
}

// Adds half of the enemy's current poison damage to a hit while the poison is still running: a
// poison of 12 adds 6. The timer has to be checked as well, because a damage value alone does not
// show that the poison is active. The tower's own damage plays no part.
void applySeepingRounds(World& s, Enemy* e, Tower* t) {
    if (e == nullptr || e->Dead || t == nullptr || e->PoisonTimer <= 0) return;
    if (e->PoisonDamage > 0) applyBonusDamage(s, e, t, 0.5 * e->PoisonDamage);
}

// Adds 75% of the tower's damage against enemies under half health, so a tower with 40 adds 30.
// The comparison is strict: 50 of 100 gets nothing, 49 does. Health is read at the time of the
// call, so whether the main hit is already counted depends on the caller's order. An enemy without
// a positive maximum is skipped.
void applySiegeProtocol(World& s, Enemy* e, Tower* t) {
    if (e == nullptr || e->Dead || t == nullptr || !(e->MaxHP > 0) || !(e->HP < 0.5 * e->MaxHP)) return;
    applyBonusDamage(s, e, t, 0.75 * t->Damage);
}

// Adds 30% of the tower's damage against any armored enemy, 12 for a tower with 40. The amount of
// armor does not matter, only that some is left.
void applyAPShells(World& s, Enemy* e, Tower* t) {
    if (e == nullptr || e->Dead || t == nullptr || !(e->Armor > 0)) return;
    applyBonusDamage(s, e, t, 0.3 * t->Damage);
}

// The same 30% share as for armored enemies, but given while a slow is running. The strength of
// the slow is not looked at, only its timer.
void applyChargedShells(World& s, Enemy* e, Tower* t) {
    if (e == nullptr || e->Dead || t == nullptr || e->SlowTimer <= 0) return;
    applyBonusDamage(s, e, t, 0.3 * t->Damage);
}

// Deals the full damage to every enemy that can be hit inside the radius, with no falloff towards
// the edge, and then shows the blast. A zero, negative or NaN radius or damage ends it before
// anything is shown.
void spawnSecondaryBlast(World& s, Tower* t, double x, double y, double radius, double damage) {
    if (t == nullptr || !(radius > 0) || !(damage > 0)) return;
    const data::TowerDef* D = towerDef(t);
    const data::Color c = D != nullptr ? D->Color : data::Color{};
    // Its own buffer: the splash hit that calls in still walks the shared one.
    auto& buf = s.towerSide.synergy.hookQuery;
    buf.clear();
    // Without a grid the buffer stays empty, so nobody is hit, yet the visual part below still
    // runs.
    if (s.enemyGrid) s.enemyGrid->QueryRadius(buf, x, y, radius);
    const geom::Vec2 at{x, y};
    for (int idx : buf) {
        if (idx < 0 || size_t(idx) >= s.enemies.size()) continue;
        Enemy* e = s.enemies[size_t(idx)];
        // The exact distance is tested again because a grid query may return neighbours just
        // outside the circle. Both sides are squared to avoid a root, and an enemy exactly on the
        // edge is hit.
        if (e == nullptr || e->Dead || e->Invulnerable || dist2(e->Pos, at) > radius * radius) continue;
        damageResult d = e->TakeDamage(damage, 0, 0, 0, 0, 0);
        if (d.Dealt > 0) {
            e->TrackDamageSource(t, d.Dealt);
            accumulateHitDamage(s, e, false, d.Armored, c, d.Dealt);
        }
    }
    // Reduced quality leaves only after the damage loop, so it drops the visuals and does not
    // change the outcome. The particle burst further depends on effectsShown, while the impact
    // effect does not.
    if (s.perf.reducedQuality) return;
    if (s.towerSide.effectsShown) postParticleBurst(s, combatVisualSide::towers, x, y, 5, c);
    spawnImpactEffect(s, c, 0, x, y, radius, 0.2);
}

// Gives a tower the bonuses of one formed synergy. With both hivemind paths active a nexus matches
// two rows and gets damage 1.15 * 1.1 = 1.265 and range 1.1. The values are multiplied onto what
// the tower already has, so it should run once per formation on freshly reset synergy values.
void applyEvolutionPathStatBonuses(World& s, Tower* t, const data::SynergyDef* def) {
    const synergyState& st = s.towerSide.synergy;
    const data::TowerDef* D = towerDef(t);
    // Leaves early when no row is marked, which spares the string comparisons for encounters
    // without stat paths.
    if (D == nullptr || def == nullptr || !st.anyEvolutionPath) return;
    // The second bound matters when the flags were released or not loaded yet: the vector is then
    // empty and must not be indexed by table position.
    for (size_t i = 0; i < std::size(evolutionRows) && i < st.evolutionRows.size(); ++i) {
        const evoRow& r = evolutionRows[i];
        if (!st.evolutionRows[i] || r.synergy != def->ID || !rowMatches(r, D->ID)) continue;
        // Both entries are applied without a check, since an unused one is none and changes
        // nothing.
        for (const evoChange& c : r.changes) applyChange(*t, c);
    }
}

}  // namespace hw::gameplay
