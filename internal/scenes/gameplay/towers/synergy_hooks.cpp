// The upgraded synergies' hit, splash and kill helpers: burning ground,
// contamination, the siege blast, shrapnel, the prisms' refraction, the
// hivemind transfer, the crit chain, overwatch and the chaos effects. All
// run on the loop thread, in the sequential hit phase or the tick after the
// towers. Grid queries go to the synergy state's own buffer: the splash hit
// that calls in is still walking the shared one.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "internal/data/towers.hpp"
#include "internal/pmath/pmath.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/evolution.hpp"
#include "internal/scenes/gameplay/towers/synergy.hpp"
#include "internal/scenes/gameplay/world/geometry.hpp"
#include "internal/scenes/gameplay/world/hit_damage.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {

namespace {

constexpr data::Color refractionColor{100, 200, 255, 255};
constexpr data::Color burningGroundColor{255, 120, 30, 180};

// Accepts null, so a grid lookup can be passed straight in. Invulnerable enemies are refused along
// with dead ones, but phased and blinking ones pass.
bool liveTarget(const Enemy* e) { return e != nullptr && !e->Dead && !e->Invulnerable; }

// Returns the one shared hook buffer, cleared on entry, so a caller must finish walking the result
// before anything starts another query. The indices may include enemies of a covered cell that lie
// beyond r; a caller that needs the true circle tests dist2 itself. Without a grid, or with r at 0
// or below, the list is empty.
std::vector<int>& queryEnemies(World& s, geom::Vec2 at, double r) {
    auto& buf = s.towerSide.synergy.hookQuery;
    buf.clear();
    if (s.enemyGrid && r > 0) s.enemyGrid->QueryRadius(buf, at.X, at.Y, r);
    return buf;
}

// A negative index or one past the end gives null, and a listed slot may itself be null, so
// callers check the result either way.
Enemy* enemyAt(const World& s, int idx) {
    if (idx < 0 || size_t(idx) >= s.enemies.size()) return nullptr;
    return s.enemies[size_t(idx)];
}

void spawnExplosion(World& s, geom::Vec2 at, int64_t n, data::Color c) {
    if (s.towerSide.effectsShown) postParticleBurst(s, combatVisualSide::towers, at.X, at.Y, n, c);
}

void spawnImpact(World& s, data::Color c, geom::Vec2 at, double radius, double duration) {
    spawnImpactEffect(s, c, 0, at.X, at.Y, radius, duration);
}

// Health taken directly, past shields and modifiers; the death handling of
// the enemy phase picks up what reaches 0.
void loseHealth(Enemy* e, double amount, Tower* credit) {
    e->HP -= amount;
    // The credit is the full amount, even when less health than that was left. Without a tower the
    // loss goes uncredited.
    if (credit != nullptr) e->TrackDamageSource(credit, amount);
    if (e->HP <= 0) e->Dead = true;
}

}  // namespace

// Squared distances are compared, so an enemy exactly on the edge of the range counts as inside.
// Disabled prisms cast no field.
bool isEnemyInPrismField(const World& s, const Enemy* e) {
    if (e == nullptr) return false;
    for (const Tower* t : s.prismTowers) {
        if (t == nullptr || t->Disabled) continue;
        const double r = corruptionEffectiveRange(t);
        if (dist2(e->Pos, t->Pos) <= r * r) return true;
    }
    return false;
}

// Used for damage credit, so unlike the field test it accepts a disabled prism. On equal distances
// the earlier tower in the list stays, and an empty list gives null.
Tower* nearestPrismTower(const World& s, geom::Vec2 at) {
    Tower* best = nullptr;
    double bestD = 0;
    for (Tower* t : s.prismTowers) {
        if (t == nullptr) continue;
        const double d = dist2(at, t->Pos);
        if (best == nullptr || d < bestD) best = t, bestD = d;
    }
    return best;
}

