#pragma once

// The versus bot: what it knows of its own arena (built only from what a
// remote guest receives: state frames, the echoes of its actions, director
// snapshots) and how it decides, once per fresh frame, between a director
// command and one action. Its only randomness is its own seeded generator.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "internal/core/error.hpp"
#include "internal/data/enemies.hpp"
#include "internal/data/levels.hpp"
#include "internal/data/towers.hpp"
#include "internal/data/waves.hpp"
#include "internal/multiplayer/payloads.hpp"
#include "internal/multiplayer/statesync.hpp"
#include "internal/multiplayer/versuswire.hpp"

namespace hw::versus {

struct versusBotCandidate {
    double x = 0, y = 0;
    bool operator==(const versusBotCandidate&) const = default;
    bool operator<(const versusBotCandidate& o) const { return x < o.x || (x == o.x && y < o.y); }
};

struct versusBotTowerReplica {
    uint32_t id = 0;
    uint8_t owner = 0;
    data::TowerID defID;
    double x = 0, y = 0;
    uint8_t level = 0;
    int8_t targetingMode = 0;
    int8_t targetingFilter = 0;
    double sentinelFacing = 0;
    bool sentinelReady = false;
    bool operator==(const versusBotTowerReplica&) const = default;
};

inline constexpr size_t versusBotDecompBytes = 118000;
inline constexpr size_t versusBotMaxFrameBytes = 2097216;
inline constexpr size_t versusBotMaxActionBytes = 8192;

// One arena as the bot knows it. No lock of its own: the owner serialises.
struct versusBotReplica {
    multiplayer::FrameHeader header;
    bool hasState = false;
    uint32_t nextTowerID = 0;
    std::map<uint32_t, versusBotTowerReplica> towers;
    std::vector<uint8_t> decomp;
    std::vector<multiplayer::EnemyWire> enemies;
    std::vector<multiplayer::ProjWire> projectiles;
    std::vector<multiplayer::TowerVisWire> towerVisuals;
    std::vector<multiplayer::CloudWire> clouds;
    std::vector<multiplayer::EventWire> events;
    multiplayer::VersusDirectorSnapshotPayload director;
    bool hasDirector = false;
    std::map<versusBotCandidate, uint32_t> rejectedPlacements;

