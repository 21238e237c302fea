// Projectiles that make or end others in their own ways (clusters, splits,
// chains, orphaned and barrage missiles), the barrage queue, and the poison
// clouds and frost fields that linger after hits.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "internal/pmath/pmath.hpp"
#include "internal/scenes/gameplay/world/enemy_marks.hpp"
#include "internal/scenes/gameplay/world/combat_rules.hpp"
#include "internal/scenes/gameplay/world/pools.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/world/geometry.hpp"

namespace hw::gameplay {

namespace {



// Angle and Speed must already be set, since Vel is worked out from both.
void velFromAngle(Projectile* p) {
    double sn, c;
    pmath::SinCos(p->Angle, sn, c);
    p->Vel = {c * p->Speed, sn * p->Speed};
}

std::string_view defID(const Projectile* p) { return p->TowerDef != nullptr ? std::string_view(p->TowerDef->ID) : ""; }

// Splash damage of a barrage impact or an orphan detonation: plain hits on
// every enemy inside the circle, boss rules applied, no run effects.
void blastAt(World& s, const Projectile* p, geom::Vec2 at, double R, double damage) {
    // This is the World's shared scratch list, which the cluster, chain and cloud code also
    // refill, so its contents last only until the next query.
    auto& buf = s.queryResults;
    buf.clear();
    // Written as a negated comparison so that a NaN radius is turned away along with zero and
    // negative ones.
    if (!s.enemyGrid || !(R > 0)) return;
    s.enemyGrid->QueryRadius(buf, at.X, at.Y, R);
    for (int idx : buf) {
        if (idx < 0 || size_t(idx) >= s.enemies.size()) continue;
        Enemy* e = s.enemies[size_t(idx)];
        // The grid only supplies candidates, so the exact squared distance decides here. An enemy
        // exactly R away is still hit.
        if (e->Dead || dist2(e->Pos, at) > R * R) continue;
        auto [g, a] = CalculateBossDamage(e, defID(p), damage, at.X, at.Y);
        // The boss rules may bring their own armour piercing. The larger of that and the
        // projectile's counts, not the sum.
        damageResult res = e->TakeDamage(g, 0, 0, 0, 0, std::max(p->ArmorPiercing, a));
        if (p->SourceTower != nullptr) e->TrackDamageSource(p->SourceTower, res.Dealt);
        AccumulateDamage(s, e, false, res.Armored, p->TowerDef != nullptr ? p->TowerDef->Color : data::Color{255, 255, 255, 255},
                         res.Dealt);
        if (!e->Dead) leaveSplashMark(*e);
    }
}

// Two copies of an impacting projectile fanned out from the impact point.
void spawnCopies(World& s, Projectile* parent, geom::Vec2 at, double offset, double dmgMult, bool prism) {
    // Each copy that pierces or chains needs a hit set of its own, so two are requested along with
    // the two projectiles. The test must agree with the one that takes the sets in the loop below.
    int64_t h = (parent->Pierce > 0 || parent->ChainCount > 0) ? 2 : 0;
    if (!admitProjectileGroup(s, 2, h)) return;
    if (!projectileDestinationHasRoom(s, 2)) {
        recordProjectileDestinationFailure(s, 2);
        return;
    }
    for (double off : {-offset, offset}) {
        Projectile* c = getProjectile(s);
        // The struct copy below overwrites this pointer with the parent's. It is saved first so
        // that the set the pooled projectile already owned can go back to the pool and is not
        // lost, and so that no copy shares the parent's set.
        hitEnemySet* keep = c->HitEnemies;
        *c = *parent;
        c->HitEnemies = keep;
        if (c->HitEnemies != nullptr) {
            s.pools.returnHitEnemiesMap(c->HitEnemies);
            c->HitEnemies = nullptr;
        }
        if (c->Pierce > 0 || c->ChainCount > 0) c->HitEnemies = s.pools.getHitEnemiesMap();
        // Cleared for both kinds of split, so a copy cannot split this way again. PrismSplit is
        // cleared only for prism copies, so an ordinary split copy keeps its parent's.
        c->SplitOnImpact = false;
        // A missile's copy never releases a cluster of its own, from either split.
        if (c->IsMissile) c->IsClusterMini = true;
        if (prism) {
            c->PrismSplit = false;
            c->PrismModified = true;
        }
        c->Damage *= dmgMult;
        c->Pos = at;
        c->Angle = parent->Angle + off;
        c->Speed = parent->Speed;
        // Vel still holds the parent's direction from the struct copy, so it is rebuilt once the
        // new angle is in place.
        velFromAngle(c);
        s.aliveProjectiles.push_back(c);
    }
}

}  // namespace

// ---- admission helpers of the phase ----

bool ensureProjectileHitTracking(World& s, Projectile* p) {
    // Makes sure the projectile has a set to record its hits in. False means that it has none and
    // must not go on to insert into it.
    if (p == nullptr) return false;
    if (p->HitEnemies != nullptr) return true;
    // While capacity is frozen a set may come only from the pool. With the pool empty the request
    // is refused and counted as a fizzle.
    if (s.capacityFrozen && s.pools.hitEnemySetPool.empty()) {
        ++s.perf.projCapFizzlesFrame;
        return false;
    }
    p->HitEnemies = s.pools.getHitEnemiesMap();
    return true;
}

// Decides by flight alone whether this projectile's tower may pick the enemy. Synergies on the
// source tower widen the choice, and a missing definition on either side refuses it.
bool projectileCanAcquireEnemy(const Projectile* p, const Enemy* e) {
    if (p == nullptr || p->TowerDef == nullptr || e == nullptr || e->Def == nullptr) return false;
    const data::TowerDef* D = p->TowerDef;
    if (D->OnlyTargetFlying) {
        if (p->SourceTower != nullptr && p->SourceTower->SynergyCanTargetGround) return true;
        return e->Def->IsFlying;
    }
    if (!e->Def->IsFlying) return true;
    return D->CanTargetFlying || (p->SourceTower != nullptr && p->SourceTower->SynergyCanTargetFlying);
}

// ---- special projectiles ----

void spawnClusterMissiles(World& s, Projectile* p, geom::Vec2 at) {
    // With enough targets, a tower of level 4 or more releases five missiles at 0.4 of the damage,
    // 2.0 times the parent's in total. Below that it is three at 0.3, or 0.9 times.
    bool big = p->SourceTower != nullptr && p->SourceTower->XPLevel >= 4;
    int64_t n = big ? 5 : 3;
    double f = big ? 0.4 : 0.3;
    auto& targets = s.clusterTargetBuffer;
    targets.clear();
    auto& buf = s.queryResults;
    buf.clear();
    if (s.enemyGrid) s.enemyGrid->QueryRadius(buf, at.X, at.Y, 150 * s.worldScale);
    for (int idx : buf) {
        // The first n eligible enemies in the grid's order are taken, not the nearest n. Each gets
        // one missile, so two enemies in reach mean two missiles.
        if (int64_t(targets.size()) >= n) break;
        if (idx < 0 || size_t(idx) >= s.enemies.size()) continue;
        Enemy* e = s.enemies[size_t(idx)];
        if (projectileCanHitEnemy(p, e) && projectileCanAcquireEnemy(p, e)) targets.push_back(e);
    }
    int64_t j = int64_t(targets.size());
    if (!admitProjectileGroup(s, j, 0)) return;
    // Both checks come before the first projectile is taken, so the group is launched whole or not
    // at all.
    if (!projectileDestinationHasRoom(s, j)) {
        recordProjectileDestinationFailure(s, j);
        return;
    }
    for (int64_t k = 0; k < j; ++k) {
        Enemy* e = targets[size_t(k)];
        Projectile* m = getProjectile(s);
        m->Pos = at;
        m->Damage = p->Damage * f;
        m->SplashRadius = p->SplashRadius / 2;
        m->SlowAmount = p->SlowAmount, m->SlowDuration = p->SlowDuration;
        m->TowerDef = p->TowerDef, m->TowerKind = p->TowerKind;
        m->SourceTower = p->SourceTower;
        m->Target = {e, e->Generation};
        m->SuppressCompetitiveRewards = e->SuppressCompetitiveRewards;
        m->Homing = true;
        m->HomingSpeed = 1.5 * p->HomingSpeed;
        m->IsMissile = m->IsClusterMini = true;
        m->Speed = 300;
        // The fan starts at -90 degrees and is divided by n, not by the number launched. With n =
        // 3 and two targets the missiles leave at -90 and 30 degrees, and the third direction
        // stays empty.
        m->Angle = double(k) * 2 * pi / double(n) - pi / 2;
        velFromAngle(m);
        m->FlightTime = 0.3;
        m->Trail.fill(at);
        s.aliveProjectiles.push_back(m);
    }
    // Keeps no enemy pointers in the shared buffer after the launch.
    targets.clear();
}

// Damage is dealt whether or not effects are shown; only the particles and the warp depend on that
// switch. The projectile is not recycled here, unlike in detonateOrphanMissile.
void barrageImpact(World& s, Projectile* p, geom::Vec2 at) {
    if (s.towerSide.effectsShown) {
        const data::TowerDef* M = data::GetTower("missile");
        postParticleBurst(s, combatVisualSide::towers, at.X, at.Y, 5, M != nullptr ? M->Color : data::Color{255, 255, 255, 255});
    }
    spawnExplosionFlash(s, explosionWhite, at.X, at.Y, 0.8);
    double m = getMusicDamageMult(s, p->SourceTower);
    blastAt(s, p, at, p->SplashRadius, p->Damage * m);
    if (s.towerSide.effectsShown && s.perf.qualityLevel == 0) postWarpImpulse(s, at.X, at.Y, 15, 30);
}

// Ends a missile on the spot. Without a splash radius it goes out with particles alone and deals
// no damage.
void detonateOrphanMissile(World& s, Projectile* p) {
    double R = p->SplashRadius;
    geom::Vec2 at = p->Pos;
    if (s.towerSide.effectsShown && p->TowerDef != nullptr)
        postParticleBurst(s, combatVisualSide::towers, at.X, at.Y, R > 0 ? 5 : 4, p->TowerDef->Color);
    if (R > 0) {
        spawnExplosionFlash(s, explosionWhite, at.X, at.Y, 0.7);
        if (p->TowerDef != nullptr) spawnSplashRing(s, p->TowerDef->Color, at.X, at.Y, R);
        blastAt(s, p, at, R, p->Damage * getMusicDamageMult(s, p->SourceTower));
        if (s.towerSide.effectsShown && s.perf.qualityLevel < 1) postWarpImpulse(s, at.X, at.Y, 12, 25);
    }
    // Must come last, because the blast above still reads the projectile's damage, tower and
    // piercing.
    recycleActiveProjectile(s, p);
}

// The copies leave 0.4 radians, about 23 degrees, to either side of the parent's heading.
void spawnSplitProjectiles(World& s, Projectile* p, geom::Vec2 at) { spawnCopies(s, p, at, 0.4, p->SplitDamageMult, false); }

void spawnPrismSplitProjectiles(World& s, Projectile* p, geom::Vec2 at) {
    spawnCopies(s, p, at, 0.35, p->PrismSplitDmgMult, true);
}

// Sends the same projectile on from the struck enemy to the nearest other one it has not hit.
// Every path either puts it back on aliveProjectiles or recycles it, so the caller must not do
// either again.
void handleChainProjectile(World& s, Projectile* p, Enemy* e) {
    double R = 200 * s.worldScale;
    auto& buf = s.queryResults;
    buf.clear();
    if (s.enemyGrid) s.enemyGrid->QueryRadius(buf, e->Pos.X, e->Pos.Y, R);
    Enemy* next = nullptr;
    // Starting at the squared range with a strict comparison means that an enemy exactly at the
    // limit is not chosen, and that of two equally near the first found wins.
    double best = R * R;
    for (int idx : buf) {
        if (idx < 0 || size_t(idx) >= s.enemies.size()) continue;
        Enemy* x = s.enemies[size_t(idx)];
        // The struck enemy is ruled out by name because it joins the hit set only further down.
        if (x == e || !projectileCanHitEnemy(p, x) || projectileAlreadyHit(p, x)) continue;
        double d2 = dist2(x->Pos, e->Pos);
        if (d2 < best) best = d2, next = x;
    }
    if (next == nullptr) {
        recycleActiveProjectile(s, p);
        return;
    }
    double d = pmath::Sqrt(dist2(next->Pos, e->Pos));
    // The direction is divided by d, so two enemies on the same spot give no usable heading and
    // the chain ends.
    if (d <= 0.001) {
        recycleActiveProjectile(s, p);
        return;
    }
    // Growing the list would reallocate it, which frozen capacity rules out, so the shot fizzles
    // instead.
    if (s.capacityFrozen && s.aliveProjectiles.size() >= s.aliveProjectiles.capacity()) {
        ++s.perf.projCapFizzlesFrame;
        recycleActiveProjectile(s, p);
        return;
    }
    if (!ensureProjectileHitTracking(s, p)) {
        recycleActiveProjectile(s, p);
        return;
    }
    // Has to happen before the reset below. The set then travels on through old, which keeps later
    // jumps from returning to this enemy.
    p->HitEnemies->insert(e);
    // The projectile is reset in place, so a field not set again below falls back to its default.
    // Whatever should survive a jump has to be carried over from this copy.
    Projectile old = *p;
    *p = Projectile{};
    p->Pos = e->Pos;
    p->Speed = 1.5 * old.Speed;
    p->Vel = {(next->Pos.X - e->Pos.X) / d * p->Speed, (next->Pos.Y - e->Pos.Y) / d * p->Speed};
    p->Angle = pmath::Atan2(p->Vel.Y, p->Vel.X);
    // Both factors compound over jumps: 100 damage becomes 70, then 49, while a speed of 300
    // becomes 450, then 675.
    p->Damage = 0.7 * old.Damage;
    p->SlowAmount = old.SlowAmount, p->SlowDuration = old.SlowDuration;
    p->PoisonDamage = old.PoisonDamage, p->PoisonDuration = old.PoisonDuration;
    p->BurnDamage = old.BurnDamage, p->BurnDuration = old.BurnDuration;
    p->CritChance = old.CritChance, p->CritMultiplier = old.CritMultiplier;
    p->TowerDef = old.TowerDef, p->TowerKind = old.TowerKind;
    p->HitEnemies = old.HitEnemies;
    p->Target = {next, next->Generation};
    p->ChainCount = old.ChainCount - 1;
    p->Active = old.Active;
    s.aliveProjectiles.push_back(p);
    spawnChainArc(s, old.TowerDef != nullptr ? old.TowerDef->Color : data::Color{255, 255, 255, 255}, e->Pos.X,
                  e->Pos.Y, next->Pos.X, next->Pos.Y);
}

// Moves the missile along a quadratic Bezier curve whose parameter t is the share of the flight
// time elapsed. It is capped at 1, and a zero duration goes straight to the end.
void flyBarrageArc(Projectile* p, double dt) {
    p->BarrageFlightTime += dt;
    double t = p->BarrageFlightDuration > 0 ? std::min(1.0, p->BarrageFlightTime / p->BarrageFlightDuration) : 1;
    // A living target drags the end of the curve along with it. Once it is gone, the missile flies
    // on to the last position stored.
    if (p->Target.Live()) p->BarrageTargetPos = p->Target.E->Pos;
    geom::Vec2 S = p->BarrageStartPos, E = p->BarrageTargetPos;
    double d = pmath::Sqrt(dist2(S, E));
    geom::Vec2 C{(S.X + E.X) / 2, (S.Y + E.Y) / 2};
    if (d > 0) {
        // Pushes the control point sideways from the midpoint, at right angles to the flight line.
        // From (0, 0) to (100, 0) with an offset of 30 it lies at (50, 30), and the path bulges by
        // half of that, 15, at t = 0.5.
        C.X += p->BarrageArcOffset * -(E.Y - S.Y) / d;
        C.Y += p->BarrageArcOffset * (E.X - S.X) / d;
    }
    double u = 1 - t;
    p->Pos = {u * u * S.X + 2 * t * u * C.X + t * t * E.X, u * u * S.Y + 2 * t * u * C.Y + t * t * E.Y};
    // The derivative of the curve, used so that the missile points along its path and not at its
    // target.
    double tx = 2 * u * (C.X - S.X) + 2 * t * (E.X - C.X);
    double ty = 2 * u * (C.Y - S.Y) + 2 * t * (E.Y - C.Y);
    p->Angle = pmath::Atan2(ty, tx);
    if (p->IsMissile) {
        p->TrailTimer += dt;
        // At most one trail point is stored per call, in a ring of eight where the newest
        // overwrites the oldest.
        if (p->TrailTimer >= 0.015) {
            p->TrailTimer = 0;
            p->Trail[size_t(p->TrailIndex)] = p->Pos;
            p->TrailIndex = (p->TrailIndex + 1) % 8;
        }
    }
}

// ---- barrage ----

bool launchBarrageMissile(World& s, Tower* t, Enemy* e, int64_t count) {
    // The upper limit matches the three entries of the offsets table, which the launch loop
    // indexes by missile.
    if (e == nullptr || e->Dead || count < 1 || count > 3) return false;
    if (!admitProjectileGroup(s, count, 0)) return false;
    if (s.capacityFrozen && int64_t(s.projectiles.capacity() - s.projectiles.size()) < count) {
        // The group was already admitted above, so its share is handed back before giving up.
        s.projectileAdmissionUsed -= count;
        ++s.perf.projCapFizzlesFrame;
        return false;
    }
    const data::TowerDef* M = data::GetTower("missile");
    const data::TowerDef* D = towerDef(t);
    geom::Vec2 launch{t->Pos.X, t->Pos.Y - 2 * (D != nullptr ? D->Size : 0)};
    static constexpr std::array<geom::Vec2, 3> offsets{{{0, 0}, {-10, 12}, {10, 12}}};
    for (int64_t i = 0; i < count; ++i) {
        Projectile* p = getProjectile(s);
        geom::Vec2 start{launch.X + offsets[size_t(i)].X, launch.Y + offsets[size_t(i)].Y};
        double h = pmath::Sqrt(dist2(start, e->Pos));
        // The flight takes at least 0.3 seconds. At a world scale of 1, a target 600 away takes
        // 1.2 seconds, while one 100 away would take 0.2 and is raised to 0.3.
        double dur = std::max(0.3, h / (500 * s.worldScale));
        double arc = 0;
        // Only a full salvo fans out: the first missile flies straight and the other two bow to
        // opposite sides. At a distance of 600 the offset is 120; below 150 the floor of 30
        // applies.
        if (count == 3 && i > 0) arc = (i == 1 ? 1 : -1) * std::max(30.0, 0.2 * h);
        p->Pos = start;
        p->Damage = t->Damage * t->ARIABoostDamage * t->DrainMult * 0.5;
        p->SplashRadius = 30 * s.worldScale;
        p->Target = {e, e->Generation};
        p->SuppressCompetitiveRewards = e->SuppressCompetitiveRewards;
        p->TowerDef = M, p->TowerKind = M != nullptr ? towerKind::missile : towerKind::none;
        p->SourceTower = t;
        p->IsMissile = p->IsClusterMini = p->IsBarrageMissile = true;
        p->BarrageStartPos = start;
        p->BarrageTargetPos = e->Pos;
        p->BarrageArcOffset = arc;
        p->BarrageFlightTime = 0;
        p->BarrageFlightDuration = dur;
        p->Angle = pmath::Atan2(e->Pos.Y - start.Y, e->Pos.X - start.X);
        p->Speed = 500 * s.worldScale;
        p->Trail.fill(start);
        // Goes directly into projectiles, not aliveProjectiles as with the impact spawners, which
        // is why the capacity check above looks at this list.
        s.projectiles.push_back(p);
        ++s.projectilesSpawnedThisFrame;
    }
    if (s.towerSide.effectsShown && M != nullptr) postMuzzleFlash(s, muzzleFlash::missileLaunch, launch.X, launch.Y, 0, M->Color);
    return true;
}

// A tower loads one missile per 1.5 seconds without a live target, up to three, and fires them
// together once it has one. A partly filled queue is kept, but neither grows nor fires, while a
// target is live.
void World::updateBarrageMissiles(double dt) {
    traceStep("updateBarrageMissiles");
    for (Tower* t : towers) {
        if (t == nullptr || !t->SynergyBarrageMiniMissile || t->Disabled) continue;
        t->BarrageBobPhase += 2.5 * dt;
        if (t->Target.Live()) {
            // A refused launch leaves the queue full, so it is tried again on the next update.
            if (t->BarrageQueued >= 3 && launchBarrageMissile(*this, t, t->Target.E, t->BarrageQueued)) {
                t->BarrageQueued = 0;
                t->BarrageIdleTimer = 0;
            }
            continue;
        }
        t->BarrageIdleTimer += dt;
        if (t->BarrageIdleTimer >= 1.5 && t->BarrageQueued < 3) {
            t->BarrageIdleTimer = 0;
            ++t->BarrageQueued;
        }
    }
}

// ---- clouds ----

void spawnFrostField(World& s, Tower* gravity, double x, double y) {
    // A frost field is a poison cloud with its slow fields set, so updatePoisonClouds ages it and
    // applies its slow. If no cloud can be acquired, no field appears.
    PoisonCloud* c = s.acquirePoisonCloud();
    if (c == nullptr) return;
    *c = PoisonCloud{};
    c->Pos = {x, y};
    c->Radius = 50;
    c->Duration = 4;
    c->SlowAmount = 0.4;
    c->SlowDuration = 2;
    c->Color = {100, 200, 255, 255};
    c->SourceTower = gravity;
    s.poisonClouds.push_back(c);
}

void World::updatePoisonClouds(double dt) {
    traceStep("updatePoisonClouds");
    if (poisonClouds.empty()) return;
    // Survivors are moved forward in place and keep their order. Since keep never passes i, no
    // cloud still to be visited is overwritten.
    size_t keep = 0;
    for (size_t i = 0; i < poisonClouds.size(); ++i) {
        PoisonCloud* c = poisonClouds[i];
        c->Duration -= dt;
        if (c->Duration <= 0) {
            *c = PoisonCloud{};
            pools.returnPoisonCloud(c);
            continue;
        }
        c->TickTimer -= dt;
        if (c->TickTimer <= 0) {
            // Restarted, not topped up, so a long step still gives one tick at most.
            c->TickTimer = 0.3;
            auto& buf = queryResults;
            buf.clear();
            if (enemyGrid) enemyGrid->QueryRadius(buf, c->Pos.X, c->Pos.Y, c->Radius);
            double r2 = c->Radius * c->Radius;
            for (int idx : buf) {
                if (idx < 0 || size_t(idx) >= enemies.size()) continue;
                Enemy* e = enemies[size_t(idx)];
                if (e->Dead || e->Invulnerable || dist2(e->Pos, c->Pos) > r2) continue;
                if (c->IsBurning) {
                    // The factor is the tick interval above and must change with it: a BurnDPS of
                    // 20 takes 6 per tick.
                    double d = c->BurnDPS * 0.3;
                    // Burning is taken straight from HP and not through TakeDamage, so death has
                    // to be marked here as well.
                    e->HP -= d;
                    if (c->SourceTower != nullptr) e->TrackDamageSource(c->SourceTower, d);
                    SpawnDoTNumber(*this, c->Color, e->Pos.X, e->Pos.Y, d);
                    if (e->HP <= 0) e->Dead = true;
                } else {
                    // A weaker cloud does not lower the poison already at work, but it still
                    // renews the timer.
                    if (c->PoisonDamage > e->PoisonDamage) e->PoisonDamage = c->PoisonDamage;
                    e->PoisonTimer = c->PoisonDur;
                    if (c->SourceTower != nullptr) e->PoisonSourceTower = c->SourceTower;
                }
                if (c->SlowAmount > 0) {
                    // A stronger slow that is still running keeps its strength: 0.4 against a
                    // running 0.5 leaves 0.5. Once the timer has run out, the old amount no longer
                    // counts.
                    if (c->SlowAmount > e->SlowAmount || e->SlowTimer <= 0) e->SlowAmount = c->SlowAmount;
                    e->SlowTimer = c->SlowDuration;
                }
            }
        }
        poisonClouds[keep++] = c;
    }
    // Slots past keep still point to clouds that were moved forward or returned to the pool.
    std::fill(poisonClouds.begin() + std::ptrdiff_t(keep), poisonClouds.end(), nullptr);
    poisonClouds.resize(keep);
}

}  // namespace hw::gameplay