void thermalCascadeBurningGround(World& s, Enemy* e, Tower* t) {
    int64_t burning = 0;
    for (const PoisonCloud* c : s.poisonClouds)
        if (c != nullptr && c->IsBurning) ++burning;
    // The cap counts burning clouds alone: with 9 of them one more is laid, with 10 the hit leaves
    // nothing, however many plain poison clouds exist.
    if (burning >= 10) return;
    PoisonCloud* c = s.acquirePoisonCloud();
    if (c == nullptr) return;
    *c = PoisonCloud{};
    c->Pos = e->Pos;
    c->Radius = 30 * s.worldScale;
    c->Duration = 3;
    c->TickTimer = 0;
    c->IsBurning = true;
    c->BurnDPS = 5;
    c->Color = burningGroundColor;
    c->SourceTower = t;
    s.poisonClouds.push_back(c);
}

// Expects e to be poisoned, which the splash hook checks first; otherwise empty timers would be
// copied and use up the two places. No distance test follows the query, so an enemy slightly past
// the radius can be chosen.
void contaminationZoneSpread(World& s, Enemy* e) {
    int64_t spread = 0;
    for (int idx : queryEnemies(s, e->Pos, 60 * s.worldScale)) {
        if (spread >= 2) break;
        Enemy* o = enemyAt(s, idx);
        // Enemies already poisoned are passed over without counting towards the two, so a running
        // poison is not overwritten by a weaker one.
        if (o == nullptr || o == e || !liveTarget(o) || o->PoisonTimer > 0) continue;
        o->PoisonDamage = e->PoisonDamage;
        o->PoisonTimer = e->PoisonTimer;
        if (e->PoisonSourceTower != nullptr) o->PoisonSourceTower = e->PoisonSourceTower;
        ++spread;
    }
}

// The sniper must not be null; the kill hook has checked it. Each other live enemy in the circle
// takes half the sniper's Damage before its own defences, so 100 gives hits of 50.
void siegeBatteryExplosion(World& s, Enemy* e, Tower* sniper) {
    const double r = 40 * s.worldScale;
    const data::TowerDef* D = towerDef(sniper);
    const data::Color c = D != nullptr ? D->Color : data::Color{};
    for (int idx : queryEnemies(s, e->Pos, r)) {
        Enemy* o = enemyAt(s, idx);
        if (o == nullptr || o == e || !liveTarget(o) || dist2(o->Pos, e->Pos) > r * r) continue;
        damageResult d = o->TakeDamage(0.5 * sniper->Damage, 0, 0, 0, 0, 0);
        o->TrackDamageSource(sniper, d.Dealt);
        accumulateHitDamage(s, o, false, d.Armored, c, d.Dealt);
    }
    // The damage is already done here, so reduced quality drops the visuals and leaves the outcome
    // unchanged.
    if (s.perf.reducedQuality) return;
    spawnExplosion(s, e->Pos, 6, c);
    spawnImpact(s, c, e->Pos, r, 0.25);
}

void shrapnelStormScatter(World& s, Tower* missile, double x, double y) {
    // The four pieces are admitted as one group, and the room for all four is checked before the
    // first is taken, so a scatter is never cut short halfway.
    if (!admitProjectileGroup(s, 4, 0)) return;
    if (!projectileDestinationHasRoom(s, 4)) {
        recordProjectileDestinationFailure(s, 4);
        return;
    }
    const data::TowerDef* D = towerDef(missile);
    for (int i = 0; i < 4; ++i) {
        Projectile* p = getProjectile(s);
        p->Pos = {x, y};
        // The angles are 0, 90, 180 and 270 degrees, whatever way the missile was flying. At 0.3
        // of the missile's Damage apiece, the four carry 1.2 times it together.
        p->Angle = double(i) * std::numbers::pi / 2;
        p->Speed = 300 * s.worldScale;
        double sn, c;
        pmath::SinCos(p->Angle, sn, c);
        p->Vel = {c * p->Speed, sn * p->Speed};
        p->Damage = 0.3 * missile->Damage;
        p->SplashRadius = 0;
        p->TowerDef = D;
        p->TowerKind = missile->Kind;
        p->SourceTower = missile;
        p->IsShrapnel = true;
        p->Active = true;
        s.aliveProjectiles.push_back(p);
    }
    if (!s.perf.reducedQuality && D != nullptr) spawnExplosion(s, {x, y}, 4, D->Color);
}

