/*
 * Casts ARIA's abilities and runs what they leave behind. A cast charges its slot, then either
 * places a gate, firewall or boost zone, or changes enemies at once. updateARIAEffects later ages
 * the placed objects and lets gates and firewalls strike at intervals, finding their targets
 * through the enemy grid. Damage from both the casts and the strikes passes through two shared
 * functions that add the relic bonus and feed the trace, the running total and the damage numbers.
 * Casts that can be refused return false before any cooldown or charge is spent.
 */
#include <algorithm>
#include <cmath>

#include "internal/geom/segment.hpp"
#include "internal/scenes/gameplay/aria/aria.hpp"
#include "internal/scenes/gameplay/world/combat_effects.hpp"
#include "internal/scenes/gameplay/world/combat_trace.hpp"
#include "internal/scenes/gameplay/aria/room.hpp"
#include "internal/scenes/gameplay/host/deps.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/parts/reprise_state.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/world/sounds.hpp"
#include "internal/pmath/pmath.hpp"

namespace hw::gameplay {

namespace {

using ariaEffectsAT = data::ARIAAbilityType;

constexpr data::Color ariaCyan{0, 255, 255, 255};
constexpr data::Color ariaDamageColour{180, 100, 255, 255};

// A boss takes this share of the bursts and of the barrier damage.
constexpr double bossShare = 0.35;

void explode(World& w, geom::Vec2 at, int64_t n, data::Color c) {
    if (w.enemySide.effectsShown) postParticleBurst(w, combatVisualSide::enemies, at.X, at.Y, n, c);
}

data::Color enemyColour(const Enemy* e) { return e->Def != nullptr ? e->Def->Color : data::Color{255, 255, 255, 255}; }
bool isBoss(const Enemy* e) { return e->Def != nullptr && e->Def->IsBoss; }

// The slot must have a definition. A cooldown of 20 with a perk multiplier of 0.9 starts at 18.
void startCooldown(World& w, ARIAAbility& slot) {
    double mult = w.match.masteryPerks.CooldownMult;
    slot.Cooldown = slot.Def->Cooldown * mult;
}

void castCost(World& w, combatEvents& out, ARIAAbility& slot, int64_t sound) {
    startCooldown(w, slot);
    ++w.match.abilityUses;
    out.Sound(sound);
}

// Refused when the list holds as many as its plan allows and its storage holds.
template <class T>
bool hasRoom(const World& w, const std::vector<T>& list, int64_t planned, size_t need = 1) {
    // Until capacity is frozen the list may grow freely. Afterwards the smaller of plan and
    // storage is the limit, so an accepted push never reallocates: with 3 planned, storage for 4
    // and 3 held, one more is refused. A negative plan counts as zero.
    if (!w.capacityFrozen) return true;
    size_t room = std::min(size_t(std::max<int64_t>(0, planned)), list.capacity());
    return list.size() + need <= room;
}

// Returns a reference, so the empty answer for a null definition has to be a static string that
// outlives the call.
const std::string& variant(const data::StarUpgradeDef* d) {
    static const std::string none;
    return d != nullptr ? d->MutationID : none;
}

// Only Da Capo and Fermata carry burst damage, and the cacophony variant has none. Callers treat 0
// as no burst.
double burstFraction(const data::StarUpgradeDef* d) {
    if (d == nullptr || variant(d) == "cacophony") return 0;
    if (d->AbilityType != ariaEffectsAT::DaCapo && d->AbilityType != ariaEffectsAT::Fermata) return 0;
    return data::ARIADirectDamagePct(d);
}

// With a fraction of 0.2 and 1000 maximum HP, an ordinary enemy takes 200 and a boss 70.
double burstDamage(const Enemy* e, double f) { return f * e->MaxHP * (isBoss(e) ? bossShare : 1); }

// The larger slow wins, or a fresh one once the old has run out.
void applySlow(Enemy* e, double amount, double duration) {
    // The timer restarts even when the amount is kept: a slow of 0.5 with 0.2 seconds left, hit by
    // 0.3 for 2 seconds, stays at 0.5 for 2 seconds.
    if (amount > e->SlowAmount || e->SlowTimer <= 0) e->SlowAmount = amount;
    e->SlowTimer = duration;
}

const char* traceLabel(const data::StarUpgradeDef* d) {
    switch (d != nullptr ? d->AbilityType : ariaEffectsAT::None) {
        case ariaEffectsAT::DaCapo: return "aria:da_capo";
        case ariaEffectsAT::Dissonance: return "aria:dissonance";
        case ariaEffectsAT::Fortissimo: return "aria:fortissimo";
        case ariaEffectsAT::Reprise: return "aria:reprise";
        case ariaEffectsAT::Fermata: return "aria:fermata";
        case ariaEffectsAT::Sforzando: return "aria:sforzando";
        default: return "aria:unknown";
    }
}

void noteDamage(World& w, Enemy* e, const data::StarUpgradeDef* d, const damageResult& r) {
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // damage.
    if (!(r.Dealt > 0)) return;
    traceUnattributed(w.damageTrace, traceLabel(d), e, r.Dealt);
    w.totalDamageDealt.store(w.totalDamageDealt.load() + r.Dealt);
    accumulateDamageNumber(w, e, false, r.Armored, ariaDamageColour, r.Dealt);
}

// Removes the objects whose step answers false, keeping order and storage.
template <class T, class Step>
void ageInPlace(std::vector<T>& list, Step step) {
    // The step works on a copy, which is written back only if the object survives. keep never
    // passes i, so no unread element is overwritten: A, B, C with B finished becomes A, C.
    // Shrinking leaves the capacity alone, which hasRoom depends on.
    size_t keep = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        T o = list[i];
        if (step(o)) list[keep++] = o;
    }
    list.resize(keep);
}

}  // namespace