    // Decodes into the caller's header and the entity lists; the replica's
    // own header is the caller's to accept.
    Result<void> decodeStateFrame(std::span<const uint8_t> frame, multiplayer::FrameHeader& out);
    // True when the frame was newer than the held one and became it.
    Result<bool> applyStateFrame(std::span<const uint8_t> frame);
    Result<void> applyActionEcho(uint8_t type, uint8_t playerID, std::string_view payload);
    Result<bool> applyDirectorSnapshot(const multiplayer::VersusDirectorSnapshotPayload& s);
    // Every record (or one owner's), ascending by id, into out.
    void sortedTowers(std::optional<uint8_t> owner, std::vector<versusBotTowerReplica>& out) const;
    Result<bool> liveTowerProjectionConverged() const;
};
versusBotReplica newVersusBotReplica();

// Whether b is after a, frame numbers wrapping.
inline bool stateFrameAfter(uint32_t b, uint32_t a) { return int32_t(b - a) > 0; }

struct versusBotProfile {
    uint64_t decisionTicks = 0;
    uint64_t commandTicks = 0;
    uint32_t mistakeBPS = 0;
    int64_t reserve = 0;
    uint16_t commandReserve = 0;
    uint16_t fermataEnemyThreshold = 0;
    int64_t openingTowers = 0;
    uint8_t maxUpgrade = 0;
    bool retarget = false;
    bool useModes = false;
    bool useUltimates = false;
    int64_t futureWaves = 0;
    double placementQuality = 0;
    int64_t airForesight = 0;
    int64_t airReactionWaves = 0;
    int64_t airEmergencyMissiles = 0;
    int64_t flyersPerMissile = 0;
    uint8_t airBaseUpgrade = 0;
    double airPressureExponent = 0;
    int64_t airMissileCap = 0;
    uint8_t synergyTier = 0;
    std::vector<data::TowerID> buildOrder;
    double groundSafety = 0;
    double bankWaves = 0;
    double upgradeBias = 0;
    int64_t maxTowers = 0;
};
versusBotProfile versusBotProfileFor(uint8_t difficulty);
std::vector<data::TowerID> versusBotProductionBuildOrder();

// SplitMix64; only the mistake rolls draw from it.
struct versusBotRNG {
    uint64_t state = 0;
    uint32_t uint32();
};
versusBotRNG newVersusBotRNG(uint64_t seed, uint8_t difficulty);

// Weighted counts of the coming enemy kinds, nearer waves weighing more.
struct versusBotThreat {
    int64_t pressure = 0, fast = 0, swarm = 0, armored = 0, shielded = 0, spawner = 0, boss = 0, air = 0;
    bool operator==(const versusBotThreat&) const = default;
};

// Shares of swarm, fast, basic, armored, shielded, spawner, boss, flying.
using versusBotClassMix = std::array<double, 8>;
enum versusBotClass : uint8_t { botSwarm, botFast, botBasic, botArmored, botShielded, botSpawner, botBoss, botFlying };

struct versusBotDefense {
    double ground = 0, air = 0;
    void add(versusBotDefense o) { ground += o.ground, air += o.air; }
};

// The missiles wanted for the first coming wave with flyers.
struct versusBotAirPlan {
    int64_t flyerWave = 0;
    int64_t wavesAhead = 0;
    int64_t flyers = 0;
    int64_t missiles = 0;
    uint8_t missileLevel = 0;
    bool valid() const { return flyerWave > 0 && flyers > 0 && missiles > 0; }
};

// One tower kind at one point of a synergy package.
struct versusBotSynergySlot {
    std::string_view kind;
    double x = 0, y = 0;
};
bool versusBotSynergySlotConfirmed(const versusBotSynergySlot& slot, const std::vector<versusBotTowerReplica>& towers);

struct versusBotPurchase {
    multiplayer::ActionPayload payload;
    int64_t cost = 0;
    double value = 0;
    uint32_t towerID = 0;
};

using versusBotTowers = std::vector<versusBotTowerReplica>;

inline double versusBotDistanceSq(double ax, double ay, double bx, double by) {
    return (ax - bx) * (ax - bx) + (ay - by) * (ay - by);
}
// The seat's tower limit in the production rules.
int64_t versusBotMaxTowersPerSeat();
// A placement of that kind at that point, every other field zero.
multiplayer::ActionPayload versusBotPlacement(std::string_view kind, double x, double y);

// The route geometry the defence model and placement read.
double versusBotSegmentLengthInCircle(const data::PathPoint& a, const data::PathPoint& b, double cx, double cy,
                                      double r);
double versusBotCoveredPathLength(const data::LevelDef* level, double cx, double cy, double r);
double versusBotCoveredChordLength(const data::LevelDef* level, double cx, double cy, double r);
double versusBotPointSegmentDistanceSq(double px, double py, const data::PathPoint& a, const data::PathPoint& b);
double versusBotClassEffect(std::string_view tower, uint8_t cls);
double versusBotLevelPower(const data::TowerDef* def, uint8_t level);
versusBotDefense versusBotTowerPower(const data::TowerDef* def, uint8_t level, const versusBotClassMix& mix);
double versusBotTowerRange(const data::TowerDef& def, uint8_t level);
bool versusBotIsSupportTower(std::string_view tower);
uint8_t versusBotEnemyClassOf(const data::EnemyDef& e);
int64_t versusBotWaveWeight(int64_t i);
// The first wave every look-ahead reads: the running wave, else the next.
int64_t versusBotPlanningStartWave(const multiplayer::FrameHeader& h);
std::vector<versusBotCandidate> versusBotPlacementCandidates();
double versusBotMissileLevelPower(uint8_t level);
bool versusBotAirSampleCovered(const versusBotTowers& towers, double x, double y);
int64_t versusBotAirLaneScore(const data::EnemyPath& route, const versusBotTowers& missiles, double x, double y,
                              double r);

struct versusBot {
    uint8_t difficulty = 2;
    versusBotProfile profile;
    versusBotRNG rng;
    uint64_t nextDecisionTick = 0;
    uint64_t nextCommandDecisionTick = 0;
    uint64_t nextCommandRequestID = 0;
    std::optional<data::LevelDef> level;
    std::vector<data::WaveDef> waves;
    std::vector<versusBotCandidate> candidates;
    versusBotReplica replica;
    std::map<int64_t, std::vector<double>> coverage;
    int32_t lastLives = -1;
    int64_t leakWave = 0;
    bool leaked = false;
    std::map<uint32_t, uint64_t> modeProposed;
    uint64_t observedTick = 0;
    versusBotClassMix lastMix{};
    // The latest decision kept its money back for a missile or a package;
    // read by the headless match's stall measure, decides nothing.
    bool lastDecisionHeld = false;
    // The host's arena has no tower synergies (see versusBotRestrictToArena).
    bool noSynergies = false;

