#pragma once

// The rules of one arena of the deterministic versus mode. Every quantity
// that two peers and a replay must agree on is a signed 64-bit integer in
// Q8 (256 = 1.0); real content values enter only through versusQuantize.

#include <cstdint>
#include <string_view>
#include <vector>

#include "internal/arena/arena.hpp"
#include "internal/core/error.hpp"
#include "internal/data/ids.hpp"
#include "internal/data/waves.hpp"
#include "internal/versus/action.hpp"
#include "internal/versusrules/rules.hpp"

namespace hw::data {
struct TowerDef;
struct EnemyDef;
}  // namespace hw::data

namespace hw::versus {

inline constexpr ErrorCode ErrInvalidVersusMatchConfig{"gameplay: invalid versus match config"};

inline constexpr size_t maxVersusTowers = 512;
inline constexpr size_t maxVersusEnemies = 4096;

// 256 × v, to the nearest integer with halves away from zero; out of range
// (never for content values) clamps instead of being undefined.
int64_t versusQuantize(double v);
// v to the nearest integer, halves away from zero, clamped.
int64_t versusNearest(double v);

struct versusPath {
    std::vector<int64_t> pointsXQ8, pointsYQ8;
    std::vector<int64_t> segmentsQ8;
    int64_t totalQ8 = 0;
    int64_t directQ8 = 0;
    bool operator==(const versusPath&) const = default;
};

struct VersusTowerState {
    uint32_t ID = 0;
    data::TowerID DefID;
    int32_t XQ8 = 0, YQ8 = 0;
    uint8_t Level = 0;
    uint8_t Mode = 0;
    int8_t TargetingMode = 0;
    int8_t TargetingFilter = 0;
    uint32_t CooldownTicks = 0;
    uint64_t BeamTargetID = 0;
    uint32_t BeamRampTicks = 0;
    uint64_t PlacedTick = 0;
    int64_t Invested = 0;
    bool operator==(const VersusTowerState&) const = default;
};

struct VersusEnemyState {
    uint64_t ID = 0;
    data::EnemyID DefID;
    uint8_t PathIndex = 0;
    int64_t DistanceQ8 = 0;
    int64_t HealthQ8 = 0, MaxHealthQ8 = 0;
    int64_t ShieldQ8 = 0, MaxShieldQ8 = 0;
    uint32_t ShieldDelay = 0;
    uint16_t SlowAmountBPS = 0;
    uint32_t SlowTicks = 0;
    int64_t PoisonDamageQ8 = 0;
    uint32_t PoisonTicks = 0;
    int64_t PoisonRemainder = 0;
    // Set only by a live director (below): ticks it stays suspended, and a
    // unit injected into the lane that pays its defender nothing.
    uint32_t StunTicks = 0;
    bool Injected = false;
    bool operator==(const VersusEnemyState&) const = default;
};

struct versusSpawnState {
    data::EnemyID EnemyID;
    uint32_t Remaining = 0;
    uint64_t NextTick = 0;
    uint32_t Delay = 1;
    bool operator==(const versusSpawnState&) const = default;
};

struct VersusArenaView {
    arena::ArenaView Foundation;
    uint32_t WaveNumber = 0;
    bool WaveActive = false;
    uint64_t NextWaveTick = 0;
    std::vector<VersusTowerState> Towers;
    std::vector<VersusEnemyState> Enemies;
};

// Event kinds and entity kinds the simulation reports.
enum : arena::ArenaEventKind {
    versusEventCommandApplied = 1,
    versusEventCommandRejected = 2,
    versusEventEnemySpawned = 3,
    versusEventEnemyRemoved = 4,
    versusEventEnemyDamaged = 5,
    versusEventCoreHit = 6,
    versusEventWaveStarted = 8,
    versusEventWaveCompleted = 9,
    versusEventCoreFell = 10,
};
enum : arena::ArenaEntityKind { versusEntityTower = 1, versusEntityEnemy = 2, versusEntityCore = 4 };

// Units a live director injects into an arena, one per route entry.
struct VersusInjection {
    data::EnemyID EnemyID;
    std::vector<uint8_t> Paths;
    double HealthMultiplier = 1;
    bool operator==(const VersusInjection&) const = default;
};

class VersusSimulation final : public arena::ArenaSimulation {
public:
    std::vector<VersusTowerState> Towers;
    std::vector<VersusEnemyState> Enemies;
    uint32_t WaveNumber = 0;
    bool WaveActive = false;
    uint64_t NextWaveTick = 0;
    uint64_t WaveStartedTick = 0;
    std::vector<versusSpawnState> Spawns;
    uint32_t LastPlacedTower = 0;

    VersusArenaView View(const arena::ArenaView& foundation) const;
    void AdvanceArena(arena::ArenaState& state, arena::ArenaRuntime& runtime) override;
    arena::ArenaCommandDisposition ApplyArenaCommand(arena::ArenaState& state, arena::ArenaRuntime& runtime,
                                                     const arena::ArenaCommand& command) override;