// Answers the damage actually dealt, or 0 for a null or dead enemy or an amount that is not
// positive. An amount of 100 with a relic bonus of 0.2 goes in as 120.
double applyARIADirectDamage(World& w, Enemy* e, const data::StarUpgradeDef* d, double amount) {
    if (e == nullptr || e->Dead || !(amount > 0)) return 0;
    damageResult r = e->TakeDamage(amount * (1 + w.ariaRelicMult), 0, 0, 0, 0, 0);
    noteDamage(w, e, d, r);
    return r.Dealt;
}

// perSecond is a rate and dt the stretch of time this hit stands for, so a caller striking at
// intervals passes its interval, not the frame time.
double applyARIADPSDamage(World& w, Enemy* e, const data::StarUpgradeDef* d, double perSecond, double dt) {
    if (e == nullptr || e->Dead || !(perSecond > 0) || !(dt > 0)) return 0;
    damageResult r = e->TakeDamageContinuous(perSecond * (1 + w.ariaRelicMult), dt, 0);
    noteDamage(w, e, d, r);
    return r.Dealt;
}

bool activateDaCapo(ariaRoom s, ARIAAbility& slot, double x, double y) {
    World& w = s.world();
    ariaState& a = s.run().aria;
    // Two gates at random route points come from the run's builds.
    if (variant(slot.Def) == "impromptu") return false;
    closestPathDir c = findClosestSpawnPathDir(w, x, y);
    // The click must fall within 40 scaled units of a route. The gate is then placed on the route
    // point found, not where the click was.
    if (c.distance > 40 * w.worldScale) return false;
    if (!hasRoom(w, a.daCapoGates, w.capacityPlan.RepriseDaCapoGates)) return false;
    castCost(w, *s.host().outlet, slot, 29);
    a.daCapoGates.push_back({c.point, c.route, slot.Def->Duration, slot.Def, 0});
    markARIAAbilityUsed(s, &slot);
    return true;
}

bool activateFirewall(ariaRoom s, ARIAAbility& slot, geom::Vec2 from, geom::Vec2 to) {
    World& w = s.world();
    ariaState& a = s.run().aria;
    if (!hasRoom(w, a.firewalls, w.capacityPlan.RepriseFirewalls)) return false;
    ++w.match.abilityUses;
    s.host().outlet->Sound(soundARIADissonance);
    bool permanent = false;
    // A charge-based slot pays with a charge in place of a cooldown, and its wall is permanent:
    // the update never runs its timer down.
    if (slot.IsChargeBased()) {
        --slot.Charges;
        permanent = true;
    } else {
        startCooldown(w, slot);
    }
    // This variant ignores the drawn slope and spans the full 1920 width at the mean height of the
    // two ends: heights 300 and 500 give 400.
    if (variant(slot.Def) == "noise") {
        double m = (from.Y + to.Y) / 2;
        from = {0, m}, to = {1920, m};
    }
    a.firewalls.push_back({from, to, slot.Def->Duration, slot.Def, 0, permanent, 0, false});
    markARIAAbilityUsed(s, &slot);
    return true;
}