void dealFrozenPrismRefraction(World& s, Enemy* e, double amount) {
    const double r = 60 * s.worldScale;
    Enemy* best = nullptr;
    // Starting from the squared radius makes the nearest search a range test too. At world scale 1
    // it begins at 3600; enemies 50 and 30 away give 2500, then 900, and the second is hit. One
    // exactly at 60 is not.
    double bestD = r * r;
    for (int idx : queryEnemies(s, e->Pos, r)) {
        Enemy* o = enemyAt(s, idx);
        if (o == nullptr || o == e || !liveTarget(o)) continue;
        const double d = dist2(o->Pos, e->Pos);
        if (d < bestD) bestD = d, best = o;
    }
    if (best == nullptr) return;
    // The flag keeps the struck enemy from refracting in its turn when the sweep reaches it. If
    // the sweep has already passed it, the flag stays until the next one, and noting the mark
    // makes that sweep look for it.
    best->FrozenPrismRefracted = true;
    s.enemySide.marks.noteOtherMarks();
    // The credit goes to the prism nearest the enemy that refracted, not the one that was struck.
    loseHealth(best, amount, nearestPrismTower(s, e->Pos));
    if (!s.perf.reducedQuality) spawnExplosion(s, best->Pos, 2, refractionColor);
}

// Poison of 20 costs each neighbour 0.5 * 20 * dt, or 10 health a second, and an enemy near
// several poisoned ones loses that for each of them. Losses apply at once, so an enemy killed
// early in the list spreads nothing when its own turn comes.
void applyToxicRefractionAoE(World& s, double dt) {
    const double r = 40 * s.worldScale;
    for (Enemy* e : s.enemies) {
        if (!liveTarget(e) || e->PoisonTimer <= 0 || !isEnemyInPrismField(s, e)) continue;
        const double amount = 0.5 * e->PoisonDamage * dt;
        // Written as a negation so that NaN is turned away together with zero and negative
        // amounts.
        if (!(amount > 0)) continue;
        // Every enemy of the covered cells: the query is the reach.
        for (int idx : queryEnemies(s, e->Pos, r)) {
            Enemy* o = enemyAt(s, idx);
            if (o == nullptr || o == e || !liveTarget(o)) continue;
            loseHealth(o, amount, e->PoisonSourceTower);
        }
    }
}

// Two passes: the first finds an attacking drone that was aimed at the dead enemy, and without one
// nothing is granted. The second gives the timer to the closest other attacking drone that still
// has a live target.
void hivemindPlusDPSTransfer(World& s, Enemy* dead) {
    auto attacking = [](const Drone* d) { return d != nullptr && d->State == 1; };
    const Drone* first = nullptr;
    for (const Tower* t : s.towers) {
        if (t == nullptr || t->Kind != towerKind::drone) continue;
        for (int i = 0; i < t->Drones.size() && first == nullptr; ++i)
            if (attacking(t->Drones[i]) && t->Drones[i]->Target.E == dead) first = t->Drones[i];
        if (first != nullptr) break;
    }
    if (first == nullptr) return;
    Drone* best = nullptr;
    double bestD = 0;
    for (Tower* t : s.towers) {
        if (t == nullptr || t->Kind != towerKind::drone) continue;
        for (int i = 0; i < t->Drones.size(); ++i) {
            Drone* d = t->Drones[i];
            if (!attacking(d) || d == first || !d->Target.Live()) continue;
            const double dd = dist2(d->Pos, dead->Pos);
            if (best == nullptr || dd < bestD) best = d, bestD = dd;
        }
    }
    // Set, not added, so another kill restarts the 3 seconds, which updateSynergyPlusTimers runs
    // down.
    if (best != nullptr) best->DPSTransferTimer = 3;
}

