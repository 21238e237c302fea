// The drone tower: a small swarm from a process-wide pool circles the tower,
// flies out to enemies in range, circles and strikes them, and comes back.
// Drones are recycled through the pool, which the capacity preparation
// fills before play, so a tick allocates nothing.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "internal/data/star_upgrades.hpp"
#include "internal/pmath/pmath.hpp"
#include "internal/scenes/gameplay/world/pools.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/world/geometry.hpp"

namespace hw::gameplay {

namespace {



// Takes a spare drone from the pool, or allocates one while capacity is not yet frozen. Once it is
// frozen an empty pool yields null, so callers must cope with a smaller swarm. SlotIndex is the
// roster's current length, which is right only if the caller pushes the drone straight away.
Drone* acquireTowerDrone(World& s, Tower* t) {
    auto& pool = s.pools.towerDronePool;
    Drone* d = nullptr;
    if (!pool.empty()) {
        d = pool.back();
        pool.pop_back();
    } else if (!s.capacityFrozen) {
        d = new Drone();
    }
    if (d == nullptr) return nullptr;
    *d = Drone{};
    d->Pos = t->Pos;
    d->SlotIndex = t->Drones.size();
    return d;
}

// Base count plus bonus, eight more during the ultimate, capped at 16: 6 + 3 + 8 = 17 gives 16. A
// tower without a definition counts from 0.
int64_t wantedDrones(const Tower* t) {
    const data::TowerDef* D = towerDef(t);
    int64_t n = (D != nullptr ? D->DroneCount : 0) + t->DroneCountBonus;
    if (t->UltActive) n += 8;
    return std::min<int64_t>(n, 16);
}

// Sends a drone home. The states are 0 circling the tower, 1 chasing or striking, 2 flying back
// and 3 riding on an enemy. ReturnFrom pins the start of the flight, because state 2 interpolates
// from it instead of moving step by step.
void startReturn(Drone* d) {
    d->Target = {};
    d->State = 2;
    d->Engaged = false;
    d->ReturnFrom = d->Pos;
    d->ReturnProgress = 0;
}

// True while a running corruption has one of the four effects that change how targets are picked;
// the other effects leave the normal search in place.
bool corruptedChoice(const Tower* t) {
    if (!IsCorrupted(*t) || t->CorruptionTimer <= 0) return false;
    using fx = corruptionEffect;
    const fx e = corruptionOf(*t);
    return e == fx::targetingGlitch || e == fx::fixation || e == fx::phaseSight || e == fx::inversion;
}

}  // namespace

// Tops the pool up to n idle drones and does nothing when it already holds that many. Drones
// flying for a tower have left the pool and do not count towards n.
void prepareTowerDronePool(World& s, int64_t n) {
    auto& pool = s.pools.towerDronePool;
    if (int64_t(pool.capacity()) < n) pool.reserve(size_t(n));
    while (int64_t(pool.size()) < n) pool.push_back(new Drone());
}

// Picks the enemy furthest along the path that is in range and not already chased by another of
// this tower's drones. A shade beats every other kind, however far the others have come. The
// result of the grid query lives in the scene's shared buffer, so it is overwritten by the next
// user of that buffer.
Enemy* findDroneTarget(World& s, Tower* t, size_t enemyCount) {
    if (corruptedChoice(t)) return findCorruptionAwareTarget(s, t, s.queryResults);
    double r = corruptionEffectiveRange(t);
    auto& buf = s.queryResults;
    buf.clear();
    if (!s.enemyGrid) return nullptr;
    s.enemyGrid->QueryRadius(buf, t->Pos.X, t->Pos.Y, r);
    Enemy *bestShade = nullptr, *bestOther = nullptr;
    double shadeP = -1, otherP = -1;
    for (int idx : buf) {
        // Grid indices are checked against the count taken when the tower's update began as well
        // as the present list, so enemies added since then are not picked.
        if (idx < 0 || size_t(idx) >= enemyCount || size_t(idx) >= s.enemies.size()) continue;
        Enemy* e = s.enemies[size_t(idx)];
        if (!towerCanTargetEnemy(s, t, e, false) || dist2(t->Pos, e->Pos) > r * r) continue;
        bool claimed = false;
        for (int i = 0; i < t->Drones.size() && !claimed; ++i) {
            const Drone* d = t->Drones[i];
            // Only state 1 claims an enemy; a drone riding in state 3 does not keep others away.
            claimed = d->State == 1 && d->Target.E == e;
        }
        if (claimed) continue;
        // The path index outweighs progress as long as progress stays below 10000: index 3 with
        // progress 250 scores 30250 and beats index 2 with 900, which scores 20900. The best
        // scores start at -1 so that an enemy at 0 can still win.
        double prog = 10000 * double(e->PathIndex) + e->PathProgress;
        if (e->Kind == enemyKind::shade) {
            if (prog > shadeP) shadeP = prog, bestShade = e;
        } else if (prog > otherP) {
            otherP = prog, bestOther = e;
        }
    }
    return bestShade != nullptr ? bestShade : bestOther;
}

namespace {

// A seat's share of a drone's siphon: co-op asks its command suites; a versus
// seat earns the base times its own stars.
int64_t seatSiphonReward(const World& s, const towerCoopLinks* coop, int64_t seat, int64_t base) {
    if (coop != nullptr) return coop->SeatCurrencyReward(seat, base);
    if (seat < 0 || seat > 1 || base < 1) return 0;
    const data::TowerStarMods* stars = s.towerSide.sale.seatStars[size_t(seat)];
    double mult = stars != nullptr ? stars->CurrencyMult : 1;
    // The negated test also catches NaN, so a broken multiplier falls back to 1. After that the
    // product is cut to a whole number, 7 * 1.25 = 8.75 paying 8, and limited to 1e15 before the
    // conversion to an integer.
    if (!(mult > 0) || !std::isfinite(mult)) mult = 1;
    const double v = std::trunc(double(base) * mult);
    return v >= 1e15 ? int64_t(1e15) : int64_t(v);
}

}  // namespace

// Applies one strike: damage, marks, slow, chain hits and, on a kill, the rewards. Multipliers
// from marks are read before this strike sets its own, so a fresh mark first pays off on the next
// hit.
void droneDealDamage(World& s, Tower* t, Drone* d, Enemy* e) {
    if (e->Invulnerable) return;
    towerRunHooks* run = s.gameMode == ModeRoguelike ? s.towerSide.run : nullptr;
    towerCoopLinks* coop = s.gameMode == ModeCoop ? s.towerSide.coopLinks : nullptr;
    double a = t->Damage * t->ARIABoostDamage * t->DrainMult;
    if (run != nullptr) a = run->FirstHitEffects(t, e, false, run->DamageModifier(e) * a).second;
    // Armor is subtracted before the vulnerability and mark multipliers and leaves at least 1:
    // damage 5 against armor 8 becomes 1, and a multiplier of 1.5 then makes it 1.5.
    if (e->Armor > 0) a = std::max(1.0, a - e->Armor);
    if (e->VulnerabilityMult > 1) a *= e->VulnerabilityMult;
    if (e->DroneMarked && e->DroneMarkDmgMult > 1) a *= e->DroneMarkDmgMult;
    e->HP -= a;
    e->TrackDamageSource(t, a);
    if (run != nullptr) run->PostDamageEffects(e, a);
    if (t->DroneMarkDmgMult > 0 && t->DroneMarkDuration > 0) {
        e->DroneMarked = true;
        e->DroneMarkTimer = t->DroneMarkDuration;
        e->DroneMarkDmgMult = t->DroneMarkDmgMult;
        if (coop != nullptr) coop->MarkSetup(*e, t->OwnerID, t->ID, t->DroneMarkDmgMult - 1, t->DroneMarkDuration);
    }
    if (t->SynergyDroneSpotted > 0) {
        e->DroneSpotted = true, e->DroneSpottedMult = t->SynergyDroneSpotted;
        if (coop != nullptr) coop->MarkSetup(*e, t->OwnerID, t->ID, t->SynergyDroneSpotted - 1, 3);
    }
    if (t->MutFrostSlow && (e->SlowAmount < 0.15 || e->SlowTimer < 1)) e->SlowAmount = 0.15, e->SlowTimer = 1;
    if (t->SynergyDroneChainChance > 0 && isSynergyPlusActive(s, "viral_storm")) {
        // This reuses the shared query buffer, so a caller must not be walking it. The target
        // search has finished with it before a strike is made.
        auto& buf = s.queryResults;
        buf.clear();
        if (s.enemyGrid) s.enemyGrid->QueryRadius(buf, e->Pos.X, e->Pos.Y, 80 * s.worldScale);
        int hit = 0;
        for (int idx : buf) {
            // At most three neighbours are hit, in the order the grid returns them; skipped
            // enemies do not use up the limit.
            if (hit >= 3) break;
            if (idx < 0 || size_t(idx) >= s.enemies.size()) continue;
            Enemy* o = s.enemies[size_t(idx)];
            if (o->Dead || o == e || o->Invulnerable) continue;
            // Each neighbour takes 30% of the final damage on the main target, so 40 gives 12. The
            // main target's armor and multipliers are already in that figure, and the neighbour's
            // own armor is not subtracted.
            const double x = 0.3 * a * (run != nullptr ? run->DamageModifier(o) : 1);
            o->HP -= x;
            if (o->HP <= 0) o->Dead = true;
            if (run != nullptr) run->PostDamageEffects(o, x);
            o->TrackDamageSource(t, x);
            if (s.towerSide.effectsShown && !s.perf.reducedQuality && t->Def != nullptr)
                postParticleBurst(s, combatVisualSide::towers, o->Pos.X, o->Pos.Y, 2, t->Def->Color);
            ++hit;
        }
    }
    if (d->DPSTransferTimer > 0) {
        e->HP -= 0.2 * a;
        e->TrackDamageSource(t, 0.2 * a);
    }
    if (e->HP <= 0) {
        e->Dead = true;
        // Either arena of a live versus match pays only for enemies that earn a competitive bounty.
        const bool managedArena = s.gameMode == ModeVersus && (s.versusArenaChild || s.versusProductionLive);
        const bool rewardable = !managedArena || (e->SourceWaveNum > 0 && !e->SuppressCompetitiveRewards);
        if (rewardable) {
            if (t->DroneSiphonMode) {
                if (s.lives < s.startingLives) ++s.lives;
                // Integer division drops the odd unit: a drop of 15 pays a base of 7, and an enemy
                // without a definition pays 0.
                const int64_t half = (e->Def != nullptr ? e->Def->CurrencyDrop : 0) / 2;
                const towerSaleTerms& sale = s.towerSide.sale;
                // With seat purses present the money goes to the tower's owner, scaled by that
                // seat's reward; otherwise the plain half goes to the shared currency.
                if ((s.gameMode == ModeCoop || s.gameMode == ModeVersus) && sale.seatCurrency[0] != nullptr)
                    creditSeatCurrency(s, t->OwnerID, seatSiphonReward(s, coop, t->OwnerID, half));
                else
                    s.currency += half;
            }
            if (t->MutVampire && ++t->MutVampireKillCount >= 25) {
                t->MutVampireKillCount = 0;
                ++s.lives;
            }
            if (t->MutBounty) creditSeatCurrency(s, t->OwnerID, 1);
            // The perpetual engine keeps the field alive: a drone kill mends a lost life.
            if (s.towerSide.synergy.complex.PerpetualActive && s.lives < s.startingLives) ++s.lives;
        }
    }
    if (t->Def != nullptr) SpawnDamageNumber(s, false, false, t->Def->Color, e->Pos.X, e->Pos.Y, a);
}

// Runs one tick of the swarm: fit the roster to the wanted size, move each drone through its
// state, then turn the time spent on targets into tower experience.
void updateTowerDrone(World& s, Tower* t, double dt) {
    t->Rotation += 0.3 * dt;
    int64_t N = wantedDrones(t);
    while (t->Drones.size() < N) {
        Drone* d = acquireTowerDrone(s, t);
        if (d == nullptr || !t->Drones.push(d)) {
            // A full roster refuses the drone, which goes back to the pool instead of being lost.
            // The loop stops here and the next tick tries again.
            if (d != nullptr) s.pools.returnTowerDrone(d);
            break;
        }
    }
    // Surplus drones leave from the tail, so the remaining slot indices stay 0 to N - 1 and the
    // ring has no gaps. Shortening len comes after the returned slots are cleared.
    if (!t->UltActive && t->Drones.size() > N) {
        for (int i = int(N); i < t->Drones.size(); ++i) {
            s.pools.returnTowerDrone(t->Drones[i]);
            t->Drones[i] = nullptr;
        }
        t->Drones.len = int(N);
    }
    // The floor of 0.1 keeps the division below from running on zero. A rate of 2 with a stutter
    // factor of 1 gives 0.5 seconds between strikes.
    double F = t->FireRate > 0 ? t->FireRate : 0.1;
    double P = corruptionStutterMod(t) / F;
    t->DroneOrbitPhase += 2.5 * dt;
    int k = t->Drones.size();
    double step = k > 0 ? 2 * pi / k : 2 * pi;
    double ring = 22 * s.worldScale;
    size_t enemyCount = s.enemies.size();
    double r = corruptionEffectiveRange(t);
    auto ringPoint = [&](const Drone* d) {
        double a = double(d->SlotIndex) * step + t->DroneOrbitPhase;
        return geom::Vec2{t->Pos.X + ring * pmath::Cos(a), t->Pos.Y + ring * pmath::Sin(a)};
    };
    for (int i = 0; i < k; ++i) {
        Drone* d = t->Drones[i];
        d->TrailTimer -= dt;
        if (d->TrailTimer <= 0) {
            d->TrailTimer = 0.03;
            // The last four positions are kept in a ring; the index wraps from 3 to 0 and
            // overwrites the oldest.
            d->Trail[size_t(d->TrailIndex)] = d->Pos;
            d->TrailIndex = (d->TrailIndex + 1) % 4;
        }
        switch (d->State) {
            case 0: {
                d->Pos = ringPoint(d);
                // Drones are handled in turn, so a claim made here is already seen by the next
                // idle drone, and in the normal search the swarm spreads over different enemies.
                Enemy* e = findDroneTarget(s, t, enemyCount);
                if (e != nullptr) {
                    d->Target = {e, e->Generation};
                    d->State = 1;
                    // A zero timer lets the first strike land as soon as the drone is engaged.
                    d->AttackTimer = 0;
                }
                break;
            }
            case 1: {
                Enemy* e = d->Target.E;
                // The factor applies to the squared range, so the leash is about 1.095 times the
                // range: 109.5 for a range of 100. The margin stops a drone from dropping an enemy
                // that hovers at the edge.
                if (!d->Target.Live() || dist2(e->Pos, t->Pos) > 1.2 * r * r) {
                    startReturn(d);
                    break;
                }
                double v = pmath::Sqrt(dist2(d->Pos, e->Pos));
                if (v > 50 * s.worldScale) {
                    d->Engaged = false;
                    // The step is capped so that the drone stops 40 from the enemy. At scale 1,
                    // distance 55 and dt 0.1 it moves min(20, 15) = 15.
                    double m = std::min(200 * s.worldScale * dt, v - 40 * s.worldScale);
                    d->Pos = {d->Pos.X + (e->Pos.X - d->Pos.X) / v * m, d->Pos.Y + (e->Pos.Y - d->Pos.Y) / v * m};
                } else {
                    d->Engaged = true;
                    double phi = pmath::Atan2(d->Pos.Y - e->Pos.Y, d->Pos.X - e->Pos.X) + 3 * dt;
                    // The radius eases towards 40: from 50 with dt 0.02 it goes to 49. Capping the
                    // share at 1 keeps a long tick from overshooting.
                    double rad = v + (40 * s.worldScale - v) * std::min(1.0, 5 * dt);
                    d->Pos = {e->Pos.X + rad * pmath::Cos(phi), e->Pos.Y + rad * pmath::Sin(phi)};
                }
                d->AttackTimer -= dt;
                if (d->Engaged && d->AttackTimer <= 0) {
                    d->AttackTimer = P;
                    if (t->DroneVirusMode) {
                        // An enemy carries one virus at a time, so a second drone arriving with
                        // one turns back.
                        if (e->VirusAttached) {
                            startReturn(d);
                        } else {
                            d->State = 3;
                            d->AttachTimer = 3;
                            e->VirusAttached = true;
                            // The damage is fixed from the tower's values at the moment of
                            // attachment; later boosts do not change this figure.
                            e->VirusAoEDamage = t->Damage * t->ARIABoostDamage * t->DrainMult;
                            e->VirusAoETimer = 0.5;
                            e->VirusSourceTower = t;
                        }
                    } else {
                        droneDealDamage(s, t, d, e);
                    }
                }
                break;
            }
            case 2: {
                geom::Vec2 goal = ringPoint(d);
                // The flight takes a third of a second whatever the distance. The goal is
                // recomputed each tick because the ring keeps turning, so the drone lands on its
                // moving seat.
                d->ReturnProgress += 3 * dt;
                if (d->ReturnProgress >= 1) {
                    d->Pos = goal;
                    d->State = 0;
                    d->ReturnProgress = 0;
                } else {
                    d->Pos = {d->ReturnFrom.X + (goal.X - d->ReturnFrom.X) * d->ReturnProgress,
                              d->ReturnFrom.Y + (goal.Y - d->ReturnFrom.Y) * d->ReturnProgress};
                }
                break;
            }
            case 3: {
                if (!d->Target.Live()) {
                    startReturn(d);
                    break;
                }
                d->Pos = d->Target.E->Pos;
                d->AttachTimer -= dt;
                if (d->AttachTimer <= 0) {
                    // The flag has to be cleared first, since startReturn wipes the target it is
                    // reached through.
                    d->Target.E->VirusAttached = false;
                    startReturn(d);
                }
                break;
            }
            default: break;
        }
    }
    int64_t j = 0;
    for (int i = 0; i < k; ++i) {
        const Drone* d = t->Drones[i];
        if ((d->State == 1 || d->State == 3) && d->Target.E != nullptr && !d->Target.E->SuppressCompetitiveRewards) ++j;
    }
    if (j >= 1) {
        // Experience grows with drone-seconds on targets, 200 for one point: four busy drones need
        // 50 seconds. Only whole points are taken out and the remainder carries over to later
        // ticks.
        t->XPDamageAccum += dt * double(j);
        int64_t n = int64_t(t->XPDamageAccum / 200);
        if (n > 0) {
            AwardTowerXP(t, n);
            t->XPDamageAccum -= 200 * double(n);
        }
    }
}

}  // namespace hw::gameplay