bool activateSignalBoost(ariaRoom s, ARIAAbility& slot, double x, double y) {
    World& w = s.world();
    ariaState& a = s.run().aria;
    if (!hasRoom(w, w.ariaBoostZones, w.capacityPlan.RepriseBoostZones)) return false;
    castCost(w, *s.host().outlet, slot, 31);
    ARIABoostZone z{{x, y}, slot.Def->Duration, slot.Def, 0, false};
    const std::string& v = variant(slot.Def);
    if (v == "standing_ovation") z.ChainLightning = true;
    // The count is read before it is raised, so the first three casts give 1.2, 1.3 and 1.4.
    if (v == "dynamics") z.BuffDamageOverride = 1.2 + 0.1 * double(a.dynamicsCastCount++);
    w.ariaBoostZones.push_back(z);
    markARIAAbilityUsed(s, &slot);
    return true;
}

void activateEMPBurst(ariaRoom s, ARIAAbility& slot) {
    World& w = s.world();
    ariaState& a = s.run().aria;
    const data::StarUpgradeDef* d = slot.Def;
    castCost(w, *s.host().outlet, slot, 32);
    const std::string& v = variant(d);
    // On a draw of 1 the damage buff starts, living enemies speed up and the stun is skipped. On 0
    // the cast falls through to the ordinary stun, without burst damage because burstFraction
    // answers 0 here.
    if (v == "cacophony") {
        // One draw per cast from the simulation generator: part of the replay's order.
        if (w.simRNG.Intn(2) == 1) {
            rogueState& rogue = s.modes().rogue;
            rogue.cacophonyDmgBuff = 2;
            rogue.cacophonyTimer = d->Duration;
            // Stored as the excess over 1: a definition value of 1.3 gives a speed buff of 0.3.
            for (Enemy* e : w.enemies)
                if (!e->Dead) e->CacophonySpeedBuff = d->Damage - 1;
            a.empFlashTimer = 0.3;
            return;
        }
    }
    const double f = burstFraction(d);
    for (Enemy* e : w.enemies) {
        if (e->Dead) continue;
        // This variant damages and executes but neither stuns nor disables shields. With a
        // threshold of 0.15, an enemy of 1000 maximum HP dies at 150 or below. Bosses get a
        // threshold of 0, so they fall only when their HP is gone.
        if (v == "fortissimo_strike") {
            applyARIADirectDamage(w, e, d, burstDamage(e, f));
            double t = isBoss(e) ? 0 : d->BonusDmgPct;
            if (e->HP <= 0 || (t > 0 && e->HP <= t * e->MaxHP)) {
                e->HP = 0;
                e->Dead = true;
                explode(w, e->Pos, 10, enemyColour(e));
            }
            continue;
        }
        // The slow already present is saved before it is overwritten, since the later ramp builds
        // on it. The timer starts at 0.01 because updateARIAEffects takes only a positive value as
        // running.
        if (v == "rallentando") {
            e->RallentandoSlowBase = e->SlowAmount;
            e->RallentandoTimer = 0.01;
            e->SlowAmount = d->SlowAmount;
            e->SlowTimer = 1;
        } else {
            e->StunTimer = d->StunDur;
            if (v == "sustained") e->RootedDmgAmp = d->BonusDmgPct;
            // The amplification outlasts the stun by the definition's duration: a stun of 2 and a
            // duration of 3 give 5 seconds.
            if (v == "syncopation") {
                e->SyncopationAmp = d->BonusDmgPct;
                e->SyncopationTimer = d->StunDur + d->Duration;
            }
        }
        if (f > 0) {
            applyARIADirectDamage(w, e, d, burstDamage(e, f));
            if (e->Dead) explode(w, e->Pos, 8, enemyColour(e));
        }
        if (d->ShieldOff > 0) e->ShieldDisableTimer = d->ShieldOff;
    }
    a.empFlashTimer = 0.3;
    a.empStunDuration = d->StunDur;
    markARIAAbilityUsed(s, &slot);
}

