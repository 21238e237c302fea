// The sentinel tower: the player aims it, it pins one enemy at a time inside
// its arc, sweeps a beam in its overcharge mode and holds the whole arc
// during its ultimate. It draws no random number.

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "internal/pmath/pmath.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/world/geometry.hpp"

namespace hw::gameplay {

namespace {




// Brings an angle into -pi to pi by whole turns, so angle differences can be compared as numbers.
// A bearing of -3.0 against a facing of 3.0 differs by -6.0, which becomes about 0.28.
double wrapPi(double a) {
    while (a > pi) a -= 2 * pi;
    while (a < -pi) a += 2 * pi;
    return a;
}

bool isBoss(const Enemy* e) { return e->Def != nullptr && e->Def->IsBoss; }

// The colour a sentinel's hits show in: its definition's.
data::Color sentinelColor(const Tower* t) { return t->Def != nullptr ? t->Def->Color : data::Color{255, 255, 255, 255}; }

// The stutter value stretches time, so a damage rate takes its inverse: 1.25 gives 0.8. Zero or
// less falls back to 1, which also avoids the division.
double rateMult(const Tower* t) {
    double m = corruptionStutterMod(t);
    return m > 0 ? 1 / m : 1;
}

// Kills outright below 15% of maximum health while the synergy is active, bosses excepted. It
// writes HP and Dead itself instead of going through TakeDamageContinuous, so it credits the tower
// here, with the full 15% whatever health was left. The negated comparison also turns away a NaN
// ratio.
void execute(World& s, Tower* t, Enemy* e) {
    if (e->Dead || isBoss(e) || !(e->HP / e->MaxHP < 0.15) || !isSynergyPlusActive(s, plusSynergy::executionProtocol)) return;
    e->HP = 0;
    e->Dead = true;
    e->TrackDamageSource(t, 0.15 * e->MaxHP);
}

// Both edges of the arc count as inside. Without the wrap, an arc facing near pi would lose the
// enemies whose bearing has flipped to near -pi.
bool inArcAngle(const Tower* t, const Enemy* e, double facing, double half) {
    double a = wrapPi(pmath::Atan2(e->Pos.Y - t->Pos.Y, e->Pos.X - t->Pos.X) - facing);
    return a >= -half && a <= half;
}

// A roguelike run's factor on a hit and its effects after one.
bool runActive(const World& s) { return s.gameMode == ModeRoguelike && s.towerSide.run != nullptr; }
double runModifier(World& s, const Enemy* e) { return runActive(s) ? s.towerSide.run->DamageModifier(e) : 1; }
void runAfter(World& s, Enemy* e, double dealt) {
    if (runActive(s) && dealt > 0) s.towerSide.run->PostDamageEffects(e, dealt);
}

// Charge stops at 1 and stays there with the ready flag set; nothing accrues while the ultimate is
// locked or running.
void chargeUlt(Tower* t, double amount) {
    if (!t->UltUnlocked || t->UltActive) return;
    t->UltCharge += amount;
    if (t->UltCharge >= 1) t->UltCharge = 1, t->UltReady = true;
}

}  // namespace

// The test for starting a new pin. An enemy already pinned by any sentinel is refused, so two
// towers don't pick the same one. The range comes squared, matching dist2.
bool enemyInSentinelArc(const World& s, const Tower* t, const Enemy* e, bool phaseSight, double facing, double half,
                        double rangeSq) {
    if (!towerCanTargetEnemy(s, t, e, phaseSight)) return false;
    if (e->SentinelPinned) return false;
    if (isBoss(e) && e->SentinelPinImmunity > 0) return false;
    if (dist2(t->Pos, e->Pos) > rangeSq) return false;
    return inArcAngle(t, e, facing, half);
}

Enemy* findEnemyInArc(World& s, Tower* t) {
    double r = corruptionEffectiveRange(t);
    double half = t->SentinelArcWidth / 2;
    // The query buffer belongs to the world and is shared by the sentinel's other queries, so its
    // indices are good only until the next one. Clear it before each use.
    auto& buf = s.queryResults;
    buf.clear();
    if (!s.enemyGrid) return nullptr;
    s.enemyGrid->QueryRadius(buf, t->Pos.X, t->Pos.Y, r);
    auto candidate = [&](int idx, bool phase) -> Enemy* {
        if (idx < 0 || size_t(idx) >= s.enemies.size()) return nullptr;
        Enemy* e = s.enemies[size_t(idx)];
        return enemyInSentinelArc(s, t, e, phase, t->SentinelFacing, half, r * r) ? e : nullptr;
    };
    Enemy* chosen = nullptr;
    // The glitch replaces the distance rule with a pick among the candidates, in two passes: count
    // them, then walk to the k-th. Both passes must filter alike, here without phase sight, or k
    // could run past the end.
    if (corruptionLive(t, corruptionEffect::targetingGlitch)) {
        uint64_t count = 0;
        for (int idx : buf)
            if (candidate(idx, false) != nullptr) ++count;
        if (count == 0) return nullptr;
        uint64_t k = 0;
        if (count > 1) {
            // The pick is hashed from the tower's number, the replay tick and its position, so
            // equal state gives an equal choice. Coordinates pass through int64_t because
            // converting a negative double straight to unsigned is undefined.
            uint64_t h = uint64_t(t->ID) ^ (uint64_t(s.replayTick) * 0x9E3779B97F4A7C15ull) ^
                         (uint64_t(int64_t(t->Pos.X)) * 73856093ull) ^ (uint64_t(int64_t(t->Pos.Y)) * 19349663ull);
            h ^= h >> 33;
            h *= 0xFF51AFD7ED558CCDull;
            h ^= h >> 33;
            k = h % count;
        }
        for (int idx : buf) {
            Enemy* e = candidate(idx, false);
            if (e == nullptr) continue;
            // With k at 1 the first candidate lowers it to 0 and the second is taken. The break
            // comes before the wrapped counter could be read again.
            if (k-- == 0) {
                chosen = e;
                break;
            }
        }
    } else {
        bool phase = towerCorruptionAllowsPhaseSight(t);
        bool fixation = corruptionLive(t, corruptionEffect::fixation),
             inversion = corruptionLive(t, corruptionEffect::inversion);
        double best = 0;
        for (int idx : buf) {
            Enemy* e = candidate(idx, phase);
            if (e == nullptr) continue;
            // A fixation target that is still a candidate wins at once, whatever its distance.
            if (fixation && e == t->CorruptFixationTarget) {
                chosen = e;
                break;
            }
            double d2 = dist2(t->Pos, e->Pos);
            // Nearest wins, or farthest under inversion: squared distances 900 and 400 choose 400
            // normally and 900 inverted. A tie keeps the enemy met first in the buffer.
            if (chosen == nullptr || (inversion ? d2 > best : d2 < best)) chosen = e, best = d2;
        }
    }
    // Whichever rule chose, the glitch's included, the choice becomes the new fixation.
    if (chosen != nullptr && corruptionLive(t, corruptionEffect::fixation)) {
        t->CorruptFixationTarget = chosen;
        t->CorruptFixationGen = chosen->Generation;
    }
    return chosen;
}

// Ends a single pin and starts the cooldown. Pass null when the pinned enemy is gone: the tower's
// own state is still reset, but no knockback, slow or burst is applied.
void releaseSentinelPin(World& s, Tower* t, Enemy* e) {
    if (e != nullptr) {
        e->SentinelPinned = false;
        e->SentinelPinnedBy = nullptr;
        if (t->ActiveMode == 43 && t->SentinelKnockback > 0) {
            double dx = e->Pos.X - t->Pos.X, dy = e->Pos.Y - t->Pos.Y;
            double d = pmath::Hypot(dx, dy);
            if (d > 0) {
                // Scales the offset to the push length. At world scale 1, an offset of (30, 40)
                // has length 50, so a knockback of 20 gives k = 0.4 and a move of (12, 16). The
                // check on d keeps an enemy exactly on the tower from dividing by zero.
                double k = t->SentinelKnockback * s.worldScale / d;
                e->Pos = {e->Pos.X + dx * k, e->Pos.Y + dy * k};
                dropTargetBounds(s);
            }
        }
        if (t->SentinelContainSlow) e->SlowAmount = 0.8, e->SlowTimer = 2;
        if (t->SentinelShatterBurst) {
            // Runs after the knockback, so the burst centres on the enemy's new position. The
            // released enemy is hit too if alive. The time step of 1 makes g the whole amount
            // rather than a rate.
            double g = 0.5 * t->Damage * getMusicDamageMult(s, t);
            double rho = 60 * s.worldScale;
            auto& buf = s.queryResults;
            buf.clear();
            if (s.enemyGrid) s.enemyGrid->QueryRadius(buf, e->Pos.X, e->Pos.Y, rho);
            for (int idx : buf) {
                if (idx < 0 || size_t(idx) >= s.enemies.size()) continue;
                Enemy* x = s.enemies[size_t(idx)];
                if (x->Dead || dist2(x->Pos, e->Pos) > rho * rho) continue;
                damageResult r = x->TakeDamageContinuous(g, 1, t->ArmorPiercing);
                x->TrackDamageSource(t, r.Dealt);
                AccumulateDamage(s, x, false, false, sentinelColor(t), r.Dealt);
            }
            spawnImpactEffect(s, sentinelColor(t), 0, e->Pos.X, e->Pos.Y, rho, 0.35);
        }
    }
    t->SentinelPinTarget = nullptr;
    t->SentinelPinTargetGen = 0;
    t->SentinelPinElapsed = 0;
    // A cooldown of 4 with stutter 1.5 becomes 6, and a fire rate skill of 2 brings it to 3. A
    // skill factor of 1 or less doesn't lengthen it.
    t->SentinelCooldownTimer = t->SentinelPinCooldown * corruptionStutterMod(t);
    if (t->SkillFireRateMult > 1) t->SentinelCooldownTimer /= t->SkillFireRateMult;
}

// The pinned enemy when it is still the one pinned, else none.
Enemy* heldSentinelPin(const Tower* t) {
    Enemy* p = t->SentinelPinTarget;
    // The pointer alone is not enough: the generation noted at pinning must still match, or the
    // object now stands for another enemy.
    if (p == nullptr || p->Dead || p->Generation != t->SentinelPinTargetGen) return nullptr;
    return p;
}

void updateSentinelOvercharge(World& s, Tower* t, double dt) {
    t->SentinelBeamSweep += 2 * dt;
    // The sine swings the beam half the arc to either side of the facing: with an arc of 1.0 it
    // reaches 0.5 each way.
    double th = t->SentinelFacing + pmath::Sin(t->SentinelBeamSweep) * t->SentinelArcWidth * 0.5;
    double rate = getMusicDamageMult(s, t) * t->Damage * t->ARIABoostDamage * t->DrainMult * 0.6 * rateMult(t);
    double r = corruptionEffectiveRange(t), w = 15 * s.worldScale;
    auto& buf = s.queryResults;
    buf.clear();
    if (s.enemyGrid) s.enemyGrid->QueryRadius(buf, t->Pos.X, t->Pos.Y, r);
    bool phase = towerCorruptionAllowsPhaseSight(t);
    double c = pmath::Cos(th), sn = pmath::Sin(th);
    for (int idx : buf) {
        if (idx < 0 || size_t(idx) >= s.enemies.size()) continue;
        Enemy* e = s.enemies[size_t(idx)];
        if (!towerCanTargetEnemy(s, t, e, phase)) continue;
        double dx = e->Pos.X - t->Pos.X, dy = e->Pos.Y - t->Pos.Y;
        // With the beam's unit direction (c, sn), the cross product is the distance from its line
        // and the dot product the distance along it. For a beam along +x at world scale 1, offset
        // (100, 10) is hit, (100, 20) is too wide and (-100, 10) lies behind.
        if (dx * dx + dy * dy > r * r || std::abs(dx * sn - dy * c) > w || dx * c + dy * sn < 0) continue;
        damageResult res = e->TakeDamageContinuous(rate * runModifier(s, e), dt, t->ArmorPiercing);
        runAfter(s, e, res.Dealt);
        e->TrackDamageSource(t, res.Dealt);
        AccumulateDamage(s, e, false, false, sentinelColor(t), res.Dealt);
    }
    chargeUlt(t, 0.01 * dt);
}

void updateSentinelUlt(World& s, Tower* t, double dt) {
    double rate = getMusicDamageMult(s, t) * t->Damage * t->ARIABoostDamage * t->DrainMult * 1.5 * rateMult(t);
    double r = corruptionEffectiveRange(t);
    auto& buf = s.queryResults;
    buf.clear();
    if (s.enemyGrid) s.enemyGrid->QueryRadius(buf, t->Pos.X, t->Pos.Y, r);
    // The epoch is shared by all sentinels and rises with each call, so a stamp equal to it means
    // this tower reached the enemy in this very update. At the maximum, old stamps are zeroed
    // before restarting at 1, so none can match by chance.
    uint64_t& epoch = s.towerSide.sentinelPinEpoch;
    if (epoch == std::numeric_limits<uint64_t>::max()) {
        for (Enemy* e : s.enemies)
            if (e != nullptr) e->sentinelPinEpoch = 0;
        epoch = 1;
    } else {
        ++epoch;
    }
    uint64_t E = epoch;
    bool phase = towerCorruptionAllowsPhaseSight(t);
    double half = t->SentinelArcWidth / 2;
    for (int idx : buf) {
        if (idx < 0 || size_t(idx) >= s.enemies.size()) continue;
        Enemy* e = s.enemies[size_t(idx)];
        // Unlike a single pin, this accepts enemies already pinned; otherwise the ultimate would
        // drop its own captives every other update. It also takes over another sentinel's.
        if (!towerCanTargetEnemy(s, t, e, phase) || (isBoss(e) && e->SentinelPinImmunity > 0)) continue;
        if (dist2(t->Pos, e->Pos) > r * r || !inArcAngle(t, e, t->SentinelFacing, half)) continue;
        e->sentinelPinEpoch = E;
        e->SentinelPinned = true;
        e->SentinelPinnedBy = t;
        damageResult res = e->TakeDamageContinuous(rate * runModifier(s, e), dt, t->ArmorPiercing);
        runAfter(s, e, res.Dealt);
        e->TrackDamageSource(t, res.Dealt);
        AccumulateDamage(s, e, false, false, sentinelColor(t), res.Dealt);
        execute(s, t, e);
    }
    // Frees the enemies this tower held but didn't stamp just now, such as those that left the
    // arc. Pins owned by other towers are left alone, and no release effects or cooldown apply.
    for (Enemy* e : s.enemies) {
        if (e == nullptr || e->Dead || e->SentinelPinnedBy != t || e->sentinelPinEpoch == E) continue;
        e->SentinelPinned = false;
        e->SentinelPinnedBy = nullptr;
    }
}

void updateTowerSentinel(World& s, Tower* t, double dt) {
    // While aiming, nothing else advances: no cooldown, pin, beam or ultimate. Placement leaves a
    // sentinel in this state, facing 0.
    if (t->SentinelAiming) {
        t->Rotation = t->SentinelFacing;
        return;
    }
    // No player aims it in a showcase: without a pin it follows its best target.
    if (s.towerShowcaseActive && heldSentinelPin(t) == nullptr) {
        if (Enemy* e = findCorruptionAwareTarget(s, t, s.queryResults); e != nullptr)
            t->SentinelFacing = pmath::Atan2(e->Pos.Y - t->Pos.Y, e->Pos.X - t->Pos.X);
    }
    t->Rotation = t->SentinelFacing;
    if (t->SentinelCooldownTimer > 0) t->SentinelCooldownTimer = std::max(0.0, t->SentinelCooldownTimer - dt);
    if (t->UltActive) {
        // The single pin ends before the ultimate takes the arc, with its usual release effects
        // and cooldown. The target is then null, so later updates skip this.
        if (t->SentinelPinTarget != nullptr) releaseSentinelPin(s, t, heldSentinelPin(t));
        updateSentinelUlt(s, t, dt);
        return;
    }
    if (t->SentinelOvercharge) {
        updateSentinelOvercharge(s, t, dt);
        return;
    }
    if (t->SentinelPinTarget == nullptr) {
        if (t->SentinelCooldownTimer > 0) return;
        Enemy* e = findEnemyInArc(s, t);
        if (e == nullptr) return;
        t->SentinelPinTarget = e;
        t->SentinelPinTargetGen = e->Generation;
        // A boss is held for a quarter of the time: 1 instead of 4. Damage begins with the next
        // update, since this branch returns after pinning.
        t->SentinelPinTimer = isBoss(e) ? 0.25 * t->SentinelPinDuration : t->SentinelPinDuration;
        t->SentinelPinElapsed = 0;
        e->SentinelPinned = true;
        e->SentinelPinnedBy = t;
        if (isSynergyPlusActive(s, plusSynergy::cryogenicLock) && e->SentinelFreezeCDTimer <= 0) {
            // A longer stun already running is kept, and the enemy's own timer limits how often
            // any sentinel can freeze it.
            e->StunTimer = std::max(e->StunTimer, 1.0);
            e->SentinelFreezeCDTimer = 10;
            s.enemySide.marks.noteOtherMarks();
        }
        return;
    }
    Enemy* p = heldSentinelPin(t);
    if (p == nullptr) {
        releaseSentinelPin(s, t, nullptr);
        return;
    }
    double b = getMusicDamageMult(s, t) * t->ARIABoostDamage * t->Damage * t->DrainMult * rateMult(t);
    // The ramp grows with time held: 0.1 after 3 gives a factor of 1.3. Elapsed time is added
    // after the hit, so the first one is unramped.
    if (t->SentinelDamageRamp > 0) b *= 1 + t->SentinelDamageRamp * t->SentinelPinElapsed;
    b *= runModifier(s, p);
    damageResult res = p->TakeDamageContinuous(b, dt, t->ArmorPiercing);
    runAfter(s, p, res.Dealt);
    p->TrackDamageSource(t, res.Dealt);
    // A kill here leaves the pin in place unless its time also runs out; the next update finds the
    // enemy dead and releases with null.
    execute(s, t, p);
    t->DamageAccum += res.Dealt;
    t->DamageTimer += dt;
    if (res.Armored) t->DamageArmorReduced = true;
    // Damage is credited on each update but shown in batches of at least 0.15 time. One armoured
    // hit marks the whole batch, and the reset must follow the display.
    if (t->DamageTimer >= 0.15) AccumulateDamage(s, p, false, t->DamageArmorReduced, sentinelColor(t), t->DamageAccum);
    if (t->DamageTimer >= 0.15) t->DamageAccum = 0, t->DamageArmorReduced = false, t->DamageTimer = 0;
    t->SentinelPinElapsed += dt;
    t->SentinelPinTimer -= dt;
    if (t->SentinelPinTimer <= 0) releaseSentinelPin(s, t, p);
    chargeUlt(t, 0.02 * dt);
}

}  // namespace hw::gameplay
