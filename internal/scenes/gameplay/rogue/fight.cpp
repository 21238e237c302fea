/*
 * Applies a roguelike run's relics, anomalies, contract and tower mutations to a fight in
 * progress. The run's configuration is looked up afresh on each use and reads as null outside
 * roguelike mode, so the entry points then do nothing or return a neutral value. rogueSetUpFight
 * has to run before the rest: it clears the counters and timers in rogueState, copies the
 * configured charges and bonuses in, and installs the hooks that the world holds. After that,
 * wave, kill, sale and life-loss events write to rogueState, rogueUpdateRelicTimers runs its
 * clocks down, and rogueDamageModifier turns what is stored there into one damage factor.
 */
#include "internal/scenes/gameplay/rogue/fight.hpp"
#include "internal/scenes/gameplay/parts/aria_state.hpp"
#include "internal/scenes/gameplay/rogue/run_hooks.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <memory>
#include <string>

#include "internal/rogue/encounter/encounter_config.hpp"
#include "internal/scenes/gameplay/enemies/enemy_util.hpp"
#include "internal/scenes/gameplay/parts/host_services.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/parts/shell_state.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/towers/synergy.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/world/combat_effects.hpp"
#include "internal/scenes/gameplay/world/combat_trace.hpp"
#include "internal/scenes/gameplay/world/damage_numbers.hpp"
#include "internal/scenes/gameplay/world/geometry.hpp"
#include "internal/scenes/gameplay/world/sounds.hpp"