// Needs a non-null enemy and a slot with a definition, as both are used directly. A new mark
// overwrites the values of an earlier one.
void activateTraceRoute(ariaRoom s, ARIAAbility& slot, Enemy* e) {
    World& w = s.world();
    const data::StarUpgradeDef* d = slot.Def;
    castCost(w, *s.host().outlet, slot, 33);
    e->ARIAMarkedMult = d->BonusDmgPct;
    e->ARIAMarkedTimer = d->Duration;
    e->ARIAMarkedIgnoreArmor = d->IgnoreArmor;
    // The co-op mark: it counts only while the co-op run is active.
    s.shellSteps().coopSetupMark(*e, s.modes().mp.activePlayerID, d->BonusDmgPct, d->Duration);
    const std::string& v = variant(d);
    if (v == "spotlight") e->SpotlightExplosion = true, e->SpotlightDmgPct = 0.4;
    if (v == "crescendo_mark") e->CrescendoMark = true;
    markARIAAbilityUsed(s, &slot);
}

void applyDaCapoGate(World& w, const ARIADaCapoGate& g) {
    if (!w.enemyGrid) return;
    const double r = 25 * w.worldScale;
    const data::StarUpgradeDef* d = g.Def;
    const double f = burstFraction(d);
    // The grid answers with indices into the enemy list, so each is checked against the list's
    // present size before use.
    for (int idx : w.enemyGrid->QueryRadius(w.queryResults, g.Pos.X, g.Pos.Y, r)) {
        if (idx < 0 || size_t(idx) >= w.enemies.size()) continue;
        Enemy* e = w.enemies[size_t(idx)];
        if (e->Dead || e->DaCapoImmune > 0 || e->Def == nullptr || e->Def->IsFlying || e->Def->IsBoss) continue;
        double dx = e->Pos.X - g.Pos.X, dy = e->Pos.Y - g.Pos.Y;
        // The exact circle test, on squares to avoid a root. With a radius of 25, an offset of 20
        // and 20 gives 800 against 625 and is skipped.
        if (dx * dx + dy * dy > r * r) continue;
        // An enemy without a usable route stays where it is, yet still receives the immunity, slow
        // and damage below.
        if (e->PathID >= 0 && size_t(e->PathID) < w.paths.size() && !w.paths[size_t(e->PathID)].empty()) {
            e->PathIndex = 0;
            e->PathProgress = 0;
            e->Pos = w.paths[size_t(e->PathID)].front();
        }
        // While this is positive the gate passes the enemy over, so the next check cannot send it
        // back again.
        e->DaCapoImmune = 10;
        e->DaCapoFlash = 0.6;
        if (d != nullptr) {
            // The loop variant adds its slow to the present one, up to 0.9: 0.7 and 0.3 give 0.9.
            // Other variants keep the larger.
            if (variant(d) == "loop") {
                e->SlowAmount = std::min(0.9, e->SlowAmount + d->SlowAmount);
                e->SlowTimer = 5;
            } else if (d->SlowAmount > 0 && d->SlowDur > 0) {
                applySlow(e, d->SlowAmount, d->SlowDur);
            }
        }
        if (f > 0) {
            applyARIADirectDamage(w, e, d, burstDamage(e, f));
            // The enemy has already been moved, so this burst appears at the start of its route,
            // while the cyan one below marks the gate.
            if (e->Dead) explode(w, e->Pos, 8, enemyColour(e));
        }
        explode(w, g.Pos, 6, ariaCyan);
    }
}

