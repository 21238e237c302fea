/*
 * Sets up an enemy record for a new life, applies damage to it, and keeps a ledger of how much
 * each tower dealt so that its death can be rewarded. Set-up empties the ledger, TrackDamageSource
 * adds to it after hits, and AwardKillXP reads it once the enemy is dead. The ledger is keyed by a
 * tower's stats source, whose live pointer may be null, so credit does not depend on a tower still
 * being there. Speed and most damage arithmetic is forwarded to functions shared with other
 * callers.
 */
#include "internal/scenes/gameplay/enemies/enemy.hpp"
#include "internal/scenes/gameplay/enemies/enemy_damage.hpp"
#include "internal/scenes/gameplay/enemies/enemy_speed.hpp"

#include <cmath>
#include <numbers>

#include "internal/core/panic.hpp"
#include "internal/pmath/pmath.hpp"
#include "internal/scenes/gameplay/world/combat_trace.hpp"
#include "internal/scenes/gameplay/world/pools.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/world/geometry.hpp"

namespace hw::gameplay {


namespace {


}  // namespace

// The cast is valid only when this object is the base part of an Enemy. Methods that go through
// self() must not be called on a bare enemyFields value.
Enemy& enemyFields::self() { return static_cast<Enemy&>(*this); }
const Enemy& enemyFields::self() const { return static_cast<const Enemy&>(*this); }

Enemy* initializeEnemyWithModsMode(Enemy* e, const data::EnemyDef* def, int64_t pathID, double x, double y,
                                   double waveMult, const Modifier& mods, bool prepared) {
    // Everything not written below is zero after set-up.
    static_cast<enemyFields&>(*e) = enemyFields{};
    for (auto& p : e->OmegaOriginalPaths) p.clear();
    e->OmegaOriginalPaths.clear();
    e->MaxHP = 0, e->Dead = false, e->Invulnerable = false;
    e->BossShieldActive = false, e->BossSlamCharging = false;
    e->IsPortal = false, e->HasPrevPos = false, e->Phased = false;

    setEnemyDef(*e, def);
    e->Pos = {x, y};
    e->PathID = pathID;
    e->PathIndex = 0;

    // Health and shield scale with both multipliers, armor with neither. With Health 100, waveMult
    // 1.5 and EnemyHealthMult 2, HP and MaxHP become 300 and WaveMult keeps the product 3.
    e->HP = e->MaxHP = def->Health * waveMult * mods.EnemyHealthMult;
    e->Shield = e->MaxShield = def->ShieldHealth * waveMult * mods.EnemyHealthMult;
    e->Armor = e->MaxArmor = def->Armor;
    e->SpeedMult = mods.EnemySpeedMult;
    e->WaveMult = mods.EnemyHealthMult * waveMult;
    e->SourceWaveNum = 0;

    e->PhaseTimer = def->PhaseInterval > 0 ? def->PhaseInterval : 0;
    e->BlinkForward = true;
    e->BlinkTimer = def->BlinkInterval > 0 ? def->BlinkInterval : 0;

    // Derived from spawn point and route alone, so the same spawn gives the same phase in a
    // replay. For x 100, y 200 and route 1 it is 1.3 + 1.8 + 0.7 = 3.8.
    e->FlightPhase = std::fmod(x * 0.013 + y * 0.009 + 0.7 * double(pathID), twoPi);
    e->FlightDartSide = 1;
    if (def->FlightPattern == data::FlightPattern::Dart) {
        double side = pmath::Sin(1.7 * e->FlightPhase + 0.3);
        // Keeps the side factor away from zero, where the dart would vanish. A small negative
        // value also becomes +0.2, so -0.1 changes sign, while -0.5 stays.
        e->FlightDartSide = std::fabs(side) < 0.2 ? 0.2 : side;
    }

    // The first payload waits 65% of the interval: 2.6 s for an interval of 4.
    e->PayloadTimer = def->PayloadInterval > 0 ? 0.65 * def->PayloadInterval : 0;

    // A boss starts at 1 whatever its interval; another spawner starts at half, so 6 gives 3.
    if (def->SpawnMinionInterval > 0) e->MinionSpawnTimer = def->IsBoss ? 1 : def->SpawnMinionInterval / 2;

    if (e->Kind == enemyKind::bossVoidkeeper) {
        e->BossErosionTimer = 8;
    } else if (e->Kind == enemyKind::bossNexusprime) {
        e->BossZiziduTimer = 12;
    } else if (e->Kind == enemyKind::bossTitanx) {
        e->BossSlamTimer = 8;
    }

    e->rebindDrones();
    e->EscortTarget = nullptr;
    // A refusal panics instead of leaving an enemy without its drones, since the caller is
    // expected to have made room for them.
    if (def->SwarmDroneCount > 0 && !initSwarmDronesMode(e, def->SwarmDroneCount, prepared)) {
        panicf("gameplay: prepared enemy swarm-drone admission invariant violated");
    }

    e->ChaosEffectType = -1;

    // The ledger outlives the reset above, so a reused record only clears it. A record without one
    // allocates it here at full size, which spares later hits the allocation.
    if (e->DamageSources != nullptr) {
        e->DamageSources->clear();
    } else {
        e->DamageSources = new damageSourceMap();
        sizeMapFor(*e->DamageSources, damageSourceSlots);
        e->damageSourcesPrepared = damageSourceSlots;
    }
    return e;
}

// ---- speed and damage ----

double enemyFields::GetSpeed() const { return speedOf(self()); }

std::pair<bool, double> enemyFields::applyDamageModifiers(double damage, double piercing) const {
    return damageModifiersOf(self(), damage, piercing);
}

double enemyFields::applyShieldAndHealth(double d) { return shieldAndHealthOf(self(), d); }

damageResult enemyFields::TakeDamage(double damage, double slowAmount, double slowDuration, double poisonDamage,
                                     double poisonDuration, double piercing) {
    return takeDamageOf(self(), damage, slowAmount, slowDuration, poisonDamage, poisonDuration, piercing);
}

// Modifiers act on the per-second rate and dt scales the result, so 120 after modifiers over 1/60
// s applies 2. The reported damage is the measured drop of the enemy's pool, never negative, and
// an invulnerable enemy returns an empty result untouched.
damageResult enemyFields::TakeDamageContinuous(double damagePerSec, double dt, double piercing) {
    Enemy& e = self();
    if (e.Invulnerable) return {};
    auto [armored, d] = applyDamageModifiers(damagePerSec, piercing);
    double before = damagePoolOf(e);
    applyShieldAndHealth(d * dt);
    return {armored, std::max(0.0, before - damagePoolOf(e))};
}

// Burns merge by maximum, not by sum: 4 per second for 3 s on top of 6 for 1 s burns at 6 for 3 s.
// Stacks stop at 5, and the latest tower takes the credit even when its burn is the weaker one.
void enemyFields::ApplyBurn(Tower* source, double damagePerSec, double duration) {
    BurnDamage = std::max(BurnDamage, damagePerSec);
    BurnTimer = std::max(BurnTimer, duration);
    if (BurnStacks < 5) ++BurnStacks;
    BurnSourceTower = source;
}

// Gives the same address before and after refreshTowerStatsSource first binds the tower, so it can
// serve as a ledger key without refreshing anything.
towerStatsSource* towerStatsSourceKey(Tower* t) { return t->statsSource != nullptr ? t->statsSource : &t->stats; }

towerStatsSource* refreshTowerStatsSource(Tower* t) {
    if (t->statsSource == nullptr) {
        t->stats = towerStatsSource{};
        t->stats.live = t;
        t->statsSource = &t->stats;
    }
    towerStatsSource* s = t->statsSource;
    // Only a source that still belongs to this tower is overwritten; one whose live pointer is
    // null or names another tower keeps its own figures.
    if (s->live == t) {
        s->InstanceID = t->ID;
        s->OwnerID = t->OwnerID;
        s->Def = t->Def;
        s->Level = t->Level;
        s->ActiveMode = t->ActiveMode;
        s->TotalDamage = t->TotalDamage;
        s->TotalKills = t->TotalKills;
    }
    return s;
}

namespace {

void giveXP(Tower* t, int64_t n) {
    if (t != nullptr && n > 0) AwardTowerXP(t, n);
}

bool isHero(const Tower* t) { return t != nullptr && t->IsHero; }

// Both the whole TrackDamageSource and its enemy half run this, inlined, so
// the whole one stays one call.
[[gnu::always_inline]] inline void fileDamageEntry(Enemy& e, const Tower* t, towerStatsSource* src,
                                                   double amount) {
    // Records the first tower of owner 0 or 1 to file damage once HP is at or below zero, and
    // later entries cannot replace it. Damage must therefore be applied before it is filed.
    if (e.HP <= 0 && !e.CoopLethalValid && (t->OwnerID == 0 || t->OwnerID == 1)) {
        e.CoopLethalSeat = uint8_t(t->OwnerID);
        e.CoopLethalTowerID = t->ID;
        e.CoopLethalValid = true;
    }
    if (e.DamageSources == nullptr) {
        e.DamageSources = new damageSourceMap();
        sizeMapFor(*e.DamageSources, damageSourceSlots);
        e.damageSourcesPrepared = damageSourceSlots;
    }
    auto it = e.DamageSources->find(src);
    if (it == e.DamageSources->end()) {
        // A full ledger drops a new source instead of growing, while towers already in it keep
        // adding up. A dropped tower gets no share at the kill.
        if (e.damageSourcesPrepared >= damageSourceSlots && e.DamageSources->size() >= damageSourceSlots) return;
        e.DamageSources->emplace(src, amount);
        return;
    }
    it->second += amount;
}

}  // namespace

// Does the enemy's side only: the caller credits the tower itself and passes a non-null t and a
// positive amount.
void trackDamageEntry(Enemy& e, const Tower* t, towerStatsSource* src, double amount) {
    fileDamageEntry(e, t, src, amount);
}

// The trace is written before the checks, so it also sees hits without a tower. Writing the test
// as !(amount > 0) turns away NaN along with zero and negatives.
void enemyFields::TrackDamageSource(Tower* t, double amount) {
    if (World* w = self().home) recordCombatTrace(w->damageTrace, t, &self(), amount);
    if (t == nullptr || !(amount > 0) || SuppressCompetitiveRewards) return;
    fileDamageEntry(self(), t, towerDamageCredit(t).Add(amount), amount);
}

// The killer is the tower with the largest total, not the last to hit. Each tower in the ledger
// gets 1 XP: a leader when it is overtaken, the others as they are visited, the final leader after
// the loop. Returns null when nobody dealt damage or the killer's source has no live tower.
Tower* enemyFields::AwardKillXP() {
    Enemy& e = self();
    if (e.DamageSources == nullptr || e.DamageSources->empty()) {
        if (SlowSourceTower != nullptr) {
            towerStatsSource* s = refreshTowerStatsSource(SlowSourceTower);
            giveXP(s->live, 1);
        }
        return nullptr;
    }
    // Visited in tower instance order so equal totals settle the same way in
    // every replay (the map itself has no fixed order).
    const towerStatsSource* best = nullptr;
    double bestDamage = 0;
    const towerStatsSource* visitedUpTo = nullptr;
    // Each pass picks the smallest instance ID above the last one visited, with the address
    // breaking ties, so 7, 3, 5 are visited as 3, 5, 7. This sorts without allocating, at a
    // quadratic cost that the ledger's slot limit keeps small.
    for (size_t k = 0; k < e.DamageSources->size(); ++k) {
        const towerStatsSource* next = nullptr;
        double nextDamage = 0;
        for (const auto& [src, dmg] : *e.DamageSources) {
            if (visitedUpTo != nullptr && !(src->InstanceID > visitedUpTo->InstanceID ||
                                            (src->InstanceID == visitedUpTo->InstanceID && src > visitedUpTo)))
                continue;
            if (next == nullptr || src->InstanceID < next->InstanceID ||
                (src->InstanceID == next->InstanceID && src < next)) {
                next = src, nextDamage = dmg;
            }
        }
        visitedUpTo = next;
        // The strict comparison leaves a tie with the lower instance ID; the null check admits the
        // first source whatever its total.
        if (nextDamage > bestDamage || best == nullptr) {
            if (best != nullptr) giveXP(best->live, 1);
            best = next, bestDamage = nextDamage;
        } else {
            giveXP(next->live, 1);
        }
    }
    auto* killer = const_cast<towerStatsSource*>(best);
    giveXP(killer->live, 1);
    // An overture orbital that killed it has counted the hero's kill already.
    const bool counted = OvertureKillCredit && killer->live != nullptr && isHero(killer->live);
    // When the kill was counted already, the source copies the live total instead of adding a
    // second one. Otherwise source and tower each go up by one, and a source without a live tower
    // still counts.
    killer->TotalKills = counted ? killer->live->TotalKills : killer->TotalKills + 1;
    if (killer->live != nullptr && !counted) {
        ++killer->live->TotalKills;
        if (isHero(killer->live)) {
            ++killer->live->HeroKills;
            killer->live->HeroXPEarned += 2;
        }
    }
    if (SlowSourceTower != nullptr) {
        towerStatsSource* s = refreshTowerStatsSource(SlowSourceTower);
        // The slowing tower earns its 1 XP here only if it is not in the ledger, where it has been
        // paid already.
        if (e.DamageSources->find(s) == e.DamageSources->end()) giveXP(s->live, 1);
    }
    return killer->live;
}

}  // namespace hw::gameplay
