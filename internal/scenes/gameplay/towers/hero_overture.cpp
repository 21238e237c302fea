// The overture hero's orbitals: a ring that circles the hero, launches one
// orbital a tick at its target, homes, hits, splashes and chains. Records and
// orbit lists come from the World's pools, so a frozen encounter takes
// nothing new; a refused budget fizzles and is counted.

#include <algorithm>
#include <cmath>

#include "internal/data/enemies.hpp"
#include "internal/data/towers.hpp"
#include "internal/pmath/pmath.hpp"
#include "internal/scenes/gameplay/enemies/enemy_util.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/hero.hpp"
#include "internal/scenes/gameplay/towers/hero_util.hpp"
#include "internal/scenes/gameplay/world/geometry.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/world/hit_damage.hpp"

namespace hw::gameplay {

// Pointer and generation must both match, so an enemy that reuses the record of one struck earlier
// can still be hit. Entries beyond HitCount are leftovers and are not read.
bool OrbitalProjectile::hasHit(const Enemy* e) const {
    for (int64_t i = 0; i < HitCount; ++i)
        if (HitEnemies[size_t(i)].E == e && HitEnemies[size_t(i)].Generation == e->Generation) return true;
    return false;
}

void OrbitalProjectile::addHit(Enemy* e) {
    // An enemy already in the list is not entered again, so a repeated hit cannot push an older
    // one out.
    if (hasHit(e)) return;
    if (HitCount < int64_t(HitEnemies.size())) {
        HitEnemies[size_t(HitCount++)] = {e, e->Generation};
    } else {
        // A longer chain forgets its oldest hit first.
        std::rotate(HitEnemies.begin(), HitEnemies.begin() + 1, HitEnemies.end());
        // The rotation moves the oldest entry to the end, where it is overwritten: a full list of
        // A, B, C becomes B, C, D. HitCount stays at the array's size.
        HitEnemies.back() = {e, e->Generation};
    }
}

namespace {

// These ids serve only to find the largest enemy size for the contact query. A bigger enemy that
// is not listed could touch an orbital while its centre lies outside the queried circle, so a new
// large type belongs here too.
constexpr std::array<std::string_view, 30> contactEnemyIDs = {
    "basic",      "fast",        "tank",           "swarm",          "shielded",        "spawner",
    "boss",       "flying",      "harrier",        "commander",      "warden",          "mender",
    "carrier",    "relay",       "shade",          "hive",           "phantom",         "mirage",
    "corruptor",  "leech",       "bulwark",        "bomber",         "boss_helix7",     "boss_titanx",
    "boss_nexusprime", "boss_stormwing", "boss_voidkeeper", "boss_dreadswarm", "boss_omegacore", "rogue_protocol"};

double overtureContactQueryRadius() {
    // Worked out at the first call and then kept, so the enemy data must be loaded by then. Ids
    // without a definition are skipped. The 8 is the same allowance as in the contact test and 24
    // is added margin: a largest size of 40 gives 72.
    static const double r = [] {
        double m = 0;
        for (std::string_view id : contactEnemyIDs)
            if (const data::EnemyDef* d = data::GetEnemy(id)) m = std::max(m, d->Size);
        return m + 8 + 24;
    }();
    return r;
}

int64_t plannedOrbitals(const World& s) {
    // Without a planned number, 32 orbitals per hero is the limit.
    return s.capacityPlan.OrbitalProjectiles > 0 ? s.capacityPlan.OrbitalProjectiles : 32;
}

void fizzle(World& s) { ++s.perf.projCapFizzlesFrame; }

OrbitalProjectile* getOrbital(World& s) {
    auto& pool = s.pools.orbitalProjectilePool;
    if (!pool.empty()) {
        OrbitalProjectile* o = pool.back();
        pool.pop_back();
        *o = OrbitalProjectile{};
        return o;
    }
    // Allocation happens only when the pool is empty. In a frozen encounter admitOrbitalGroup has
    // checked the pool beforehand, so callers must ask it first. The record then belongs to the
    // orbit list it is pushed into.
    return new OrbitalProjectile();
}

void returnOrbital(World& s, OrbitalProjectile* o) {
    if (o == nullptr) return;
    *o = OrbitalProjectile{};
    auto& pool = s.pools.orbitalProjectilePool;
    // A record goes back if it fits into memory the pool already has. The pool may grow only while
    // capacity is not frozen, and then up to the trim size; otherwise the record is deleted.
    if (pool.size() < pool.capacity() || (!s.capacityFrozen && pool.size() < orbitalProjectileTrim)) {
        pool.push_back(o);
    } else {
        delete o;
    }
}

// The live enemy nearest to `from` and strictly within the reach; the first
// found in grid order wins a tie. `skip` and the orbital's hits are passed over.
Enemy* nearestWithin(World& s, geom::Vec2 from, double reach, const Enemy* skip, const OrbitalProjectile* o) {
    if (!s.enemyGrid) return nullptr;
    // This overwrites the world's shared result list, so a caller must not be walking that list
    // when it searches for a target.
    s.enemyGrid->QueryRadius(s.queryResults, from.X, from.Y, reach);
    Enemy* best = nullptr;
    double bestD = reach * reach;
    for (int idx : s.queryResults) {
        if (idx < 0 || size_t(idx) >= s.enemies.size()) continue;
        Enemy* e = s.enemies[size_t(idx)];
        if (e == nullptr || e->Dead || e == skip || (o != nullptr && o->hasHit(e))) continue;
        double d = dist2(e->Pos, from);
        if (d < bestD) best = e, bestD = d;
    }
    return best;
}

void aimAt(OrbitalProjectile* o, const Enemy* e) {
    o->Angle = pmath::Atan2(e->Pos.Y - o->Pos.Y, e->Pos.X - o->Pos.X);
    // The velocity is built from Speed, and the angle from the orbital's position, so both must be
    // set before aiming.
    o->Vel = {o->Speed * pmath::Cos(o->Angle), o->Speed * pmath::Sin(o->Angle)};
}

// Direct health loss for splash and shockwave: the armour takes its share,
// at least 1 is left.
double armourReduced(const Enemy* e, double loss) {
    // Armour of 5 cuts a loss of 12 to 7 and a loss of 3 to the minimum of 1. An unarmoured enemy
    // takes the loss unchanged, even below 1.
    if (e->Armor > 0) loss = std::max(1.0, loss - e->Armor);
    return loss;
}

}  // namespace

bool ensureOvertureOrbitalBuffer(World& s, Tower* h) {
    if (h == nullptr) return false;
    size_t P = size_t(plannedOrbitals(s));
    auto*& list = h->HeroOrbitProjectiles;
    if (list != nullptr && list->capacity() >= P) return true;
    // A list in use is kept even when it is too small. If frozen it stays at its size, and
    // admitOrbitalGroup later limits the hero to that capacity; otherwise it grows with its
    // orbitals in place.
    if (list != nullptr && !list->empty()) {
        if (s.capacityFrozen) return true;
        list->reserve(P);
        return true;
    }
    auto& pool = s.pools.orbitalBufferPool;
    if (list == nullptr && !pool.empty()) {
        std::vector<OrbitalProjectile*>* b = pool.back();
        pool.pop_back();
        b->clear();
        // A pooled buffer is taken if it is large enough or may still grow. A frozen encounter
        // puts a small one back, into the place it has just left, so the pool itself does not
        // allocate.
        if (b->capacity() >= P || !s.capacityFrozen) {
            if (b->capacity() < P) b->reserve(P);
            list = b;
            return true;
        }
        pool.push_back(b);
        return false;
    }
    if (s.capacityFrozen) return false;
    if (list == nullptr) list = new std::vector<OrbitalProjectile*>();
    // Reached with no list or with an empty one that is too small, and only while allocation is
    // still allowed.
    list->reserve(P);
    return true;
}

bool admitOrbitalGroup(World& s, Tower* h, int64_t n) {
    // An empty group passes without any check, so a launch without companions is not held up by a
    // full list.
    if (n == 0) return true;
    if (n < 0 || h == nullptr || h->HeroOrbitProjectiles == nullptr) {
        fizzle(s);
        return false;
    }
    auto& list = *h->HeroOrbitProjectiles;
    int64_t limit = plannedOrbitals(s);
    // The real capacity replaces a larger plan once frozen, so that adding an admitted orbital
    // does not reallocate the list.
    if (s.capacityFrozen && int64_t(list.capacity()) < limit) limit = int64_t(list.capacity());
    // The group is admitted whole or not at all: with a limit of 32 and 31 in the list, one passes
    // and two are refused. Nothing is reserved, so the caller must add its orbitals before anyone
    // else asks.
    bool ok = limit - int64_t(list.size()) >= n;
    if (ok && s.capacityFrozen) ok = int64_t(s.pools.orbitalProjectilePool.size()) >= n;
    if (!ok) fizzle(s);
    return ok;
}

void returnOvertureOrbitalBuffer(World& s, Tower* t) {
    if (t == nullptr || t->HeroOrbitProjectiles == nullptr) return;
    auto* list = t->HeroOrbitProjectiles;
    // The orbitals go back first, because the list is their only owner here and deleting it would
    // not free them.
    for (OrbitalProjectile* o : *list) returnOrbital(s, o);
    list->clear();
    t->HeroOrbitProjectiles = nullptr;
    auto& pool = s.pools.orbitalBufferPool;
    // Before the freeze a buffer may enlarge an empty pool only; otherwise it needs a free place.
    // Without one it is deleted.
    if (pool.size() < pool.capacity() || (!s.capacityFrozen && pool.empty())) {
        pool.push_back(list);
    } else {
        delete list;
    }
}

void prepareOvertureOrbitalCapacity(World& s, int64_t n) {
    if (n < 1) return;
    auto grow = [&](Tower* t) {
        if (t == nullptr || t->Kind != towerKind::heroOverture) return;
        if (t->HeroOrbitProjectiles == nullptr) t->HeroOrbitProjectiles = new std::vector<OrbitalProjectile*>();
        auto& list = *t->HeroOrbitProjectiles;
        // The list's present size is the lower bound, so a small n does not ask for less than the
        // orbitals already held.
        list.reserve(std::max(size_t(n), list.size()));
    };
    // The hero tower is handled by itself, since it is not taken for granted that it stands in the
    // tower list; the loop then passes over it.
    grow(s.heroTower);
    for (Tower* t : s.towers)
        if (t != s.heroTower) grow(t);
}

overtureCompanionPlan overtureOrbitalCompanionPlan(World& s) {
    if (!heroRogueRun(s)) return {};
    towerRunHooks& run = *s.towerSide.run;
    overtureCompanionPlan p;
    p.count = run.QuicksilverArrayEnabled() ? 1 : 0;
    // The roll is made once and kept in the plan, because the admission needs the number of
    // companions before the launch. The second draw, for the angle, follows only a successful
    // roll.
    if (const double mirror = run.MirrorShot(); mirror > 0 && s.randFloat() < mirror) {
        const double u = s.randFloat();
        ++p.count;
        p.mirror = true;
        // The draw is spread over plus or minus 0.2618 radians, which is 15 degrees: 0.75 gives
        // 0.1309, or 7.5 degrees to one side.
        p.angleOffset = 0.2618 * (2 * u - 1);
    }
    return p;
}

void spawnOvertureOrbitalCompanions(World& s, Tower* h, const OrbitalProjectile* src, Enemy* target,
                                    const overtureCompanionPlan& plan) {
    if (plan.count < 1 || !heroRogueRun(s) || h->HeroOrbitProjectiles == nullptr) return;
    auto companion = [&](double scale, double addedAngle) {
        OrbitalProjectile* c = getOrbital(s);
        c->SlotIndex = src->SlotIndex;
        c->Speed = src->Speed;
        c->ChainCount = src->ChainCount;
        c->Pos = src->Pos;
        // Damage and angle come from the source as it is after launch, so the source must be aimed
        // and its damage settled before the companions are made.
        c->Damage = scale * src->Damage;
        c->Launched = true;
        c->Target = {target, target->Generation};
        c->Angle = src->Angle + addedAngle;
        c->Vel = {c->Speed * pmath::Cos(c->Angle), c->Speed * pmath::Sin(c->Angle)};
        // The list grows here while the caller still uses the launched orbital. That is sound
        // because the caller holds the record's own pointer and not a position in the list.
        h->HeroOrbitProjectiles->push_back(c);
    };
    if (s.towerSide.run->QuicksilverArrayEnabled()) companion(0.6, 0);
    if (plan.mirror) companion(0.5, plan.angleOffset);
}

bool applyOrbitalHit(World& s, Tower* h, OrbitalProjectile* o, Enemy* e) {
    // The hit is noted first, so the search for the next chain target passes over this enemy.
    o->addHit(e);
    double amount = heroRogueModifier(s, e) * o->Damage;
    bool crit = false;
    if (heroRogueRun(s)) std::tie(crit, amount) = s.towerSide.run->FirstHitEffects(h, e, crit, amount);
    bool armored = e->Armor > 0;
    // Armour is taken off before the vulnerability multiplies: 50 against 10 armour and a
    // multiplier of 1.1 deals 40 * 1.1 = 44. The other order would give 45.
    amount = armourReduced(e, amount);
    if (e->VulnerabilityMult > 1) amount *= e->VulnerabilityMult;
    e->HP -= amount;
    e->TrackDamageSource(h, amount);
    const data::TowerDef* D = towerDef(h);
    accumulateHitDamage(s, e, crit, armored, D->Color, amount);
    FlushDamageAccum(s, e);
    if (heroRogueRun(s)) s.towerSide.run->PostDamageEffects(e, amount);
    if (D->SplashRadius > 0 && s.enemyGrid) {
        s.enemyGrid->QueryRadius(s.queryResults, o->Pos.X, o->Pos.Y, D->SplashRadius);
        for (int idx : s.queryResults) {
            if (idx < 0 || size_t(idx) >= s.enemies.size()) continue;
            Enemy* n = s.enemies[size_t(idx)];
            // Every other live enemy of the covered cells, as the grid reports them.
            if (n == nullptr || n == e || n->Dead) continue;
            // The splash starts from half of what the struck enemy lost, after its armour and
            // vulnerability, and then meets the neighbour's own armour: 44 becomes 22, and 10
            // armour leaves 12.
            double loss = armourReduced(n, 0.5 * amount);
            n->HP -= loss;
            n->TrackDamageSource(h, loss);
        }
    }
    if (e->HP <= 0 && !e->Dead) {
        e->Dead = true;
        // The mark tells overtureOnNearbyKill that this kill has already paid its momentum, so no
        // overture hero gains from it a second time.
        e->OvertureKillCredit = true;
        h->HeroMomentum = std::min(100.0, h->HeroMomentum + 10);
        ++h->TotalKills;
        ++h->HeroKills;
        h->HeroXPEarned += 2;
    }
    if (o->ChainCount <= 0) return false;
    // Momentum lengthens the chain's reach, read after this hit's kill bonus: 150 at none, 225 at
    // 75 and 250 at the cap of 100.
    double reach = 150 * (1 + h->HeroMomentum / 150);
    Enemy* next = nearestWithin(s, o->Pos, reach, e, o);
    if (next == nullptr) return false;
    // The next link is built aside because it reads from the record it will replace. Reusing that
    // record means a chain needs no admission and no new orbital.
    OrbitalProjectile chained{};
    chained.Launched = true;
    chained.Target = {next, next->Generation};
    chained.Pos = o->Pos;
    // Each link keeps seven tenths of the damage. An orbital that starts with two chains and 100
    // damage carries 100, 70 and 49.
    chained.Damage = o->Damage * 0.7;
    chained.Speed = o->Speed;
    chained.ChainCount = o->ChainCount - 1;
    // The hit list travels with the chain, so it does not jump straight back to an enemy it still
    // remembers.
    chained.HitEnemies = o->HitEnemies;
    chained.HitCount = o->HitCount;
    *o = chained;
    aimAt(o, next);
    // True keeps the orbital alive for its next target; the false returns above end it.
    return true;
}

void updateHeroOverture(World& s, Tower* h, double dt) {
    if (h == nullptr || !h->IsHero || h->Kind != towerKind::heroOverture) return;
    if (!ensureOvertureOrbitalBuffer(s, h)) {
        fizzle(s);
        return;
    }
    auto& list = *h->HeroOrbitProjectiles;
    h->HeroOrbitMaxSlots = h->HeroLevel >= 10 ? 8 : h->HeroLevel >= 5 ? 6 : 4;

    // Momentum drains five times as fast as the basic rate when the field is empty, and half as
    // fast from level 5 while enemies are present. From level 15 it does not fall below 20.
    double rate = s.enemies.empty() ? 5 : (h->HeroLevel >= 5 ? 0.5 : 1);
    double floor = h->HeroLevel >= 15 ? 20 : 0;
    h->HeroMomentum = std::max(floor, h->HeroMomentum - rate * dt);
    const double m = h->HeroMomentum;
    // Gains are capped at 100 momentum, so this factor lies between 1 and 2. It speeds up the ring
    // and strengthens the orbitals.
    const double e = 1 + m / 100;

    double reach2 = h->RangeSq != 0 ? h->RangeSq : h->Range * h->Range;
    Enemy* target = nearestWithin(s, h->Pos, pmath::Sqrt(std::max(0.0, reach2)), nullptr, nullptr);
    h->Target = target != nullptr ? EnemyRef{target, target->Generation} : EnemyRef{};
    if (target != nullptr) {
        h->Rotation = h->LastFireAngle = pmath::Atan2(target->Pos.Y - h->Pos.Y, target->Pos.X - h->Pos.X);
    }

    h->HeroOrbitAngle += 3 * e * dt;

    if (h->CoolDown <= 0 && !h->Disabled && h->CorruptionEffect == corruptionEffect::none) {
        double r = (1 + m / 200) * h->FireRate * h->DrainMult;
        // No rate (a drained or rate-less hero) means no spawn this tick.
        if (r > 0 && std::isfinite(r)) {
            // The cooldown restarts even if the ring is full or the admission is refused, so the
            // next attempt waits a full interval. At 100 momentum and a fire rate of 2, an
            // undrained hero has a rate of 3 and waits a third.
            h->CoolDown = 1 / r;
            int64_t orbiting = 0;
            uint32_t used = 0;
            for (const OrbitalProjectile* o : list) {
                if (o->Launched || o->Dead) continue;
                ++orbiting;
                // Each orbiting orbital sets the bit of its slot, and the lowest clear bit gives
                // the next one: slots 0 and 2 in use leave 1. Launched orbitals are left out, so
                // their places on the ring are free again.
                if (o->SlotIndex >= 0 && o->SlotIndex < 16) used |= 1u << o->SlotIndex;
            }
            if (orbiting < h->HeroOrbitMaxSlots) {
                int64_t limit = std::min<int64_t>(h->HeroOrbitMaxSlots, 16), slot = 0;
                while (slot < limit && (used & (1u << slot)) != 0) ++slot;
                if (slot < limit && admitOrbitalGroup(s, h, 1)) {
                    OrbitalProjectile* o = getOrbital(s);
                    o->SlotIndex = slot;
                    o->Damage = h->Damage * e;
                    o->Speed = 600;
                    o->ChainCount = 2;
                    o->Pos = h->Pos;
                    list.push_back(o);
                }
            }
        }
    }

    for (OrbitalProjectile* o : list) {
        if (o->Launched || o->Dead) continue;
        o->Age += dt;
        // The slots share the circle evenly, so with four slots each is a quarter turn from the
        // next. Dividing by the current number respaces the whole ring when a level adds slots.
        double phi = double(o->SlotIndex) * twoPi / double(h->HeroOrbitMaxSlots) + h->HeroOrbitAngle;
        o->Pos = {h->Pos.X + 35 * pmath::Cos(phi), h->Pos.Y + 35 * pmath::Sin(phi)};
    }

    if (target != nullptr) {
        OrbitalProjectile* o = nullptr;
        // The first orbiting entry in list order is launched, at most one per tick.
        for (OrbitalProjectile* c : list)
            if (!c->Launched && !c->Dead) {
                o = c;
                break;
            }
        // The plan draws before the admission, so a refused launch still
        // takes its draws.
        const overtureCompanionPlan plan = o != nullptr ? overtureOrbitalCompanionPlan(s) : overtureCompanionPlan{};
        // Only the companions need admission, since the launched orbital already has its place in
        // the list. A refusal leaves it circling, to be tried again in the next tick.
        if (o != nullptr && admitOrbitalGroup(s, h, plan.count)) {
            o->Launched = true;
            o->Target = {target, target->Generation};
            o->Damage *= e;
            o->HitCount = 0;
            aimAt(o, target);
            ++h->HeroLaunchCount;
            spawnOvertureOrbitalCompanions(s, h, o, target, plan);
            if (h->HeroLevel >= 15 && s.enemyGrid) {
                s.enemyGrid->QueryRadius(s.queryResults, h->Pos.X, h->Pos.Y, 100);
                for (int idx : s.queryResults) {
                    if (idx < 0 || size_t(idx) >= s.enemies.size()) continue;
                    Enemy* n = s.enemies[size_t(idx)];
                    if (n == nullptr || n->Dead) continue;  // the covered cells, as reported
                    // The shockwave uses the launched orbital's damage after its momentum factor:
                    // 50 gives 20 to each enemy, less that enemy's armour.
                    double loss = armourReduced(n, 0.4 * o->Damage);
                    n->HP -= loss;
                    n->TrackDamageSource(h, loss);
                }
                heroSplashRing(s, towerDef(h) != nullptr ? towerDef(h)->Color : data::Color{}, h->Pos, 100);
            }
        }
    }

    const double W = encounterCanvasWidth(s), H = encounterCanvasHeight(s);
    for (OrbitalProjectile* o : list) {
        if (!o->Launched || o->Dead) continue;
        if (o->Target.Live()) {
            const Enemy* t = o->Target.E;
            double want = pmath::Atan2(t->Pos.Y - o->Pos.Y, t->Pos.X - o->Pos.X);
            // The remainder turns the difference into the shorter way round. From -3.0 to 3.0 the
            // plain difference is 6.0, but the orbital turns about -0.28. The clamp then limits
            // the turn to 8 radians per unit of tick time.
            double diff = std::remainder(want - o->Angle, twoPi);
            o->Angle += std::clamp(diff, -8 * dt, 8 * dt);
            o->Vel = {o->Speed * pmath::Cos(o->Angle), o->Speed * pmath::Sin(o->Angle)};
        }
        o->Pos = {o->Pos.X + o->Vel.X * dt, o->Pos.Y + o->Vel.Y * dt};
        // An orbital whose target is gone flies straight on, so leaving the canvas by more than
        // 100 is what ends one that meets nobody.
        if (o->Pos.X < -100 || o->Pos.X > W + 100 || o->Pos.Y < -100 || o->Pos.Y > H + 100) o->Dead = true;
    }

    if (s.enemyGrid) {
        const double contact = overtureContactQueryRadius();
        for (OrbitalProjectile* o : list) {
            if (!o->Launched || o->Dead) continue;
            // This loop needs a list of its own: applyOrbitalHit queries into the shared result
            // list for its splash and for the chain target.
            s.enemyGrid->QueryRadius(s.heroQueryBuf, o->Pos.X, o->Pos.Y, contact);
            for (int idx : s.heroQueryBuf) {
                if (idx < 0 || size_t(idx) >= s.enemies.size()) continue;
                Enemy* n = s.enemies[size_t(idx)];
                if (n == nullptr || n->Dead || n->Def == nullptr || o->hasHit(n)) continue;
                double reach = n->Def->Size + 8;
                if (dist2(n->Pos, o->Pos) >= reach * reach) continue;
                // A hit that chains has rewritten the orbital with a new target, so the walk must
                // stop here. An orbital therefore strikes at most one enemy directly per tick.
                o->Dead = !applyOrbitalHit(s, h, o, n);
                break;
            }
        }
    }

    size_t keep = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i]->Dead) {
            returnOrbital(s, list[i]);
        } else {
            // The survivors move forward in their old order, which the launch step relies on when
            // it takes the first orbiting entry. Dead records have gone back by now, and the final
            // resize only shortens the list.
            list[keep++] = list[i];
        }
    }
    list.resize(keep);
}

