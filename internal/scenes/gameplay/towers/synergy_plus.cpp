// Upgraded and complex synergies: the flags an upgraded record leaves on its
// members, the per-tick runners of the complex groups, the synergy timers and
// the kill hook. All on the loop thread, after the towers and the heroes;
// only the enemies' own countdowns may be spread over the workers.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "internal/data/synergies.hpp"
#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/enemies/moving_ahead.hpp"
#include "internal/scenes/gameplay/world/combat_trace.hpp"
#include "internal/scenes/gameplay/world/enemy_marks.hpp"
#include "internal/scenes/gameplay/world/hit_damage.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/synergy.hpp"
#include "internal/scenes/gameplay/world/geometry.hpp"
#include "internal/scenes/gameplay/world/prefetch.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {

namespace {

constexpr data::Color extinctionColor{255, 100, 50, 255};
constexpr data::Color convergenceColor{255, 255, 255, 255};
constexpr data::Color deadZoneColor{150, 0, 200, 255};

bool struckByComplex(const Enemy* e) { return e != nullptr && !e->Dead && !e->Phased && !e->Blinking; }

// Damage of a complex synergy: counted in the encounter's total and traced under its label.
void countDamage(World& s, Enemy* e, data::Color c, double dealt, std::string_view source) {
    if (dealt <= 0) return;
    accumulateHitDamage(s, e, false, false, c, dealt);
    traceUnattributed(s.damageTrace, source, e, dealt);
}

// 50 damage to an enemy of the extinction strike; true when it killed it.
bool extinctionHit(World& s, Enemy* e) {
    damageResult r = e->TakeDamage(50, 0, 0, 0, 0, 0);
    countDamage(s, e, extinctionColor, r.Dealt, "synergy:extinction");
    return e->Dead;
}

void extinctionStrike(World& s, std::span<Tower* const> towers) {
    geom::Vec2 sum;
    double range = 0;
    for (const Tower* t : towers) sum = sum.Add(t->Pos), range += t->Range;
    const double n = double(towers.size());
    const geom::Vec2 c{sum.X / n, sum.Y / n};
    const double r = range / n;
    // Two halves of one prepared buffer: this wave's list and the next one's.
    auto& buf = s.hitEnemyBuffer;
    buf.clear();
    for (Enemy* e : s.enemies)
        if (struckByComplex(e) && dist2(e->Pos, c) <= r * r && buf.size() < buf.capacity()) buf.push_back(e);
    size_t begin = 0, end = buf.size();
    for (int wave = 0; wave < 5 && begin < end; ++wave) {
        for (size_t i = begin; i < end; ++i) {
            Enemy* e = buf[i];
            if (!e->Dead) {
                if (extinctionHit(s, e) && buf.size() < buf.capacity()) buf.push_back(e);
                continue;
            }
            for (Enemy* o : s.enemies) {
                if (o == e || !struckByComplex(o) || dist2(o->Pos, e->Pos) > 60.0 * 60.0) continue;
                if (extinctionHit(s, o) && buf.size() < buf.capacity()) buf.push_back(o);
            }
            spawnImpactEffect(s, extinctionColor, 0, e->Pos.X, e->Pos.Y, 60, 0.3);
        }
        begin = end;
        end = buf.size();
    }
    buf.clear();
}

void updateDeadZone(World& s, double dt) {
    const complexSynergyState& c = s.towerSide.synergy.complex;
    const double r = c.DeadZoneRadius;
    std::span<Tower* const> towers = complexTowers(s, c.DeadZoneTowers);
    const bool plus = synergyPlusActive(s, "dead_zone");
    for (Enemy* e : s.enemies) {
        if (e == nullptr || e->Dead) continue;
        // Outside, every live enemy loses its time, a phased or blinking one too.
        if (dist2(e->Pos, c.DeadZoneCenter) > r * r) {
            if (e->DeadZoneTime > 0) e->DeadZoneTime = std::max(0.0, e->DeadZoneTime - 2 * dt);
            continue;
        }
        if (!struckByComplex(e)) continue;
        e->DeadZoneTime += dt;
        const double slow = std::min(0.9, 0.05 * e->DeadZoneTime);
        if (slow > e->SlowAmount) e->SlowAmount = slow, e->SlowTimer = 1;
        const double poison = 5 * (1 + 0.5 * e->DeadZoneTime);
        if (e->PoisonDamage < poison) e->PoisonDamage = poison, e->PoisonTimer = 2;
        e->ShieldRegenTimer = std::min(e->ShieldRegenTimer, 0.5);
        if (plus && !e->Invulnerable) {
            damageResult d = e->TakeDamageContinuous(0.05 * e->MaxHP, dt, 0);
            if (d.Dealt > 0 && !towers.empty()) e->TrackDamageSource(towers[0], d.Dealt);
            countDamage(s, e, deadZoneColor, d.Dealt, "synergy:dead_zone");
        }
    }
}

void updateConvergenceBeam(World& s, double dt) {
    const complexSynergyState& c = s.towerSide.synergy.complex;
    for (Enemy* e : s.enemies)
        if (e != nullptr && !e->Dead) e->ConvergenceBeams = 0;
    for (const Tower* t : complexTowers(s, c.ConvergenceTowers))
        if (t->Target.Live() && !t->Disabled && t->CoolDown <= 0) ++t->Target.E->ConvergenceBeams;
    const double plus = synergyPlusActive(s, "convergence_beam") ? 1.25 : 1;
    for (Enemy* e : s.enemies) {
        if (e == nullptr || e->Dead || e->Invulnerable || e->ConvergenceBeams < 2) continue;
        if (e->Def != nullptr && !e->Def->IsBoss) {
            e->Shield = 0, e->ShieldDisrupted = true, e->ShieldDisruptTimer = 2;
            e->Armor = 0;
        }
        damageResult d = e->TakeDamageContinuous(double(e->ConvergenceBeams) * 0.02 * e->MaxHP * plus, dt, 0);
        countDamage(s, e, convergenceColor, d.Dealt, "synergy:convergence_beam");
    }
}

void payCurrency(World& s, int64_t amount) { s.currency += amount; }

bool twoSeatPurses(const World& s) {
    return (s.gameMode == ModeCoop || s.gameMode == ModeVersus) && s.towerSide.sale.seatCurrency[0] != nullptr;
}

// A seat's earnings: its own purse in two-seat play, the scene's otherwise.
void paySeat(World& s, int64_t seat, int64_t amount) {
    if (twoSeatPurses(s)) {
        creditSeatCurrency(s, seat, amount);
    } else {
        payCurrency(s, amount);
    }
}

}  // namespace

