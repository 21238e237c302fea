/*
 * Recycles the encounter's records: prewarm fills the pools to a capacity plan, takes pop from the
 * back, and returns clear a record and push it back, or release it once the pool is at its cap.
 * Enemy records come either from a shared block or from new, so they are released through
 * dropEnemy, which tells the two apart. The World's part here installs mode hooks, admits enemies
 * to the live list and keeps the tower grid current.
 */
#include "internal/scenes/gameplay/world/pools.hpp"

#include <cstdint>
#include <new>

#include "internal/core/panic.hpp"
#include "internal/core/recordblock.hpp"
#include "internal/scenes/gameplay/world/barriers.hpp"
#include "internal/scenes/gameplay/world/capacity_plan.hpp"
#include "internal/scenes/gameplay/world/enemy_marks.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {

namespace {

// Distance between neighbouring records in a block, 64 bytes beyond the record's own size. The
// assertion below keeps each record aligned, given an aligned base, and dropEnemy uses the same
// stride to find a block's end.
constexpr size_t enemyStride = sizeof(Enemy) + 64;
static_assert(enemyStride % alignof(Enemy) == 0);

damageSourceMap* newDamageSources() {
    auto* m = new damageSourceMap();
    sizeMapFor(*m, damageSourceSlots);
    return m;
}

hitEnemySet* newHitSet() {
    auto* s = new hitEnemySet();
    sizeMapFor(*s, hitEnemySetMaxEntries);
    return s;
}


}  // namespace

// Drones go to the pool one by one and the lists are then emptied, so the enemy keeps no pointer
// to a drone that another may take next.
void gameplayPools::releaseEnemySwarmDrones(Enemy* e) {
    auto& pool = swarmDronePool;
    auto put = [&](inlineList<SwarmDrone*>& list) {
        for (int i = 0; i < list.size(); ++i) {
            SwarmDrone* d = list[i];
            if (d == nullptr) continue;
            *d = SwarmDrone{};
            if (pool.size() < swarmDronePoolCap) {
                pool.push_back(d);
            } else {
                delete d;
            }
        }
        list.clear();
    };
    put(e->SwarmDrones);
    put(e->EscortDrones);
}

// The World owns the hooks while both sides borrow a raw pointer. The pointers are taken before
// the move, which leaves hooks null.
void World::installRunHooks(std::unique_ptr<modeRunHooks> hooks) {
    withdrawRunHooks();
    towerSide.run = hooks.get();
    enemySide.modes = hooks.get();
    ownedRunHooks = std::move(hooks);
}

void World::withdrawRunHooks() {
    if (!ownedRunHooks) return;
    // A side that has since been pointed at other hooks keeps them; only pointers to the object
    // about to be destroyed are cleared.
    if (towerSide.run == ownedRunHooks.get()) towerSide.run = nullptr;
    if (enemySide.modes == ownedRunHooks.get()) enemySide.modes = nullptr;
    ownedRunHooks.reset();
}

World::~World() {
    for (PoisonCloud* c : poisonClouds) delete c;
}

gameplayPools::~gameplayPools() {
    auto drop = [](auto& pool) {
        for (auto* v : pool) delete v;
        pool.clear();
    };
    // Enemies are destroyed before their blocks are freed, because the destructors still run on
    // that memory.
    for (Enemy* e : enemyPool) dropEnemy(e);
    enemyPool.clear();
    for (const enemyBlock& b : enemyBlocks) freeRecordBlock(b.base);
    drop(swarmDronePool);
    drop(projectilePool);
    drop(orbitalProjectilePool);
    drop(poisonCloudPool);
    drop(hitEnemySetPool);
    drop(towerDronePool);
    drop(orbitalBufferPool);
}

Enemy* gameplayPools::getEnemy() {
    // Each take gets a new number, reused record or not, so a remembered Generation tells a
    // record's present enemy from an earlier one at the same address.
    ++enemyGeneration;
    auto& pool = enemyPool;
    if (!pool.empty()) {
        Enemy* e = pool.back();
        pool.pop_back();
        e->Generation = enemyGeneration;
        e->home = owner;
        // A record written while it lay in the pool may carry aura marks.
        if (owner != nullptr && (e->AuraSpeedBuff != 0 || e->NearWarden || e->NearMender))
            owner->enemySide.auraMarks = true;
        return e;
    }
    auto* e = new Enemy();
    e->Generation = enemyGeneration;
    e->home = owner;
    e->DamageSources = newDamageSources();
    e->damageSourcesPrepared = damageSourceSlots;
    return e;
}

