/*
 * Runs a versus engine tick by tick and records what playback needs to run the same match again:
 * committed inputs, state digests, a checkpoint and a summary. Inputs come from a callback asked
 * once per seat on each tick, and they pass through the same decode and command calls that the
 * playback reducer uses, so the two sides have to change together. The finished bytes are parsed
 * again before they are handed out.
 */
#pragma once

// Test and benchmark support: a versus replay recorded from the engine, seat
// 0 placing one tower early and both seats idle after, ending when a core
// falls or, at the tick limit, as a session the authority ended.

#include <array>
#include <cstdint>
#include <climits>
#include <functional>
#include <vector>

#include "internal/core/error.hpp"
#include "internal/digest/sha256.hpp"
#include "internal/multiplayer/buildhash.hpp"
#include "internal/multiplayer/v3rules.hpp"
#include "internal/replay/action.hpp"
#include "internal/replay/versus.hpp"
#include "internal/versus/action.hpp"
#include "internal/versus/lockstep/lockstep_testing.hpp"
#include "internal/versus/lockstep/manifest.hpp"
#include "internal/versus/present/playback/playback.hpp"
#include "internal/versusrules/rules.hpp"

namespace hw::versus::playback_testing {

// The fingerprint is taken from the running build because versusReplayManifest compares it with
// that build's own. The fixed seed and match ID keep the terms the same from one recording to the
// next.
inline multiplayer::MatchManifest fixtureManifest() {
    multiplayer::MatchManifest m = lockstep_testing::terms();
    m.MatchID[15] = 7;
    m.Seed = 0x1234abcd;
    m.Fingerprint = multiplayer::VersusSimFingerprint(multiplayer::VersusBuildHash());
    return m;
}

// One placement of the first Core Set tower at the open spot nearest (x, y).
inline std::vector<uint8_t> placeNear(int x, int y) {
    // Tries grid points 45 apart, so the tower lands near (x, y) and seldom on it. The simulation
    // is asked in units of 1/256, while the action carries the plain coordinates. On equal
    // distance the first point found stays, as only a smaller d replaces it. Any failure gives an
    // empty list, which recordFixture takes as no input.
    const VersusRules rules = DefaultVersusRules();
    auto sim = NewVersusSimulation(rules);
    if (!sim) return {};
    int bx = -1, by = -1;
    int64_t best = INT64_MAX;
    for (int px = 340; px < 1860; px += 45)
        for (int py = 110; py < 1020; py += 45) {
            if (!sim->validPlacement(int64_t(px) * 256, int64_t(py) * 256, 28)) continue;
            const int64_t d = int64_t(px - x) * (px - x) + int64_t(py - y) * (py - y);
            if (d < best) best = d, bx = px, by = py;
        }
    if (bx < 0) return {};
    replay::Action a;
    a.Type = replay::ActionPlace;
    a.TowerDefID = rules.CoreSet[0];
    a.PosX = bx, a.PosY = by;
    auto v = CanonicalizeVersusAction(a, rules);
    if (!v) return {};
    std::vector<VersusAction> list{*v};
    auto b = EncodeVersusActionList(list, rules);
    return b ? *b : std::vector<uint8_t>{};
}

// Replay is parsed from Bytes, so a test sees what a reader of the bytes would see.
struct fixtureRecording {
    replay::VersusReplay Replay;
    std::vector<uint8_t> Bytes;
};

// A seat's encoded action list at a tick; empty for no input.
using fixtureInputs = std::function<std::vector<uint8_t>(uint64_t tick, uint8_t seat)>;

// Declared ahead because the overload below forwards to it before its definition.
inline Result<fixtureRecording> recordFixture(uint64_t maxTicks, const fixtureInputs& inputs);

// Seat 0 sends one list at tick 30.
inline Result<fixtureRecording> recordFixture(uint64_t maxTicks, std::vector<uint8_t> placeSeat0 = {}) {
    return recordFixture(maxTicks, [p = std::move(placeSeat0)](uint64_t tick, uint8_t seat) {
        return tick == 30 && seat == 0 ? p : std::vector<uint8_t>{};
    });
}

inline Result<fixtureRecording> recordFixture(uint64_t maxTicks, const fixtureInputs& inputs) {
    const auto m = fixtureManifest();
    auto e = NewVersusEngineForManifest(m);
    if (!e) return Fail(e.error());
    replay::VersusRecorder rec;
    auto& h = rec.Replay.Header;
    // versusReplayManifest refuses a header whose mode, currency, lives or wave count differ from
    // what it expects, so these numbers have to follow DefaultVersusRules.
    h.Base.GameMode = 16, h.Base.StartCurrency = 450, h.Base.StartLives = 20, h.Base.TotalWaves = 15;
    h.Base.LevelNum = 200, h.Base.Seed = m.Seed, h.Base.CanonicalFloats = true;
    h.Base.GameVersion = "test";
    auto& id = h.Match;
    id.MatchID = m.MatchID, id.Epoch = m.Epoch, id.LevelID = m.LevelID, id.Seed = m.Seed;
    id.RulesVersion = m.RulesVersion, id.TickRate = m.TickRate, id.InputDelayTicks = m.InputDelayTicks;
    id.DigestIntervalTicks = m.DigestIntervalTicks, id.MaxUnackedTicks = m.MaxUnackedTicks;
    id.SimulationSchema = m.Fingerprint.SchemaVersion;
    id.ActionListSchema = m.ActionListSchema, id.ActionSchema = m.ActionSchema;
    id.SnapshotSchema = m.SnapshotSchema, id.PRNGSchema = m.PRNGSchema, id.WorkerPolicy = 1;
    id.BuildHash = m.Fingerprint.BuildHash, id.ContentHash = m.Fingerprint.ContentHash;
    id.RulesHash = m.Fingerprint.RulesHash;
    id.Seats[0] = {0, "p0", "Ada"};
    id.Seats[1] = {1, "p1", ""};
    rec.Replay.Streams[1].SeatID = 1;
    VersusActorSequences seqs{};
    std::array<uint32_t, 2> sequence{};
    std::vector<arena::ArenaCommand> cmds;
    uint64_t tick = 0;
    while (tick < maxTicks && e->Match()->Result() == versusUndecided) {
        // Counting up first makes the first commit tick 1, as prescanVersusReplay demands.
        ++tick;
        std::array<replay::VersusCommittedInput, 2> in;
        cmds.clear();
        // One order counter and one command list serve both seats within a tick, and both start
        // afresh on the next.
        uint32_t order = 0;
        for (uint8_t seat = 0; seat < 2; ++seat) {
            std::vector<uint8_t> list = inputs(tick, seat);
            if (list.empty()) continue;
            auto actions = DecodeVersusActionList(list, DefaultVersusRules());
            if (!actions) return Fail(actions.error());
            // Sequences count a seat's lists, not ticks, and start at 1, since playback refuses a
            // present input with sequence 0.
            const uint32_t seq = ++sequence[seat];
            if (auto r = versusCommandsForInput(tick, seat, seat, seq, list, order, &seqs, *actions, cmds); !r)
                return Fail(r.error());
            in[seat] = {seq, std::move(list)};
        }
        if (auto r = e->Step({tick, cmds}); !r) return Fail(r.error());
        // Recorded only once the engine has taken the tick. Batches hold 32 ticks: tick 32 gives
        // 31 / 32 + 1 = 1, tick 33 gives 2.
        if (auto r = rec.RecordCommittedTick(tick, (tick - 1) / 32 + 1, in[0], in[1]); !r) return Fail(r.error());
        if (tick % 120 == 0) {
            for (uint8_t scope : {uint8_t(0), uint8_t(1), uint8_t(255)}) {
                auto d = VersusReplayStateDigest(&*e, scope);
                if (!d) return Fail(d.error());
                if (auto r = rec.RecordDigest({tick, scope, *d}); !r) return Fail(r.error());
            }
        }
        // A match that ends before tick 600 carries no checkpoint.
        if (tick == 600) {
            replay::VersusCheckpoint c;
            c.Tick = tick, c.Scope = 255, c.SnapshotSchema = 1;
            auto snap = e->MarshalBinary();
            if (!snap) return Fail(snap.error());
            c.Snapshot = *snap;
            digest::SHA256(c.Snapshot, c.SnapshotHash.data());
            c.StateDigest = *VersusReplayStateDigest(&*e, 255);
            if (auto r = rec.RecordCheckpoint(c); !r) return Fail(r.error());
        }
    }
    replay::VersusSummary s;
    const uint8_t result = e->Match()->Result();
    // These values have to pass validateOutcome: an undecided match goes out as outcome 3 with
    // reason 4, a decided one as its own result with reason 1, which also needs a core at zero
    // integrity.
    s.Outcome = result == versusUndecided ? 3 : result;
    // Result 1 means seat 0 won and 2 means seat 1; anything else has no winner.
    s.WinningSeat = result == 1 ? 0 : result == 2 ? 1 : -1;
    s.EndReason = result == versusUndecided ? 4 : 1;
    s.EndTick = tick;
    s.FinalStateDigest = *VersusReplayStateDigest(&*e, 255);
    auto bytes = rec.Finalize(s);
    if (!bytes) return Fail(bytes.error());
    auto parsed = replay::ParseVersusReplay(*bytes);
    if (!parsed) return Fail(parsed.error());
    return fixtureRecording{std::move(*parsed), std::move(*bytes)};
}

}  // namespace hw::versus::playback_testing