    // Decisions, on each fresh converged frame.
    bool proposalForLatestFrame(multiplayer::ActionPayload& out);
    // The command is "rush" or "fermata".
    bool commandForLatestFrame(uint64_t& requestID, std::string_view& command);

    bool ultimateAction(const versusBotTowers& towers, const multiplayer::FrameHeader& h,
                        multiplayer::ActionPayload& out) const;
    bool modeAction(const versusBotTowers& towers, const versusBotThreat& threat, multiplayer::ActionPayload& out);
    bool sentinelFacingAction(const versusBotTowers& towers, multiplayer::ActionPayload& out) const;
    bool closestPathPoint(double x, double y, double& qx, double& qy) const;
    const multiplayer::TowerVisWire* towerVisual(uint32_t id) const;

    // The defence model.
    const std::vector<double>& coveredLengths(double r);
    versusBotDefense scaledPower(const data::TowerDef& def, uint8_t lvl, double x, double y, double range,
                                 const versusBotClassMix& mix) const;
    versusBotDefense towerContribution(const versusBotTowerReplica& t, const versusBotTowers& towers,
                                       const versusBotClassMix& mix) const;
    versusBotDefense supportContribution(uint32_t exclude, const versusBotTowers& towers, double x, double y,
                                         double r, const versusBotClassMix& mix) const;
    versusBotDefense defenseHave(const versusBotTowers& towers, const versusBotClassMix& mix) const;
    // The wave of that number, or null; a generated wave lives until the next call.
    const data::WaveDef* wave(int64_t n);
    std::array<double, 8> waveClassHitPoints(int64_t n);
    versusBotDefense waveHitPoints(int64_t n);
    versusBotClassMix classMix(const multiplayer::FrameHeader& h);
    versusBotDefense defenseNeed(const multiplayer::FrameHeader& h);
    int64_t waveIncome(int64_t n);
    versusBotDefense defenseWeights(const versusBotThreat& threat, versusBotDefense need,
                                    versusBotDefense have) const;

    // Threat reading and targeting.
    versusBotThreat threatForFrame(const multiplayer::FrameHeader& h);
    bool targetingAction(const versusBotTowers& towers, const versusBotThreat& threat,
                         multiplayer::ActionPayload& out) const;
    std::pair<bool, bool> confirmedSynergyTargetCapabilities(const versusBotTowerReplica& t,
                                                             const versusBotTowers& towers) const;

    // Action choice and spending.
    bool chooseAction(const multiplayer::FrameHeader& h, multiplayer::ActionPayload& out);
    bool spendAction(const versusBotTowers& towers, int64_t currency, const versusBotThreat& threat,
                     const versusBotAirPlan& plan, const multiplayer::FrameHeader& h, multiplayer::ActionPayload& out);
    bool placementPurchase(const versusBotTowers& towers, int64_t currency, bool missileStop, versusBotDefense w,
                           const versusBotClassMix& mix, versusBotPurchase& out);
    bool upgradePurchase(const versusBotTowers& towers, int64_t currency, versusBotDefense w,
                         const versusBotClassMix& mix, versusBotPurchase& out) const;
    bool packageBankAllowed(int64_t shortfall, versusBotDefense need, versusBotDefense have,
                            const multiplayer::FrameHeader& h);
    bool bestPlacement(const data::TowerDef& def, double& x, double& y);
    bool validPlacementWithPadding(double x, double y, double padding) const;
    bool validPlacement(double x, double y) const { return validPlacementWithPadding(x, y, 42); }
    void observeLives(const multiplayer::FrameHeader& h);

