/*
 * Plans and carries out the bot's defence against flying waves. airPlanForFrame finds the next
 * wave with flyers and has airCapacityForWave size the missile count and level; the placement and
 * upgrade methods then turn that plan into one action at a time, count first and levels second.
 * Those methods return true with an empty action when the step is wanted but not yet affordable,
 * so true does not by itself mean there is something to send. The lane functions at the end score
 * where a missile covers the flight lines best.
 */
#include <algorithm>
#include <cmath>

#include "internal/data/enemies.hpp"
#include "internal/versus/bot/bot.hpp"
#include "internal/versusrules/rules.hpp"
#include "internal/pmath/pmath.hpp"

namespace hw::versus {

namespace {

constexpr int laneSamples = 48;

// Spawns whose enemy id is unknown add nothing.
int64_t flyingCount(const data::WaveDef& w) {
    int64_t n = 0;
    for (const auto& s : w.Spawns)
        if (const auto* e = data::GetEnemy(s.EnemyID); e != nullptr && e->IsFlying) n += s.Count;
    return n;
}

// Rounds up, for a >= 0 and b > 0: 7 flyers at 3 per missile need 3 missiles.
int64_t ceilDiv(int64_t a, int64_t b) { return (a + b - 1) / b; }

// Sample i of a lane: the straight line from a route's first to its last point.
void laneSample(const data::EnemyPath& route, int i, double& x, double& y) {
    const auto& a = route.Points.front();
    const auto& b = route.Points.back();
    // Divides by 47 so that samples 0 and 47 fall exactly on the two end points.
    const double f = double(i) / double(laneSamples - 1);
    x = a.X + f * (b.X - a.X);
    y = a.Y + f * (b.Y - a.Y);
}

}  // namespace

// Strength relative to level 0, which gives 1. A missing definition also gives 1, so ratios of two
// levels stay neutral.
double versusBotMissileLevelPower(uint8_t level) {
    const auto* def = data::GetTower("missile");
    if (def == nullptr) return 1;
    return pmath::Pow(def->DamageUpgrade * def->FireRateUpgrade, double(level));
}

// Large waves can only raise the profile's base level, and the cap is applied last: 14 flyers at
// difficulty 4 ask for 3, but a maxUpgrade of 2 brings that down to 2.
uint8_t versusBot::requiredAirUpgradeLevel(int64_t flyers) const {
    uint8_t floor = profile.airBaseUpgrade;
    auto atLeast = [&](uint8_t v) { floor = std::max(floor, v); };
    if (flyers >= 14) atLeast(difficulty <= 1 ? 1 : difficulty <= 3 ? 2 : 3);
    else if (flyers >= 10 && difficulty >= 2) atLeast(difficulty == 2 ? 1 : 2);
    return std::min<uint8_t>(std::min<uint8_t>(profile.maxUpgrade, 3), floor);
}

// Sizes the defence for f flyers on wave w, counted from 1. Authored waves use the plain
// flyers-per-missile ratio; later ones are scaled up from an authored wave that had flyers.
std::pair<int64_t, uint8_t> versusBot::airCapacityForWave(int64_t w, int64_t f) {
    const auto rules = DefaultProductionVersusRules();
    int64_t missiles = std::max<int64_t>(ceilDiv(f, profile.flyersPerMissile), 1);
    uint8_t level = requiredAirUpgradeLevel(f);
    const int64_t authored = rules.AuthoredWaveCount;
    if (w > authored && int64_t(waves.size()) == authored) {
        const int64_t c = std::min<int64_t>(authored, 6);
        // Index of the authored wave to scale from, cycling through the last c. With 10 authored
        // waves c is 6, so wave 11 maps to index 4, wave 16 to 9 and wave 17 to 4 again. c is not
        // zero here because airPlanForFrame stops on an empty wave list.
        const int64_t t = authored - c + (w - authored - 1) % c;
        const int64_t tf = flyingCount(waves[size_t(t)]);
        if (tf >= 1) {
            const double o = double(w - authored);
            // Growth from the template to wave w. Using w - 1 and t is consistent, since index t
            // is wave t + 1. Steps are in 1/10000: a step of 500 two waves past the end gives a
            // factor of 1.1.
            const double g = (1 + 0.18 * double(w - 1)) / (1 + 0.18 * double(t)) *
                             (1 + double(rules.SuddenDeathHealthStepBPS) * o / 10000) *
                             (1 + double(rules.SuddenDeathSpeedStepBPS) * o / 10000);
            const int64_t tm = std::max<int64_t>(ceilDiv(tf, profile.flyersPerMissile), 1);
            const uint8_t tl = requiredAirUpgradeLevel(tf);
            if (profile.airPressureExponent > 0) level = std::min<uint8_t>(profile.maxUpgrade, 3);
            // Template missiles times growth and the flyer ratio, divided by the gain from the
            // higher level, so stronger missiles reduce the number needed.
            const double m = std::ceil(pmath::Pow(g, profile.airPressureExponent) * (double(f) / double(tf)) *
                                       double(tm) * versusBotMissileLevelPower(tl) / versusBotMissileLevelPower(level));
            // Can only raise the count. The double is compared with the tower limit before the
            // cast, so a huge value never reaches the integer conversion.
            if (m > double(missiles)) missiles = m >= double(versusBotMaxTowersPerSeat()) ? versusBotMaxTowersPerSeat() : int64_t(m);
        }
    }
    // A cap of zero or less, or above the seat limit, means the seat limit applies.
    const int64_t k = profile.airMissileCap > 0 && profile.airMissileCap <= versusBotMaxTowersPerSeat() ? profile.airMissileCap
                                                                                               : versusBotMaxTowersPerSeat();
    return {std::min(missiles, k), level};
}

versusBotAirPlan versusBot::airPlanForFrame(const multiplayer::FrameHeader& h) {
    versusBotAirPlan plan;
    if (waves.empty() || profile.flyersPerMissile <= 0) return plan;
    // A negative foresight scans as many waves as the list holds; 0 looks at the starting wave
    // alone.
    const int64_t n = profile.airForesight < 0 ? int64_t(waves.size()) : profile.airForesight + 1;
    const int64_t start = versusBotPlanningStartWave(h);
    for (int64_t i = 0; i < n; ++i) {
        const data::WaveDef* w = wave(start + i);
        if (w == nullptr) break;
        const int64_t flyers = flyingCount(*w);
        if (flyers < 1) continue;
        const auto [missiles, level] = airCapacityForWave(start + i, flyers);
        // The nearest wave with flyers decides the plan; bigger ones behind it wait until it has
        // passed.
        return {start + i, i, flyers, missiles, level};
    }
    return plan;
}

void versusBot::ownedMissiles(const versusBotTowers& towers, versusBotTowers& out) const {
    out.clear();
    for (const auto& t : towers)
        if (t.defID == "missile") out.push_back(t);
}

int64_t versusBot::missileCount(const versusBotTowers& towers) const {
    return std::count_if(towers.begin(), towers.end(), [](const auto& t) { return t.defID == "missile"; });
}

// During the opening, a distant air wave asks for no missiles, a near one for the emergency
// number, and one at wavesAhead 0 for the full plan. After the opening the full plan applies at
// once.
int64_t versusBot::airPlacementTarget(const versusBotTowers& towers, const versusBotAirPlan& plan) const {
    if (!plan.valid()) return 0;
    const int64_t t = std::min(plan.missiles, versusBotMaxTowersPerSeat());
    if (int64_t(towers.size()) < profile.openingTowers) {
        if (plan.wavesAhead > profile.airReactionWaves) return 0;
        if (plan.wavesAhead != 0) return std::min(profile.airEmergencyMissiles, t);
    }
    return t;
}

// Money to keep for missiles still to be built: 5 planned, 3 owned and a cost of 200 give 400.
int64_t versusBot::airFuturePlacementReserve(const versusBotTowers& towers, const versusBotAirPlan& plan) const {
    if (!plan.valid()) return 0;
    const int64_t shortBy = plan.missiles - missileCount(towers);
    if (shortBy <= 0) return 0;
    const auto* def = data::GetTower("missile");
    return def != nullptr && def->Cost > 0 ? def->Cost * shortBy : 0;
}

namespace {

// Once the air wave is inside the reaction window the profile's reserve may be spent too.
bool affordable(const versusBotProfile& p, const versusBotAirPlan& plan, int64_t currency, int64_t cost) {
    const int64_t reserve = plan.wavesAhead <= p.airReactionWaves ? 0 : p.reserve;
    return currency >= cost + reserve;
}

}  // namespace

bool versusBot::airPlacementAction(const versusBotTowers& towers, int64_t currency, const versusBotAirPlan& plan,
                                   multiplayer::ActionPayload& out) {
    const int64_t target = airPlacementTarget(towers, plan);
    const auto* def = data::GetTower("missile");
    if (!plan.valid() || target <= 0 || missileCount(towers) >= target || def == nullptr || def->Cost < 0)
        return false;
    out = {};
    // Claims the decision with an empty action, so the bot saves up for the missile. This precedes
    // the full-board case, so a tower is given up only when the missile's cost is already covered.
    if (!affordable(profile, plan, currency, def->Cost)) return true;
    if (int64_t(towers.size()) < versusBotMaxTowersPerSeat()) {
        if (synergyMissilePlacementAction(towers, out)) return true;
        double x = 0, y = 0;
        if (!bestPlacement(*def, x, y)) return false;
        out = versusBotPlacement("missile", x, y);
        return true;
    }
    return difficulty >= 3 && airReplacementAction(towers, out);
}

bool versusBot::synergyMissilePlacementAction(const versusBotTowers& towers, multiplayer::ActionPayload& out) const {
    if (profile.synergyTier <= 1) return false;
    bool compact = false;
    for (const auto& s : synergySlots(towers, compact)) {
        if (s.kind != "missile") continue;
        bool taken = false;
        for (const auto& t : towers)
            if (t.defID == "missile" && versusBotDistanceSq(t.x, t.y, s.x, s.y) <= 0.0625) taken = true;
        if (taken || !validPlacementWithPadding(s.x, s.y, compact ? 20 : 42)) continue;
        out = versusBotPlacement("missile", s.x, s.y);
        return true;
    }
    return false;
}

bool versusBot::airReplacementAction(const versusBotTowers& towers, multiplayer::ActionPayload& out) const {
    const versusBotTowerReplica* best = nullptr;
    int64_t bestKey = 0;
    for (const auto& t : towers) {
        if (t.defID == "missile") continue;
        const auto* def = data::GetTower(t.defID);
        if (def == nullptr) continue;
        // Lowest key goes first. Synergy membership outweighs anti-air ability, then level, then
        // cost, as long as costs stay below 10000 and levels below 10. A level 0 tower costing 900
        // scores 90000 and goes before a level 1 tower costing 500, at 1050000.
        const int64_t key = int64_t(t.level) * 1000000 + std::max<int64_t>(def->Cost, 0) * 100 +
                            (def->CanTargetFlying ? 10000000 : 0) + (towerIsSynergyMember(t, towers) ? 100000000 : 0);
        if (best == nullptr || key < bestKey) best = &t, bestKey = key;
    }
    if (best == nullptr) return false;
    out = {};
    out.Type = 1;
    out.TowerID = best->id;
    return true;
}

bool versusBot::airUpgradeAction(const versusBotTowers& towers, int64_t currency, const versusBotAirPlan& plan,
                                 multiplayer::ActionPayload& out) const {
    if (!plan.valid() || plan.missileLevel == 0 || missileCount(towers) < plan.missiles) return false;
    const versusBotTowerReplica* pick = nullptr;
    // Takes the lowest level first, so missiles rise evenly. The level < 3 test also bounds the
    // UpgradeCost index used below.
    for (const auto& t : towers)
        if (t.defID == "missile" && t.level < plan.missileLevel && t.level < 3 && (pick == nullptr || t.level < pick->level))
            pick = &t;
    if (pick == nullptr) return false;
    const auto* def = data::GetTower(pick->defID);
    if (def == nullptr || def->UpgradeCost[pick->level] < 0) return false;
    out = {};
    if (!affordable(profile, plan, currency, def->UpgradeCost[pick->level])) return true;
    out.Type = 2;
    out.TowerID = pick->id;
    return true;
}

bool versusBot::plannedAirUpgradeAction(const versusBotTowers& towers, int64_t currency, const versusBotAirPlan& plan,
                                        multiplayer::ActionPayload& out) const {
    // While the synergy package is unfinished, missiles are first brought to level 1 and higher
    // levels may use only money the package does not need: with 900 in hand and 700 still to
    // place, 200 is available.
    if (profile.synergyTier == 3 && plan.missileLevel > 1 && synergyPackageIncomplete(towers)) {
        auto first = plan;
        first.missileLevel = 1;
        if (airUpgradeAction(towers, currency, first, out)) return true;
        const int64_t spare = currency - synergyRemainingPlacementCost(towers);
        if (spare <= 0) return false;
        // An empty action here means the spare money is too little. It is reported as false, so
        // waiting for this upgrade does not hold up the package.
        return airUpgradeAction(towers, spare, plan, out) && out.TowerID != 0;
    }
    return airUpgradeAction(towers, currency, plan, out);
}

// Tells whether the placement or upgrade steps still have work for a near air wave, so its
// conditions must stay in line with theirs. It refills the shared scratchTowers, overwriting
// whatever a caller kept there.
bool versusBot::imminentAirReadinessNeeded(const multiplayer::FrameHeader& h) {
    const versusBotAirPlan plan = airPlanForFrame(h);
    if (!plan.valid() || plan.wavesAhead > profile.airReactionWaves) return false;
    auto& towers = scratchTowers;
    replica.sortedTowers(uint8_t(1), towers);
    const int64_t owned = missileCount(towers);
    if (owned < airPlacementTarget(towers, plan))
        return int64_t(towers.size()) < versusBotMaxTowersPerSeat() || difficulty >= 3;
    if (plan.wavesAhead != 0 && int64_t(towers.size()) < profile.openingTowers) return false;
    if (owned < plan.missiles) return false;
    for (const auto& t : towers)
        if (t.defID == "missile" && t.level < plan.missileLevel) return true;
    return false;
}

// Counts any tower that targets flyers exclusively, at its current level's range, with the edge
// included.
bool versusBotAirSampleCovered(const versusBotTowers& towers, double x, double y) {
    for (const auto& t : towers) {
        const auto* def = data::GetTower(t.defID);
        if (def == nullptr || !def->OnlyTargetFlying) continue;
        const double r = versusBotTowerRange(*def, t.level);
        if (r * r >= versusBotDistanceSq(x, y, t.x, t.y)) return true;
    }
    return false;
}

// Values a missile at x, y with range r for one lane. A range of zero or less returns early, which
// also protects the division by r * r.
int64_t versusBotAirLaneScore(const data::EnemyPath& route, const versusBotTowers& missiles, double x, double y,
                              double r) {
    if (route.Points.size() < 2 || r <= 0) return 0;
    int64_t score = 0;
    for (int i = 0; i < laneSamples; ++i) {
        double sx = 0, sy = 0;
        laneSample(route, i, sx, sy);
        const double d2 = versusBotDistanceSq(sx, sy, x, y);
        if (d2 > r * r) continue;
        const int64_t q = std::llround(100 * (r * r - d2) / (r * r));
        // Early samples weigh more, and closeness adds up to 100 to a base of 100. Sample 0 at the
        // centre gives 48 * 200 = 9600, or 2400 if already covered; sample 47 at the very edge
        // gives 100.
        const int64_t o = (laneSamples - i) * (q + 100);
        score += versusBotAirSampleCovered(missiles, sx, sy) ? o / 4 : o;
    }
    return score;
}

// Finds the lane with the least covered weight, using the same early-first weights as the lane
// score. Ties keep the lower index; -1, returned when there are no missiles, matches no lane and
// so favours none.
int64_t versusBot::weakestAirLane(const versusBotTowers& missiles) const {
    if (!level || missiles.empty() || level->Paths.empty()) return -1;
    int64_t best = 0, bestCoverage = -1;
    for (size_t k = 0; k < level->Paths.size(); ++k) {
        const auto& route = level->Paths[k];
        if (route.Points.size() < 2) continue;
        int64_t coverage = 0;
        for (int i = 0; i < laneSamples; ++i) {
            double sx = 0, sy = 0;
            laneSample(route, i, sx, sy);
            if (versusBotAirSampleCovered(missiles, sx, sy)) coverage += laneSamples - i;
        }
        if (bestCoverage < 0 || coverage < bestCoverage) best = int64_t(k), bestCoverage = coverage;
    }
    return best;
}

// Adds up all lanes, counts the weakest lane four times in total and adds twice the lowest score,
// so a spot that neglects a lane loses out. Scores 100 and 40 with lane 1 weakest give 140 + 120 +
// 80 = 340.
int64_t versusBot::airPlacementScoreWithContext(const data::TowerDef& def, const versusBotTowers& missiles,
                                                int64_t lane, double x, double y) const {
    if (!level || level->Paths.empty()) return 0;
    int64_t sum = 0, least = 0;
    for (size_t k = 0; k < level->Paths.size(); ++k) {
        const int64_t s = versusBotAirLaneScore(level->Paths[k], missiles, x, y, def.Range);
        sum += s;
        least = k == 0 ? s : std::min(least, s);
        if (int64_t(k) == lane) sum += 3 * s;
    }
    return sum + 2 * least;
}

}  // namespace hw::versus
