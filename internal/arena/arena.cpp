/*
 * Advances an arena tick by tick as a transaction: Step checks the tick and the commands, sets a
 * copy of the state aside, lets the simulation change the live state, and keeps the changes only
 * if the closing checks pass. NewArena comes first, because it stores the configuration that Step
 * and RestoreFoundationState compare against. The simulation works through the state and the
 * runtime; Emit accepts events only while a step is open and gathers them in a buffer that the
 * steps reuse.
 */
#include "internal/arena/arena.hpp"

#include <cmath>
#include <limits>

#include "internal/core/format.hpp"

namespace hw::arena {

namespace {

constexpr int64_t maxI64 = std::numeric_limits<int64_t>::max();
constexpr uint64_t maxU64 = std::numeric_limits<uint64_t>::max();

Error kind(const ErrorCode& c) { return Error(c); }

// Refuses at the maximum, so the counter cannot wrap back to 0; the first id is 1. The exhausted
// text must contain the %w that takes the error kind.
Result<uint64_t> nextID(uint64_t& counter, const char* exhausted) {
    if (counter == maxU64) return Fail(Errorf(exhausted, kind(ErrArenaEntityIDExhausted)));
    return ++counter;
}

// Everything of a state but its configuration, which a step never changes:
// the rollback copy, kept without allocating.
struct rollbackCopy {
    uint16_t SchemaVersion;
    uint64_t Tick;
    ArenaRNGStreams RNG;
    ArenaIDs IDs;
    ArenaResources Resources;
    ArenaEntityCounts Counts;
    ArenaTerminalState Terminal;
    std::array<uint64_t, 2> ActorSequences;

