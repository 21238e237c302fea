/*
 * Proves a recorded versus match by running it again, then plays it back one tick at a time.
 * Loading parses the bytes, rebuilds the match terms from the header, replays the whole recording
 * on a throwaway engine and only then hands out a playback with a new engine at the start.
 * Stepping goes through the same reducer as that proof and repeats the digest, checkpoint and
 * outcome checks. The engine, the three indices and the actor sequences describe one position in
 * the recording, so they have to move and reset together.
 */
#include "internal/versus/present/playback/playback.hpp"

#include "internal/core/format.hpp"
#include "internal/digest/sha256.hpp"
#include "internal/multiplayer/buildhash.hpp"
#include "internal/multiplayer/v3rules.hpp"
#include "internal/versus/lockstep/manifest.hpp"
#include "internal/versusrules/rules.hpp"

namespace hw::versus {

const ErrorCode errInvalidVersusReplay{"gameplay: invalid versus replay playback"};
const ErrorCode errIncompatibleVersusReplay{"gameplay: incompatible versus replay"};
const ErrorCode errVersusReplayOutcome{"gameplay: versus replay outcome mismatch"};
const ErrorCode errVersusReplayFinished{"gameplay: versus replay playback finished"};

namespace {

// "<sentinel>: <detail>", testable for the sentinel through the chain.
Error wrapped(const ErrorCode& code, std::string detail) {
    return Error::Wrapping(std::string(code.Name) + ": " + detail, Error(code));
}
std::unexpected<Error> fail(const ErrorCode& code, std::string detail) { return Fail(wrapped(code, std::move(detail))); }

// A starting capacity, not a limit; a busier tick makes the list grow.
constexpr size_t commandRoom = 128;

// The commit applier verification and playback share.
struct versusReplayReducer {
    // Both pointers are borrowed and have to outlive the reducer. validateCheckpoint follows
    // manifest without a null check, so it must be set before that call.
    const multiplayer::MatchManifest* manifest = nullptr;
    VersusEngine* engine = nullptr;
    // Carries over from tick to tick, unlike commands, which is scratch space cleared for each
    // commit.
    VersusActorSequences actorSequences{};
    std::vector<arena::ArenaCommand> commands{};

    // Turns both seats' inputs into one command list and steps the engine exactly once. The tick
    // has to be the next one: an engine at 29 takes 30 and refuses 29 or 31. A refusal for seat 1
    // can come after seat 0 has already gone through actorSequences, so a caller that wants to
    // keep its sequences passes in a copy, as Advance does.
    Result<void> applyCommit(uint64_t tick, const std::array<replay::VersusPlaybackInput, 2>& seats) {
        if (!engine || !engine->Match() || tick != engine->Match()->Tick() + 1) return Fail(errInvalidVersusReplay);
        commands.clear();
        commands.reserve(commandRoom);
        // Shared by both seats, with seat 0 handled first; changing that order would change the
        // command list the recording was made with.
        uint32_t order = 0;
        const VersusRules rules = DefaultVersusRules();
        for (uint8_t seat = 0; seat < 2; ++seat) {
            const auto& in = seats[seat];
            // Each seat acts on the arena of its own number, so seat 1 with arena 0 is refused.
            if (in.SeatID != seat || in.ArenaID != seat)
                return fail(errInvalidVersusReplay, Sprintf("seat/arena routing at tick %d", tick));
            std::vector<VersusAction> actions;
            if (in.Present) {
                // Present and Sequence have to agree: an input that is there has a sequence of at
                // least 1, and an absent one has sequence 0 and no payload.
                if (in.Sequence == 0) return fail(errInvalidVersusReplay, Sprintf("zero sequence at tick %d", tick));
                auto decoded = DecodeVersusActionList(in.Payload, rules);
                if (!decoded)
                    return fail(errInvalidVersusReplay,
                                Sprintf("decode seat %d tick %d: %s", seat, tick, decoded.error().Message()));
                actions = std::move(*decoded);
            } else if (in.Sequence != 0 || !in.Payload.empty()) {
                return fail(errInvalidVersusReplay, Sprintf("malformed empty input at tick %d", tick));
            }
            // Also called for an absent input, then with no actions, sequence 0 and an empty
            // payload.
            if (auto r = versusCommandsForInput(tick, seat, seat, in.Sequence, in.Payload, order, &actorSequences,
                                                actions, commands);
                !r)
                return Fail(r.error());
        }
        auto stepped = engine->Step({tick, commands});
        if (!stepped) return Fail(stepped.error());
        return Ok();
    }

