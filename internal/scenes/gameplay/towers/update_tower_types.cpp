// The towers that do not fire ordinary projectiles: the support towers
// (nexus, tempo, prism), the tesla's chained bolts and the continuous-damage
// towers (beam, disruptor, freeze ray). All run on the loop thread in tower
// list order, so their random draws keep one order on every machine.

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <numbers>
#include <tuple>

#include "internal/pmath/pmath.hpp"
#include "internal/scenes/gameplay/world/barriers.hpp"
#include "internal/scenes/gameplay/world/enemy_marks.hpp"
#include "internal/scenes/gameplay/world/combat_rules.hpp"
#include "internal/scenes/gameplay/world/enemy_side.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/synergy.hpp"
#include "internal/scenes/gameplay/towers/target_rule.hpp"
#include "internal/scenes/gameplay/world/geometry.hpp"
#include "internal/scenes/gameplay/world/hit_damage.hpp"
#include "internal/scenes/gameplay/world/sounds.hpp"

namespace hw::gameplay {

namespace {


// Gives an empty view for a tower without a definition. The view borrows the definition's own ID,
// so it must not outlive that definition.
std::string_view idOf(const Tower* t) {
    const data::TowerDef* D = towerDef(t);
    return D != nullptr ? std::string_view(D->ID) : "";
}

// Keeps the present target unless the check asks for a new one. A search that finds nobody clears
// the pointer and leaves the old generation beside it, so callers must test Target.E before they
// use it. The search uses s.queryResults as scratch, so no caller may be walking that buffer here.
void retargetIfNeeded(World& s, Tower* t) {
    if (!towerNeedsRetarget(s, t)) return;
    Enemy* e = findCorruptionAwareTarget(s, t, s.queryResults);
    t->Target.E = e;
    if (e != nullptr) t->Target.Generation = e->Generation;
}

bool targetLive(const Tower* t) { return t->Target.Live(); }

// The tesla multiplies its cooldown by this same modifier; a tower without shots has no cooldown
// to stretch, so its rate is divided instead. A modifier of 2 halves the damage rate, and zero or
// less leaves the rate as it is.
double continuousRateMult(const Tower* t) {
    double m = corruptionStutterMod(t);
    return m > 0 ? 1 / m : 1;
}

// Raises the rate against an enemy at or below a fifth of its health. With a bonus of 0.5 and a
// rate of 10, an enemy at 20 of 100 takes 15 and one at 21 takes 10.
double executioner(const Tower* t, const Enemy* e, double rate, bool needMax) {
    if (t->MutExecutionerBonus <= 0) return rate;
    // With needMax set, an enemy without a positive maximum gets the plain rate before the
    // division below is reached.
    if (needMax && !(e->MaxHP > 0)) return rate;
    if (e->HP / e->MaxHP <= 0.2) return rate * (1 + t->MutExecutionerBonus);
    return rate;
}

// One tick of continuous damage on one enemy: boss rules, the enemy's
// continuous entry. Returns (armour flag, dealt, rate after boss rules).
struct contResult {
    bool armored = false;
    double dealt = 0;
    // The rate the main target really faced, before armour. The beam takes its chain links' damage
    // from this value rather than from the rate it passed in.
    double rate = 0;
};
// Guards each use of the run pointer in this group of helpers: both the mode and the pointer have
// to agree.
bool rogueRun(const World& s) { return s.gameMode == ModeRoguelike && s.towerSide.run != nullptr; }

// Gives a neutral 1 outside a roguelike run. Inside one the call may use up a random draw, so the
// number and order of calls per hit are part of the result.
double rogueModifier(World& s, const Enemy* e) { return rogueRun(s) ? s.towerSide.run->DamageModifier(e) : 1; }

// Must follow the damage, since it needs the amount that really landed. A hit that dealt nothing
// sets off no after-effects.
void rogueAfter(World& s, Enemy* e, double dealt) {
    if (rogueRun(s) && dealt > 0) s.towerSide.run->PostDamageEffects(e, dealt);
}

// The order matters: boss rules change the rate first, the run's modifier scales that, and only
// then is damage dealt for dt. The boss rules also hand back a piercing value, and the larger of
// it and the tower's own is used. With track false the caller must credit the damage itself, as
// the beam does.
contResult applyContinuous(World& s, Tower* t, Enemy* e, double rate, double dt, bool track) {
    auto [d, w] = CalculateBossDamage(e, idOf(t), rate, t->Pos.X, t->Pos.Y);
    d *= rogueModifier(s, e);
    damageResult r = e->TakeDamageContinuous(d, dt, std::max(t->ArmorPiercing, w));
    rogueAfter(s, e, r.Dealt);
    if (track) e->TrackDamageSource(t, r.Dealt);
    return {r.Armored, r.Dealt, d};
}

void playSound(World& s, int64_t sound) {
    s.posted.sound(sound);
}

// Gathers many small ticks into one damage number and one sound per period. Armour reduction on a
// single tick marks the whole batch.
void batchReport(World& s, Tower* t, double dealt, bool armored, double dt, double period, int64_t sound) {
    t->DamageAccum += dealt;
    if (armored) t->DamageArmorReduced = true;
    t->DamageTimer += dt;
    // The timer restarts from zero and drops the overshoot. With a period of 0.15 and ticks of
    // 0.1, a batch goes out on each second tick.
    if (t->DamageTimer >= period) {
        // Without a target there is no place to show the number, so the sum is dropped, but the
        // sound still plays and the batch still resets.
        if (t->Target.E != nullptr)
            accumulateHitDamage(s, t->Target.E, false, t->DamageArmorReduced, towerDef(t)->Color, t->DamageAccum);
        playSound(s, sound);
        t->DamageAccum = 0;
        t->DamageArmorReduced = false;
        t->DamageTimer = 0;
    }
}

// Nearest enemy to `from` strictly inside r that the tower may target and
// that is not among the first n entries of `taken`; ties go to the enemy the
// grid's sweep meets first. Without a mark to look for, the cells are walked
// nearest first while the tower pass's bounds hold.
template <class Taken>
Enemy* nearestUntaken(const World& s, const Tower* t, geom::Vec2 from, double r, const Taken& taken, int64_t n,
                      Enemy** marked, std::vector<int>& buf, cellOrder& order) {
    buf.clear();
    if (!s.enemyGrid) return nullptr;
    // Built once per search, so that each candidate is tested against the same tower state.
    const targetRule rule(s, t, towerCorruptionAllowsPhaseSight(t));
    Enemy* best = nullptr;
    const double r2 = r * r;
    // Both limits start at the squared radius and are beaten only by a smaller distance, so an
    // enemy exactly on the rim is never chosen.
    double bestD = r2, bestMarkD = r2;
    uint64_t bestRank = 0;
    // Stays null unless the bounds hold and were filled; the sweep then goes straight to the enemy
    // records.
    const boundEntry* entries = nullptr;
    // rankBase: the cell's place in the sweep; a sweep counts in order.
    auto weigh = [&](const std::vector<int>& found, uint64_t rankBase) {
        for (size_t k = 0; k < found.size(); ++k) {
            const int idx = found[k];
            if (idx < 0 || size_t(idx) >= s.enemies.size()) continue;
            if (entries != nullptr) {
                const double d2 = dist2(from, {entries[idx].X, entries[idx].Y});
                // A distance equal to the best must pass here, because the rank test further down
                // settles ties.
                if (!(d2 < r2) || d2 > bestD) continue;
            }
            Enemy* e = s.enemies[size_t(idx)];
            // Both nearest tests need d2 inside r; the cheap test goes first.
            if (e == nullptr || e->Def == nullptr) continue;
            double d2 = dist2(from, e->Pos);
            if (!(d2 < r2) || !rule.accepts(e)) continue;
            bool dup = false;
            // Compares pointers alone; the generations stored beside them play no part in telling
            // taken enemies apart.
            for (int64_t j = 0; j < n; ++j) dup = dup || taken[size_t(j)].E == e;
            if (dup) continue;
            // The upper half is the cell and the lower half the place within it: cell 3, place 5
            // gives (3 << 32) | 5. Comparing two ranks therefore compares cells first and places
            // second.
            const uint64_t rank = rankBase | uint64_t(k);
            // Cells may be walked out of sweep order, so an equal distance needs the rank test to
            // give the same enemy that a plain sweep would have met first.
            if (d2 < bestD || (best != nullptr && d2 == bestD && rank < bestRank)) bestD = d2, best = e, bestRank = rank;
            // Kept apart from the best, since the nearest marked enemy may stand farther off than
            // the nearest one. When none is marked, the caller's pointer is left untouched, so it
            // must start as null.
            if (marked != nullptr && splashMarkLeft(*e) > 0 && d2 < bestMarkD) bestMarkD = d2, *marked = e;
        }
    };
    // A search for marks cannot take this path: it stops as soon as no nearer enemy is possible,
    // which could leave a marked one farther out unseen.
    if (marked == nullptr && std::isfinite(from.X) && std::isfinite(from.Y) && std::isfinite(r2) &&
        targetBoundsHold(s, buf, from, r)) {
        const size_t cells = orderTargetCells(s, from, r, data::TargetMode::Nearest, order);
        const targetBounds& b = s.workers.targeting.bounds;
        // Where the enemies stood when the bounds were taken is where they
        // stand: the walk reads the records only of those no farther than
        // the best so far.
        if (b.entered) entries = b.entries.data();
        for (size_t k = 0; k < cells; ++k) {
            // Cells come nearest first, so once one cannot win, none after it can. With a best
            // squared distance of 400, a cell whose nearest point is at 450 ends the walk; at
            // exactly 400 it ends it only if the sweep would meet that cell later than the best
            // enemy's.
            const auto [top, cell] = order[k];
            // top: minus the cell's nearest distance; ties go to the cell the sweep meets first.
            if (best != nullptr && (-top > bestD || (-top == bestD && uint64_t(uint32_t(cell)) > bestRank >> 32))) break;
            weigh(s.enemyGrid->QueryCell(buf, cell), uint64_t(uint32_t(cell)) << 32);
        }
        return best;
    }
    // The whole sweep arrives as one list, so with a base of 0 the rank is simply the place in
    // that list.
    weigh(s.enemyGrid->QueryRadius(buf, from.X, from.Y, r), 0);
    return best;
}

// Turns gathered amounts into tower experience at 200 to the point and keeps the remainder: 450
// awards 2 and leaves 50. An amount of 0 is useful too, since it converts what others have already
// added.
void trickle(Tower* t, double amount) {
    t->XPDamageAccum += amount;
    int64_t n = int64_t(t->XPDamageAccum / 200);
    if (n > 0) {
        AwardTowerXP(t, n);
        t->XPDamageAccum -= 200 * double(n);
    }
}

// Applies one pulse to one tower; x is the share of the remaining cooldown removed and y the
// ultimate charge added. Towers turned away by the first test are not recorded in PulsedTowers, so
// they earn the emitter nothing.
void pulseTower(World& s, Tower* emitter, Tower* t, double x, double y) {
    if (t == emitter || t->Disabled || IsCorrupted(*t)) return;
    // Works on what remains, not on the full cooldown: with x at 0.25, 2 becomes 1.5 and a second
    // pulse makes it 1.125. Strong pulses can push x past 1, hence the floor at zero.
    if (t->CoolDown > 0) t->CoolDown = std::max(0.0, t->CoolDown - x * t->CoolDown);
    // Charge builds only while the ultimate is neither running nor waiting to be fired, so it
    // cannot be banked for the one after.
    if (t->UltUnlocked && !t->UltActive && !t->UltReady) {
        double m = t->IsHero && t->CoopHeroUptimeMult > 0 ? t->CoopHeroUptimeMult : 1;
        t->UltCharge += y * m;
        if (t->UltCharge >= 1) t->UltCharge = 1, t->UltReady = true;
    }
    if (emitter->XPLevel >= 3) t->TempoDamageBuff = 2;
    // Multiplies what the duration holds now, so pulses compound: two during one ultimate give a
    // factor of 1.21.
    if (emitter->XPLevel >= 4 && t->UltActive) t->UltDuration *= 1.1;
    if (t->SynergyPulseBonusShot && t->Target.E != nullptr && !t->Target.E->Dead)
        fireProjectileGroup(s, t, t->SynergyPlusDownbeatFreeShot ? 2 : 1);
    if (t->SynergyPulseCritBonus > 0) t->PulseCritWindow = 1;
    if (t->SynergyPulseChainBonus > 0) t->PulseChainWindow = 1;
    // This list feeds the emitter's experience, the relay's record of who was reached and the
    // check that ends a crescendo.
    emitter->PulsedTowers.push(t);
}

}  // namespace

// Without a synergy tracker no synergy counts as active, so callers need no null test of their
// own.
bool isSynergyPlusActive(const World& s, std::string_view name) {
    return s.towerSide.synergies != nullptr && s.towerSide.synergies->SynergyPlusActive(name);
}

bool isSynergyPlusActive(const World& s, plusSynergy which) {
    return s.towerSide.synergies != nullptr && s.towerSide.synergies->SynergyPlusKeyActive(which);
}

// ---- tempo ----

void emitTempoPulse(World& s, Tower* t) {
    // Cleared at the start and not at the end, because updateTowerTempo pays experience for the
    // listed towers until the next pulse. A disabled tower's pulse therefore empties the list and
    // reaches nobody.
    t->PulsedTowers.clear();
    auto& seen = s.towerSide.pulsedSet;
    seen.clear();
    if (t->Disabled) return;
    s.ensureTowerSpatialGrid();
    double r = corruptionEffectiveRange(t);
    double c = t->PulseCooldownReduc, g = t->PulseUltCharge;
    if (t->UltActive) c *= 3, g *= 3;
    // The stack is added before it is used, so the first pulse already has a factor of 1.1 and the
    // fifth reaches the cap of 1.5. It multiplies with the ultimate's 3, giving 4.5 at most.
    if (t->ActiveMode == 13) {
        t->CrescendoStacks = std::min<int64_t>(5, t->CrescendoStacks + 1);
        double k = 1 + 0.1 * double(t->CrescendoStacks);
        c *= k, g *= k;
    }
    // Each pulse is weaker in this mode because updateTowerTempo makes them come about twice as
    // often.
    if (t->AllegroMode) c *= 0.65, g *= 0.65;
    t->PulseVisualTimer = 0.3;
    // Walks the whole tower list instead of the grid; towers beyond the range still get 40 per
    // cent of both effects.
    if (t->FullBroadcast) {
        for (Tower* o : s.towers) {
            if (o == nullptr || o == t || o->Disabled || IsCorrupted(*o)) continue;
            bool near = dist2(o->Pos, t->Pos) <= r * r;
            pulseTower(s, t, o, near ? c : 0.4 * c, near ? g : 0.4 * g);
        }
    } else if (s.towerGrid) {
        auto& buf = s.towerQueryResults;
        buf.clear();
        s.towerGrid->QueryRadius(buf, t->Pos.X, t->Pos.Y, r);
        for (int idx : buf) {
            if (idx < 0 || size_t(idx) >= s.towers.size()) continue;
            Tower* o = s.towers[size_t(idx)];
            // The exact distance decides; the grid's answer is taken only as a list of candidates.
            if (o != nullptr && dist2(o->Pos, t->Pos) <= r * r) pulseTower(s, t, o, c, g);
        }
    }
    // Each nexus in range passes the pulse on to the towers in its own range. The towers already
    // reached are copied first, so that standing near both does not earn a second pulse.
    if (s.towerSide.synergies != nullptr && s.towerSide.synergies->TempoPulsePropagatesNexus() && s.towerGrid) {
        for (int i = 0; i < t->PulsedTowers.size(); ++i) seen.push_back(t->PulsedTowers[i]);
        auto inSeen = [&](const Tower* o) { return std::find(seen.begin(), seen.end(), o) != seen.end(); };
        // The nexus list is read whole before the nested queries reuse the buffer.
        std::vector<Tower*>& nexi = s.towerSide.relayNexi;
        nexi.clear();
        auto& buf = s.towerQueryResults;
        buf.clear();
        s.towerGrid->QueryRadius(buf, t->Pos.X, t->Pos.Y, r);
        for (int idx : buf) {
            if (idx < 0 || size_t(idx) >= s.towers.size()) continue;
            Tower* n = s.towers[size_t(idx)];
            if (kindOf(n) == towerKind::nexus && !n->Disabled && dist2(n->Pos, t->Pos) <= r * r) nexi.push_back(n);
        }
        for (Tower* n : nexi) {
            double nr = corruptionEffectiveRange(n);
            buf.clear();
            s.towerGrid->QueryRadius(buf, n->Pos.X, n->Pos.Y, nr);
            for (int idx : buf) {
                if (idx < 0 || size_t(idx) >= s.towers.size()) continue;
                Tower* o = s.towers[size_t(idx)];
                if (o == nullptr || o == t || o == n || o->Disabled || IsCorrupted(*o) || inSeen(o)) continue;
                if (dist2(o->Pos, n->Pos) > nr * nr) continue;
                // The tempo remains the emitter and its full strength is kept. The nexus lends
                // only its position and range, and the tower reached counts towards the tempo's
                // list.
                pulseTower(s, t, o, c, g);
                // The size test keeps this push from ever growing the shared list's storage.
                if (seen.size() < seen.capacity()) seen.push_back(o);
            }
        }
    }
    // A pulse that reached nobody breaks the crescendo, including the stack added at the top. This
    // has to come after the relay, which may still add towers to the list.
    if (t->ActiveMode == 13 && t->PulsedTowers.size() == 0) t->CrescendoStacks = 0;
    // These marks go on the receiving towers themselves and do not depend on whether the pulse was
    // accepted. The nexus test looks at Disabled; the hero test does not.
    if ((isSynergyPlusActive(s, plusSynergy::tempoNetwork) || isSynergyPlusActive(s, plusSynergy::conductorsBaton)) && s.towerGrid) {
        bool network = isSynergyPlusActive(s, plusSynergy::tempoNetwork), baton = isSynergyPlusActive(s, plusSynergy::conductorsBaton);
        auto& buf = s.towerQueryResults;
        buf.clear();
        s.towerGrid->QueryRadius(buf, t->Pos.X, t->Pos.Y, r);
        for (int idx : buf) {
            if (idx < 0 || size_t(idx) >= s.towers.size()) continue;
            Tower* o = s.towers[size_t(idx)];
            if (o == nullptr || dist2(o->Pos, t->Pos) > r * r) continue;
            if (network && o->Kind == towerKind::nexus && !o->Disabled) o->SynergyPlusNexusDoubleBuff = 0.5;
            if (baton && o->IsHero && o->Kind == towerKind::heroOverture) o->SynergyPlusConductorBeatWindow = 1;
        }
    }
    if (s.towerSide.synergies != nullptr) s.towerSide.synergies->OnPerpetualTempoPulse(t->OwnerID);
    // The last upgrade's price, refunded now and then until the next rebuild clears it.
    const complexSynergyState& pe = s.towerSide.synergy.complex;
    // The draw stands last, so a random number is used up only when the synergy is active and
    // there is a price to refund. Moving it forward would shift later draws in the fight.
    if (isSynergyPlusActive(s, plusSynergy::perpetualEngine) && pe.PerpetualEngineLastUpgrade > 0 && s.randFloat() < 0.15) {
        // With separate purses the refund goes to the seat that paid for the upgrade, not to this
        // tower's owner.
        const bool seatPurses = (s.gameMode == ModeCoop || s.gameMode == ModeVersus) && s.towerSide.sale.seatCurrency[0] != nullptr;
        if (seatPurses)
            creditSeatCurrency(s, pe.PerpetualEngineUpgradeOwner, pe.PerpetualEngineLastUpgrade);
        else
            s.currency += pe.PerpetualEngineLastUpgrade;
    }
    // The list is shared by all tempo towers, so it is left without tower pointers.
    seen.clear();
}

void updateTowerTempo(World& s, Tower* t, double dt) {
    t->Rotation += 0.5 * dt;
    int64_t b = t->PulseBeats;
    double f = t->FallbackInterval;
    // Halves the beats and rounds up, never below one: 4 becomes 2, 5 becomes 3 and 1 stays 1. The
    // fallback interval is halved to match.
    if (t->AllegroMode) b = std::max<int64_t>(1, (t->PulseBeats + 1) / 2), f = t->FallbackInterval / 2;
    if (t->PulseVisualTimer > 0) t->PulseVisualTimer = std::max(0.0, t->PulseVisualTimer - dt);
    if (t->BeatPulse > 0) t->BeatPulse = std::max(0.0, t->BeatPulse - 5 * dt);
    // A beat moves the counter and also holds back the fallback clock, so the two do not drive
    // pulses together.
    if (s.towerSide.music != nullptr && !s.mcpFrozen && s.towerSide.music->BeatDetected()) {
        t->LastBeatTime = s.tickTime;
        ++t->BeatsSinceLastPulse;
        t->BeatPulse = 1;
        t->Rotation += 0.5235987755982989;
        t->FallbackTimer = 0;
    }
    // Without music the fallback clock drives the pulses.
    if (s.tickTime > t->LastBeatTime + 3) {
        t->FallbackTimer += dt;
        if (t->FallbackTimer >= f) {
            t->FallbackTimer = 0;
            // Fills the counter instead of emitting here, so that the test just below remains the
            // one place where a full count becomes a pulse.
            t->BeatsSinceLastPulse = b;
        }
    }
    if (t->BeatsSinceLastPulse >= b) {
        // Must be reset before the half-way test further down, which reads the same counter.
        t->BeatsSinceLastPulse = 0;
        emitTempoPulse(s, t);
    }
    // A pending extra pulse waits for the exact middle of the count: with 4 beats it goes out at
    // 2. The flag is then cleared, so it happens once per request.
    if (t->SyncopationPending && t->BeatsSinceLastPulse == b / 2) {
        emitTempoPulse(s, t);
        t->SyncopationPending = false;
    }
    // Pays half a unit per pulsed tower and unit of time: 4 towers give 2, so a point of
    // experience takes 100.
    if (t->PulsedTowers.size() > 0) trickle(t, double(t->PulsedTowers.size()) * dt * 0.5);
}

void updateTowerNexus(World& s, Tower* t, double dt) {
    (void)s;
    t->Rotation += 0.5 * dt;
    // The buffs themselves are not applied here; this only pays for the towers listed. Three of
    // them give 3 per unit of time, so a point takes about 67.
    if (!t->NexusBuffedTowers.empty()) trickle(t, dt * double(t->NexusBuffedTowers.size()));
}

// ---- prism ----

void recomputePrismBounds(World& s) {
    towerSideState& ts = s.towerSide;
    // The flag and the box are a snapshot. A prism that moves, changes range or starts or ends its
    // ultimate does not show in them until this runs again.
    ts.prismAnyUltActive = false;
    // Without prisms the box collapses to zero; otherwise the inverted extremes set below would be
    // left standing as its limits.
    if (s.prismTowers.empty()) {
        ts.prismBoundsMinX = ts.prismBoundsMinY = ts.prismBoundsMaxX = ts.prismBoundsMaxY = 0;
        return;
    }
    // Starts inside out, so the first prism replaces all four limits.
    ts.prismBoundsMinX = ts.prismBoundsMinY = DBL_MAX;
    ts.prismBoundsMaxX = ts.prismBoundsMaxY = -DBL_MAX;
    for (const Tower* t : s.prismTowers) {
        // The box encloses the square around each range circle. A prism at (100, 50) with RangeSq
        // 400 reaches from 80 to 120 and from 30 to 70.
        double q = pmath::Sqrt(t->RangeSq);
        ts.prismBoundsMinX = std::min(ts.prismBoundsMinX, t->Pos.X - q);
        ts.prismBoundsMinY = std::min(ts.prismBoundsMinY, t->Pos.Y - q);
        ts.prismBoundsMaxX = std::max(ts.prismBoundsMaxX, t->Pos.X + q);
        ts.prismBoundsMaxY = std::max(ts.prismBoundsMaxY, t->Pos.Y + q);
        if (t->UltActive) ts.prismAnyUltActive = true;
    }
}

// Changes the projectile in place, and damage, pierce, chain and speed build on their present
// values. Nothing here checks the mark it sets, so a second call would stack the bonuses.
void applyPrismModification(Projectile* p, Tower* t) {
    double a = t->PrismOverchargeMode ? 2 : 1;
    p->PrismModified = true;
    if (p->TowerDef != nullptr) {
        data::Color c = p->TowerDef->Color;
        // Keeps 70 per cent of the tower's colour and adds a fixed pale tint. A full channel of
        // 255 gives at most 178.5 + 76.5 = 255, so no channel overflows its byte.
        p->PrismColor = {uint8_t(60 + 0.7 * c.R), uint8_t(72 + 0.7 * c.G), uint8_t(76.5 + 0.7 * c.B), c.A};
    }
    p->PrismDamageBoost = t->PrismDamageBoost * a;
    bool suppressed = p->SuppressCompetitiveRewards || (p->Target.E != nullptr && p->Target.E->SuppressCompetitiveRewards);
    // One unit per shot is only stored here; updateTowerPrism turns the sum into experience later.
    if (!suppressed) t->XPDamageAccum += 1;
    p->Damage *= 1 + p->PrismDamageBoost;
    p->PrismExtraPierce = int64_t(std::lround(double(t->PrismPierceBonus) * a));
    p->Pierce += p->PrismExtraPierce;
    if (t->PrismChainBonus > 0) {
        p->PrismExtraChain = int64_t(double(t->PrismChainBonus) * a);
        p->ChainCount += p->PrismExtraChain;
    }
    if (t->PrismSpeedBoost > 0) {
        p->PrismSpeedBoost = t->PrismSpeedBoost * a;
        p->Speed *= 1 + p->PrismSpeedBoost;
        // Velocity was worked out from the old speed, so it must be rebuilt from the angle or the
        // shot would go on flying at its former pace.
        double sn, c;
        pmath::SinCos(p->Angle, sn, c);
        p->Vel = {c * p->Speed, sn * p->Speed};
    }
    // Overcharge doubles only the part above 1: a multiplier of 1.5 becomes 2, not 3.
    if (t->PrismShieldMult > 0) p->PrismShieldMult = a * (t->PrismShieldMult - 1) + 1;
    if (t->PrismSplitCount > 0) p->PrismSplit = true, p->PrismSplitDmgMult = t->PrismSplitDmgMult;
    // Strengthens a slow the shot already has; it does not give one to a shot without it.
    if (t->SynergyPrismSlowBoost > 0 && p->SlowAmount > 0)
        p->SlowAmount = std::min(0.85, p->SlowAmount + t->SynergyPrismSlowBoost);
    // Has to come before the mini explosions, which need a splash radius: a poison shot that gets
    // its splash here then qualifies for them as well.
    if (t->SynergyPrismSplashRadius > 0 && p->PoisonDamage > 0 && p->SplashRadius <= 0)
        p->SplashRadius = std::min(240.0, t->SynergyPrismSplashRadius);
    if (t->SynergyPrismMiniExplosions > 0 && p->SplashRadius > 0) p->PrismMiniExplosions = t->SynergyPrismMiniExplosions;
    if (t->ActiveMode == 6) {
        // The phase is the one updateTowerPrism has reached, so shots passing at different moments
        // get pierce, slow or critical chance in turn.
        switch (t->PrismChromaticPhase) {
            case 0: p->Pierce += 1; break;
            case 1:
                // A shot with a stronger slow keeps both its amount and its duration.
                if (p->SlowAmount < 0.3) p->SlowAmount = 0.3, p->SlowDuration = 1;
                break;
            case 2: p->CritChance += 0.15; break;
            default: break;
        }
    }
}

void updateTowerPrism(World& s, Tower* t, double dt) {
    t->Rotation += 0.3 * dt;
    // Adds nothing itself; it converts what applyPrismModification has stored since the last tick.
    if (t->XPDamageAccum >= 1) trickle(t, 0);
    if (t->ActiveMode == 6) {
        t->PrismChromaticTimer += dt;
        if (t->PrismChromaticTimer >= 2) {
            t->PrismChromaticTimer = 0;
            // The phase runs 0, 1, 2 and back to 0, moving on each time the timer reaches 2.
            t->PrismChromaticPhase = (t->PrismChromaticPhase + 1) % 3;
        }
    }
    if (t->PrismOverchargeMode && t->PrismFieldTimer > 0) {
        t->PrismFieldTimer -= dt;
        if (t->PrismFieldTimer < 0) t->PrismFieldTimer = 0, t->PrismShotCount = 0;
    }
    // Both field effects share one sweep, so the query is skipped when neither is present.
    if (t->SynergyPrismFieldSlow > 0 || t->SynergyPrismPoisonTickMult > 0) {
        double r = corruptionEffectiveRange(t);
        auto& buf = s.queryResults;
        buf.clear();
        if (s.enemyGrid) s.enemyGrid->QueryRadius(buf, t->Pos.X, t->Pos.Y, r);
        bool frozen = isSynergyPlusActive(s, plusSynergy::frozenPrism);
        for (int idx : buf) {
            if (idx < 0 || size_t(idx) >= s.enemies.size()) continue;
            Enemy* e = s.enemies[size_t(idx)];
            if (e->Dead || dist2(e->Pos, t->Pos) > r * r) continue;
            if (t->SynergyPrismFieldSlow > 0) {
                // With this synergy the slow adds up tick after tick to a cap of 0.85; without it,
                // a weaker slow is only raised to the field's value.
                if (frozen) {
                    e->SlowAmount = std::min(e->SlowAmount + t->SynergyPrismFieldSlow, 0.85);
                } else if (e->SlowAmount < t->SynergyPrismFieldSlow) {
                    e->SlowAmount = t->SynergyPrismFieldSlow;
                }
                // Renewed on each tick inside the field, so the slow outlasts leaving it by half a
                // unit of time.
                e->SlowTimer = 0.5;
            }
            if (t->SynergyPrismPoisonTickMult > 0 && e->IsPoisoned()) {
                // The modifier is taken before the invulnerability test: it may draw.
                const double c = e->PoisonDamage * t->SynergyPrismPoisonTickMult * dt * rogueModifier(s, e);
                if (e->Invulnerable) continue;
                // Taken straight from health instead of through the damage calls, so c is also the
                // exact amount reported. Credit goes to the tower that laid the poison, not to the
                // prism.
                e->HP -= c;
                rogueAfter(s, e, c);
                if (e->PoisonSourceTower != nullptr) e->TrackDamageSource(e->PoisonSourceTower, c);
            }
        }
    }
}

// ---- tesla ----

namespace {

// How many enemies one bolt reaches at most, before the falloff ends it.
int64_t teslaChainLimit(const Tower* t) {
    // With a ChainCount of 2 a bolt reaches 5 enemies, or (2 + 4) / 2 = 3 in mode 27, and the
    // ultimate doubles either. The callers cap this separately at the 8 slots they have.
    int64_t L = t->ChainCount + 3;
    if (t->ActiveMode == 27) L = (t->ChainCount + 4) / 2;
    if (t->UltActive) L *= 2;
    return L;
}

// Whether t's searches may run ahead: no corruption bends them and its
// score is one of place.
bool teslaGuessable(const World& s, const Tower* t) {
    return towerDef(t) != nullptr && corruptionOf(*t) == corruptionEffect::none && t->ExecuteThreshold <= 0 &&
           placeMode(EffectiveTargetMode(*t)) && targetRule(s, t, false).armed;
}

// What a search ahead decides the pass may use: whether it needs another
// search of its own for the same enemies; how much of a tick may pass
// between the searches and the bolts is in teslaGuess.
bool teslaGuessSafe(const World& s) {
    // The chain reaction prefers marked enemies, which the searches ahead do not look for, so
    // their hops could differ from the bolt's own.
    return !rogueRun(s) && !isSynergyPlusActive(s, plusSynergy::chainReaction) &&
           !isSynergyPlusActive(s, plusSynergy::chaosEngine);
}

// t's guess, while the guesses hold and t is what it was when searched for.
teslaGuess* heldTeslaGuess(World& s, const Tower* t) {
    workerState& w = s.workers;
    if (!w.teslaGuessesHold) return nullptr;
    // The cursor only moves forward, which relies on teslas asking in the tower order in which
    // markTeslaGuesses stored them. Entries of teslas still cooling down are passed over. A tower
    // without an entry leaves the cursor where it was.
    int64_t k = w.teslaGuessNext;
    while (k < w.teslaGuessCount && w.teslaGuesses[size_t(k)].T != t) ++k;
    if (k == w.teslaGuessCount) return nullptr;
    w.teslaGuessNext = k + 1;
    teslaGuess& g = w.teslaGuesses[size_t(k)];
    // The inputs recorded at search time are compared with the present ones, so an upgrade or buff
    // gained in between discards the guess.
    if (!g.Searched || !teslaGuessable(s, t) || g.ChainRadius != t->TeslaChainRadius ||
        g.For != searchInputsOf(t, targetRule(s, t, false)))
        return nullptr;
    return &g;
}

void searchTesla(const World& s, teslaGuess& g, std::vector<int>& buf, cellOrder& order) {
    const Tower* t = g.T;
    // Recorded before searching, so that heldTeslaGuess can tell later whether the tower is still
    // the same.
    g.For = searchInputsOf(t, targetRule(s, t, false)), g.ChainRadius = t->TeslaChainRadius;
    g.Hops = 0, g.Ended = false;
    Enemy* p = findTargetInOrder(s, t, buf, false, t->Range, order);
    std::array<EnemyRef, 8> taken{};
    // The limit may exceed the slots, for instance with an ultimate, so it is cut to 8 before it
    // is used for indexing.
    const int64_t L = std::min<int64_t>(teslaChainLimit(t), int64_t(taken.size()));
    while (true) {
        if (p == nullptr) {
            // Marks that the search ran out of enemies rather than reaching its limit. The bolt
            // can then stop there without searching again.
            g.Ended = true;
            break;
        }
        taken[size_t(g.Hops)] = {p, p->Generation};
        g.Chain[size_t(g.Hops++)] = p;
        if (g.Hops >= L) break;
        // Starts from the last enemy found, with all earlier ones excluded, as the bolt itself
        // does.
        p = nearestUntaken(s, t, p->Pos, t->TeslaChainRadius, taken, g.Hops, nullptr, buf, order);
    }
    g.Searched = true;
}

}  // namespace

// Each worker uses its own query buffer and cell order and writes only the guesses in its range,
// so ranges running at the same time must not overlap.
void teslaGuessRange(World& s, int64_t worker, int64_t start, int64_t end, double) {
    workerState& w = s.workers;
    for (int64_t i = start; i < end; ++i) {
        teslaGuess& g = w.teslaGuesses[size_t(i)];
        if (g.Due) searchTesla(s, g, w.queryResults[size_t(worker)], w.cellOrders[size_t(worker)]);
    }
}

// A few teslas' searches do not pay for the hand-over.
constexpr int64_t minTeslaGuesses = 4;

bool markTeslaGuesses(World& s, double dt) {
    workerState& w = s.workers;
    // Old guesses are dropped before any early return. This function never sets the flag again: a
    // true answer only says that the searches are worth running.
    w.teslaGuessesHold = false;
    w.teslaGuessCount = w.teslaGuessNext = 0;
    if (!w.spreading() || !s.enemyGrid || s.enemies.empty() || !teslaGuessSafe(s)) return false;
    int64_t due = 0;
    for (Tower* t : s.towers) {
        // Once the table is full, the remaining teslas get no entry and search for themselves when
        // they fire.
        if (kindOf(t) != towerKind::tesla || size_t(w.teslaGuessCount) == w.teslaGuesses.size()) continue;
        teslaGuess& g = w.teslaGuesses[size_t(w.teslaGuessCount++)];
        // Entries are reused from tick to tick, so the old search has to be marked void.
        g.T = t, g.Searched = false;
        // A wrong guess costs only its search.
        g.Due = readyAfterPreamble(t, dt) && teslaGuessable(s, t);
        due += g.Due ? 1 : 0;
    }
    if (due < minTeslaGuesses) {
        // Emptying the count keeps heldTeslaGuess from finding entries that were never searched.
        w.teslaGuessCount = 0;
        return false;
    }
    return true;
}

namespace {

// A jump's splash: a quarter of the jump's damage to every other live enemy
// in the grid cells around it. The burst is only shown; the damage is dealt
// with or without particles, so a headless run plays the same fight.
void chainSplash(World& s, Tower* t, Enemy* n, double h) {
    if (s.towerSide.effectsShown) postParticleBurst(s, combatVisualSide::towers, n->Pos.X, n->Pos.Y, 4, towerDef(t)->Color);
    if (!s.enemyGrid) return;
    auto& buf = s.queryResults;
    buf.clear();
    s.enemyGrid->QueryRadius(buf, n->Pos.X, n->Pos.Y, 40);
    for (int idx : buf) {
        if (idx < 0 || size_t(idx) >= s.enemies.size()) continue;
        Enemy* o = s.enemies[size_t(idx)];
        // The struck enemy has already taken the full jump, so it is left out of its own splash.
        if (o == n || o->Dead) continue;
        // The quarter is taken from the jump's damage before boss rules: a jump of 40 splashes 10.
        damageResult r = o->TakeDamage(0.25 * h, 0, 0, 0, 0, 0);
        o->TrackDamageSource(t, r.Dealt);
    }
}

}  // namespace

void updateTowerTesla(World& s, Tower* t, double dt) {
    if (t->TeslaChainTimer > 0) {
        t->TeslaChainTimer -= dt;
        // The last bolt's targets and positions are kept until this timer runs out, then
        // forgotten.
        if (t->TeslaChainTimer <= 0) t->TeslaChainCount = 0;
    }
    if (t->CoolDown > 0) return;
    // A guessed hop stands while its enemy is still a target; after the
    // first that does not, the bolt searches for itself.
    teslaGuess* g = heldTeslaGuess(s, t);
    const targetRule live(s, t, false);
    Enemy* target = nullptr;
    // A guess with no hops is an answer as well: the search found no target, and none is looked
    // for again.
    if (g != nullptr && (g->Hops == 0 || live.accepts(g->Chain[0]))) {
        target = g->Hops > 0 ? g->Chain[0] : nullptr;
    } else {
        g = nullptr;
        target = findCorruptionAwareTarget(s, t, s.queryResults);
    }
    t->Target.E = target;
    if (target == nullptr) return;
    t->Target.Generation = target->Generation;
    double r = t->DrainMult * t->FireRate * s.lastStandFireRateMult(t);
    // Catches zero, negative and NaN rates as well as infinite ones, none of which give a usable
    // interval. The tower tries again after 0.1.
    if (!(r > 0) || std::isinf(r)) {
        t->CoolDown = 0.1;
        return;
    }
    // The interval is the inverse of the rate, stretched by corruption: a rate of 2 with a
    // modifier of 1.5 waits 0.75.
    t->CoolDown = 1 / r * corruptionStutterMod(t);
    int64_t L = teslaChainLimit(t);
    double a = getMusicDamageMult(s, t) * t->ARIABoostDamage * t->Damage * t->DrainMult;
    std::string_view id = idOf(t);

    auto [d, w] = CalculateBossDamage(target, id, a, t->Pos.X, t->Pos.Y);
    d *= rogueModifier(s, target);
    bool crit = false;
    // No random number is drawn without a critical chance of the tower's own, so the synergy bonus
    // alone cannot cause a critical hit.
    if (t->CritChance > 0) {
        double u = s.randFloat();
        if (u < t->SynergyCritBonus + t->CritChance) d *= t->CritMultiplier, crit = true;
    }
    // The run may overrule both the roll and the damage, so it must come after the roll and before
    // the hit.
    if (rogueRun(s)) std::tie(crit, d) = s.towerSide.run->FirstHitEffects(t, target, crit, d);
    double shred = t->ArmorShred + t->SynergyArmorShred;
    // Shredded before the damage is dealt, so this very hit already meets the lower armour.
    if (shred > 0) target->Armor = std::max(0.0, target->Armor - shred);
    damageResult res = target->TakeDamage(d, 0, 0, 0, 0, std::max(t->ArmorPiercing, w));
    rogueAfter(s, target, res.Dealt);
    target->TrackDamageSource(t, res.Dealt);
    accumulateHitDamage(s, target, crit, res.Armored, towerDef(t)->Color, res.Dealt);
    // Shared by the first target and the jumps. A slow that has run out is overwritten even if its
    // old amount was higher, while a running stronger one is kept and at most extended.
    auto cage = [t](Enemy* e) {
        if (t->ActiveMode != 26 || e->Dead) return;
        if (e->SlowAmount < 0.3 || e->SlowTimer <= 0) e->SlowAmount = 0.3;
        e->SlowTimer = std::max(e->SlowTimer, 1.0);
    };
    cage(target);
    // The first target takes slot 0, so the searches for later hops will not return to it.
    t->TeslaChainTargets[0] = {target, target->Generation};
    t->TeslaChainPositions[0] = target->Pos;
    t->TeslaChainCount = 1;
    t->TeslaChainTimer = 0.15;

    bool reaction = isSynergyPlusActive(s, plusSynergy::chainReaction);
    const bool chaos = isSynergyPlusActive(s, plusSynergy::chaosEngine);
    // Jumps start from the base damage, so the first hit's critical, boss rules and run modifier
    // do not carry along the chain.
    double h = a;
    Enemy* p = target;
    double R = t->TeslaChainRadius;
    while (t->TeslaChainCount < L && t->TeslaChainCount < 8) {
        // Falloff applies before each jump: 100 with a falloff of 0.7 gives 70, then 49. The chain
        // ends once a jump would deal less than 1.
        h *= t->TeslaChainFalloff;
        if (h < 1) break;
        Enemy* marked = nullptr;
        Enemy* n = nullptr;
        const int hop = int(t->TeslaChainCount);
        // Three cases: a guessed hop still acceptable is used; a guess that ended here leaves n
        // null and ends the bolt; otherwise the guess is dropped and the bolt searches from here
        // on, since later guessed hops started from an enemy it may not reach.
        if (g != nullptr && hop < g->Hops && live.accepts(g->Chain[size_t(hop)])) {
            n = g->Chain[size_t(hop)];
        } else if (g == nullptr || hop < g->Hops || !g->Ended) {
            g = nullptr;
            n = nearestUntaken(s, t, p->Pos, R, t->TeslaChainTargets, t->TeslaChainCount, reaction ? &marked : nullptr,
                               s.queryResults, s.workers.targeting.bounds.order);
        }
        // A marked enemy in reach wins over a nearer one without a mark.
        if (reaction && marked != nullptr) n = marked;
        if (n == nullptr) break;
        // The boss rules get the previous enemy's position as the origin, because that is where
        // this jump comes from.
        auto [dn, wn] = CalculateBossDamage(n, id, h, p->Pos.X, p->Pos.Y);
        dn *= rogueModifier(s, n);
        if (shred > 0) n->Armor = std::max(0.0, n->Armor - shred);
        damageResult rn = n->TakeDamage(dn, 0, 0, 0, 0, std::max(t->ArmorPiercing, wn));
        rogueAfter(s, n, rn.Dealt);
        n->TrackDamageSource(t, rn.Dealt);
        accumulateHitDamage(s, n, false, rn.Armored, towerDef(t)->Color, rn.Dealt);
        cage(n);
        if (t->SynergyChainSplash) chainSplash(s, t, n, h);
        // Given only to enemies whose poison has run out, so it never replaces or renews one at
        // work. A jump of 40 sets a poison of 6.
        if (t->SynergyChainPoison && !n->Dead && n->PoisonTimer <= 0) {
            n->PoisonDamage = 0.15 * h;
            n->PoisonTimer = 3;
            n->PoisonSourceTower = t;
        }
        if (t->SynergyChainPoisonPlus && !n->Dead) n->VulnerabilityMult = 1.1, n->VulnerabilityTimer = 4;
        // The effect passes from the previous enemy in the chain, so it can travel several jumps
        // within one bolt.
        if (chaos && !n->Dead && p->ChaosEffectType >= 0 && p->ChaosEffectTimer > 0)
            applyChaosEffectToEnemy(s, n, p->ChaosEffectType, t);
        size_t k = size_t(t->TeslaChainCount);
        t->TeslaChainTargets[k] = {n, n->Generation};
        t->TeslaChainPositions[k] = n->Pos;
        ++t->TeslaChainCount;
        p = n;
    }
    int64_t cnt = t->TeslaChainCount;
    if (t->XPLevel == 3 && cnt >= 2) t->TeslaChainTargets[size_t(cnt - 1)].E->TeslaStunTimer = 0.5;
    if (t->XPLevel >= 4 && cnt >= 2) {
        // Stuns the last two enemies but never the first target in slot 0: with 5 hit these are
        // slots 3 and 4, with 2 hit just slot 1.
        for (int64_t i = std::max<int64_t>(1, cnt - 2); i < cnt; ++i) t->TeslaChainTargets[size_t(i)].E->TeslaStunTimer = 0.5;
    }
    if (!s.activeSwarmDrones.empty()) {
        // This is half the chain radius, squared, to compare with squared distances.
        double lim = 0.25 * R * R;
        for (int64_t i = 0; i < cnt; ++i) {
            geom::Vec2 at = t->TeslaChainPositions[size_t(i)];
            // Drones are tested against each point of the chain, so one standing near several is
            // damaged once for each.
            for (SwarmDrone* d : s.activeSwarmDrones) {
                if (d == nullptr || d->State == 1 || dist2(d->Pos, at) > lim) continue;
                swarmDroneTakeDamage(d, 0.35 * a);
            }
        }
    }
    playSound(s, soundTeslaFire);
    if (s.towerSide.effectsShown) postParticleBurst(s, combatVisualSide::towers, target->Pos.X, target->Pos.Y, 4, towerDef(t)->Color);
}

// ---- beam, disruptor, freeze ray ----

void updateTowerBeam(World& s, Tower* t, double dt) {
    // Written out instead of calling retargetIfNeeded because a retarget must also drop the lock
    // and the ramp, or a new enemy would meet a beam already at full power.
    if (towerNeedsRetarget(s, t)) {
        Enemy* e = findCorruptionAwareTarget(s, t, s.queryResults);
        t->Target.E = e;
        if (e != nullptr) t->Target.Generation = e->Generation;
        t->XPPerkBeamLockTarget = nullptr;
        t->XPPerkBeamLockTime = 0;
        t->BeamRampTime = 0;
    }
    if (!targetLive(t)) {
        t->ChainTargetCount = 0;
        t->BeamRampTime = 0;
        return;
    }
    Enemy* e = t->Target.E;
    // Nothing reads a beam's facing before the tower phase ends.
    if (!s.workers.oweFacing(t, e->Pos.Y - t->Pos.Y, e->Pos.X - t->Pos.X))
        t->Rotation = pmath::Atan2(e->Pos.Y - t->Pos.Y, e->Pos.X - t->Pos.X);
    double inc = dt;
    // The faster ramp needs both the synergy and a nexus buff above 1; either alone leaves normal
    // speed.
    if (t->SynergyPlusBeamRampBoost > 0 && t->NexusDamageBuff > 1) inc = (t->SynergyPlusBeamRampBoost + 1) * dt;
    t->BeamRampTime += inc;
    // Power climbs from 10 to 100 per cent while the ramp time goes from 0 to 3: at 1.5 the factor
    // is 0.55.
    double ramp = std::min(1.0, t->BeamRampTime / 3);
    double factor = 0.1 + 0.9 * ramp;
    double rate = getMusicDamageMult(s, t) * t->Damage * t->ARIABoostDamage * t->DrainMult * t->FireRate * factor;
    rate *= continuousRateMult(t);
    // Rolled anew on each tick, so a critical scales that tick's damage and not the whole beam.
    if (t->CritChance > 0) {
        double u = s.randFloat();
        if (u < t->CritChance) rate *= t->CritMultiplier;
    }
    rate = executioner(t, e, rate, false);
    if (isSynergyPlusActive(s, plusSynergy::convergentBeam)) {
        double q = 160 * s.worldScale;
        for (const Tower* o : s.towers) {
            if (kindOf(o) == towerKind::sentinel && dist2(o->Pos, t->Pos) <= q * q) {
                rate *= 1.5;
                // One sentinel in reach is enough; stopping here keeps several from multiplying
                // the rate again.
                break;
            }
        }
    }
    // Not tracked inside the call; the credit is given further down, after the beam's marks have
    // been placed on the enemy.
    contResult cr = applyContinuous(s, t, e, rate, dt, false);
    if (cr.armored) t->DamageArmorReduced = true;
    if (t->MutFrostSlow && !e->Dead) {
        e->SlowAmount = std::max(e->SlowAmount, 0.15);
        e->SlowTimer = 1;
    }
    if (t->SynergyPlusOverwatch && !e->Dead) {
        e->OverwatchVuln = 1.2, e->OverwatchVulnTimer = 0.5;
        s.enemySide.marks.noteOtherMarks();
    }
    if (t->ActiveMode == 5) {
        noteBarriersMayStand(s);
        e->ResonanceSource = t;
        e->ResonanceDecay = 0;
        e->ResonanceAccum += dt;
        // One stack per full unit of exposure, up to 5. At the cap the gathered time is thrown
        // away instead of piling up.
        if (e->ResonanceAccum >= 1 && e->ResonanceStacks < 5) ++e->ResonanceStacks, e->ResonanceAccum -= 1;
        if (e->ResonanceAccum >= 1) e->ResonanceAccum = 0;
    }
    e->TrackDamageSource(t, cr.dealt);
    if (t->XPLevel >= 3) {
        int64_t b = t->XPLevel >= 4 ? 5 : 3;
        double f = t->XPLevel >= 4 ? 0.45 : 0.35;
        // The count includes the main target, so level 3 normally reaches two more and level 4
        // four more. The cap matches the size of the array.
        int64_t N = std::min<int64_t>(5, b + t->SynergyBeamExtraChain);
        std::array<EnemyRef, 5> chain{};
        chain[0] = {e, e->Generation};
        int64_t count = 1;
        double rho = 100 * s.worldScale;
        for (int64_t i = 1; i < N; ++i) {
            // Each link searches from the one before it, so the chain can wander beyond the
            // tower's range, but it never visits an enemy twice.
            Enemy* n = nearestUntaken(s, t, chain[size_t(i - 1)].E->Pos, rho, chain, count, nullptr, s.queryResults,
                                      s.workers.targeting.bounds.order);
            if (n == nullptr) break;
            chain[size_t(count++)] = {n, n->Generation};
            // The share stays the same for each link rather than shrinking: at level 4 a main rate
            // of 100 gives 45 per link, before the link's own run modifier.
            damageResult r = n->TakeDamageContinuous(cr.rate * f * rogueModifier(s, n), dt, t->ArmorPiercing);
            rogueAfter(s, n, r.Dealt);
            n->TrackDamageSource(t, r.Dealt);
        }
        t->ChainTargets = chain;
        t->ChainTargetCount = count;
    } else {
        t->ChainTargetCount = 0;
    }
    // The armour flag was already set above, so false loses nothing here. Links are credited to
    // the tower but are not part of the number shown.
    batchReport(s, t, cr.dealt, false, dt, 0.15, 14);
    if (s.towerSide.effectsShown && !s.perf.reducedQuality && s.perf.frames % 10 == 0)
        postWarpImpulse(s, e->Pos.X, e->Pos.Y, 10, 20);
}

void applyDisruptorDebuff(World& s, Tower* t, Enemy* e, double dt) {
    (void)s;
    if (t == nullptr || e == nullptr || e->Dead) return;
    double v = t->DisruptVulnAmount, sh = t->DisruptShieldStrip, a = t->DisruptArmorReduce;
    double dur = t->DisruptVulnDuration;
    if (t->ActiveMode == 34) v *= 3, sh *= 3, a *= 3;
    if (t->ActiveMode == 36) dur /= 2;
    // Assigned rather than added, so repeated ticks renew the weakness without stacking it: an
    // amount of 0.2 gives 1.2, or 1.6 in mode 34.
    e->VulnerabilityMult = 1 + v;
    e->VulnerabilityTimer = dur;
    e->ShieldDisrupted = true;
    e->ShieldDisruptTimer = dur;
    // Unlike the timers, these losses add up: shield and armour shrink by their rate times dt on
    // each call, down to zero. Calling this twice for one enemy in a tick would strip twice as
    // fast.
    e->Shield = std::max(0.0, e->Shield - sh * dt);
    e->Armor = std::max(0.0, e->Armor - a * dt);
}

std::pair<bool, double> dealDisruptorDamage(World& s, Tower* t, Enemy* e, double dt) {
    double rate = getMusicDamageMult(s, t) * t->Damage * t->ARIABoostDamage * t->DrainMult * t->FireRate;
    rate *= continuousRateMult(t);
    // Asks for a positive maximum, so an enemy without one never gets the bonus here.
    rate = executioner(t, e, rate, true);
    contResult cr = applyContinuous(s, t, e, rate, dt, true);
    return {cr.armored, cr.dealt};
}

// Takes the enemy as an argument because the area mode has no target of its own. Callers add the
// damage and the armour flag to the tower first; without an enemy the timer stands still.
void flushDisruptorFeedback(World& s, Tower* t, Enemy* e, double dt) {
    if (e == nullptr) return;
    t->DamageTimer += dt;
    if (t->DamageTimer >= 0.25) {
        accumulateHitDamage(s, e, false, t->DamageArmorReduced, towerDef(t)->Color, t->DamageAccum);
        playSound(s, soundDisruptorFire);
        t->DamageAccum = 0;
        t->DamageArmorReduced = false;
        t->DamageTimer = 0;
    }
}

void updateTowerDisruptor(World& s, Tower* t, double dt) {
    // The ultimate weakens each live enemy whatever the range. The steps below then skip their own
    // debuff, so no enemy is stripped twice in one tick.
    if (t->UltActive) {
        for (Enemy* e : s.enemies)
            if (e != nullptr && !e->Dead) applyDisruptorDebuff(s, t, e, dt);
    }
    if (t->ActiveMode == 35) {
        // The area mode strikes everything in range, so it holds no target and simply spins.
        t->Target = {};
        t->Rotation += 0.5 * dt;
        double r = corruptionEffectiveRange(t);
        auto& buf = s.queryResults;
        buf.clear();
        if (s.enemyGrid) s.enemyGrid->QueryRadius(buf, t->Pos.X, t->Pos.Y, r);
        bool phase = towerCorruptionAllowsPhaseSight(t);
        Enemy* first = nullptr;
        // dealDisruptorDamage does not query, so the buffer stays intact.
        for (size_t i = 0; i < buf.size(); ++i) {
            int idx = buf[i];
            if (idx < 0 || size_t(idx) >= s.enemies.size()) continue;
            Enemy* e = s.enemies[size_t(idx)];
            if (!towerCanTargetEnemy(s, t, e, phase) || dist2(e->Pos, t->Pos) > r * r) continue;
            auto [flag, dealt] = dealDisruptorDamage(s, t, e, dt);
            t->DamageAccum += dealt;
            if (flag) t->DamageArmorReduced = true;
            if (!t->UltActive) applyDisruptorDebuff(s, t, e, dt);
            // The first enemy struck carries the combined damage number for the whole area.
            if (first == nullptr) first = e;
        }
        flushDisruptorFeedback(s, t, first, dt);
        return;
    }
    retargetIfNeeded(s, t);
    if (t->Target.E == nullptr) return;
    Enemy* e = t->Target.E;
    t->Rotation = pmath::Atan2(e->Pos.Y - t->Pos.Y, e->Pos.X - t->Pos.X);
    auto [flag, dealt] = dealDisruptorDamage(s, t, e, dt);
    t->DamageAccum += dealt;
    if (flag) t->DamageArmorReduced = true;
    if (!t->UltActive) applyDisruptorDebuff(s, t, e, dt);
    flushDisruptorFeedback(s, t, e, dt);
    if (t->SynergyDisruptChain) {
        t->DisruptChainPulseTimer -= dt;
        // The timer is set again before the search, so a pulse that finds no neighbour still waits
        // the full interval.
        if (t->DisruptChainPulseTimer <= 0) {
            t->DisruptChainPulseTimer = 1.5;
            auto& buf = s.queryResults;
            buf.clear();
            if (s.enemyGrid) s.enemyGrid->QueryRadius(buf, e->Pos.X, e->Pos.Y, 140 * s.worldScale);
            double v = t->DisruptVulnAmount, dur = t->DisruptVulnDuration;
            // The mode factors are repeated here because the chained weakness does not go through
            // applyDisruptorDebuff. It strips no shield or armour.
            if (t->ActiveMode == 34) v *= 3;
            if (t->ActiveMode == 36) dur /= 2;
            for (int idx : buf) {
                if (idx < 0 || size_t(idx) >= s.enemies.size()) continue;
                Enemy* o = s.enemies[size_t(idx)];
                if (o->Dead || o == e) continue;
                // A neighbour gets half the strength for 60 per cent of the time: an amount of 0.2
                // for 4 becomes 1.1 for 2.4.
                o->VulnerabilityMult = 1 + v * 0.5;
                o->VulnerabilityTimer = dur * 0.6;
                o->ShieldDisruptTimer = dur * 0.6;
                o->ShieldDisrupted = true;
                t->DisruptChainFrom = e->Pos;
                t->DisruptChainTo = o->Pos;
                t->DisruptChainVizTimer = 0.35;
                // Takes the first live neighbour the sweep meets, not the nearest one, and stops
                // there.
                break;
            }
        }
    }
    if (t->DisruptChainVizTimer > 0) t->DisruptChainVizTimer -= dt;
}

void updateTowerFreezeRay(World& s, Tower* t, double dt) {
    retargetIfNeeded(s, t);
    if (t->Target.E == nullptr) return;
    Enemy* e = t->Target.E;
    t->Rotation = pmath::Atan2(e->Pos.Y - t->Pos.Y, e->Pos.X - t->Pos.X);
    const data::TowerDef* D = towerDef(t);
    double slow = t->SkillSlowMult * D->SlowAmount * 1.5;
    // A stronger slow that is still running keeps its amount; one that has run out is replaced
    // even by a weaker one.
    if (slow > e->SlowAmount || e->SlowTimer <= 0) e->SlowAmount = slow;
    // Renewed on each tick, so the slow ends 0.2 after the ray lets go.
    e->SlowTimer = 0.2;
    // Unlike the beam and the disruptor, this rate has no FireRate factor.
    double rate = getMusicDamageMult(s, t) * t->ARIABoostDamage * t->Damage * t->DrainMult;
    rate *= continuousRateMult(t);
    rate = executioner(t, e, rate, false);
    contResult cr = applyContinuous(s, t, e, rate, dt, true);
    // The armour flag goes in here, since nothing earlier in this tower's tick has recorded it.
    batchReport(s, t, cr.dealt, cr.armored, dt, 0.15, 17);
    if (s.towerSide.effectsShown && !s.perf.reducedQuality && s.perf.frames % 5 == 0)
        postWarpImpulse(s, e->Pos.X, e->Pos.Y, 15, 30);
}

}  // namespace hw::gameplay
