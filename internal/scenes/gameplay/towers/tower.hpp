#pragma once

// Towers: construction, stats, experience, targeting and the tower and
// projectile phases' operations that the rest of the package calls.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "internal/data/difficulty.hpp"
#include "internal/data/mastery.hpp"
#include "internal/data/star_upgrades.hpp"
#include "internal/scenes/gameplay/world/capacity_plan.hpp"
#include "internal/scenes/gameplay/world/content.hpp"
#include "internal/scenes/gameplay/world/entities.hpp"
#include "internal/scenes/gameplay/world/projectile_admission.hpp"

namespace hw::gameplay {

class Scene;
struct World;
struct sceneModeStates;
struct worldCapacityHost;
class towerLoadoutSource;
class towerMusicView;
class heroXPStore;
struct towerEncounterLoadout;

inline const data::TowerDef* towerDef(const Tower* t) { return t == nullptr ? nullptr : t->Def; }
inline towerKind kindOf(const Tower* t) { return t == nullptr ? towerKind::none : t->Kind; }
inline corruptionEffect corruptionOf(const Tower& t) { return t.CorruptionEffect; }
// A corruption of this effect with time left.
inline bool corruptionLive(const Tower* t, corruptionEffect effect) {
    return t != nullptr && t->CorruptionTimer > 0 && corruptionOf(*t) == effect;
}

// Overwrites the storage with a new tower of the definition.
Tower* initializeTowerWithMods(Tower* t, const data::TowerDef* def, const Modifier& mods, double x, double y,
                               double worldScale);
// The same on storage of its own, for a tower made before the capacity freeze.
std::unique_ptr<Tower> NewTowerWithMods(const data::TowerDef* def, const Modifier& mods, double x, double y,
                                        double worldScale);
void initMultipliers(Tower& t);
void recalculateStats(Tower& t, double worldScale);
int64_t GetTowerXPThreshold(const Tower& t);
int64_t GetCost(const Tower& t);
int64_t UpgradeCost(const Tower& t);
bool CanUpgrade(const Tower& t);
void Upgrade(Tower& t, double worldScale);
bool IsCorrupted(const Tower& t);
// The definition lets the player choose between ground and flying targets.
bool CanSelectGroundFlyingModes(const Tower& t);
// The choice the targeting controls offer: the definition's, or one its
// synergies open by letting it hit the layer its definition leaves out.
bool canChooseGroundOrFlying(const Tower& t);
// Removes a corruption; an amnesia gives the lost level back.
void ClearCorruption(Tower& t, double worldScale);
// Copies the tower's figures into its stats record while the record follows it.
void captureTowerStats(Tower& t);
data::TargetMode EffectiveTargetMode(const Tower& t);

// Skills and modes.
void ApplySkills(Tower& t, std::span<const data::SkillID> skills, TowerMode mode);
void ActivateUltimate(Tower& t);
void setAvailableModes(Tower& t, std::span<const TowerMode> modes);
void setAvailableModeStrings(Tower& t, std::span<const std::string> names);

// Admission and placement.

// The custom level's limits on the profile's skills: an allowed list per
// tower type, else a highest tier (0 none, below 0 every skill).
struct puzzleSkillRules {
    const std::map<std::string, std::vector<std::string>, std::less<>>* allowed = nullptr;
    int64_t maxTier = -1;
};
// What the towers find on the host at entry; any may be absent.
struct towerHostSources {
    towerLoadoutSource* profile = nullptr;
    towerMusicView* music = nullptr;
    heroXPStore* heroXP = nullptr;
};
void prepareTowerCapacity(World& w, const EncounterCapacityPlan& plan, const towerHostSources& host,
                          const puzzleSkillRules& rules);
void prepareTowerLoadouts(World& w, towerLoadoutSource* profile, const puzzleSkillRules& rules);
// The custom level's rules.
puzzleSkillRules puzzleSkillRulesOf(const sceneModeStates& modes);
void prepareTowerDronePool(World& w, int64_t drones);
void prepareHeroFrostCapacity(World& s, const EncounterCapacityPlan& plan);
Tower* acquireTower(World& s, const data::TowerDef* def, const Modifier& mods, double x, double y);
// Skills again after a mode switch, from the same source as at placement.
void reapplySkillsForMode(World& s, Tower* t, TowerMode mode);
bool applyPreparedTowerLoadout(World& s, Tower* t, std::string_view type);
// A loadout onto a new tower: its skills with the mode, its modes and targeting.
void applyTowerLoadout(Tower* t, const towerEncounterLoadout& l);
std::vector<data::SkillID> filterSkillsForPuzzle(const puzzleSkillRules& rules, std::string_view type,
                                                 const std::vector<data::SkillID>& skills);
// What placing a tower reads of the rest of the encounter.
struct towerPlacement {
    Modifier mods = data::NeutralModifier();  // the encounter's modifier
    bool peerLinked = false;                  // a network peer is connected: ids stay below the network's last
    int64_t wavesStarted = 0;
    data::TowerStarMods star;                  // the profile's star upgrades
    towerLoadoutSource* profile = nullptr;     // none: towers without a prepared loadout take no skills
    puzzleSkillRules rules;
    int64_t owner = 0;  // the acting seat, before the hero's set-up reads it
    // With staged seat profiles the placing seat's own loadout of the type
    // decides in place of the prepared one; a seat without one places nothing.
    bool seatLoadoutDecides = false;
    const towerEncounterLoadout* seatLoadout = nullptr;
    bool coopMissionReserve = false;  // the co-op seat builds it only through its mission reserve
    // A command that came over the network: the versus kit comes before any
    // prepared loadout, and the seat's stars and veteran level apply in every mode.
    bool networkAction = false;
};
// What a placed hero asks of the rest of the encounter: its set-up and deployment.
class towerPlacementHooks {
public:
    virtual ~towerPlacementHooks() = default;
    virtual void HeroPlaced(Tower* t) = 0;
};
// Puts a new tower on the field for a local decision; the caller has checked
// the position and the price. None when refused.
Tower* placeTowerCore(World& w, const towerPlacement& p, towerPlacementHooks& hooks, const data::TowerDef* def,
                      int64_t cost, double x, double y);
// The scene's form: its parts give the placement, its outlet answers the hooks.
Tower* placeTowerCore(Scene& s, const data::TowerDef* def, int64_t cost, double x, double y);
// A guide's tower stood on the field as it is: no price, no profile's bonuses
// or loadout, no sound, no undo and no count of the player's placements.
Tower* prePlaceTower(World& w, const Modifier& mods, const data::TowerDef* def, double x, double y);

// Targeting.
double scoreEnemyByTargetMode(data::TargetMode mode, const Enemy& e, double d2);
bool towerCanTargetEnemy(const World& s, const Tower* t, const Enemy* e, bool allowPhased);
bool towerNeedsRetarget(const World& s, const Tower* t);
Enemy* findTargetWithBufferRange(const World& s, const Tower* t, std::vector<int>& buf, bool allowPhased,
                                 double radius);
Enemy* findCorruptionAwareTarget(const World& s, Tower* t, std::vector<int>& buf);
// The shot pass's copy of the enemies for target searches: searches read it
// while it is open; a step of the pass that writes enemy idx drops its entry.
void openTargetCopy(World& s);
void closeTargetCopy(World& s);
void dropTargetProbe(World& s, int idx);
// The tower phase's cell bounds (see targetBounds): a pass opens them fresh;
// they pause while workers search and are dropped for the rest of the pass
// when a step moves an enemy.
void openTargetBounds(World& s);
void pauseTargetBounds(World& s, bool paused);
void closeTargetBounds(World& s);
void dropTargetBounds(World& s);
bool towerCorruptionAllowsPhaseSight(const Tower* t);
double corruptionEffectiveRange(const Tower* t);
double corruptionStutterMod(const Tower* t);
void tickCorruptionEffect(World& s, Tower* t, double dt);

// Tower phase.
// askInPlace: also answers whether every tower's step this tick leaves the
// enemies where they stand (false when not asked).
bool prepareTowersForFrame(World& s, double dt, bool askInPlace = false);
bool updateTowerPreamble(World& s, Tower* t, double dt);
void fireTowerStandard(World& s, Tower* t, int64_t index, uint64_t replayTick, double dt);
void fireStandardProjectile(World& s, Tower* t, int64_t index, uint64_t replayTick);
// Worker pool: count above 0 fixes the number of workers; 0 takes the
// processor count (at most 4). Starts the pool when the count is 2 or more.
void setWorkerCount(World& s, int64_t count);
// The processor count, at most maxWorkers, unless the tools fixed one; each
// worker above one gets a query buffer for the capacity preparation to size.
void resolveWorkerCount(World& s);
void startTowerWorkers(World& s);
void stopTowerWorkers(World& s);

// Per-type tower updates.
void updateTowerNexus(World& s, Tower* t, double dt);
void updateTowerTempo(World& s, Tower* t, double dt);
void updateTowerPrism(World& s, Tower* t, double dt);
void updateTowerTesla(World& s, Tower* t, double dt);
void updateTowerBeam(World& s, Tower* t, double dt);
void updateTowerDisruptor(World& s, Tower* t, double dt);
void updateTowerFreezeRay(World& s, Tower* t, double dt);
void updateTowerSentinel(World& s, Tower* t, double dt);
Enemy* findEnemyInArc(World& s, Tower* t);
bool enemyInSentinelArc(const World& s, const Tower* t, const Enemy* e, bool phaseSight, double facing, double half,
                        double rangeSq);
// Ends the pin; with an enemy its release effects apply to it.
void releaseSentinelPin(World& s, Tower* t, Enemy* e);
Enemy* heldSentinelPin(const Tower* t);
void updateTowerDrone(World& s, Tower* t, double dt);
Enemy* findDroneTarget(World& s, Tower* t, size_t enemyCount);
void droneDealDamage(World& s, Tower* t, Drone* d, Enemy* e);
void updateClientTowerDroneVisuals(World& s, Tower* t, double dt);
void applyDisruptorDebuff(World& s, Tower* t, Enemy* e, double dt);
std::pair<bool, double> dealDisruptorDamage(World& s, Tower* t, Enemy* e, double dt);
void flushDisruptorFeedback(World& s, Tower* t, Enemy* e, double dt);
void emitTempoPulse(World& s, Tower* t);
void recomputePrismBounds(World& s);
void applyPrismModification(Projectile* p, Tower* prism);
bool isSynergyPlusActive(const World& s, std::string_view name);
enum class plusSynergy : uint8_t;
bool isSynergyPlusActive(const World& s, plusSynergy which);

// Projectiles.
bool projectileCanHitEnemy(const Projectile* p, const Enemy* e);
bool projectileAlreadyHit(const Projectile* p, const Enemy* e);
double projectileCollisionSize(const Projectile* p);
void recordProjectileHit(World& s, Projectile* p, Enemy* e);
void finishProjectileFilter(World& s);
int64_t fireProjectileTrigger(World& s, Tower* t, bool admitted);
void fireProjectileGroup(World& s, Tower* t, int64_t count);
// The music-reactive damage factor: 1 without music analysis and in networked play.
double getMusicDamageMult(const World& s, Tower* t);
// Currency a seat earns: its own purse in two-seat play (the scene's currency
// when it is the seat the scene mirrors), else the scene's; counted as income.
void creditSeatCurrency(World& s, int64_t seat, int64_t amount);
// A tower's mastery perks: its owner seat's in co-op and versus, else the encounter's.
const data::MasteryPerkMods& masteryPerksForTower(const World& s, const Tower* t);

bool ensureProjectileHitTracking(World& s, Projectile* p);
bool projectileCanAcquireEnemy(const Projectile* p, const Enemy* e);
void spawnClusterMissiles(World& s, Projectile* p, geom::Vec2 at);
void barrageImpact(World& s, Projectile* p, geom::Vec2 at);
void detonateOrphanMissile(World& s, Projectile* p);
// The arc of a hit from a tower in a chaining boost zone: 0.3 of the damage
// dealt to the first other live enemy within 150 units.
void applyChainLightning(World& s, Enemy* hit, double dealt);
void spawnSplitProjectiles(World& s, Projectile* p, geom::Vec2 at);
void spawnPrismSplitProjectiles(World& s, Projectile* p, geom::Vec2 at);
void handleChainProjectile(World& s, Projectile* p, Enemy* e);
void flyBarrageArc(Projectile* p, double dt);
bool launchBarrageMissile(World& s, Tower* t, Enemy* e, int64_t count);
void spawnFrostField(World& s, Tower* gravity, double x, double y);

// Visual events for a networked guest (host only, at most 200 queued).
void sendVisualEvent(World& s, visualEvent type, uint8_t data, uint16_t extra, geom::Vec2 at, data::Color c);
// An explosion event's warp: its strength in tens above the radius's low byte.
constexpr uint16_t warpExplosionExtra(double strength, double radius) {
    return uint16_t(int64_t(strength / 10) * 256 + (int64_t(radius) & 0xFF));
}
// An angle in whole degrees, truncated toward zero, as its 16-bit wire form.
uint16_t angleDegreesWire(double radians);

// Worker bodies (run on pool threads).
void towerWorkerRange(World& s, int64_t worker, int64_t start, int64_t end);
void towerBlock(World& s, int64_t worker, int64_t start, int64_t end, double dt);
void facingBlock(World& s, int64_t worker, int64_t start, int64_t end, double dt);
void aimBlock(World& s, int64_t worker, int64_t start, int64_t end, double dt);
void aheadBlock(World& s, int64_t worker, int64_t start, int64_t end, double dt);
void projectileFlightRange(World& s, int64_t worker, int64_t start, int64_t end, double dt);
void marksAndFlightRange(World& s, int64_t worker, int64_t start, int64_t end, double dt);
void projectileTestRange(World& s, int64_t worker, int64_t start, int64_t end, double dt);
void projectileProbeRange(World& s, int64_t worker, int64_t start, int64_t end, double dt);
// The sort of the projectile phase's enemy probes into the collision index.
void sortProbes(World& s);

}  // namespace hw::gameplay