// ---- the towers' view ----

namespace {
class synergyView final : public towerSynergyView {
public:
    explicit synergyView(World& s) : s(s) {}
    bool SynergyPlusActive(std::string_view name) override { return synergyPlusActive(s, name); }
    bool SynergyPlusKeyActive(plusSynergy which) override { return synergyPlusActive(s, which); }
    bool TempoPulsePropagatesNexus() override { return s.towerSide.synergy.pulsePropagatesNexus; }
    void OnPerpetualTempoPulse(int64_t seat) override {
        if (s.towerSide.synergy.complex.PerpetualActive) paySeat(s, seat, 5);
    }

private:
    World& s;
};
void deleteView(towerSynergyView* v) { delete v; }
}  // namespace

void installSynergyView(World& s) {
    synergyState& st = s.towerSide.synergy;
    if (!st.view) st.view = synergyViewHandle(new synergyView(s), deleteView);
    s.towerSide.synergies = st.view.get();
}

// ---- formation flags ----

void applySynergyPlusEffects(World& s, Tower& t, const activeSynergy& record) {
    if (!record.IsPlus) return;
    const towerKind k = t.Kind;
    switch (record.Kind) {
        case synergyKind::killzone:
            if (k == towerKind::rapid) t.SynergyPlusKillzone = true;
            break;
        case synergyKind::overwatch:
            if (k == towerKind::beam || k == towerKind::sniper) t.SynergyPlusOverwatch = true;
            break;
        case synergyKind::hunterKiller:
            if (k == towerKind::sniper) t.SynergyPlusHunterKillerCrit = true;
            break;
        case synergyKind::gravitonNexus:
            if (k == towerKind::gravity) t.SynergyPlusGravityBoost = 0.3;
            break;
        case synergyKind::downbeatSurge:
            if (k == towerKind::pulse) t.SynergyPlusDownbeatFreeShot = true;
            break;
        case synergyKind::perfectHarmony:
            if (k == towerKind::sniper || k == towerKind::heroStaccato) t.SynergyPlusCritChain = true;
            break;
        case synergyKind::resonanceField:
            if (k == towerKind::pulse) t.SynergyPlusResonance = true;
            break;
        case synergyKind::airSuperiority:
            if (k == towerKind::missile || k == towerKind::sniper) t.SynergyPlusFlyingDmgBoost = 0.3;
            break;
        case synergyKind::barrageProtocol:
            if (k == towerKind::pulse) t.SynergyPlusBarrageInterval = 3;
            break;
        case synergyKind::targetingMatrix:
            if (k == towerKind::pulse) t.SynergyPlusPaintTargets = true;
            break;
        case synergyKind::signalAmplifier:
            if (k == towerKind::nexus) {
                int64_t pulses = 0;
                for (const Tower* m : std::span(s.towerSide.synergy.arena.data() + record.first, size_t(record.count)))
                    if (m->Kind == towerKind::pulse) ++pulses;
                t.SynergyRangeMult *= 1 + 0.15 * double(pulses);
            }
            break;
        case synergyKind::syncopatedStorm:
            if (k == towerKind::tesla) t.SynergyPulseChainBonus = 2;
            break;
        case synergyKind::prismaticBarrage:
            if (k == towerKind::splash) t.SynergyPrismMiniExplosions = 4;
            break;
        case synergyKind::disruptionCascade:
            if (k == towerKind::tesla) t.SynergyChainPoisonPlus = true;
            break;
        case synergyKind::harmonicPrecision:
            if (k == towerKind::sniper) t.SynergyPulseCritBonus = 0.25;
            break;
        case synergyKind::amplificationGrid:
            if (k == towerKind::beam) t.SynergyPlusBeamRampBoost = 0.25;
            break;
        case synergyKind::corrosionProtocol:
            if (k == towerKind::rapid) t.SynergyArmorShred *= 2;
            break;
        case synergyKind::focusedDevastation:
            if (k == towerKind::sniper) t.SynergyPlusPrismIlluminate = true;
            break;
        case synergyKind::fireControlNetwork:
            if (k == towerKind::missile || k == towerKind::beam) t.SynergyDamageMult *= 1.15;
            break;
        default: break;
    }
}