namespace hw::gameplay {

namespace {

constexpr data::Color amber{255, 190, 60, 255};
constexpr data::Color rogueFightCyan{0, 255, 255, 255};
constexpr data::Color pink{255, 100, 200, 255};
constexpr data::Color orange{255, 150, 0, 255};
constexpr data::Color magenta{255, 0, 255, 255};

// Null covers both a game mode other than roguelike and a roguelike mode without a configuration,
// so one test serves for both. The mode state keeps ownership, and callers just borrow the
// pointer.
const rogue::RogueEncounterConfig* cfgOf(const rogueEncounterRoomView& room) {
    const auto& c = room.modes().rogue.encounterCfg;
    return room.world().gameMode == ModeRoguelike ? c.get() : nullptr;
}

// Points into the optional held by the configuration, so the result must not outlive it. Null
// means that no relic effect applies, although anomalies, contract and mutations may still be in
// force.
const rogue::RelicMods* relicsOf(const rogueEncounterRoomView& room) {
    const rogue::RogueEncounterConfig* c = cfgOf(room);
    return c != nullptr && c->RelicMods ? &*c->RelicMods : nullptr;
}

// The first anomaly of that identifier; later ones are ignored.
std::optional<double> anomaly(const rogueEncounterRoomView& room, std::string_view id) {
    const rogue::RogueEncounterConfig* c = cfgOf(room);
    if (c == nullptr) return std::nullopt;
    // Presence and strength are separate answers: an anomaly with intensity 0 still returns a
    // value, and callers that test the optional treat it as active.
    for (const rogue::AnomalyInstance& a : c->Anomalies)
        if (a.ID == id) return a.Intensity;
    return std::nullopt;
}

// A run holds at most one contract, so this is a single comparison of identifiers instead of a
// search.
std::optional<double> contract(const rogueEncounterRoomView& room, std::string_view id) {
    const rogue::RogueEncounterConfig* c = cfgOf(room);
    if (c == nullptr || !c->Contract || c->Contract->ID != id) return std::nullopt;
    return c->Contract->Intensity;
}

// Requiring a definition as well lets code behind this test read Def without a check of its own.
// Null is accepted, so results of rogueCandidate can be passed straight in.
bool live(const Enemy* e) { return e != nullptr && !e->Dead && e->Def != nullptr; }

// An expensive spawn counts as elite just like a boss: cost 8 qualifies, 7 does not. The enemy
// itself must not be null.
bool isElite(const Enemy* e) { return e->Def != nullptr && (e->Def->IsBoss || e->Def->SpawnCost >= 8); }

// Damage from relics has no tower behind it, so it is traced under a label instead. The return
// value is what TakeDamage reports as dealt, not the amount asked for.
double relicHit(World& w, Enemy* e, double amount, std::string_view label, double piercing = 0) {
    const damageResult r = e->TakeDamage(amount, 0, 0, 0, 0, piercing);
    traceUnattributed(w.damageTrace, label, e, r.Dealt);
    return r.Dealt;
}

void burst(World& w, geom::Vec2 at, int64_t n, data::Color c) { enemyside::explode(w, at, n, c); }

void playSound(rogueEncounterRoom& room, int64_t sound) {
    if (room.host().audio != nullptr) room.host().audio->PlaySound(sound);
}

// Damages the other live enemies within 180 scaled units by 40% of the victim's maximum health,
// but by at least 10. A victim with 500 maximum health echoes for 200, one with 20 for 10 instead
// of 8.
void fireEchoOnKill(rogueEncounterRoom& room, const rogue::RelicMods& m, Enemy* victim) {
    // Leaving before the draw matters: without the relic no random number is consumed, so the
    // sequence seen by other users of the generator is unchanged.
    if (!(m.EchoOnKillChance > 0)) return;
    World& w = room.world();
    if (!(w.randFloat() < m.EchoOnKillChance)) return;
    const double r = 180 * w.worldScale;
    const double amount = std::max(10.0, 0.4 * victim->MaxHP);
    for (Enemy* o : w.enemies)
        if (o != victim && live(o) && dist2(o->Pos, victim->Pos) <= r * r) relicHit(w, o, amount, "rogue:echo_on_kill");
    burst(w, victim->Pos, 12, magenta);
}

// Hands the victim's remaining poison time and its damage to at most three neighbours. Enemies
// that are already poisoned are passed over and do not use up one of the three places.
void spreadPoison(rogueEncounterRoom& room, Enemy* victim) {
    if (!(victim->PoisonTimer > 0)) return;
    World& w = room.world();
    const double r = 100 * w.worldScale;
    int64_t infected = 0;
    for (int idx : rogueQuery(room, victim->Pos, r)) {
        Enemy* o = rogueCandidate(w, idx);
        if (idx < 0 || size_t(idx) >= w.enemies.size()) break;
        // The distance is measured again here, so the reach is exactly r however coarsely the grid
        // picks its candidates.
        if (o == victim || !live(o) || o->PoisonTimer > 0 || dist2(o->Pos, victim->Pos) > r * r) continue;
        o->PoisonTimer = victim->PoisonTimer;
        o->PoisonDamage = victim->PoisonDamage;
        if (++infected >= 3) break;
    }
}

// Fires once per fight, on the first kill that brings the encounter total to the threshold. A
// threshold below 1 switches it off.
void maybeFireSupernova(rogueEncounterRoom& room, const rogue::RelicMods& m) {
    rogueState& r = room.modes().rogue;
    if (m.SupernovaKillThreshold < 1 || r.supernovaFired || r.encounterKills < m.SupernovaKillThreshold) return;
    // Set before the hits are dealt, so that a kill made by the blast cannot start a second one if
    // it leads back here.
    r.supernovaFired = true;
    for (Enemy* o : room.world().enemies) {
        if (!live(o) || o->HP > 0.25 * o->MaxHP) continue;
        // With the shield gone and full piercing, the hit is sized far beyond what is left: an
        // enemy at 100 of 400 health is struck for 801.
        o->Shield = 0;
        relicHit(room.world(), o, 2 * o->MaxHP + 1, "rogue:supernova", 1);
    }
}

// Counts kills and strikes every other live enemy when the interval is reached. With an interval
// of 5, four kills merely count and the fifth fires and starts again from zero.
void cascade(rogueEncounterRoom& room, const rogue::RelicMods& m, Enemy* victim) {
    rogueState& r = room.modes().rogue;
    if (m.RecursiveCascadeInterval <= 0) return;
    if (++r.recursiveCascadeCounter < m.RecursiveCascadeInterval) return;
    r.recursiveCascadeCounter = 0;
    // A relic that sets no percentage gets 12% of each target's own maximum health, so big enemies
    // lose more; the hit is at least 1.
    const double p = m.RecursiveCascadePercent > 0 ? m.RecursiveCascadePercent : 0.12;
    World& w = room.world();
    geom::Vec2 sum;
    int64_t hit = 0;
    for (Enemy* o : w.enemies) {
        if (o == victim || !live(o)) continue;
        relicHit(w, o, std::max(1.0, o->MaxHP * p), "rogue:recursive_cascade");
        sum = sum.Add(o->Pos);
        ++hit;
    }
    // The burst appears at the average position of the enemies struck. The test also keeps the
    // division away from a count of zero.
    if (hit > 0) burst(w, {sum.X / double(hit), sum.Y / double(hit)}, 32, magenta);
}

// The tower that dealt the victim the most; the record keeps the order the
// hits came in, so the first of equal totals wins.
Tower* topDamageTower(const Enemy* e) {
    if (e->DamageSources == nullptr) return nullptr;
    const towerStatsSource* best = nullptr;
    double most = 0;
    for (const auto& [src, dealt] : *e->DamageSources) {
        // Testing for a null best first lets the opening entry win even when its total is 0, and
        // the strict comparison keeps the earlier one on a tie.
        if (best == nullptr || dealt > most) best = src, most = dealt;
    }
    // The result is null both when nothing was recorded and when the winning source has no live
    // tower, so the caller has to test it.
    return best != nullptr ? best->live : nullptr;
}

// Runs two clocks side by side: how long the present mutation lasts and how long until the next
// roll. With an interval of 15 there are 10 seconds of bonus and then about 5 without.
void updateMutationShift(rogueEncounterRoom& room, const rogue::RelicMods& m, double dt) {
    rogueState& r = room.modes().rogue;
    if (!(m.RandomMutationInterval > 0)) {
        r.randomMutationDmgMult = 1;
        return;
    }
    // The old bonus must expire before the new roll. In the reverse order, a tick that does both
    // could wipe out the multiplier it had just chosen.
    if (r.randomMutationActiveFor > 0) {
        r.randomMutationActiveFor -= dt;
        if (!(r.randomMutationActiveFor > 0)) r.randomMutationDmgMult = 1;
    }
    r.randomMutationTimer -= dt;
    if (r.randomMutationTimer > 0) return;
    const double roll = room.world().randFloat();
    std::string_view text;
    // Each quarter of the roll picks a different size for the one damage multiplier that
    // rogueDamageModifier reads.
    if (roll < 0.25) {
        r.randomMutationDmgMult = 1.6, text = "MUTATION: BURST +60%";
    } else if (roll < 0.5) {
        r.randomMutationDmgMult = 1.4, text = "MUTATION: PIERCE +40%";
    } else if (roll < 0.75) {
        r.randomMutationDmgMult = 1.35, text = "MUTATION: SNIPER +35%";
    } else {
        r.randomMutationDmgMult = 1.3, text = "MUTATION: LEECH +30%";
    }
    r.randomMutationActiveFor = 10;
    // The timer is set, not added to, so any overshoot of a long tick is dropped and one call
    // rolls at most once.
    r.randomMutationTimer = m.RandomMutationInterval;
    spawnRogueAnomalyText(room, text, pink);
    playSound(room, soundDisruptorFire);
}

// Performs one of four equally likely effects every 10 seconds. Without the relic it also clears
// the buff, so no multiplier lingers.
void updateCacophonyDrive(rogueEncounterRoom& room, const rogue::RelicMods& m, double dt) {
    rogueState& r = room.modes().rogue;
    if (!m.CacophonyDrive) {
        r.driveBuffMult = 1;
        r.driveBuffFor = 0;
        return;
    }
    if (r.driveBuffFor > 0) {
        r.driveBuffFor -= dt;
        if (!(r.driveBuffFor > 0)) r.driveBuffMult = 1;
    }
    r.driveTimer -= dt;
    if (r.driveTimer > 0) return;
    r.driveTimer = 10;
    World& w = room.world();
    std::string_view text;
    // The draw comes from the simulation's own generator, so the outcome belongs to the simulated
    // sequence and adding or removing a draw shifts what follows.
    switch (w.simRNG.Intn(4)) {
        case 0:
            text = "DRIVE: PURGE";
            // Finishes off enemies at or below 15% health: at 30 of 200 an enemy qualifies and is
            // hit for 31, one more than it has left.
            for (Enemy* o : w.enemies)
                if (live(o) && o->MaxHP > 0 && o->HP <= 0.15 * o->MaxHP)
                    relicHit(w, o, o->HP + 1, "rogue:cacophony_purge");
            break;
        case 1:
            text = "DRIVE: WINDFALL +25";
            w.currency += 25;
            break;
        case 2:
            text = "DRIVE: OVERDRIVE +60%";
            // The overdrive lasts 3 of the 10 seconds, so it has run out before the next effect is
            // drawn.
            r.driveBuffMult = 1.6;
            r.driveBuffFor = 3;
            break;
        default:
            text = "DRIVE: STASIS";
            for (Enemy* o : w.enemies) {
                if (!live(o)) continue;
                // Taking the larger value keeps a stronger or longer slow that is already on the
                // enemy.
                o->SlowAmount = std::max(o->SlowAmount, 0.3);
                o->SlowTimer = std::max(o->SlowTimer, 3.0);
            }
            break;
    }
    spawnRogueAnomalyText(room, text, pink);
    playSound(room, soundDisruptorFire);
}

// Marks the last survivor of a wave as the apex target, for 3 seconds and at most once a wave. The
// bounty itself is paid in rogueOnEnemyKilled.
void updateApex(rogueEncounterRoom& room) {
    rogueState& r = room.modes().rogue;
    World& w = room.world();
    if (r.apexTimer > 0 || r.apexFiredThisWave || r.apexTarget.E != nullptr) return;
    // Every group of the wave has spawned.
    if (room.waves().waveMgr.activeCount > 0) return;
    Enemy* last = nullptr;
    for (Enemy* o : w.enemies) {
        if (!live(o)) continue;
        // A second live enemy means there is no last one yet. Nothing has been changed at this
        // point, so a later tick simply tries again.
        if (last != nullptr) return;
        last = o;
    }
    if (last == nullptr) return;
    // The generation is stored beside the pointer so that the bounty cannot go to a different
    // enemy that later occupies the same object.
    r.apexTarget = {last, last->Generation};
    r.apexTimer = 3;
    r.apexFiredThisWave = true;
    last->MarkedMult = std::max(last->MarkedMult, 1.3);
    last->MarkedTimer = std::max(last->MarkedTimer, 3.0);
}

// Lifts each tower's damage, range and fire rate to at least 90% of the best value on the field,
// each stat judged separately. It runs at wave start, so a tower built during a wave waits for the
// next one.
void applyOmegaProtocol(rogueEncounterRoom& room, const rogue::RelicMods& m) {
    World& w = room.world();
    auto reset = [&](Tower* t) {
        t->OmegaDamageMult = t->OmegaRangeMult = t->OmegaFireRateMult = 1;
        recalculateStats(*t, w.worldScale);
    };
    if (!m.OmegaProtocolEnabled) {
        // With the relic off, towers whose factors are already 1 are skipped, which saves a
        // needless recalculation.
        for (Tower* t : w.towers)
            if (t != nullptr && (t->OmegaDamageMult != 1 || t->OmegaRangeMult != 1 || t->OmegaFireRateMult != 1))
                reset(t);
        return;
    }
    double maxD = 0, maxR = 0, maxF = 0;
    for (Tower* t : w.towers) {
        if (t == nullptr) continue;
        // Maxima must be taken from stats without earlier factors, or the lift from the last wave
        // would feed into this one and grow from wave to wave.
        reset(t);
        maxD = std::max(maxD, t->Damage), maxR = std::max(maxR, t->Range), maxF = std::max(maxF, t->FireRate);
    }
    if (maxD <= 0 && maxR <= 0 && maxF <= 0) return;
    auto lift = [](double stat, double most, double& factor) {
        // With a best damage of 100, a tower at 20 gets 90 / 20 = 4.5, while one at 95 keeps
        // factor 1. A stat of 0 is left alone, which also avoids dividing by it.
        if (stat > 0 && stat < 0.9 * most) factor = 0.9 * most / stat;
    };
    for (Tower* t : w.towers) {
        if (t == nullptr) continue;
        lift(t->Damage, maxD, t->OmegaDamageMult);
        lift(t->Range, maxR, t->OmegaRangeMult);
        lift(t->FireRate, maxF, t->OmegaFireRateMult);
        recalculateStats(*t, w.worldScale);
    }
    room.modes().rogue.omegaApplied = true;
}

// A wave counts as running until its clear has been handled and no enemy is left alive, so
// stragglers keep it open after spawning ends.
bool waveRunning(const rogueEncounterRoomView& room) {
    const waveManager& m = room.waves().waveMgr;
    if (m.isActive || m.activeCount > 0 || m.pendingWaveClear) return true;
    for (const Enemy* e : room.world().enemies)
        if (e != nullptr && !e->Dead) return true;
    return false;
}

}  // namespace

double rogueRunHooks::DamageModifier(const Enemy* e) { return rogueDamageModifier(room, e); }
std::pair<bool, double> rogueRunHooks::FirstHitEffects(Tower* t, Enemy* e, bool crit, double damage) {
    // The critical multiplier is read from the tower, so without one the shot goes back unchanged.
    if (t == nullptr) return {crit, damage};
    return rogueFirstHitEffects(room, t->CritMultiplier, e, crit, damage);
}
std::pair<bool, double> rogueRunHooks::ProjectileFirstHitEffects(double critMultiplier, Enemy* e, bool crit,
                                                                 double damage) {
    return rogueFirstHitEffects(room, critMultiplier, e, crit, damage);
}
void rogueRunHooks::PostDamageEffects(Enemy* e, double dealt) {
    if (e == nullptr || !(dealt > 0)) return;
    rogueTriggerTether(room, e, dealt);
    // The splash still happens when the blow killed the enemy, whereas the tether above needs a
    // target that is alive and slowed.
    rogueDimensionalLockSplash(room, e, dealt);
    // Any hit on a slowed enemy poisons it under the relic, not only the ice storm's pulse.
    if (!e->Dead && e->SlowTimer > 0 && PoisonOnSlow()) {
        // Raises the poison to at least 10 damage and 3 seconds; anything stronger or longer stays
        // as it is.
        e->PoisonDamage = std::max(e->PoisonDamage, 10.0);
        e->PoisonTimer = std::max(e->PoisonTimer, 3.0);
    }
}
bool rogueRunHooks::PoisonOnSlow() {
    const rogue::RelicMods* m = relicsOf(room);
    return m != nullptr && m->PoisonOnSlow;
}
double rogueRunHooks::MirrorShot() {
    const rogue::RelicMods* m = relicsOf(room);
    return m != nullptr ? m->MirrorShot : 0;
}
bool rogueRunHooks::QuicksilverArrayEnabled() {
    const rogue::RelicMods* m = relicsOf(room);
    return m != nullptr && m->QuicksilverArrayEnabled;
}
void rogueRunHooks::TowerPlaced(Tower* t) { rogueOnTowerPlaced(room, t); }
// Zero stands for no relic and is not a factor to multiply by. rogueDamageModifier uses the same
// figure only when it is above 1.
double rogueRunHooks::CryoLockDamageMult() const {
    const rogue::RelicMods* m = relicsOf(room);
    return m != nullptr ? m->CryoLockDamageMult : 0;
}
void rogueRunHooks::LifeLost() { rogueOnLifeLost(room); }

// The result lives in one scratch vector shared by all queries, so a second query overwrites the
// first while its reference is still held. Without a grid the list is empty and the effects built
// on it reach nobody.
const std::vector<int>& rogueQuery(rogueEncounterRoom& room, geom::Vec2 at, double r) {
    World& w = room.world();
    std::vector<int>& out = room.modes().rogue.queryScratch;
    out.clear();
    if (w.enemyGrid) w.enemyGrid->QueryRadius(out, at.X, at.Y, r);
    return out;
}

Enemy* rogueCandidate(const World& w, int idx) {
    if (idx < 0 || size_t(idx) >= w.enemies.size()) return nullptr;
    return w.enemies[size_t(idx)];
}

// Null is returned outside a roguelike fight and also when the installed hooks are of another
// type, so callers must test for it.
rogueRunHooks* rogueRunHooksOf(rogueEncounterRoom room) {
    if (cfgOf(room) == nullptr) return nullptr;
    return dynamic_cast<rogueRunHooks*>(room.world().runHooks());
}

// Clears everything first and only then asks whether this is a roguelike fight. That order removes
// hooks, sale terms and bonuses left by an earlier run even when the new fight uses none of them.
void rogueSetUpFight(rogueEncounterRoom room) {
    World& w = room.world();
    rogueState& r = room.modes().rogue;
    towerSaleTerms& sale = w.towerSide.sale;
    sale.relicRefund = 0;
    sale.salvageTariff = false;
    sale.salvageTariffIntensity = 0;
    w.withdrawRunHooks();
    w.towerSide.groundFireMult = 0;
    r.groundFireMult = r.armorPierceBonus = r.bonusCritChance = 0;
    r.fortifiedCharges = r.emergencyShieldCharges = r.waveIntelRange = r.secondWindLives = 0;
    r.secondWindAvailable = false;
    r.killsSinceHeal = r.momentumStacks = r.waveShieldsLeft = r.encounterKills = r.waveKillsSincePrev = 0;
    r.comboCount = r.wavesCleared = r.wavesClearedForAria = r.recursiveCascadeCounter = 0;
    // A value beyond the one-second combo window makes the first kill start a combo at 1 instead
    // of continuing one.
    r.comboResetTimer = 2;
    r.waveStartElapsed = r.eliteRageTimer = r.lifeLossBuffTimer = 0;
    r.alphaStrikeTimer = r.stasisFreezeTimer = r.stasisFreezeActive = r.extraProjectileTimer = 0;
    r.supernovaFired = r.apexFiredThisWave = r.omegaApplied = false;
    r.sellAuras.clear();
    r.randomMutationTimer = r.randomMutationActiveFor = r.driveTimer = r.driveBuffFor = 0;
    r.randomMutationDmgMult = r.driveBuffMult = 1;
    r.apexTarget = {};
    r.apexTimer = 0;
    towerRunLoadouts& loadouts = w.towerSide.runLoadouts;
    loadouts = {};
    const rogue::RogueEncounterConfig* c = cfgOf(room);
    if (c == nullptr) return;
    // Set even if the run brings no skills or modes, which keeps an empty loadout distinct from no
    // loadout at all.
    loadouts.inForce = true;
    if (c->TowerSkills != nullptr) loadouts.skills.insert(c->TowerSkills->begin(), c->TowerSkills->end());
    if (c->TowerModes != nullptr) loadouts.modes.insert(c->TowerModes->begin(), c->TowerModes->end());
    // Storage the hooks need during play, reserved before it.
    r.queryScratch.reserve(std::max<size_t>(w.enemies.capacity(), 8192));
    // This capacity doubles as the limit on sale auras, because rogueOnTowerSold refuses to go
    // beyond it.
    r.sellAuras.reserve(512);
    r.groundFireMult = c->UpgradeGroundFireMult;
    r.armorPierceBonus = c->UpgradeArmorPierce;
    r.fortifiedCharges = c->FortifiedCharges;
    r.emergencyShieldCharges = c->EmergencyShieldCharges;
    r.bonusCritChance = c->BonusCritChance;
    r.waveIntelRange = c->WaveIntelRange;
    r.secondWindAvailable = c->SecondWindAvailable;
    r.secondWindLives = c->SecondWindLives;
    if (const rogue::RelicMods* m = relicsOf(room)) {
        // The relic sets a floor and does not add: an upgrade of 1.2 with a relic minimum of 1.5
        // gives 1.5, while an upgrade of 2 stays 2.
        if (m->GroundFireMinMult > 0) r.groundFireMult = std::max(r.groundFireMult, m->GroundFireMinMult);
        sale.relicRefund = m->TowerCostRefund;
        // Timers begin at a full interval, so the first trigger comes one interval into the fight
        // and not on the first tick.
        if (m->AlphaStrikeInterval > 0) r.alphaStrikeTimer = m->AlphaStrikeInterval;
        if (m->StasisFreezeInterval > 0) r.stasisFreezeTimer = m->StasisFreezeInterval;
        if (m->ExtraProjectileInterval > 0) r.extraProjectileTimer = m->ExtraProjectileInterval;
        if (m->RandomMutationInterval > 0) r.randomMutationTimer = m->RandomMutationInterval;
        if (m->CacophonyDrive) r.driveTimer = 10;
    }
    if (auto i = anomaly(room, "salvage_tariff")) {
        sale.salvageTariff = true;
        sale.salvageTariffIntensity = *i;
    }
    auto hooks = std::make_unique<rogueRunHooks>(room);
    hooks->remixPositions.reserve(std::max<size_t>(w.towers.capacity(), 512));
    for (const auto& [id, def] : data::EnemyDefs())
        if (def != nullptr && !def->IsBoss) hooks->remixDefs.push_back(def);
    // Sorting by identifier gives the list an order that does not depend on how the definitions
    // are stored, so the same index means the same enemy.
    std::sort(hooks->remixDefs.begin(), hooks->remixDefs.end(),
              [](const data::EnemyDef* a, const data::EnemyDef* b) { return a->ID < b->ID; });
    // Ownership passes to the world here, so the reserving and filling above has to be finished
    // first.
    w.installRunHooks(std::move(hooks));
    // Copied after the relic floor has been applied; the world's own figure was zeroed during the
    // reset.
    w.towerSide.groundFireMult = r.groundFireMult;
}

// Raises prices while a wave is running: intensity 0.5 gives 1.5 times the cost, and the cap of 2
// limits it to three times. Between waves the factor is 1.
double rogueAnomalyTowerCostMult(const rogueEncounterRoomView& room) {
    auto i = anomaly(room, "surge_pricing");
    if (!i || !waveRunning(room)) return 1;
    return 1 + std::clamp(*i, 0.0, 2.0);
}

// The paying side of the anomaly that also sets the sale terms in rogueSetUpFight: income rises by
// up to half, reached at intensity 1.
double rogueAnomalyCurrencyMult(const rogueEncounterRoomView& room) {
    auto i = anomaly(room, "salvage_tariff");
    return i ? 1 + 0.5 * std::clamp(*i, 0.0, 1.0) : 1;
}

double rogueAnomalyCooldownMult(const rogueEncounterRoomView& room) {
    auto i = anomaly(room, "cooldown_debt");
    return i ? 1 + std::clamp(*i, 0.0, 2.0) : 1;
}

double rogueContractARIACooldownMult(const rogueEncounterRoomView& room) {
    auto i = contract(room, "null_uplink");
    return i ? 1 + std::clamp(*i, 0.0, 2.0) : 1;
}

// The cap of 0.75 leaves a tower at least a quarter of its range, whatever the intensity.
double rogueContractTowerRangeMult(const rogueEncounterRoomView& room) {
    auto i = contract(room, "narrow_band");
    return i ? 1 - std::clamp(*i, 0.0, 0.75) : 1;
}

// Takes a share of the currency above 250. With 650 held and intensity 0.5, the excess is 400, so
// 200 is taken and 450 remains. As the share is at most 95% of the excess, the balance does not
// drop below 250.
void rogueOnAnomalyWaveStart(rogueEncounterRoom room) {
    auto i = anomaly(room, "credit_siphon");
    if (!i) return;
    World& w = room.world();
    const int64_t excess = w.currency - 250;
    if (excess <= 0) return;
    // Rounding up makes a tiny share cost at least 1, while intensity 0 gives 0 and ends at the
    // next test without a message.
    const double want = std::ceil(std::clamp(*i, 0.0, 0.95) * double(excess));
    if (!(want >= 1)) return;
    const int64_t amount = std::min(int64_t(want), w.currency);
    w.currency -= amount;
    spawnRogueAnomalyText(room, "SIPHON -" + std::to_string(amount), amber);
}

void rogueOnAnomalyWaveCleared(rogueEncounterRoom room) {
    auto i = anomaly(room, "cooldown_debt");
    if (!i || room.modes().rogue.waveStartElapsed > 20) return;
    const double refund = 3 + 5 * std::clamp(*i, 0.0, 1.0);
    if (room.companion().refundCooldowns(refund))
        spawnRogueAnomalyText(room, "ARIA DEBT -" + std::to_string(int64_t(std::round(refund))) + "s", rogueFightCyan);
}

void rogueOnWaveStart(rogueEncounterRoom room) {
    if (cfgOf(room) == nullptr) return;
    rogueState& r = room.modes().rogue;
    room.world().towerSide.towersBuiltThisWave = 0;
    r.waveStartElapsed = 0;
    r.waveKillsSincePrev = 0;
    r.apexTarget = {};
    r.apexTimer = 0;
    r.apexFiredThisWave = false;
    if (const rogue::RelicMods* m = relicsOf(room)) {
        // Shields are added to those still unused: 2 left over and 3 granted make 5.
        if (m->ShieldOnWaveStart > 0) r.waveShieldsLeft += m->ShieldOnWaveStart;
        applyOmegaProtocol(room, *m);
    }
}

void rogueOnWaveCleared(rogueEncounterRoom room) {
    const rogue::RelicMods* m = relicsOf(room);
    if (m == nullptr) return;
    rogueState& r = room.modes().rogue;
    ++r.wavesCleared;
    if (m->MomentumPerWave > 0) ++r.momentumStacks;
    // The counter moves only while the relic is held, because the first test short-circuits the
    // increment. With a value of 3, every third cleared wave refreshes the slots.
    if (m->AriaRefreshEveryNWaves > 0 && ++r.wavesClearedForAria >= m->AriaRefreshEveryNWaves) {
        r.wavesClearedForAria = 0;
        room.companion().refreshSlots();
    }
}

// The kill counters and combo are updated first so that the relic effects below already include
// this kill. The victim is excluded from the area effects, which still read its position and
// maximum health.
void rogueOnEnemyKilled(rogueEncounterRoom room, Enemy* e) {
    if (cfgOf(room) == nullptr || e == nullptr) return;
    World& w = room.world();
    rogueState& r = room.modes().rogue;
    ++r.encounterKills;
    ++r.waveKillsSincePrev;
    // Must read the timer before the next line clears it. A kill less than a second after the last
    // one extends the combo, up to 10; a later one starts again at 1.
    r.comboCount = r.comboResetTimer < 1 ? std::min<int64_t>(r.comboCount + 1, 10) : 1;
    r.comboResetTimer = 0;
    if (const rogue::RelicMods* m = relicsOf(room)) {
        if (m->ScrapPerKill > 0) w.currency += m->ScrapPerKill;
        const bool elite = isElite(e);
        if (elite && m->EliteKillRageDuration > 0) r.eliteRageTimer = m->EliteKillRageDuration;
        if (elite && m->EliteMarkOnKill) {
            for (int idx : rogueQuery(room, e->Pos, 200 * w.worldScale)) {
                Enemy* o = rogueCandidate(w, idx);
                if (o == e || !live(o)) continue;
                // Nearby enemies receive a mark of at least 1.5 for at least 10 seconds; a
                // stronger or longer one is kept.
                o->MarkedMult = std::max(o->MarkedMult, 1.5);
                o->MarkedTimer = std::max(o->MarkedTimer, 10.0);
            }
        }
        fireEchoOnKill(room, *m, e);
        if (m->PoisonSpreadOnDeath) spreadPoison(room, e);
        maybeFireSupernova(room, *m);
        if (m->SplashOnKill) {
            const double rad = 80 * w.worldScale;
            for (Enemy* o : w.enemies)
                if (o != e && live(o) && dist2(o->Pos, e->Pos) <= rad * rad)
                    relicHit(w, o, 0.15 * e->MaxHP, "rogue:splash_on_kill");
            burst(w, e->Pos, 6, orange);
        }
        if (m->LifeSteal > 0) {
            // Turns the fraction into kills per life: 0.3 gives 3.33, rounded down to one life
            // every 3 kills. Values above 1 would give 0 and are lifted to 1, and the upper limit
            // keeps a tiny fraction from overflowing the integer conversion.
            const double every = std::floor(1 / m->LifeSteal);
            if (++r.killsSinceHeal >= std::max<int64_t>(1, every < 1e9 ? int64_t(every) : int64_t(1e9))) {
                r.killsSinceHeal = 0;
                ++w.lives;
            }
        }
        // The bounty needs the apex clock still running and both pointer and generation to match.
        // A kill reported after rogueUpdateRelicTimers has dropped the dead target therefore earns
        // nothing.
        if (m->ApexPredatorEnabled && r.apexTimer > 0 && r.apexTarget.E == e && r.apexTarget.Generation == e->Generation) {
            w.currency += 500;
            ++w.lives;
            r.apexTarget = {};
            r.apexTimer = 0;
            burst(w, e->Pos, 18, amber);
        }
        cascade(room, *m, e);
    }
    // Stands outside the relic block because these two flags come from tower mutations, which work
    // in a run without relics. The tower that dealt most gets the credit, not the one that struck
    // last.
    if (Tower* t = topDamageTower(e)) {
        if (t->MutVampire && ++t->MutVampireKillCount >= 25) {
            t->MutVampireKillCount = 0;
            ++w.lives;
        }
        if (t->MutBounty) ++w.currency;
    }
}

// Multiplies three bonuses: one for the first 15 seconds of a wave, one per wave cleared and one
// per tower built this wave. Four cleared waves at 0.05 contribute a factor of 1.2.
double rogueFireRateModifier(rogueEncounterRoom room) {
    const rogue::RelicMods* m = relicsOf(room);
    if (m == nullptr) return 1;
    const rogueState& r = room.modes().rogue;
    double f = 1;
    if (r.waveStartElapsed < 15) f *= 1 + m->WaveOpenerFireRateBonus;
    f *= 1 + double(r.wavesCleared) * m->WaveClearFireRateBonus;
    f *= 1 + double(room.world().towerSide.towersBuiltThisWave) * m->FireRatePerTowerBuilt;
    return f;
}

// Builds a single factor from the target's condition and the run's stored bonuses. A null enemy is
// allowed and simply skips what depends on a target. With the dice relic each call draws a random
// number, so an extra call, even just to display the value, changes later draws.
double rogueDamageModifier(rogueEncounterRoom room, const Enemy* e) {
    const rogue::RelicMods* m = relicsOf(room);
    if (m == nullptr) return 1;
    World& w = room.world();
    const rogueState& r = room.modes().rogue;
    double f = 1;
    if (e != nullptr) {
        if (e->Def != nullptr && e->Def->IsBoss && m->BossWeakness > 0) f = 1 + m->BossWeakness;
        // Maximum health is tested before the division. At a threshold of 0.2, an enemy with 20 of
        // 100 health qualifies, since the limit itself is included.
        if (m->ExecuteThreshold > 0 && e->MaxHP > 0 && e->HP / e->MaxHP <= m->ExecuteThreshold && m->ExecuteBonusMult > 1)
            f *= m->ExecuteBonusMult;
        if (e->SlowTimer > 0 && m->SlowBonusDamage > 0) f *= 1 + m->SlowBonusDamage;
        if (e->SlowTimer > 0 && e->SlowAmount >= 0.5 && m->CryoLockDamageMult > 1) f *= m->CryoLockDamageMult;
    }
    if (m->ComboStackBonus > 0 && r.comboCount > 0) f *= 1 + double(r.comboCount) * m->ComboStackBonus;
    if (r.eliteRageTimer > 0) f *= 1.25;
    if (r.lifeLossBuffTimer > 0 && m->DamageOnLifeLost > 0) f *= 1 + m->DamageOnLifeLost;
    if (m->GrandFinaleEnabled) {
        const int64_t n = int64_t(room.waves().waves.size());
        // With 20 waves the bonus applies from WaveNumber 18 onwards; in a run of one or two waves
        // the limit is 0 or less, so it applies from the start.
        if (n > 0 && room.waves().waveMgr.WaveNumber >= n - 2) f *= 2.5;
    }
    // Spreads the factor from 0.5 up to 3, assuming a draw between 0 and 1.
    if (m->WildDiceEnabled) f *= 0.5 + 2.5 * w.randFloat();
    if (m->MomentumPerKill > 0 && r.encounterKills > 0)
        f *= 1 + std::min(double(r.encounterKills) * m->MomentumPerKill, 1.5);
    if (m->MomentumPerWave > 0) f *= 1 + double(r.momentumStacks) * m->MomentumPerWave;
    if (m->DamagePerSynergy > 0) {
        const size_t n = activeSynergies(w).size();
        if (n > 0) f *= 1 + double(n) * m->DamagePerSynergy;
    }
    // The fire-rate bonuses enter here as a damage factor.
    f *= rogueFireRateModifier(room);
    if (e != nullptr) {
        // What counts is where the enemy stands, not where the shot came from. Overlapping auras
        // multiply, so two of 10% give 1.21.
        for (const sellAura& a : r.sellAuras)
            if (a.timer > 0 && dist2(e->Pos, {a.x, a.y}) <= a.radius * a.radius) f *= 1 + a.percent;
    }
    if (r.randomMutationActiveFor > 0 && r.randomMutationDmgMult > 1) f *= r.randomMutationDmgMult;
    if (r.driveBuffFor > 0 && r.driveBuffMult > 1) f *= r.driveBuffMult;
    return f;
}

void rogueUpdateRelicTimers(rogueEncounterRoom room, double dt) {
    if (cfgOf(room) == nullptr) return;
    rogueState& r = room.modes().rogue;
    // Advances before the relic check because rogueOnAnomalyWaveCleared relies on this clock in
    // runs without relics too.
    r.waveStartElapsed += dt;
    const rogue::RelicMods* m = relicsOf(room);
    if (m == nullptr) return;
    World& w = room.world();
    r.comboResetTimer += dt;
    if (r.comboResetTimer > 1) r.comboCount = 0;
    if (r.eliteRageTimer > 0) r.eliteRageTimer -= dt;
    if (r.lifeLossBuffTimer > 0) r.lifeLossBuffTimer -= dt;
    if (m->AlphaStrikeInterval > 0) {
        r.alphaStrikeTimer -= dt;
        if (r.alphaStrikeTimer <= 0) {
            r.alphaStrikeTimer = m->AlphaStrikeInterval;
            for (Tower* t : w.towers)
                if (t != nullptr) t->AlphaStrikeNext = true;
        }
    }
    if (m->StasisFreezeInterval > 0) {
        // The wait for the next freeze stands still while one is active, so an interval of 12
        // gives about 13.5 seconds from one start to the next.
        if (r.stasisFreezeActive > 0) {
            r.stasisFreezeActive -= dt;
            for (Enemy* o : w.enemies) {
                if (!live(o)) continue;
                o->SlowAmount = std::max(o->SlowAmount, 0.95);
                // Each tick renews the slow with the time that remains, so enemies appearing in
                // the middle of a freeze are caught as well and everyone is released at about the
                // same time.
                o->SlowTimer = std::max(o->SlowTimer, r.stasisFreezeActive);
            }
        } else {
            r.stasisFreezeTimer -= dt;
            if (r.stasisFreezeTimer <= 0) {
                r.stasisFreezeActive = 1.5;
                r.stasisFreezeTimer = m->StasisFreezeInterval;
            }
        }
    }
    if (m->ExtraProjectileInterval > 0) {
        r.extraProjectileTimer -= dt;
        if (r.extraProjectileTimer <= 0) {
            r.extraProjectileTimer = m->ExtraProjectileInterval;
            for (Tower* t : w.towers)
                if (t != nullptr && !t->Disabled) fireProjectileTrigger(w, t, false);
        }
    }
    // Drops expired auras by moving the survivors forward in place. Their order is kept, nothing
    // is allocated, and the reserved capacity that rogueOnTowerSold checks stays the same.
    size_t kept = 0;
    for (sellAura& a : r.sellAuras) {
        a.timer -= dt;
        if (a.timer > 0) r.sellAuras[kept++] = a;
    }
    r.sellAuras.resize(kept);
    updateMutationShift(room, *m, dt);
    updateCacophonyDrive(room, *m, dt);
    if (m->ApexPredatorEnabled) {
        if (r.apexTimer > 0) {
            r.apexTimer -= dt;
            // Expiry and the target's loss end the hunt alike. apexFiredThisWave stays set, so no
            // second target is chosen before the next wave.
            if (!(r.apexTimer > 0) || !r.apexTarget.Live()) {
                r.apexTarget = {};
                r.apexTimer = 0;
            }
        } else {
            updateApex(room);
        }
    }
}

// Passes 30% of a hit on a slowed enemy to at most four other slowed ones within 120 scaled units,
// so 100 dealt gives 30 each. Hits whose share would be below 1 are ignored.
void rogueTriggerTether(rogueEncounterRoom room, Enemy* e, double dealt) {
    const rogue::RelicMods* m = relicsOf(room);
    if (m == nullptr || !m->SlowTetherEnabled || !live(e) || !(e->SlowTimer > 0) || !(0.3 * dealt >= 1)) return;
    World& w = room.world();
    const double r = 120 * w.worldScale;
    int64_t hit = 0;
    for (int idx : rogueQuery(room, e->Pos, r)) {
        if (idx < 0 || size_t(idx) >= w.enemies.size()) break;
        Enemy* o = w.enemies[size_t(idx)];
        if (o == e || !live(o) || !(o->SlowTimer > 0) || dist2(o->Pos, e->Pos) > r * r) continue;
        relicHit(w, o, 0.3 * dealt, "rogue:slow_tether");
        if (++hit >= 4) break;
    }
}

// Deals 35% of the hit to every other live enemy within 140 scaled units, slowed or not and
// without a limit on their number. The struck enemy need not be alive, but its definition must
// exist.
void rogueDimensionalLockSplash(rogueEncounterRoom room, Enemy* e, double dealt) {
    const rogue::RelicMods* m = relicsOf(room);
    if (m == nullptr || !m->DimensionalLockEnabled || e == nullptr || e->Def == nullptr || !(dealt > 0)) return;
    World& w = room.world();
    const double r = 140 * w.worldScale;
    for (Enemy* o : w.enemies)
        if (o != e && live(o) && dist2(o->Pos, e->Pos) <= r * r) relicHit(w, o, 0.35 * dealt, "rogue:dimensional_lock");
}

// Sets the behavioural side of each mutation. A kind listed twice for the same tower type takes
// effect once here, while rogueOnTowerPlaced multiplies its stat factors for each entry.
void applyRogueMutationBehaviors(rogueEncounterRoom room, Tower* t, std::string_view towerType) {
    const rogue::RogueEncounterConfig* c = cfgOf(room);
    if (c == nullptr || c->Mutations == nullptr || t == nullptr) return;
    std::array<bool, 10> applied{};
    for (const rogue::AppliedMutation& a : *c->Mutations) {
        // The range test has to stand before the array lookup, since the mutation number serves as
        // the index.
        if (a.TowerID != towerType || a.Mutation < 0 || a.Mutation > 9 || applied[size_t(a.Mutation)]) continue;
        applied[size_t(a.Mutation)] = true;
        switch (a.Mutation) {
            case 0: t->MutSplitShot = true; break;
            // Into the skill figure too, as the relic bonuses: the synergy
            // rebuild after placement resets the live one to it.
            case 1: t->Pierce += 2, t->SkillPierce += 2; break;
            case 2: t->MutVampire = true; break;
            case 5: t->ChainCount += 2, t->SkillChainCount += 2; break;
            case 6: t->MutExecutionerBonus = 1; break;
            case 7: t->MutFrostSlow = true; break;
            case 8: t->MutBounty = true; break;
            case 9: t->CritChance += 0.2; break;
            default: break;  // overclock and heavy rounds change only the stat factors
        }
    }
}

// Gives a new tower its mutation factors, behaviours, relic bonuses and upgrades. The amounts are
// added to what the tower already has, so a second call for the same tower would apply them twice.
void rogueOnTowerPlaced(rogueEncounterRoom room, Tower* t) {
    const rogue::RogueEncounterConfig* c = cfgOf(room);
    if (c == nullptr || t == nullptr || t->Def == nullptr) return;
    const std::string_view type = t->Def->ID;
    double dmg = 1, range = 1, rate = 1;
    if (c->Mutations != nullptr) {
        for (const rogue::AppliedMutation& a : *c->Mutations) {
            if (a.TowerID != type) continue;
            switch (a.Mutation) {
                case 0: dmg *= 0.75; break;
                case 3: range *= 1.1, rate *= 1.3; break;
                case 4: dmg *= 1.5, rate *= 0.8; break;
                case 9: range *= 1.4, rate *= 0.85; break;
                default: break;
            }
        }
    }
    // Only the factors change here; this function does not recompute the tower's stats itself.
    t->StarDamageMult *= dmg;
    t->StarRangeMult *= range;
    t->StarFireRateMult *= rate;
    applyRogueMutationBehaviors(room, t, type);
    if (const rogue::RelicMods* m = relicsOf(room)) {
        for (int64_t add : {m->ChainLightning, m->BonusChain}) {
            if (add <= 0) continue;
            // The skill figure and the live one are raised together, because a later rebuild
            // restores the live one from the skill figure and would otherwise lose the bonus.
            t->SkillChainCount += add;
            t->ChainCount += add;
        }
        if (m->BonusPierce > 0) {
            t->SkillPierce += m->BonusPierce;
            t->Pierce += m->BonusPierce;
        }
    }
    const rogueState& r = room.modes().rogue;
    // Piercing is a fraction, held to at most 1: 0.8 with a bonus of 0.3 gives 1 and not 1.1.
    t->ArmorPiercing = std::min(1.0, t->ArmorPiercing + r.armorPierceBonus);
    t->CritChance += r.bonusCritChance;
}

// Leaves an aura for 15 seconds where the tower stood. The position is copied as numbers, so the
// aura does not depend on the tower still existing.
void rogueOnTowerSold(rogueEncounterRoom room, const Tower* t) {
    const rogue::RelicMods* m = relicsOf(room);
    if (m == nullptr || t == nullptr || !(m->SellAuraPercent > 0)) return;
    rogueState& r = room.modes().rogue;
    if (r.sellAuras.size() >= r.sellAuras.capacity()) return;  // storage never grows in play
    r.sellAuras.push_back({t->Pos.X, t->Pos.Y, 140 * room.world().worldScale, 15, m->SellAuraPercent});
}

void spawnRogueAnomalyText(rogueEncounterRoom room, std::string_view text, data::Color color) {
    // Without an input service the default layout is used, so the text is still spawned. Otherwise
    // it is centred across the play area, 32% of the way down.
    const layoutMetrics area = room.host().input != nullptr ? room.host().input->Layout() : layoutMetrics{};
    spawnAnomalyText(room.world(), text, color, area.gameAreaX + 0.5 * area.gameAreaW,
                     area.gameAreaY + 0.32 * area.gameAreaH);
}

// Handles the effects that depend on an enemy's first hit, then the chained critical hits. A shot
// that arrives critical is not multiplied again for the first hit, though it can still cascade.
// With multiplier 2, a shot of 10 made critical here becomes 20, and 160 after three further
// successes.
std::pair<bool, double> rogueFirstHitEffects(rogueEncounterRoom room, double critMultiplier, Enemy* e, bool crit,
                                             double damage) {
    const rogue::RelicMods* m = relicsOf(room);
    if (m == nullptr || e == nullptr) return {crit, damage};
    World& w = room.world();
    const bool first = !e->FirstStrikeHit;
    if (first && !crit && critMultiplier > 0) {
        // The guaranteed relic is tested first, so no random number is drawn when the result is
        // already certain.
        if (m->FirstShotAlwaysCrit) crit = true, damage *= critMultiplier;
        else if (m->CritOnFirst > 0 && w.randFloat() < m->CritOnFirst) crit = true, damage *= critMultiplier;
    }
    if (first && m->ArmorShredOnFirstHit) e->ArmorShredTimer = 4;
    // At most three more factors; a third success makes no fourth draw.
    if (crit && m->CritCascadeChance > 0 && critMultiplier > 0)
        for (int k = 0; k < 3 && w.randFloat() < m->CritCascadeChance; ++k) damage *= critMultiplier;
    // Marked whether or not the shot became critical, so each enemy offers this chance once.
    if (first) e->FirstStrikeHit = true;
    return {crit, damage};
}

int64_t rogueWaveClearReward(rogueEncounterRoomView room, int64_t amount) {
    const rogue::RogueEncounterConfig* c = cfgOf(room);
    if (c == nullptr) return amount;
    // The income factor is applied and cut to a whole number before doubling: 25 at 0.9 becomes 22
    // and then 44, not 45.
    if (c->AscensionMods) amount = int64_t(double(amount) * c->AscensionMods->IncomeMult);
    if (c->RelicMods && c->RelicMods->DoubleRewards) amount *= 2;
    return amount;
}

// Spends one wave shield and returns true if there was one to spend. The charge is used up whether
// or not the visual effects below are shown.
bool rogueWaveShieldAbsorbs(rogueEncounterRoom room, const Enemy* e) {
    rogueState& r = room.modes().rogue;
    if (cfgOf(room) == nullptr || r.waveShieldsLeft <= 0 || e == nullptr) return false;
    --r.waveShieldsLeft;
    World& w = room.world();
    constexpr data::Color shield{100, 150, 255, 255};
    SpawnStatusText(w, "SHIELD", shield, e->Pos.X, e->Pos.Y);
    playSound(room, soundARIADissonance);
    if (w.perf.qualityLevel <= 0 && w.towerSide.effectsShown && e->Def != nullptr)
        spawnSplashRing(w, shield, e->Pos.X, e->Pos.Y, 2 * e->Def->Size);
    return true;
}

bool rogueChargeAbsorbs(rogueEncounterRoom room) {
    rogueState& r = room.modes().rogue;
    if (cfgOf(room) == nullptr) return false;
    // Fortified charges go before emergency ones, and a call spends one at most.
    for (int64_t* charges : {&r.fortifiedCharges, &r.emergencyShieldCharges}) {
        if (*charges <= 0) continue;
        --*charges;
        return true;
    }
    return false;
}

void rogueOnLifeLost(rogueEncounterRoom room) {
    const rogue::RelicMods* m = relicsOf(room);
    // Restarts the buff at its full length; losing several lives in a row does not add up the
    // time.
    if (m != nullptr && m->DamageOnLifeLost > 0) room.modes().rogue.lifeLossBuffTimer = m->DamageOnLifeLostSec;
}

// Revives a fight that has run out of lives, once. The flag is cleared here for this fight, while
// the use is recorded in the run state only if one exists and the fight is not a watched one.
void rogueSecondWind(rogueEncounterRoom room) {
    World& w = room.world();
    rogueState& r = room.modes().rogue;
    const rogue::RogueEncounterConfig* c = cfgOf(room);
    if (c == nullptr || w.lives > 0 || !r.secondWindAvailable) return;
    w.lives = r.secondWindLives;
    r.secondWindAvailable = false;
    if (c->RunState != nullptr && !r.watched) c->RunState->SecondWindUsed = true;
    if (!w.corePositions.empty())
        spawnFloatingText(w, "SECOND WIND!", data::Color{0, 255, 100, 255}, w.corePositions.front().X,
                          w.corePositions.front().Y);
}

}  // namespace hw::gameplay