    Result<replay::Digest32> stateDigest(uint64_t tick, uint8_t scope) const {
        // A digest only means something for the state it was taken from, so an engine at another
        // tick is an error and not a mismatch.
        if (!engine || !engine->Match() || engine->Match()->Tick() != tick) return Fail(errInvalidVersusReplay);
        return VersusReplayStateDigest(engine, scope);
    }

    // Checks the snapshot from two sides. A shadow engine decoded from it has to fit the manifest
    // and give the recorded digest, and the replayed engine has to serialise to the very same
    // bytes. The shadow is dropped afterwards; the replay never continues from a snapshot.
    Result<void> validateCheckpoint(const replay::VersusCheckpoint& c) const {
        if (!engine || !engine->Match() || engine->Match()->Tick() != c.Tick ||
            c.SnapshotSchema != manifest->SnapshotSchema)
            return Fail(errInvalidVersusReplay);
        auto shadow = NewVersusEngineFromSnapshot(c.Snapshot);
        if (!shadow) return Fail(Error::Wrapping("decode shadow snapshot: " + shadow.error().Message(), shadow.error()));
        if (auto v = validateVersusLockstepEngine(&*shadow, *manifest); !v)
            return Fail(Error::Wrapping("validate shadow snapshot: " + v.error().Message(), v.error()));
        auto d = VersusReplayStateDigest(&*shadow, c.Scope);
        if (!d || *d != c.StateDigest) return Fail(Error("checkpoint state digest mismatch"));
        auto mine = engine->MarshalBinary();
        if (!mine) return Fail(mine.error());
        // Compares whole byte strings, so MarshalBinary has to write equal states identically, and
        // a change to its format makes recordings with older checkpoints fail here.
        if (*mine != c.Snapshot) return Fail(Error("checkpoint snapshot disagrees with replayed state"));
        return Ok();
    }

