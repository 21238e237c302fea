/*
 * Rolls anomalies onto map nodes and turns their intensity into player text, level hazards and
 * ARIA ability changes. AssignAnomalies passes a chance function and a picker to rollOntoNodes,
 * and each pick stores an ID with an intensity scaled by act. The effect functions later take that
 * intensity and bound it where they use it. AnomalyDetail repeats some of their formulas, so text
 * and effect must change together. Results depend on the order of random draws, so reordering them
 * changes what a seed produces.
 */
#include "internal/rogue/anomalies.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "internal/core/format.hpp"
#include "internal/core/numconv.hpp"
#include "internal/rogue/node_mods.hpp"

namespace hw::rogue {

namespace {

// IDs are repeated as plain text in factors and AnomalyDetail, so a rename has to reach both.
constexpr std::array<Anomaly, 6> anomalies{{
    {"credit_siphon", "Credit Siphon", "SIPHON", "Each wave start, unspent credits are taxed.", AnomalyFamily::Economy,
     0, 1.0, 0.05, 0.12},
    {"surge_pricing", "Surge Pricing", "SURGE", "Towers cost more while a wave is active. Place between waves.",
     AnomalyFamily::Economy, 0, 1.0, 0.2, 0.4},
    {"salvage_tariff", "Salvage Tariff", "TARIFF", "Sell refunds are reduced, but combat reward is increased.",
     AnomalyFamily::Economy, 1, 0.8, 0.3, 0.5},
    {"cooldown_debt", "Cooldown Debt", "DEBT", "ARIA cooldowns are longer. Quick wave clears refund some debt.",
     AnomalyFamily::ARIA, 0, 1.0, 0.2, 0.45},
    {"manual_override", "Manual Override", "OVERRIDE",
     "One ARIA ability is empowered; the others run longer cooldowns.", AnomalyFamily::ARIA, 1, 0.75, 0.4, 0.7},
    {"emp_lattice", "EMP Lattice", "EMP", "The battlefield contains EMP fields that disable towers inside them.",
     AnomalyFamily::Battlefield, 1, 0.9, 0.18, 0.36},
}};

// Indexed by the numeric ArchetypeID, so the rows must keep the order of that enum. Empty entries
// pad a row to four.
constexpr std::array<archetypeFactors, 5> factors{{
    {{{"surge_pricing", 1.6}, {"credit_siphon", 1.3}, {"manual_override", 0.7}, {}}},
    {{{"salvage_tariff", 1.4}, {"manual_override", 1.3}, {"surge_pricing", 0.7}, {"emp_lattice", 0.7}}},
    {{{"cooldown_debt", 1.6}, {"surge_pricing", 0.8}, {}, {}}},
    {{{"credit_siphon", 1.5}, {"salvage_tariff", 1.2}, {"cooldown_debt", 0.7}, {}}},
    {{{"manual_override", 1.6}, {"cooldown_debt", 1.2}, {"salvage_tariff", 0.6}, {"emp_lattice", 1.4}}},
}};

double clampTo(double x, double lo, double hi) { return std::clamp(x, lo, hi); }

// A negative act counts as 0. In act 1 a combat node has a 0.25 chance and an elite 0.40; a boss
// has none in act 0 and is certain to have one afterwards.
double anomalyChance(const Node& n) {
    static constexpr double combat[4] = {0.15, 0.25, 0.40, 0.55};
    int64_t a = std::max<int64_t>(n.Act, 0);
    switch (n.Type) {
        case NodeType::COMBAT: return combat[clampAct(a)];
        case NodeType::ELITE: return combat[clampAct(a)] + 0.15;
        case NodeType::BOSS: return a == 0 ? 0 : 1;
        default: return 0;
    }
}

}  // namespace

// The result points into the static table, so it stays valid and is not the caller's to free. An
// unknown ID gives null.
const Anomaly* FindAnomaly(std::string_view id) {
    for (const auto& a : anomalies)
        if (a.ID == id) return &a;
    return nullptr;
}

std::optional<AnomalyInstance> pickAnomaly(data::RandomSource& rng, int64_t act, NodeType type, ArchetypeID archetype) {
    // An archetype outside the table gets no factors, which avoids indexing past the array.
    const archetypeFactors* f =
        int64_t(archetype) >= 0 && int64_t(archetype) < archetypeCount ? &factors[size_t(archetype)] : nullptr;
    int64_t i = pickFromTable(anomalies, rng, act, type, f);
    if (i < 0) return std::nullopt;
    const Anomaly& d = anomalies[size_t(i)];
    double a = double(clampAct(act));
    // Intensity runs in a straight line from the low bound in act 0 to the high bound in act 3.
    // Manual Override, with 0.4 to 0.7, gets 0.5 in act 1.
    return AnomalyInstance{std::string(d.ID), d.IntensityLow + (d.IntensityHigh - d.IntensityLow) * (a / 3)};
}

void AssignAnomalies(NodeMap* m, data::RandomSource* rng, ArchetypeID archetype) {
    if (!m || !rng) return;
    // The picker draws from the same generator that is passed for the roll, so both share one
    // sequence.
    rollOntoNodes(
        *m, *rng, anomalyChance, [&](const Node& n) { return pickAnomaly(*rng, n.Act, n.Type, archetype); },
        &Node::Anomalies);
}

double SalvageTariffRefundMult(std::string_view, double x) { return std::max(0.1, 1 - clampTo(x, 0, 0.9)); }

// Ranges from 2 to 7 fields: 0.18 gives 0.9, rounded to 1, plus 2, so 3.
int64_t EMPLatticeHazardCount(std::string_view, double x) { return RoundToInt(5 * clampTo(x, 0, 1)) + 2; }

std::string AnomalyDetail(std::string_view id, double x) {
    if (id == "credit_siphon")
        return Sprintf("Each wave start taxes %.0f%% of credits above %d.", 100 * clampTo(x, 0, 0.95), 250);
    if (id == "surge_pricing") return Sprintf("Towers cost +%.0f%% while enemies are active.", 100 * clampTo(x, 0, 2));
    if (id == "salvage_tariff")
        return Sprintf("Sell refunds are %.0f%% of normal; combat income +%.0f%%.",
                       100 * SalvageTariffRefundMult(id, x), 100 * 0.5 * clampTo(x, 0, 1));
    if (id == "cooldown_debt")
        return Sprintf("ARIA cooldowns +%.0f%%. Clear waves within %.0fs to refund %.0fs.", 100 * clampTo(x, 0, 2),
                       20.0, 3 + 5 * clampTo(x, 0, 1));
    if (id == "manual_override")
        return Sprintf("One ARIA ability gains +%.0f%% power; others take +%.0f%% cooldown.", 100 * clampTo(x, 0, 2),
                       100 * 0.5 * clampTo(x, 0, 2));
    if (id == "emp_lattice")
        return Sprintf("%d EMP fields disable towers inside a %.0fpx radius.", EMPLatticeHazardCount(id, x),
                       92 + 70 * clampTo(x, 0, 1));
    // The six IDs in the table all have a branch above, so this serves an anomaly added without
    // one.
    if (const Anomaly* a = FindAnomaly(id)) return std::string(a->Description);
    return "Unknown encounter anomaly.";
}

int64_t manualOverrideSeed(int64_t runSeed, int64_t nodeID) {
    // Unsigned arithmetic wraps on large seeds, where signed overflow would be undefined.
    return int64_t(uint64_t(runSeed) + uint64_t(nodeID) * 7919u + 334462u);
}

void ApplyEMPLatticeHazards(data::LevelDef* level, std::string_view id, data::RandomSource* rng, double x) {
    if (!level || !rng) return;
    struct point {
        double x, y;
    };
    std::vector<point> cands;
    for (const auto& path : level->Paths) {
        const auto& p = path.Points;
        if (p.size() < 2) continue;
        // Never the first or the last segment of a route.
        for (size_t k = 1; k + 2 < p.size(); ++k)
            cands.push_back({(p[k].X + p[k + 1].X) / 2, (p[k].Y + p[k + 1].Y) / 2});
    }
    // Routes with fewer than four points offer no middle segment. The fixed point keeps the list
    // non-empty, so Intn below has something to choose from.
    if (cands.empty()) cands.push_back({1100, 565});
    const double r = 92 + 70 * clampTo(x, 0, 1);
    const int64_t count = EMPLatticeHazardCount(id, x);
    for (int64_t i = 0; i < count; ++i) {
        const point c = cands[size_t(rng->Intn(int64_t(cands.size())))];
        // Separate statements fix the order of the draws: candidate, then x offset, then y offset.
        // Candidates are not removed, so fields may share one.
        double u = rng->Float64();
        double v = rng->Float64();
        data::Hazard h;
        h.Type = data::HazardType::EMPZone;
        // Shifts the centre by up to 0.45 of the radius on each axis, then keeps the whole circle
        // within 350 to 1850 across and 100 to 1030 down. The radius is at most 162, so the clamp
        // bounds cannot cross.
        h.X = std::clamp(c.x + (2 * u - 1) * r * 0.45, 350 + r, 1850 - r);
        h.Y = std::clamp(c.y + (2 * v - 1) * r * 0.45, 100 + r, 1030 - r);
        h.Radius = r;
        level->Hazards.push_back(h);
    }
}

namespace {

// Decides both who can be chosen and who pays the longer cooldown, so types 0 and 4 are left
// untouched by the override.
bool overridable(const RogueARIAAbility& a) { return a.Type != 0 && a.Type != 4; }

}  // namespace

// Returns an index into the full span, or -1 when nothing qualifies. A new generator is seeded
// from run and node on each call, so the same abilities in the same order give the same answer.
int64_t ManualOverrideAbilityIndex(std::span<const RogueARIAAbility> abilities, int64_t runSeed, int64_t nodeID) {
    std::vector<int64_t> cands;
    for (size_t i = 0; i < abilities.size(); ++i)
        if (overridable(abilities[i])) cands.push_back(int64_t(i));
    if (cands.empty()) return -1;
    auto rng = data::newSimulationRandom(manualOverrideSeed(runSeed, nodeID));
    return cands[size_t(rng->Intn(int64_t(cands.size())))];
}

void scaleARIAAbilityPower(RogueARIAAbility& a, double f) {
    for (double* v : {&a.Damage, &a.Radius, &a.Duration, &a.SlowDur, &a.BurnDPS, &a.BurnDur, &a.BuffDamage, &a.BuffRate,
                      &a.BuffRange, &a.StunDur, &a.BonusDmgPct})
        if (*v > 0) *v *= f;
    // Slow has tighter limits than the other fields: its factor stops at 1.5 and the result at
    // 0.95. A slow of 0.7 with factor 2 would be 1.05 and becomes 0.95.
    if (a.SlowAmount > 0) a.SlowAmount = std::min(a.SlowAmount * std::min(f, 1.5), 0.95);
}

// Changes the abilities in place, so a second call on the same span compounds the effect. With
// intensity 0.4 the chosen ability gets 1.4 times the power and 0.9 of its cooldown, while the
// others wait 1.2 times as long. If none qualifies, nothing changes and the index is -1.
std::pair<int64_t, std::string> ApplyManualOverride(std::span<RogueARIAAbility> abilities, int64_t runSeed,
                                                    int64_t nodeID, std::string_view, double x) {
    int64_t chosen = ManualOverrideAbilityIndex(abilities, runSeed, nodeID);
    if (chosen < 0 || uint64_t(chosen) >= abilities.size()) return {-1, {}};
    const double p = clampTo(x, 0, 2);
    // The floor of 0.65 is reached at an intensity of 1.4, while power keeps growing up to 2.
    const double chosenCooldown = std::max(0.65, 1 - 0.25 * x);
    for (size_t i = 0; i < abilities.size(); ++i) {
        RogueARIAAbility& a = abilities[i];
        if (!overridable(a)) continue;
        if (int64_t(i) == chosen) {
            scaleARIAAbilityPower(a, 1 + p);
            if (a.Cooldown > 0) a.Cooldown *= chosenCooldown;
            a.Description += " Manual Override is empowering this ability for the encounter.";
        } else if (a.Cooldown > 0) {
            a.Cooldown *= 1 + 0.5 * p;
        }
    }
    return {chosen, abilities[size_t(chosen)].Name};
}

}  // namespace hw::rogue
