// Projectiles: the projectile phase and hit resolution (the pool and its
// admission are the World's, world/projectile_admission.hpp; the trigger is the
// tower's, towers/tower_fire.cpp).
// The phase runs in two steps for every worker count: flight
// and the collision search against the field as it stood when the phase
// began (inline or on the workers, each slot on its own), then every result
// applied in list order on this thread. A found enemy that an earlier hit
// of the same tick killed or moved is searched for again here, so hits
// resolve as if the projectiles flew one after another, and every random
// draw happens in list order. A large splash hands each enemy's own share of
// its hit to the workers and applies the shared rest here in list order.

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <optional>
#include <tuple>

#include "internal/pmath/pmath.hpp"
#include "internal/scenes/gameplay/world/enemy_marks.hpp"
#include "internal/scenes/gameplay/world/combat_rules.hpp"
#include "internal/scenes/gameplay/world/combat_trace.hpp"
#include "internal/scenes/gameplay/world/damage_numbers.hpp"
#include "internal/scenes/gameplay/enemies/enemy.hpp"
#include "internal/scenes/gameplay/enemies/enemy_damage.hpp"
#include "internal/scenes/gameplay/world/enemy_side.hpp"
#include "internal/scenes/gameplay/world/pools.hpp"
#include "internal/scenes/gameplay/world/sounds.hpp"
#include "internal/scenes/gameplay/towers/rail_visuals.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/hero.hpp"
#include "internal/scenes/gameplay/towers/synergy.hpp"
#include "internal/scenes/gameplay/world/geometry.hpp"
#include "internal/scenes/gameplay/world/hit_damage.hpp"
#include "internal/scenes/gameplay/world/prefetch.hpp"

namespace hw::gameplay {

void runOnWorkers(World& s, workQueue& q, doneQueue& done, int64_t n, double dt, const char* phase);

namespace {

bool alive(const EnemyRef& r) { return r.E != nullptr && !r.E->Dead && r.E->Generation == r.Generation; }


double normalizeAngle(double a) { return std::remainder(a, 2 * pi); }

void turnToward(Projectile* p, geom::Vec2 goal, double k, double dt) {
    double want = pmath::Atan2(goal.Y - p->Pos.Y, goal.X - p->Pos.X);
    double e = normalizeAngle(want - p->Angle);
    p->Angle += std::clamp(e, -k * dt, k * dt);
    double sn, c;
    pmath::SinCos(p->Angle, sn, c);
    p->Vel = {c * p->Speed, sn * p->Speed};
}

void trailStep(Projectile* p, double dt) {
    p->TrailTimer += dt;
    if (p->TrailTimer >= 0.015) {
        p->TrailTimer = 0;
        p->Trail[size_t(p->TrailIndex)] = p->Pos;
        p->TrailIndex = (p->TrailIndex + 1) % 8;
    }
}

void home(Projectile* p, double dt) {
    if (!p->Homing || !alive(p->Target)) return;
    geom::Vec2 goal = p->Target.E->Pos;
    if (!p->IsMissile) {
        turnToward(p, goal, p->HomingSpeed, dt);
        return;
    }
    double v = p->TowerDef->ProjectileSpeed;
    if (p->FlightTime < 0.25) {
        if (p->Speed > 0.5 * v) p->Speed = std::max(0.5 * v, p->Speed - 0.8 * v * dt);
        turnToward(p, goal, 1, dt);
    } else if (p->FlightTime < 0.7) {
        turnToward(p, goal, 3 + (p->FlightTime - 0.25) / 0.45 * 5, dt);
        if (p->Speed < 0.8 * v) p->Speed += 0.5 * v * dt;
    } else {
        turnToward(p, goal, 12, dt);
        if (p->Speed < 1.3 * v) p->Speed = std::min(1.3 * v, p->Speed + 2 * v * dt);
    }
}

bool offField(const World& s, geom::Vec2 q) {
    return std::isnan(q.X) || std::isnan(q.Y) || q.X < -50 || q.X > encounterCanvasWidth(s) + 50 || q.Y < -50 ||
           q.Y > encounterCanvasHeight(s) + 50;
}

struct hitContext {
    const World* s;
    const Projectile* p;
};

bool hitsCandidate(const void* context, int index) {
    const auto& c = *static_cast<const hitContext*>(context);
    const Enemy* e = c.s->enemies[size_t(index)];
    return projectileCanHitEnemy(c.p, e) && !projectileAlreadyHit(c.p, e);
}

// The first enemy the projectile touches, in the grid's result order. With
// probes (one per enemy, current), distance is tested against them and a
// record is read only for a candidate within reach; the collision index
// then finds the same enemy among the few probes near the shot.
Enemy* collide(const World& s, const Projectile* p, std::vector<int>& buf, const enemyProbe* probes = nullptr) {
    buf.clear();
    if (!s.enemyGrid) return nullptr;
    double sz = projectileCollisionSize(p);
    if (probes != nullptr && s.projectileIndex.Built()) {
        if (!s.projectileIndex.MayTouch(p->Pos.X, p->Pos.Y, sz)) return nullptr;
        const hitContext c{&s, p};
        const int i = s.projectileIndex.First(*s.enemyGrid, probes, p->Pos.X, p->Pos.Y, (25 + sz) * s.worldScale, sz,
                                              hitsCandidate, &c);
        return i < 0 ? nullptr : s.enemies[size_t(i)];
    }
    s.enemyGrid->QueryRadius(buf, p->Pos.X, p->Pos.Y, (25 + sz) * s.worldScale);
    const size_t n = s.enemies.size();
    for (int idx : buf) {
        if (idx < 0 || size_t(idx) >= n) continue;
        // Distance first: most candidates of the covered cells fail it.
        if (probes != nullptr) {
            const enemyProbe& q = probes[idx];
            double r = q.Size + sz;
            if (!(r * r > dist2(p->Pos, {q.X, q.Y}))) continue;
        }
        Enemy* e = s.enemies[size_t(idx)];
        if (probes == nullptr) {
            if (e->Def == nullptr) continue;
            double r = e->Def->Size + sz;
            if (!(r * r > dist2(p->Pos, e->Pos))) continue;
        }
        if (!projectileCanHitEnemy(p, e) || projectileAlreadyHit(p, e)) continue;
        return e;
    }
    return nullptr;
}

// Copies every enemy's position and size for the flight pass, on the
// workers when the pass runs there; false when the storage was not prepared
// for this many enemies. The phase sorts them into the collision index.
bool takeEnemyProbes(World& s, bool parallel) {
    auto& probes = s.workers.enemyProbes;
    const size_t n = s.enemies.size();
    // Taken before the marks sweep, for the same list.
    const bool ahead = s.workers.probesAhead && s.workers.probesAheadCount == n;
    s.workers.probesAhead = false;
    if (ahead) return true;
    if (probes.size() < n) return false;
    if (parallel)
        runOnWorkers(s, s.workers.projectileProbeChan, s.workers.projectileDoneChan, int64_t(n), 0, "projectile_probes");
    else
        projectileProbeRange(s, 0, 0, int64_t(n), 0);
    return true;
}

}  // namespace

void sortProbes(World& s) { s.projectileIndex.Sort(s.workers.enemyProbes.data(), s.enemies.size()); }

namespace {

// A missile that may lose its target and be decided on in the in-order step.
bool mayOrphan(const Projectile* p) { return p->IsMissile && p->Homing && !p->OrphanDecided && p->FlightTime > 0.25; }

// Flight of one slot; touches only the projectile and the result.
// A shot's flight, up to its test against the enemies: true when the test
// is owed (flyTest), which needs the collision index; the flight reads none
// of it.
bool flyMoves(const World& s, Projectile* p, ProjectileHitResult& res, double dt) {
    res = ProjectileHitResult{};
    res.P = p;
    if (p == nullptr || p->TowerDef == nullptr) {
        res.OffScreen = true;
        return false;
    }
    if (p->StasisFrozen) {
        res.Flying = true;
        return false;
    }
    if (p->IsBarrageMissile) {
        flyBarrageArc(p, dt);
        if (p->BarrageFlightTime >= p->BarrageFlightDuration) {
            res.Hit = true;
            res.HitPos = p->BarrageTargetPos;
        } else {
            res.Flying = true;
        }
        return false;
    }
    if (p->IsMissile) {
        p->FlightTime += dt;
        if (p->FlightTime > 5) {
            res.OffScreen = true;
            return false;
        }
        trailStep(p, dt);
    }
    home(p, dt);
    p->Pos = {p->Pos.X + p->Vel.X * dt, p->Pos.Y + p->Vel.Y * dt};
    if (offField(s, p->Pos)) {
        res.OffScreen = true;
        return false;
    }
    res.Screened = !p->IsGhostProjectile;
    res.Trail = p->IsGhostProjectile ? 2 : 1;
    if (p->IsGhostProjectile) {
        res.Flying = !mayOrphan(p);
        return false;
    }
    return true;
}

// The test flyMoves left owed: the first enemy the shot touches.
void flyTest(const World& s, ProjectileHitResult& res, std::vector<int>& buf, const enemyProbe* probes) {
    Projectile* p = res.P;
    if (Enemy* e = collide(s, p, buf, probes); e != nullptr) {
        res.Hit = true;
        res.HitEnemy = e;
        res.HitPos = e->Pos;
        return;
    }
    res.Flying = !mayOrphan(p);
}

void flySlot(const World& s, Projectile* p, ProjectileHitResult& res, double dt, std::vector<int>& buf,
             const enemyProbe* probes) {
    if (flyMoves(s, p, res, dt)) flyTest(s, res, buf, probes);
}

// A flown slot's flags for the hits loop: whether it flies on (with a
// shot), whether a drone may screen it, and its trail.
constexpr uint8_t flightFlies = 1, flightScreened = 2;
constexpr int flightTrailShift = 2;
// Between the flight pass and the test pass: the shot's test is owed.
constexpr uint8_t flightTestOwed = 16;

uint8_t flightStep(const ProjectileHitResult& r) {
    return uint8_t((r.P != nullptr && r.Flying ? flightFlies : 0) | (r.Screened ? flightScreened : 0) |
                   (r.Trail & 3) << flightTrailShift);
}

bool swarmDroneContact(World& s, Projectile* p) {
    if (s.activeSwarmDrones.empty() || !s.swarmDroneGrid) return false;
    double sz = projectileCollisionSize(p);
    auto& buf = s.swarmDroneQueryBuf;
    buf.clear();
    s.swarmDroneGrid->QueryRadius(buf, p->Pos.X, p->Pos.Y, 10 + sz);
    for (int idx : buf) {
        if (idx < 0 || size_t(idx) >= s.activeSwarmDrones.size()) continue;
        SwarmDrone* d = s.activeSwarmDrones[size_t(idx)];
        if (d == nullptr || d->State == 1) continue;
        double r = d->Size + sz;
        if (!(r * r > dist2(d->Pos, p->Pos))) continue;
        swarmDroneTakeDamage(d, getMusicDamageMult(s, p->SourceTower) * p->Damage);
        return true;
    }
    return false;
}

// Splash catches the drones inside it too.
void splashSwarmDrones(World& s, geom::Vec2 P, double R, double D) {
    if (s.activeSwarmDrones.empty() || !s.swarmDroneGrid) return;
    auto& buf = s.swarmDroneQueryBuf;
    buf.clear();
    s.swarmDroneGrid->QueryRadius(buf, P.X, P.Y, R);
    for (int idx : buf) {
        if (idx < 0 || size_t(idx) >= s.activeSwarmDrones.size()) continue;
        SwarmDrone* d = s.activeSwarmDrones[size_t(idx)];
        if (d == nullptr || d->State == 1 || dist2(d->Pos, P) > R * R) continue;
        swarmDroneTakeDamage(d, 0.35 * D);
    }
}

// A splash damages most of the hundreds of candidates it walks, and each
// one it damages reads and writes a dozen lines spread over the record, then
// its damage sources two pointers further on. The walk asks for them in
// stages, so each stage reads only what an earlier one asked for: far ahead
// the lines of the reach test, which hold the sources' pointer too; nearer,
// for a candidate in reach, the damaged lines and the sources' list; then
// the list's entries.
constexpr size_t splashTestAhead = 16, splashDamageAhead = 10, splashEntriesAhead = 4;

bool mayReach(const Enemy* x, geom::Vec2 P, double R) { return !x->Dead && !(dist2(x->Pos, P) > R * R); }

// The stages of one walk over the query's candidates. The damage stage
// keeps the sources' list of a candidate it found in reach for the entries
// stage. Candidates at or past `end` are not the walk's: on the workers
// another slot may be writing them, so only their lines are asked for,
// unread.
class splashAhead {
public:
    splashAhead(const World& s, geom::Vec2 at, double radius)
        : idx(s.queryResults.data()), size(s.queryResults.size()), list(s.enemies.data()), count(s.enemies.size()),
          P(at), R(radius) {}

