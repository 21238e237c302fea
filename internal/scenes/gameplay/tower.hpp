#pragma once

// Towers: construction, stats, experience, targeting and the tower and
// projectile phases' operations that the rest of the package calls.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "internal/scenes/gameplay/capacity.hpp"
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
// Removes a corruption; an amnesia gives the lost level back.
void ClearCorruption(Tower& t, double worldScale);
// Copies the tower's figures into its stats record while the record follows it.
void captureTowerStats(Tower& t);
data::TargetMode EffectiveTargetMode(const Tower& t);
// Lets kill attribution hand experience to towers.
void installTowerExperienceHooks();

// Skills and modes.
void ApplySkills(Tower& t, std::span<const data::SkillID> skills, TowerMode mode);
void ActivateUltimate(Tower& t);
void setAvailableModes(Tower& t, std::span<const TowerMode> modes);
void setAvailableModeStrings(Tower& t, std::span<const std::string> names);

// Admission and placement.
void prepareTowerCapacity(Scene& s, const EncounterCapacityPlan& plan);
void prepareTowerLoadouts(Scene& s);
void prepareTowerDronePool(int64_t drones);
void prepareHeroFrostCapacity(Scene& s, const EncounterCapacityPlan& plan);
Tower* acquireTower(Scene& s, const data::TowerDef* def, const Modifier& mods, double x, double y);
// Skills again after a mode switch, from the same source as at placement.
void reapplySkillsForMode(Scene& s, Tower* t, TowerMode mode);
bool applyPreparedTowerLoadout(Scene& s, Tower* t, std::string_view type);
std::vector<data::SkillID> filterSkillsForPuzzle(const Scene& s, std::string_view type,
                                                 const std::vector<data::SkillID>& skills);
// Puts a new tower on the field for a local decision; the caller has checked
// the position and the price. None when refused.
Tower* placeTowerCore(Scene& s, const data::TowerDef* def, int64_t cost, double x, double y);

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

// Per-type tower updates.
void updateTowerNexus(Scene& s, Tower* t, double dt);
void updateTowerTempo(Scene& s, Tower* t, double dt);
void updateTowerPrism(Scene& s, Tower* t, double dt);
void updateTowerTesla(Scene& s, Tower* t, double dt);
void updateTowerBeam(Scene& s, Tower* t, double dt);
void updateTowerDisruptor(Scene& s, Tower* t, double dt);
void updateTowerFreezeRay(Scene& s, Tower* t, double dt);
void updateTowerSentinel(Scene& s, Tower* t, double dt);
Enemy* findEnemyInArc(Scene& s, Tower* t);
bool enemyInSentinelArc(const Scene& s, const Tower* t, const Enemy* e, bool phaseSight, double facing, double half,
                        double rangeSq);
// Ends the pin; with an enemy its release effects apply to it.
void releaseSentinelPin(Scene& s, Tower* t, Enemy* e);
Enemy* heldSentinelPin(const Tower* t);
void updateTowerDrone(Scene& s, Tower* t, double dt);
Enemy* findDroneTarget(Scene& s, Tower* t, size_t enemyCount);
void droneDealDamage(Scene& s, Tower* t, Drone* d, Enemy* e);
void updateClientTowerDroneVisuals(Scene& s, Tower* t, double dt);
void applyDisruptorDebuff(Scene& s, Tower* t, Enemy* e, double dt);
std::pair<bool, double> dealDisruptorDamage(Scene& s, Tower* t, Enemy* e, double dt);
void flushDisruptorFeedback(Scene& s, Tower* t, Enemy* e, double dt);
void emitTempoPulse(Scene& s, Tower* t);
void recomputePrismBounds(Scene& s);
void applyPrismModification(Projectile* p, Tower* prism);
bool isSynergyPlusActive(const Scene& s, std::string_view name);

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
// The music-reactive damage factor: 1 without music analysis and in networked play.
double getMusicDamageMult(const Scene& s, Tower* t);

bool projectileDestinationHasRoom(const Scene& s, int64_t n);
void recordProjectileDestinationFailure(Scene& s, int64_t n);
bool ensureProjectileHitTracking(Scene& s, Projectile* p);
bool projectileCanAcquireEnemy(const Projectile* p, const Enemy* e);
void spawnClusterMissiles(Scene& s, Projectile* p, geom::Vec2 at);
void barrageImpact(Scene& s, Projectile* p, geom::Vec2 at);
void detonateOrphanMissile(Scene& s, Projectile* p);
void spawnSplitProjectiles(Scene& s, Projectile* p, geom::Vec2 at);
void spawnPrismSplitProjectiles(Scene& s, Projectile* p, geom::Vec2 at);
void handleChainProjectile(Scene& s, Projectile* p, Enemy* e);
void flyBarrageArc(Projectile* p, double dt);
bool launchBarrageMissile(Scene& s, Tower* t, Enemy* e, int64_t count);
void spawnFrostField(Scene& s, Tower* gravity, double x, double y);

// Visual events for a networked guest (host only, at most 200 queued).
void sendVisualEvent(Scene& s, uint8_t type, uint8_t data, uint16_t extra, geom::Vec2 at, data::Color c);
// An angle in whole degrees, truncated toward zero, as its 16-bit wire form.
uint16_t angleDegreesWire(double radians);

// Worker bodies (run on pool threads).
void towerWorkerRange(Scene& s, int64_t worker, int64_t start, int64_t end);
void projectileWorkerRange(Scene& s, int64_t worker, int64_t start, int64_t end, double dt);

}  // namespace hw::gameplay
