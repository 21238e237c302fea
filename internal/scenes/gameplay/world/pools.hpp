#pragma once

// Free lists of the short-lived combat objects. Each World owns its own, so
// the two arenas of a versus match never share records.

#include <cstdint>
#include <vector>

#include "internal/scenes/gameplay/world/entities.hpp"

namespace hw::gameplay {

struct EncounterCapacityPlan;

inline constexpr size_t enemyPoolCap = 8192;
inline constexpr size_t swarmDronePoolCap = 4096;
inline constexpr size_t projectilePoolCap = 4000;
inline constexpr size_t orbitalProjectileTrim = 32;
inline constexpr size_t damageNumberPoolCap = 512;
inline constexpr size_t poisonCloudPoolCap = 256;
inline constexpr size_t impactEffectPoolCap = 512;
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
    std::vector<DamageNumber*> damageNumberPool;
    std::vector<PoisonCloud*> poisonCloudPool;
    std::vector<ImpactEffect*> impactEffectPool;
    std::vector<hitEnemySet*> hitEnemySetPool;
    std::vector<Drone*> towerDronePool;
    std::vector<std::vector<OrbitalProjectile*>*> orbitalBufferPool;

    // Starts at 1 and every take increments it first, so no enemy ever
    // carries generation 0.
    uint64_t currentEnemyGeneration() const { return enemyGeneration; }

    Enemy* getEnemy();
    void returnEnemy(Enemy* e);
    hitEnemySet* getHitEnemiesMap();
    // Back to the pool when it held at most 128 entries and the pool has room;
    // otherwise let go.
    void returnHitEnemiesMap(hitEnemySet* s);
    void returnProjectile(Projectile* p);
    void returnDamageNumber(DamageNumber* d);
    void returnPoisonCloud(PoisonCloud* c);
    void returnImpactEffect(ImpactEffect* e);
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