    [[gnu::always_inline]] void ask(size_t i, size_t end) {
        test(i + splashTestAhead);
        damage(i + splashDamageAhead, end);
        entries(i + splashEntriesAhead);
    }

    // Runs the stages the walk would have run at the candidates before
    // `from`, so a block's walk starts with its first candidates' lines
    // asked for: the damage stage stops at a block's end, so each block
    // began with its first ten candidates' hit lines not asked for at all.
    void start(size_t from, size_t end) {
        constexpr size_t toDamage = splashTestAhead - splashDamageAhead;
        constexpr size_t toEntries = splashTestAhead - splashEntriesAhead;
        for (size_t k = 0; k < splashTestAhead; ++k) {
            test(from + k);
            if (k >= toDamage) damage(from + k - toDamage, end);
            if (k >= toEntries) entries(from + k - toEntries);
        }
    }

private:
    static constexpr size_t ring = 16;  // more than the damage stage's lead
    static_assert(ring > splashDamageAhead && splashDamageAhead > splashEntriesAhead);

    // The reach test reads the first line and the flags on the second,
    // which the record's layout checks keep beside the sources' pointer.
    [[gnu::always_inline]] void test(size_t at) {
        if (const Enemy* x = candidate(at, size); x != nullptr) {
            prefetchLine(&x->Pos);
            prefetchLine(&x->DamageSources);
        }
    }

    [[gnu::always_inline]] void damage(size_t at, size_t end) {
        const damageSourceMap*& due = sourcesDue[at % ring];
        due = nullptr;
        const Enemy* x = candidate(at, end);
        if (x == nullptr || !mayReach(x, P, R)) return;
        // Every hit writes health, the hit timer and the damage number's
        // lines: those are asked for as writes, so the hit's stores wait on
        // no copy the movement pass left on another core.
        prefetchLineToWrite(&x->HP);
        prefetchLine(&x->StunTimer), prefetchLine(&x->SlowTimer), prefetchLine(&x->PoisonTimer);
        prefetchLine(&x->MarkedTimer), prefetchLine(&x->SlowAmount), prefetchLine(&x->Armor);
        prefetchLine(&x->Shield), prefetchLine(&x->ShatteredVulnTimer), prefetchLineToWrite(&x->SplashHitMark);
        prefetchLineToWrite(&x->DmgAccum), prefetchLine(&x->MarkedMult);
        prefetchLine(&x->SuppressCompetitiveRewards);
        prefetchLineToWrite(&x->DmgAccumMax);
        if (x->DamageSources != nullptr) {
            due = x->DamageSources;
            prefetchLine(due);
        }
    }

    [[gnu::always_inline]] void entries(size_t at) {
        // The hit adds to one of the entries.
        if (const damageSourceMap* m = sourcesDue[at % ring]; m != nullptr && !m->empty()) {
            const char* a = reinterpret_cast<const char*>(&*m->begin());
            const char* b = reinterpret_cast<const char*>(&*(m->end() - 1));
            for (; a <= b; a += 64) prefetchLineToWrite(a);
            prefetchLineToWrite(b);
        }
    }

    const Enemy* candidate(size_t i, size_t end) const {
        if (i >= end || i >= size) return nullptr;
        const int k = idx[i];
        return k < 0 || size_t(k) >= count ? nullptr : list[size_t(k)];
    }

