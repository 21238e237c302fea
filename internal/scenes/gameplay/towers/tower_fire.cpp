// The tower's trigger: the draws a shot takes, its load, and the projectiles
// it makes, admitted through the World's pool.

#include <algorithm>
#include <array>
#include <cmath>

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

namespace {

// Both firing functions ask this before drawing or reserving anything. A kind missing from the
// list counts as one that fires.
bool neverFires(const Tower* t) {
    switch (t->Kind) {
        case towerKind::beam:
        case towerKind::tesla:
        case towerKind::nexus:
        case towerKind::disruptor:
        case towerKind::tempo:
        case towerKind::prism:
        case towerKind::drone:
        case towerKind::sentinel:
        case towerKind::heroCrescendo: return true;
        default: return false;
    }
}

// E is the burst's own shots, N adds the run's quick extra, C is the chain count and Pi the pierce
// used to decide whether hit sets must be reserved.
struct triggerShape {
    int64_t E = 1, N = 1, C = 0, Pi = 0;
    bool quick = false;
    double mirror = 0;
};

// Works out the counts that admission and firing must agree on. A BurstCount of 0 still gives one
// shot; with MutSplitShot E becomes 2, and with the quick extra N becomes 3. The run's hooks are
// ignored outside the roguelike mode.
triggerShape shapeOf(const World& s, const Tower* t) {
    triggerShape sh;
    sh.E = std::max<int64_t>(1, t->BurstCount);
    if (t->MutSplitShot) sh.E = std::max<int64_t>(2, sh.E);
    towerRunHooks* run = s.gameMode == ModeRoguelike ? s.towerSide.run : nullptr;
    sh.quick = run != nullptr && run->QuicksilverArrayEnabled();
    sh.mirror = run != nullptr ? run->MirrorShot() : 0;
    sh.N = sh.E + (sh.quick ? 1 : 0);
    sh.C = t->ChainCount;
    if (t->SynergySplashChainBounce && t->Def != nullptr && t->Def->SplashRadius > 0) ++sh.C;
    if (t->PulseChainWindow > 0) sh.C += t->SynergyPulseChainBonus;
    sh.Pi = t->Kind == towerKind::gravity ? 99 : t->Pierce;
    return sh;
}

}  // namespace

