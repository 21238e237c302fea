// Whether a simulation state read from a snapshot (or about to be written)
// is one the versus rules can have reached by its arena's tick, judged
// without replaying the match. Every broken rule is the same error.

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "internal/data/enemies.hpp"
#include "internal/data/towers.hpp"
#include "internal/versusrules/content.hpp"
#include "internal/versus/simulation.hpp"
#include "internal/versus/snapshot.hpp"

namespace hw::versus {

namespace {

// Upper bound for group counts, spawn intervals and firing intervals, tested before they enter the
// tick arithmetic.
constexpr uint64_t maxU32 = 4294967295ULL;

// These four return true when the result fits. On overflow out still receives the wrapped value,
// so a caller has to leave on false and not use it.
bool mulU(uint64_t a, uint64_t b, uint64_t& out) { return !__builtin_mul_overflow(a, b, &out); }
bool addU(uint64_t a, uint64_t b, uint64_t& out) { return !__builtin_add_overflow(a, b, &out); }
bool mulI(int64_t a, int64_t b, int64_t& out) { return !__builtin_mul_overflow(a, b, &out); }
bool addI(int64_t a, int64_t b, int64_t& out) { return !__builtin_add_overflow(a, b, &out); }

// Highest wave number that can have begun by tick t, taking one new wave per intermission. With an
// opening of 600 and an intermission of 300, tick 599 gives 0, 600 gives 1 and 900 gives 2. The
// intermission must not be zero.
uint64_t maximumWaveAtTick(const VersusRules& r, uint64_t t) {
    if (t < r.OpeningBuildTicks) return 0;
    return (t - r.OpeningBuildTicks) / r.IntermissionTicks + 1;
}

// Multiplies step by step, and j = 0 gives 1. Results are rounded and, for poison, compared
// exactly, so another way of computing the power could differ in the last bit and turn a good
// state away.
double power(double factor, int j) {
    double v = 1.0;
    for (int i = 0; i < j; ++i) v *= factor;
    return v;
}

// Largest bounty and score of any enemy versus may spawn.
bool enemyBounds(const VersusRules& r, int64_t& bounty, int64_t& score) {
    bounty = 0, score = 0;
    for (const char* id : {"basic", "fast", "tank", "boss", "swarm", "flying", "spawner", "shielded"}) {
        const data::EnemyDef* d = data::GetEnemy(id);
        // An enemy that is absent, unsupported or has a negative value is passed over and doesn't
        // fail the bounds.
        if (d == nullptr || !IsVersusEnemySupported(id) || d->CurrencyDrop < 0 || d->ScoreValue < 0) continue;
        int64_t b;
        if (!mulI(d->CurrencyDrop, r.KillBountyPercent, b)) return false;
        // Integer division drops the fraction: 7 at 150 percent is 1050 / 100 = 10.
        bounty = std::max(bounty, b / 100);
        score = std::max(score, d->ScoreValue);
    }
    return true;
}

}  // namespace

// Tests one arena's simulation against its foundation state and changes neither, stopping at the
// first broken rule. The order matters: the rules are validated before anything is computed from
// them, and the list sizes before the nested loops. A pass means that no rule here is broken, not
// that some list of commands leads to this state.
Result<void> VersusSimulation::validateSnapshot(const arena::ArenaState& s) const {
    const auto bad = [] { return Fail(Error(ErrInvalidVersusSnapshot)); };
    const VersusRules& r = rules;
    const uint64_t T = s.Tick;
    const uint64_t M = s.Config.MaxCommandsPerTick;
    const auto& res = s.Resources;

    // A director's pending effects are nothing a snapshot carries.
    if (!injections.empty() || suspension != 0) return bad();

    // 1. rules
    if (!r.Validate() || VersusRulesHash(r) != s.Config.RulesHash) return bad();
    // 2. counts
    if (Towers.size() > maxVersusTowers || Enemies.size() > maxVersusEnemies || Spawns.size() > 64) return bad();
    // The foundation's counters have to match the lists, and the counters for projectiles and
    // poison clouds have to stay at zero.
    if (s.Counts.Towers != Towers.size() || s.Counts.Enemies != Enemies.size() || s.Counts.Projectiles != 0 ||
        s.Counts.PoisonClouds != 0 || s.IDs.LastProjectileID != 0)
        return bad();

    // 3. resources
    if (T > 4503599627370495ULL) return bad();
    // Allows 4096 kills for each tick passed. Times the largest bounty and score, this gives the
    // ceilings for income and score.
    const auto K = static_cast<int64_t>(T * 4096);
    int64_t B, S;
    if (!enemyBounds(r, B, S)) return bad();
    int64_t BK, SK;
    if (!mulI(B, K, BK) || !mulI(S, K, SK)) return bad();
    const uint64_t W = maximumWaveAtTick(r, T);
    // Past the authored table a wave's bonus grows with its number, so the
    // largest stipend lies among the authored waves and the last six: the
    // same verdict as visiting every wave, without W lookups.
    int64_t P = 0;
    {
        data::WaveDef w;
        // Raises P to the wave's stipend if that is larger. A wave that can't be built, a negative
        // bonus or an overflow refuses the snapshot.
        const auto visit = [&](uint64_t n) {
            if (!versusWaveInto(static_cast<int64_t>(n), r, w) || w.BonusCurrency < 0) return false;
            int64_t st;
            if (!mulI(w.BonusCurrency, r.WaveStipendPercent, st)) return false;
            P = std::max(P, st / 100);
            return true;
        };
        for (uint64_t n = 1; n <= std::min<uint64_t>(W, r.AuthoredWaveCount); ++n) {
            if (!visit(n)) return bad();
        }
        // With 30 authored waves, W = 40 visits 35 to 40 and W = 32 visits 31 and 32. W = 20
        // visits none, as the first loop has covered them all.
        for (uint64_t n = std::max<uint64_t>(W > 5 ? W - 5 : 1, uint64_t{r.AuthoredWaveCount} + 1); n <= W; ++n) {
            if (!visit(n)) return bad();
        }
    }
    int64_t PW, cap;
    if (W > static_cast<uint64_t>(INT64_MAX) || !mulI(P, static_cast<int64_t>(W), PW)) return bad();
    // The ceiling is the starting currency, plus every possible bounty, plus the largest stipend
    // once for each possible wave. Spending is ignored, so it is generous.
    if (r.StartingCurrency < 0 || !addI(r.StartingCurrency, BK, cap) || !addI(cap, PW, cap)) return bad();
    if (res.Currency > cap || res.Score > SK || res.CurrentWaveIncome > BK || res.LastWaveIncome > BK) return bad();

    // 4. wave state
    std::set<std::string, std::less<>> allowed;
    // Before the first wave nothing has spawned or paid out, so score and income are zero and
    // currency can't exceed its starting amount.
    if (WaveNumber == 0) {
        if (WaveActive || T >= r.OpeningBuildTicks || NextWaveTick != r.OpeningBuildTicks || WaveStartedTick != 0 ||
            !Spawns.empty() || !Enemies.empty() || s.IDs.LastEnemyID != 0 || res.Score != 0 ||
            res.CurrentWaveIncome != 0 || res.LastWaveIncome != 0 || res.Currency > r.StartingCurrency)
            return bad();
    } else {
        if (maximumWaveAtTick(r, T) < WaveNumber || T < WaveStartedTick) return bad();
        data::WaveDef w;
        if (!versusWaveInto(WaveNumber, r, w) || w.Spawns.size() != Spawns.size()) return bad();
        for (const auto& g : w.Spawns) {
            if (!IsVersusEnemySupported(g.EnemyID)) return bad();
            allowed.insert(g.EnemyID);
        }
        // Adds the kinds that dying enemies release until a pass finds nothing new. If A releases
        // B and B releases C, a wave of A allows all three. Each pass runs over a copy while the
        // set grows, and kinds already present are skipped, so a cycle ends too.
        for (bool grew = true; grew;) {
            grew = false;
            for (const auto& kind : std::vector<std::string>(allowed.begin(), allowed.end())) {
                const data::EnemyDef* d = data::GetEnemy(kind);
                if (d == nullptr || d->SpawnOnDeath.empty() || allowed.contains(d->SpawnOnDeath)) continue;
                if (!IsVersusEnemySupported(d->SpawnOnDeath)) return bad();
                allowed.insert(d->SpawnOnDeath);
                grew = true;
            }
        }
        // During a wave NextWaveTick still holds that wave's start. Between waves the field is
        // empty, and the next start lies ahead by no more than one intermission.
        if (WaveActive) {
            if (NextWaveTick != WaveStartedTick) return bad();
        } else if (!Enemies.empty() || res.CurrentWaveIncome != 0 || T >= NextWaveTick ||
                   NextWaveTick - T > r.IntermissionTicks) {
            return bad();
        }
        for (size_t k = 0; k < w.Spawns.size(); ++k) {
            const auto& g = w.Spawns[k];
            const auto& st = Spawns[k];
            if (g.Count < 1 || static_cast<uint64_t>(g.Count) > maxU32) return bad();
            const int64_t interval = versusNearest(static_cast<double>(r.TickRate) * g.Delay);
            // An interval of at least 1 also keeps the division below from dividing by zero.
            if (interval < 1 || static_cast<uint64_t>(interval) > maxU32) return bad();
            const int64_t start = versusNearest(static_cast<double>(r.TickRate) * g.StartAt);
            uint64_t first;
            if (start < 0 || !addU(WaveStartedTick, static_cast<uint64_t>(start), first)) return bad();
            const auto count = static_cast<uint64_t>(g.Count);
            uint64_t spawned = count;
            // The first enemy comes at tick first itself, hence the + 1. With first = 100,
            // interval 30, count 5 and T = 165, 65 / 30 + 1 = 3 have spawned, so 2 remain and the
            // next tick is 100 + 3 * 30 = 190. Between waves the whole group counts as spawned.
            if (WaveActive) spawned = T < first ? 0 : std::min(count, (T - first) / static_cast<uint64_t>(interval) + 1);
            uint64_t next;
            if (!mulU(static_cast<uint64_t>(interval), spawned, next) || !addU(first, next, next)) return bad();
            if (st.EnemyID != g.EnemyID || st.Delay != static_cast<uint64_t>(interval) || st.Remaining != count - spawned ||
                st.NextTick != next)
                return bad();
        }
    }

    // 5. towers
    uint32_t prevID = 0;
    uint64_t prevPlaced = 0;
    for (size_t i = 0; i < Towers.size(); ++i) {
        const auto& t = Towers[i];
        // Ids have to rise strictly from above 0, which rules out zero, duplicates and any other
        // order.
        if (t.ID <= prevID) return bad();
        const data::TowerDef* d = data::GetTower(t.DefID);
        if (d == nullptr || !coreSetContains(r, t.DefID)) return bad();
        // The level limit also protects the UpgradeCost lookups below, which go up to index Level
        // - 1.
        if (t.Level > 3 || t.Mode != 0 || t.TargetingMode < 0 || t.TargetingMode > 8 || t.TargetingFilter < 0 ||
            t.TargetingFilter > 3)
            return bad();
        // Invested has to be exact: a cost of 100 with upgrades of 50 and 80 at level 2 gives 230.
        int64_t invested = d->Cost;
        if (d->Cost < 0) return bad();
        for (int j = 0; j < t.Level; ++j) {
            if (d->UpgradeCost[size_t(j)] < 0 || !addI(invested, d->UpgradeCost[size_t(j)], invested)) return bad();
        }
        if (t.Invested != invested) return bad();
        // Written as a negation so that NaN is refused as well.
        if (!(d->FireRate > 0) || !std::isfinite(d->FireRate)) return bad();
        if (t.DefID == "beam") {
            if (t.CooldownTicks != 0) return bad();
        } else {
            uint64_t longest = 0;
            // Takes the longest interval of all levels up to the current one, since a cooldown
            // begun before an upgrade may outlast the new level's. At 60 ticks a second and a rate
            // of 2.5 the interval is 24, so at most 23 may be left.
            for (int j = 0; j <= t.Level; ++j) {
                const double rate = power(d->FireRateUpgrade, j) * d->FireRate;
                if (!(rate > 0) || !std::isfinite(rate)) return bad();
                int64_t n = versusNearest(static_cast<double>(r.TickRate) / rate);
                if (n < 1) n = 1;
                if (static_cast<uint64_t>(n) > maxU32) return bad();
                longest = std::max(longest, static_cast<uint64_t>(n - 1));
            }
            if (t.CooldownTicks > longest) return bad();
        }
        if (t.DefID == "beam") {
            // Target and ramp are either both zero or both set.
            if ((t.BeamTargetID == 0) != (t.BeamRampTicks == 0)) return bad();
            if (t.BeamTargetID != 0 && (t.BeamRampTicks > 180 || trackedBeamTarget(*d, t) < 0)) return bad();
        } else if (t.BeamTargetID != 0 || t.BeamRampTicks != 0) {
            return bad();
        }
        if (t.PlacedTick < 1 || t.PlacedTick > T || t.PlacedTick < prevPlaced) return bad();
        uint64_t placedCap;
        // A tick carries at most M commands, so a tower placed at tick 3 with M = 8 can't have an
        // id above 24.
        if (!mulU(t.PlacedTick, M, placedCap) || placedCap < t.ID) return bad();
        // The placement rule against the towers before this one.
        const int64_t m = versusQuantize(std::max(18.0, d->Size));
        // The field bounds come before the distances and keep the coordinates small, so the
        // squares below can't overflow.
        const int64_t x = t.XQ8, y = t.YQ8;
        if (x < 76800 + m || x > 486400 - m || y < 17920 + m || y > 271360 - m) return bad();
        if ((x - coreXQ8) * (x - coreXQ8) + (y - coreYQ8) * (y - coreYQ8) < 591462400) return bad();
        for (size_t k = 0; k < i; ++k) {
            // Looking only at earlier towers tests each pair once. Distances stay squared, so no
            // root is needed: 10752 * 10752 = 115605504, and a pair exactly that far apart passes.
            const int64_t dx = x - Towers[k].XQ8, dy = y - Towers[k].YQ8;
            if (dx * dx + dy * dy < 115605504) return bad();
        }
        for (const auto& p : paths) {
            // A path has one more point than segments, so k + 1 stays a valid point.
            for (size_t k = 0; k < p.segmentsQ8.size(); ++k) {
                if (versusPointSegmentDistanceSq(x, y, p.pointsXQ8[k], p.pointsYQ8[k], p.pointsXQ8[k + 1],
                                                 p.pointsYQ8[k + 1]) < 177209344)
                    return bad();
            }
        }
        prevID = t.ID;
        prevPlaced = t.PlacedTick;
    }

    // 6. tower counters
    uint64_t towerCap;
    // The counter may lie above the last standing tower, since sold towers leave the list, but
    // never below it.
    if (!mulU(T, M, towerCap) || s.IDs.LastTowerID > towerCap || s.IDs.LastTowerID < prevID) return bad();
    if (LastPlacedTower != 0 && LastPlacedTower != prevID) return bad();

    // 7. enemies
    const data::TowerDef* slowing = data::GetTower("slowing");
    const data::TowerDef* poison = data::GetTower("poison");
    uint64_t prevEnemy = 0;
    for (const auto& e : Enemies) {
        // Ids rise strictly here too. A stunned or injected enemy is refused, like the pending
        // injections at the top.
        if (e.ID <= prevEnemy || e.StunTicks != 0 || e.Injected) return bad();
        const data::EnemyDef* d = data::GetEnemy(e.DefID);
        if (d == nullptr || !IsVersusEnemySupported(e.DefID) || !allowed.contains(e.DefID)) return bad();
        if (e.PathIndex >= paths.size() || WaveNumber < 1) return bad();
        // One multiplier serves all enemies because none may be alive between waves, so those
        // present belong to the current one.
        const double h = VersusSuddenDeathMultipliers(r, WaveNumber).Health;
        const int64_t maxHealth = versusQuantize(d->Health * h), maxShield = versusQuantize(d->ShieldHealth * h);
        if (maxHealth <= 0 || maxHealth != e.MaxHealthQ8 || maxShield < 0 || maxShield != e.MaxShieldQ8) return bad();
        const int64_t travel = travelDistance(e, d);
        // The distance has to stay short of the path's end; an enemy exactly at the end is
        // refused.
        if (travel <= 0 || e.DistanceQ8 < 0 || e.DistanceQ8 >= travel) return bad();
        if (e.HealthQ8 <= 0 || e.HealthQ8 > e.MaxHealthQ8 || e.ShieldQ8 < 0 || e.ShieldQ8 > e.MaxShieldQ8) return bad();
        const auto delay = static_cast<uint32_t>(versusNearest(static_cast<double>(r.TickRate) * d->ShieldRegenDelay));
        if (e.ShieldDelay > delay || (e.MaxShieldQ8 == 0 && e.ShieldDelay != 0)) return bad();
        if (slowing == nullptr) {
            if (e.SlowAmountBPS != 0 || e.SlowTicks != 0) return bad();
        } else if (e.SlowTicks == 0) {
            if (e.SlowAmountBPS != 0) return bad();
        } else {
            // The amount is in basis points, so 0.4 becomes 4000, and it has to match exactly,
            // while the ticks may have run down.
            const auto a = static_cast<uint16_t>(versusNearest(10000 * slowing->SlowAmount));
            const auto ticks = static_cast<uint32_t>(versusNearest(static_cast<double>(r.TickRate) * slowing->SlowDuration));
            if (a == 0 || e.SlowAmountBPS != a || e.SlowTicks > ticks) return bad();
        }
        if (e.PoisonRemainder < 0 || e.PoisonRemainder >= r.TickRate) return bad();
        if (e.PoisonTicks == 0) {
            if (e.PoisonDamageQ8 != 0 || e.PoisonRemainder != 0) return bad();
        } else {
            if (poison == nullptr) return bad();
            const auto ticks = static_cast<uint32_t>(versusNearest(static_cast<double>(r.TickRate) * poison->PoisonDuration));
            if (e.PoisonTicks > ticks) return bad();
            bool level = false;
            // The damage has to equal that of one of the four tower levels. Any level will do,
            // whichever towers are standing now.
            for (int j = 0; j <= 3 && !level; ++j)
                level = e.PoisonDamageQ8 == versusQuantize(power(poison->DamageUpgrade, j) * poison->PoisonDamage);
            if (!level) return bad();
        }
        prevEnemy = e.ID;
    }

    // 8. enemy and event counters
    if (T > 2251799813685247ULL) return bad();
    // The tick limit above keeps T * 8192 within 64 bits. Dead enemies may leave the counter above
    // the last id in the list, never below it.
    if (s.IDs.LastEnemyID > T * 8192 || s.IDs.LastEnemyID < prevEnemy) return bad();
    uint64_t eventCap;
    // Each tick may add M + 2130436 events, so M = 8 and T = 10 allow ids up to 21304440.
    if (!mulU(T, M + 2130436, eventCap) || s.IDs.LastEventID > eventCap) return bad();
    return Ok();
}

}  // namespace hw::versus