// ---- per tick ----

void World::updateComplexSynergies(double dt) {
    traceStep("updateComplexSynergies");
    complexSynergyState& c = towerSide.synergy.complex;
    if (c.ExtinctionActive) {
        c.ExtinctionTimer += dt;
        if (c.ExtinctionTimer >= 8) {
            c.ExtinctionTimer -= 8;
            std::span<Tower* const> towers = complexTowers(*this, c.ExtinctionTowers);
            if (!towers.empty()) extinctionStrike(*this, towers);
        }
    }
    if (c.DeadZoneActive) updateDeadZone(*this, dt);
    if (c.ConvergenceActive) updateConvergenceBeam(*this, dt);
    if (c.OmegaActive) {
        for (Tower* t : complexTowers(*this, c.OmegaTowers)) {
            if (t->UltActive || t->UltReady) continue;
            t->UltCharge += 0.25 * dt * 0.01;
            if (t->UltCharge >= 1) t->UltCharge = 1, t->UltReady = true;
        }
    }
}

namespace {

bool countDown(double& timer, double dt) {
    timer = std::max(0.0, timer - dt);
    return timer <= 0;
}

uint64_t bitsOf(double v) { return std::bit_cast<uint64_t>(v); }

// What the marks' sweep reads: the head, which says whether the enemy is
// dead and whose clocks hold its marks; with the other marks running, the
// flags, the root beside the two marks on the speed line and the timers'
// line; with own splash times running, the hitters' line.
void synergyMarkLines(const Enemy* a, bool other, bool ownTimes) {
    if (a == nullptr) return;
    prefetchLine(&a->Dead);
    if (other) {
        prefetchLine(&a->FrozenPrismRefracted);
        prefetchLine(&a->GravityRootTimer);
        prefetchLine(&a->PulsePaintTimer);
    }
    if (ownTimes || other) prefetchLine(&a->SentinelFreezeCDTimer);
}
static_assert(enemyFieldLine(offsetof(enemyFields, GravityRootTimer)) ==
                  enemyFieldLine(offsetof(enemyFields, OverwatchVuln)) &&
              enemyFieldLine(offsetof(enemyFields, GravityRootTimer)) ==
                  enemyFieldLine(offsetof(enemyFields, SuppressionRapidStacks)));
static_assert(enemyFieldLine(offsetof(enemyFields, PulsePaintTimer)) ==
              enemyFieldLine(offsetof(enemyFields, ChaosEffectTimer)));
static_assert(enemyFieldLine(offsetof(enemyFields, SplashHitMark)) ==
                  enemyFieldLine(offsetof(enemyFields, SentinelFreezeCDTimer)) &&
              enemyFieldLine(offsetof(enemyFields, SplashHitMark)) ==
                  enemyFieldLine(offsetof(enemyFields, DamageTakenThisFrame)));

// The synergy marks but the splash mark, run down on the enemy's own record.
void countDownOtherMarks(Enemy* e, double dt) {
    // The others would stay +0 with no mark to end; a clear record is left
    // unwritten.
    if (dt >= 0 && otherSynergyMarksClear(e)) return;
    if (countDown(e->PulsePaintTimer, dt)) e->PulsePainted = false;
    if (countDown(e->DestabilizedTimer, dt)) e->Destabilized = false;
    countDown(e->GravityRootTimer, dt);
    countDown(e->ShieldRegenBlockTimer, dt);
    countDown(e->ShatteredVulnTimer, dt);
    if (countDown(e->OverwatchVulnTimer, dt)) e->OverwatchVuln = 0;
    if (countDown(e->PerfectHarmonyTimer, dt)) e->PerfectHarmonyMark = false;
    if (countDown(e->SuppressionRapidTimer, dt)) e->SuppressionRapidStacks = 0;
    countDown(e->SentinelFreezeCDTimer, dt);
    if (e->ChaosEffectTimer > 0 && countDown(e->ChaosEffectTimer, dt)) e->ChaosEffectType = -1;
}

uint32_t nextSweep(uint32_t v) { return v + 1 == 0 ? 1 : v + 1; }

// A splash time of the record's own: one without the World's clocks, or one
// that took its time back. Run down as the clocks run theirs.
void countDownOwnSplashTime(enemyMarkClocks& c, Enemy* e, double dt, bool kept) {
    if (bitsOf(e->SplashHitTimer) != 0 || !(dt >= 0)) countDown(e->SplashHitTimer, dt);
    if (kept && bitsOf(e->SplashHitTimer) != 0) c.noteSplashOwnTimes();
}

// A dead enemy's step: it runs nothing down, so it takes its splash time
// back, and past a sweep that clears every record's tick damage at once
// (carryDamage) it keeps its own; it may yet be brought back in place.
void sweepDeadEnemyMarks(World& s, Enemy* e, bool other, bool carryDamage) {
    enemyMarkClocks& c = s.enemySide.marks;
    if (e->home == &s) {
        takeSplashTimeBack(*e);
        if (carryDamage && e->DamageSweep == c.damageSweep) e->DamageSweep = nextSweep(c.damageSweep);
    }
    if (other && carriesOtherMarks(e)) c.noteOtherMarks();
}

// One enemy's step of the sweep outside the frozen prism's: each touches its
// own record and the clocks' flags alone.
void sweepEnemyMarks(World& s, Enemy* e, double dt, bool other, bool ownTimes) {
    enemyMarkClocks& c = s.enemySide.marks;
    const bool kept = e->home == &s;  // the World's clocks hold its marks
    if (e->Dead) {
        sweepDeadEnemyMarks(s, e, other, true);
        return;
    }
    if (other) {
        countDownOtherMarks(e, dt);
        if (e->FrozenPrismRefracted) e->FrozenPrismRefracted = false;
        if (carriesOtherMarks(e)) c.noteOtherMarks();
    }
    if (!kept || (ownTimes && e->SplashHitMark == 0)) countDownOwnSplashTime(c, e, dt, kept);
    // The clocks clear a kept record's tick damage all at once.
    if (!kept && bitsOf(e->DamageTakenThisFrame) != 0) e->DamageTakenThisFrame = 0;
}

// Every listed enemy's splash mark back on its record, the clocks' marks run
// out: for a step back, which runs every record's time (a mark-less one's
// too), and when the clocks run out of room.
void takeEverySplashTimeBack(World& s) {
    enemyMarkClocks& c = s.enemySide.marks;
    for (Enemy* e : s.enemies)
        if (e != nullptr && e->home == &s) takeSplashTimeBack(*e);
    c.noteSplashOwnTimes();
    // No record carries a mark now, so the marks may start again from the
    // first before their numbers run out.
    if (c.splashNow >= UINT32_MAX - enemyMarkClocks::splashRing) c.splashNow = 0;
    ++c.splashNow;
    c.splashLeft[c.splashNow % enemyMarkClocks::splashRing] = enemyMarkClocks::splashStart;
    c.splashOldest = c.splashNow;
}

// The clocks' step after the enemies': every running splash mark falls by
// dt, and a new one starts for the hits until the next sweep. A step of 0
// changes no time, so the marks left before and after it stay one.
void runSplashClock(World& s, double dt) {
    enemyMarkClocks& c = s.enemySide.marks;
    if (!(dt > 0)) return;
    constexpr uint32_t ring = enemyMarkClocks::splashRing;
    for (uint32_t m = c.splashOldest; m <= c.splashNow; ++m) countDown(c.splashLeft[m % ring], dt);
    // A later mark has at least an earlier one's time, so the run-out ones
    // are the oldest.
    while (c.splashOldest <= c.splashNow && bitsOf(c.splashLeft[c.splashOldest % ring]) == 0) ++c.splashOldest;
    if (c.splashNow + 1 - c.splashOldest >= ring || c.splashNow >= UINT32_MAX - ring) {
        takeEverySplashTimeBack(s);
        return;
    }
    ++c.splashNow;
    c.splashLeft[c.splashNow % ring] = enemyMarkClocks::splashStart;
}

// The helpers' sweep asks further ahead than the game thread's: many of a
// block's records were last written on another core (by the hits, or
// moved there), and their lines take several times as long to come.
constexpr int64_t marksAhead = 24;

}  // namespace

