#pragma once

// Process-wide free lists of the short-lived combat objects, shared by every
// gameplay scene of the process. Used as stacks on the game-loop thread only.

#include <cstdint>
#include <vector>

#include "internal/scenes/gameplay/entities.hpp"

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

struct gameplayPools {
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
};

gameplayPools& pools();

// Process-wide; starts at 1 and every take increments it first, so no enemy
// ever carries generation 0.
uint64_t currentEnemyGeneration();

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

void prewarmGameplayObjectPools(const EncounterCapacityPlan& plan);
void trimGameplayObjectPools();

// Leaves a map able to hold n entries without rehashing.
template <class M>
void sizeMapFor(M& m, size_t n) {
    m.clear();
    m.reserve(n);
}

}  // namespace hw::gameplay
