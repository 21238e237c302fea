#pragma once

// Free lists of the short-lived combat objects. Each World owns its own, so
// the two arenas of a versus match never share records.

#include <cstdint>
#include <vector>

#include "internal/scenes/gameplay/world/entities.hpp"

namespace hw::gameplay {

struct EncounterCapacityPlan;

// Grows a free list to n records made by make().
template <class T, class Make>
void growPointerPool(std::vector<T*>& pool, int64_t n, Make make) {
    if (n <= 0) return;
    if (pool.capacity() < size_t(n)) pool.reserve(size_t(n));
    while (pool.size() < size_t(n)) pool.push_back(make());
}

// Lets go of the records past n, keeping the storage.
template <class T, class Drop>
void trimPool(std::vector<T*>& pool, size_t n, Drop drop) {
    if (pool.size() <= n) return;
    for (size_t i = n; i < pool.size(); ++i) {
        drop(pool[i]);
        pool[i] = nullptr;
    }
    pool.resize(n);  // keeps the capacity
}

template <class T>
void trimPool(std::vector<T*>& pool, size_t n) {
    trimPool(pool, n, [](T* v) { delete v; });
}

// A record back to its free list, cleared, while the list is under cap; let go otherwise.
template <class T>
void returnPlain(std::vector<T*>& pool, T* v, size_t cap) {
    if (v == nullptr) return;
    *v = T{};
    if (pool.size() < cap) {
        pool.push_back(v);
    } else {
        delete v;
    }
}

// The shared rule of the pooled short-lived records: the plan's limit once
// frozen, the default before; refuse when full or when frozen storage or the
// pool has run out.
template <class T>
T* acquirePooled(std::vector<T*>& live, std::vector<T*>& pool, bool frozen, int64_t planLimit, int64_t defaultLimit) {
    int64_t limit = (frozen && planLimit > 0) ? planLimit : defaultLimit;
    if (int64_t(live.size()) >= limit) return nullptr;
    if (frozen && (live.size() >= live.capacity() || pool.empty())) return nullptr;
    if (!pool.empty()) {
        T* v = pool.back();
        pool.pop_back();
        return v;
    }
    return new T();
}

inline constexpr size_t enemyPoolCap = 8192;
inline constexpr size_t swarmDronePoolCap = 4096;
inline constexpr size_t projectilePoolCap = 4000;
inline constexpr size_t orbitalProjectileTrim = 32;
inline constexpr size_t poisonCloudPoolCap = 256;
inline constexpr size_t hitEnemySetPoolCap = 4032;
inline constexpr size_t hitEnemySetMaxEntries = 128;
inline constexpr size_t towerDronePoolCap = 8192;
inline constexpr uint16_t damageSourceSlots = 64;

// The free lists of one World's short-lived combat objects and its enemy
// generation counter. Used as stacks on the game-loop thread only; whatever
// they hold is deleted with them.
class gameplayPools {
public:
    explicit gameplayPools(World* owner = nullptr) : owner(owner) {}
    ~gameplayPools();
    gameplayPools(const gameplayPools&) = delete;
    gameplayPools& operator=(const gameplayPools&) = delete;

    std::vector<Enemy*> enemyPool;
    std::vector<SwarmDrone*> swarmDronePool;
    std::vector<Projectile*> projectilePool;
    std::vector<OrbitalProjectile*> orbitalProjectilePool;
    std::vector<PoisonCloud*> poisonCloudPool;
    std::vector<hitEnemySet*> hitEnemySetPool;
    std::vector<Drone*> towerDronePool;
    std::vector<std::vector<OrbitalProjectile*>*> orbitalBufferPool;

    // Starts at 1 and every take increments it first: the first record taken
    // carries generation 2, and no enemy ever carries 0 or 1.
    uint64_t currentEnemyGeneration() const { return enemyGeneration; }

    Enemy* getEnemy();
    void returnEnemy(Enemy* e);
    hitEnemySet* getHitEnemiesMap();
    // Back to the pool when it held at most 128 entries and the pool has room;
    // otherwise let go.
    void returnHitEnemiesMap(hitEnemySet* s);
    void returnProjectile(Projectile* p);
    void returnPoisonCloud(PoisonCloud* c);
    void returnTowerDrone(Drone* d);

    void prewarm(const EncounterCapacityPlan& plan);
    void trim();

private:
    void releaseEnemySwarmDrones(Enemy* e);
    // Destroys a record: in place when it lies in a block, else deleted.
    void dropEnemy(Enemy* e);
    World* owner;
    // The prepared records lie in blocks, one line apart beyond a record's
    // size, so the same field of neighbouring records falls in different
    // cache sets. A block is freed with the pools.
    struct enemyBlock {
        char* base = nullptr;
        size_t count = 0;
    };
    std::vector<enemyBlock> enemyBlocks;
    uint64_t enemyGeneration = 1;
};

// Leaves a map able to hold n entries without rehashing.
template <class M>
void sizeMapFor(M& m, size_t n) {
    m.clear();
    m.reserve(n);
}

}  // namespace hw::gameplay