    // Air defence.
    versusBotAirPlan airPlanForFrame(const multiplayer::FrameHeader& h);
    std::pair<int64_t, uint8_t> airCapacityForWave(int64_t w, int64_t flyers);
    uint8_t requiredAirUpgradeLevel(int64_t flyers) const;
    void ownedMissiles(const versusBotTowers& towers, versusBotTowers& out) const;
    int64_t missileCount(const versusBotTowers& towers) const;
    int64_t airPlacementTarget(const versusBotTowers& towers, const versusBotAirPlan& plan) const;
    int64_t airFuturePlacementReserve(const versusBotTowers& towers, const versusBotAirPlan& plan) const;
    bool imminentAirReadinessNeeded(const multiplayer::FrameHeader& h);
    bool airPlacementAction(const versusBotTowers& towers, int64_t currency, const versusBotAirPlan& plan,
                            multiplayer::ActionPayload& out);
    bool synergyMissilePlacementAction(const versusBotTowers& towers, multiplayer::ActionPayload& out) const;
    bool airReplacementAction(const versusBotTowers& towers, multiplayer::ActionPayload& out) const;
    bool airUpgradeAction(const versusBotTowers& towers, int64_t currency, const versusBotAirPlan& plan,
                          multiplayer::ActionPayload& out) const;
    bool plannedAirUpgradeAction(const versusBotTowers& towers, int64_t currency, const versusBotAirPlan& plan,
                                 multiplayer::ActionPayload& out) const;
    int64_t weakestAirLane(const versusBotTowers& missiles) const;
    int64_t airPlacementScoreWithContext(const data::TowerDef& def, const versusBotTowers& missiles, int64_t lane,
                                         double x, double y) const;

    // Synergy packages.
    std::span<const versusBotSynergySlot> synergySlots(const versusBotTowers& towers, bool& compact) const;
    bool synergyPlacementAction(const versusBotTowers& towers, int64_t currency, int64_t airReserve,
                                multiplayer::ActionPayload& out) const;
    bool synergyPlacementActionFromSlots(const versusBotTowers& towers, int64_t currency, int64_t airReserve,
                                         std::span<const versusBotSynergySlot> slots, bool compact,
                                         multiplayer::ActionPayload& out, bool fallback = false) const;
    bool synergyReplacementAction(const versusBotTowers& towers, std::span<const versusBotSynergySlot> slots,
                                  int64_t currency, int64_t needed, multiplayer::ActionPayload& out) const;
    bool synergyPackageIncomplete(const versusBotTowers& towers) const;
    int64_t synergyRemainingPlacementCost(const versusBotTowers& towers) const;
    std::optional<uint8_t> requiredSynergyModeSlot(const versusBotTowerReplica& t, const versusBotTowers& towers) const;
    bool synergyModeAction(const versusBotTowers& towers, multiplayer::ActionPayload& out) const;
    int64_t synergyNextSlotCost(const versusBotTowers& towers) const;
    bool reservedSlotBlocks(const versusBotTowers& towers, double x, double y) const;
    bool towerIsSynergyMember(const versusBotTowerReplica& t, const versusBotTowers& towers) const;

    // Scratch kept between decisions, so a steady decision allocates nothing.
    versusBotTowers scratchTowers;
    struct scored {
        versusBotCandidate position;
        int64_t score = 0;
    };
    std::vector<scored> scratchScored;
    versusBotTowers scratchMissiles;
    data::WaveDef scratchWave;
};

versusBot newVersusBot(uint8_t difficulty, uint64_t seed);

// Fits the bot to a host whose arena takes only the given tower kinds and has
// no operating modes, ultimates or tower synergies (the fixed-point arena):
// its build order keeps only those kinds, in their order; it cycles no modes,
// fires no ultimates, builds no synergy package (one would cost money and
// room there and do nothing) and counts no pair synergy in its targeting.
// Everything else it decides as against the production kit.
void versusBotRestrictToArena(versusBot& b, std::span<const data::TowerID> roster);

}  // namespace hw::versus
