/*
 * Estimates how much ground and air defence a set of towers gives and how much the coming waves
 * demand, so the two can be compared. On the supply side a table power per tower is scaled by
 * level, by the expected mix of enemy classes and by the route length inside its range, then
 * summed by defenseHave. On the demand side wave turns a wave number into a definition, and its
 * hit points per class feed both classMix and defenseNeed. defenseWeights joins need and have into
 * one weight per side. The coverage cache and scratchWave are the bot state written on the way.
 */
#include <algorithm>
#include <cmath>

#include "internal/data/enemies.hpp"
#include "internal/versus/bot/bot.hpp"
#include "internal/versusrules/content.hpp"
#include "internal/versusrules/rules.hpp"
#include "internal/pmath/pmath.hpp"

namespace hw::versus {

namespace {

// The factors are indexed by enemy class, so their order must follow the class constants, and
// every class below botFlying needs an entry.
struct effectRow {
    std::string_view tower;
    std::array<double, 7> f;
};
constexpr effectRow effectRows[] = {
    {"beam", {0.5, 0.6, 1, 1.4, 1.3, 1, 1.8}},   {"rapid", {1.2, 1.1, 1, 0.8, 0.9, 1, 0.7}},
    {"tesla", {1.6, 1.2, 1, 1, 1, 1.4, 0.8}},     {"drone", {1, 1, 1, 0.7, 1, 1, 0.5}},
    {"pulse", {0.6, 1, 1, 0.85, 1, 1, 0.7}},      {"poison", {0.5, 1, 1, 1, 0.8, 1, 1}},
    {"sniper", {0.15, 0.4, 0.6, 1.8, 1.4, 1, 2.6}}, {"splash", {2.5, 1, 1.4, 0.9, 1, 2, 0.6}},
    {"gravity", {1.6, 1.3, 1, 1, 1, 1, 1.3}},     {"slowing", {1, 1, 1, 1.2, 1, 1, 1.5}},
    {"sentinel", {1, 1, 1, 0.8, 1, 1, 0.9}},      {"disruptor", {1, 1, 1, 1.2, 2, 1, 1.5}},
};

// A tower without a row has zero power of its own, which is why support towers are valued through
// supportContribution instead.
struct powerRow {
    std::string_view tower;
    double ground, air;
};
constexpr powerRow powerRows[] = {
    {"beam", 54, 0},     {"rapid", 76, 0},   {"tesla", 100, 0}, {"drone", 113, 55}, {"pulse", 58, 0},
    {"poison", 48, 0},   {"sniper", 34, 30}, {"splash", 47, 0}, {"gravity", 40, 0}, {"slowing", 40, 0},
    {"missile", 0, 60},  {"sentinel", 20, 10}, {"disruptor", 16, 8},
};

versusBotDefense basePower(std::string_view tower) {
    for (const auto& r : powerRows)
        if (r.tower == tower) return {r.ground, r.air};
    return {};
}

// A length of 400 is neutral. At 100 or less the factor stays at a quarter, so a tower off the
// routes keeps some value, and from 1600 on it stays at four.
double coverageFactor(double length) { return std::clamp(length / 400, 0.25, 4.0); }

}  // namespace

double versusBotSegmentLengthInCircle(const data::PathPoint& a, const data::PathPoint& b, double cx, double cy,
                                      double r) {
    // Solves |a + t(b - a) - centre| = r for t. From (-100,0) to (100,0) with r 30 at the origin,
    // h is 40000, B is -40000 and C is 9100, so t runs from 0.35 to 0.65 and the result is 0.3 *
    // 200 = 60. A tangent has D = 0 and counts as no coverage.
    const double dx = b.X - a.X, dy = b.Y - a.Y, h = dx * dx + dy * dy;
    if (h <= 0 || r <= 0) return 0;
    const double fx = a.X - cx, fy = a.Y - cy;
    const double B = 2 * (dx * fx + dy * fy), C = fx * fx + fy * fy - r * r;
    const double D = B * B - 4 * h * C;
    if (D <= 0) return 0;
    const double sq = pmath::Sqrt(D);
    // Clipping to 0..1 keeps only the part on the segment itself; an end inside the circle cuts
    // the span there.
    const double t0 = std::max((-B - sq) / (2 * h), 0.0), t1 = std::min((-B + sq) / (2 * h), 1.0);
    if (t0 >= t1) return 0;
    return (t1 - t0) * pmath::Sqrt(h);
}

// Overlapping routes add up, since each route's covered length is summed on its own. The total
// length has to be known first, because the weight of a piece depends on how far along the route
// it lies.
double versusBotCoveredPathLength(const data::LevelDef* level, double cx, double cy, double r) {
    if (level == nullptr) return 0;
    double sum = 0;
    for (const auto& route : level->Paths) {
        const auto& p = route.Points;
        double total = 0;
        for (size_t i = 1; i < p.size(); ++i) total += pmath::Sqrt(versusBotDistanceSq(p[i - 1].X, p[i - 1].Y, p[i].X, p[i].Y));
        double cum = 0;
        for (size_t i = 1; i < p.size(); ++i) {
            const double len = pmath::Sqrt(versusBotDistanceSq(p[i - 1].X, p[i - 1].Y, p[i].X, p[i].Y));
            const double in = versusBotSegmentLengthInCircle(p[i - 1], p[i], cx, cy, r);
            // Cover near the start is worth more: the weight falls from 1 at the start to 0.6 at
            // the end, taken at the segment's midpoint. A first segment of 100 on a route of 1000
            // weighs 1 - 0.4 * 50 / 1000 = 0.98.
            if (in > 0 && total > 0) sum += (1 - 0.4 * (0.5 * len + cum) / total) * in;
            cum += len;
        }
    }
    return sum;
}

// Measures the straight line from a route's first point to its last, ignoring the bends and
// without the weight for early cover. scaledPower uses it for the air side.
double versusBotCoveredChordLength(const data::LevelDef* level, double cx, double cy, double r) {
    if (level == nullptr) return 0;
    double sum = 0;
    for (const auto& route : level->Paths)
        if (route.Points.size() >= 2)
            sum += versusBotSegmentLengthInCircle(route.Points.front(), route.Points.back(), cx, cy, r);
    return sum;
}

double versusBotPointSegmentDistanceSq(double px, double py, const data::PathPoint& a, const data::PathPoint& b) {
    const double ex = b.X - a.X, ey = b.Y - a.Y, len2 = ex * ex + ey * ey;
    if (len2 <= 0) return versusBotDistanceSq(px, py, a.X, a.Y);
    // The clamp makes the nearest point an end of the segment when the projection falls outside
    // it; without it the distance would be to the endless line.
    const double t = std::clamp(((px - a.X) * ex + (py - a.Y) * ey) / len2, 0.0, 1.0);
    return versusBotDistanceSq(px, py, a.X + t * ex, a.Y + t * ey);
}

double versusBotClassEffect(std::string_view tower, uint8_t cls) {
    // Also keeps the index inside the factor array, which has no entry for flyers.
    if (cls >= botFlying) return 1;
    for (const auto& r : effectRows)
        if (r.tower == tower) return r.f[cls];
    return 1;
}

double versusBotLevelPower(const data::TowerDef* def, uint8_t level) {
    if (def == nullptr || level == 0) return 1;
    // A tower with no fire rate gains from damage upgrades alone. Each level is damped by 0.83, so
    // with both upgrades at 2 and 3 one level gives 6 * 0.83 = 4.98.
    const double per = def->FireRate <= 0 ? def->DamageUpgrade : def->DamageUpgrade * def->FireRateUpgrade;
    return pmath::Pow(per, double(level)) * pmath::Pow(0.83, double(level));
}

versusBotDefense versusBotTowerPower(const data::TowerDef* def, uint8_t level, const versusBotClassMix& mix) {
    if (def == nullptr) return {};
    double s = 0;
    // The class mix scales ground power only. A mix that sums to nothing falls back to a factor of
    // 1 instead of wiping the power out.
    for (uint8_t c = 0; c < botFlying; ++c) s += versusBotClassEffect(def->ID, c) * mix[c];
    if (s <= 0) s = 1;
    const auto base = basePower(def->ID);
    const double lp = versusBotLevelPower(def, level);
    return {s * base.ground * lp, base.air * lp};
}

double versusBotTowerRange(const data::TowerDef& def, uint8_t level) {
    return def.Range * pmath::Pow(def.RangeUpgrade, double(level));
}

bool versusBotIsSupportTower(std::string_view tower) {
    return tower == "prism" || tower == "nexus" || tower == "tempo";
}

uint8_t versusBotEnemyClassOf(const data::EnemyDef& e) {
    // The order decides overlaps: a flying boss is a flyer, and a known ID wins over the boss flag
    // and the armour, so a swarm enemy with armour 9 is still swarm.
    if (e.IsFlying) return botFlying;
    if (e.ID == "boss") return botBoss;
    if (e.ID == "fast") return botFast;
    if (e.ID == "tank") return botArmored;
    if (e.ID == "swarm") return botSwarm;
    if (e.ID == "spawner") return botSpawner;
    if (e.ID == "shielded") return botShielded;
    if (e.IsBoss) return botBoss;
    return e.Armor >= 5 ? botArmored : botBasic;
}

const std::vector<double>& versusBot::coveredLengths(double r) {
    // Radii that round to the same integer share an entry, computed with whichever radius came
    // first: 149.5 and 150.4 both use 150. The key holds no level or candidate list, so an entry
    // reflects those present when it was filled, with one length per candidate in the same order.
    const int64_t key = std::llround(r);
    auto it = coverage.find(key);
    if (it != coverage.end()) return it->second;
    std::vector<double> lengths;
    lengths.reserve(candidates.size());
    const data::LevelDef* lv = level ? &*level : nullptr;
    for (const auto& c : candidates) lengths.push_back(versusBotCoveredPathLength(lv, c.x, c.y, r));
    return coverage.emplace(key, std::move(lengths)).first->second;
}

versusBotDefense versusBot::scaledPower(const data::TowerDef& def, uint8_t lvl, double x, double y, double range,
                                        const versusBotClassMix& mix) const {
    auto p = versusBotTowerPower(&def, lvl, mix);
    const data::LevelDef* lv = level ? &*level : nullptr;
    p.ground *= coverageFactor(versusBotCoveredPathLength(lv, x, y, range));
    p.air *= coverageFactor(versusBotCoveredChordLength(lv, x, y, range));
    return p;
}

versusBotDefense versusBot::towerContribution(const versusBotTowerReplica& t, const versusBotTowers& towers,
                                              const versusBotClassMix& mix) const {
    const auto* def = data::GetTower(t.defID);
    if (def == nullptr) return {};
    const double range = versusBotTowerRange(*def, t.level);
    // A support tower is worth a share of the towers around it, so its own ID goes along to be
    // left out.
    if (versusBotIsSupportTower(t.defID)) return supportContribution(t.id, towers, t.x, t.y, range, mix);
    return scaledPower(*def, t.level, t.x, t.y, range, mix);
}

versusBotDefense versusBot::supportContribution(uint32_t exclude, const versusBotTowers& towers, double x, double y,
                                                double r, const versusBotClassMix& mix) const {
    versusBotDefense sum;
    for (const auto& t : towers) {
        // An exclude of 0 leaves no tower out by ID. Skipping other support towers keeps them from
        // boosting each other, and a tower exactly at distance r still counts.
        if ((exclude != 0 && t.id == exclude) || versusBotIsSupportTower(t.defID) || versusBotDistanceSq(t.x, t.y, x, y) > r * r)
            continue;
        const auto* def = data::GetTower(t.defID);
        if (def == nullptr) continue;
        sum.add(scaledPower(*def, t.level, t.x, t.y, versusBotTowerRange(*def, t.level), mix));
    }
    return {0.12 * sum.ground, 0.12 * sum.air};
}

versusBotDefense versusBot::defenseHave(const versusBotTowers& towers, const versusBotClassMix& mix) const {
    versusBotDefense sum;
    for (const auto& t : towers) sum.add(towerContribution(t, towers, mix));
    return sum;
}

// Wave numbers start at 1. The pointer may refer to scratchWave, which a later call can overwrite,
// so use it before asking for another wave.
const data::WaveDef* versusBot::wave(int64_t n) {
    if (n <= 0 || waves.empty()) return nullptr;
    const int64_t len = int64_t(waves.size());
    if (n <= len) return &waves[size_t(n - 1)];
    const auto rules = DefaultProductionVersusRules();
    if (len == rules.AuthoredWaveCount) return GetProductionVersusWave(n, rules, scratchWave) ? &scratchWave : nullptr;
    // A list of another length repeats its last waves, six at most. With 8 waves, wave 9 reads
    // index 2, the third wave, and wave 15 reads it again.
    const int64_t c = std::min<int64_t>(len, 6);
    return &waves[size_t(len - c + (n - len - 1) % c)];
}

std::array<double, 8> versusBot::waveClassHitPoints(int64_t n) {
    std::array<double, 8> hp{};
    const data::WaveDef* w = wave(n);
    if (w == nullptr) return hp;
    const auto rules = DefaultProductionVersusRules();
    // Hit points grow by 18% of the base for each wave after the first, so wave 2 has 1.18 times
    // the base. The second factor stays 1 through the authored waves.
    const double x = (1 + 0.18 * double(n - 1)) *
                     (1 + double(rules.SuddenDeathHealthStepBPS) *
                              double(std::max<int64_t>(n - rules.AuthoredWaveCount, 0)) / 10000);
    for (const auto& s : w->Spawns) {
        const auto* e = data::GetEnemy(s.EnemyID);
        if (e == nullptr) continue;
        hp[versusBotEnemyClassOf(*e)] += (e->Health + e->ShieldHealth) * double(s.Count) * x;
        // Children count under their own class, one generation deep.
        if (!e->SpawnOnDeath.empty() && e->SpawnOnDeathCount > 0) {
            if (const auto* child = data::GetEnemy(e->SpawnOnDeath))
                hp[versusBotEnemyClassOf(*child)] += double(s.Count * e->SpawnOnDeathCount) * child->Health * x;
        }
    }
    return hp;
}

versusBotDefense versusBot::waveHitPoints(int64_t n) {
    const auto hp = waveClassHitPoints(n);
    versusBotDefense d;
    for (uint8_t c = 0; c < botFlying; ++c) d.ground += hp[c];
    d.air = hp[botFlying];
    return d;
}

namespace {

int64_t planningStartWave(const multiplayer::FrameHeader& h) {
    // During a wave's cooldown, and before the first wave, planning starts at the next wave; wave
    // number 0 therefore gives 1.
    const bool running = h.WaveNumber != 0 && h.WaveCooldown <= 0;
    return std::max<int64_t>(running ? h.WaveNumber : h.WaveNumber + 1, 1);
}

// The count includes the starting wave, and a negative futureWaves is cut to three waves here.
int64_t planningHorizon(const versusBotProfile& p) { return p.futureWaves < 0 ? 3 : p.futureWaves + 1; }

}  // namespace

int64_t versusBotPlanningStartWave(const multiplayer::FrameHeader& h) { return planningStartWave(h); }

versusBotClassMix versusBot::classMix(const multiplayer::FrameHeader& h) {
    std::array<double, 8> acc{};
    const int64_t start = planningStartWave(h), k = planningHorizon(profile);
    for (int64_t i = 0; i < k; ++i) {
        const auto hp = waveClassHitPoints(start + i);
        // Later waves matter less: the second counts 1 / 1.6 = 0.625 of its hit points. The flying
        // entry is gathered too but never enters the mix.
        for (size_t c = 0; c < 8; ++c) acc[c] += hp[c] / (1 + 0.6 * double(i));
    }
    double s = 0;
    for (uint8_t c = 0; c < botFlying; ++c) s += acc[c];
    versusBotClassMix mix{};
    if (s <= 0) {
        mix[botSwarm] = 0.25, mix[botFast] = 0.25, mix[botBasic] = 0.5;
        return mix;
    }
    for (uint8_t c = 0; c < botFlying; ++c) mix[c] = acc[c] / s;
    return mix;
}

versusBotDefense versusBot::defenseNeed(const multiplayer::FrameHeader& h) {
    versusBotDefense need;
    const int64_t start = planningStartWave(h), k = planningHorizon(profile);
    for (int64_t i = 0; i < k; ++i) {
        const auto hp = waveHitPoints(start + i);
        const double w = 1 / (1 + 0.35 * double(i));
        // Takes the worst single wave, not the sum, since the same towers meet each wave in turn.
        need.ground = std::max(need.ground, hp.ground / 24 * w);
        need.air = std::max(need.air, hp.air / 10 * w);
    }
    return {need.ground * profile.groundSafety, need.air * profile.groundSafety};
}

int64_t versusBot::waveIncome(int64_t n) {
    const data::WaveDef* w = wave(n);
    if (w == nullptr) return 0;
    const auto rules = DefaultProductionVersusRules();
    int64_t income = w->BonusCurrency * rules.AuthoredWaveBonusBPS / 10000;
    // The bounty is divided per kill, before multiplying by the count. Children spawned on death
    // add nothing.
    for (const auto& s : w->Spawns)
        if (const auto* e = data::GetEnemy(s.EnemyID)) income += s.Count * (e->CurrencyDrop / rules.KillBountyDivisor);
    return income;
}

versusBotDefense versusBot::defenseWeights(const versusBotThreat& threat, versusBotDefense need,
                                           versusBotDefense have) const {
    // With need 100, having 0 gives 2 and having 175 gives the floor of 0.25. A side with no need
    // drops to 0.1, which also avoids dividing by zero.
    auto weight = [](double n, double h) { return 1 + (n <= 0 ? -0.9 : std::clamp((n - h) / n, -0.75, 2.5)); };
    versusBotDefense w{weight(need.ground, have.ground), weight(need.air, have.air)};
    if (need.air <= 0 && threat.air <= 0) w.air = 0.05;
    return w;
}

}  // namespace hw::versus