bool launchCoopOvertureOrbitRelay(World& s, Tower* h) {
    if (h == nullptr || !h->IsHero || h->Kind != towerKind::heroOverture) return false;
    const double reach2 = h->RangeSq > 0 ? h->RangeSq : h->Range * h->Range;
    Enemy* target = nullptr;
    double best = 0;
    for (Enemy* e : s.enemies) {
        if (e == nullptr || e->Dead || e->Def == nullptr) continue;
        const double d = dist2(e->Pos, h->Pos);
        if (d > reach2) continue;
        // Equal distances are settled by the lower generation, so the choice does not depend on
        // the order of the enemy list. An enemy exactly at the range's edge is accepted here.
        if (target == nullptr || d < best || (d == best && e->Generation < target->Generation)) target = e, best = d;
    }
    if (target == nullptr || !ensureOvertureOrbitalBuffer(s, h)) return false;
    auto& list = *h->HeroOrbitProjectiles;
    OrbitalProjectile* o = nullptr;
    for (OrbitalProjectile* c : list) {
        if (c->Launched || c->Dead) continue;
        // Age grows only while an orbital circles, so the largest value marks the one longest on
        // the ring. The lower slot settles a tie.
        if (o == nullptr || c->Age > o->Age || (c->Age == o->Age && c->SlotIndex < o->SlotIndex)) o = c;
    }
    if (o == nullptr) {
        // Admission is asked only for a new orbital, as one on the ring already counts towards the
        // limit. The new one needs no slot, because it is launched at once.
        if (!admitOrbitalGroup(s, h, 1)) return false;
        o = getOrbital(s);
        o->Pos = h->Pos, o->Speed = 600, o->ChainCount = 2;
        list.push_back(o);
    }
    // The hero's damage: a fresh orbital carries none of its own yet.
    o->Damage = (1 + h->HeroMomentum / 100) * h->Damage;
    if (o->Speed <= 0) o->Speed = 600;
    o->Launched = true;
    o->Target = {target, target->Generation};
    // Resetting the count forgets earlier hits, so the launched orbital may strike any enemy.
    o->HitCount = 0;
    aimAt(o, target);
    ++h->HeroLaunchCount;
    return true;
}

void overtureOnNearbyKill(World& s, Tower* credited, const Enemy* dead) {
    if (dead == nullptr || dead->OvertureKillCredit) return;
    auto bump = [&](Tower* h) {
        // The credited tower itself gains nothing here, so in co-op a kill by one overture hero
        // can still feed another one nearby.
        if (h == nullptr || h == credited || !h->IsHero || h->Kind != towerKind::heroOverture) return;
        double r = 250 * s.worldScale;
        if (dist2(h->Pos, dead->Pos) > r * r) return;
        // From level 10 a nearby kill is worth 5 momentum instead of 3. The cap of 100 is the same
        // as for the hero's own kills.
        h->HeroMomentum = std::min(100.0, h->HeroMomentum + (h->HeroLevel >= 10 ? 5 : 3));
    };
    if (s.gameMode == ModeCoop) {
        for (Tower* h : s.coopHeroTowers) bump(h);
    } else {
        bump(s.heroTower);
    }
}

}  // namespace hw::gameplay
