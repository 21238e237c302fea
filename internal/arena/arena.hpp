#pragma once

// The deterministic shell in which one versus arena is simulated one fixed
// tick at a time: a validated configuration, a foundation state that can be
// saved and installed again, and a step that validates every command before
// anything changes and rolls the whole state back when anything fails.

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "internal/arena/rng.hpp"
#include "internal/arena/viewport.hpp"
#include "internal/core/error.hpp"
#include "internal/replay/action.hpp"

namespace hw::arena {

inline constexpr ErrorCode ErrInvalidArenaConfig{"gameplay: invalid arena config"};
inline constexpr ErrorCode ErrInvalidArenaState{"gameplay: invalid arena state"};
inline constexpr ErrorCode ErrInvalidArenaCommand{"gameplay: invalid arena command"};
inline constexpr ErrorCode ErrUnexpectedArenaTick{"gameplay: unexpected arena tick"};
inline constexpr ErrorCode ErrReentrantArenaStep{"gameplay: reentrant arena step"};
inline constexpr ErrorCode ErrArenaTerminal{"gameplay: arena is terminal"};
inline constexpr ErrorCode ErrArenaEntityIDExhausted{"gameplay: arena entity ID exhausted"};
inline constexpr ErrorCode ErrInsufficientArenaCredits{"gameplay: insufficient arena credits"};
inline constexpr ErrorCode ErrArenaResourceOverflow{"gameplay: arena resource overflow"};
inline constexpr ErrorCode ErrArenaEventOutsideStep{"gameplay: arena event emitted outside step"};
inline constexpr ErrorCode ErrInvalidArenaEvent{"gameplay: invalid arena event"};

using ArenaID = uint8_t;
using ArenaSeat = uint8_t;
inline bool ValidArenaID(ArenaID id) { return id < 2; }
inline bool ValidArenaSeat(ArenaSeat s) { return s < 2; }

inline constexpr uint16_t arenaTickRate = 60;
inline constexpr size_t arenaEventCapacity = 256;
inline constexpr size_t maxArenaCommandTowerIDs = 512;

using ArenaHash = std::array<uint8_t, 32>;

struct ArenaConfig {
    ArenaID ID = 0;
    std::string MapID;
    uint64_t RootSeed = 0;
    uint16_t RulesVersion = 0;
    uint16_t TickRate = 0;
    uint8_t FixedWorkerCount = 0;
    uint16_t MaxCommandsPerTick = 0;
    ArenaBounds Bounds;
    ArenaHash ContentHash{};
    ArenaHash RulesHash{};

    Result<void> Validate() const;
    bool operator==(const ArenaConfig&) const = default;
};

struct ArenaResources {
    int64_t Currency = 0;
    int64_t Integrity = 0;  // the core's health
    int64_t Score = 0;
    int64_t CurrentWaveIncome = 0;
    int64_t LastWaveIncome = 0;

    Result<void> Validate() const;
    Result<void> AddCurrency(int64_t amount, bool waveIncome);
    Result<void> SpendCurrency(int64_t amount);
    // What was taken from the core's integrity.
    int64_t DamageCore(int64_t amount);
    Result<void> AddScore(int64_t amount);
    bool operator==(const ArenaResources&) const = default;
};

// The last identifier handed out of each kind; 0 before the first.
struct ArenaIDs {
    uint32_t LastTowerID = 0;
    uint64_t LastEnemyID = 0;
    uint64_t LastProjectileID = 0;
    uint64_t LastEventID = 0;

    // With a limit (0 = none) tower ids never pass it.
    Result<uint32_t> NextTower(uint32_t limit);
    Result<uint64_t> NextEnemy();
    Result<uint64_t> NextProjectile();
    Result<uint64_t> NextEvent();
    // A restored entity keeps its id; the counter catches up with it.
    void ObserveTower(uint32_t id) { LastTowerID = std::max(LastTowerID, id); }
    void ObserveEnemy(uint64_t id) { LastEnemyID = std::max(LastEnemyID, id); }
    void ObserveProjectile(uint64_t id) { LastProjectileID = std::max(LastProjectileID, id); }
    void ObserveEvent(uint64_t id) { LastEventID = std::max(LastEventID, id); }
    bool operator==(const ArenaIDs&) const = default;
};

struct ArenaEntityCounts {
    uint32_t Towers = 0, Enemies = 0, Projectiles = 0, PoisonClouds = 0;
    bool operator==(const ArenaEntityCounts&) const = default;
};

// 0 while running; 1 to 3 are the simulation's outcomes.
using ArenaTerminalState = uint8_t;
using ArenaEntityKind = uint8_t;
using ArenaEventKind = uint8_t;

struct ArenaEntityRef {
    ArenaEntityKind Kind = 0;
    uint64_t ID = 0;
    uint64_t Generation = 0;