    // The recorded end has to agree with where the engine really stands. For example, reason 4
    // with outcome 3 passes only while the engine is still undecided (result 0); the same summary
    // over a match that seat 0 won is refused. A reason outside 1 to 4 fails.
    Result<void> validateOutcome(const replay::VersusSummary& s) const {
        const VersusMatch* m = engine ? engine->Match() : nullptr;
        if (!m || m->Tick() != s.EndTick) return Fail(errVersusReplayOutcome);
        const uint8_t result = m->Result();
        bool ok = false;
        switch (s.EndReason) {
            case 1: {
                bool fallen = false;
                // One arena at zero integrity is enough, and both may have fallen. A missing arena
                // counts as not fallen.
                for (uint8_t a = 0; a < 2; ++a)
                    fallen |= m->Arena(a) && m->Arena(a)->FoundationState().Resources.Integrity == 0;
                ok = result != 0 && s.Outcome == result && fallen;
                break;
            }
            // Here result 3 has to come from the engine itself, exactly at the cap tick, whereas
            // reason 4 writes outcome 3 over an undecided match.
            case 2: ok = s.EndTick == m->Config().Rules.MatchCapTicks && result == 3 && s.Outcome == 3; break;
            case 3: ok = result == 0 && s.Outcome == 1; break;
            case 4: ok = result == 0 && s.Outcome == 3; break;
            default: break;
        }
        if (!ok) return Fail(errVersusReplayOutcome);
        return Ok();
    }
};

bool sameDigest(const replay::Digest32& a, const replay::Digest32& b) {
    uint8_t diff = 0;  // every byte, no early exit
    for (size_t i = 0; i < a.size(); ++i) diff |= uint8_t(a[i] ^ b[i]);
    return diff == 0;
}

Result<void> compareVersusReplayDigest(const VersusEngine* e, uint64_t tick, uint8_t scope,
                                       const replay::Digest32& expected) {
    if (!e || !e->Match() || e->Match()->Tick() != tick) return Fail(errInvalidVersusReplay);
    auto d = VersusReplayStateDigest(e, scope);
    if (!d) return Fail(d.error());
    // The error carries both digests with the tick and scope, so a caller can tell which arena
    // parted from the recording and when.
    if (!sameDigest(*d, expected)) return Fail(replay::NewVersusDivergenceError({tick, scope, expected, *d}));
    return Ok();
}

// Looks up what each seat sent in a commit. The index counts from 0, so index 0 is tick 1. Commits
// hold only positions in the seat's stream, and a position past its end is refused. A seat marked
// versusNoCommand keeps sequence 0, no payload and Present false, the form applyCommit expects for
// no input.
Result<std::array<replay::VersusPlaybackInput, 2>> versusReplayPlaybackTick(const replay::VersusReplay& r,
                                                                            int64_t index) {
    if (index < 0 || size_t(index) >= r.Commits.size()) return Fail(errInvalidVersusReplay);
    const auto& c = r.Commits[size_t(index)];
    std::array<replay::VersusPlaybackInput, 2> seats{};
    for (uint8_t i = 0; i < 2; ++i) {
        seats[i].SeatID = seats[i].ArenaID = i;
        if (c.Seats[i].CommandIndex == replay::versusNoCommand) continue;
        const auto& stream = r.Streams[i].Commands;
        if (c.Seats[i].CommandIndex >= stream.size()) return Fail(errInvalidVersusReplay);
        const auto& cmd = stream[c.Seats[i].CommandIndex];
        seats[i].Sequence = cmd.Sequence;
        seats[i].Payload = cmd.Payload;
        seats[i].Present = true;
    }
    return seats;
}

// Replays the whole recording on an engine of its own, with ValidateVersusPlayback calling the
// hooks. The hooks capture locals by reference, so they must not outlive this call.
Result<void> verifyVersusReplay(const replay::VersusReplay& r, const multiplayer::MatchManifest& m) {
    auto e = NewVersusEngineForManifest(m);
    if (!e) return fail(errIncompatibleVersusReplay, "construct validator: " + e.error().Message());
    // Moved into its final place before the reducer takes its address.
    VersusEngine engine = std::move(*e);
    versusReplayReducer red{&m, &engine};
    replay::VersusPlaybackHooks hooks;
    hooks.begin = [&](const replay::VersusHeader& h) -> Result<void> {
        // Rebuilds the terms from the header being replayed, so the engine made from m cannot be
        // used to judge a recording with other terms.
        auto again = versusReplayManifest(h);
        if (!again) return Fail(again.error());
        if (!(*again == m)) return fail(errIncompatibleVersusReplay, "manifest changed during validation");
        return Ok();
    };
    hooks.applyCommit = [&](uint64_t tick, uint64_t, const std::array<replay::VersusPlaybackInput, 2>& s) {
        return red.applyCommit(tick, s);
    };
    hooks.stateDigest = [&](uint64_t tick, uint8_t scope) { return red.stateDigest(tick, scope); };
    hooks.validateCheckpoint = [&](const replay::VersusCheckpoint& c) { return red.validateCheckpoint(c); };
    hooks.end = [&](const replay::VersusSummary& s) { return red.validateOutcome(s); };
    if (auto v = replay::ValidateVersusPlayback(&r, hooks); !v) {
        // Wraps both errors, so a caller can test for the sentinel as well as for the cause, such
        // as a divergence.
        return Fail(Errorf("%w: %w", Error(errInvalidVersusReplay), v.error()));
    }
    return Ok();
}

}  // namespace

// Runs before any engine is built, so an overlong recording is turned away without simulating it.
Result<void> prescanVersusReplay(const replay::VersusReplay& r) {
    const uint64_t cap = DefaultVersusRules().MatchCapTicks;
    if (r.Summary.EndTick > cap || r.Commits.size() > cap)
        return fail(errInvalidVersusReplay, Sprintf("recording exceeds the match cap of %d ticks", cap));
    // Ticks have to run 1, 2, 3 without gaps or repeats; commit index and engine tick can then
    // advance together.
    for (size_t i = 0; i < r.Commits.size(); ++i)
        if (r.Commits[i].Tick != i + 1)
            return fail(errInvalidVersusReplay, Sprintf("commit %d has tick %d", i + 1, r.Commits[i].Tick));
    return Ok();
}

// Rebuilds the match terms from the header. Version, kind and the two seats are not read from it
// but set here; the other fields are copied and then validated. A recording whose fingerprint does
// not fit the running build is refused, since another simulation could not be expected to reach
// the same digests.
Result<multiplayer::MatchManifest> versusReplayManifest(const replay::VersusHeader& h) {
    const auto& id = h.Match;
    multiplayer::MatchManifest m;
    m.Version = 1;
    m.Kind = multiplayer::V3MatchKindVersus;
    m.SeatCount = m.ArenaCount = 2;
    m.MatchID = id.MatchID;
    m.Epoch = id.Epoch;
    m.RulesVersion = id.RulesVersion;
    m.ActionListSchema = id.ActionListSchema;
    m.ActionSchema = id.ActionSchema;
    m.SnapshotSchema = id.SnapshotSchema;
    m.PRNGSchema = id.PRNGSchema;
    m.TickRate = id.TickRate;
    m.InputDelayTicks = id.InputDelayTicks;
    m.DigestIntervalTicks = id.DigestIntervalTicks;
    m.MaxUnackedTicks = id.MaxUnackedTicks;
    m.LevelID = id.LevelID;
    m.Seed = id.Seed;
    m.Fingerprint.SchemaVersion = id.SimulationSchema;
    m.Fingerprint.BuildHash = id.BuildHash;
    m.Fingerprint.ContentHash = id.ContentHash;
    m.Fingerprint.RulesHash = id.RulesHash;
    if (auto v = m.Validate(); !v) return fail(errIncompatibleVersusReplay, "manifest: " + v.error().Message());
    if (auto v = multiplayer::ValidateFingerprint(m, multiplayer::VersusSimFingerprint(multiplayer::VersusBuildHash()));
        !v)
        return fail(errIncompatibleVersusReplay, "fingerprint: " + v.error().Message());
    // These base header fields have no place in the manifest, so neither check above covers them.
    const VersusRules rules = DefaultVersusRules();
    if (id.WorkerPolicy != 1 || h.Base.GameMode != 16 || h.Base.StartCurrency != rules.StartingCurrency ||
        h.Base.StartLives != rules.StartingIntegrity || h.Base.TotalWaves != rules.AuthoredWaveCount)
        return fail(errIncompatibleVersusReplay, "presentation header disagrees with signed VS contract");
    return m;
}

// The match scope uses the engine's own digest; scopes 0 and 1 hash one arena each. The order and
// width of the fields written below are part of the recorded format: change either and the arena
// digests in existing recordings no longer match.
Result<replay::Digest32> VersusReplayStateDigest(const VersusEngine* e, uint8_t scope) {
    if (!e || !e->Match()) return Fail(errInvalidVersusReplay);
    if (scope == replay::versusScopeMatch) {
        auto d = e->GetDigest();
        if (!d) return Fail(d.error());
        return *d;
    }
    if (scope > 1) return fail(errInvalidVersusReplay, Sprintf("invalid digest scope %d", scope));
    const VersusMatch& m = *e->Match();
    versusSnapshotWriter w(4096);
    for (char c : std::string_view("HWVD")) w.u8(uint8_t(c));
    w.u16(1);
    // With the scope hashed in, equal states in arena 0 and arena 1 still give different digests.
    w.u8(scope);
    w.u8(0);
    // Seed, map, content hash and rules go in ahead of the arena state, so matches on different
    // terms do not share a digest just because their arenas look alike.
    w.u64(m.Config().RootSeed);
    w.text(m.Config().MapID);
    w.fixed(m.Config().ContentHash);
    writeVersusRules(w, m.Config().Rules);
    writeArenaFoundation(w, m.Arena(scope)->FoundationState());
    writeVersusSimulation(w, e->Simulation(scope));
    // Write errors gather in the writer, so one check before hashing covers all the writes above.
    if (w.Err()) return Fail(*w.Err());
    replay::Digest32 out{};
    digest::SHA256(w.Bytes(), out.data());
    return out;
}

Result<std::unique_ptr<VersusReplayPlayback>> LoadVersusReplayPlayback(std::span<const uint8_t> data) {
    auto parsed = replay::ParseVersusReplay(data);
    if (!parsed)
        return Fail(Errorf("%w: %w", Error(errInvalidVersusReplay), parsed.error()));
    if (auto p = prescanVersusReplay(*parsed); !p) return Fail(p.error());
    auto m = versusReplayManifest(parsed->Header);
    if (!m) return Fail(m.error());
    if (auto v = verifyVersusReplay(*parsed, *m); !v) return Fail(v.error());
    // Verification ran its own engine to the end, so playback needs another one at tick 0.
    auto e = NewVersusEngineForManifest(*m);
    if (!e) return fail(errIncompatibleVersusReplay, "construct playback engine: " + e.error().Message());
    auto p = std::make_unique<VersusReplayPlayback>();
    // The recording is moved only now, after its last use as parsed, and is const from here on.
    p->recording = std::make_shared<const replay::VersusReplay>(std::move(*parsed));
    p->manifest = *m;
    p->engine = std::make_unique<VersusEngine>(std::move(*e));
    return p;
}

std::array<VersusArenaView, 2> VersusReplayPlayback::Views() const {
    return engine ? engine->Views() : std::array<VersusArenaView, 2>{};
}

uint64_t VersusReplayPlayback::Tick() const { return engine && engine->Match() ? engine->Match()->Tick() : 0; }

// Builds the new engine before touching anything else, so a failure leaves the old position whole.
Result<void> VersusReplayPlayback::Reset() {
    if (!recording) return Fail(errInvalidVersusReplay);
    auto e = NewVersusEngineForManifest(manifest);
    if (!e) return fail(errInvalidVersusReplay, "reset engine: " + e.error().Message());
    engine = std::make_unique<VersusEngine>(std::move(*e));
    commitIndex = digestIndex = checkpointIndex = 0;
    actorSequences = {};
    finished = false;
    return Ok();
}

// Applies one commit and checks it against the recording before returning its frame. If a check
// fails after the step, the engine is already one tick ahead of commitIndex, so a further call is
// refused by the tick test in applyCommit until Reset.
Result<VersusReplayPlaybackFrame> VersusReplayPlayback::Advance() {
    if (!recording || !engine) return Fail(errInvalidVersusReplay);
    const auto& r = *recording;
    if (finished || size_t(commitIndex) >= r.Commits.size()) return Fail(errVersusReplayFinished);
    auto seats = versusReplayPlaybackTick(r, commitIndex);
    if (!seats) return Fail(seats.error());
    const auto& commit = r.Commits[size_t(commitIndex)];
    // Works on a copy of the sequences, written back only when the commit has been applied.
    versusReplayReducer red{&manifest, engine.get(), actorSequences};
    if (auto a = red.applyCommit(commit.Tick, *seats); !a)
        return fail(errInvalidVersusReplay, Sprintf("apply tick %d: %s", commit.Tick, a.error().Message()));
    actorSequences = red.actorSequences;
    // One tick can have several digests, such as one for each arena and one for the match. The
    // index only moves forward, so the entries have to be in tick order.
    while (size_t(digestIndex) < r.Digests.size() && r.Digests[size_t(digestIndex)].Tick == commit.Tick) {
        const auto& d = r.Digests[size_t(digestIndex)];
        if (auto c = compareVersusReplayDigest(engine.get(), d.Tick, d.Scope, d.Digest); !c) return Fail(c.error());
        ++digestIndex;
    }
    while (size_t(checkpointIndex) < r.Checkpoints.size() &&
           r.Checkpoints[size_t(checkpointIndex)].Tick == commit.Tick) {
        if (auto c = red.validateCheckpoint(r.Checkpoints[size_t(checkpointIndex)]); !c)
            return fail(errInvalidVersusReplay, Sprintf("checkpoint tick %d: %s", commit.Tick, c.error().Message()));
        ++checkpointIndex;
    }
    // Moves on only after the tick's digests and checkpoints have passed.
    ++commitIndex;
    if (size_t(commitIndex) == r.Commits.size()) {
        // The last commit also has to reach the summary's final digest and outcome; until both
        // hold, finished stays false.
        if (auto c = compareVersusReplayDigest(engine.get(), r.Summary.EndTick, replay::versusScopeMatch,
                                               r.Summary.FinalStateDigest);
            !c)
            return Fail(c.error());
        if (auto o = red.validateOutcome(r.Summary); !o) return Fail(o.error());
        finished = true;
    }
    VersusReplayPlaybackFrame f;
    f.Tick = commit.Tick;
    f.BatchID = commit.BatchID;
    f.Result = engine->Match()->Result();
    f.Views = engine->Views();
    f.Finished = finished;
    return f;
}

// The engine cannot step back, so an earlier target restarts the match: from tick 500 to 200 means
// a Reset and 200 calls of Advance, with all their checks. Cost therefore grows with the target
// tick, not with the distance back.
Result<VersusReplayPlaybackFrame> VersusReplayPlayback::AdvanceTo(uint64_t tick) {
    if (!recording) return Fail(errInvalidVersusReplay);
    if (tick > EndTick())
        return fail(errInvalidVersusReplay, Sprintf("target tick %d after end tick %d", tick, EndTick()));
    if (tick < Tick())
        if (auto r = Reset(); !r) return Fail(r.error());
    // This frame is returned when no step is needed, as when the target is the current tick or 0.
    // Its BatchID keeps the default, since no commit was applied.
    VersusReplayPlaybackFrame f;
    f.Tick = Tick();
    f.Result = engine && engine->Match() ? engine->Match()->Result() : versusUndecided;
    f.Views = Views();
    f.Finished = finished;
    while (Tick() < tick) {
        auto a = Advance();
        if (!a) return Fail(a.error());
        // Only the last frame is kept; those passed on the way are dropped.
        f = std::move(*a);
    }
    return f;
}

}  // namespace hw::versus