// Without the frozen prism each enemy's step touches its own record alone.
void enemySynergyMarksRange(World& s, int64_t, int64_t start, int64_t end, double dt) {
    const enemyMarkClocks& c = s.enemySide.marks;
    const bool other = c.sweepOther, ownTimes = c.sweepOwnTimes;
    Enemy* const* list = s.enemies.data();
    for (int64_t i = start; i < end; ++i) {
        if (i + marksAhead < end) synergyMarkLines(list[i + marksAhead], other, ownTimes);
        if (Enemy* e = list[i]) sweepEnemyMarks(s, e, dt, other, ownTimes);
    }
}

void finishEnemyMarksSweep(World& s, double dt) {
    // Every record's tick damage cleared at once; a dead one carried its own
    // past this sweep.
    enemyMarkClocks& c = s.enemySide.marks;
    c.damageSweep = nextSweep(c.damageSweep);
    runSplashClock(s, dt);
}

void runEnemyMarksSweep(World& s, double dt) {
    const enemyMarkClocks& c = s.enemySide.marks;
    if (openOverEnemies(s, s.workers.enemyMarksChan, dt)) {
        finishOverEnemies(s, "enemy_synergy_marks");
    } else {
        const bool other = c.sweepOther, ownTimes = c.sweepOwnTimes;
        for (size_t i = 0, n = s.enemies.size(); i < n; ++i) {
            prefetchAhead(s.enemies.data(), i, n, [&](const Enemy* a) { synergyMarkLines(a, other, ownTimes); });
            if (Enemy* e = s.enemies[i]) sweepEnemyMarks(s, e, dt, other, ownTimes);
        }
    }
    finishEnemyMarksSweep(s, dt);
}