void gameplayPools::returnEnemy(Enemy* e) {
    if (e == nullptr) return;
    releaseEnemySwarmDrones(e);
    damageSourceMap* keep = nullptr;
    // A map grown past the prepared slots is deleted instead of kept, so a pooled record may have
    // no map until prewarm gives it one.
    if (e->DamageSources != nullptr && e->DamageSources->size() <= damageSourceSlots) {
        keep = e->DamageSources;
    } else {
        delete e->DamageSources;
    }
    // The whole record is zeroed, so whoever takes it next, set up or not,
    // finds nothing of the enemy that left it; only the storage it owns stays.
    static_cast<enemyHead&>(*e) = enemyHead{};
    static_cast<enemyFields&>(*e) = enemyFields{};
    for (auto& p : e->OmegaOriginalPaths) p.clear();
    e->OmegaOriginalPaths.clear();
    e->damageSourcesPrepared = 0;
    if (keep != nullptr) {
        keep->clear();
        e->DamageSources = keep;
        e->damageSourcesPrepared = damageSourceSlots;
    }
    e->rebindDrones();
    auto& pool = enemyPool;
    if (pool.size() < enemyPoolCap) {
        pool.push_back(e);
    } else {
        dropEnemy(e);
    }
}

void gameplayPools::dropEnemy(Enemy* e) {
    if (e == nullptr) return;
    const auto at = reinterpret_cast<uintptr_t>(e);
    // Addresses are compared as integers against each block's half-open range. With base 1000,
    // stride 200 and 3 records, 1000 to 1599 is inside; such a record is only destroyed, since its
    // memory goes back with the whole block.
    for (const enemyBlock& b : enemyBlocks) {
        const auto base = reinterpret_cast<uintptr_t>(b.base);
        if (at >= base && at < base + b.count * enemyStride) {
            e->~Enemy();
            return;
        }
    }
    delete e;
}

hitEnemySet* gameplayPools::getHitEnemiesMap() {
    auto& pool = hitEnemySetPool;
    if (!pool.empty()) {
        hitEnemySet* s = pool.back();
        pool.pop_back();
        s->clear();
        return s;
    }
    return newHitSet();
}

void gameplayPools::returnHitEnemiesMap(hitEnemySet* s) {
    if (s == nullptr) return;
    auto& pool = hitEnemySetPool;
    if (s->size() <= hitEnemySetMaxEntries && pool.size() < hitEnemySetPoolCap) {
        s->clear();
        pool.push_back(s);
    } else {
        delete s;
    }
}

void gameplayPools::returnProjectile(Projectile* p) {
    if (p == nullptr) return;
    // The hit set goes back first, since zeroing the record would lose the pointer to it.
    returnHitEnemiesMap(p->HitEnemies);
    *p = Projectile{};
    auto& pool = projectilePool;
    if (pool.size() < projectilePoolCap) {
        pool.push_back(p);
    } else {
        delete p;
    }
}

void gameplayPools::returnPoisonCloud(PoisonCloud* c) { returnPlain(poisonCloudPool, c, poisonCloudPoolCap); }
void gameplayPools::returnTowerDrone(Drone* d) { returnPlain(towerDronePool, d, towerDronePoolCap); }