void applyFirewallDamage(World& w, const ARIAFirewall& fw) {
    const std::string& v = variant(fw.Def);
    if (v == "noise" && fw.Flickering) return;
    if (!w.enemyGrid || fw.Def == nullptr) return;
    const data::StarUpgradeDef* d = fw.Def;
    geom::Vec2 mid{(fw.Start.X + fw.End.X) / 2, (fw.Start.Y + fw.End.Y) / 2};
    double half = pmath::Hypot(fw.End.X - fw.Start.X, fw.End.Y - fw.Start.Y) / 2;
    // A circle round the wall's midpoint gathers candidates; the distance to the segment decides
    // afterwards. At world scale 1 a wall 400 long is searched with radius 230, which covers both
    // ends and the widest reach of 20.
    std::vector<int>& hits = w.enemyGrid->QueryRadius(w.queryResults, mid.X, mid.Y, half + 30 * w.worldScale);
    if (v == "diminuendo") {
        for (int idx : hits) {
            if (idx < 0 || size_t(idx) >= w.enemies.size()) continue;
            Enemy* e = w.enemies[size_t(idx)];
            if (e->Dead || geom::DistToSegment(e->Pos, fw.Start, fw.End) > 20) continue;
            applySlow(e, d->SlowAmount, d->SlowDur);
        }
        return;
    }
    const bool staccato = v == "staccato_barrier";
    // The interval has to match the DamageTick threshold in updateARIAEffects, or the damage per
    // second changes. At 40 per second an ordinary strike stands for 10 damage, and a noise wall,
    // at three times the rate, for 30.
    const double reach = staccato ? 12 : 20, factor = v == "noise" ? 3 : 1, interval = staccato ? 0.1 : 0.25;
    const double frac = d->AbilityType == ariaEffectsAT::Dissonance ? data::ARIAFirewallDamagePctPerSecond(d) : 0;
    const double burn = data::ARIABurnDamagePctPerSecond(d);
    for (int idx : hits) {
        if (idx < 0 || size_t(idx) >= w.enemies.size()) continue;
        Enemy* e = w.enemies[size_t(idx)];
        if (e->Dead || geom::DistToSegment(e->Pos, fw.Start, fw.End) > reach) continue;
        double dps = frac * e->MaxHP * (isBoss(e) ? bossShare : 1);
        applyARIADPSDamage(w, e, d, factor * dps, interval);
        if (e->Dead) {
            explode(w, e->Pos, 8, enemyColour(e));
            continue;
        }
        if (d->SlowAmount > 0 && d->SlowDur > 0) applySlow(e, d->SlowAmount, d->SlowDur);
        if (burn > 0 && d->BurnDur > 0) {
            // Standing in the wall keeps the stronger burn and the longer timer and adds one stack
            // per strike, up to five. The source is cleared because no tower lit this burn.
            e->BurnDamage = std::max(e->BurnDamage, burn * e->MaxHP);
            e->BurnTimer = std::max(e->BurnTimer, d->BurnDur);
            if (e->BurnStacks < 5) ++e->BurnStacks;
            e->BurnSourceTower = nullptr;
        }
    }
}

// Slots 0 to 3 are the abilities and 4 is Reprise; other indices are ignored.
void ariaCooldownFXState::updateSlot(int i, bool active, double cooldown, double maximum, double dt) {
    if (i < 0 || i > 4) return;
    const size_t k = size_t(i);
    if (tickPulse[k] > 0) tickPulse[k] = std::max(0.0, tickPulse[k] - dt);
    if (readyFlash[k] > 0) readyFlash[k] = std::max(0.0, readyFlash[k] - dt);
    if (active && maximum > 0 && cooldown > 0) {
        // Seconds are rounded up, so 2.3 counts as 3 and the pulse fires when the count reaches 2.
        // The first update of a cooldown pulses too.
        int64_t sec = std::max<int64_t>(1, int64_t(std::ceil(cooldown)));
        if (!wasActive[k] || sec != lastSecond[k]) tickPulse[k] = 0.2;
        wasActive[k] = true;
        lastSecond[k] = sec;
        return;
    }
    // Flashes only when a running countdown has ended on a slot that is still active. A slot
    // emptied midway just has its memory cleared.
    if (active && wasActive[k]) readyFlash[k] = 0.42;
    wasActive[k] = false;
    lastSecond[k] = 0;
}

void updateARIACooldownFX(ariaRoom s, double dt) {
    ariaState& a = s.run().aria;
    for (int i = 0; i < 4; ++i) {
        const ARIAAbility& ab = a.abilities[size_t(i)];
        bool active = ab.Type != ariaEffectsAT::None && ab.Def != nullptr && !ab.IsChargeBased();
        a.cooldownFX.updateSlot(i, active, ab.Cooldown, active ? ab.Def->Cooldown : 0, dt);
    }
    if (const RepriseState* r = s.repriseView().repriseState; r != nullptr && !r->Hidden)
        a.cooldownFX.updateSlot(4, true, r->Cooldown, r->MaxCooldown, dt);
    else
        a.cooldownFX.updateSlot(4, false, 0, 0, dt);
}