namespace {

// Call it again after changing Angle or Speed, since the velocity does not follow them by itself.
void velFromAngle(Projectile* p) { p->Vel = {pmath::Cos(p->Angle) * p->Speed, pmath::Sin(p->Angle) * p->Speed}; }

// The trigger's draws from the simulation generator, all before any shot is made.
struct triggerDraws {
    // Eight slots match the limit of eight shots that the trigger checks before it draws; raising
    // one means raising the other.
    std::array<double, 8> jitter{}, drift{}, echo{}, mirrorAngle{};
    std::array<bool, 8> mirrored{};
    int64_t mirrors = 0;
};

// The order within a shot is fixed: jitter, drift, echo, mirror test, mirror angle. A value is
// drawn only when its effect applies, and the mirror angle only after the test succeeds.
// Reordering or adding a draw shifts every later number from the same generator and so changes the
// simulation.
triggerDraws drawTrigger(World& s, const Tower* t, const triggerShape& sh) {
    triggerDraws d;
    const bool isMissile = t->Kind == towerKind::missile;
    for (int64_t j = 0; j < sh.N; ++j) {
        if (isMissile) d.jitter[size_t(j)] = s.randFloat();
        if (corruptionOf(*t) == corruptionEffect::drift) d.drift[size_t(j)] = s.randFloat();
        if (corruptionOf(*t) == corruptionEffect::echoFire) d.echo[size_t(j)] = s.randFloat();
        if (sh.mirror > 0 && s.randFloat() < sh.mirror) {
            d.mirrored[size_t(j)] = true;
            d.mirrorAngle[size_t(j)] = s.randFloat();
            ++d.mirrors;
        }
    }
    return d;
}

// What every shot of a trigger carries besides its damage.
struct shotLoad {
    double G = 0, poisonDmg = 0, poisonDur = 0, slowAmt = 0, slowDur = 0, splash = 0;
};

// Computed once per trigger, as none of it differs between shots. Poison grows by power of the
// level: with DamageUpgrade 1.5, level 2 and PoisonDamage 4 it starts at 1.5 * 1.5 * 4 = 9 before
// the tower's multipliers; level 0 leaves the base value.
shotLoad shotLoadOf(const World& s, const Tower* t, const data::TowerDef* D) {
    const towerKind kind = t->Kind;
    shotLoad L;
    L.G = t->SkillProjSpeedMult * D->ProjectileSpeed;
    L.poisonDmg = pmath::PowInt(D->DamageUpgrade, int(t->Level)) * D->PoisonDamage * t->DamageMult * t->SkillPoisonMult;
    if (kind == towerKind::poison) {
        // The ultimate stacks with the experience perk, up to 3 * 1.5 = 4.5 times. The perks
        // themselves do not stack: level 4 replaces the 1.25 of level 3.
        if (t->UltActive) L.poisonDmg *= 3;
        if (t->XPLevel == 3) L.poisonDmg *= 1.25;
        if (t->XPLevel >= 4) L.poisonDmg *= 1.5;
    }
    L.poisonDur = t->SkillPoisonDurMult * D->PoisonDuration;
    L.slowAmt = t->SkillSlowMult * D->SlowAmount * t->ModeSlowAmountMult;
    L.slowDur = t->SkillSlowDurMult * D->SlowDuration * t->SynergySlowDurMult;
    L.splash = t->SkillSplashMult * D->SplashRadius * t->ModeSplashMult * t->SynergySplashMult * s.worldScale;
    if (kind == towerKind::splash) {
        if (t->XPLevel == 3) L.splash *= 1.25;
        if (t->XPLevel >= 4) L.splash *= 1.5;
    }
    // The cap comes after all the multipliers, so a radius of 200 with the 1.5 perk ends at 240,
    // not 300.
    L.splash = std::min(L.splash, 240.0);
    return L;
}

// One shot's damage; an overwatch shot and the rapid tower's perk count it.
double shotDamage(Tower* t, bool quickExtra, int64_t E, double a) {
    const towerKind kind = t->Kind;
    // Must run exactly once per shot, because it changes the tower's state below. The factor a
    // applies to the whole trigger.
    double dmg = t->ARIABoostDamage * t->Damage * t->DrainMult * a;
    if (t->TempoDamageBuff > 0) dmg *= 1.08;
    if (t->SynergyPlusExtinctionBuff > 0) dmg *= t->SynergyPlusExtinctionBuff;
    // Clearing the flag here gives the bonus to the first shot of a burst alone.
    if (t->OverwatchNextShot) {
        dmg *= t->OverwatchDmgMult;
        t->OverwatchNextShot = false;
    }
    // A multiplier outside the open range 0 to 1 is ignored, so an unset 0 does not wipe out the
    // damage. A burst of two at 0.7 plus the quick extra deals 0.7, 0.7 and 0.6 of the full value.
    if (!quickExtra && E > 1 && t->BurstDamageMult > 0 && t->BurstDamageMult < 1) dmg *= t->BurstDamageMult;
    if (quickExtra) dmg *= 0.6;
    if (kind == towerKind::rapid && t->XPLevel >= 3) {
        // Counts shots, not triggers, so one burst can advance it several times. Testing with >=
        // matters when a tower reaches level 4 with the counter already at 4: its next shot takes
        // the bonus and resets it.
        ++t->XPPerkShotCounter;
        if (t->XPLevel == 3 && t->XPPerkShotCounter >= 5) dmg *= 2, t->XPPerkShotCounter = 0;
        if (t->XPLevel >= 4 && t->XPPerkShotCounter >= 3) dmg *= 2.5, t->XPPerkShotCounter = 0;
    }
    return dmg;
}

// Fills a pooled projectile. The caller must have set Vel already, since Angle is read from it,
// and must have checked that the target exists. Missile, gravity and corruption changes come
// afterwards and overwrite some of these fields.
void loadShot(World& s, Tower* t, const data::TowerDef* D, Projectile* p, const triggerShape& sh, const shotLoad& L,
              const staccatoShotBonus& staccato, double dmg) {
    const towerKind kind = t->Kind;
    p->Damage = dmg;
    p->SplashRadius = L.splash;
    p->SlowAmount = L.slowAmt, p->SlowDuration = L.slowDur;
    p->PoisonDamage = L.poisonDmg, p->PoisonDuration = L.poisonDur;
    p->BurnDamage = D->BurnDamage, p->BurnDuration = D->BurnDuration;
    p->PoisonSpreads = t->ActiveMode == ModePlague;
    p->CreatesCloud = t->ActiveMode == ModeAcidCloud;
    p->Target = t->Target;
    p->SuppressCompetitiveRewards = t->Target.E->SuppressCompetitiveRewards;
    p->TowerDef = D, p->TowerKind = kindOf(t);
    p->SourceTower = t;
    p->GroundFirePenalty = s.gameMode == ModeRoguelike && !D->CanTargetFlying && !t->SynergyCanTargetFlying;
    p->Pierce = t->Pierce;
    p->ChainCount = sh.C;
    p->CritChance = t->SynergyCritBonus + t->CritChance;
    if (t->PulseCritWindow > 0) p->CritChance += t->SynergyPulseCritBonus;
    // The hunter-killer's upgrade: a sniper never misses a crit on what a drone spotted.
    if (kind == towerKind::sniper && t->SynergyPlusHunterKillerCrit && t->Target.E->DroneSpotted) p->CritChance = 1;
    p->CritMultiplier = t->CritMultiplier;
    // Placed after the ordinary crit values because a capped bonus replaces them both.
    if (staccato.damageMult != 1) {
        p->Damage *= staccato.damageMult;
        if (staccato.capped) p->CritChance = 1, p->CritMultiplier = 1;
    }
    p->Pierce += staccato.extraPierce;
    p->ExecuteThreshold = t->ExecuteThreshold;
    p->ArmorPiercing = t->ArmorPiercing;
    p->ArmorShred = t->SynergyArmorShred + t->ArmorShred;
    p->ShatterBonus = t->ShatterBonus, p->ShrapnelBonus = t->ShrapnelBonus;
    p->SynergyMiniPoison = t->SynergyMiniPoison;
    // Decided after the extra pierce is added, so a shot that pierces only through the staccato
    // bonus also gets its set.
    if (p->Pierce > 0 || p->ChainCount > 0) p->HitEnemies = s.pools.getHitEnemiesMap();
    p->Homing = D->Homing;
    p->HomingSpeed = D->HomingSpeed;
    p->Speed = L.G;
    p->Angle = pmath::Atan2(p->Vel.Y, p->Vel.X);
    if (kind == towerKind::slowing) {
        if (t->XPLevel == 3) p->AppliesPermafrost = 1.15;
        if (t->XPLevel >= 4) p->AppliesPermafrost = 1.25;
    }
}

// Runs after loadShot and replaces its pierce. The push factors multiply: a distance of 100 with
// the supercharge, a boost of 0.5 and the orbital timer gives 100 * 2 * 1.5 * 1.2 = 360.
void loadGravityShot(Projectile* p, const Tower* t) {
    p->IsGravitySingularity = true;
    p->GravityScale = 1;
    double push = t->GravityPushbackDist;
    if (t->SynergyGravitySupercharge && t->NexusDamageBuff > 1) push *= 2;
    if (t->SynergyPlusGravityBoost > 0) push *= 1 + t->SynergyPlusGravityBoost;
    if (t->SynergyPlusOrbitalStrikeTimer > 0) push *= 1.2;
    if (t->ActiveMode == 28) push *= 2;
    p->GravityPushback = push;
    p->GravitySlowAmt = t->GravityBaseSlowAmt;
    p->GravitySlowDecay = t->GravitySlowDecay;
    p->GravitySlowDur = t->GravityBaseSlowDur;
    // Mode 29 trades the push for a slow that does not decay, discarding whatever was computed
    // above.
    if (t->ActiveMode == 29) {
        p->GravityPushback = 0, p->GravitySlowAmt = 0.8, p->GravitySlowDecay = 0;
    }
    // Comes last so that its slow values win over the mode's; the pushback is left as it stands.
    if (t->UltActive) p->GravityScale = 2, p->GravitySlowAmt = 0.8, p->GravitySlowDecay = 0, p->GravitySlowDur = 4;
    p->Pierce = 99;
}

// Must run before the ghost and mirror copies are taken, so that they inherit the bent angle and
// changed effects. A draw of 0 turns the shot by -0.26 radians, 0.5 leaves it straight. Homing is
// switched off, or it could steer the drift away.
void applyCorruptionToShot(const World& s, const Tower* t, Projectile* p, double driftDraw) {
    if (corruptionOf(*t) == corruptionEffect::drift) {
        p->Angle += (2 * driftDraw - 1) * 0.26;
        velFromAngle(p);
        p->Homing = false;
    }
    if (corruptionOf(*t) == corruptionEffect::splitFire) p->SplitOnImpact = true, p->SplitDamageMult = 0.5;
    // Poison is taken from the shot's final damage, so 50 damage gives 10. The splash case only
    // raises a smaller radius. Type 0 changes nothing.
    if (corruptionOf(*t) == corruptionEffect::elementShift) {
        switch (t->CorruptElementType) {
            case 2: p->PoisonDamage = 0.2 * p->Damage, p->PoisonDuration = 3; break;
            case 3: p->SplashRadius = std::max(p->SplashRadius, 45 * s.worldScale); break;
            case 1: p->SlowAmount = 0.3, p->SlowDuration = 1.5; break;
            default: break;
        }
    }
}

// The echo corruption's ghost beside a shot: no damage, a little off its angle.
void pushGhostShot(World& s, const Projectile* p, double echoDraw, int64_t& made) {
    Projectile* g = getProjectile(s);
    // The copy would otherwise bring along the original's set pointer, and two projectiles would
    // record their hits in one set.
    hitEnemySet* keep = g->HitEnemies;
    *g = *p;
    g->HitEnemies = keep;
    g->IsGhostProjectile = true;
    g->Damage = 0;
    g->Angle += (2 * echoDraw - 1) * 0.15;
    velFromAngle(g);
    s.projectiles.push_back(g);
    ++s.projectilesSpawnedThisFrame;
    ++made;
}

// The run's mirror shot: half the damage, off the shot's angle by up to 15 degrees.
void pushMirrorShot(World& s, const Projectile* p, double angleDraw, int64_t& made) {
    Projectile* m = getProjectile(s);
    hitEnemySet* keep = m->HitEnemies;
    *m = *p;
    m->HitEnemies = keep;
    // A mirror shot can hit on its own account, so it needs a set of its own; the trigger's H
    // counts mirrors for this reason.
    if (m->HitEnemies == nullptr && (m->Pierce > 0 || m->ChainCount > 0)) m->HitEnemies = s.pools.getHitEnemiesMap();
    m->Damage *= 0.5;
    m->Angle += (2 * angleDraw - 1) * 0.2618;
    velFromAngle(m);
    s.projectiles.push_back(m);
    ++s.projectilesSpawnedThisFrame;
    ++made;
}

// Muzzle flash and its guest event.
void showMuzzleFlash(World& s, const Tower* t, const data::TowerDef* D, geom::Vec2 dir1, bool isMissile) {
    const towerKind kind = t->Kind;
    muzzleFlash flash = muzzleFlash::ordinary;
    double angle = pmath::Atan2(dir1.Y, dir1.X);
    geom::Vec2 at = t->Pos;
    // A missile flashes at the tower's centre with angle 0, while others flash at the barrel: for
    // a size of 20 that is 20 units out for a rectangle, 22 for a fang and 16 otherwise.
    if (isMissile) {
        flash = muzzleFlash::missileLaunch, angle = 0;
    } else {
        double off = D->Shape == data::ShapeType::Rectangle ? D->Size
                     : D->Shape == data::ShapeType::Fang    ? 1.1 * D->Size
                                                            : 0.8 * D->Size;
        at = t->Pos.Add(dir1.Scale(off));
        if (kind == towerKind::heroStaccato) {
            // Replaces the offset chosen by shape.
            const auto [tx, ty] = staccatoBarrelTipOffset(angle);
            at = t->Pos.Add({tx, ty});
        }
        if (kind == towerKind::sniper || kind == towerKind::heroStaccato) flash = muzzleFlash::sniper;
        else if (kind == towerKind::rapid && t->ActiveMode == ModeSpray) flash = muzzleFlash::spray;
    }
    // The local flash depends on effectsShown, but the guest's event is sent either way.
    if (s.towerSide.effectsShown) postMuzzleFlash(s, flash, at.X, at.Y, angle, D->Color);
    sendVisualEvent(s, visualEvent::muzzleFlash, uint8_t(flash), angleDegreesWire(angle), at, D->Color);
}

// The barrage synergy queues a mini missile every few shots, three at most.
void countBarrageShot(Tower* t) {
    // The counter starts over even when three missiles are already queued, so shots fired against
    // a full queue are not saved up.
    ++t->BarrageShotCount;
    int64_t every = t->SynergyPlusBarrageInterval > 0 ? t->SynergyPlusBarrageInterval : 5;
    if (t->BarrageShotCount >= every) {
        t->BarrageShotCount = 0;
        if (t->BarrageQueued < 3) ++t->BarrageQueued;
    }
}

}  // namespace

