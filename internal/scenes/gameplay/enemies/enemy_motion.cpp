/*
 * Advances one enemy by one time step: status countdowns, damage over time, shields and other
 * mechanics, boss phases, then movement and facing. updateEnemyMovement fixes that order and
 * returns early when the enemy dies, is held, or is of a sort that doesn't walk the route.
 * PathIndex names the waypoint last passed and Pos lies between it and the next, an agreement that
 * walking, blinking and pushing back keep together. Ground facing comes from comparing Pos with
 * PrevPos, so it must run after the move. Flying enemies head for the route's last point instead
 * of its waypoints.
 */
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <numbers>
#include <utility>

#include "internal/pmath/pmath.hpp"
#include "internal/scenes/gameplay/enemies/enemy.hpp"
#include "internal/scenes/gameplay/enemies/enemy_speed.hpp"
#include "internal/scenes/gameplay/enemies/enemy_util.hpp"
#include "internal/scenes/gameplay/enemies/moving_ahead.hpp"
#include "internal/scenes/gameplay/world/geometry.hpp"

namespace hw::gameplay {

namespace {


double wrapAngle(double a) { return std::remainder(a, twoPi); }

// Decrements a running timer; true when it has just expired.
bool tick(double& timer, double dt) {
    // Expiry is reported once: 0.01 less a step of 0.016 leaves -0.006 and returns true, and the
    // next call returns false. The timer stays slightly negative unless the caller clears it.
    if (!(timer > 0)) return false;
    timer -= dt;
    return timer <= 0;
}

// Holds a boss at its first untriggered gate, walking from the last.
void phaseGateFloor(Enemy* e) {
    if (!e->Def->IsBoss) return;
    const auto& th = e->Def->BossWeakness.PhaseThresholds;
    // At most two gates exist, matching the phase loop in updateBossTimers. Once both have
    // triggered, HP is left alone and the boss can die.
    for (size_t i = std::min<size_t>(th.size(), 2); i-- > 0;) {
        if (!e->BossPhaseGateTriggered[i]) {
            // One point under the threshold, so the next phase check is sure to see it crossed.
            // With 1000 MaxHP and a threshold of 0.3 the boss is left at 299.
            e->HP = std::max(1.0, th[i] * e->MaxHP - 1);
            return;
        }
    }
}

// Doesn't stop at the target: a dist beyond the gap overshoots, so callers here compare the two
// first and snap to the point themselves.
void moveToward(geom::Vec2& pos, geom::Vec2 to, double dist) {
    double dx = to.X - pos.X, dy = to.Y - pos.Y;
    double d = pmath::Sqrt(dx * dx + dy * dy);
    if (d <= 0) return;
    pos.X += dx / d * dist;
    pos.Y += dy / d * dist;
}

double distance(geom::Vec2 a, geom::Vec2 b) { return pmath::Hypot(b.X - a.X, b.Y - a.Y); }

// Straight or weaving flight toward the route's last point.
bool flyStraight(Enemy* e, geom::Vec2 g, double s, double dt) {
    const data::EnemyDef& def = *e->Def;
    double dx = g.X - e->Pos.X, dy = g.Y - e->Pos.Y;
    double d2 = dx * dx + dy * dy;
    // Comparing squares spares the root on arrival, and it also catches an enemy already on the
    // point, so the division below never meets a zero distance.
    if (s * s >= d2) {
        e->Pos = g;
        return true;
    }
    double d = pmath::Sqrt(d2);
    double ux = dx / d, uy = dy / d;
    auto pattern = int64_t(def.FlightPattern);
    if (pattern != 0 && def.StrafeAmplitude > 0) {
        e->FlightPatternTime += dt;
        if (pattern == 1) {
            // The swing fades as the end point nears through d / (160 + d): half strength at 160
            // units, a fifth at 40. The enemy therefore straightens out before arriving.
            double heading = pmath::Atan2(uy, ux) + pmath::Sin(e->FlightPatternTime * def.StrafeFrequency + e->FlightPhase) *
                                                      def.StrafeAmplitude * d / (160 + d);
            // Through locals of the branch: the direction stays in registers on the common path.
            double sh, ch;
            pmath::SinCos(heading, sh, ch);
            ux = ch, uy = sh;
        }
    }
    e->FlightFacingAngle = pmath::Atan2(uy, ux);
    e->Pos.X += ux * s;
    e->Pos.Y += uy * s;
    return false;
}

}  // namespace

// Turns from a toward b by at most m along the shorter way and returns a wrapped angle. From 3
// toward -3 with m = 0.2 the way is +0.28, so it goes to 3.2, which wraps to about -3.08. An m of
// zero or less holds the angle.
double advanceAngleToward(double a, double b, double m) {
    if (m <= 0) return wrapAngle(a);
    double d = wrapAngle(b - a);
    if (std::fabs(d) <= m) return wrapAngle(a + d);
    return wrapAngle(a + std::copysign(m, d));
}

double interpolatedGroundEnemyFacing(const Enemy* e, double alpha) {
    if (e == nullptr || !e->HasMotionFacing) return 0;
    // Blends along the shorter arc. Halfway from 3 to -3 this gives about pi, where a plain
    // average would give 0 and swing the enemy right round.
    return wrapAngle(e->PrevMotionFacingAngle + wrapAngle(e->MotionFacingAngle - e->PrevMotionFacingAngle) * alpha);
}

namespace {

// Also demands a previous position, since both callers subtract PrevPos without another check.
bool groundMover(const Enemy* e) {
    return e != nullptr && e->Def != nullptr && !e->Def->IsFlying && !e->IsPortal && e->HasPrevPos;
}

}  // namespace

double enemyTickMotion(const Enemy* e) {
    if (!groundMover(e)) return 0;
    return pmath::Hypot(e->Pos.X - e->PrevPos.X, e->Pos.Y - e->PrevPos.Y);
}

bool enemyHasTickMotion(const Enemy* e) {
    if (!groundMover(e)) return false;
    double dx = e->Pos.X - e->PrevPos.X, dy = e->Pos.Y - e->PrevPos.Y;
    // The square of 0.02, the same distance below which enemyMotionCueStrengthForDistance returns
    // 0.
    return dx * dx + dy * dy > 0.0004;
}

double enemyMotionCueStrengthForDistance(double d) {
    if (d <= 0.02) return 0;
    // Rises linearly from 0 at a distance of 0.02 to 1 at 2.42; a step of 1.22 gives 0.5.
    return std::clamp((d - 0.02) / 2.4, 0.0, 1.0);
}

bool enemyNeedsForwardCue(const Enemy* e) {
    if (e == nullptr || e->Def == nullptr || e->Def->IsFlying || e->Def->IsBoss || e->IsPortal) return false;
    return e->Kind != enemyKind::fast && e->Kind != enemyKind::leech && e->Kind != enemyKind::shade;
}

// The first value tells whether a direction was found. Real movement since the last step wins; the
// way to the next waypoint serves only an enemy that has no facing yet, so a standing enemy keeps
// the one it has.
std::pair<bool, double> World::desiredGroundEnemyFacing(const Enemy* e) const {
    if (e == nullptr || e->Def == nullptr || e->Def->IsFlying || e->IsPortal) return {false, 0};
    if (e->HasPrevPos) {
        double dx = e->Pos.X - e->PrevPos.X, dy = e->Pos.Y - e->PrevPos.Y;
        if (dx * dx + dy * dy > 0.0001) return {true, pmath::Atan2(dy, dx)};
    }
    if (!e->HasMotionFacing && e->PathID >= 0 && e->PathID < int64_t(paths.size())) {
        const auto& route = paths[size_t(e->PathID)];
        int64_t i = e->PathIndex < 1 ? 0 : e->PathIndex;
        // The last waypoint has no successor, so an enemy there gets no direction from the route.
        if (i < int64_t(route.size()) - 1) {
            geom::Vec2 p = route[size_t(i + 1)];
            double dx = p.X - e->Pos.X, dy = p.Y - e->Pos.Y;
            if (dx * dx + dy * dy > 0.0001) return {true, pmath::Atan2(dy, dx)};
        }
    }
    return {false, 0};
}

void World::advanceGroundEnemyFacing(Enemy* e, double dt) {
    // An enemy already facing a way turns only once it has moved far
    // enough since the last step: most have not.
    if (e->HasMotionFacing) {
        if (!e->HasPrevPos) return;
        double dx = e->Pos.X - e->PrevPos.X, dy = e->Pos.Y - e->PrevPos.Y;
        // Must stay the same threshold as in desiredGroundEnemyFacing, since this only saves a
        // call that would find nothing.
        if (!(dx * dx + dy * dy > 0.0001)) return;
    }
    auto [found, want] = desiredGroundEnemyFacing(e);
    if (!found) return;
    if (!e->HasMotionFacing) {
        // Both angles are set on the first facing, so interpolation doesn't sweep from an old
        // value.
        e->MotionFacingAngle = e->PrevMotionFacingAngle = want;
        e->HasMotionFacing = true;
        return;
    }
    double rate = 9;
    if (e->Def != nullptr) {
        const data::EnemyDef& d = *e->Def;
        // The heavy case is tested first and wins when both fit: size 8 at speed 40 turns at 6,
        // not 12. At the default rate of 9 a step of 1/60 turns at most 0.15 radians.
        if (d.IsBoss || d.Size >= 22 || d.Speed <= 45) {
            rate = 6;
        } else if (d.Speed >= 120 || d.Size <= 10) {
            rate = 12;
        }
    }
    e->MotionFacingAngle = advanceAngleToward(e->MotionFacingAngle, want, dt * rate);
}

void World::pushEnemyBack(Enemy* e, double dist) {
    if (e->Dead || e->Def->IsFlying || dist <= 0) return;
    const auto& route = paths[size_t(e->PathID)];
    // Walks back over waypoints, spending the distance leg by leg. An enemy 30 past waypoint 3
    // pushed by 50 returns to it, drops PathIndex to 2 and goes 20 toward waypoint 2. The walk
    // ends once PathIndex is 0, so waypoint 1 is the furthest back a push reaches.
    while (dist > 0 && e->PathIndex >= 1) {
        geom::Vec2 p = route[size_t(e->PathIndex)];
        double d = distance(e->Pos, p);
        if (d == 0) {
            --e->PathIndex;
        } else if (dist < d) {
            moveToward(e->Pos, p, dist);
            return;
        } else {
            e->Pos = p;
            --e->PathIndex;
            dist -= d;
        }
    }
}

void World::creditDamageOverTime(Enemy* e, Tower* source, double dealt) {
    totalDamageDealt.fetch_add(dealt);
    // Damage without a source tower still counts in the total; only the per-tower tracking is
    // skipped.
    if (source != nullptr) e->TrackDamageSource(source, dealt);
}

namespace {

// Damage over time is credited now, or handed to the caller when it defers.
void creditDot(World& w, Enemy* e, dotCredit* deferred, Tower* source, double dealt) {
    // HP is lowered by the caller in either case; deferring postpones only the bookkeeping.
    if (deferred != nullptr) {
        *deferred = {source, dealt, true};
    } else {
        w.creditDamageOverTime(e, source, dealt);
    }
}

// The status countdowns, StunTimer to TeslaStunTimer, lie side by side.
constexpr size_t statusTimerCount = 15;
// statusTimerRunning reads these fields as one run of doubles, so adding or removing a countdown
// inside the run without changing the count stops the build here.
static_assert(offsetof(enemyFields, TeslaStunTimer) ==
              offsetof(enemyFields, StunTimer) + (statusTimerCount - 1) * sizeof(double));

// Compiler vector types holding two doubles and two 64-bit masks. Comparing two timerPair values
// gives a mask lane with all bits set where the test is true and 0 elsewhere.
typedef double timerPair __attribute__((vector_size(16)));
typedef long long timerPairMask __attribute__((vector_size(16)));

// True when a status countdown is above zero (a NaN is not), read two at a
// time: the lanes compare as the scalar test does.
[[gnu::always_inline]] inline bool statusTimerRunning(const Enemy* e) {
    const char* at = reinterpret_cast<const char*>(static_cast<const enemyFields*>(e)) + offsetof(enemyFields, StunTimer);
    const timerPair zero = {0, 0};
    timerPairMask any = {0, 0};
    auto pair = [&](size_t k) {
        timerPair v;
        // Copying the bytes avoids any demand for 16-byte alignment and any aliasing trouble from
        // reading the fields through another type.
        std::memcpy(&v, at + k * sizeof v, sizeof v);
        any |= v > zero;
    };
    // Expands into seven reads, pairs 0 to 6, covering 14 countdowns without a loop. The fifteenth
    // is tested alone, since an eighth pair would read past it.
    [&]<size_t... K>(std::index_sequence<K...>) { (pair(K), ...); }(std::make_index_sequence<statusTimerCount / 2>{});
    if (e->TeslaStunTimer > 0) return true;
    return (any[0] | any[1]) != 0;
}
static_assert(statusTimerCount % 2 == 1, "the last countdown is read on its own");

void tickStatusTimers(const World& w, Enemy* e, double dt) {
    // Most enemies carry none, and a countdown not above zero does nothing.
    if (!statusTimerRunning(e)) return;
    // A timer ticked in this function has to lie in the run that statusTimerRunning scans;
    // otherwise the early return could leave it frozen while the others are idle.
    tick(e->StunTimer, dt);
    tick(e->ShieldDisableTimer, dt);
    tick(e->DaCapoImmune, dt);
    tick(e->DaCapoFlash, dt);
    if (tick(e->TemporalResistTimer, dt)) e->TemporalResistMult = 0;
    if (tick(e->ARIAMarkedTimer, dt)) {
        e->ARIAMarkedMult = 0;
        e->ARIAMarkedIgnoreArmor = e->CrescendoMark = e->SpotlightExplosion = false;
        e->SpotlightDmgPct = 0;
    }
    if (tick(e->SyncopationTimer, dt)) e->SyncopationAmp = 0, e->SyncopationTimer = 0;
    if (tick(e->SlowTimer, dt)) {
        // GravitySlowed has to be read before the reset below clears it. A slow that ends while
        // the trap is active turns into a root of 0.5.
        if (e->GravitySlowed && w.gravityTrapActive) {
            e->GravityRootTimer = 0.5;
            w.enemySide.marks.noteOtherMarks();
        }
        e->SlowSourceTower = nullptr;
        e->InIceStorm = e->GravitySlowed = false;
    }
    // Divides out a factor of 1.4 once per expiry, taking 1.4 back to 1. Whatever starts this
    // timer has to have multiplied SpeedMult by the same factor exactly once.
    if (tick(e->RallyCryTimer, dt)) e->SpeedMult /= 1.4;
    if (tick(e->MarkedTimer, dt)) e->MarkedMult = 0;
    tick(e->ArmorShredTimer, dt);
    if (tick(e->VulnerabilityTimer, dt)) e->VulnerabilityMult = 0;
    if (tick(e->ShieldDisruptTimer, dt)) e->ShieldDisrupted = false;
    if (tick(e->AccretionTimer, dt)) e->AccretionMult = 0;
    tick(e->TeslaStunTimer, dt);
}

// True when the poison killed the enemy.
bool takePoison(World& w, Enemy* e, double dt, dotCredit* deferred) {
    double d = e->PoisonDamage * dt;
    if (e->Destabilized && e->DestabilizedTimer > 0) d *= 2;
    e->HP -= d;
    creditDot(w, e, deferred, e->PoisonSourceTower, d);
    if (e->HP <= 0) phaseGateFloor(e);
    // Tested a second time because phaseGateFloor may have lifted a boss back above zero; only an
    // enemy still at or below zero dies.
    if (e->HP <= 0) {
        e->Dead = true;
        return true;
    }
    if (e->PoisonSpreads) e->PoisonSpreadTimer -= dt;
    if (tick(e->PoisonTimer, dt)) {
        e->PoisonDamage = 0;
        e->PoisonSpreads = false;
        e->PoisonSourceTower = nullptr;
    }
    return false;
}

// True when the burn killed the enemy.
bool takeBurn(World& w, Enemy* e, double dt, dotCredit* deferred) {
    // Stacks multiply the damage: 3 stacks of 4 over half a second take 6 HP.
    double d = double(e->BurnStacks) * e->BurnDamage * dt;
    e->HP -= d;
    creditDot(w, e, deferred, e->BurnSourceTower, d);
    // Burning also melts armor, by 0.5 per stack and second and never below zero, so 4 stacks
    // strip 2 a second.
    if (e->Armor > 0) e->Armor = std::max(0.0, e->Armor - double(e->BurnStacks) * 0.5 * dt);
    if (e->HP <= 0) phaseGateFloor(e);
    if (e->HP <= 0) {
        e->Dead = true;
        return true;
    }
    if (tick(e->BurnTimer, dt)) {
        e->BurnDamage = 0;
        e->BurnStacks = 0;
        e->BurnSourceTower = nullptr;
    }
    return false;
}

// A blinker jumps along its route, forward and back in turn.
void blink(const World& w, Enemy* e, const data::EnemyDef& def, double dt) {
    // Alternates between two countdowns: BlinkTimer runs until the jump, then BlinkRemain until
    // the blink ends and BlinkTimer is set again. The position changes once, at the start of the
    // blink.
    if (e->Blinking) {
        if (tick(e->BlinkRemain, dt)) e->Blinking = false, e->BlinkTimer = def.BlinkInterval;
    } else if (tick(e->BlinkTimer, dt)) {
        e->Blinking = true;
        e->BlinkRemain = def.BlinkDuration;
        bool forward = e->BlinkForward;
        e->BlinkForward = !forward;
        const auto& route = w.paths[size_t(e->PathID)];
        double left = def.BlinkDistance * w.worldScale;
        const auto n = int64_t(route.size());
        if (forward) {
            // Stops at the next to last waypoint, so a blink never carries an enemy onto the
            // route's end. With 5 waypoints PathIndex can rise to 3 at most, and an enemy already
            // on the last leg doesn't jump forward.
            while (left > 0 && e->PathIndex < n - 2) {
                geom::Vec2 p = route[size_t(e->PathIndex + 1)];
                double d = distance(e->Pos, p);
                if (left < d) {
                    moveToward(e->Pos, p, left);
                    break;
                }
                e->Pos = p;
                ++e->PathIndex;
                left -= d;
            }
        } else {
            while (left > 0 && e->PathIndex >= 1) {
                geom::Vec2 p = route[size_t(e->PathIndex)];
                double d = distance(e->Pos, p);
                if (left < d) {
                    moveToward(e->Pos, p, left);
                    break;
                }
                e->Pos = p;
                --e->PathIndex;
                left -= d;
            }
        }
        // Hides the jump from code that compares Pos with PrevPos; otherwise the facing would turn
        // along the leap instead of along the walk.
        e->PrevPos = e->Pos;
    }
}

// A boss shakes a sentinel's pin off after three seconds; true while a pin holds.
bool sentinelPinHolds(Enemy* e, const data::EnemyDef& def, double dt) {
    // The immunity runs down whether or not a pin holds, while the accumulated pin time below
    // grows only for a pinned boss.
    tick(e->SentinelPinImmunity, dt);
    if (e->SentinelPinned) {
        if (def.IsBoss) {
            e->SentinelPinAccum += dt;
            if (e->SentinelPinAccum >= 3) {
                e->SentinelPinned = false;
                e->SentinelPinnedBy = nullptr;
                e->SentinelPinImmunity = 8;
                e->SentinelPinAccum = 0;
            }
        }
    }
    return e->SentinelPinned;
}

void moveAlongRoute(World& w, Enemy* e, const data::EnemyDef& def, double dt) {
    const auto& route = w.paths[size_t(e->PathID)];
    const int64_t last = int64_t(route.size()) - 1;
    if (e->PathIndex < last) {
        double s = speedOf(*e) * dt;
        if (def.IsFlying) {
            geom::Vec2 g = route[size_t(last)];
            bool arrived = false;
            bool patterned = true;
            switch (def.FlightPattern) {
                case data::FlightPattern::Dart:
                    // A Dart enemy without strafe amplitude falls through to flyStraight, like the
                    // patterns that have no case here.
                    patterned = def.StrafeAmplitude > 0;
                    if (patterned) arrived = updateHarrierFlight(w, e, g, dt);
                    break;
                case data::FlightPattern::Relay: arrived = updateRelayFlight(w, e, g, dt); break;
                case data::FlightPattern::Bombing: arrived = updateBomberFlight(w, e, g, dt); break;
                case data::FlightPattern::Escort: arrived = updateEscortFlight(w, e, g.X, g.Y, dt); break;
                case data::FlightPattern::StormWing: arrived = updateStormWingFlight(w, e, g.X, g.Y, dt); break;
                case data::FlightPattern::DreadSwarm: arrived = updateDreadSwarmFlight(w, e, g.X, g.Y, dt); break;
                default: patterned = false; break;
            }
            if (patterned) {
                // Setting the last index marks the route as finished, and the check at the top
                // then keeps later steps from moving the enemy.
                if (arrived) e->PathIndex = last;
            } else {
                if (flyStraight(e, g, s, dt)) e->PathIndex = last;
            }
        } else {
            geom::Vec2 p = route[size_t(e->PathIndex + 1)];
            double dx = p.X - e->Pos.X, dy = p.Y - e->Pos.Y;
            // At most one waypoint is passed per step and the rest of the distance is dropped:
            // with 2 units left and a step of 5, the enemy stops on the waypoint. Equal points
            // also land here, so no zero-length direction arises.
            if (s * s >= dx * dx + dy * dy) {
                e->Pos = p;
                ++e->PathIndex;
            } else {
                moveToward(e->Pos, p, s);
            }
        }
    }
}

}  // namespace

void World::updateEnemyMovement(Enemy* e, double dt, dotCredit* deferred) {
    const data::EnemyDef& def = *e->Def;
    // Comes before everything else, so a held enemy's countdowns and damage over time stand still
    // as well.
    if (enemySide.coop != nullptr && enemySide.coop->HeldDown(*e)) return;

    // Status timers, in their fixed order.
    tickStatusTimers(*this, e, dt);

    // Damage over time.
    if (e->PoisonTimer > 0 && !e->Invulnerable && takePoison(*this, e, dt, deferred)) return;
    if (e->BurnTimer > 0 && !e->Invulnerable && takeBurn(*this, e, dt, deferred)) return;

    // Stacks fall off one at a time, one for every 3 seconds of decay, so 5 stacks need 15 seconds
    // if nothing else touches them. The source is released with the last one.
    if (e->ResonanceStacks > 0) {
        e->ResonanceDecay += dt;
        if (e->ResonanceDecay >= 3) {
            --e->ResonanceStacks;
            e->ResonanceDecay = 0;
            if (e->ResonanceStacks == 0) e->ResonanceSource = nullptr;
        }
    }

    if (def.PhaseInterval > 0 && tick(e->PhaseTimer, dt)) {
        e->Phased = !e->Phased;
        e->PhaseTimer = e->Phased ? def.PhasedDuration : def.PhaseInterval;
    }

    if (def.BlinkInterval > 0) blink(*this, e, def, dt);
    if (e->DroneMarked && tick(e->DroneMarkTimer, dt)) e->DroneMarked = false, e->DroneMarkDmgMult = 0;
    if (e->VirusAttached && e->VirusAoEDamage > 0) e->VirusAoETimer -= dt;
    // Bosses are left out because updateBossTimers counts their minion timer itself; counting here
    // too would run it at double speed.
    if (!def.IsBoss && def.SpawnMinionInterval > 0) e->MinionSpawnTimer -= dt;
    if (def.PayloadInterval > 0) e->PayloadTimer -= dt;

    // Asked only of a shield that would regenerate: the relic's lock holds a slowed one.
    auto cryoLock = [&] {
        return enemySide.modes != nullptr && enemySide.modes->CryoLockDamageMult() > 1 && e->SlowTimer > 0 &&
               e->SlowAmount >= 0.5;
    };
    if (def.ShieldHealth > 0 && e->Shield < e->MaxShield && e->ShieldRegenBlockTimer <= 0 && !cryoLock()) {
        // The delay has to run out before any shield returns. Regeneration then adds the rate
        // times dt and is capped at MaxShield.
        if (e->ShieldRegenTimer > 0) {
            e->ShieldRegenTimer -= dt;
        } else {
            e->Shield = std::min(e->MaxShield, e->Shield + def.ShieldRegenRate * dt);
        }
    }

    if (def.IsBoss) updateBossTimers(e, dt);

    // Placed after the timers, so a pinned enemy still burns, regenerates and goes through boss
    // phases; only its movement and facing are skipped.
    if (sentinelPinHolds(e, def, dt)) return;
    if (e->IsPortal) {
        if (tick(e->PortalLifetime, dt)) e->Dead = true;
        return;
    }
    if (e->IsDecoy) {
        updateDecoyFlight(*this, e, dt);
        return;
    }
    // A titan charging its slam stands still here, while updateBossTimers above keeps counting the
    // charge down.
    if (e->MimicryActive || e->BossSlamCharging) return;

    if (enemySide.coop != nullptr) enemySide.coop->AtJunction(*e);
    moveAlongRoute(*this, e, def, dt);
    advanceGroundEnemyFacing(e, dt);
}

void World::updateBossTimers(Enemy* e, double dt) {
    const data::EnemyDef& def = *e->Def;
    const data::BossWeakness& bw = def.BossWeakness;
    // Invulnerable is set again on each step of the entrance and released on the step that ends
    // it.
    if (e->BossEntranceImmune > 0) {
        e->BossEntranceImmune -= dt;
        e->Invulnerable = true;
        if (e->BossEntranceImmune <= 0) e->BossEntranceImmune = 0, e->Invulnerable = false;
    }
    // Closes the window opened by a phase gate: the boss can be hurt again, and one that spawns
    // minions releases a wave and restarts that countdown.
    if (tick(e->BossPhaseGateTimer, dt)) {
        e->BossPhaseGateTimer = 0;
        e->Invulnerable = false;
        if (def.SpawnMinionInterval > 0) {
            spawnBossMinions(e);
            e->MinionSpawnTimer = def.SpawnMinionInterval;
        }
    }
    if (bw.ShieldType == data::BossShieldType::Timed) {
        e->BossShieldTimer -= dt;
        if (e->BossShieldTimer <= 0) {
            e->BossShieldActive = !e->BossShieldActive;
            e->BossShieldTimer = e->BossShieldActive ? bw.ShieldDuration : bw.ShieldCooldown;
        }
    } else if (bw.ShieldType == data::BossShieldType::RotatingBarrier) {
        e->BossShieldAngle += 0.5 * dt;
    }
    // The last threshold reached decides the phase. With thresholds 0.6 and 0.3, a boss at 25% HP
    // matches both and gets 2.
    int64_t p = 0;
    for (size_t i = 0; i < bw.PhaseThresholds.size(); ++i)
        if (e->HP / e->MaxHP <= bw.PhaseThresholds[i]) p = int64_t(i) + 1;
    if (p > e->BossPhase && e->BossEntranceImmune <= 0) {
        // A hit that crosses both thresholds in one step runs both gates here, in order.
        for (int64_t j = e->BossPhase; j < p && j < 2; ++j) {
            // BossPhase follows HP back up if the boss heals, so this flag is what keeps a gate
            // from firing a second time.
            if (e->BossPhaseGateTriggered[size_t(j)]) continue;
            e->BossPhaseGateTriggered[size_t(j)] = true;
            bool window = true;
            if (e->Kind == enemyKind::bossOmegacore) {
                window = j == 0;
            } else if (e->Kind == enemyKind::bossHelix7) {
                // The co-op twins remix keeps one helix; either way the gate opens its window.
                if (enemySide.modes == nullptr || !enemySide.modes->HelixTwinsRemix()) splitHelix7(*this, e);
            } else if (e->Kind == enemyKind::bossStormwing) {
                triggerStormWingDive(*this, e);
                window = false;
            } else if (e->Kind == enemyKind::bossDreadswarm) {
                expandDreadSwarmDrones(*this, e);
            } else if (e->Kind == enemyKind::bossVoidkeeper) {
                displaceCore(*this, e);
            }
            // Gives 4 seconds without damage. Poison and burn also pause in that time, as
            // updateEnemyMovement skips them for an invulnerable enemy.
            if (window) e->BossPhaseGateTimer = 4, e->Invulnerable = true;
        }
    }
    // Has to follow the gate loop, which starts from the old phase.
    e->BossPhase = p;
    updateDreadSwarmMechanics(*this, e, dt);
    updateOmegaCoreMechanics(*this, e, dt);
    if (e->BossEntranceImmune <= 0) {
        if (e->Kind == enemyKind::bossTitanx) {
            if (e->BossSlamImpact > 0) e->BossSlamImpact -= dt;
            // The slam alternates waiting and charging: 8 seconds and 1.5 in phase 0, then 6 and
            // 1.0. BossSlamMaxDur keeps the full charge length while BossSlamChargeDur runs down.
            if (e->BossSlamCharging) {
                if (tick(e->BossSlamChargeDur, dt)) {
                    e->BossSlamCharging = false;
                    e->BossSlamImpact = 0.6;
                    executeTitanSlam(*this, e);
                    e->BossSlamTimer = e->BossPhase == 0 ? 8 : 6;
                }
            } else if (tick(e->BossSlamTimer, dt)) {
                e->BossSlamCharging = true;
                e->BossSlamChargeDur = e->BossSlamMaxDur = e->BossPhase == 0 ? 1.5 : 1.0;
            }
        } else if (e->Kind == enemyKind::bossVoidkeeper) {
            e->BossErosionTimer -= dt;
            // Unlike tick, this also fires when the timer starts at zero, so a boss whose
            // countdown was never set acts at once.
            if (e->BossErosionTimer <= 0) {
                erodeAllPaths(*this, e);
                ++e->BossErosionCount;
                e->BossErosionTimer = e->BossPhase == 0 ? 8 : 4;
            }
        } else if (e->Kind == enemyKind::bossNexusprime) {
            e->BossZiziduTimer -= dt;
            if (e->BossZiziduTimer <= 0) {
                spawnBackdoorPortal(*this, e);
                // The pause shrinks with HP down to 0.4 of its base: 12 at full health in phase 0,
                // and 9 * 0.7 = 6.3 at half health in a later phase.
                e->BossZiziduTimer = (e->BossPhase == 0 ? 12 : 9) * (0.4 + 0.6 * e->HP / e->MaxHP);
            }
        }
    }
    // lastBossPhase is kept on the enemy side, not on the boss, and is updated below so that the
    // phase events run on a change and not on every step.
    if (e->Kind == enemyKind::bossOmegacore && p != enemySide.lastBossPhase && p > 0 && !enemySide.crescendoFinale) {
        if (gameMode == ModeCampaign && p == 2 && !crescendoActive) {
            beginCrescendo(*this, e);
            posted.crescendoDue();
        }
        if (gameMode == ModeCampaign && p == 1) posted.omegaPhaseLine(1);
        enemySide.lastBossPhase = p;
    }
    if (def.SpawnMinionInterval > 0) e->MinionSpawnTimer -= dt;
}

}  // namespace hw::gameplay