void grantCritChainToPartner(World& s, Tower* t) {
    if (t == nullptr) return;
    towerKind want = towerKind::none;
    if (t->Kind == towerKind::sniper) want = towerKind::heroStaccato;
    if (t->Kind == towerKind::heroStaccato) want = towerKind::sniper;
    if (want == towerKind::none) return;
    Tower* best = nullptr;
    // This is 200 squared and does not follow the world scale. A partner 150 away (22500)
    // qualifies; one exactly 200 away does not.
    double bestD = 40000;
    for (Tower* o : s.towers) {
        if (o == nullptr || o == t || o->Kind != want || !o->SynergyPlusCritChain) continue;
        const double d = dist2(o->Pos, t->Pos);
        if (d < bestD) bestD = d, best = o;
    }
    if (best != nullptr) best->SynergyPlusCritChainTimer = 3;
}

void overwatchBeamRetarget(World& s, Enemy* e) {
    for (Tower* t : s.towers) {
        if (t == nullptr || t->Kind != towerKind::beam || !t->SynergyPlusOverwatch || t->Target.E != e) continue;
        Enemy* next = findTargetWithBufferRange(s, t, s.towerSide.synergy.hookQuery,
                                                towerCorruptionAllowsPhaseSight(t), t->Range);
        if (next != nullptr) {
            // The beam's ramp time is left alone here, so a beam that finds a successor keeps its
            // build-up; one that finds none starts again from 0.
            t->Target = {next, next->Generation};
        } else {
            t->BeamRampTime = 0;
        }
    }
}

void applyChaosEffectToEnemy(World& s, Enemy* e, int64_t type, Tower* t) {
    if (!liveTarget(e)) return;
    switch (type) {
        case 0: {
            // The cap takes hold above 4000 MaxHP: 3000 gives 150, while 10000 gives 200 instead
            // of 500.
            damageResult d = e->TakeDamage(std::min(200.0, 0.05 * e->MaxHP), 0, 0, 0, 0, 0);
            if (t != nullptr && d.Dealt > 0) e->TrackDamageSource(t, d.Dealt);
            break;
        }
        case 1:
            // Strength and time are raised separately, so a slow of 0.6 with 0.5 s left becomes
            // 0.6 for 2 s.
            e->SlowAmount = std::max(e->SlowAmount, 0.4);
            e->SlowTimer = std::max(e->SlowTimer, 2.0);
            break;
        case 2:
            e->PoisonDamage = std::max(e->PoisonDamage, 15.0);
            e->PoisonTimer = std::max(e->PoisonTimer, 3.0);
            e->PoisonSourceTower = t;
            break;
        case 3: e->Armor = std::max(0.0, e->Armor - 5); break;
        case 4: e->Shield = 0; break;
        default: break;
    }
    // Reached for an unknown type as well. The sweep resets the type to -1 when the timer ends,
    // and noting the mark keeps it from skipping this record.
    e->ChaosEffectType = type;
    e->ChaosEffectTimer = 1;
    s.enemySide.marks.noteOtherMarks();
}

