// One tick of a versus arena: waves, statuses, towers, resolution,
// movement, resolution again, wave completion. Every step is exact integer
// arithmetic in a fixed order, so peers and replays agree bit for bit.

#include <algorithm>

#include "internal/data/enemies.hpp"
#include "internal/data/towers.hpp"
#include "internal/versusrules/content.hpp"
#include "internal/versus/simulation.hpp"

namespace hw::versus {

using arena::ArenaEvent;
using arena::ArenaRuntime;
using arena::ArenaState;

namespace {

constexpr int64_t simulationTickSq(int64_t v) { return v * v; }
// Fixed-point scale for path progress: 1048576 is 2^20, so a full path maps to 1048576 and half of
// one to 524288.
constexpr int64_t q20 = 1048576;

struct upgradeMultipliers {
    double damage = 1, fireRate = 1, range = 1;
};

// Level 0 leaves all factors at 1, and each level multiplies once more: a 1.2 damage upgrade at
// level 2 gives 1.44. The plain loop keeps the order of roundings fixed, where a pow call could
// round differently between math libraries and split peers.
upgradeMultipliers multipliersFor(const data::TowerDef& d, uint8_t level) {
    upgradeMultipliers m;
    for (uint8_t i = 0; i < level; ++i) {
        m.damage *= d.DamageUpgrade;
        m.fireRate *= d.FireRateUpgrade;
        m.range *= d.RangeUpgrade;
    }
    return m;
}

int64_t rangeQ8(const data::TowerDef& d, const upgradeMultipliers& m) { return versusQuantize(m.range * d.Range); }

// A definition versus may run, or nullptr.
const data::EnemyDef* supportedEnemy(std::string_view id) {
    const data::EnemyDef* d = data::GetEnemy(id);
    return d != nullptr && IsVersusEnemySupported(id) ? d : nullptr;
}

Error invalidConfig() { return Error(ErrInvalidVersusMatchConfig); }

}  // namespace

// Runs one tick in an order the steps rely on. Statuses come before towers, so an enemy that
// poison has killed is no longer a target. The first resolution removes poison and tower kills
// before anything moves, and the second removes enemies that reached the core during movement. An
// enemy spawned by the wave step can be shot and can move in the same tick. Once Terminal is set,
// later calls return without changing the arena.
void VersusSimulation::AdvanceArena(ArenaState& state, ArenaRuntime& runtime) {
    if (state.Terminal != 0) return;
    applyDirectorEffects(state, runtime);
    advanceWave(state, runtime);
    advanceStatuses();
    advanceTowers(state, runtime);
    resolveEnemies(state, runtime);
    advanceEnemies(state, runtime);
    resolveEnemies(state, runtime);
    completeWave(state, runtime);
    syncCounts(state);
}

// Fliers are measured by the straight line to the core and others by the summed route. A null
// definition falls back to the route length, and a bad path index gives 0.
int64_t VersusSimulation::travelDistance(const VersusEnemyState& e, const data::EnemyDef* d) const {
    if (e.PathIndex >= paths.size()) return 0;
    const auto& p = paths[e.PathIndex];
    return d != nullptr && d->IsFlying ? p.directQ8 : p.totalQ8;
}

// Scaling by the enemy's own travel length makes enemies on paths of different lengths comparable:
// 768 of 1024 units gives 786432, three quarters of q20. A length of zero gives 0 and avoids the
// division.
int64_t VersusSimulation::progressQ20(const VersusEnemyState& e, const data::EnemyDef* d) const {
    const int64_t travel = travelDistance(e, d);
    return travel > 0 ? e.DistanceQ8 * q20 / travel : 0;
}

// Used as the score for targeting mode 5. Movement works out its own per-tick step in
// advanceEnemies, so a change to the speed rule has to be made in both. A speed of 512 slowed by
// 2500 basis points gives 512 * 7500 / 10000 = 384.
int64_t VersusSimulation::effectiveSpeedQ8(const VersusEnemyState& e, const data::EnemyDef& d) const {
    int64_t v = versusQuantize(VersusSuddenDeathMultipliers(rules, WaveNumber).Speed * d.Speed);
    if (e.SlowAmountBPS != 0) v = v * (10000 - static_cast<int64_t>(e.SlowAmountBPS)) / 10000;
    return v;
}

// Turns travelled distance into coordinates. Targeting, range checks and splash all read positions
// through here, so they agree on where an enemy stands. An invalid path index yields (0, 0).
void VersusSimulation::enemyPosition(const VersusEnemyState& e, const data::EnemyDef* d, int64_t& x, int64_t& y) const {
    x = 0, y = 0;
    if (e.PathIndex >= paths.size()) return;
    const auto& p = paths[e.PathIndex];
    int64_t dist = e.DistanceQ8;
    if (dist <= 0) {
        x = p.pointsXQ8[0], y = p.pointsYQ8[0];
        return;
    }
    if (d != nullptr && d->IsFlying) {
        // This test also protects the division below: past it, directQ8 is greater than a positive
        // dist and cannot be zero.
        if (dist >= p.directQ8) {
            x = coreXQ8, y = coreYQ8;
            return;
        }
        x = p.pointsXQ8[0] + (coreXQ8 - p.pointsXQ8[0]) * dist / p.directQ8;
        y = p.pointsYQ8[0] + (coreYQ8 - p.pointsYQ8[0]) * dist / p.directQ8;
        return;
    }
    for (size_t i = 0; i < p.segmentsQ8.size(); ++i) {
        const int64_t l = p.segmentsQ8[i];
        // Walks the segments, spending distance on each. With lengths 512 and 256, a distance of
        // 600 leaves 88, so the point lies 88/256 along the second. The strict comparison keeps
        // dist at 1 or more, so a zero-length segment is skipped and not used as a divisor.
        if (dist > l) {
            dist -= l;
            continue;
        }
        x = p.pointsXQ8[i] + (p.pointsXQ8[i + 1] - p.pointsXQ8[i]) * dist / l;
        y = p.pointsYQ8[i] + (p.pointsYQ8[i + 1] - p.pointsYQ8[i]) * dist / l;
        return;
    }
    x = p.pointsXQ8.back(), y = p.pointsYQ8.back();
}

// ---- waves ----

void VersusSimulation::advanceWave(ArenaState& s, ArenaRuntime& rt) {
    const int64_t T = rules.TickRate;
    if (!WaveActive && s.Tick >= NextWaveTick) {
        ++WaveNumber;
        if (!versusWaveInto(WaveNumber, rules, waveScratch)) {
            rt.RecordError(invalidConfig());
            return;
        }
        WaveActive = true;
        WaveStartedTick = s.Tick;
        Spawns.clear();
        for (const auto& g : waveScratch.Spawns) {
            if (g.Count <= 0 || !IsVersusEnemySupported(g.EnemyID)) {
                rt.RecordError(invalidConfig());
                return;
            }
            versusSpawnState sp;
            sp.EnemyID = g.EnemyID;
            sp.Remaining = static_cast<uint32_t>(g.Count);
            // Seconds become ticks here, counted from the start of the wave. At 60 ticks per
            // second a StartAt of 1.5 falls 90 ticks later, and a Delay of 0.5 spaces spawns 30
            // ticks apart.
            sp.NextTick = s.Tick + static_cast<uint64_t>(versusNearest(static_cast<double>(T) * g.StartAt));
            sp.Delay = static_cast<uint32_t>(versusNearest(static_cast<double>(T) * g.Delay));
            // With a delay of 0 the loop below would not move NextTick on, and the whole group
            // would appear in a single tick. The minimum of 1 spreads it to one enemy per tick.
            if (sp.Delay == 0) sp.Delay = 1;
            Spawns.push_back(std::move(sp));
        }
        ArenaEvent e;
        e.Kind = versusEventWaveStarted;
        e.Code = WaveNumber;
        (void)rt.Emit(&s, e);
    }
    if (!WaveActive) return;
    for (auto& sp : Spawns) {
        while (sp.Remaining != 0 && sp.NextTick <= s.Tick) {
            // The capacity is tested before each spawn, and a full field is recorded as an error
            // instead of dropping or postponing the enemy.
            if (Enemies.size() >= maxVersusEnemies) {
                rt.RecordError(Error(arena::ErrInvalidArenaState));
                return;
            }
            spawnEnemy(s, rt, sp.EnemyID);
            --sp.Remaining;
            sp.NextTick += sp.Delay;
        }
    }
}

// Shared tail of both spawn helpers. Health and shield are scaled by the sudden-death factor of
// the current WaveNumber, so enemies born from a death are scaled like those from the wave list.
// Callers must already have checked the definition and allotted the ID.
void VersusSimulation::appendEnemy(ArenaState& s, ArenaRuntime& rt, const data::EnemyDef& d, uint64_t id, uint8_t path,
                                   int64_t distance) {
    const double health = VersusSuddenDeathMultipliers(rules, WaveNumber).Health;
    VersusEnemyState e;
    e.ID = id;
    e.DefID = d.ID;
    e.PathIndex = path;
    e.DistanceQ8 = distance;
    e.MaxHealthQ8 = e.HealthQ8 = versusQuantize(d.Health * health);
    e.MaxShieldQ8 = e.ShieldQ8 = versusQuantize(d.ShieldHealth * health);
    Enemies.push_back(std::move(e));
    ArenaEvent ev;
    ev.Kind = versusEventEnemySpawned;
    ev.Entity = {versusEntityEnemy, id, 0};
    (void)rt.Emit(&s, ev);
}

void VersusSimulation::applyDirectorEffects(ArenaState& s, ArenaRuntime& rt) {
    // Taking the maximum means a suspension can lengthen a stun but not shorten one. It runs
    // before the injections are added, so enemies that arrive in this tick are not held by it.
    if (suspension != 0)
        for (auto& e : Enemies) e.StunTicks = std::max(e.StunTicks, suspension);
    suspension = 0;
    for (const auto& u : injections) {
        const data::EnemyDef* d = supportedEnemy(u.EnemyID);
        if (d == nullptr) {
            rt.RecordError(invalidConfig());
            return;
        }
        // One enemy is added per listed path, so a path listed twice gets two.
        for (uint8_t path : u.Paths) {
            auto id = s.IDs.NextEnemy();
            if (!id) {
                rt.RecordError(id.error());
                return;
            }
            // The arena's own sudden-death speed is the packet's speed factor.
            VersusEnemyState e;
            e.ID = *id;
            e.DefID = d->ID;
            e.PathIndex = path;
            // Health is scaled by the packet's own multiplier, not by the arena's sudden-death
            // factor. The floor of 1 keeps a tiny multiplier from creating an enemy with no
            // health, which the next resolution would remove at once.
            e.MaxHealthQ8 = e.HealthQ8 = std::max<int64_t>(versusQuantize(d->Health * u.HealthMultiplier), 1);
            e.MaxShieldQ8 = e.ShieldQ8 = versusQuantize(d->ShieldHealth * u.HealthMultiplier);
            // resolveEnemies reads this flag and grants no bounty, score or death spawns for such
            // enemies. They still count as enemies on the field, so completeWave waits for them.
            e.Injected = true;
            Enemies.push_back(std::move(e));
            ArenaEvent ev;
            ev.Kind = versusEventEnemySpawned;
            ev.Entity = {versusEntityEnemy, *id, 0};
            (void)rt.Emit(&s, ev);
        }
    }
    injections.clear();
}

void VersusSimulation::spawnEnemy(ArenaState& s, ArenaRuntime& rt, std::string_view enemy) {
    const data::EnemyDef* d = supportedEnemy(enemy);
    if (d == nullptr) {
        rt.RecordError(invalidConfig());
        return;
    }
    auto id = s.IDs.NextEnemy();
    if (!id) {
        rt.RecordError(id.error());
        return;
    }
    uint8_t path = 0;
    // The wave stream is drawn from only when there is a choice to make. Drawing on single-path
    // maps too would shift later draws, and replays would diverge.
    if (paths.size() >= 2) path = static_cast<uint8_t>(s.RNG.Wave.Intn(static_cast<int64_t>(paths.size())));
    appendEnemy(s, rt, *d, *id, path, 0);
}

// Places an enemy part-way along a given path without drawing a random number. resolveEnemies uses
// it to put children where their parent died. An unsupported ID is skipped silently, unlike in
// spawnEnemy, which records an error.
void VersusSimulation::spawnEnemyAtDistance(ArenaState& s, ArenaRuntime& rt, std::string_view enemy, uint8_t path,
                                            int64_t distance) {
    const data::EnemyDef* d = supportedEnemy(enemy);
    if (d == nullptr) return;
    auto id = s.IDs.NextEnemy();
    if (!id) {
        rt.RecordError(id.error());
        return;
    }
    appendEnemy(s, rt, *d, *id, path, distance);
}

// ---- statuses ----

void VersusSimulation::advanceStatuses() {
    const int64_t T = rules.TickRate;
    for (auto& e : Enemies) {
        const data::EnemyDef* d = supportedEnemy(e.DefID);
        if (d == nullptr) continue;
        if (e.SlowTicks != 0) {
            // The strength must be cleared with the timer. Movement tests SlowAmountBPS alone, and
            // towers keep the larger of the old and new strength.
            if (--e.SlowTicks == 0) e.SlowAmountBPS = 0;
        }
        if (e.PoisonTicks != 0 && e.HealthQ8 > 0) {
            const bool last = e.PoisonTicks == 1;
            --e.PoisonTicks;
            // Damage is stored per second, and the remainder carries the fraction over from tick
            // to tick. With 100 per second at 60 ticks, three ticks deal 1, 2 and 2, exactly
            // 300/60. Poison takes health directly, passing both shield and armor.
            e.PoisonRemainder += e.PoisonDamageQ8;
            e.HealthQ8 -= e.PoisonRemainder / T;
            e.PoisonRemainder %= T;
            // Clearing the strength lets a later, weaker poison apply at its own value instead of
            // inheriting this one.
            if (last) e.PoisonDamageQ8 = 0, e.PoisonRemainder = 0;
        }
        // Regeneration waits until the tick after the countdown reaches zero, because the tick
        // that takes off the last unit also skips the rest of the loop body.
        if (e.ShieldDelay != 0) {
            --e.ShieldDelay;
            continue;
        }
        if (e.ShieldQ8 < e.MaxShieldQ8 && d->ShieldRegenRate > 0) {
            e.ShieldQ8 = std::min(e.ShieldQ8 + versusQuantize(d->ShieldRegenRate) / T, e.MaxShieldQ8);
        }
    }
}

// ---- towers ----

bool VersusSimulation::towerCanTargetEnemy(const data::TowerDef& d, size_t enemy, int64_t range,
                                           const VersusTowerState& t) const {
    if (enemy >= Enemies.size()) return false;
    const auto& e = Enemies[enemy];
    const data::EnemyDef* ed = e.HealthQ8 > 0 ? data::GetEnemy(e.DefID) : nullptr;
    if (ed == nullptr) return false;
    if (d.OnlyTargetFlying && !ed->IsFlying) return false;
    if (!d.CanTargetFlying && !d.OnlyTargetFlying && ed->IsFlying) return false;
    if (d.OnlyTargetUnpoisoned && e.PoisonTicks != 0) return false;
    // Filter 3 is a hard restriction to fliers. Filters 1 and 2 are mere preferences, handled in
    // selectTarget.
    if (t.TargetingFilter == 3 && !ed->IsFlying) return false;
    int64_t x, y;
    enemyPosition(e, ed, x, y);
    // Comparing squares avoids a square root and its rounding. An enemy exactly at the range limit
    // counts as inside.
    return simulationTickSq(range) >= simulationTickSq(t.XQ8 - x) + simulationTickSq(t.YQ8 - y);
}

// Returns an index into Enemies, or -1 if nothing qualifies. The index holds only until the list
// is next compacted.
int VersusSimulation::selectTarget(const data::TowerDef& d, const VersusTowerState& t) const {
    const int64_t range = rangeQ8(d, multipliersFor(d, t.Level));
    int best = -1;
    bool bestPreferred = false;
    int64_t bestScore = 0;
    for (size_t i = 0; i < Enemies.size(); ++i) {
        if (!towerCanTargetEnemy(d, i, range, t)) continue;
        const auto& e = Enemies[i];
        const data::EnemyDef* ed = data::GetEnemy(e.DefID);
        const bool preferred = (t.TargetingFilter == 1 && !ed->IsFlying) || (t.TargetingFilter == 2 && ed->IsFlying);
        int64_t x, y;
        enemyPosition(e, ed, x, y);
        const int64_t d2 = simulationTickSq(t.XQ8 - x) + simulationTickSq(t.YQ8 - y);
        int64_t score;
        // The highest score wins, so modes that look for the smallest value negate it: mode 3
        // picks the nearest enemy and mode 6 the farthest. Unlisted modes pick the enemy furthest
        // along its path.
        switch (t.TargetingMode) {
            case 1: score = -progressQ20(e, ed); break;
            case 2: score = e.HealthQ8 + e.ShieldQ8; break;
            case 3: score = -d2; break;
            case 4: score = -(e.HealthQ8 + e.ShieldQ8); break;
            case 5: score = effectiveSpeedQ8(e, *ed); break;
            case 6: score = d2; break;
            case 7: score = versusQuantize(ed->Armor); break;
            case 8: score = e.ShieldQ8; break;
            default: score = progressQ20(e, ed); break;
        }
        bool better;
        if (best < 0) {
            better = true;
        } else if (preferred != bestPreferred) {
            better = preferred;
        } else if (score != bestScore) {
            better = score > bestScore;
        } else {
            better = e.ID < Enemies[size_t(best)].ID;
        }
        if (better) best = static_cast<int>(i), bestPreferred = preferred, bestScore = score;
    }
    return best;
}

// Beams remember an ID, not an index, because compaction moves enemies around. The lock holds
// while the enemy still passes the full targeting test, even if selectTarget would now choose
// another.
int VersusSimulation::trackedBeamTarget(const data::TowerDef& d, const VersusTowerState& t) const {
    if (t.BeamTargetID == 0) return -1;
    const int64_t range = rangeQ8(d, multipliersFor(d, t.Level));
    for (size_t i = 0; i < Enemies.size(); ++i) {
        if (Enemies[i].ID == t.BeamTargetID && towerCanTargetEnemy(d, i, range, t)) return static_cast<int>(i);
    }
    return -1;
}

// Callers must pass a valid index, a known definition and a positive amount already reduced by
// armor. The shield absorbs first and the rest reaches health. The return value is true when the
// hit leaves no health. The enemy stays in the list for resolveEnemies.
bool VersusSimulation::applyEnemyDamage(ArenaState& s, ArenaRuntime& rt, size_t enemy, int64_t amount) {
    auto& e = Enemies[enemy];
    const data::EnemyDef* d = data::GetEnemy(e.DefID);
    const int64_t before = e.HealthQ8 + e.ShieldQ8;
    if (e.ShieldQ8 > 0) {
        const int64_t absorbed = std::min(amount, e.ShieldQ8);
        e.ShieldQ8 -= absorbed;
        // Restarted only when the shield absorbs something; a hit on an empty shield lets the
        // current countdown run on.
        e.ShieldDelay = static_cast<uint32_t>(versusNearest(static_cast<double>(rules.TickRate) * d->ShieldRegenDelay));
        amount -= absorbed;
    }
    if (amount > 0) e.HealthQ8 -= amount;
    ArenaEvent ev;
    ev.Kind = versusEventEnemyDamaged;
    ev.Entity = {versusEntityEnemy, e.ID, 0};
    // Health may drop below zero, so the clamp limits the reported amount to what was really
    // there: a hit of 500 on 300 remaining reports 300. The factor is 1/256, which turns Q8 back
    // into whole units.
    ev.Amount = static_cast<double>(before - std::max<int64_t>(0, e.ShieldQ8 + e.HealthQ8)) * 0.00390625;
    (void)rt.Emit(&s, ev);
    return e.HealthQ8 < 1;
}

bool VersusSimulation::damageEnemy(ArenaState& s, ArenaRuntime& rt, size_t enemy, int64_t amount) {
    if (enemy >= Enemies.size() || amount <= 0) return false;
    const data::EnemyDef* d = data::GetEnemy(Enemies[enemy].DefID);
    if (d == nullptr || Enemies[enemy].HealthQ8 <= 0) return false;
    // Armor is subtracted from each hit, but at least 256, one whole point, gets through: 1024
    // against armor of 1280 still deals 256.
    return applyEnemyDamage(s, rt, enemy, std::max<int64_t>(amount - versusQuantize(d->Armor), 256));
}

bool VersusSimulation::damageEnemyContinuous(ArenaState& s, ArenaRuntime& rt, size_t enemy, int64_t rate) {
    if (enemy >= Enemies.size() || rate <= 0) return false;
    const data::EnemyDef* d = data::GetEnemy(Enemies[enemy].DefID);
    if (d == nullptr || Enemies[enemy].HealthQ8 <= 0) return false;
    const int64_t T = rules.TickRate;
    const int64_t v = std::max<int64_t>(rate - versusQuantize(d->Armor), 256);
    // Armor and the floor apply to the per-second rate before it is divided among ticks. At 60
    // ticks the minimum rate of 256 becomes (256 + 30) / 60 = 4 per tick. The outer floor of 1
    // keeps a high tick rate from rounding damage to nothing.
    return applyEnemyDamage(s, rt, enemy, std::max<int64_t>((v + T / 2) / T, 1));
}

void VersusSimulation::advanceTowers(ArenaState& s, ArenaRuntime& rt) {
    const double T = rules.TickRate;
    for (auto& t : Towers) {
        const data::TowerDef* d = data::GetTower(t.DefID);
        // Written as a negation so that NaN is skipped as well. It also keeps a zero FireRate out
        // of the division that sets the cooldown.
        if (d == nullptr || !(d->FireRate > 0)) continue;
        const auto m = multipliersFor(*d, t.Level);
        if (t.DefID == "beam") {
            int target = trackedBeamTarget(*d, t);
            if (target < 0) target = selectTarget(*d, t);
            if (target < 0) {
                t.BeamTargetID = 0, t.BeamRampTicks = 0;
                continue;
            }
            // A new target restarts the ramp, so charge built up on one enemy is not carried to
            // another.
            if (Enemies[size_t(target)].ID != t.BeamTargetID) t.BeamTargetID = Enemies[size_t(target)].ID, t.BeamRampTicks = 0;
            if (t.BeamRampTicks < 180) ++t.BeamRampTicks;
            // The ramp runs from 1050 basis points on the first tick (1 * 9000 / 180 + 1000) to
            // 10000 at tick 180, that is from 10.5% to full damage.
            const int64_t ramp = int64_t{t.BeamRampTicks} * 9000 / 180 + 1000;
            const double dps = ((m.damage * d->Damage) * d->FireRate) * m.fireRate;
            const int64_t rate = versusQuantize((static_cast<double>(ramp) * dps) / 10000);
            if (damageEnemyContinuous(s, rt, size_t(target), rate)) t.BeamTargetID = 0, t.BeamRampTicks = 0;
            continue;
        }
        if (t.CooldownTicks != 0) {
            --t.CooldownTicks;
            continue;
        }
        const int target = selectTarget(*d, t);
        if (target < 0) continue;
        const double g = d->Damage * m.damage;
        damageEnemy(s, rt, size_t(target), versusQuantize(g));
        if (d->SplashRadius > 0) {
            // The target may have just died, but it is still in the list, so its position can
            // serve as the centre of the splash.
            const data::EnemyDef* td = data::GetEnemy(Enemies[size_t(target)].DefID);
            int64_t cx, cy;
            enemyPosition(Enemies[size_t(target)], td, cx, cy);
            const int64_t r = versusQuantize(d->SplashRadius);
            const int64_t splash = versusQuantize(0.55 * g);
            for (size_t i = 0; i < Enemies.size(); ++i) {
                if (i == size_t(target) || Enemies[i].HealthQ8 <= 0) continue;
                int64_t x, y;
                enemyPosition(Enemies[i], data::GetEnemy(Enemies[i].DefID), x, y);
                // Splash ignores the tower's targeting flags, so a tower that cannot aim at fliers
                // can still hit them this way. Armor is applied separately to each enemy struck.
                if (simulationTickSq(x - cx) + simulationTickSq(y - cy) <= simulationTickSq(r)) damageEnemy(s, rt, i, splash);
            }
        }
        auto& e = Enemies[size_t(target)];
        if (d->SlowAmount > 0) {
            const auto slow = static_cast<uint16_t>(versusNearest(d->SlowAmount * 10000));
            // Strength and duration are raised independently: an enemy slowed by 3000 for 20 more
            // ticks and hit with 2000 for 60 ends up at 3000 for 60. Poison below merges the same
            // way.
            if (e.SlowAmountBPS < slow) e.SlowAmountBPS = slow;
            const auto ticks = static_cast<uint32_t>(versusNearest(T * d->SlowDuration));
            if (e.SlowTicks < ticks) e.SlowTicks = ticks;
        }
        if (d->PoisonDamage > 0) {
            const int64_t dmg = versusQuantize(d->PoisonDamage * m.damage);
            if (e.PoisonDamageQ8 < dmg) e.PoisonDamageQ8 = dmg;
            const auto ticks = static_cast<uint32_t>(versusNearest(T * d->PoisonDuration));
            if (e.PoisonTicks < ticks) e.PoisonTicks = ticks;
        }
        const auto n = static_cast<uint32_t>(versusNearest(T / (d->FireRate * m.fireRate)));
        // The tick that fires counts towards the interval, hence the minus one. At 60 ticks and 2
        // shots per second n is 30: the next 29 ticks count down and the 30th fires.
        t.CooldownTicks = n == 0 ? 0 : n - 1;
    }
}

void VersusSimulation::clearBeamTarget(uint64_t enemyID) {
    for (auto& t : Towers) {
        if (t.BeamTargetID == enemyID) t.BeamTargetID = 0, t.BeamRampTicks = 0;
    }
}

// Run after movement, so a beam whose target has left its range or reached the core ends the tick
// unlocked and with no ramp.
void VersusSimulation::clearInvalidBeamTargets() {
    for (auto& t : Towers) {
        if (t.DefID != "beam") continue;
        const data::TowerDef* d = data::GetTower(t.DefID);
        if (t.BeamTargetID == 0 || d == nullptr || trackedBeamTarget(*d, t) < 0) t.BeamTargetID = 0, t.BeamRampTicks = 0;
    }
}

// ---- resolution and movement ----

void VersusSimulation::resolveEnemies(ArenaState& s, ArenaRuntime& rt) {
    const size_t atStart = Enemies.size();
    children.clear();
    size_t kept = 0;
    for (size_t i = 0; i < Enemies.size(); ++i) {
        auto& e = Enemies[i];
        if (e.HealthQ8 > 0) {
            if (kept != i) Enemies[kept] = std::move(e);
            ++kept;
            continue;
        }
        clearBeamTarget(e.ID);
        const data::EnemyDef* d = data::GetEnemy(e.DefID);
        // advanceEnemies also sets health to 0 for an enemy that reaches the core, so the
        // travelled distance tells arrivals from kills. Arrivals earn nothing and spawn nothing.
        const bool arrived = e.PathIndex < paths.size() && e.DistanceQ8 >= travelDistance(e, d);
        if (!arrived && d != nullptr && !e.Injected) {
            // The 128-bit product cannot overflow before the division, which truncates: a drop of
            // 15 at 50 percent pays 7.
            const auto bounty = static_cast<int64_t>(static_cast<__int128>(d->CurrencyDrop) * rules.KillBountyPercent / 100);
            if (auto r = s.Resources.AddCurrency(bounty, true); !r) {
                rt.RecordError(r.error());
                return;
            }
            if (auto r = s.Resources.AddScore(d->ScoreValue); !r) {
                rt.RecordError(r.error());
                return;
            }
            if (!d->SpawnOnDeath.empty() && d->SpawnOnDeathCount > 0) {
                for (int64_t c = 0; c < d->SpawnOnDeathCount && atStart + size_t(c) + 1 < maxVersusEnemies; ++c)
                    children.push_back({d->SpawnOnDeath, e.PathIndex, e.DistanceQ8});
            }
        }
        ArenaEvent ev;
        ev.Kind = versusEventEnemyRemoved;
        ev.Entity = {versusEntityEnemy, e.ID, 0};
        (void)rt.Emit(&s, ev);
    }
    Enemies.resize(kept);
    for (const auto& c : children) {
        if (Enemies.size() >= maxVersusEnemies) break;
        spawnEnemyAtDistance(s, rt, c.enemy, c.path, c.distance);
    }
}

void VersusSimulation::advanceEnemies(ArenaState& s, ArenaRuntime& rt) {
    const double speed = VersusSuddenDeathMultipliers(rules, WaveNumber).Speed;
    for (auto& e : Enemies) {
        if (e.HealthQ8 <= 0 || e.PathIndex >= paths.size()) continue;
        if (e.StunTicks != 0) {
            --e.StunTicks;
            continue;
        }
        const data::EnemyDef* d = supportedEnemy(e.DefID);
        if (d == nullptr) {
            rt.RecordError(invalidConfig());
            return;
        }
        int64_t step = versusQuantize((speed * d->Speed) / rules.TickRate);
        if (e.SlowAmountBPS != 0) step = step * (10000 - static_cast<int64_t>(e.SlowAmountBPS)) / 10000;
        // Without this floor, a slow enemy whose step rounds to 0 would stop for good and its wave
        // could not complete.
        if (step <= 0) step = 1;
        e.DistanceQ8 += step;
        if (e.DistanceQ8 < travelDistance(e, d)) continue;
        const int64_t lost = s.Resources.DamageCore(d->IsBoss ? 5 : 1);
        // Marks the arrival for the second resolveEnemies call, which removes it without a reward.
        // Erasing it here would disturb the running loop.
        e.HealthQ8 = 0;
        ArenaEvent hit;
        hit.Kind = versusEventCoreHit;
        hit.Entity = {versusEntityCore, 1, 0};
        hit.Related = {versusEntityEnemy, e.ID, 0};
        hit.Amount = static_cast<double>(lost);
        (void)rt.Emit(&s, hit);
        if (s.Resources.Integrity == 0) {
            s.Terminal = 1;
            ArenaEvent fell;
            fell.Kind = versusEventCoreFell;
            fell.Entity = {versusEntityCore, 1, 0};
            (void)rt.Emit(&s, fell);
        }
    }
    clearInvalidBeamTargets();
}

// A wave ends when the field is empty and no group has spawns left. An empty field alone is not
// enough, as a later group may still be waiting for its tick.
void VersusSimulation::completeWave(ArenaState& s, ArenaRuntime& rt) {
    if (!WaveActive || !Enemies.empty()) return;
    for (const auto& sp : Spawns) {
        if (sp.Remaining != 0) return;
    }
    if (!versusWaveInto(WaveNumber, rules, waveScratch)) {
        rt.RecordError(invalidConfig());
        return;
    }
    // Wide: a bonus far past the authored table saturates rather than overflows.
    const auto stipend = static_cast<int64_t>(static_cast<__int128>(waveScratch.BonusCurrency) * rules.WaveStipendPercent / 100);
    // The closing wave's income is saved and the counter reset before the stipend is credited.
    s.Resources.LastWaveIncome = s.Resources.CurrentWaveIncome;
    s.Resources.CurrentWaveIncome = 0;
    if (auto r = s.Resources.AddCurrency(stipend, false); !r) {
        rt.RecordError(r.error());
        return;
    }
    WaveActive = false;
    NextWaveTick = s.Tick + rules.IntermissionTicks;
    ArenaEvent ev;
    ev.Kind = versusEventWaveCompleted;
    ev.Amount = static_cast<double>(stipend);
    ev.Code = WaveNumber;
    (void)rt.Emit(&s, ev);
}

}  // namespace hw::versus