    static rollbackCopy of(const ArenaState& s) {
        return {s.SchemaVersion, s.Tick, s.RNG, s.IDs, s.Resources, s.Counts, s.Terminal, s.ActorSequences};
    }
    void restore(ArenaState& s, const ArenaConfig& config) const {
        s.SchemaVersion = SchemaVersion, s.Tick = Tick, s.RNG = RNG, s.IDs = IDs, s.Resources = Resources;
        s.Counts = Counts, s.Terminal = Terminal, s.ActorSequences = ActorSequences;
        // The configuration was not copied aside, so the arena's own copy is the source. Comparing
        // first spares a string assignment when the simulation left it alone.
        if (!(s.Config == config)) s.Config = config;
    }
};

}  // namespace

Result<void> ArenaConfig::Validate() const {
    // Errors are made only on failure: a passing check allocates nothing.
    auto k = [] { return kind(ErrInvalidArenaConfig); };
    if (ID > 1) return Fail(Errorf("%w: arena id %d", k(), ID));
    if (MapID.empty()) return Fail(Errorf("%w: empty map id", k()));
    if (RulesVersion == 0) return Fail(Errorf("%w: zero rules version", k()));
    if (TickRate != arenaTickRate) return Fail(Errorf("%w: unsupported tick rate %d", k(), TickRate));
    if (FixedWorkerCount != 1) return Fail(Errorf("%w: unsupported worker count %d", k(), FixedWorkerCount));
    if (MaxCommandsPerTick == 0) return Fail(Errorf("%w: zero command limit", k()));
    if (!Bounds.valid() || !(Bounds == canonicalArenaBounds)) return Fail(Errorf("%w: non-canonical bounds", k()));
    return Ok();
}

Result<void> ArenaResources::Validate() const {
    if (Currency < 0 || Integrity < 0 || Score < 0 || CurrentWaveIncome < 0 || LastWaveIncome < 0) {
        return Fail(Errorf("%w: negative resource", kind(ErrInvalidArenaState)));
    }
    return Ok();
}

// Both sums go into locals before either field is written, so an overflow in one leaves both as
// they were. With Currency 10, a full CurrentWaveIncome and a wave credit of 1, the call fails and
// Currency stays 10.
Result<void> ArenaResources::AddCurrency(int64_t amount, bool waveIncome) {
    if (amount < 0) return Fail(Errorf("%w: negative credit", kind(ErrInvalidArenaState)));
    int64_t currency = 0, income = CurrentWaveIncome;
    if (__builtin_add_overflow(Currency, amount, &currency) ||
        (waveIncome && __builtin_add_overflow(CurrentWaveIncome, amount, &income))) {
        return Fail(kind(ErrArenaResourceOverflow));
    }
    Currency = currency, CurrentWaveIncome = income;
    return Ok();
}

Result<void> ArenaResources::SpendCurrency(int64_t amount) {
    if (amount < 0) return Fail(Errorf("%w: negative spend", kind(ErrInvalidArenaState)));
    if (Currency < amount) return Fail(kind(ErrInsufficientArenaCredits));
    Currency -= amount;
    return Ok();
}

// Takes no more than is left: 500 against an Integrity of 200 takes and returns 200. A negative
// amount returns 0, so damage cannot heal the core.
int64_t ArenaResources::DamageCore(int64_t amount) {
    if (amount <= 0 || Integrity <= 0) return 0;
    int64_t taken = std::min(amount, Integrity);
    Integrity -= taken;
    return taken;
}

Result<void> ArenaResources::AddScore(int64_t amount) {
    if (amount < 0) return Fail(Errorf("%w: negative score", kind(ErrInvalidArenaState)));
    // Tested by subtraction because a signed sum that overflows is undefined; amount is not
    // negative here, so the subtraction itself cannot overflow.
    if (Score > maxI64 - amount) return Fail(kind(ErrArenaResourceOverflow));
    Score += amount;
    return Ok();
}

// The limit is the highest id, not a number of living towers: a limit of 64 hands out 1 to 64 and
// then fails, even if towers have been removed.
Result<uint32_t> ArenaIDs::NextTower(uint32_t limit) {
    if (LastTowerID == std::numeric_limits<uint32_t>::max() || (limit != 0 && limit <= LastTowerID)) {
        return Fail(Errorf("%w: tower", kind(ErrArenaEntityIDExhausted)));
    }
    return ++LastTowerID;
}

Result<uint64_t> ArenaIDs::NextEnemy() { return nextID(LastEnemyID, "%w: enemy"); }
Result<uint64_t> ArenaIDs::NextProjectile() { return nextID(LastProjectileID, "%w: projectile"); }
Result<uint64_t> ArenaIDs::NextEvent() { return nextID(LastEventID, "%w: event"); }

// ID, Tick and ArenaID are left out because Emit overwrites them.
bool ArenaEvent::valid() const {
    return Kind >= 1 && Kind <= 10 && Entity.Valid() && Related.Valid() && std::isfinite(Pos.X) &&
           std::isfinite(Pos.Y) && std::isfinite(Amount);
}

// Tick, IDs, Counts and ActorSequences are not judged here; Step compares the sequences itself.
Result<void> ArenaState::Validate() const {
    auto k = [] { return kind(ErrInvalidArenaState); };
    if (SchemaVersion != 1) return Fail(Errorf("%w: schema version %d", k(), SchemaVersion));
    if (auto r = Config.Validate(); !r) return Fail(Errorf("%w: %v", k(), r.error()));
    if (auto r = Resources.Validate(); !r) return r;
    if (Terminal > 3) return Fail(Errorf("%w: terminal state %d", k(), Terminal));
    if (RNG.Wave.State().Version != 1 || RNG.Combat.State().Version != 1 || RNG.Procedural.State().Version != 1) {
        return Fail(Errorf("%w: RNG version", k()));
    }
    return Ok();
}

// Covers what a command can show by itself; Step adds the checks against the tick, the arena and
// the other commands. The bound on Actor must hold before Step uses it as an array index.
bool ArenaCommand::structurallyValid() const {
    const auto& a = Action;
    return Tick != 0 && ActorSequence != 0 && Actor <= 1 && ArenaID <= 1 && a.Type <= replay::ActionSentinelAim &&
           a.TowerIDs.size() <= maxArenaCommandTowerIDs && std::isfinite(a.PosX) && std::isfinite(a.PosY) &&
           std::isfinite(a.TargetPosX) && std::isfinite(a.TargetPosY) && std::isfinite(a.SpeedValue);
}

Result<void> ArenaRuntime::Emit(ArenaState* state, const ArenaEvent& e) {
    // This refusal is not stored in err, so a stray emission does not fail a step under way.
    // Comparing pointers also turns away a copy of the state.
    if (!stepping || state == nullptr || state != activeState) return Fail(kind(ErrArenaEventOutsideStep));
    if (!e.valid()) {
        // Remembered as well as returned, so the step fails even if the simulation ignores the
        // result.
        err = kind(ErrInvalidArenaEvent);
        return Fail(*err);
    }
    // The id comes from the state's own counter, so a rollback takes it back too.
    auto id = state->IDs.NextEvent();
    if (!id) {
        err = id.error();
        return Fail(*err);
    }
    ArenaEvent rec = e;
    rec.ID = *id, rec.Tick = activeTick, rec.ArenaID = activeArena;
    events.push_back(rec);
    return Ok();
}

Result<ArenaState> NewArenaState(const ArenaConfig& config) {
    if (auto r = config.Validate(); !r) return Fail(r.error());
    ArenaState s;
    s.SchemaVersion = 1;
    s.Config = config;
    s.RNG = NewArenaRNGStreams(config.RootSeed);
    return s;
}

Result<Arena> NewArena(const ArenaConfig& config) {
    auto s = NewArenaState(config);
    if (!s) return Fail(s.error());
    Arena a;
    a.config = config;
    a.state = std::move(*s);
    a.runtime.fixedWorkerCount = config.FixedWorkerCount;
    // Clearing a vector keeps its capacity, so steps with up to 256 events need no new memory.
    // activeState is still null, so moving the arena out leaves no pointer to the old state.
    a.runtime.events.reserve(arenaEventCapacity);
    return a;
}

ArenaView Arena::View() const {
    return {state.Config.ID, state.Tick, state.Config.Bounds, state.Resources, state.Counts, state.Terminal};
}

// All checks come before the assignment, so a refused restore changes nothing. Terminal is
// replaced with the rest, which lets an ended arena run again from an earlier state.
Result<void> Arena::RestoreFoundationState(const ArenaState& saved) {
    if (runtime.stepping) return Fail(kind(ErrReentrantArenaStep));
    if (!(saved.Config == config)) return Fail(Errorf("%w: config mismatch", kind(ErrInvalidArenaState)));
    if (auto r = saved.Validate(); !r) return r;
    state = saved;
    runtime.events.clear();
    runtime.activeTick = 0;
    runtime.activeState = nullptr;
    runtime.err.reset();
    return Ok();
}

Result<ArenaStepResult> Arena::Step(const ArenaStepInput& input, ArenaSimulation* sim) {
    if (sim == nullptr) return Fail(Errorf("%w: nil arena or simulation", kind(ErrInvalidArenaState)));
    if (runtime.stepping) return Fail(kind(ErrReentrantArenaStep));
    if (state.Terminal != 0) return Fail(kind(ErrArenaTerminal));
    // Without the first test, the last tick plus one would wrap to 0 and a request for tick 0
    // would pass.
    if (state.Tick == maxU64 || input.Tick != state.Tick + 1) {
        return Fail(Errorf("%w: got %d after %d", kind(ErrUnexpectedArenaTick), input.Tick, state.Tick));
    }
    if (input.Commands.size() > config.MaxCommandsPerTick) {
        return Fail(Errorf("%w: %d commands exceeds %d", kind(ErrInvalidArenaCommand), input.Commands.size(),
                           config.MaxCommandsPerTick));
    }

    // Every command is checked before anything changes.
    std::array<uint64_t, 2> sequences = state.ActorSequences;
    for (size_t i = 0; i < input.Commands.size(); ++i) {
        const ArenaCommand& c = input.Commands[i];
        if (!c.structurallyValid() || c.Tick != input.Tick || c.ArenaID != config.ID) {
            return Fail(Errorf("%w at index %d", kind(ErrInvalidArenaCommand), i));
        }
        // Gaps are fine: orders 1, 4, 9 pass, while 5, 5 fails at index 1.
        if (i > 0 && c.CommitOrder <= input.Commands[i - 1].CommitOrder) {
            return Fail(Errorf("%w: non-increasing commit order at index %d", kind(ErrInvalidArenaCommand), i));
        }
        // Compared with the running copy, so a repeat inside the batch is caught too: seat 1
        // sending 3 and 3 fails at index 1.
        if (c.ActorSequence <= sequences[c.Actor]) {
            return Fail(
                Errorf("%w: stale actor sequence %d at index %d", kind(ErrInvalidArenaCommand), c.ActorSequence, i));
        }
        sequences[c.Actor] = c.ActorSequence;
    }

    // From here every way out, an exception included, ends the step; a step
    // that did not commit puts the state back.
    struct stepEnd {
        Arena& a;
        const rollbackCopy backup;
        bool committed = false;
        // Runs after the return value is built, so the error has been read by then; after a commit
        // the events stay for the caller.
        ~stepEnd() {
            a.runtime.stepping = false;
            a.runtime.activeState = nullptr;
            if (!committed) {
                backup.restore(a.state, a.config);
                a.runtime.events.clear();
            }
        }
    } end{*this, rollbackCopy::of(state)};
    runtime.stepping = true;
    runtime.events.clear();
    runtime.activeTick = input.Tick;
    runtime.activeArena = config.ID;
    runtime.activeState = &state;
    runtime.err.reset();
    state.Tick = input.Tick;

    ArenaStepResult result;
    result.Tick = input.Tick;
    for (const ArenaCommand& c : input.Commands) {
        // Recorded before the simulation decides, so a rejected command uses up its sequence
        // number too.
        state.ActorSequences[c.Actor] = c.ActorSequence;
        if (sim->ApplyArenaCommand(state, runtime, c) == arenaCommandApplied) {
            ++result.Applied;
        } else {
            ++result.Rejected;
        }
    }
    sim->AdvanceArena(state, runtime);

    if (runtime.err) return Fail(*runtime.err);
    // Validate alone would accept a changed but valid configuration, such as another RootSeed.
    if (!(state.Config == config)) return Fail(Errorf("%w: simulation mutated config", kind(ErrInvalidArenaState)));
    if (auto r = state.Validate(); !r) return Fail(r.error());
    if (state.ActorSequences != sequences) {
        return Fail(Errorf("%w: simulation mutated command sequences", kind(ErrInvalidArenaState)));
    }
    end.committed = true;
    result.View = View();
    result.Events = runtime.events;
    return result;
}

}  // namespace hw::arena
