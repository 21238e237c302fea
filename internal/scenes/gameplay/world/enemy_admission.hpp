#pragma once

// A reservation of enemy slots and swarm drones against the encounter's
// capacity plan. Held by the caller for one spawning step.

#include <cstdint>

#include "internal/scenes/gameplay/world/content.hpp"
#include "internal/scenes/gameplay/world/entities.hpp"

namespace hw::gameplay {

struct World;

inline constexpr uint8_t admitToEnemies = 0;
inline constexpr uint8_t admitToSpawnBuffer = 1;
inline constexpr uint8_t admitToPendingBoss = 2;

struct enemyAdmission {
    World* world = nullptr;
    uint8_t destination = 0;
    int64_t enemiesLeft = 0;
    int64_t dronesLeft = 0;

    Enemy* checkout();
    Enemy* newEnemy(const data::EnemyDef* def, int64_t pathID, double x, double y, double waveMult);
    Enemy* newEnemyWithExactSwarm(const data::EnemyDef* def, int64_t pathID, double x, double y, double waveMult,
                                  const Modifier& mods, int64_t drones);
};

// Back to the pool: the drone admission the enemy held is released first.
void releaseEnemyToPool(World& w, Enemy* e);

}  // namespace hw::gameplay