// Returns how many projectiles were made, ghosts and mirrors included, or 0 when nothing was
// fired. With admitted true the caller has already reserved the room, and the checks here are
// skipped.
int64_t fireProjectileTrigger(World& s, Tower* t, bool admitted) {
    const data::TowerDef* D = towerDef(t);
    if (D == nullptr || t->Target.E == nullptr || t->Target.E->Dead || neverFires(t)) return 0;
    triggerShape sh = shapeOf(s, t);
    int64_t N = sh.N, E = sh.E;
    if (N > 8) {
        ++s.perf.projCapFizzlesFrame;
        return 0;
    }
    // Drawn before admission because the number of mirrors decides how much room to ask for. A
    // trigger refused below has therefore still used up its draws.
    const triggerDraws d = drawTrigger(s, t, sh);
    const int64_t M = d.mirrors;
    const towerKind kind = t->Kind;
    bool isMissile = kind == towerKind::missile;
    bool echoFire = corruptionOf(*t) == corruptionEffect::echoFire;
    const staccatoShotBonus staccato = staccatoShotBonusOf(t);
    // With three shots, one mirror and the echo corruption, T is 3 + 1 + 3 = 7, while H is at most
    // 4 because ghosts reserve no hit set.
    int64_t T = N + M + (echoFire ? N : 0);
    int64_t H = (sh.Pi + staccato.extraPierce > 0 || sh.C > 0) ? N + M : 0;
    if (!admitted) {
        if (!admitProjectileGroup(s, T, H)) return 0;
        // With capacity frozen the vector must not grow, so a trigger that does not fit is dropped
        // whole and its reservation returned.
        if (s.capacityFrozen && int64_t(s.projectiles.capacity() - s.projectiles.size()) < T) {
            s.projectileAdmissionUsed -= T;
            ++s.perf.projCapFizzlesFrame;
            return 0;
        }
    }
    // The tower's state changes only from here on, so a refused trigger keeps its alpha strike for
    // the next attempt.
    t->IdleTime = 0;
    if (kind == towerKind::sniper) triggerRailCannonFireVisual(*t, t->Target.E->Pos);
    if (kind == towerKind::heroStaccato) t->StaccatoFireFX = 1;
    double a = t->AlphaStrikeNext ? 3 : 1;
    t->AlphaStrikeNext = false;

    geom::Vec2 aim = t->Target.E->Pos.Sub(t->Pos);
    double len = pmath::Hypot(aim.X, aim.Y);
    // A target exactly on the tower has no direction; the zero vector avoids a division by zero.
    geom::Vec2 dir1 = len > 0 ? geom::Vec2{aim.X / len, aim.Y / len} : geom::Vec2{0, 0};
    const shotLoad L = shotLoadOf(s, t, D);

    int64_t made = 0;
    for (int64_t j = 0; j < N; ++j) {
        // The quick extra is the last shot, flies along the plain aim and stays out of the fan.
        bool quickExtra = sh.quick && j == N - 1;
        geom::Vec2 dir = dir1;
        if (E > 1 && !quickExtra) {
            double sp = t->ActiveMode == ModeCarpet ? 0.35 : 0.05;
            // Centres the fan on the aim: three shots at 0.05 leave at -0.05, 0 and +0.05 radians,
            // two at -0.025 and +0.025.
            double ang = pmath::Atan2(dir1.Y, dir1.X) + sp * (double(j) - double(E - 1) / 2);
            dir = {pmath::Cos(ang), pmath::Sin(ang)};
        }
        Projectile* p = getProjectile(s);
        p->Pos = t->Pos;
        if (kind == towerKind::heroStaccato) {
            const auto [tx, ty] = staccatoBarrelTipOffset(pmath::Atan2(dir.Y, dir.X));
            p->Pos = p->Pos.Add({tx, ty});
        } else if (D->Shape == data::ShapeType::Fang) {
            p->Pos = p->Pos.Add(dir.Scale(1.1 * D->Size));
        }
        p->Vel = dir.Scale(L.G);
        const double dmg = shotDamage(t, quickExtra, E, a);
        loadShot(s, t, D, p, sh, L, staccato, dmg);
        if (kind == towerKind::gravity) loadGravityShot(p, t);
        // Has to follow loadShot, which sets Speed and Angle for a straight shot. The launch angle
        // lies within 0.15 radians of -pi/2, whatever the aim, and the trail is filled with the
        // tower's position so no point from elsewhere remains in it.
        if (isMissile) {
            p->IsMissile = true;
            p->Speed = 0.7 * L.G;
            p->Angle = -pi / 2 + (d.jitter[size_t(j)] - 0.5) * 0.3;
            velFromAngle(p);
            p->Trail.fill(t->Pos);
        }
        if (kind == towerKind::rapid && t->ActiveMode == ModeSpray) p->IsSpray = true;
        applyCorruptionToShot(s, t, p, d.drift[size_t(j)]);
        s.projectiles.push_back(p);
        ++s.projectilesSpawnedThisFrame;
        ++made;
        if (echoFire) pushGhostShot(s, p, d.echo[size_t(j)], made);
        if (d.mirrored[size_t(j)]) pushMirrorShot(s, p, d.mirrorAngle[size_t(j)], made);
    }
    s.posted.sound(towerFireSound(kind));
    showMuzzleFlash(s, t, D, dir1, isMissile);
    if (kind == towerKind::pulse && t->SynergyBarrageMiniMissile) countBarrageShot(t);
    return made;
}

