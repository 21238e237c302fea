/*
 * Grants room for a batch of enemies, hands them out one by one against that grant, files them in
 * a list or as the pending boss, and takes them back. The order is reserve, newEnemy or
 * newEnemyWithExactSwarm, commitEnemy, then releaseEnemyToPool at the end. While the world's
 * capacity is frozen, the reservation checks list room, pooled records and drone storage, and the
 * later steps panic when a count does not fit. Otherwise a grant needs only sane counts. Drones in
 * use are counted in swarmDroneAdmissionUsed, on the world the enemy names as owner.
 */
#include "internal/scenes/gameplay/world/enemy_admission.hpp"

#include "internal/core/panic.hpp"
#include "internal/scenes/gameplay/enemies/enemy.hpp"
#include "internal/scenes/gameplay/world/barriers.hpp"
#include "internal/scenes/gameplay/world/pools.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {

namespace {

Modifier neutralMods() {
    Modifier m;
    m.EnemyHealthMult = 1;
    m.EnemySpeedMult = 1;
    return m;
}

}  // namespace

// Four enemies of a definition with 3 drones ask for a total of 12 and 3 each; a null definition
// asks for none.
std::pair<enemyAdmission, bool> World::reserveEnemyAdmissionForDef(int64_t count, uint8_t destination,
                                                                  const data::EnemyDef* def) {
    int64_t per = def != nullptr ? def->SwarmDroneCount : 0;
    return reserveEnemyAdmissionWithSwarm(count, destination, count * per, per);
}

// Changes nothing but the refusal counters, so a grant is measured against the room at the time of
// the call. When the second value is false, the grant is empty.
std::pair<enemyAdmission, bool> World::reserveEnemyAdmissionWithSwarm(int64_t n, uint8_t destination, int64_t total,
                                                                     int64_t perEnemy) {
    if (n < 0) {
        if (capacityFrozen) ++enemyAdmissionSkipped;
        return {{}, false};
    }
    if (total < 0 || perEnemy < 0 || perEnemy > 9) {
        if (capacityFrozen) ++enemyAdmissionSkipped, ++swarmDroneAdmissionSkipped;
        return {{}, false};
    }
    enemyAdmission granted{this, destination, n, total};
    // Without frozen capacity the lists may still grow, so no room is checked.
    if (n == 0 || !capacityFrozen) return {granted, true};

    const int64_t cap = capacityPlan.Enemies;
    auto& pool = pools.enemyPool;
    // The cap is compared with n first, so the subtraction cannot go negative. With a cap of 100
    // and n of 5, up to 95 may be active, buffered and pending together.
    bool ok = cap > 0 && cap >= n &&
              cap - n >= int64_t(enemies.size() + spawnBuffer.size()) + (bossPendingEnemy != nullptr ? 1 : 0) &&
              int64_t(enemies.capacity()) >= cap && int64_t(aliveEnemies.capacity()) >= cap &&
              int64_t(spawnBuffer.capacity()) >= cap &&
              !(destination == admitToPendingBoss && bossPendingEnemy != nullptr) && int64_t(pool.size()) >= n;
    // The pool holds at least n by now, so the index counted from its back stays in range.
    for (int64_t i = 0; ok && i < n; ++i) {
        const Enemy* e = pool[pool.size() - 1 - size_t(i)];
        ok = e != nullptr && e->DamageSources != nullptr && e->damageSourcesPrepared >= damageSourceSlots &&
             e->SwarmDrones.capacity() >= perEnemy && e->EscortDrones.capacity() >= 3;
    }
    if (!ok) {
        ++enemyAdmissionSkipped;
        return {{}, false};
    }
    // The used count is raised only as each enemy is made. With a cap of 50 and a total of 12, it
    // may stand at 38 at most.
    if (total > 0) {
        const int64_t dcap = capacityPlan.SwarmDrones;
        bool dok = dcap > 0 && dcap >= total && swarmDroneAdmissionUsed <= dcap - total &&
                   int64_t(activeSwarmDrones.capacity()) >= dcap &&
                   int64_t(pools.swarmDronePool.size()) >= total;
        if (!dok) {
            ++enemyAdmissionSkipped, ++swarmDroneAdmissionSkipped;
            return {{}, false};
        }
    }
    return {granted, true};
}

