/*
 * Loads two hard-coded tables, the evolution paths and one recommended path per synergy, into a
 * single process-wide store and answers lookups from it. The path records sit in a deque and the
 * lookup table points at them, so callers receive addresses of shared records, not copies.
 * initEvolutionRegistry empties the index and has to run before initEvolutionPaths, which passes
 * its rows through registerEvolutionPath; initEvolutionRecommendations fills a separate table and
 * may run before or after them. Lookups made before loading find nothing. The store takes no lock,
 * so loading has to be over before other threads read.
 */
#include "internal/data/evolution.hpp"

#include <deque>
#include <utility>

#include "internal/core/panic.hpp"
#include "internal/data/startup.hpp"

namespace hw::data {

namespace {

// Ownership and lookup are kept apart: records owns the paths, paths only points at them, and
// recommendations holds its values directly. An entry in paths is good only while its record
// exists, so nothing may be removed from records while the index or a caller still holds its
// address.
struct evolutionStore {
    // A deque, because adding at the end never moves the elements already stored. A vector would
    // move its records when it outgrew its capacity and leave the pointers in paths dangling.
    std::deque<EvolutionPath> records;
    // Keyed by the full path ID, such as killzone_a, so finding the paths of a synergy takes a
    // walk over the whole table.
    EvolutionPathTable paths;
    // Keyed by synergy ID, not by path ID, so a synergy can have at most one recommendation.
    EvolutionRecommendationTable recommendations;
};

// The store is built on the first call, so the init functions can run during static initialisation
// without depending on the order in which source files are initialised. The functions below go
// through this accessor and therefore work on the same object.
evolutionStore& evolution() {
    static evolutionStore s;
    return s;
}

}  // namespace

// Hands out the live table, not a snapshot. A held reference shows later registrations, but
// iterators into it are invalidated when initEvolutionRegistry clears the table or an insertion
// makes it rehash.
const EvolutionPathTable& EvolutionPaths() { return evolution().paths; }

// Returns the pointer stored in the table, which is the address of the record in the deque. It
// stays readable even after the index is cleared, as clearing does not destroy the records. The
// full path ID is needed: killzone_a finds a record costing 25, while killzone is a synergy ID and
// gives nullptr.
const EvolutionPath* GetEvolutionPath(std::string_view id) {
    const auto& t = evolution().paths;
    auto it = t.find(id);
    return it == t.end() ? nullptr : it->second;
}

// Compares the synergy ID of each registered path, 100 of them once loaded, so the cost is the
// same whether or not anything matches. The vector belongs to the caller, while the pointers in it
// are the same ones GetEvolutionPath returns.
std::vector<const EvolutionPath*> EvolutionPathsForSynergy(std::string_view synergy) {
    std::vector<const EvolutionPath*> out;
    for (const auto& [id, p] : evolution().paths) {
        if (p->SynergyID == synergy) out.push_back(p);
    }
    // The hash table may yield killzone_b before killzone_a; then "B" > "A" holds and the two
    // pointers are swapped. The size test has to come first, because out[0] and out[1] exist only
    // when two paths matched. A synergy with three or more paths would keep the order of the walk.
    if (out.size() == 2 && out[0]->PathLetter > out[1]->PathLetter) std::swap(out[0], out[1]);
    return out;
}

// The bound is inclusive: level 9 gives false, level 10 and anything above it gives true. Neither
// the cost of a path nor whether the synergy has paths is looked at here.
bool IsEvolutionUnlocked(int64_t synergyLevel) { return synergyLevel >= 10; }

const EvolutionRecommendationTable& EvolutionRecommendations() { return evolution().recommendations; }

// Expects a synergy ID; a path ID such as killzone_a finds nothing. The returned pointer addresses
// the value inside the table itself, unlike the path lookup, which returns a pointer into the
// deque. An unordered_map keeps its elements in place when it rehashes, so the pointer lasts as
// long as the entry does.
const EvolutionRecommendation* GetEvolutionRecommendation(std::string_view synergy) {
    const auto& t = evolution().recommendations;
    auto it = t.find(synergy);
    return it == t.end() ? nullptr : &it->second;
}

// Stores the record first and indexes it second, since the index needs the record's final address.
// The parameter is taken by value so that a temporary's strings can be moved into the deque
// without another copy.
void registerEvolutionPath(EvolutionPath p) {
    auto& s = evolution();
    // This has to happen before the record is stored. emplace on paths ignores a second entry with
    // the same ID, which would leave a record that no lookup can reach. The check also fires when
    // initEvolutionPaths runs twice without initEvolutionRegistry in between, at the first row,
    // thermal_cascade_a.
    if (s.paths.contains(p.ID)) panicf("evolution path ID collision: %s", p.ID);
    // From here on p has been moved from, so the ID must be read through rec. The reference names
    // the stored element, whose address does not change as further paths are added.
    const EvolutionPath& rec = s.records.emplace_back(std::move(p));
    // The pointer must be to the deque element and not to the parameter, which is gone when the
    // function returns. The key is a separate copy of the ID.
    s.paths.emplace(rec.ID, &rec);
}

// Resets the index so that the path rows can be registered without a collision. Calling it after
// initEvolutionPaths leaves the path lookups empty until the rows are registered again. The
// recommendations are not affected.
void initEvolutionRegistry() {
    auto& s = evolution();
    // Only the index is cleared. Records of an earlier load stay in the deque, so pointers given
    // out before remain valid, and another load appends a further 100 records behind them.
    s.paths.clear();
    // Room for two paths for each of fifty synergies, which avoids rehashing while the rows are
    // loaded. It is a sizing hint and not a limit: further rows would be accepted, and the final
    // number is not checked.
    s.paths.reserve(100);
}

// Registers two neighbouring rows per synergy, whose IDs are the synergy ID with _a or _b. The ID,
// synergy and letter columns are written out separately and not derived from one another, so a new
// row must keep them in step. GetEvolutionPath relies on the first, while EvolutionPathsForSynergy
// relies on the other two.
void initEvolutionPaths() {
    struct Row {
        // The order of these fields is the column order of the rows below. All five have the same
        // type, so two swapped strings would still compile and end up in the wrong fields.
        const char *id, *synergy, *letter, *name, *description;
        // Costs run from 5, as for frozen_prism_b, to 50 for omega_protocol_a. In each pair the A
        // path costs more than the B path, for example 25 against 10 for killzone.
        int64_t cost;
    };
    // The percentages, durations and radii in the descriptions are plain text that is not parsed
    // here. Editing one changes the stored wording and no numeric effect, so the wording has to be
    // kept in line with the effect it describes. The cost is the only column stored as a number.
    static const Row rows[] = {
        {"thermal_cascade_a", "thermal_cascade", "A", "Inferno Cascade",
         "Splash hits ignite enemies, burning them for 8% of splash damage per second for 3s (stacks up to 3).", 30},
        {"thermal_cascade_b", "thermal_cascade", "B", "Cryo Cascade",
         "Splash hits chill enemies, slowing them by at least 30% for at least 2s.", 10},
        {"contamination_zone_a", "contamination_zone", "A", "Viral Outbreak",
         "Splash hits on poisoned enemies boost the poison by 50% and keep it ticking for at least 4s.", 25},
        {"contamination_zone_b", "contamination_zone", "B", "Seeping Rounds",
         "Splash hits on poisoned enemies deal bonus damage equal to half their poison damage.", 15},
        {"siege_battery_a", "siege_battery", "A", "Siege Protocol",
         "Splash hits on enemies below half health deal 75% of the tower's damage again as bonus damage.", 30},
        {"siege_battery_b", "siege_battery", "B", "AP Shells",
         "Splash hits on armored enemies deal 30% of the tower's damage as bonus damage.", 15},
        {"chain_reaction_a", "chain_reaction", "A", "Static Overload",
         "Splash hits briefly stun enemies for 0.25s \u2014 every splash, every hit. Massive board control comes at a steep cost.", 45},
        {"chain_reaction_b", "chain_reaction", "B", "Charged Shells",
         "Splash hits on slowed enemies deal 30% of the tower's damage as bonus damage.", 15},
        {"prismatic_barrage_a", "prismatic_barrage", "A", "Kaleidoscope Blast",
         "Splash hits trigger a secondary 80px AoE blast at the impact for 50% of splash damage \u2014 effectively doubles splash output.", 40},
        {"prismatic_barrage_b", "prismatic_barrage", "B", "Scorched Prism",
         "Splash hits set enemies burning for at least 4 damage per second for 2s (stacks up to 5).", 10},
        {"shrapnel_storm_a", "shrapnel_storm", "A", "Cluster Munitions",
         "Missile splash hits scatter a secondary 60px blast for 40% of the missile's damage.", 35},
        {"shrapnel_storm_b", "shrapnel_storm", "B", "Armor-Piercing",
         "Splash hits strip 2 armor from the target.", 10},
        {"killzone_a", "killzone", "A", "Lethal Cadence",
         "Rapid towers in synergy: +25% damage, +10% fire rate.", 25},
        {"killzone_b", "killzone", "B", "Clean Shots",
         "Rapid: +5% crit chance.", 10},
        {"overwatch_a", "overwatch", "A", "Precision Strike",
         "Sniper: +15% crit chance. Beam: +20% damage.", 25},
        {"overwatch_b", "overwatch", "B", "Sustained Fire",
         "Both towers in synergy: +10% range.", 10},
        {"targeting_matrix_a", "targeting_matrix", "A", "Pinpoint",
         "Sniper: +20% crit chance, +15% fire rate.", 30},
        {"targeting_matrix_b", "targeting_matrix", "B", "Target Lock",
         "Pulse: +15% damage, +10% range.", 15},
        {"corrosion_protocol_a", "corrosion_protocol", "A", "Bioweapon",
         "Rapid: +2 armor shred per hit. Poison: +25% damage.", 25},
        {"corrosion_protocol_b", "corrosion_protocol", "B", "Acid Bath",
         "Poison: +20% slow duration, +10% range.", 15},
        {"air_superiority_a", "air_superiority", "A", "Aerial Dominance",
         "Missile: +25% damage. Sniper: +20% damage.", 30},
        {"air_superiority_b", "air_superiority", "B", "Tracking Suite",
         "Both towers in synergy: +10% range.", 10},
        {"fire_control_network_a", "fire_control_network", "A", "Targeting Suite",
         "Both towers in synergy: +25% damage, +10% range.", 30},
        {"fire_control_network_b", "fire_control_network", "B", "Comms Uplink",
         "Both towers in synergy: +10% fire rate.", 15},
        {"amplification_grid_a", "amplification_grid", "A", "Concentrated Beam",
         "Beam: +20% damage, +1 chain target.", 35},
        {"amplification_grid_b", "amplification_grid", "B", "Aura Boost",
         "Nexus: +20% damage.", 15},
        {"signal_amplifier_a", "signal_amplifier", "A", "Broadcast",
         "Pulse: +20% range, +15% damage.", 25},
        {"signal_amplifier_b", "signal_amplifier", "B", "Amplified",
         "Nexus: +20% damage, +10% range.", 15},
        {"gravity_trap_a", "gravity_trap", "A", "Singularity",
         "Gravity: +30% damage, +15% range.", 30},
        {"gravity_trap_b", "gravity_trap", "B", "Frost Field",
         "Slowing: +15% slow duration, +10% range.", 15},
        {"cryogenic_lock_a", "cryogenic_lock", "A", "Hibernation",
         "Sentinel: +25% damage. Slowing: +20% slow duration.", 30},
        {"cryogenic_lock_b", "cryogenic_lock", "B", "Freeze Time",
         "Sentinel: +15% range. Slowing: +10% damage.", 10},
        {"frozen_prism_a", "frozen_prism", "A", "Glacier Sphere",
         "Slowing: +20% damage, +15% range.", 25},
        {"frozen_prism_b", "frozen_prism", "B", "Refrozen",
         "Prism: +15% range.", 5},
        {"toxic_refraction_a", "toxic_refraction", "A", "Venom Amplification",
         "Poison: +25% damage, +20% range.", 30},
        {"toxic_refraction_b", "toxic_refraction", "B", "Prismatic Toxin",
         "Prism: +15% range. Poison: +10% slow duration.", 10},
        {"downbeat_surge_a", "downbeat_surge", "A", "Amplify",
         "Pulse: +20% damage, +10% range.", 25},
        {"downbeat_surge_b", "downbeat_surge", "B", "Cadence",
         "Tempo: +15% range.", 10},
        {"harmonic_precision_a", "harmonic_precision", "A", "Crescendo Shot",
         "Sniper: +25% damage, +15% crit chance.", 30},
        {"harmonic_precision_b", "harmonic_precision", "B", "Sustained Fire",
         "Sniper: +10% fire rate, +10% range.", 15},
        {"tempo_network_a", "tempo_network", "A", "Harmonic Resonance",
         "Nexus: +20% damage. Tempo: +20% range.", 30},
        {"tempo_network_b", "tempo_network", "B", "Steady Pulse",
         "Tempo: +15% range.", 10},
        {"graviton_nexus_a", "graviton_nexus", "A", "Black Hole",
         "Gravity: +30% damage, +15% range.", 30},
        {"graviton_nexus_b", "graviton_nexus", "B", "Orbital",
         "Nexus: +15% range, +15% damage.", 15},
        {"shattered_defenses_a", "shattered_defenses", "A", "Armor Breaker",
         "Sniper: +20% damage, +15% crit chance.", 25},
        {"shattered_defenses_b", "shattered_defenses", "B", "Chain Weakness",
         "Disruptor: +15% damage, +10% range.", 15},
        {"orbital_strike_a", "orbital_strike", "A", "Orbital Calibration",
         "Missile: +30% damage, +10% range.", 30},
        {"orbital_strike_b", "orbital_strike", "B", "Gravity Well",
         "Gravity: +15% damage, +10% range.", 15},
        {"suppression_barrage_a", "suppression_barrage", "A", "Suppress",
         "Rapid: +25% damage, +10% fire rate.", 30},
        {"suppression_barrage_b", "suppression_barrage", "B", "Harass",
         "Disruptor: +15% damage, +10% range.", 15},
        {"frozen_symphony_a", "frozen_symphony", "A", "Absolute Cold",
         "Adagio: +25% damage, +20% slow duration.", 35},
        {"frozen_symphony_b", "frozen_symphony", "B", "Chill Factor",
         "Slowing: +15% slow duration, +10% damage.", 15},
        {"conductors_baton_a", "conductors_baton", "A", "Symphonic Assault",
         "Overture: +25% damage, +15% fire rate.", 35},
        {"conductors_baton_b", "conductors_baton", "B", "Encore",
         "Tempo: +15% range, +10% damage.", 10},
        {"resonance_cascade_hero_a", "resonance_cascade_hero", "A", "Grand Crescendo",
         "Crescendo: +20% damage, +15% range.", 30},
        {"resonance_cascade_hero_b", "resonance_cascade_hero", "B", "Harmonic Amp",
         "Nexus: +15% damage, +10% range.", 15},
        {"barrage_protocol_a", "barrage_protocol", "A", "Salvo",
         "Pulse, Missile: +20% damage.", 25},
        {"barrage_protocol_b", "barrage_protocol", "B", "Targeting",
         "Missile: +15% range, +10% fire rate.", 15},
        {"focused_devastation_a", "focused_devastation", "A", "Focal Point",
         "Sniper: +25% damage, +15% crit chance.", 30},
        {"focused_devastation_b", "focused_devastation", "B", "Refraction",
         "Prism: +15% range.", 5},
        {"resonance_field_a", "resonance_field", "A", "Harmonic Resonance",
         "All three towers: +15% damage, +10% range.", 35},
        {"resonance_field_b", "resonance_field", "B", "Tuned Frequencies",
         "Pulse: +15% fire rate. Slowing: +10% slow duration. Poison: +10% damage.", 15},
        {"hivemind_a", "hivemind", "A", "Swarm Protocol",
         "Drone: +25% damage. Nexus: +15% damage.", 30},
        {"hivemind_b", "hivemind", "B", "Collective",
         "Nexus: +10% range, +10% damage.", 15},
        {"hunter_killer_a", "hunter_killer", "A", "Kill Order",
         "Sniper: +20% damage, +10% crit chance. Drone: +15% damage.", 35},
        {"hunter_killer_b", "hunter_killer", "B", "Coordinated",
         "Sniper: +10% fire rate. Drone: +10% damage.", 15},
        {"viral_storm_a", "viral_storm", "A", "Plague Bearer",
         "Tesla, Drone: +20% damage.", 25},
        {"viral_storm_b", "viral_storm", "B", "Bio-Amplification",
         "Tesla: +1 chain target.", 20},
        {"execution_protocol_a", "execution_protocol", "A", "Execute",
         "Sniper: +25% damage, +15% crit chance.", 30},
        {"execution_protocol_b", "execution_protocol", "B", "Lockdown",
         "Sentinel: +15% damage.", 10},
        {"convergent_beam_a", "convergent_beam", "A", "Beam Convergence",
         "Beam: +25% damage, +10% range.", 25},
        {"convergent_beam_b", "convergent_beam", "B", "Sentry Boost",
         "Sentinel: +15% damage, +10% range.", 15},
        {"perfect_harmony_a", "perfect_harmony", "A", "Perfect Pitch",
         "Staccato: +25% damage, +10% crit chance.", 30},
        {"perfect_harmony_b", "perfect_harmony", "B", "Echo Shot",
         "Sniper: +15% damage.", 10},
        {"chaos_engine_a", "chaos_engine", "A", "Pure Chaos",
         "Cacophony: +25% damage, +1 chain target. Tesla: +15% damage.", 40},
        {"chaos_engine_b", "chaos_engine", "B", "Resonance",
         "Tesla: +10% damage, +10% fire rate.", 15},
        {"disruption_cascade_a", "disruption_cascade", "A", "Cascade Disrupt",
         "Disruptor, Tesla, Poison: +20% damage.", 35},
        {"disruption_cascade_b", "disruption_cascade", "B", "Debilitate",
         "Disruptor, Tesla: +10% damage. Poison: +10% slow duration.", 15},
        {"syncopated_storm_a", "syncopated_storm", "A", "Thunder Beat",
         "Tesla: +20% damage, +1 chain target.", 30},
        {"syncopated_storm_b", "syncopated_storm", "B", "Static Rhythm",
         "Tempo: +15% range.", 10},
        {"convergence_beam_a", "convergence_beam", "A", "Prismatic Fusion",
         "Beam: +20% damage. Sentinel: +15% damage. Disruptor: +10% damage.", 25},
        {"convergence_beam_b", "convergence_beam", "B", "Tighter Focus",
         "Beam: +10% range. Slowing: +10% slow duration.", 15},
        {"extinction_event_a", "extinction_event", "A", "Annihilation",
         "Tesla, Splash, Missile, Pulse: +15% damage.", 40},
        {"extinction_event_b", "extinction_event", "B", "Staggered Volleys",
         "Tesla, Splash, Missile, Pulse: +10% fire rate.", 25},
        {"dead_zone_a", "dead_zone", "A", "Absolute Entropy",
         "Gravity, Slowing, Poison: +20% damage.", 30},
        {"dead_zone_b", "dead_zone", "B", "Area Denial",
         "Sentinel: +15% damage. Slowing: +10% slow duration.", 15},
        {"perpetual_engine_a", "perpetual_engine", "A", "Endless Harmony",
         "Tempo, Nexus: +20% range. Prism, Drone: +20% damage.", 35},
        {"perpetual_engine_b", "perpetual_engine", "B", "Sustained Flow",
         "Tempo, Nexus, Prism, Drone: +10% damage.", 20},
        {"omega_protocol_a", "omega_protocol", "A", "Apotheosis",
         "All towers in the synergy: +15% damage, +10% range \u2014 every tower in the game, simultaneously. The peak ARIA Capacity sink.", 50},
        {"omega_protocol_b", "omega_protocol", "B", "Transcendence",
         "All towers in the synergy: +10% fire rate \u2014 every tower, every match.", 30},
        {"rapid_overture_a", "rapid_overture", "A", "Volley",
         "Overture: +30% fire rate. Rapid: +20% damage.", 30},
        {"rapid_overture_b", "rapid_overture", "B", "Stream",
         "Rapid: +10% fire rate, +10% range.", 10},
        {"glacial_trap_a", "glacial_trap", "A", "Absolute Lock",
         "Adagio: +30% slow duration, +15% damage. Gravity: +25% range.", 35},
        {"glacial_trap_b", "glacial_trap", "B", "Shattered",
         "Gravity: +15% damage, +10% range.", 15},
        {"execution_suite_a", "execution_suite", "A", "Kill Mark",
         "Staccato: +20% crit chance, +15% damage. Disruptor: +20% damage.", 30},
        {"execution_suite_b", "execution_suite", "B", "Tagging",
         "Disruptor: +15% range, +10% damage.", 15},
        {"focused_crescendo_a", "focused_crescendo", "A", "Sustained Beam",
         "Crescendo: +25% damage. Beam: +30% damage, +10% range.", 35},
        {"focused_crescendo_b", "focused_crescendo", "B", "Harmonic Focus",
         "Beam: +10% range.", 10},
        {"chaos_detonation_a", "chaos_detonation", "A", "Maelstrom",
         "Cacophony: +30% splash, +1 chain target. Splash: +25% damage, +10% splash.", 40},
        {"chaos_detonation_b", "chaos_detonation", "B", "Scatter",
         "Splash: +15% splash.", 15},
    };
    // Table order decides only the order of the records in the deque; the hash table does not keep
    // it, which is why EvolutionPathsForSynergy sorts its pair.
    for (const Row& r : rows) {
        // The named fields must follow the declaration order of EvolutionPath, as C++ requires for
        // designated initialisers. The letter, name and description are copied from the literals
        // into strings, so the finished record does not refer back to its row.
        registerEvolutionPath(EvolutionPath{.ID = r.id, .SynergyID = r.synergy, .PathLetter = r.letter,
                                            .Name = r.name, .Description = r.description, .Cost = r.cost});
    }
}

// Holds one row for each of the fifty synergies in the path table. The choice is written by hand
// and not computed from the costs: killzone recommends its A path at 25 points, while
// chaos_detonation recommends its B path at 15 points over the A path at 40.
void initEvolutionRecommendations() {
    struct Row {
        // The path has to be an ID from initEvolutionPaths that belongs to the same synergy. It is
        // stored here without being looked up, and an ID that was never registered makes
        // GetEvolutionPath return nullptr later. As all three columns share a type, their order
        // matters too.
        const char *synergy, *path, *reason;
    };
    // Many reasons repeat figures from the recommended path's description: the killzone row quotes
    // the +25% damage and +10% fire rate of killzone_a. Both texts are kept by hand, so a change
    // to such a figure in the path table needs the same change here.
    static const Row rows[] = {
        {"thermal_cascade", "thermal_cascade_a",
         "Adds burn damage to the Splash hits this formation already makes."},
        {"contamination_zone", "contamination_zone_a",
         "Turns the splash hits this formation already makes into stronger, longer-lasting poison."},
        {"siege_battery", "siege_battery_a",
         "Turns the splash hits this formation already makes into finishing blows on weakened enemies."},
        {"chain_reaction", "chain_reaction_a",
         "Turns the splash hits this formation already makes into short stuns across the whole blast."},
        {"prismatic_barrage", "prismatic_barrage_b",
         "Adds reliable burn to every Splash hit while leaving points for other synergies."},
        {"shrapnel_storm", "shrapnel_storm_a",
         "Turns the splash hits this formation already makes into secondary blasts from every missile impact."},
        {"killzone", "killzone_a",
         "Puts +25% damage, +10% fire rate on Rapid, the towers that carry this formation."},
        {"overwatch", "overwatch_a",
         "Gives Sniper +15% crit chance without overspending the shared budget."},
        {"targeting_matrix", "targeting_matrix_b",
         "Gives Pulse damage and reach without relying on critical hits."},
        {"corrosion_protocol", "corrosion_protocol_a",
         "Puts +2 armor shred per hit on Rapid, the towers that carry this formation."},
        {"air_superiority", "air_superiority_a",
         "Gives Missile +25% damage without overspending the shared budget."},
        {"fire_control_network", "fire_control_network_b",
         "Lifts every tower in the formation: +10% fire rate where the formation does its work."},
        {"amplification_grid", "amplification_grid_a",
         "Puts +20% damage, +1 chain target on Beam, the towers that carry this formation."},
        {"signal_amplifier", "signal_amplifier_a",
         "Gives Pulse +20% range, +15% damage without overspending the shared budget."},
        {"gravity_trap", "gravity_trap_b",
         "Leans on Slowing: +15% slow duration, +10% range where the formation does its work."},
        {"cryogenic_lock", "cryogenic_lock_a",
         "Puts +25% damage on Sentinel, the towers that carry this formation."},
        {"frozen_prism", "frozen_prism_b",
         "Gives Prism +15% range without overspending the shared budget."},
        {"toxic_refraction", "toxic_refraction_a",
         "Leans on Poison: +25% damage, +20% range where the formation does its work."},
        {"downbeat_surge", "downbeat_surge_a",
         "Puts +20% damage, +10% range on Pulse, the towers that carry this formation."},
        {"harmonic_precision", "harmonic_precision_b",
         "Gives Sniper +10% fire rate, +10% range without overspending the shared budget."},
        {"tempo_network", "tempo_network_a",
         "Leans on Nexus: +20% damage where the formation does its work."},
        {"graviton_nexus", "graviton_nexus_b",
         "Puts +15% range, +15% damage on Nexus, the towers that carry this formation."},
        {"shattered_defenses", "shattered_defenses_a",
         "Gives Sniper +20% damage, +15% crit chance without overspending the shared budget."},
        {"orbital_strike", "orbital_strike_a",
         "Leans on Missile: +30% damage, +10% range where the formation does its work."},
        {"suppression_barrage", "suppression_barrage_a",
         "Puts +25% damage, +10% fire rate on Rapid, the towers that carry this formation."},
        {"frozen_symphony", "frozen_symphony_a",
         "Gives Adagio +25% damage, +20% slow duration without overspending the shared budget."},
        {"conductors_baton", "conductors_baton_a",
         "Leans on Overture: +25% damage, +15% fire rate where the formation does its work."},
        {"resonance_cascade_hero", "resonance_cascade_hero_a",
         "Strengthens Crescendo's damage, reach, and supporting aura."},
        {"barrage_protocol", "barrage_protocol_a",
         "Gives Pulse and Missile +20% damage without overspending the shared budget."},
        {"focused_devastation", "focused_devastation_a",
         "Leans on Sniper: +25% damage, +15% crit chance where the formation does its work."},
        {"resonance_field", "resonance_field_b",
         "Puts +15% fire rate on Pulse, the towers that carry this formation."},
        {"hivemind", "hivemind_a",
         "Gives Drone +25% damage without overspending the shared budget."},
        {"hunter_killer", "hunter_killer_b",
         "Leans on Sniper: +10% fire rate where the formation does its work."},
        {"viral_storm", "viral_storm_b",
         "Puts +1 chain target on Tesla, the towers that carry this formation."},
        {"execution_protocol", "execution_protocol_a",
         "Gives Sniper +25% damage, +15% crit chance without overspending the shared budget."},
        {"convergent_beam", "convergent_beam_a",
         "Leans on Beam: +25% damage, +10% range where the formation does its work."},
        {"perfect_harmony", "perfect_harmony_a",
         "Puts +25% damage, +10% crit chance on Staccato, the towers that carry this formation."},
        {"chaos_engine", "chaos_engine_a",
         "Gives Cacophony +25% damage, +1 chain target without overspending the shared budget."},
        {"disruption_cascade", "disruption_cascade_b",
         "Leans on Disruptor and Tesla: +10% damage where the formation does its work."},
        {"syncopated_storm", "syncopated_storm_a",
         "Puts +20% damage, +1 chain target on Tesla, the towers that carry this formation."},
        {"convergence_beam", "convergence_beam_a",
         "Gives Beam +20% damage without overspending the shared budget."},
        {"extinction_event", "extinction_event_b",
         "Lets all four attacking towers fire more often."},
        {"dead_zone", "dead_zone_b",
         "Puts +15% damage on Sentinel, the towers that carry this formation."},
        {"perpetual_engine", "perpetual_engine_a",
         "Gives Tempo and Nexus +20% range without overspending the shared budget."},
        {"omega_protocol", "omega_protocol_b",
         "Improves every participating tower's fire rate without consuming the entire base budget."},
        {"rapid_overture", "rapid_overture_a",
         "Puts +30% fire rate on Overture, the towers that carry this formation."},
        {"glacial_trap", "glacial_trap_a",
         "Gives Adagio +30% slow duration, +15% damage without overspending the shared budget."},
        {"execution_suite", "execution_suite_a",
         "Leans on Staccato: +20% crit chance, +15% damage where the formation does its work."},
        {"focused_crescendo", "focused_crescendo_a",
         "Puts +25% damage on Crescendo, the towers that carry this formation."},
        {"chaos_detonation", "chaos_detonation_b",
         "Widens Splash coverage without consuming much of the shared budget."},
    };
    auto& t = evolution().recommendations;
    // Sized for the fifty rows, so that loading does not rehash. The table is not cleared first,
    // so entries already present stay.
    t.reserve(50);
    // emplace keeps an existing entry, so running this function again changes nothing. If two rows
    // named the same synergy, the first would win without a message, unlike a repeated path ID,
    // which panics.
    for (const Row& r : rows) t.emplace(r.synergy, EvolutionRecommendation{r.path, r.reason});
}

}  // namespace hw::data
