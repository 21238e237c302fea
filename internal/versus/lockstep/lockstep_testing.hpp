/*
 * Derives manifest, engine and records from one fixed match, so that parts built separately in a
 * test agree on match ID, epoch and configuration. Each call to terms() returns a new value, which
 * a test can spoil in one field without touching the others.
 */
#pragma once

// Test helpers of the lockstep endpoints: a valid match manifest, an engine
// advanced without commands, and records addressed to that manifest.

#include "internal/multiplayer/v3rules.hpp"
#include "internal/versus/lockstep/manifest.hpp"
#include "internal/versusrules/rules.hpp"

namespace hw::versus::lockstep_testing {

inline multiplayer::MatchManifest terms() {
    const VersusRules r = DefaultVersusRules();
    multiplayer::MatchManifest m;
    m.Version = 1;
    m.MatchID[0] = 0x5a;
    m.MatchID[15] = 3;
    m.Epoch = 1;
    m.Kind = multiplayer::V3MatchKindVersus;
    m.SeatCount = m.ArenaCount = 2;
    m.RulesVersion = r.Version;
    // validateVersusLockstepEngine accepts no schema number other than 1.
    m.ActionListSchema = m.ActionSchema = m.SnapshotSchema = m.PRNGSchema = 1;
    m.TickRate = r.TickRate;
    m.InputDelayTicks = r.InputDelayTicks;
    m.DigestIntervalTicks = r.DigestIntervalTicks;
    m.MaxUnackedTicks = r.MaxUnackedTicks;
    m.LevelID = 200;
    // The constant is too large for a signed 64-bit integer and becomes negative; the match
    // configuration casts it back to the same unsigned bits.
    m.Seed = static_cast<int64_t>(0x9e3779b97f4a7c15);
    multiplayer::V3Hash build;
    build.fill(0x42);
    m.Fingerprint = multiplayer::VersusSimFingerprint(build);
    return m;
}

inline VersusEngine engineAt(uint64_t tick) {
    auto e = *NewVersusEngineForManifest(terms());
    // A new engine stands at tick 0, so stepping starts at 1; engineAt(0) returns it unstepped.
    for (uint64_t t = 1; t <= tick; ++t) (void)e.Step({t, {}});
    return e;
}

inline multiplayer::InputProposal proposal(uint64_t tick, uint32_t seq, uint8_t seat,
                                           std::vector<uint8_t> input = {1, 0, 0, 0}) {
    multiplayer::InputProposal p;
    p.MatchID = terms().MatchID;
    p.Epoch = terms().Epoch;
    p.Tick = tick;
    p.Sequence = seq;
    // A seat may target only its own arena, so one number serves for both.
    p.SeatID = p.ArenaID = seat;
    p.Input = std::move(input);
    return p;
}

inline multiplayer::TickAck ack(uint64_t batch, uint64_t through) {
    multiplayer::TickAck a;
    a.MatchID = terms().MatchID;
    a.Epoch = terms().Epoch;
    a.BatchID = batch;
    a.ThroughTick = through;
    return a;
}

// A batch of synthesized empty inputs for both seats.
inline multiplayer::TickBatch emptyBatch(uint64_t id, uint64_t first, size_t ticks) {
    multiplayer::TickBatch b;
    b.MatchID = terms().MatchID;
    b.Epoch = terms().Epoch;
    b.BatchID = id;
    b.FirstTick = first;
    // Each tick holds seat 0's input and then seat 1's, both with proposal sequence 0.
    for (size_t i = 0; i < ticks; ++i)
        b.Ticks.push_back({{{0, 0, 0, {1, 0, 0, 0}}, {1, 1, 0, {1, 0, 0, 0}}}});
    return b;
}

}  // namespace hw::versus::lockstep_testing