// Frozen, a second pending boss or an unknown destination panics; otherwise the boss is replaced
// and an unknown destination files nothing.
void World::commitEnemy(uint8_t destination, Enemy* e) {
    if (e != nullptr) noteEnemyMayBar(*this, *e);
    if (capacityFrozen) {
        switch (destination) {
            case admitToEnemies: enemies.push_back(e); break;  // room reserved
            case admitToSpawnBuffer: spawnBuffer.push_back(e); break;
            case admitToPendingBoss:
                if (bossPendingEnemy != nullptr) panicf("gameplay: replacing admitted pending boss");
                bossPendingEnemy = e;
                break;
            default: panicf("gameplay: unknown enemy admission destination");
        }
        return;
    }
    switch (destination) {
        case admitToEnemies: enemies.push_back(e); break;
        case admitToSpawnBuffer: spawnBuffer.push_back(e); break;
        case admitToPendingBoss: bossPendingEnemy = e; break;
        default: break;
    }
}

Enemy* enemyAdmission::checkout() {
    if (world == nullptr || enemiesLeft < 1) panicf("gameplay: enemy checkout without admission");
    --enemiesLeft;
    // Frozen: the reservation guaranteed a prepared record, so getEnemy never
    // makes one.
    return world->pools.getEnemy();
}

Enemy* enemyAdmission::newEnemy(const data::EnemyDef* def, int64_t pathID, double x, double y, double waveMult) {
    return newEnemyWithExactSwarm(def, pathID, x, y, waveMult, neutralMods(), def != nullptr ? def->SwarmDroneCount : 0);
}

// k is the enemy's whole drone count, not an extra on top of the definition's. For a base of 3 and
// a k of 5, the drones are set up again at 5.
Enemy* enemyAdmission::newEnemyWithExactSwarm(const data::EnemyDef* def, int64_t pathID, double x, double y,
                                              double waveMult, const Modifier& mods, int64_t k) {
    if (def != nullptr && k < def->SwarmDroneCount) panicf("gameplay: exact SwarmDrone count below authored base");
    Enemy* e = checkout();
    // No owner is recorded and no drones are charged on this path.
    if (!world->capacityFrozen) {
        initializeEnemyWithModsMode(e, def, pathID, x, y, waveMult, mods, false);
        if (k != def->SwarmDroneCount) initSwarmDronesMode(e, k, false);
        return e;
    }
    if (k < 0 || k > dronesLeft) panicf("gameplay: enemy SwarmDrone checkout exceeds admission");
    initializeEnemyWithModsMode(e, def, pathID, x, y, waveMult, mods, true);
    if (k != def->SwarmDroneCount && !initSwarmDronesMode(e, k, true))
        panicf("gameplay: exact enemy SwarmDrone checkout exceeds prepared arena");
    // Charged only once the drones are set up, against both the grant and the world.
    dronesLeft -= k;
    if (k > 0) {
        if (e->swarmDroneAdmissionOwner != nullptr && e->swarmDroneAdmissionOwner != world)
            panicf("gameplay: SwarmDrone owner moved between scenes");
        e->swarmDroneAdmissionOwner = world;
        world->swarmDroneAdmissionUsed += k;
    }
    return e;
}

void releaseEnemyToPool(World& w, Enemy* e) {
    if (e == nullptr) return;
    World* owner = e->swarmDroneAdmissionOwner;
    if (owner != nullptr && owner->capacityFrozen) {
        // The amount comes from the record's own lists, so they must still hold their drones here.
        owner->swarmDroneAdmissionUsed -= e->SwarmDrones.size() + e->EscortDrones.size();
        if (owner->swarmDroneAdmissionUsed < 0) panicf("gameplay: negative SwarmDrone admission count");
    }
    // Cleared before pooling, so that the next use is not taken for this owner's.
    e->swarmDroneAdmissionOwner = nullptr;
    w.pools.returnEnemy(e);
}

}  // namespace hw::gameplay