    // A live director's effects. A lockstep match has no director: these
    // wait for the next tick, which applies the suspension first and then
    // the injections, and a state holding their marks is not one a
    // snapshot may carry. Injection is refused when the units would not fit.
    bool QueueInjection(VersusInjection units);
    void QueueSuspension(uint32_t ticks);

    const VersusRules& Rules() const { return rules; }
    const std::vector<versusPath>& Paths() const { return paths; }
    int64_t CoreXQ8() const { return coreXQ8; }
    int64_t CoreYQ8() const { return coreYQ8; }

    // Copies another simulation's lists and fields into this one's storage,
    // so that a step's backup and its restore never allocate once warm.
    void copyStateFrom(const VersusSimulation& o);
    bool sameState(const VersusSimulation& o) const;

    // Whether this state, with its arena's foundation state, is one the
    // rules can have reached by the arena's tick; reads only.
    Result<void> validateSnapshot(const arena::ArenaState& s) const;

    // Exposed for the tests and the snapshot code.
    void syncCounts(arena::ArenaState& state) const;
    bool validPlacement(int64_t x, int64_t y, double size) const;
    int towerIndex(uint32_t id) const;

private:
    friend Result<VersusSimulation> NewVersusSimulation(const VersusRules& r);
    struct result {
        arena::ArenaEntityRef ref;
        bool applied = false;
    };
    struct child {
        std::string_view enemy;
        uint8_t path = 0;
        int64_t distance = 0;
    };

    result placeTower(arena::ArenaState& s, const VersusAction& a);
    result sellTower(arena::ArenaState& s, uint32_t id, bool fullRefund);
    result upgradeTowers(arena::ArenaState& s, const VersusAction& a);
    result undoTower(arena::ArenaState& s, uint32_t id);
    result setTargeting(const VersusAction& a);
    void emitCommand(arena::ArenaRuntime& rt, arena::ArenaState& s, bool applied, arena::ArenaEntityRef ref,
                     const arena::ArenaCommand& c);

    void advanceWave(arena::ArenaState& s, arena::ArenaRuntime& rt);
    void advanceStatuses();
    void advanceTowers(arena::ArenaState& s, arena::ArenaRuntime& rt);
    void resolveEnemies(arena::ArenaState& s, arena::ArenaRuntime& rt);
    void advanceEnemies(arena::ArenaState& s, arena::ArenaRuntime& rt);
    void completeWave(arena::ArenaState& s, arena::ArenaRuntime& rt);

    void applyDirectorEffects(arena::ArenaState& s, arena::ArenaRuntime& rt);
    void spawnEnemy(arena::ArenaState& s, arena::ArenaRuntime& rt, std::string_view enemy);
    void spawnEnemyAtDistance(arena::ArenaState& s, arena::ArenaRuntime& rt, std::string_view enemy, uint8_t path,
                              int64_t distance);
    void appendEnemy(arena::ArenaState& s, arena::ArenaRuntime& rt, const data::EnemyDef& d, uint64_t id,
                     uint8_t path, int64_t distance);
    int selectTarget(const data::TowerDef& d, const VersusTowerState& t) const;
    int trackedBeamTarget(const data::TowerDef& d, const VersusTowerState& t) const;
    bool towerCanTargetEnemy(const data::TowerDef& d, size_t enemy, int64_t rangeQ8, const VersusTowerState& t) const;
    bool damageEnemy(arena::ArenaState& s, arena::ArenaRuntime& rt, size_t enemy, int64_t amount);
    bool damageEnemyContinuous(arena::ArenaState& s, arena::ArenaRuntime& rt, size_t enemy, int64_t rate);
    bool applyEnemyDamage(arena::ArenaState& s, arena::ArenaRuntime& rt, size_t enemy, int64_t amount);
    void clearInvalidBeamTargets();
    void clearBeamTarget(uint64_t enemyID);

    int64_t travelDistance(const VersusEnemyState& e, const data::EnemyDef* d) const;
    int64_t progressQ20(const VersusEnemyState& e, const data::EnemyDef* d) const;
    int64_t effectiveSpeedQ8(const VersusEnemyState& e, const data::EnemyDef& d) const;
    void enemyPosition(const VersusEnemyState& e, const data::EnemyDef* d, int64_t& x, int64_t& y) const;

    VersusRules rules;
    std::vector<versusPath> paths;
    int64_t coreXQ8 = 0, coreYQ8 = 0;
    // Scratch that keeps its storage between ticks.
    data::WaveDef waveScratch;
    std::vector<child> children;
    std::vector<VersusInjection> injections;
    uint32_t suspension = 0;
};

Result<VersusSimulation> NewVersusSimulation(const VersusRules& r);

// The squared distance from P to the segment A-B, all Q8.
int64_t versusPointSegmentDistanceSq(int64_t px, int64_t py, int64_t ax, int64_t ay, int64_t bx, int64_t by);

}  // namespace hw::versus