void updateARIAEffects(ariaRoom s, double dt) {
    World& w = s.world();
    w.traceStep("updateARIAEffects");
    ariaState& a = s.run().aria;
    auto age = [dt](std::array<ARIAAbility, 4>& slots) {
        for (ARIAAbility& ab : slots)
            if (ab.Cooldown > 0) ab.Cooldown = std::max(0.0, ab.Cooldown - dt);
    };
    // The working slots are the acting seat's; the other seat cools down too.
    age(a.abilities);
    multiplayerState& mp = s.modes().mp;
    if ((w.gameMode == ModeCoop || w.gameMode == ModeVersus) && mp.seatsReady) {
        const int64_t acting = mp.activePlayerID;
        for (int64_t seat = 0; seat < 2; ++seat) {
            // The other seat's slots age in its own store. The acting seat's store is instead
            // overwritten with the working slots, already aged above, so no seat cools down twice
            // in one step.
            if (seat != acting) age(mp.players[size_t(seat)].AriaAbilities);
        }
        if (acting >= 0 && acting <= 1) mp.players[size_t(acting)].AriaAbilities = a.abilities;
    }
    s.ageFermata(dt);
    ageInPlace(a.daCapoGates, [&](ARIADaCapoGate& g) {
        g.Timer -= dt;
        // Expiry is tested before the strike, so a gate does nothing in the update that ends it.
        if (g.Timer <= 0) return false;
        g.CheckTick += dt;
        if (g.CheckTick >= 0.25) {
            // The overshoot is dropped and there is at most one strike per update: with a dt of
            // 0.1 the gate strikes every third update.
            g.CheckTick = 0;
            applyDaCapoGate(w, g);
        }
        return true;
    });
    ageInPlace(a.firewalls, [&](ARIAFirewall& f) {
        if (!f.Permanent) {
            f.Timer -= dt;
            if (f.Timer <= 0) return false;
        }
        if (variant(f.Def) == "noise") {
            f.FlickerTimer += dt;
            // A noise wall begins harmful, then switches between off and on every 0.8 seconds;
            // applyFirewallDamage skips it while Flickering is set.
            if (f.FlickerTimer >= 0.8) f.FlickerTimer = 0, f.Flickering = !f.Flickering;
        }
        f.DamageTick += dt;
        if (f.DamageTick >= (variant(f.Def) == "staccato_barrier" ? 0.1 : 0.25)) {
            f.DamageTick = 0;
            applyFirewallDamage(w, f);
        }
        return true;
    });
    ageInPlace(w.ariaBoostZones, [&](ARIABoostZone& z) {
        z.Timer -= dt;
        return z.Timer > 0;
    });
    if (w.gameMode == ModeRoguelike) {
        rogueState& rogue = s.modes().rogue;
        for (Enemy* e : w.enemies) {
            if (e->Dead || !(e->RallentandoTimer > 0)) continue;
            // This timer counts upwards through three phases. Up to 6 seconds the slow grows from
            // the saved base by 0.15 per second, so a base of 0 gives 0.6 after 4 seconds, capped
            // at 0.9. Up to 11 seconds the slow is lifted and the enemy carries a damage
            // amplification of 0.15. After that both the timer and the amplification are cleared.
            e->RallentandoTimer += dt;
            if (e->RallentandoTimer <= 6) {
                e->SlowAmount = std::min(0.9, e->RallentandoSlowBase + 0.15 * e->RallentandoTimer);
                e->SlowTimer = 1;
            } else if (e->RallentandoTimer <= 11) {
                e->SlowAmount = 0, e->SlowTimer = 0, e->RallentandoDmgAmp = 0.15;
            } else {
                e->RallentandoTimer = 0, e->RallentandoDmgAmp = 0;
            }
        }
        if (rogue.cacophonyTimer > 0) {
            rogue.cacophonyTimer -= dt;
            if (rogue.cacophonyTimer <= 0) {
                rogue.cacophonyDmgBuff = rogue.cacophonyTimer = 0;
                // The speed buff has no timer of its own on the enemy, so it is taken off here
                // when the shared one runs out.
                for (Enemy* e : w.enemies) e->CacophonySpeedBuff = 0;
            }
        }
    }
    // The after-use hint lasts four seconds of simulation time.
    s.ageHint(dt);
}

}  // namespace hw::gameplay