void gameplayPools::prewarm(const EncounterCapacityPlan& plan) {
    auto& p = *this;
    // The records still wanted come from one block, pushed so that takes walk it forward.
    const size_t want = plan.Enemies > 0 && size_t(plan.Enemies) > p.enemyPool.size()
                            ? size_t(plan.Enemies) - p.enemyPool.size() : 0;
    char* block = want > 0 ? static_cast<char*>(allocateRecordBlock(want * enemyStride)) : nullptr;
    if (want > 0 && block == nullptr) panicf("gameplay: no memory for %d enemy records", int64_t(want));
    if (block != nullptr) enemyBlocks.push_back({block, want});
    // Counts down, so the first record pushed is the highest in the block. Takes pop the last one
    // pushed, so with want at 3 they get slots 0, 1 and 2 in turn.
    size_t next = want;
    growPointerPool(p.enemyPool, plan.Enemies, [&] {
        auto* e = new (block + --next * enemyStride) Enemy();
        e->DamageSources = newDamageSources();
        e->damageSourcesPrepared = damageSourceSlots;
        return e;
    });
    for (Enemy* e : p.enemyPool) {
        if (e->DamageSources == nullptr) {
            e->DamageSources = newDamageSources();
        } else {
            sizeMapFor(*e->DamageSources, damageSourceSlots);
        }
        e->damageSourcesPrepared = damageSourceSlots;
        e->rebindDrones();
    }
    growPointerPool(p.swarmDronePool, plan.SwarmDrones, [] { return new SwarmDrone(); });
    growPointerPool(p.projectilePool, plan.Projectiles, [] { return new Projectile(); });
    growPointerPool(p.orbitalProjectilePool, plan.OrbitalProjectiles, [] { return new OrbitalProjectile(); });
    // The overture hero's orbital buffers: at least one, each with room for the plan.
    if (p.orbitalBufferPool.empty()) p.orbitalBufferPool.push_back(new std::vector<OrbitalProjectile*>());
    for (auto* b : p.orbitalBufferPool) {
        if (b->capacity() < size_t(std::max<int64_t>(plan.OrbitalProjectiles, 0)))
            b->reserve(size_t(plan.OrbitalProjectiles));
    }
    growPointerPool(p.poisonCloudPool, plan.PoisonClouds, [] { return new PoisonCloud(); });

    // Without a count of its own, the plan gives each projectile a set: 300 projectiles and 40
    // orbital ones want 340.
    int64_t target = plan.HitMaps > 0 ? plan.HitMaps : plan.Projectiles + plan.OrbitalProjectiles;
    if (target > 0 && p.hitEnemySetPool.capacity() < size_t(target)) p.hitEnemySetPool.reserve(size_t(target));
    for (auto*& s : p.hitEnemySetPool) {
        if (s == nullptr) {
            s = newHitSet();
        } else {
            sizeMapFor(*s, hitEnemySetMaxEntries);
        }
    }
    while (int64_t(p.hitEnemySetPool.size()) < target) p.hitEnemySetPool.push_back(newHitSet());
}

void gameplayPools::trim() {
    auto& p = *this;
    // Enemies need their own release here, as a plain delete on a record inside a block would be
    // invalid.
    trimPool(p.enemyPool, enemyPoolCap, [this](Enemy* e) { dropEnemy(e); });
    trimPool(p.hitEnemySetPool, hitEnemySetPoolCap);
    trimPool(p.poisonCloudPool, poisonCloudPoolCap);
    trimPool(p.projectilePool, projectilePoolCap);
    trimPool(p.orbitalProjectilePool, orbitalProjectileTrim);
    trimPool(p.towerDronePool, towerDronePoolCap);
    trimPool(p.swarmDronePool, swarmDronePoolCap);
}

PoisonCloud* World::acquirePoisonCloud() {
    return acquirePooled(poisonClouds, pools.poisonCloudPool, capacityFrozen, capacityPlan.PoisonClouds, 256);
}

// False leaves the enemy unlisted and in the caller's hands. Once capacity is frozen the list may
// not grow, so a full list refuses the enemy and counts the refusal.
bool World::admitEnemy(Enemy* e) {
    if (capacityFrozen && enemies.size() >= enemies.capacity()) {
        ++enemyAdmissionSkipped;
        return false;
    }
    noteEnemyMayBar(*this, *e);
    enemies.push_back(e);
    return true;
}

void World::ensureTowerSpatialGrid() {
    if (!towerGrid) towerGrid = std::make_unique<spatial::SpatialGrid>(spatial::NewSpatialGrid(canvasW, canvasH, 100));
    if (towerQueryResults.capacity() == 0) towerQueryResults.reserve(512);
    // The count catches towers added or removed without the flag, but not a move or an equal
    // exchange: one removed and one added leaves 12 at 12, so such changes must set
    // towerGridDirty.
    if (!towerGridDirty && towerGridCount == int64_t(towers.size())) return;
    towerGrid->Clear();
    for (const Tower* t : towers) towerGrid->InsertPrepared(t->Pos.X, t->Pos.Y);
    towerGridDirty = false;
    towerGridCount = int64_t(towers.size());
}

}  // namespace hw::gameplay