// The order matters: evolution effects change the enemy first, and the spread and scatter come
// last, so neighbours receive the poison as already strengthened.
void onSynergyPlusSplashHit(World& s, Enemy* e, Tower* t, double x, double y) {
    if (t == nullptr || e == nullptr || e->Dead || s.towerSide.synergy.records.empty()) return;
    if (!anySynergyPlusActive(s)) return;  // every step below needs an upgraded synergy
    const double ws = s.worldScale;
    const bool thermal = synergyPlusActive(s, "thermal_cascade");
    const bool contamination = synergyPlusActive(s, "contamination_zone");
    const bool shrapnel = synergyPlusActive(s, "shrapnel_storm");
    // Tested before the second path applies its own slow below, so a hit that first slows the
    // enemy lays no ground; a later hit during that slow can.
    if (thermal && e->SlowTimer > 0) thermalCascadeBurningGround(s, e, t);
    if (thermal) {
        if (evolutionPathActive(s, "thermal_cascade_a") && liveTarget(e)) {
            const double burn = std::max(e->BurnDamage, 0.08 * t->Damage);
            if (burn > 0) e->ApplyBurn(t, burn, 3);
        }
        if (evolutionPathActive(s, "thermal_cascade_b")) {
            // An expired slow may leave an old amount behind, so it is replaced even if larger. A
            // running slow of 0.3 or more keeps its strength.
            if (e->SlowTimer <= 0 || e->SlowAmount < 0.3) e->SlowAmount = 0.3;
            e->SlowTimer = std::max(e->SlowTimer, 2.0);
        }
    }
    if (contamination) {
        if (evolutionPathActive(s, "contamination_zone_a") && e->PoisonTimer > 0) {
            // Compounds with each splash while the poison runs: 10 becomes 15, then 22.5.
            e->PoisonDamage *= 1.5;
            e->PoisonTimer = std::max(e->PoisonTimer, 4.0);
        }
        if (evolutionPathActive(s, "contamination_zone_b")) applySeepingRounds(s, e, t);
    }
    if (synergyPlusActive(s, "siege_battery")) {
        if (evolutionPathActive(s, "siege_battery_a")) applySiegeProtocol(s, e, t);
        if (evolutionPathActive(s, "siege_battery_b")) applyAPShells(s, e, t);
    }
    if (synergyPlusActive(s, "chain_reaction")) {
        if (evolutionPathActive(s, "chain_reaction_a") && !e->Dead) e->StunTimer = std::max(e->StunTimer, 0.25);
        if (evolutionPathActive(s, "chain_reaction_b")) applyChargedShells(s, e, t);
    }
    if (synergyPlusActive(s, "prismatic_barrage")) {
        if (evolutionPathActive(s, "prismatic_barrage_a")) spawnSecondaryBlast(s, t, x, y, 80 * ws, 0.5 * t->Damage);
        if (evolutionPathActive(s, "prismatic_barrage_b")) e->ApplyBurn(t, 4, 2);
    }
    if (shrapnel) {
        if (evolutionPathActive(s, "shrapnel_storm_a") && t->Kind == towerKind::missile)
            spawnSecondaryBlast(s, t, x, y, 60 * ws, 0.4 * t->Damage);
        if (evolutionPathActive(s, "shrapnel_storm_b") && e->Armor > 0) e->Armor = std::max(0.0, e->Armor - 2);
    }
    if (contamination && e->PoisonTimer > 0) contaminationZoneSpread(s, e);
    if (shrapnel && t->Kind == towerKind::missile) shrapnelStormScatter(s, t, x, y);
}

// A dead enemy is accepted, unlike in the splash hook, because the overwatch step acts on the
// killing shot.
void onSynergyDirectHit(World& s, Tower* t, Enemy* e, bool crit, bool killed) {
    if (t == nullptr || e == nullptr || s.towerSide.synergy.records.empty()) return;
    if (t->Kind == towerKind::pulse && t->SynergyPlusPaintTargets) {
        e->PulsePainted = true, e->PulsePaintTimer = 2;
        s.enemySide.marks.noteOtherMarks();
    }
    // Needs slow and poison running together at the moment of the hit. A repeat sets the timer
    // back to 3 and does not lengthen it further.
    if (t->Kind == towerKind::pulse && t->SynergyPlusResonance && e->SlowTimer > 0 && e->PoisonTimer > 0) {
        e->Destabilized = true, e->DestabilizedTimer = 3;
        s.enemySide.marks.noteOtherMarks();
    }
    if (crit && t->SynergyPlusCritChain) grantCritChainToPartner(s, t);
    if (t->Kind == towerKind::sniper && t->SynergyPlusOverwatch && killed && e->OverwatchVuln > 0)
        overwatchBeamRetarget(s, e);
}

}  // namespace hw::gameplay