    bool Valid() const {
        if (Kind == 0) return ID == 0 && Generation == 0;
        return Kind <= 4 && ID != 0;
    }
    bool operator==(const ArenaEntityRef&) const = default;
};

struct ArenaPos {
    double X = 0, Y = 0;
    bool operator==(const ArenaPos&) const = default;
};

struct ArenaEvent {
    uint64_t ID = 0;
    uint64_t Tick = 0;
    arena::ArenaID ArenaID = 0;
    ArenaEventKind Kind = 0;
    ArenaEntityRef Entity{}, Related{};
    ArenaPos Pos{};
    double Amount = 0;
    uint32_t Code = 0;

    bool valid() const;
    bool operator==(const ArenaEvent&) const = default;
};

struct ArenaState {
    uint16_t SchemaVersion = 0;
    ArenaConfig Config;
    uint64_t Tick = 0;  // the last completed tick
    ArenaRNGStreams RNG;
    ArenaIDs IDs;
    ArenaResources Resources;
    ArenaEntityCounts Counts;
    ArenaTerminalState Terminal = 0;
    std::array<uint64_t, 2> ActorSequences{};  // per seat, the highest accepted

    Result<void> Validate() const;
    bool operator==(const ArenaState&) const = default;
};

struct ArenaCommand {
    uint64_t Tick = 0;
    uint32_t CommitOrder = 0;
    ArenaSeat Actor = 0;
    uint64_t ActorSequence = 0;
    arena::ArenaID ArenaID = 0;
    replay::Action Action;

    bool structurallyValid() const;
};

// 1 applied; anything else rejected.
using ArenaCommandDisposition = uint8_t;
inline constexpr ArenaCommandDisposition arenaCommandApplied = 1;

struct ArenaStepInput {
    uint64_t Tick = 0;
    std::vector<ArenaCommand> Commands;
};

struct ArenaView {
    arena::ArenaID ID = 0;
    uint64_t Tick = 0;
    ArenaBounds Bounds;
    ArenaResources Resources;
    ArenaEntityCounts Counts;
    ArenaTerminalState Terminal = 0;
    bool operator==(const ArenaView&) const = default;
};

struct ArenaStepResult {
    uint64_t Tick = 0;
    uint16_t Applied = 0, Rejected = 0;
    ArenaView View;
    // The step's events, readable until the arena's next Step or restore.
    std::span<const ArenaEvent> Events;
};

class Arena;
Result<Arena> NewArena(const ArenaConfig& config);

// The per-arena step scratch.
class ArenaRuntime {
public:
    uint8_t FixedWorkerCount() const { return fixedWorkerCount; }
    // Records an event of the step under way; an error is also remembered
    // and fails the step.
    Result<void> Emit(ArenaState* state, const ArenaEvent& e);
    // A simulation's own failure: the step fails with it (the last recorded
    // wins) and the state rolls back.
    void RecordError(Error e) { err = std::move(e); }

private:
    friend class Arena;
    friend Result<Arena> NewArena(const ArenaConfig& config);
    uint8_t fixedWorkerCount = 0;
    std::vector<ArenaEvent> events;
    uint64_t activeTick = 0;
    ArenaID activeArena = 0;
    ArenaState* activeState = nullptr;
    bool stepping = false;
    std::optional<Error> err;
};

// The versus rules an arena drives.
class ArenaSimulation {
public:
    virtual ~ArenaSimulation() = default;
    // state.Tick is already the new tick.
    virtual void AdvanceArena(ArenaState& state, ArenaRuntime& runtime) = 0;
    virtual ArenaCommandDisposition ApplyArenaCommand(ArenaState& state, ArenaRuntime& runtime,
                                                      const ArenaCommand& command) = 0;
};

class Arena {
public:
    const ArenaConfig& Config() const { return config; }
    ArenaView View() const;
    ArenaState FoundationState() const { return state; }
    Result<void> RestoreFoundationState(const ArenaState& saved);
    // Exactly the next tick; on any failure the arena is left as it was.
    Result<ArenaStepResult> Step(const ArenaStepInput& input, ArenaSimulation* sim);

private:
    friend Result<Arena> NewArena(const ArenaConfig& config);
    ArenaConfig config;
    ArenaState state;
    ArenaRuntime runtime;
};

Result<ArenaState> NewArenaState(const ArenaConfig& config);
Result<Arena> NewArena(const ArenaConfig& config);

}  // namespace hw::arena