void World::updateSynergyPlusTimers(double dt) {
    traceStep("updateSynergyPlusTimers");
    // A sweep left to a projectile phase that did not come runs first.
    if (workers.marksSweepLeft) {
        workers.marksSweepLeft = false;
        runEnemyMarksSweep(*this, workers.marksSweepStep);
    }
    auto down = [dt](double& timer) { return countDown(timer, dt); };
    synergyState& st = towerSide.synergy;
    const bool plus = anySynergyPlusActive(*this);
    if (plus) {
        for (Tower* t : towers) {
            if (t == nullptr) continue;
            down(t->SynergyPlusNexusDoubleBuff);
            down(t->SynergyPlusCritChainTimer);
            down(t->SynergyPlusOrbitalStrikeTimer);
            if (t->Kind == towerKind::drone)
                for (int i = 0; i < t->Drones.size(); ++i)
                    if (Drone* d = t->Drones[i]) down(d->DPSTransferTimer);
        }
        complexSynergyState& c = st.complex;
        if (c.ExtinctionKillChainTimer > 0 && down(c.ExtinctionKillChainTimer)) {
            c.ExtinctionKillChainTimer = 0;
            c.ExtinctionKillChainStacks = 0;
            for (Tower* t : complexTowers(*this, c.ExtinctionTowers)) t->SynergyPlusExtinctionBuff = 0;
        }
        if (synergyPlusActive(*this, plusSynergy::perpetualEngine)) {
            c.PerpetualEngineIncomeTimer += dt;
            if (c.PerpetualEngineIncomeTimer >= 1) {
                c.PerpetualEngineIncomeTimer -= 1;
                // In two-seat play the first perpetual tower whose seat exists earns it.
                int64_t seat = -1;
                for (const Tower* t : complexTowers(*this, c.PerpetualTowers))
                    if (t->OwnerID == 0 || t->OwnerID == 1) {
                        seat = t->OwnerID;
                        break;
                    }
                if (!twoSeatPurses(*this) || seat >= 0) paySeat(*this, seat, 1);
            }
        }
    }
    // An enemy's synergy marks run out on time whether or not an upgraded
    // synergy is formed at the moment: a root or a mark never outlives its
    // timer because the synergy that left it was broken. The frozen prism's
    // refraction hits other enemies, so with it the sweep keeps list order.
    const bool frozenPrism = synergyPlusActive(*this, plusSynergy::frozenPrism);
    // With neither refraction nothing from here to the projectile phase
    // moves an enemy: that phase's probes are taken first.
    const bool toxicRefraction = synergyPlusActive(*this, plusSynergy::toxicRefraction);
    // The tower phase may have taken them already, for the list as it stood
    // then: an enemy added since has none.
    const bool early = workers.probesEarly && workers.probesEarlyCount == enemies.size();
    workers.probesEarly = false;
    workers.probesAhead = !frozenPrism && !toxicRefraction && (early || takeProbesAhead(*this));
    enemyMarkClocks& c = enemySide.marks;
    // A step back (or none a number can say) runs every record's splash time
    // and the other marks of every enemy.
    if (!(dt >= 0)) takeEverySplashTimeBack(*this);
    const bool other = c.otherMarks.load(std::memory_order_relaxed) || !(dt >= 0);
    const bool ownTimes = c.splashOwnTimes.load(std::memory_order_relaxed);
    // Taken afresh by the sweep: whatever still carries one raises it again.
    if (other) c.otherMarks.store(false, std::memory_order_relaxed);
    if (ownTimes) c.splashOwnTimes.store(false, std::memory_order_relaxed);
    c.sweepOther = other, c.sweepOwnTimes = ownTimes;
    if (frozenPrism) {
        // The refraction hits other enemies, so the sweep keeps list order
        // and clears each record's tick damage as it passes it.
        for (size_t i = 0, n = enemies.size(); i < n; ++i) {
            prefetchAhead(enemies.data(), i, n, [](const Enemy* a) { synergyMarkLines(a, true, true); });
            Enemy* e = enemies[i];
            if (e == nullptr) continue;
            const bool kept = e->home == this;
            if (e->Dead) {
                // No clear for all at once here: a dead record keeps its damage as it is.
                sweepDeadEnemyMarks(*this, e, other, false);
                continue;
            }
            if (other) countDownOtherMarks(e, dt);
            if (!kept || (ownTimes && e->SplashHitMark == 0)) countDownOwnSplashTime(c, e, dt, kept);
            if (tickDamageOf(*e) > 0 && e->StunTimer > 0 && !e->FrozenPrismRefracted && isEnemyInPrismField(*this, e))
                dealFrozenPrismRefraction(*this, e, 0.25 * tickDamageOf(*e));
            clearTickDamageOf(*e);
            if (e->FrozenPrismRefracted) e->FrozenPrismRefracted = false;
            if (other && carriesOtherMarks(e)) c.noteOtherMarks();
        }
        runSplashClock(*this, dt);
    } else if (workers.probesAhead) {
        // The projectile phase follows at once and runs the sweep beside its
        // shots' flight, which reads none of what the sweep writes, while
        // this thread sorts the probes.
        workers.marksSweepLeft = true;
        workers.marksSweepStep = dt;
    } else {
        runEnemyMarksSweep(*this, dt);
    }
    workers.probesAheadCount = enemies.size();
    if (toxicRefraction) applyToxicRefractionAoE(*this, dt);
}

void onSynergyPlusKill(World& s, Enemy* e, Tower* t) {
    synergyState& st = s.towerSide.synergy;
    if (e == nullptr || t == nullptr || st.records.empty()) return;
    if (t->Kind == towerKind::sniper && synergyPlusActive(s, "siege_battery")) siegeBatteryExplosion(s, e, t);
    if (synergyPlusActive(s, "hivemind")) hivemindPlusDPSTransfer(s, e);
    if (synergyPlusActive(s, "extinction_event")) {
        complexSynergyState& c = st.complex;
        c.ExtinctionKillChainTimer = 2;
        c.ExtinctionKillChainStacks = std::min<int64_t>(10, c.ExtinctionKillChainStacks + 1);
        for (Tower* m : complexTowers(s, c.ExtinctionTowers))
            m->SynergyPlusExtinctionBuff = 1 + 0.05 * double(c.ExtinctionKillChainStacks);
    }
    if (e->Def != nullptr && e->Def->IsFlying && synergyPlusActive(s, "air_superiority")) paySeat(s, t->OwnerID, 5);
}

}  // namespace hw::gameplay
