#pragma once

// Towers: construction, stats, experience, targeting and the tower and
// projectile phases' operations that the rest of the package calls.

#include <cstdint>
#include <vector>

#include "internal/scenes/gameplay/content.hpp"
#include "internal/scenes/gameplay/entities.hpp"

namespace hw::gameplay {

class Scene;

inline const data::TowerDef* towerDef(const Tower* t) {
    return t == nullptr ? nullptr : static_cast<const data::TowerDef*>(t->Def);
}

// Overwrites the storage with a new tower of the definition.
Tower* initializeTowerWithMods(Tower* t, const data::TowerDef* def, const Modifier& mods, double x, double y,
                               double worldScale);
void initMultipliers(Tower& t);
void recalculateStats(Tower& t, double worldScale);
void AwardTowerXP(Tower* t, int64_t amount);
int64_t GetTowerXPThreshold(const Tower& t);
int64_t GetCost(const Tower& t);
int64_t UpgradeCost(const Tower& t);
bool CanUpgrade(const Tower& t);
void Upgrade(Tower& t, double worldScale);
bool IsCorrupted(const Tower& t);
data::TargetMode EffectiveTargetMode(const Tower& t);
// Lets kill attribution hand experience to towers.
void installTowerExperienceHooks();

// Targeting.
double scoreEnemyByTargetMode(data::TargetMode mode, const Enemy& e, double d2);
bool towerCanTargetEnemy(const Scene& s, const Tower* t, const Enemy* e, bool allowPhased);
bool towerNeedsRetarget(const Scene& s, const Tower* t);
Enemy* findTargetWithBufferRange(const Scene& s, const Tower* t, std::vector<int>& buf, bool allowPhased,
                                 double radius);
Enemy* findCorruptionAwareTarget(const Scene& s, Tower* t, std::vector<int>& buf);
bool towerCorruptionAllowsPhaseSight(const Tower* t);
double corruptionEffectiveRange(const Tower* t);
double corruptionStutterMod(const Tower* t);
void tickCorruptionEffect(Scene& s, Tower* t, double dt);

// Tower phase.
void prepareTowersForFrame(Scene& s, double dt);
bool updateTowerPreamble(Scene& s, Tower* t, double dt);
void fireTowerStandard(Scene& s, Tower* t, int64_t index, uint64_t replayTick, double dt);
void fireStandardProjectile(Scene& s, Tower* t, int64_t index, uint64_t replayTick);
// Worker pool: count above 0 fixes the number of workers; 0 takes the
// processor count (at most 4). Starts the pool when the count is 2 or more.
void setWorkerCount(Scene& s, int64_t count);
void startTowerWorkers(Scene& s);
void stopTowerWorkers(Scene& s);

// Projectiles.
Projectile* getProjectile();
void recycleActiveProjectile(Scene& s, Projectile* p);
int64_t projectileCapacityLimit(const Scene& s);
void ensureProjectileAdmission(Scene& s);
void beginProjectileAdmissionFrame(Scene& s);
bool admitProjectileGroup(Scene& s, int64_t n, int64_t m);
bool projectileCanHitEnemy(const Projectile* p, const Enemy* e);
bool projectileAlreadyHit(const Projectile* p, const Enemy* e);
double projectileCollisionSize(const Projectile* p);
void recordProjectileHit(Scene& s, Projectile* p, Enemy* e);
void finishProjectileFilter(Scene& s);
int64_t fireProjectileTrigger(Scene& s, Tower* t, bool admitted);
void fireProjectileGroup(Scene& s, Tower* t, int64_t count);
// The music-reactive damage factor; 1 until audio analysis exists.
double getMusicDamageMult(const Scene& s, const Tower* t);

// Worker bodies (run on pool threads).
void towerWorkerRange(Scene& s, int64_t worker, int64_t start, int64_t end);
void projectileWorkerRange(Scene& s, int64_t worker, int64_t start, int64_t end, double dt);

}  // namespace hw::gameplay
