#pragma once

// The projectiles' pool and admission: a shot is taken from the World's pool
// once the frame's admission has room for it, so that a frozen capacity never
// grows. The tower phase, its hooks and the projectile phase all fire through it.

#include <cstdint>

namespace hw::gameplay {

struct World;
struct Projectile;

Projectile* getProjectile(World& w);
void recycleActiveProjectile(World& s, Projectile* p);
int64_t projectileCapacityLimit(const World& s);
void ensureProjectileAdmission(World& s);
void beginProjectileAdmissionFrame(World& s);
bool admitProjectileGroup(World& s, int64_t n, int64_t m);
bool projectileDestinationHasRoom(const World& s, int64_t n);
void recordProjectileDestinationFailure(World& s, int64_t n);

}  // namespace hw::gameplay