    const int* idx;
    size_t size;
    Enemy* const* list;
    size_t count;
    geom::Vec2 P;
    double R;
    // The sources' lists of the damage stage's candidates in reach, by position.
    std::array<const damageSourceMap*, ring> sourcesDue{};
};

double groundFirePenalty(const Projectile* p, const Enemy* e, double runMult) {
    if (!p->GroundFirePenalty || e->Def == nullptr || !e->Def->IsFlying) return 1;
    return runMult > 0 ? runMult : 0.3;
}

bool rogueRun(const World& s) { return s.gameMode == ModeRoguelike && s.towerSide.run != nullptr; }

void postDamage(World& s, Enemy* e, double dealt) {
    if (rogueRun(s) && dealt > 0) s.towerSide.run->PostDamageEffects(e, dealt);
}

constexpr data::Color shatterColor{140, 220, 255, 255};

void accumulate(World& s, Enemy* e, bool crit, bool armored, const Projectile* p, double dealt) {
    if (p->TowerDef != nullptr) accumulateHitDamageInOrder(s, e, crit, armored, p->TowerDef->Color, dealt);
}

std::string_view defID(const Projectile* p) { return p->TowerDef != nullptr ? std::string_view(p->TowerDef->ID) : ""; }

// ---- splash ----
//
// The walk in order and the workers' walk share the per-candidate steps
// here and above, inlined into both, so the walk in order pays no calls.

bool shatters(const Projectile* p, const Enemy* x) { return x->SlowTimer > 0 && p->ShatterBonus > 0; }

bool flies(const Enemy* x) { return x->Def != nullptr && x->Def->IsFlying; }

constexpr data::Color hitSparkWhite{255, 255, 255, 255}, hitSparkFrost{100, 200, 255, 255};

// The sparks of a piercing or shattering hit: `n` white, one more frost.
void hitSparks(World& s, const Projectile* p, const Enemy* x, int64_t n) {
    if (!s.towerSide.effectsShown) return;
    if (p->ArmorPiercing > 0) postParticleBurst(s, combatVisualSide::towers, x->Pos.X, x->Pos.Y, n, hitSparkWhite);
    if (shatters(p, x)) postParticleBurst(s, combatVisualSide::towers, x->Pos.X, x->Pos.Y, n + 1, hitSparkFrost);
}

// An orbital-strike missile landing in a gravity field marks that field and
// hits half as hard again.
double orbitalStrikeFactor(World& s, const Projectile* p, geom::Vec2 P) {
    if (p->TowerKind != towerKind::missile || !synergyPlusActive(s, plusSynergy::orbitalStrike)) return 1;
    for (Tower* t : s.towers) {
        if (t == nullptr || t->Kind != towerKind::gravity || dist2(t->Pos, P) > t->RangeSq) continue;
        t->SynergyPlusOrbitalStrikeTimer = 1;
        return 1.5;
    }
    return 1;
}

// A splash's damage to a candidate in its reach: its modifiers, the armour
// the shot shreds, then the hit.
[[gnu::always_inline]] inline damageResult splashDamage(const Projectile* p, const Tower* tower, std::string_view id,
                                                       double D, double groundFire, Enemy* x) {
    double g = groundFirePenalty(p, x, groundFire) * D;
    if (shatters(p, x)) g *= 1 + p->ShatterBonus;
    g *= 1 + p->ShrapnelBonus;
    if (tower != nullptr && tower->MutExecutionerBonus > 0 && x->HP / x->MaxHP <= 0.2)
        g *= 1 + tower->MutExecutionerBonus;
    if (tower != nullptr && tower->SynergyPlusFlyingDmgBoost > 0 && flies(x)) g *= 1 + tower->SynergyPlusFlyingDmgBoost;
    // Only a boss changes the damage; the test here spares the rest a call.
    auto [gb, a] = x->Def->IsBoss ? CalculateBossDamage(x, id, g, p->Pos.X, p->Pos.Y) : std::pair{g, 0.0};
    if (p->ArmorShred > 0) x->Armor = std::max(0.0, x->Armor - p->ArmorShred);
    return takeDamageOf(*x, gb, p->SlowAmount, p->SlowDuration, 0, 0, std::max(p->ArmorPiercing, a));
}

// The slow and poison a splash leaves on a candidate it hit.
[[gnu::always_inline]] inline void splashMarks(const Projectile* p, Tower* tower, Enemy* x, bool killed) {
    if (!killed && tower != nullptr && tower->MutFrostSlow) {
        x->SlowAmount = std::max(x->SlowAmount, 0.15);
        x->SlowTimer = 1;
    }
    if (p->SynergyMiniPoison && !x->Dead) {
        x->PoisonDamage = std::max(x->PoisonDamage, 6.0);
        x->PoisonTimer = 2;
        x->PoisonSourceTower = tower;
    }
}

// Candidates from which a splash walks its enemies on the workers; below,
// the hand-over costs more than the walk.
constexpr size_t splashSpreadFrom = 256;

// Whether a splash's hits touch nothing but their own candidates and the
// shared totals.
bool plainSplash(const World& s, const Projectile* p, const Tower* tower) {
    if (s.workers.pool.passOpen() || rogueRun(s)) return false;
    return tower == nullptr || p->IsShrapnel || s.towerSide.synergy.records.empty() || !anySynergyPlusActive(s);
}

// Whether a splash may walk its enemies on the workers. Each candidate's
// hit then writes only its own record (the grid lists an enemy once) and
// reads nothing another candidate's hit writes. A run's post-damage effects
// and the upgraded synergies' splash hooks may act on other enemies, so such
// splashes stay in order.
bool splashSpreads(const World& s, const Projectile* p, const Tower* tower, size_t candidates) {
    const workerState& w = s.workers;
    if (!w.spreading() || candidates < splashSpreadFrom || w.splashOutcomes.size() < candidates ||
        w.splashCredits.size() < candidates || w.splashCounts.size() < candidates)
        return false;
    return plainSplash(s, p, tower);
}

// The words, trace entries and sparks of a walked splash's candidates
// [from, to) in list order: the part of its in-order half that reads the
// enemies. They read no total, and the totals draw nothing, so they go
// apart from the sums.
void splashOutcomeVisuals(World& s, const Projectile* p, Tower* tower, size_t from, size_t to, bool traced,
                          bool sparks) {
    const std::vector<int>& buf = s.queryResults;
    const splashOutcome* out = s.workers.splashOutcomes.data();
    for (size_t i = from; i < to; ++i) {
        const splashOutcome& o = out[i];
        if (!o.Reached || !(o.Shattered || traced || sparks)) continue;
        const Enemy* x = s.enemies[size_t(buf[i])];
        if (o.Shattered) SpawnStatusText(s, "SHATTER", shatterColor, x->Pos.X, x->Pos.Y);
        if (traced) s.damageTrace->Record(tower, x, o.Dealt);
        if (sparks) hitSparks(s, p, x, 2);
    }
}

// The upgraded synergies' say in a direct hit of a synergy member: the
// killzone's stacks on one slowed enemy, the overwatch mark, the prism's
// light, a painted target opened to the sniper and the suppression stacks.
double upgradedSynergyHitFactor(const World& s, Tower* t, const Enemy* e, double g, double& ap) {
    const bool slowed = e->SlowTimer > 0;
    if (t->Kind == towerKind::rapid && t->SynergyPlusKillzone) {
        if (slowed && e->Generation == t->SynergyPlusKillzoneTargetGen) {
            if (t->SynergyPlusKillzoneStacks < 10) ++t->SynergyPlusKillzoneStacks;
        } else {
            t->SynergyPlusKillzoneStacks = 0;
        }
        t->SynergyPlusKillzoneTargetGen = e->Generation;
        if (slowed && t->SynergyPlusKillzoneStacks > 0) g *= 1 + 0.03 * double(t->SynergyPlusKillzoneStacks);
    }
    if (t->Kind == towerKind::sniper) {
        if (t->SynergyPlusOverwatch && e->OverwatchVuln > 0 && e->OverwatchVulnTimer > 0) g *= e->OverwatchVuln;
        if (t->SynergyPlusPrismIlluminate && isEnemyInPrismField(s, e)) g *= 1.3;
        if (e->PulsePainted && e->PulsePaintTimer > 0) ap = 1;
    }
    if (t->Kind == towerKind::rapid && e->SuppressionRapidStacks > 0 && e->SuppressionRapidTimer > 0)
        g *= 1 + 0.1 * double(e->SuppressionRapidStacks);
    return g;
}

// A plain splash walked in order on this thread, for a splash that may not
// spread: what the walk asks of the splash (its tower's credit and stats
// source, whether numbers and sparks show) is looked up once for all its
// hits. Plain as the workers' walk is: no open pass, no run effects, no
// upgraded synergy hooks. Returns the kills.
int64_t walkPlainSplashInOrder(World& s, const Projectile* p, Tower* tower, std::string_view id, geom::Vec2 P,
                               double R, double D, bool crit) {
    const std::vector<int>& buf = s.queryResults;
    std::optional<towerDamageCredit> credit;
    if (tower != nullptr) credit.emplace(tower);
    towerStatsSource* const stats = tower != nullptr ? towerStatsSourceKey(tower) : nullptr;
    const bool counted = p->TowerDef != nullptr, traced = combatTraceOn(s.damageTrace);
    const bool numbers = counted && numbersShown(s, crit);
    const bool sparks = s.towerSide.effectsShown && (p->ArmorPiercing > 0 || p->ShatterBonus > 0);
    const data::Color color = counted ? p->TowerDef->Color : data::Color{};
    const double groundFire = s.towerSide.groundFireMult;
    int64_t kills = 0;
    splashAhead ahead(s, P, R);
    for (size_t i = 0; i < buf.size(); ++i) {
        ahead.ask(i, buf.size());
        const int idx = buf[i];
        if (idx < 0 || size_t(idx) >= s.enemies.size()) continue;
        Enemy* x = s.enemies[size_t(idx)];
        if (!projectileCanHitEnemy(p, x) || dist2(x->Pos, P) > R * R) continue;
        if (shatters(p, x)) SpawnStatusText(s, "SHATTER", shatterColor, x->Pos.X, x->Pos.Y);
        const damageResult res = splashDamage(p, tower, id, D, groundFire, x);
        const bool killed = x->Dead;
        splashMarks(p, tower, x, killed);
        if (traced) s.damageTrace->Record(tower, x, res.Dealt);
        if (tower != nullptr && res.Dealt > 0 && !x->SuppressCompetitiveRewards) {
            credit->AddInRun(res.Dealt);
            trackDamageEntry(*x, tower, stats, res.Dealt);
        }
        if (counted && res.Dealt > 0 && std::isfinite(res.Dealt))
            s.totalDamageDealt.store(s.totalDamageDealt.load(std::memory_order_relaxed) + res.Dealt,
                                     std::memory_order_relaxed);
        if (numbers && accumulateEnemyDamageNumber(s, x, crit, res.Armored, color, res.Dealt))
            ++s.numberRules.pendingAccumulators;
        if (sparks) hitSparks(s, p, x, 2);
        if (!x->Dead) leaveSplashMark(*x);
        kills += killed ? 1 : 0;
    }
    return kills;
}

// A walked block's share of the shared totals, in the order walked, with
// the sums in registers: kept in memory across the pass's other calls, each
// amount had waited on the stores of the last.
[[gnu::noinline]] void tallySplashBlock(const workerState& w, int64_t block, size_t from, towerDamageRun& credit,
                                        double& total, int64_t& kills, int64_t& opened) {
    const splashBlock& b = w.splashBlocks[size_t(block)];
    const double* credits = w.splashCredits.data() + from;
    const double* counts = w.splashCounts.data() + from;
    const size_t credited = size_t(b.Credited), counted = size_t(b.Counted);
    credit.Held([&](auto add) {
        double sum = total;
        // The two sums are apart, so each one's adds wait on its own only.
        for (size_t j = 0; j < std::max(credited, counted); ++j) {
            if (j < credited) add(credits[j]);
            if (j < counted) sum += counts[j];
        }
        total = sum;
    });
    kills += b.Killed;
    opened += b.Opened;
}

// A large splash: each candidate's own hit on the workers, then the rest in
// list order here: what is shared with other hits (the tower's totals and
// experience, the encounter's total, the trace, status texts) as the walk in
// order would have done it. That half writes nothing the walk's half reads
// (no enemy, no field of the tower the walk reads), so it follows the
// blocks as they end while the later ones are still walked: this thread
// walks a block of its own whenever the next to follow is not done yet.
// Each slot keeps to its own run of blocks, whose records its core mostly
// wrote last; blocks taken in list order across slots cost the walk more
// than this half takes. Returns the kills.
int64_t walkSplashOnWorkers(World& s, const Projectile* p, Tower* tower, std::string_view id, geom::Vec2 P, double R,
                            double D, bool crit) {
    const size_t n = s.queryResults.size();
    const bool traced = combatTraceOn(s.damageTrace);
    // Only the words, the trace and the sparks read the enemy.
    const bool sparks = s.towerSide.effectsShown && (p->ArmorPiercing > 0 || p->ShatterBonus > 0);
    const bool visuals = traced || sparks || p->ShatterBonus > 0;
    // A tower's first hits file their entries under the source the credit
    // in order makes at its first amount.
    s.workers.splash = {p, tower, tower != nullptr ? towerStatsSourceKey(tower) : nullptr, P, R, D, crit, visuals, id};
    workerPool& pool = s.workers.pool;
    if (!pool.openMarked(s.workers.projectileSplashChan, s.workers.projectileDoneChan, int64_t(n), 0)) return 0;
    ++s.workers.splashPasses;
    // Nothing here reads the tower's totals or the encounter's: both are
    // summed aside in list order and written back once.
    towerDamageRun credit(tower);  // only a hit with a tower is credited
    double total = s.totalDamageDealt.load(std::memory_order_relaxed);
    int64_t kills = 0, opened = 0;
    const int64_t blocks = pool.openBlocks(), size = pool.openBlockLength();
    bool closed = false;  // every block is done
    for (int64_t next = 0;;) {
        for (; next < blocks && (closed || pool.blockDone(next)); ++next) {
            const size_t from = size_t(next * size), to = std::min(n, size_t((next + 1) * size));
            if (visuals) splashOutcomeVisuals(s, p, tower, from, to, traced, sparks);
            tallySplashBlock(s.workers, next, from, credit, total, kills, opened);
        }
        if (next == blocks) break;
        if (pool.runOwnBlock() || pool.awaitBlock(next)) continue;
        pool.finish(s.workers.stallLimit, "projectile_splash");
        closed = true;
    }
    if (!closed) pool.finish(s.workers.stallLimit, "projectile_splash");
    credit.Settle();
    s.totalDamageDealt.store(total, std::memory_order_relaxed);
    s.numberRules.pendingAccumulators += opened;
    return kills;
}

// The hit of one projectile on enemy e at P: crit, run relics, music, then
// the splash or the direct resolution. Returns whether it was critical.
bool resolveHit(World& s, Projectile* p, Enemy* e, geom::Vec2 P) {
    Tower* tower = p->SourceTower;
    double D = p->Damage;
    bool c = false;
    if (tower != nullptr && tower->SynergyPlusCritChainTimer > 0 && p->CritMultiplier > 0) {
        tower->SynergyPlusCritChainTimer = 0;
        c = true;
        D *= p->CritMultiplier;
    } else if (p->CritChance > 0) {
        double r = s.randFloat();
        if (r < p->CritChance) c = true, D *= p->CritMultiplier;
    }
    if (rogueRun(s) && e != nullptr) std::tie(c, D) = s.towerSide.run->ProjectileFirstHitEffects(p->CritMultiplier, e, c, D);
    if (rogueRun(s) && e != nullptr) D *= s.towerSide.run->DamageModifier(e);
    if (tower != nullptr) D *= getMusicDamageMult(s, tower);
    std::string_view id = defID(p);
    const towerKind kind = p->TowerKind, towerAt = kindOf(tower);

    double R = p->SplashRadius;
    if (R > 0) {
        const double splashD = orbitalStrikeFactor(s, p, P) * D;
        auto& buf = s.queryResults;
        buf.clear();
        if (s.enemyGrid) s.enemyGrid->QueryRadius(buf, P.X, P.Y, R);
        // Nothing below queries the shared buffer, so the list stays as walked.
        int64_t kills = 0;
        if (splashSpreads(s, p, tower, buf.size())) {
            kills = walkSplashOnWorkers(s, p, tower, id, P, R, splashD, c);
        } else if (plainSplash(s, p, tower)) {
            kills = walkPlainSplashInOrder(s, p, tower, id, P, R, splashD, c);
        } else {
            splashAhead ahead(s, P, R);
            for (size_t i = 0; i < buf.size(); ++i) {
                ahead.ask(i, buf.size());
                int idx = buf[i];
                if (idx < 0 || size_t(idx) >= s.enemies.size()) continue;
                Enemy* x = s.enemies[size_t(idx)];
                if (!projectileCanHitEnemy(p, x) || dist2(x->Pos, P) > R * R) continue;
                if (shatters(p, x)) SpawnStatusText(s, "SHATTER", shatterColor, x->Pos.X, x->Pos.Y);
                damageResult res = splashDamage(p, tower, id, splashD, s.towerSide.groundFireMult, x);
                postDamage(s, x, res.Dealt);
                bool killed = x->Dead;
                splashMarks(p, tower, x, killed);
                x->TrackDamageSource(tower, res.Dealt);
                accumulate(s, x, c, res.Armored, p, res.Dealt);
                hitSparks(s, p, x, 2);
                if (!x->Dead) leaveSplashMark(*x);
                if (!x->Dead && !p->IsShrapnel) onSynergyPlusSplashHit(s, x, tower, P.X, P.Y);
                kills += killed ? 1 : 0;
            }
        }
        splashSwarmDrones(s, P, R, D);
        if (s.match.achievements != nullptr && kills > 0) s.match.achievements->OnSplashKills(kills);
        if (p->TowerDef != nullptr) spawnSplashRing(s, p->TowerDef->Color, P.X, P.Y, R);
        // The guest's ring comes with the impact effect, at the same qualities.
        if (kind == towerKind::splash && s.perf.qualityLevel < 2) {
            spawnImpactEffect(s, p->TowerDef->Color, 0, P.X, P.Y, R, 0.35);
            sendVisualEvent(s, visualEvent::ring, uint8_t(areaRing::splash), uint16_t(int64_t(R)), P, p->TowerDef->Color);
        }
        for (int64_t k = 0; k < p->PrismMiniExplosions && s.towerSide.effectsShown; ++k) {
            double th = double(k) * 2 * pi / double(p->PrismMiniExplosions);
            geom::Vec2 Q{P.X + 0.6 * R * pmath::Cos(th), P.Y + 0.6 * R * pmath::Sin(th)};
            postParticleBurst(s, combatVisualSide::towers, Q.X, Q.Y, 4, p->PrismColor);
            double q = 25 * s.worldScale;
            buf.clear();
            if (s.enemyGrid) s.enemyGrid->QueryRadius(buf, Q.X, Q.Y, q);
            for (int idx : buf) {
                if (idx < 0 || size_t(idx) >= s.enemies.size()) continue;
                Enemy* x = s.enemies[size_t(idx)];
                if (x->Dead || dist2(x->Pos, Q) > q * q) continue;
                damageResult res = x->TakeDamage(0.25 * D, 0, 0, 0, 0, p->ArmorPiercing);
                x->TrackDamageSource(tower, res.Dealt);
            }
        }
        return c;
    }

    double g = groundFirePenalty(p, e, s.towerSide.groundFireMult) * D;
    if (e->SlowTimer > 0 && p->ShatterBonus > 0) g *= 1 + p->ShatterBonus;
    if (e->SlowTimer > 0 && p->ShatterBonus > 0) SpawnStatusText(s, "SHATTER", shatterColor, e->Pos.X, e->Pos.Y);
    if (tower != nullptr && tower->MutExecutionerBonus > 0 && e->HP / e->MaxHP <= 0.2) g *= 1 + tower->MutExecutionerBonus;
    auto [gb, a] = CalculateBossDamage(e, id, g, p->Pos.X, p->Pos.Y);
    g = gb;
    if (p->ArmorShred > 0) e->Armor = std::max(0.0, e->Armor - p->ArmorShred);
    if (p->ExecuteThreshold > 0 && p->ExecuteThreshold >= e->HP / e->MaxHP) {
        c = true;
        g = e->Shield + e->HP + 1;
    }
    if (e->SentinelPinned) {
        if (tower != nullptr && tower->SynergySentinelPinVuln > 0) g *= 1 + tower->SynergySentinelPinVuln;
        if (kind == towerKind::sniper && isSynergyPlusActive(s, "execution_protocol")) g *= 2;
    }
    if (tower != nullptr && tower->SynergyPlusFlyingDmgBoost > 0 && flies(e)) g *= 1 + tower->SynergyPlusFlyingDmgBoost;
    double ap = std::max(p->ArmorPiercing, a);
    if (tower != nullptr && !s.towerSide.synergy.records.empty()) g = upgradedSynergyHitFactor(s, tower, e, g, ap);
    bool prismShield = p->PrismShieldMult > 0 && e->Shield > 0;
    if (prismShield) e->ShieldDisrupted = true, e->ShieldDisruptTimer = 0.1;
    damageResult res = e->TakeDamage(g, p->SlowAmount, p->SlowDuration, p->PoisonDamage, p->PoisonDuration, ap);
    if (prismShield && e->ShieldDisruptTimer <= 0.1) e->ShieldDisrupted = false, e->ShieldDisruptTimer = 0;
    postDamage(s, e, res.Dealt);
    if (p->BurnDamage > 0 && p->BurnDuration > 0) e->ApplyBurn(tower, p->BurnDamage, p->BurnDuration);
    if (p->AppliesPermafrost > 0 && p->SlowAmount > 0) e->PermafrostMult = p->AppliesPermafrost;
    if (p->SlowAmount > 0 && tower != nullptr && tower->SynergyPushback > 0 && !e->Dead)
        s.pushEnemyBack(e, tower->SynergyPushback);
    // A drone's spotting pays out on the next sniper shot, then is spent.
    if (kind == towerKind::sniper && e->DroneSpotted && e->DroneSpottedMult > 1) {
        const double bonus = (e->DroneSpottedMult - 1) * res.Dealt;
        e->HP -= bonus;
        e->TrackDamageSource(tower, bonus);
        if (e->HP <= 0) e->Dead = true;
        e->DroneSpotted = false, e->DroneSpottedMult = 0;
    }
    if (towerAt == towerKind::sniper) {
        if (tower->XPLevel == 3) e->MarkedMult = 1.2, e->MarkedTimer = 3;
        if (tower->XPLevel >= 4) e->MarkedMult = 1.3, e->MarkedTimer = 5;
    }
    if (!e->Dead && tower != nullptr && tower->MutFrostSlow) {
        e->SlowAmount = std::max(e->SlowAmount, 0.15);
        e->SlowTimer = 1;
    }
    if (towerAt == towerKind::disruptor) {
        e->VulnerabilityMult = 1 + tower->DisruptVulnAmount;
        e->VulnerabilityTimer = tower->DisruptVulnDuration;
        e->ShieldDisrupted = true;
        e->ShieldDisruptTimer = tower->DisruptVulnDuration;
        e->Shield = std::max(0.0, e->Shield - tower->DisruptShieldStrip);
        e->Armor = std::max(0.0, e->Armor - tower->DisruptArmorReduce);
        if (synergyPlusActive(s, plusSynergy::shatteredDefenses)) {
            e->ShieldRegenBlockTimer = 5, e->ShatteredVulnTimer = 5;
            s.enemySide.marks.noteOtherMarks();
        }
        if (synergyPlusActive(s, plusSynergy::suppressionBarrage)) {
            if (e->SuppressionRapidStacks < 5) ++e->SuppressionRapidStacks;
            e->SuppressionRapidTimer = 5;
            s.enemySide.marks.noteOtherMarks();
        }
    }
    if (p->IsGravitySingularity && p->GravitySlowAmt > 0.05) {
        if (!p->GravityFirstHit) {
            s.pushEnemyBack(e, p->GravityPushback);
            p->GravityFirstHit = true;
        }
        if (p->GravitySlowAmt > e->SlowAmount || e->SlowTimer <= 0) e->SlowAmount = p->GravitySlowAmt;
        e->SlowTimer = p->GravitySlowDur;
        e->GravitySlowed = true;
        p->GravitySlowAmt = std::max(0.05, p->GravitySlowAmt - p->GravitySlowDecay);
        if (tower != nullptr && tower->XPLevel == 3) e->AccretionMult = 1.1, e->AccretionTimer = 3;
        if (tower != nullptr && tower->XPLevel >= 4) e->AccretionMult = 1.15, e->AccretionTimer = 5;
        ++p->Pierce;
    }
    if (p->PoisonDamage > 0) e->PoisonSourceTower = tower;
    e->TrackDamageSource(tower, res.Dealt);
    // The adagio's frost counts every hit, the killing one too.
    if (tower != nullptr && tower->IsHero && tower->Kind == towerKind::heroAdagio) heroAdagioOnHit(tower, e);
    // Disruption splash on a crit: the whole cells under the query, no distance test.
    if (c && tower != nullptr && tower->SynergyDisruptSplashCrit && s.enemyGrid) {
        auto& buf = s.queryResults;
        buf.clear();
        s.enemyGrid->QueryRadius(buf, e->Pos.X, e->Pos.Y, 60 * s.worldScale);
        for (int idx : buf) {
            if (idx < 0 || size_t(idx) >= s.enemies.size()) continue;
            Enemy* x = s.enemies[size_t(idx)];
            if (x->Dead || x == e) continue;
            x->VulnerabilityMult = 1.2;
            x->VulnerabilityTimer = 2;
        }
    }
    if (res.Dealt > 0 && isTowerInChainLightningZone(s.ariaBoostZones, tower)) applyChainLightning(s, e, res.Dealt);
    hitSparks(s, p, e, 3);
    if (p->PoisonSpreads && p->PoisonDamage > 0) e->PoisonSpreads = true;
    if (p->CreatesCloud && p->PoisonDamage > 0) {
        if (PoisonCloud* cl = s.acquirePoisonCloud(); cl != nullptr) {
            *cl = PoisonCloud{};
            cl->Pos = e->Pos;  // where the enemy stands after this hit's knock-back
            cl->Radius = 50 * s.worldScale;
            cl->PoisonDamage = 0.5 * p->PoisonDamage;
            cl->PoisonDur = p->PoisonDuration;
            cl->Duration = 3;
            cl->Color = {50, 200, 50, 150};
            cl->SourceTower = tower;
            s.poisonClouds.push_back(cl);
        }
    }
    if (kind == towerKind::poison && s.perf.qualityLevel < 2) {
        // The guest's ring comes with the impact effect, at the same qualities.
        spawnImpactEffect(s, p->TowerDef->Color, 1, e->Pos.X, e->Pos.Y, 18, 0.5);
        sendVisualEvent(s, visualEvent::ring, uint8_t(areaRing::poison), 18, e->Pos, p->TowerDef->Color);
    }
    onSynergyDirectHit(s, tower, e, c, e->Dead);
    accumulate(s, e, c, res.Armored, p, res.Dealt);
    return c;
}

// Applies one flown slot on the loop thread.
// A trail particle behind a shot that flies on, from the visual generator:
// a ghost's at full quality only, a miss's above the two lowest levels.
void flightTrail(World& s, const Projectile* p, bool ghost) {
    if (!s.towerSide.effectsShown || s.perf.qualityLevel >= (ghost ? 1 : 2) || p->TowerDef == nullptr) return;
    if (ensureVisualRNG(s).Float64() < (ghost ? 0.3 : 0.5))
        postParticleTrail(s, p->Pos.X, p->Pos.Y, p->Vel.X, p->Vel.Y, p->TowerDef->Color);
}

// Whether a flown slot's shot only flies on, with nothing to draw and no
// drone that may screen it: all applySlot would do is keep it in order.
bool onlyFliesOn(uint8_t step, bool screens, bool trails, int64_t quality) {
    if ((step & flightFlies) == 0 || ((step & flightScreened) != 0 && screens)) return false;
    const int trail = step >> flightTrailShift;
    return trail == 0 || !trails || quality >= (trail == 2 ? 1 : 2);
}

// The end of the run of slots from `i` that only fly on, eight flags at a
// time: a slot's flags sit in the low bits of its byte, so one word holds
// eight slots' and a few masks test them all.
size_t endOfFlyingOn(const uint8_t* steps, size_t i, size_t n, bool screens, bool trails, int64_t quality) {
    if constexpr (std::endian::native == std::endian::little) {
        constexpr uint64_t low = 0x0101010101010101ull;
        // A shot's trail (1, or 3) is drawn below quality 2, a ghost's (2) below quality 1.
        const uint64_t screen = screens ? low : 0, trailOne = !trails || quality >= 2 ? low : 0;
        const uint64_t trailTwo = !trails || quality >= 1 ? low : 0;
        static_assert(flightFlies == 1 && flightScreened == 2 && flightTrailShift == 2);
        for (; i + 8 <= n; i += 8) {
            uint64_t x;
            std::memcpy(&x, steps + i, 8);
            const uint64_t t0 = x >> 2 & low, t1 = x >> 3 & low;
            const uint64_t trailOK = (~(t0 | t1) & low) | (t0 & trailOne) | (~t0 & t1 & trailTwo);
            const uint64_t ok = x & low & ~(x >> 1 & screen) & trailOK;
            if (ok != low) return i + size_t(std::countr_zero(~ok & low)) / 8;
        }
    }
    while (i < n && onlyFliesOn(steps[i], screens, trails, quality)) ++i;
    return i;
}

void applySlot(World& s, ProjectileHitResult& res) {
    Projectile* p = res.P;
    if (p == nullptr) return;
    if (res.Flying && (!res.Screened || s.activeSwarmDrones.empty() || !s.swarmDroneGrid)) {
        // The record stays unread: the flight wrote it, on a worker's core.
        if (res.Trail != 0) flightTrail(s, p, res.Trail == 2);
        s.aliveProjectiles.push_back(p);
        return;
    }
    if (p->TowerDef == nullptr || res.OffScreen) {
        recycleActiveProjectile(s, p);
        return;
    }
    if (p->IsBarrageMissile) {
        if (res.Hit) {
            barrageImpact(s, p, res.HitPos);
            recycleActiveProjectile(s, p);
        } else {
            s.aliveProjectiles.push_back(p);
        }
        return;
    }
    if (p->StasisFrozen) {
        s.aliveProjectiles.push_back(p);
        return;
    }
    // Drones screen their carriers: a drone in the way takes the whole shot.
    if (!p->IsGhostProjectile && swarmDroneContact(s, p)) {
        recycleActiveProjectile(s, p);
        return;
    }
    Enemy* e = nullptr;
    if (res.Hit) {
        e = res.HitEnemy;
        // An earlier hit of this tick may have killed or moved it.
        if (!projectileCanHitEnemy(p, e) || projectileAlreadyHit(p, e)) {
            e = collide(s, p, s.queryResults);
        } else {
            double r = e->Def->Size + projectileCollisionSize(p);
            if (!(r * r > dist2(p->Pos, e->Pos))) e = collide(s, p, s.queryResults);
        }
    }
    if (e == nullptr) {
        if (mayOrphan(p) && !alive(p->Target)) {
            p->OrphanDecided = true;
            double r = s.randFloat();
            if (r < 0.8) {
                detonateOrphanMissile(s, p);
                return;
            }
            p->OrphanFlyOnly = true;
        }
        flightTrail(s, p, p->IsGhostProjectile);
        s.aliveProjectiles.push_back(p);
        return;
    }
    geom::Vec2 P = e->Pos;
    bool crit = resolveHit(s, p, e, P);
    recordProjectileHit(s, p, e);
    if (crit) {
        if (s.towerSide.effectsShown) postParticleBurst(s, combatVisualSide::towers, P.X, P.Y, 8, p->TowerDef->Color);
        sendVisualEvent(s, visualEvent::explosion, 8, 0, P, p->TowerDef->Color);
    }
    if (p->TowerKind == towerKind::missile || p->TowerKind == towerKind::splash)
        spawnExplosionFlash(s, explosionWhite, P.X, P.Y, 0.7);
    s.posted.sound(soundImpact);
    if (s.towerSide.effectsShown && s.perf.qualityLevel < 1) {
        postParticleImpact(s, P.X, P.Y, p->TowerDef->Color);
        postWarpImpulse(s, P.X, P.Y, 30, 60);
    }
    sendVisualEvent(s, visualEvent::impact, 0, 0, P, p->TowerDef->Color);
    if (p->TowerKind == towerKind::sniper) triggerRailCannonImpactVisual(p->SourceTower, P);
    if (p->IsMissile && p->SourceTower != nullptr && p->SourceTower->XPLevel >= 3 && !p->IsClusterMini)
        spawnClusterMissiles(s, p, P);
    if (p->SplitOnImpact) spawnSplitProjectiles(s, p, P);
    if (p->PrismSplit) spawnPrismSplitProjectiles(s, p, P);
    if (p->Pierce > 0) {
        --p->Pierce;
        if (s.match.achievements != nullptr && p->HitEnemies != nullptr)
            s.match.achievements->OnPierceHit(int64_t(p->HitEnemies->size()));
        s.aliveProjectiles.push_back(p);
        return;
    }
    if (p->ChainCount > 0) {
        handleChainProjectile(s, p, e);
        return;
    }
    if (p->IsGravitySingularity && p->SourceTower != nullptr && p->SourceTower->SynergyLeaveFrostField)
        spawnFrostField(s, p->SourceTower, p->Pos.X, p->Pos.Y);
    recycleActiveProjectile(s, p);
}

// The first prism field the projectile is inside modifies it, once.
void prismStep(World& s, Projectile* p) {
    if (s.prismTowers.empty() || p->PrismModified || p->IsGhostProjectile || p->IsBarrageMissile) return;
    const towerSideState& ts = s.towerSide;
    bool inBounds = p->Pos.X >= ts.prismBoundsMinX && p->Pos.X <= ts.prismBoundsMaxX &&
                    p->Pos.Y >= ts.prismBoundsMinY && p->Pos.Y <= ts.prismBoundsMaxY;
    if (!ts.prismAnyUltActive && !inBounds) return;
    for (Tower* t : s.prismTowers) {
        if (t == nullptr || t->Disabled) continue;
        if (t->PrismOverchargeMode && t->PrismFieldTimer > 0 && !t->UltActive) continue;
        if (!t->UltActive) {
            double r = corruptionEffectiveRange(t);
            if (dist2(p->Pos, t->Pos) > r * r) continue;
        }
        applyPrismModification(p, t);
        if (t->PrismOverchargeMode) {
            ++t->PrismShotCount;
            if (t->PrismShotCount > 7) t->PrismFieldTimer = 1;
        }
        // A glint where the shot enters, at most fifty a tick.
        if (s.towerSide.effectsShown && s.perf.qualityLevel < 1 && s.towerSide.prismParticleCount < 50 &&
            t->Def != nullptr) {
            postParticleBurst(s, combatVisualSide::towers, p->Pos.X, p->Pos.Y, 3, t->Def->Color);
            ++s.towerSide.prismParticleCount;
        }
        return;
    }
}

}  // namespace

bool projectileCanHitEnemy(const Projectile* p, const Enemy* e) {
    if (e == nullptr || e->Def == nullptr || e->Dead || e->Blinking) return false;
    if (e->Phased) return towerCorruptionAllowsPhaseSight(p->SourceTower);
    return true;
}

bool projectileAlreadyHit(const Projectile* p, const Enemy* e) {
    return p->HitEnemies != nullptr && p->HitEnemies->count(e) != 0;
}

double projectileCollisionSize(const Projectile* p) {
    if (p == nullptr || p->TowerDef == nullptr) return 0;
    // The gravity ultimate's enlarged singularity strikes as large as it is drawn.
    const double s = p->TowerDef->ProjectileSize;
    return p->IsGravitySingularity && p->GravityScale > 1 ? s * p->GravityScale : s;
}

void recordProjectileHit(World& s, Projectile* p, Enemy* e) {
    if (p == nullptr || e == nullptr) return;
    if (!(p->Pierce > 0 || p->ChainCount > 0 || p->HitEnemies != nullptr)) return;
    if (p->HitEnemies == nullptr) {
        if (s.capacityFrozen && s.pools.hitEnemySetPool.empty()) {
            ++s.perf.projCapFizzlesFrame;
            return;
        }
        p->HitEnemies = s.pools.getHitEnemiesMap();
    }
    p->HitEnemies->insert(e);
}

void finishProjectileFilter(World& s) {
    s.projectiles.swap(s.aliveProjectiles);
    std::fill(s.aliveProjectiles.begin(), s.aliveProjectiles.end(), nullptr);
    s.aliveProjectiles.clear();
    s.projectileAdmissionUsed = int64_t(s.projectiles.size());
}

// ---- the phase ----

namespace {

// How many records ahead the flight pass asks for one's lines; at four the
// pass still waited on the record it was about to fly.
constexpr int64_t flightAhead = 8;

// How many enemies ahead the probes pass asks for one's first line. The pass
// only copies a position and a size from each, far less work than a line's
// trip, so it asks much further ahead than the sweeps do.
constexpr int64_t probeAhead = 48;

// A flight step reads the record's flight block and what follows it, and
// the collision search its size, which a singularity's scale enlarges; the
// rarer shots (missiles' trails, barrage arcs) read further up.
void prefetchFlight(const Projectile* p) {
    if (p == nullptr) return;
    prefetchBetween(&p->TowerDef, &p->HitEnemies);
    prefetchBetween(&p->IsGravitySingularity, &p->GravityScale);
}

// The line of a homing shot's target that its steering reads (where the
// enemy is, whether it lives), written by the enemies' movement on whichever
// core moved it; the shot's own lines are fetched a step earlier.
void prefetchTarget(const Projectile* p) {
    if (p != nullptr && p->Homing && p->Target.E != nullptr) prefetchLine(&p->Target.E->Pos);
}

}  // namespace

void projectileProbeRange(World& s, int64_t worker, int64_t start, int64_t end, double) {
    enemyProbe* probes = s.workers.enemyProbes.data();
    Enemy* const* list = s.enemies.data();
    for (int64_t i = start; i < end; ++i) {
        if (i + probeAhead < end) prefetchLine(&list[i + probeAhead]->Pos);
        const Enemy* e = list[i];
        probes[i] = {e->Pos.X, e->Pos.Y, e->Def != nullptr ? e->Def->Size : std::numeric_limits<double>::quiet_NaN()};
    }
    s.projectileIndex.Place(probes, size_t(start), size_t(end), size_t(worker));
}

void projectileFlightRange(World& s, int64_t, int64_t start, int64_t end, double dt) {
    ProjectileHitResult* results = s.workers.projectileHitResults.data();
    uint8_t* steps = s.workers.flightSteps.data();
    Projectile* const* list = s.projectiles.data();
    for (int64_t i = start; i < end; ++i) {
        if (i + 2 * flightAhead < end) prefetchFlight(list[i + 2 * flightAhead]);
        if (i + flightAhead < end) prefetchTarget(list[i + flightAhead]);
        steps[i] = flyMoves(s, list[i], results[i], dt) ? flightTestOwed : flightStep(results[i]);
    }
}

// The flight, and the marks' sweep when it is left to it, stripe by stripe.
void marksAndFlightRange(World& s, int64_t worker, int64_t start, int64_t end, double dt) {
    s.workers.marksFlight.split(
        start, end, [&](int64_t a, int64_t b) { projectileFlightRange(s, worker, a, b, dt); },
        [&](int64_t a, int64_t b) { enemySynergyMarksRange(s, worker, a, b, dt); });
}

// The tests the flight pass left owed, against the index sorted meanwhile.
void projectileTestRange(World& s, int64_t worker, int64_t start, int64_t end, double) {
    auto& buf = s.workers.queryResults[size_t(worker)];
    const enemyProbe* probes = s.workers.probesTaken ? s.workers.enemyProbes.data() : nullptr;
    ProjectileHitResult* results = s.workers.projectileHitResults.data();
    uint8_t* steps = s.workers.flightSteps.data();
    Projectile* const* list = s.projectiles.data();
    for (int64_t i = start; i < end; ++i) {
        // The test reads the lines the flight does: where the shot is, its hit list and its size.
        if (const int64_t j = i + flightAhead; j < end && steps[j] == flightTestOwed) prefetchFlight(list[j]);
        if (steps[i] != flightTestOwed) continue;
        flyTest(s, results[i], buf, probes);
        steps[i] = flightStep(results[i]);
    }
}

void projectileSplashRange(World& s, int64_t, int64_t start, int64_t end, double) {
    workerState& w = s.workers;
    const splashWalk& h = w.splash;
    const Projectile* p = h.P;
    const bool counted = p->TowerDef != nullptr;
    const std::vector<int>& buf = s.queryResults;
    splashOutcome* out = w.splashOutcomes.data();
    double* credits = w.splashCredits.data() + start;
    double* counts = w.splashCounts.data() + start;
    splashBlock b;
    const geom::Vec2 P = h.At;
    const double R = h.Radius;
    splashAhead ahead(s, P, R);
    ahead.start(size_t(start), size_t(end));
    for (int64_t i = start; i < end; ++i) {
        ahead.ask(size_t(i), size_t(end));
        if (h.Outcomes) out[i] = splashOutcome{};
        const int idx = buf[size_t(i)];
        if (idx < 0 || size_t(idx) >= s.enemies.size()) continue;
        Enemy* x = s.enemies[size_t(idx)];
        if (!projectileCanHitEnemy(p, x) || dist2(x->Pos, P) > R * R) continue;
        const bool shattered = shatters(p, x);
        const damageResult res = splashDamage(p, h.Source, h.ID, h.Damage, s.towerSide.groundFireMult, x);
        const bool killed = x->Dead;
        splashMarks(p, h.Source, x, killed);
        if (h.Outcomes) out[i] = {res.Dealt, true, shattered};
        if (h.Source != nullptr && res.Dealt > 0 && !x->SuppressCompetitiveRewards) {
            credits[b.Credited++] = res.Dealt;
            trackDamageEntry(*x, h.Source, h.Stats, res.Dealt);
        }
        if (counted && res.Dealt > 0 && std::isfinite(res.Dealt)) counts[b.Counted++] = res.Dealt;
        if (counted) b.Opened += accumulateEnemyDamageNumber(s, x, h.Crit, res.Armored, p->TowerDef->Color, res.Dealt);
        if (!x->Dead) leaveSplashMark(*x);
        b.Killed += killed;
    }
    w.splashBlocks[size_t(start / w.pool.openBlockLength())] = b;
}

void World::updateProjectiles(double dt) {
    traceStep("updateProjectiles");
    ensureProjectileAdmission(*this);
    if (aliveProjectiles.capacity() != 0 && int64_t(aliveProjectiles.capacity()) < projectileAdmissionLimit) {
        projectileAdmissionLimit = int64_t(aliveProjectiles.capacity());
        projectileAdmissionUsed = std::min(projectileAdmissionUsed, projectileAdmissionLimit);
    }
    aliveProjectiles.clear();
    towerSide.prismParticleCount = 0;
    towerSide.prismAnyUltActive = false;
    for (const Tower* t : prismTowers)
        if (t != nullptr && t->UltActive) towerSide.prismAnyUltActive = true;
    size_t n = projectiles.size();
    auto& results = workers.projectileHitResults;
    bool parallel = workers.spreading() && int64_t(n) * int64_t(enemies.size()) >= 1000000 &&
                    results.capacity() >= n;
    // Before the freeze the result array may still grow; after it the
    // admission ceiling keeps the projectile count within its capacity. Each
    // flight step writes its whole slot, so the array keeps its length from
    // the last tick rather than clearing every slot first.
    results.resize(n);
    workers.flightSteps.resize(n);
    // Step timings for the drop report, only while the tick measures.
    using clock = std::chrono::steady_clock;
    const bool profiling = perf.timingOn;
    const auto flightStart = profiling ? clock::now() : clock::time_point{};
    workers.probesTaken = n > 0 && takeEnemyProbes(*this, parallel);
    workers.probesAhead = false;
    if (parallel) {
        // The flight reads nothing of the collision index, so this thread
        // sorts it while the helpers fly the shots, and sweep the enemies'
        // marks in the same pass when that sweep was left here; then each
        // shot's test.
        workerPool& pool = workers.pool;
        const bool marks = workers.marksSweepLeft;
        workers.marksSweepLeft = false;
        workers.marksFlight = {pool.slotTotal(), marks ? int64_t(enemies.size()) : 0, int64_t(n)};
        const bool opened =
            pool.open(workers.marksAndFlightChan, workers.projectileDoneChan, workers.marksFlight.length(), dt);
        if (workers.probesTaken) sortProbes(*this);
        if (opened) pool.finish(workers.stallLimit, marks ? "enemy_marks_and_flight" : "projectile_flight");
        if (marks) finishEnemyMarksSweep(*this, dt);
        runOnWorkers(*this, workers.projectileTestChan, workers.projectileDoneChan, int64_t(n), dt,
                     "projectile_collision");
        ++workers.projectilePasses;
    } else {
        if (workers.marksSweepLeft) {
            workers.marksSweepLeft = false;
            runEnemyMarksSweep(*this, dt);
        }
        if (workers.probesTaken) sortProbes(*this);
        const enemyProbe* probes = workers.probesTaken ? workers.enemyProbes.data() : nullptr;
        for (size_t i = 0; i < n; ++i) {
            if (i + flightAhead < n) prefetchFlight(projectiles[i + flightAhead]);
            flySlot(*this, projectiles[i], results[i], dt, queryResults, probes);
            workers.flightSteps[i] = flightStep(results[i]);
        }
    }
    workers.probesTaken = false;
    projectileIndex.Drop();
    const auto prismStart = profiling ? clock::now() : clock::time_point{};
    if (!prismTowers.empty()) {
        for (size_t i = 0; i < n; ++i) {
            ProjectileHitResult& r = results[i];
            if (r.P != nullptr && r.P->TowerDef != nullptr && !r.OffScreen) prismStep(*this, r.P);
        }
    }
    const auto hitsStart = profiling ? clock::now() : clock::time_point{};
    const uint8_t* steps = workers.flightSteps.data();
    for (size_t i = 0; i < n;) {
        // Most shots only fly on: a run of them is kept in order with no
        // call between, under what held when the run began, as nothing in
        // it changes that. A slot's shot is the list's at its index, which
        // nothing in the loop replaces. The run is kept in one copy: pushed
        // one by one, each shot waited on the store of the list's end.
        const bool screens = !activeSwarmDrones.empty() && swarmDroneGrid;
        const bool trails = towerSide.effectsShown;
        const int64_t quality = perf.qualityLevel;
        const size_t from = i;
        i = endOfFlyingOn(steps, i, n, screens, trails, quality);
        aliveProjectiles.insert(aliveProjectiles.end(), projectiles.begin() + ptrdiff_t(from),
                                projectiles.begin() + ptrdiff_t(i));
        if (i < n) applySlot(*this, results[i++]);
    }
    finishProjectileFilter(*this);
    if (profiling) {
        perf.timeProjWorkers = prismStart - flightStart, perf.timeProjPrism = hitsStart - prismStart;
        perf.timeProjDamage = clock::now() - hitsStart;
    }
}

}  // namespace hw::gameplay
