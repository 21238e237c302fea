/*
 * Gives an enemy two rings of drones: an immortal one around itself and a breakable ring of three
 * around another enemy it escorts. Drone records are drawn from the World's pool and go back to
 * it, while swarmDroneAdmissionUsed counts the slots claimed against the frozen plan. The
 * functions that grow a ring for a World check for room, build the ring and claim last, so a
 * refusal leaves that count alone. updateEscortFlight picks the escort's target; updateSwarmDrones
 * turns both rings, and rebuildActiveSwarmDrones must follow it, since the grid is filled from the
 * positions it sets.
 */
#include <cmath>
#include <numbers>

#include "internal/core/panic.hpp"
#include "internal/pmath/pmath.hpp"
#include "internal/scenes/gameplay/enemies/enemy.hpp"
#include "internal/scenes/gameplay/world/enemy_side.hpp"
#include "internal/scenes/gameplay/world/pools.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/world/geometry.hpp"
#include "internal/scenes/gameplay/world/prefetch.hpp"

namespace hw::gameplay {

namespace {

// Radians per unit of dt, shared by both rings: a full turn takes about 1.96.
constexpr double ringTurnRate = 3.2;

// The pools of the World the enemy lives in.
gameplayPools& homeOf(const Enemy* e) {
    if (e->home == nullptr) panicf("gameplay: enemy record outside a World");
    return e->home->pools;
}

// The record may be deleted here when the pool is at its cap, so the caller must clear its slot
// and not touch d again.
void giveBack(gameplayPools& pools, SwarmDrone* d) {
    auto& pool = pools.swarmDronePool;
    *d = SwarmDrone{};
    if (pool.size() < swarmDronePoolCap) {
        pool.push_back(d);
    } else {
        delete d;
    }
}

// Wipes the record first, so a drone set up again loses its damage, flash and respawn wait. The
// carrier's Def must not be null.
void setUpDrone(SwarmDrone* d, Enemy* carrier, bool immortal, int64_t slot, int64_t count, double x, double y) {
    *d = SwarmDrone{};
    d->Size = 10;
    d->Pos = {x, y};
    d->Health = d->MaxHP = carrier->Def->SwarmDroneHealth;
    d->Owner = carrier;
    d->Immortal = immortal;
    d->SlotIndex = slot;
    d->SlotCount = count;
}

// Enemy records can be reused, so a pointer alone does not identify a target: the generation noted
// when it was picked must still match.
bool alive(const Enemy* t, uint64_t gen) {
    return t != nullptr && !t->Dead && t->Def != nullptr && t->Generation == gen;
}

// The frozen plan has room for `needed` more drones.
bool droneRoom(const World& s, int64_t needed) {
    const int64_t cap = s.capacityPlan.SwarmDrones;
    // Admission, list storage and pooled records must all suffice. With cap 12 and 3 needed, 9 in
    // use passes and 10 does not.
    return cap > 0 && cap >= needed && s.swarmDroneAdmissionUsed <= cap - needed &&
           int64_t(s.activeSwarmDrones.capacity()) >= cap && int64_t(s.pools.swarmDronePool.size()) >= needed;
}

// Remembers which World holds the claim, because releaseEnemyEscortDrones gets no World and lowers
// the count through this pointer.
void claimDrones(World& s, Enemy* e, int64_t n) {
    if (e->swarmDroneAdmissionOwner != nullptr && e->swarmDroneAdmissionOwner != &s)
        panicf("gameplay: SwarmDrone owner moved between scenes");
    e->swarmDroneAdmissionOwner = &s;
    s.swarmDroneAdmissionUsed += n;
}

}  // namespace

// An immortal drone only flashes. Another one with 10 health hit for 12 ends at 0 in State 1,
// which keeps it out of the active list until updateSwarmDrones brings it back.
void swarmDroneTakeDamage(SwarmDrone* d, double amount) {
    d->HitFlash = 0.25;
    if (d->Immortal) return;
    d->Health -= amount;
    if (d->Health <= 0) {
        d->State = 1;
        d->Health = 0;
        d->HitFlash = 0;
        d->RespawnTimer = d->Owner != nullptr && d->Owner->Def != nullptr ? d->Owner->Def->SwarmDroneRespawnTime : 0;
    }
}

// Makes the ring exactly n drones long, filling empty slots and returning surplus ones. It does
// not touch the admission count, which is the caller's to settle. When prepared, records come from
// the pool alone and nothing is allocated.
bool configureSwarmDroneRing(inlineList<SwarmDrone*>& list, Enemy* carrier, int64_t n, bool immortal, bool prepared,
                             double x, double y) {
    if (n < 0 || carrier == nullptr || carrier->Def == nullptr) return false;
    // The rings live in the enemy's inline slots (9 swarm, 3 escort); they
    // never move to other storage.
    if (n > list.capacity()) return false;
    auto& pool = homeOf(carrier).swarmDronePool;
    const int64_t have = list.size();
    // Counts new slots plus empty ones within the part that stays: growing from 3 to 5 with one
    // empty slot needs 2 + 1 = 3 records.
    int64_t needed = std::max<int64_t>(0, n - have);
    for (int64_t i = 0; i < std::min(have, n); ++i)
        if (list[int(i)] == nullptr) ++needed;
    // Tested before any slot changes, so a refused ring stays as it was.
    if (prepared && int64_t(pool.size()) < needed) return false;
    for (int64_t i = n; i < have; ++i) {
        if (list[int(i)] != nullptr) giveBack(homeOf(carrier), list[int(i)]);
        list[int(i)] = nullptr;
    }
    // The slots past the old length may hold leftover pointers; the loop below would take those
    // for live drones.
    for (int64_t i = have; i < n; ++i) list[int(i)] = nullptr;
    for (int64_t i = 0; i < n; ++i) {
        SwarmDrone*& slot = list[int(i)];
        if (slot == nullptr) {
            if (!pool.empty()) {
                slot = pool.back();
                pool.pop_back();
            } else if (prepared) {
                panicf("gameplay: prepared SwarmDrone pool exhausted");
            } else {
                slot = new SwarmDrone();
            }
        }
        // Drones already in the ring are set up again too, as their slot count may have changed;
        // this also restores their health.
        setUpDrone(slot, carrier, immortal, i, n, x, y);
    }
    list.len = int(n);
    return true;
}

// Zero or a negative n empties the ring and succeeds.
bool initSwarmDronesMode(Enemy* e, int64_t n, bool prepared) {
    if (n > 0) return configureSwarmDroneRing(e->SwarmDrones, e, n, true, prepared, e->Pos.X, e->Pos.Y);
    for (int i = 0; i < e->SwarmDrones.size(); ++i) {
        if (e->SwarmDrones[i] != nullptr) giveBack(homeOf(e), e->SwarmDrones[i]);
        e->SwarmDrones[i] = nullptr;
    }
    e->SwarmDrones.len = 0;
    return true;
}

// Takes its count from the ring's length, so it must run before len is cleared; a second call on
// the emptied ring subtracts nothing.
void releaseEnemyEscortDrones(Enemy* e) {
    const int n = e->EscortDrones.size();
    for (int i = 0; i < n; ++i) {
        if (e->EscortDrones[i] != nullptr) giveBack(homeOf(e), e->EscortDrones[i]);
        e->EscortDrones[i] = nullptr;
    }
    World* owner = e->swarmDroneAdmissionOwner;
    if (owner != nullptr && owner->capacityFrozen) {
        owner->swarmDroneAdmissionUsed -= n;
        if (owner->swarmDroneAdmissionUsed < 0) panicf("gameplay: negative SwarmDrone admission count");
    }
    e->EscortDrones.len = 0;
}

// Builds or refills the escort ring of three at the target's position. EscortTarget must be set
// first; under a frozen plan each refusal is counted as skipped.
bool spawnEscortDrones(World& s, Enemy* e) {
    const bool frozen = s.capacityFrozen;
    auto fail = [&] {
        if (frozen) ++s.swarmDroneAdmissionSkipped;
        return false;
    };
    if (e == nullptr || e->EscortTarget == nullptr) return fail();
    inlineList<SwarmDrone*>& list = e->EscortDrones;
    const int64_t have = list.size();
    // Worked out before the ring is configured, which fills the empty slots this counts. Only the
    // newly filled ones are claimed afterwards.
    int64_t needed = std::max<int64_t>(0, 3 - have);
    for (int64_t i = 0; i < std::min<int64_t>(have, 3); ++i)
        if (list[int(i)] == nullptr) ++needed;
    if (frozen && needed > 0 && !droneRoom(s, needed)) return fail();
    const Enemy* t = e->EscortTarget;
    if (!configureSwarmDroneRing(list, e, 3, false, frozen, t->Pos.X, t->Pos.Y)) return fail();
    if (needed > 0) claimDrones(s, e, needed);
    return true;
}

void updateSwarmDrones(World& s, Enemy* e, double dt) {
    e->CoreOrbitAngle += ringTurnRate * dt;
    e->EscortOrbitAngle += ringTurnRate * dt;
    auto fade = [&](inlineList<SwarmDrone*>& l) {
        for (int i = 0; i < l.size(); ++i)
            if (l[i] != nullptr && l[i]->HitFlash > 0) l[i]->HitFlash -= dt;
    };
    fade(e->SwarmDrones);
    fade(e->EscortDrones);

    // A definition without an orbit radius gets 28, scaled to the world.
    double r = e->Def->SwarmDroneOrbitRadius > 0 ? e->Def->SwarmDroneOrbitRadius * s.worldScale : 28 * s.worldScale;
    for (int i = 0; i < e->SwarmDrones.size(); ++i) {
        SwarmDrone* d = e->SwarmDrones[i];
        if (d == nullptr || d->SlotCount <= 0) continue;
        // Slots are spread evenly over the circle: with three drones they stand 120 degrees apart,
        // and the shared angle turns them together.
        double a = double(d->SlotIndex) * (twoPi / double(d->SlotCount)) + e->CoreOrbitAngle;
        d->Pos = {e->Pos.X + r * pmath::Cos(a), e->Pos.Y + r * pmath::Sin(a)};
    }

    // The target may have died or been reused since it was picked, so this comes before its
    // position is read. The pointer itself is left for updateEscortFlight to clear.
    if (!alive(e->EscortTarget, e->EscortTargetGen)) {
        if (e->EscortDrones.size() > 0) releaseEnemyEscortDrones(e);
        return;
    }
    const Enemy* t = e->EscortTarget;
    const double er = 38 * s.worldScale;
    for (int i = 0; i < e->EscortDrones.size(); ++i) {
        SwarmDrone* d = e->EscortDrones[i];
        if (d == nullptr || d->SlotCount <= 0) continue;
        double a = double(d->SlotIndex) * (twoPi / double(d->SlotCount)) + e->EscortOrbitAngle;
        // A broken drone keeps its old position while it waits. Once the timer runs out it has
        // full health and takes its place on the ring in the same call.
        if (d->State == 1) {
            d->RespawnTimer -= dt;
            if (d->RespawnTimer > 0) continue;
            d->State = 0;
            d->Health = d->MaxHP;
        }
        d->Pos = {t->Pos.X + er * pmath::Cos(a), t->Pos.Y + er * pmath::Sin(a)};
    }
}

// Drones of dead carriers and broken escort drones are left out. Core drones need no State test,
// as they are set up immortal.
void rebuildActiveSwarmDrones(World& s, uint8_t roles) {
    auto& out = s.activeSwarmDrones;
    out.clear();
    // Without the role no survivor has drones to sweep, but last tick's list and grid must still
    // be emptied.
    if (!(roles & sweepsDrones)) {
        if (s.swarmDroneGrid) s.swarmDroneGrid->Clear();
        return;
    }
    auto add = [&](SwarmDrone* d) {
        // Growing the list would allocate and move its storage, which a frozen scene must not do.
        if (s.capacityFrozen && out.size() >= out.capacity())
            panicf("gameplay: frozen active SwarmDrone capacity invariant violated");
        out.push_back(d);
    };
    for (size_t j = 0, n = s.enemies.size(); j < n; ++j) {
        prefetchAhead(s.enemies.data(), j, n, [](const Enemy* a) { prefetchBetween(&a->Dead, &a->EscortDrones); });
        Enemy* e = s.enemies[j];
        if (e->Dead) continue;
        for (int i = 0; i < e->SwarmDrones.size(); ++i)
            if (e->SwarmDrones[i] != nullptr) add(e->SwarmDrones[i]);
        for (int i = 0; i < e->EscortDrones.size(); ++i)
            if (e->EscortDrones[i] != nullptr && e->EscortDrones[i]->State != 1) add(e->EscortDrones[i]);
    }
    if (s.swarmDroneGrid) {
        s.swarmDroneGrid->Clear();
        for (const SwarmDrone* d : out) s.swarmDroneGrid->InsertPrepared(d->Pos.X, d->Pos.Y);
    }
}

// The nearest ground enemy wins over any flying one, however close: ground at 150 beats flying at
// 20. Squared distances suffice for the comparison. With no candidate the target stays unchanged.
void findEscortTarget(World& s, Enemy* e) {
    if (!s.enemyGrid) return;
    Enemy* ground = nullptr;
    Enemy* flying = nullptr;
    double groundD = 0, flyingD = 0;
    for (int idx : s.enemyGrid->QueryRadius(s.queryResults, e->Pos.X, e->Pos.Y, 200 * s.worldScale)) {
        if (idx < 0 || size_t(idx) >= s.enemies.size()) continue;
        Enemy* o = s.enemies[size_t(idx)];
        if (o == nullptr || o->Dead || o->Def == nullptr || o == e || o->Kind == enemyKind::hive) continue;
        double dx = o->Pos.X - e->Pos.X, dy = o->Pos.Y - e->Pos.Y;
        double d2 = dx * dx + dy * dy;
        if (o->Def->IsFlying) {
            if (flying == nullptr || d2 < flyingD) flying = o, flyingD = d2;
        } else if (ground == nullptr || d2 < groundD) {
            ground = o, groundD = d2;
        }
    }
    Enemy* pick = ground != nullptr ? ground : flying;
    if (pick != nullptr) {
        e->EscortTarget = pick;
        e->EscortTargetGen = pick->Generation;
    }
}

// Returns true only when there is no target and this step reaches (vx, vy); catching up with a
// target returns false, so the flight goes on.
bool updateEscortFlight(World& s, Enemy* e, double vx, double vy, double dt) {
    const double step = e->GetSpeed() * dt;
    // The ring is released before a new search, so spawnEscortDrones starts from an empty one for
    // the next target.
    if (e->EscortTarget != nullptr && !alive(e->EscortTarget, e->EscortTargetGen)) {
        e->EscortTarget = nullptr;
        releaseEnemyEscortDrones(e);
    }
    if (e->EscortTarget == nullptr) {
        e->EscortSearchTime -= dt;
        if (e->EscortSearchTime <= 0) {
            findEscortTarget(s, e);
            e->EscortSearchTime = 0.6;
            if (e->EscortTarget != nullptr && !spawnEscortDrones(s, e)) e->EscortSearchTime = 0;
        }
    }
    const Enemy* t = e->EscortTarget;
    geom::Vec2 goal{vx, vy};
    if (t != nullptr) {
        goal = t->Pos;
        // Over a ground target the carrier hovers 20 scaled units off in Y; a flying one is met at
        // its own position.
        if (!t->Def->IsFlying) goal.Y -= 20 * s.worldScale;
    }
    double dx = goal.X - e->Pos.X, dy = goal.Y - e->Pos.Y;
    double d = pmath::Sqrt(dx * dx + dy * dy);
    if (t == nullptr && d <= step) {
        e->Pos = goal;
        return true;
    }
    // A goal within one step is taken exactly, which prevents overshooting and a division by zero
    // distance. At distance 5 with step 2 it moves 2, 2, then lands.
    if (d > step) {
        e->Pos.X += dx / d * step;
        e->Pos.Y += dy / d * step;
        e->FlightFacingAngle = pmath::Atan2(dy, dx);
    } else {
        e->Pos = goal;
    }
    return false;
}

// Sets the core ring to n drones, 0 to 9, and keeps the admission count in step.
bool reconcileEnemyCoreSwarmDrones(World& s, Enemy* e, int64_t n) {
    if (e == nullptr || n < 0 || n > 9 || (n > 0 && e->Def == nullptr)) return false;
    const bool frozen = s.capacityFrozen;
    // Read before the ring is rebuilt, which overwrites its length. From 6 to 9 gives 3 to claim;
    // from 9 to 6 gives -3, which is added to the count.
    const int64_t diff = n - e->SwarmDrones.size();
    if (diff > 0 && frozen && !droneRoom(s, diff)) {
        ++s.swarmDroneAdmissionSkipped;
        return false;
    }
    if (!initSwarmDronesMode(e, n, frozen)) {
        if (frozen) ++s.swarmDroneAdmissionSkipped;
        return false;
    }
    if (diff > 0) {
        claimDrones(s, e, diff);
    } else if (diff < 0 && e->swarmDroneAdmissionOwner == &s && frozen) {
        s.swarmDroneAdmissionUsed += diff;
        if (s.swarmDroneAdmissionUsed < 0) panicf("gameplay: negative SwarmDrone admission count");
    }
    return true;
}

// Adds three immortal drones without resetting those already there. A ring of seven or more is
// refused, as it would pass the nine slots.
bool expandDreadSwarmDronesMode(Enemy* e, bool frozen) {
    if (e == nullptr || e->Def == nullptr) return false;
    inlineList<SwarmDrone*>& ring = e->SwarmDrones;
    const int64_t n = ring.size();
    auto& pool = homeOf(e).swarmDronePool;
    // The ring is the enemy's nine inline slots whether frozen or not.
    if (ring.capacity() < n + 3) return false;
    // Checked up front so that the loop cannot run dry with the ring half grown.
    if (frozen && pool.size() < 3) return false;
    for (int64_t i = n; i < n + 3; ++i) {
        SwarmDrone* d = nullptr;
        if (!pool.empty()) {
            d = pool.back();
            pool.pop_back();
        } else if (frozen) {
            panicf("gameplay: prepared SwarmDrone pool exhausted");
        } else {
            d = new SwarmDrone();
        }
        setUpDrone(d, e, true, i, n + 3, e->Pos.X, e->Pos.Y);
        ring[int(i)] = d;
    }
    ring.len = int(n + 3);
    // The older drones need the new count as well, or their spacing would not match: going from 6
    // to 9 narrows it from 60 to 40 degrees.
    for (int i = 0; i < ring.size(); ++i)
        if (ring[i] != nullptr) ring[i]->SlotCount = n + 3;
    return true;
}

bool expandDreadSwarmDrones(World& s, Enemy* e) {
    const bool frozen = s.capacityFrozen;
    if (frozen && !droneRoom(s, 3)) {
        ++s.swarmDroneAdmissionSkipped;
        return false;
    }
    if (!expandDreadSwarmDronesMode(e, frozen)) return false;
    claimDrones(s, e, 3);
    return true;
}

}  // namespace hw::gameplay
