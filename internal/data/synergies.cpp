/*
 * Holds the synergy table and turns its records into the text lines shown to the player. Start-up
 * fills one shared store through initSynergyDefs, and the look-ups then hand out pointers into
 * that store, so the fill has to come before the first read. SynergyEffectLines takes one record
 * and either picks a fixed text by ComplexID or builds a line per affected tower from the numbers
 * in Effects, asking the tower table for display names. SynergyPlusEffectLine is independent of
 * the store and looks up its own constant table of extra lines by synergy ID.
 */
#include "internal/data/synergies.hpp"

#include <cstdio>
#include <deque>

#include "internal/data/startup.hpp"
#include "internal/data/towers.hpp"

namespace hw::data {

namespace {

// Fixed-point text; printf rounds an exact half to the even digit.
std::string fixed(double v, int decimals) {
    // Room for 63 characters and the terminator. The size passed to snprintf bounds the write, so
    // a longer number would be cut short and not run past the array.
    char buf[64];
    // The star in the format takes the number of decimals from the argument list, which is why
    // decimals must be an int and must come before v.
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    // The conversion to std::string copies the characters, so nothing refers to the local buffer
    // after the return.
    return buf;
}

// For fields stored as a plain fraction: 0.15 becomes "15". Multipliers such as 1.15 go through
// pctStr instead, since here 1.15 would read "115". The percent sign is left to the caller because
// some texts carry on right after it.
std::string fracPct(double f) { return fixed(f * 100, 0); }

// Owner and index of the table together. The list points into records, so the two must live
// equally long and an element of records must not be removed while the list still names it.
struct synergyStore {
    // A deque keeps its elements in place when more are appended at the end. In a vector, growth
    // would move the records and leave the pointers in list dangling.
    std::deque<SynergyDef> records;
    // Borrowed pointers in table order; this is what the public look-ups walk and return.
    std::vector<const SynergyDef*> list;
};

// The single access point to the store, used by the fill and by both look-ups, so they all see the
// same object.
synergyStore& synergies() {
    // Built on the first call, so start-up code may use it without depending on the order in which
    // globals of different source files are constructed. It starts out empty.
    static synergyStore s;
    return s;
}

}  // namespace

// Returns the live list and not a copy. Before initSynergyDefs has run it is empty, and afterwards
// it keeps the order of the rows below.
const std::vector<const SynergyDef*>& SynergyDefs() { return synergies().list; }

// Linear search over the fifty records, returning a pointer the store still owns. Callers must not
// delete it, and it stays usable until the store is destroyed at program end.
const SynergyDef* GetSynergyByID(std::string_view id) {
    // Goes through the list front to back, so if two rows shared an ID the earlier one would be
    // found and the later one could not be reached through this function.
    for (const SynergyDef* d : synergies().list) {
        if (d->ID == id) return d;
    }
    // Covers an unknown ID as well as a call made before the table is filled, so a caller has to
    // check for null before using the result.
    return nullptr;
}

// Fills the store by appending, without clearing it or checking for duplicates, so it must run
// once; a second call would list each synergy twice. It only stores tower IDs as given and looks
// none of them up, so it does not need the tower table to be ready.
void initSynergyDefs() {
    // Designated initializers must follow the declaration order of the struct's fields, and a
    // field left out gets its default. Effects are matched to towers by their own TowerID, not by
    // position in TowerTypes: "prismatic_barrage" names two towers but has an effect for "splash"
    // alone. Multipliers are written as 1.15 for 15 percent more, bonuses such as CritBonus as 0.1
    // for 10 percent. The row order is the order readers of SynergyDefs see.
    const SynergyDef rows[] = {
        {.ID = "thermal_cascade", .Name = "Thermal Cascade", .TowerTypes = {"splash", "slowing"}, .Radius = 150,
         .Effects = {{.TowerID = "splash", .DamageMult = 1.15}, {.TowerID = "slowing", .SlowDurMult = 1.2}},
         .Color = {177, 164, 127, 255}},
        {.ID = "killzone", .Name = "Killzone", .TowerTypes = {"rapid", "slowing"}, .Radius = 140,
         .Effects = {{.TowerID = "rapid", .DamageMult = 1.2}, {.TowerID = "slowing", .SlowDurMult = 1.15}},
         .Color = {177, 227, 127, 255}},
        {.ID = "overwatch", .Name = "Overwatch", .TowerTypes = {"beam", "sniper"}, .Radius = 200,
         .Effects = {{.TowerID = "beam", .RangeMult = 1.1}, {.TowerID = "sniper", .CritBonus = 0.1}},
         .Color = {255, 75, 202, 255}},
        {.ID = "contamination_zone", .Name = "Contamination Zone", .TowerTypes = {"splash", "poison"}, .Radius = 150,
         .Effects = {{.TowerID = "splash", .MiniPoison = true}, {.TowerID = "poison", .DamageMult = 1.15}},
         .Color = {152, 191, 25, 255}},
        {.ID = "barrage_protocol", .Name = "Barrage Protocol", .TowerTypes = {"pulse", "missile"}, .Radius = 160,
         .Effects = {{.TowerID = "pulse", .BarrageMiniMissile = true}, {.TowerID = "missile", .FireRateMult = 1.1}},
         .Color = {0, 227, 217, 255}},
        {.ID = "targeting_matrix", .Name = "Targeting Matrix", .TowerTypes = {"pulse", "sniper"}, .Radius = 180,
         .Effects = {{.TowerID = "pulse", .RangeMult = 1.1}, {.TowerID = "sniper", .CritBonus = 0.1}},
         .Color = {127, 152, 202, 255}},
        {.ID = "corrosion_protocol", .Name = "Corrosion Protocol", .TowerTypes = {"rapid", "poison"}, .Radius = 140,
         .Effects = {{.TowerID = "rapid", .ArmorShredPerHit = 0.5}, {.TowerID = "poison", .DamageMult = 1.1}},
         .Color = {152, 255, 25, 255}},
        {.ID = "fire_control_network", .Name = "Fire Control Network", .TowerTypes = {"missile", "beam"}, .Radius = 180,
         .Effects = {{.TowerID = "missile", .RangeMult = 1.1}, {.TowerID = "beam", .FireRateMult = 1.1}},
         .Color = {127, 150, 217, 255}},
        {.ID = "resonance_field", .Name = "Resonance Field", .TowerTypes = {"pulse", "slowing", "poison"}, .Radius = 130,
         .Effects = {{.TowerID = "pulse", .DamageMult = 1.15}, {.TowerID = "slowing", .SlowDurMult = 1.2}, {.TowerID = "poison", .DamageMult = 1.15}},
         .Color = {50, 236, 186, 255}},
        {.ID = "siege_battery", .Name = "Siege Battery", .TowerTypes = {"splash", "sniper"}, .Radius = 180,
         .Effects = {{.TowerID = "splash", .SplashMult = 1.2}, {.TowerID = "sniper", .DamageMult = 1.1}},
         .Color = {255, 89, 75, 255}},
        {.ID = "air_superiority", .Name = "Air Superiority", .TowerTypes = {"missile", "sniper"}, .Radius = 200,
         .Effects = {{.TowerID = "missile", .DamageMult = 1.15}, {.TowerID = "sniper", .DamageMult = 1.1}},
         .Color = {127, 125, 165, 255}},
        {.ID = "chain_reaction", .Name = "Chain Reaction", .TowerTypes = {"splash", "tesla"}, .Radius = 150,
         .Effects = {{.TowerID = "splash", .SplashChainBounce = true}, {.TowerID = "tesla", .ChainSplash = true}},
         .Color = {187, 164, 127, 255}},
        {.ID = "gravity_trap", .Name = "Gravity Trap", .TowerTypes = {"gravity", "slowing"}, .Radius = 150,
         .Effects = {{.TowerID = "gravity", .ProjectilePushback = 20}, {.TowerID = "slowing", .LeaveFrostField = true}},
         .Color = {125, 125, 255, 255}},
        {.ID = "shattered_defenses", .Name = "Shattered Defenses", .TowerTypes = {"disruptor", "sniper"}, .Radius = 180,
         .Effects = {{.TowerID = "disruptor", .DisruptSplashOnCrit = true}, {.TowerID = "sniper", .CritBonus = 0.1}},
         .Color = {255, 115, 95, 255}},
        {.ID = "amplification_grid", .Name = "Amplification Grid", .TowerTypes = {"beam", "nexus"}, .Radius = 150,
         .Effects = {{.TowerID = "beam", .BeamExtraChain = 1}, {.TowerID = "nexus", .AuraBuffMult = 1.15}},
         .Color = {127, 177, 217, 255}},
        {.ID = "disruption_cascade", .Name = "Disruption Cascade", .TowerTypes = {"disruptor", "tesla", "poison"}, .Radius = 140,
         .Effects = {{.TowerID = "disruptor", .DisruptChainDebuff = true}, {.TowerID = "tesla", .ChainAppliesPoison = true}, {.TowerID = "poison", .DamageMult = 1.1}},
         .Color = {141, 211, 115, 255}},
        {.ID = "signal_amplifier", .Name = "Signal Amplifier", .TowerTypes = {"pulse", "nexus"}, .Radius = 150,
         .Effects = {{.TowerID = "pulse", .DamageMult = 1.1}, {.TowerID = "nexus", .AuraBuffMult = 1.15}},
         .Color = {0, 255, 217, 255}},
        {.ID = "graviton_nexus", .Name = "Graviton Nexus", .TowerTypes = {"gravity", "nexus"}, .Radius = 150,
         .Effects = {{.TowerID = "gravity", .GravitySupercharge = true}, {.TowerID = "nexus", .RangeMult = 1.1}},
         .Color = {75, 152, 217, 255}},
        {.ID = "downbeat_surge", .Name = "Downbeat Surge", .TowerTypes = {"pulse", "tempo"}, .Radius = 150,
         .Effects = {{.TowerID = "pulse", .PulseBonusShot = true}, {.TowerID = "tempo", .PulseRadiusMult = 1.1}},
         .Color = {127, 227, 157, 255}},
        {.ID = "harmonic_precision", .Name = "Harmonic Precision", .TowerTypes = {"sniper", "tempo"}, .Radius = 180,
         .Effects = {{.TowerID = "sniper", .PulseCritWindow = 1.5, .PulseCritBonus = 0.15}, {.TowerID = "tempo", .PulseRadiusMult = 1.1}},
         .Color = {255, 125, 105, 255}},
        {.ID = "syncopated_storm", .Name = "Syncopated Storm", .TowerTypes = {"tesla", "tempo"}, .Radius = 150,
         .Effects = {{.TowerID = "tesla", .PulseChainWindow = 1.5, .PulseChainBonus = 1}, {.TowerID = "tempo", .PulseRadiusMult = 1.1}},
         .Color = {187, 200, 157, 255}},
        {.ID = "tempo_network", .Name = "Tempo Network", .TowerTypes = {"tempo", "nexus"}, .Radius = 150,
         .Effects = {{.TowerID = "tempo", .PulsePropagateNexus = true}, {.TowerID = "nexus", .AuraBuffMult = 1.1}},
         .Color = {127, 227, 120, 255}},
        {.ID = "prismatic_barrage", .Name = "Prismatic Barrage", .TowerTypes = {"splash", "prism"}, .Radius = 130,
         .Effects = {{.TowerID = "splash", .PrismMiniExplosions = 2}},
         .Color = {227, 184, 127, 255}},
        {.ID = "focused_devastation", .Name = "Focused Devastation", .TowerTypes = {"sniper", "prism"}, .Radius = 150,
         .Effects = {{.TowerID = "sniper", .PrismCritBonus = 0.15}},
         .Color = {227, 145, 202, 255}},
        {.ID = "toxic_refraction", .Name = "Toxic Refraction", .TowerTypes = {"poison", "prism"}, .Radius = 130,
         .Effects = {{.TowerID = "poison", .PrismSplashRadius = 30, .PrismPoisonTickMult = 1.25}},
         .Color = {125, 247, 152, 255}},
        {.ID = "frozen_prism", .Name = "Frozen Prism", .TowerTypes = {"slowing", "prism"}, .Radius = 130,
         .Effects = {{.TowerID = "slowing", .PrismSlowBoost = 0.15}, {.TowerID = "prism", .PrismFieldSlow = 0.2}},
         .Color = {150, 220, 255, 255}},
        {.ID = "hivemind", .Name = "Hivemind", .TowerTypes = {"drone", "nexus"}, .Radius = 150,
         .Effects = {{.TowerID = "drone", .DroneDamageBuff = true}, {.TowerID = "nexus", .DroneAuraRangeBonus = 0.05}},
         .Color = {50, 237, 180, 255}},
        {.ID = "hunter_killer", .Name = "Hunter-Killer", .TowerTypes = {"drone", "sniper"}, .Radius = 180,
         .Effects = {{.TowerID = "drone", .DroneSpottedMult = 1.25}, {.TowerID = "sniper", .DroneInstantRetarget = true}},
         .Color = {177, 135, 165, 255}},
        {.ID = "viral_storm", .Name = "Viral Storm", .TowerTypes = {"drone", "tesla"}, .Radius = 150,
         .Effects = {{.TowerID = "drone", .DroneChainChance = 0.2, .DroneChainDamageMult = 0.5}, {.TowerID = "tesla", .DroneExtraChainHops = 1}},
         .Color = {110, 210, 217, 255}},
        {.ID = "cryogenic_lock", .Name = "Cryogenic Lock", .TowerTypes = {"sentinel", "slowing"}, .Radius = 150,
         .Effects = {{.TowerID = "sentinel", .SentinelPinExtend = 0.5}, {.TowerID = "slowing", .SlowDurMult = 1.2}},
         .Color = {160, 215, 255, 255}},
        {.ID = "execution_protocol", .Name = "Execution Protocol", .TowerTypes = {"sniper", "sentinel"}, .Radius = 180,
         .Effects = {{.TowerID = "sniper", .SentinelPinVulnMult = 0.25}, {.TowerID = "sentinel", .SentinelArcBonus = 0.26}},
         .Color = {237, 140, 202, 255}},
        {.ID = "convergent_beam", .Name = "Convergent Beam", .TowerTypes = {"beam", "sentinel"}, .Radius = 160,
         .Effects = {{.TowerID = "beam", .DamageMult = 1.15}, {.TowerID = "sentinel", .SentinelArcBonus = 0.17}},
         .Color = {237, 165, 255, 255}},
        {.ID = "orbital_strike", .Name = "Orbital Strike", .TowerTypes = {"missile", "gravity"}, .Radius = 160,
         .Effects = {{.TowerID = "missile", .DamageMult = 1.15}, {.TowerID = "gravity", .RangeMult = 1.1}},
         .Color = {75, 125, 217, 255}},
        {.ID = "suppression_barrage", .Name = "Suppression Barrage", .TowerTypes = {"rapid", "disruptor"}, .Radius = 150,
         .Effects = {{.TowerID = "rapid", .FireRateMult = 1.1}, {.TowerID = "disruptor", .DamageMult = 1.15}},
         .Color = {255, 217, 20, 255}},
        {.ID = "shrapnel_storm", .Name = "Shrapnel Storm", .TowerTypes = {"splash", "missile"}, .Radius = 160,
         .Effects = {{.TowerID = "splash", .SplashMult = 1.15}, {.TowerID = "missile", .SplashMult = 1.2}},
         .Color = {127, 164, 90, 255}},
        {.ID = "convergence_beam", .Name = "Convergence Beam", .TowerTypes = {"beam", "sentinel", "slowing", "disruptor"}, .Radius = 180,
         .Effects = {{.TowerID = "beam", .DamageMult = 1.1}, {.TowerID = "sentinel", .DamageMult = 1.1}, {.TowerID = "slowing", .SlowDurMult = 1.1}, {.TowerID = "disruptor", .DamageMult = 1.1}},
         .Color = {207, 177, 201, 255}, .RequiredModes = {"", "", "freeze_ray"}, .IsComplex = true, .ComplexID = "convergence_beam"},
        {.ID = "extinction_event", .Name = "Extinction Event", .TowerTypes = {"tesla", "splash", "missile", "pulse"}, .Radius = 160,
         .Effects = {{.TowerID = "tesla", .DamageMult = 1.1}, {.TowerID = "splash", .DamageMult = 1.1}, {.TowerID = "missile", .DamageMult = 1.1}, {.TowerID = "pulse", .DamageMult = 1.1}},
         .Color = {93, 195, 172, 255}, .IsComplex = true, .ComplexID = "extinction_event"},
        {.ID = "dead_zone", .Name = "Dead Zone", .TowerTypes = {"gravity", "slowing", "poison", "sentinel"}, .Radius = 160,
         .Effects = {{.TowerID = "gravity", .RangeMult = 1.1}, {.TowerID = "slowing", .SlowDurMult = 1.15}, {.TowerID = "poison", .DamageMult = 1.1}, {.TowerID = "sentinel", .SentinelPinExtend = 0.3}},
         .Color = {130, 183, 203, 255}, .IsComplex = true, .ComplexID = "dead_zone"},
        {.ID = "perpetual_engine", .Name = "Perpetual Engine", .TowerTypes = {"tempo", "nexus", "prism", "drone"}, .Radius = 160,
         .Effects = {{.TowerID = "tempo", .RangeMult = 1.1}, {.TowerID = "nexus", .AuraBuffMult = 1.1}, {.TowerID = "prism", .RangeMult = 1.1}, {.TowerID = "drone", .DamageMult = 1.1}},
         .Color = {138, 228, 168, 255}, .IsComplex = true, .ComplexID = "perpetual_engine"},
        {.ID = "conductors_baton", .Name = "Conductor's Baton", .TowerTypes = {"hero_overture", "tempo"}, .Radius = 160,
         .Effects = {{.TowerID = "hero_overture", .FireRateMult = 1.15}, {.TowerID = "tempo", .PulseRadiusMult = 1.1}},
         .Color = {255, 130, 60, 255}},
        {.ID = "frozen_symphony", .Name = "Frozen Symphony", .TowerTypes = {"hero_adagio", "slowing"}, .Radius = 150,
         .Effects = {{.TowerID = "hero_adagio", .DamageMult = 1.15}, {.TowerID = "slowing", .SlowDurMult = 1.2}},
         .Color = {80, 190, 255, 255}},
        {.ID = "perfect_harmony", .Name = "Perfect Harmony", .TowerTypes = {"hero_staccato", "sniper"}, .Radius = 200,
         .Effects = {{.TowerID = "hero_staccato", .CritBonus = 0.1}, {.TowerID = "sniper", .CritBonus = 0.1}},
         .Color = {255, 135, 105, 255}},
        {.ID = "resonance_cascade_hero", .Name = "Resonance Cascade", .TowerTypes = {"hero_crescendo", "nexus"}, .Radius = 150,
         .Effects = {{.TowerID = "hero_crescendo", .RangeMult = 1.15}, {.TowerID = "nexus", .AuraBuffMult = 1.15}},
         .Color = {90, 177, 217, 255}},
        {.ID = "chaos_engine", .Name = "Chaos Engine", .TowerTypes = {"hero_cacophony", "tesla"}, .Radius = 150,
         .Effects = {{.TowerID = "hero_cacophony", .DamageMult = 1.15}, {.TowerID = "tesla", .ChainCountBonus = 1}},
         .Color = {187, 150, 227, 255}},
        {.ID = "rapid_overture", .Name = "Rapid Overture", .TowerTypes = {"hero_overture", "rapid"}, .Radius = 150,
         .Effects = {{.TowerID = "hero_overture", .DamageMult = 1.1}, {.TowerID = "rapid", .FireRateMult = 1.15}},
         .Color = {255, 157, 30, 255}},
        {.ID = "glacial_trap", .Name = "Glacial Trap", .TowerTypes = {"hero_adagio", "gravity"}, .Radius = 150,
         .Effects = {{.TowerID = "hero_adagio", .SlowDurMult = 1.2}, {.TowerID = "gravity", .DamageMult = 1.15}},
         .Color = {105, 115, 255, 255}},
        {.ID = "execution_suite", .Name = "Execution Suite", .TowerTypes = {"hero_staccato", "disruptor"}, .Radius = 180,
         .Effects = {{.TowerID = "hero_staccato", .DamageMult = 1.15}, {.TowerID = "disruptor", .RangeMult = 1.1}},
         .Color = {255, 200, 50, 255}},
        {.ID = "focused_crescendo", .Name = "Focused Crescendo", .TowerTypes = {"hero_crescendo", "beam"}, .Radius = 150,
         .Effects = {{.TowerID = "hero_crescendo", .DamageMult = 1.1}, {.TowerID = "beam", .DamageMult = 1.15}},
         .Color = {217, 100, 255, 255}},
        {.ID = "chaos_detonation", .Name = "Chaos Detonation", .TowerTypes = {"hero_cacophony", "splash"}, .Radius = 150,
         .Effects = {{.TowerID = "hero_cacophony", .SplashMult = 1.15}, {.TowerID = "splash", .DamageMult = 1.1}},
         .Color = {255, 114, 100, 255}},
        {.ID = "omega_protocol", .Name = "Omega Protocol", .TowerTypes = {"pulse", "splash", "beam", "rapid", "missile", "slowing", "poison", "sniper", "tesla", "disruptor", "gravity", "drone", "prism", "sentinel", "nexus", "tempo"}, .Radius = 220,
         .Effects = {},
         .Color = {154, 188, 164, 255}, .IsComplex = true, .ComplexID = "omega_protocol"},
    };
    // Bound by reference on purpose: a plain auto would copy the store, and the rows would be
    // added to a copy that vanishes at the end of the function.
    auto& s = synergies();
    // Sized from the array itself, so adding a row needs no count to be updated. It only saves
    // reallocations of the pointer list; the stability of the records comes from the deque.
    s.list.reserve(std::size(rows));
    // The rows array is local and ends with this function, so each row is copied into the deque
    // first and the list takes the address of that copy. Pointing at r would leave dangling
    // pointers.
    for (const SynergyDef& r : rows) s.list.push_back(&s.records.emplace_back(r));
}

// Turns a multiplier into the percentage above 1. For 1.15 the difference times 100 lands a hair
// below 15 in binary floating point, and rounding gives "15%" where cutting off would give "14%".
// No plus sign is added, so the callers here write it themselves. Unlike fixed and fracPct it
// stands outside the unnamed namespace and can be linked from other source files.
std::string pctStr(double m) { return fixed((m - 1) * 100, 0) + "%"; }

// Builds fresh strings on each call and keeps no cache, so the result always follows the record
// passed in and the current tower names. For records that aren't complex, the tower table must be
// filled before this is called, or no line survives the look-up below.
std::vector<std::string> SynergyEffectLines(const SynergyDef& def) {
    // Complex synergies have rules that single effect fields can't express, so they get
    // hand-written lines. This branch returns in every case and never reads Effects; a number
    // changed in Effects therefore doesn't change the text of a complex synergy.
    if (def.IsComplex) {
        // The choice is made on ComplexID, not on ID, though the rows above give both the same
        // text. The numbers in these lines are literals that nothing here computes, so a change to
        // the rule they describe needs a matching edit.
        if (def.ComplexID == "dead_zone") {
            return {"Creates attrition zone at tower centroid", "Progressive slow: +5%/sec in zone (max 90%)",
                    "Escalating poison: DPS grows with time in zone", "Blocks shield regeneration"};
        }
        // The 16 in the text equals the number of entries in this row's TowerTypes, and it is
        // typed by hand, so adding a tower type to the row means changing the text too. The row's
        // Effects are empty, which leaves this branch as its only source of lines.
        if (def.ComplexID == "omega_protocol") {
            return {"ALL 16 towers within range required", "+25% ultimate charge rate for all towers"};
        }
        // Easily confused with "convergent_beam", a plain two-tower synergy that isn't complex and
        // gets its lines from the loop further down.
        if (def.ComplexID == "convergence_beam") {
            return {"2+ beams on same target: strip shields and armor", "Convergence Burn: 2% max HP/sec per beam",
                    "Requires Cryo Star in Freeze Ray mode"};
        }
        // This row does carry a DamageMult for each of its four towers, but the lines shown are
        // only the ones written here.
        if (def.ComplexID == "extinction_event") {
            return {"Every 8s: detonate enemies in combined range", "Chain explosions: killed enemies explode nearby",
                    "Up to 5 chain depth per detonation cycle"};
        }
        if (def.ComplexID == "perpetual_engine") {
            return {"Tempo pulses grant +5 bonus currency", "Drone kills heal 1 life"};
        }
        // A complex record whose ComplexID has no text above yields an empty list and not an
        // error, so a new complex synergy needs its own case before it shows any lines.
        return {};
    }
    // Receives at most one line per effect, in the order of Effects. With no effects, or none that
    // print, it is returned empty.
    std::vector<std::string> lines;
    // Each entry stands alone: two entries with the same TowerID would give two lines, not one
    // merged line.
    for (const SynergyEffect& e : def.Effects) {
        // The record holds only the tower's ID; the name the player reads comes from the tower
        // table at this moment.
        const TowerDef* t = GetTower(e.TowerID);
        // An ID with no tower record drops this entry silently and the remaining effects are still
        // listed.
        if (!t) continue;
        // Collects the phrases of one tower. It is created anew for each effect, so nothing
        // carries over from the tower before.
        std::vector<std::string> p;
        // For pixel and degree values, which are shown without decimals: 20 becomes "20".
        auto num = [](double v) { return fixed(v, 0); };
        // For whole-number fields such as chain counts, which need no rounding.
        auto i64 = [](int64_t v) { return std::to_string(v); };
        // From here on, each field that is set adds one phrase, and the order of these tests is
        // the order of phrases in the line. Zero counts as unset, also for multipliers. A
        // multiplier of exactly 1 would pass the test and print "Damage +0%", so a neutral value
        // has to stay 0.
        if (e.DamageMult > 0) p.push_back("Damage +" + pctStr(e.DamageMult));
        if (e.RangeMult > 0) p.push_back("Range +" + pctStr(e.RangeMult));
        if (e.FireRateMult > 0) p.push_back("Fire Rate +" + pctStr(e.FireRateMult));
        if (e.SlowDurMult > 0) p.push_back("Slow Duration +" + pctStr(e.SlowDurMult));
        if (e.SplashMult > 0) p.push_back("Splash +" + pctStr(e.SplashMult));
        // CritBonus is a fraction, not a multiplier, hence fracPct and the percent sign added by
        // hand: 0.1 gives "Crit +10%". Passing it to pctStr would give -90%.
        if (e.CritBonus > 0) p.push_back("Crit +" + fracPct(e.CritBonus) + "%");
        // One decimal is needed here. The 0.5 of "corrosion_protocol" prints as "0.5", while with
        // no decimals the half would round to the even digit and show "0".
        if (e.ArmorShredPerHit > 0) p.push_back("Armor Shred +" + fixed(e.ArmorShredPerHit, 1) + "/hit");
        // Flags have no number to show, so their phrases are complete literals and appear only
        // when the flag is true.
        if (e.MiniPoison) p.push_back("Applies mini-poison on splash");
        if (e.CanTargetGround) p.push_back("Can target ground");
        if (e.CanTargetFlying) p.push_back("Can target flying");
        if (e.ChainCountBonus > 0) p.push_back("+" + i64(e.ChainCountBonus) + " chain targets");
        if (e.ChainSplash) p.push_back("Chains trigger mini-explosions");
        if (e.SplashChainBounce) p.push_back("Splash gains chain bounce");
        if (e.LeaveFrostField) p.push_back("Leaves frost field on impact");
        // An absolute distance, not a percentage: the 20 of "gravity_trap" reads "Pushback 20px".
        if (e.ProjectilePushback > 0) p.push_back("Pushback " + num(e.ProjectilePushback) + "px");
        if (e.DisruptSplashOnCrit) p.push_back("Crits splash disruption debuff");
        if (e.DisruptChainDebuff) p.push_back("Chains debuff to nearby target");
        if (e.BeamExtraChain > 0) p.push_back("+" + i64(e.BeamExtraChain) + " beam chain");
        // Stored as a multiplier, so 1.15 reads "Aura +15% effective".
        if (e.AuraBuffMult > 0) p.push_back("Aura +" + pctStr(e.AuraBuffMult) + " effective");
        if (e.ChainAppliesPoison) p.push_back("Chains apply mini-poison");
        if (e.GravitySupercharge) p.push_back("Supercharged through aura");
        if (e.PulseRadiusMult > 0) p.push_back("Pulse radius +" + pctStr(e.PulseRadiusMult));
        if (e.PulseBonusShot) p.push_back("Fires bonus shot on pulse");
        // A separate field from CritBonus, with its own wording, so a tower with both set would
        // show two crit phrases. The 0.15 of "harmonic_precision" reads "Crit +15% after pulse".
        if (e.PulseCritBonus > 0) p.push_back("Crit +" + fracPct(e.PulseCritBonus) + "% after pulse");
        if (e.PulseChainBonus > 0) p.push_back("+" + i64(e.PulseChainBonus) + " chain after pulse");
        if (e.PulsePropagateNexus) p.push_back("Pulses propagate through Nexus");
        if (e.PrismMiniExplosions > 0) p.push_back("+" + i64(e.PrismMiniExplosions) + " mini-explosions through Prism");
        if (e.PrismCritBonus > 0) p.push_back("Crit +" + fracPct(e.PrismCritBonus) + "% through Prism");
        if (e.PrismExtraPierce > 0) p.push_back("+" + i64(e.PrismExtraPierce) + " pierce through Prism");
        if (e.PrismSplashRadius > 0) p.push_back("+" + num(e.PrismSplashRadius) + "px splash through Prism");
        if (e.PrismSlowBoost > 0) p.push_back("+" + fracPct(e.PrismSlowBoost) + "% slow through Prism");
        if (e.PrismFieldSlow > 0) p.push_back("Field slows enemies " + fracPct(e.PrismFieldSlow) + "%");
        if (e.SentinelPinVulnMult > 0) p.push_back("+" + fracPct(e.SentinelPinVulnMult) + "% damage vs pinned");
        // Seconds with one decimal, since the table uses values below one: 0.5 and 0.3 would both
        // round to "0" without it.
        if (e.SentinelPinExtend > 0) p.push_back("+" + fixed(e.SentinelPinExtend, 1) + "s pin duration");
        // Degrees from the same rounded pi the tooltip has always used.
        if (e.SentinelArcBonus > 0) p.push_back("+" + num(e.SentinelArcBonus * 180 / 3.14159) + "\u00b0 arc width");
        if (e.DroneDamageBuff) p.push_back("Nexus aura buffs drone damage");
        // A fraction per drone: 0.05 reads "+5% range per active drone". The text gives the amount
        // for one drone and no total.
        if (e.DroneAuraRangeBonus > 0) p.push_back("+" + fracPct(e.DroneAuraRangeBonus) + "% range per active drone");
        // A multiplier again, so 1.25 becomes "+25%" inside the brackets.
        if (e.DroneSpottedMult > 0) {
            p.push_back("Attacks apply Spotted (+" + pctStr(e.DroneSpottedMult) + " next Sniper hit)");
        }
        if (e.DroneInstantRetarget) p.push_back("Kills trigger instant drone retarget");
        // Written without a plus sign because it is a chance and not an increase: 0.2 reads "20%
        // mini-bolt chain".
        if (e.DroneChainChance > 0) p.push_back(fracPct(e.DroneChainChance) + "% mini-bolt chain");
        if (e.DroneExtraChainHops > 0) p.push_back("+" + i64(e.DroneExtraChainHops) + " chain hop on drone targets");
        // The count of five is part of the literal, and the "barrage_protocol" line in
        // SynergyPlusEffectLine quotes it as well, so the two texts must change together.
        if (e.BarrageMiniMissile) p.push_back("Every 5th shot queues a homing mini-missile (prefers flying)");
        // Without this, an effect whose set fields have no phrase here would leave a bare tower
        // name and colon on the tooltip.
        if (p.empty()) continue;
        std::string line = t->Name + ": ";
        for (size_t i = 0; i < p.size(); ++i) {
            // The separator goes in front of every phrase but the first, so the line has no
            // trailing comma. DamageMult 1.15 with RangeMult 1.1 would read "Damage +15%, Range
            // +10%" after the tower name.
            if (i) line += ", ";
            line += p[i];
        }
        // Moving hands over the text without copying it; line isn't used again before the loop
        // body ends.
        lines.push_back(std::move(line));
    }
    return lines;
}

// Works on the ID alone, without checking that such a synergy exists in the store, so it can be
// called before initSynergyDefs. Whether the extra effect applies at the moment is for the caller
// to decide.
std::string SynergyPlusEffectLine(std::string_view synergy) {
    // Both views refer to string literals, which last as long as the program, so the rows own
    // nothing and can be built at compile time.
    struct Row {
        std::string_view id, line;
    };
    // Keyed by the synergy's ID, so renaming an ID in the main table needs the same change here.
    // Some lines repeat a base number from that table: "harmonic_precision" quotes +15% from
    // PulseCritBonus 0.15, "syncopated_storm" +1 from PulseChainBonus 1 and "prismatic_barrage" +2
    // from PrismMiniExplosions 2. Changing one of those values makes the quoted number stale
    // unless it is edited too.
    static constexpr Row rows[] = {
        {"air_superiority", "[+] +30% damage vs flying on both Missile and Sniper"},
        {"amplification_grid", "[+] Beam ramps 25% faster when Nexus-buffed"},
        {"barrage_protocol", "[+] Mini-missile fires every 3rd shot instead of 5th"},
        {"chain_reaction", "[+] Chain lightning prefers enemies recently hit by splash"},
        {"chaos_engine", "[+] Chaos effects spread via Tesla chain arcs"},
        {"conductors_baton", "[+] Combo counter doesn't reset on target switch during beats"},
        {"contamination_zone", "[+] Splash poison spreads to 2 nearby enemies on kill"},
        {"convergence_beam", "[+] Convergence Burn damage +25%"},
        {"convergent_beam", "[+] Beam deals +50% damage near Sentinel towers"},
        {"corrosion_protocol", "[+] Double armor shred rate on Rapid"},
        {"cryogenic_lock", "[+] Pinned enemies frozen solid (0% speed) for pin duration"},
        {"dead_zone", "[+] Enemies in zone take 5% max HP/sec environmental damage"},
        {"disruption_cascade", "[+] Chain lightning also applies vulnerability to each arc target"},
        {"downbeat_surge", "[+] Bonus shot fires twice (2 free shots per pulse)"},
        {"execution_protocol", "[+] Sniper hits on pinned enemies deal 2x damage"},
        {"extinction_event", "[+] Kill chains grant stacking +10% damage buff to nearby towers"},
        {"fire_control_network", "[+] Both towers gain +15% damage"},
        {"focused_devastation", "[+] Sniper deals +30% to Prism-illuminated enemies"},
        {"frozen_prism", "[+] Prism field slow stacks with tower slow (up to 85%)"},
        {"frozen_symphony", "[+] Enemies killed while frozen shatter, dealing 30% HP as AoE"},
        {"graviton_nexus", "[+] Gravity pull strength +30%"},
        {"gravity_trap", "[+] Enemies in gravity field are rooted (cannot move) for 0.5s"},
        {"harmonic_precision", "[+] +25% crit instead of +15% after pulse"},
        {"hivemind", "[+] Drone target death transfers +20% damage to nearest drone for 3s"},
        {"hunter_killer", "[+] Drone-marked enemies take guaranteed crits from Sniper"},
        {"killzone", "[+] Rapid +3% damage per consecutive hit on slowed enemy (max +30%)"},
        {"omega_protocol", "[+] +5% all stats per unique active synergy"},
        {"orbital_strike", "[+] Missiles in gravity field +50% damage, gravity pull +20% for 1s"},
        {"overwatch", "[+] Beam target takes +20% sniper damage; sniper kill retargets beam"},
        {"perfect_harmony", "[+] Staccato and Sniper share crit chains (crit extends to ally)"},
        {"perpetual_engine", "[+] +1 currency/sec passive; 15% chance per beat to refund last upgrade"},
        {"prismatic_barrage", "[+] +4 mini-explosions instead of +2 through Prism"},
        {"resonance_cascade_hero", "[+] Crescendo pulse buffs become permanent until next pulse"},
        {"resonance_field", "[+] Pulse destabilizes enemies that are slowed AND poisoned (2x poison)"},
        {"shattered_defenses", "[+] Disrupted enemies take +25% damage from all sources"},
        {"shrapnel_storm", "[+] Missile explosions scatter shrapnel (3 fragments, 20% damage)"},
        {"siege_battery", "[+] Sniper kills in splash range trigger bonus mini-explosion"},
        {"signal_amplifier", "[+] Nexus buff range extends +15% per Pulse tower in range"},
        {"suppression_barrage", "[+] Rapid fire stacks disrupt debuff (up to 3x)"},
        {"syncopated_storm", "[+] +2 chain targets instead of +1 after pulse"},
        {"targeting_matrix", "[+] Pulse hits paint targets; sniper ignores armor on painted enemies"},
        {"tempo_network", "[+] Tempo beats briefly double the Nexus buff"},
        {"thermal_cascade", "[+] Splash hits leave burning ground (3s, 5 DPS)"},
        {"toxic_refraction", "[+] Poison AoE on death in Prism field (30px, 3s)"},
        {"viral_storm", "[+] Drone attachment arcs lightning to 3 nearby enemies"},
    };
    // Compares row by row, so the result doesn't depend on the rows being sorted; with a repeated
    // ID the first row would win.
    for (const Row& r : rows) {
        // The explicit std::string is required because a string_view doesn't convert to one
        // implicitly. The caller gets its own copy.
        if (r.id == synergy) return std::string(r.line);
    }
    // Empty text stands for no extra line, which is also what a synergy without a row gets, such
    // as "rapid_overture". Callers can test for empty and skip the line.
    return "";
}

}  // namespace hw::data