namespace hw::gameplay {

// A networked guest only animates the drones around the target the host reports.
void updateClientTowerDroneVisuals(World& s, Tower* t, double dt) {
    const data::TowerDef* D = towerDef(t);
    if (D == nullptr || t->Kind != towerKind::drone) return;
    // At least one drone is shown, whatever the definition and bonus add up to.
    int64_t N = std::max<int64_t>(1, D->DroneCount + t->DroneCountBonus);
    if (t->UltActive) N += 8;
    N = std::min<int64_t>(N, 16);
    while (t->Drones.size() < N) {
        Drone* d = acquireTowerDrone(s, t);
        if (d == nullptr || !t->Drones.push(d)) {
            if (d != nullptr) s.pools.returnTowerDrone(d);
            break;
        }
    }
    if (t->Drones.size() > N) {
        for (int i = int(N); i < t->Drones.size(); ++i) {
            s.pools.returnTowerDrone(t->Drones[i]);
            t->Drones[i] = nullptr;
        }
        t->Drones.len = int(N);
    }
    t->DroneOrbitPhase += 2.5 * dt;
    int k = t->Drones.size();
    if (k == 0) return;
    Enemy* target = t->Target.E != nullptr && !t->Target.E->Dead ? t->Target.E : nullptr;
    double step = 2 * pi / k;
    for (int i = 0; i < k; ++i) {
        Drone* d = t->Drones[i];
        d->TrailTimer -= dt;
        if (d->TrailTimer <= 0) {
            d->TrailTimer = 0.03;
            d->Trail[size_t(d->TrailIndex)] = d->Pos;
            d->TrailIndex = (d->TrailIndex + 1) % 4;
        }
        if (target != nullptr) {
            d->Target = {target, target->Generation};
            d->State = 1;
            d->Engaged = true;
            // Around a target the angle follows the scene clock, and the position is set outright,
            // with no chase or return flight. Nothing here deals damage or sets an attack timer.
            double a = 3 * s.time + double(d->SlotIndex) * step;
            d->Pos = {target->Pos.X + 40 * s.worldScale * pmath::Cos(a), target->Pos.Y + 40 * s.worldScale * pmath::Sin(a)};
        } else {
            d->Target = {};
            d->State = 0;
            d->Engaged = false;
            double a = double(d->SlotIndex) * step + t->DroneOrbitPhase;
            d->Pos = {t->Pos.X + 22 * s.worldScale * pmath::Cos(a), t->Pos.Y + 22 * s.worldScale * pmath::Sin(a)};
        }
    }
}

}  // namespace hw::gameplay