// Fires count triggers or none. Room for the largest possible outcome is reserved first, then each
// trigger runs as already admitted.
void fireProjectileGroup(World& s, Tower* t, int64_t count) {
    const data::TowerDef* D = towerDef(t);
    if (count <= 0 || D == nullptr || t->Target.E == nullptr || t->Target.E->Dead || neverFires(t)) return;
    triggerShape sh = shapeOf(s, t);
    if (sh.N > 8) return;
    // Mirrors are not drawn yet, so every shot is assumed to have one. Two shots with a mirror
    // chance and no echo make n = 4, and three such triggers reserve 12.
    int64_t n = sh.N * (corruptionOf(*t) == corruptionEffect::echoFire ? 2 : 1) + (sh.mirror > 0 ? sh.N : 0);
    const int64_t Pi = sh.Pi + staccatoShotBonusOf(t).extraPierce;
    int64_t h = (Pi > 0 || sh.C > 0) ? (sh.mirror > 0 ? 2 * sh.N : sh.N) : 0;
    int64_t p = s.capacityPlan.Projectiles;
    // A planned capacity outside 1 to 3999 falls back to 4000.
    int64_t L = (p >= 1 && p <= 3999) ? p : 4000;
    if (s.capacityFrozen) {
        // The smallest buffer sets the limit, as none of them may grow once capacity is frozen;
        // the workers' hit results matter only with two or more workers.
        L = std::min({L, int64_t(s.projectiles.capacity()), int64_t(s.aliveProjectiles.capacity())});
        if (s.workers.count >= 2) L = std::min(L, int64_t(s.workers.projectileHitResults.capacity()));
        L = std::max<int64_t>(L, 0);
    }
    // Dividing avoids overflow in count * n for a huge count. With L = 4000 and count = 1000 there
    // is room for 4 per trigger, so n = 5 is refused.
    if (L / count < n) {
        ++s.perf.projCapFizzlesFrame;
        return;
    }
    if (!admitProjectileGroup(s, count * n, count * h)) return;
    if (s.capacityFrozen && int64_t(s.projectiles.capacity() - s.projectiles.size()) < count * n) {
        s.projectileAdmissionUsed -= count * n;
        ++s.perf.projCapFizzlesFrame;
        return;
    }
    int64_t S = 0;
    for (int64_t i = 0; i < count; ++i) S += fireProjectileTrigger(s, t, true);
    // Returns what the worst case reserved but the draws did not use: 12 reserved and 7 made gives
    // back 5.
    if (s.capacityFrozen && S < count * n) s.projectileAdmissionUsed -= count * n - S;
}

}  // namespace hw::gameplay
