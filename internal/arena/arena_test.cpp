/*
 * Pins down the arena's behaviour: exact random numbers and error texts, the edges of the checks,
 * and a state left untouched by refused or failed steps. goodConfig gives a configuration that
 * passes, and the configuration cases each spoil one field of it, so a message points to one
 * check. The ArenaStep tests drive a new arena with a scripted simulation whose hooks they swap
 * between steps. Only a successful step moves the tick on, so the tick numbers depend on the steps
 * before them.
 */
#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>

#include <gtest/gtest.h>

#include "internal/arena/arena.hpp"
#include "internal/arena/rng.hpp"
#include "internal/arena/viewport.hpp"
#include "internal/core/testing/alloc_counter.hpp"

namespace hw::arena {
namespace {

ArenaConfig goodConfig(ArenaID id = 0) {
    ArenaConfig c;
    c.ID = id;
    // Where 20 characters exceed the library's inline buffer, copying this string needs the heap,
    // so SuccessfulStepsDoNotAllocate would notice a step that copies the configuration.
    c.MapID = "versus_arena_map_200";  // longer than a small string on purpose
    c.RootSeed = 42;
    c.RulesVersion = 1;
    c.TickRate = 60;
    c.FixedWorkerCount = 1;
    // The nine-command case in TicksInOrderAndCountsDispositions relies on this limit.
    c.MaxCommandsPerTick = 8;
    c.Bounds = canonicalArenaBounds;
    return c;
}

TEST(ArenaRNG, SplitMixSequence) {
    ArenaRNG r(1, 0);
    ArenaRNG copy = r;
    EXPECT_EQ(r.Uint64(), 0xe220a8397b1dcdafULL);
    EXPECT_EQ(r.State().State, 0x9e3779b97f4a7c15ULL);
    // Both copies still stand at state 0, so each derives its value from the same first 64-bit
    // output as r.
    ArenaRNG u = copy, f = copy;
    // Uint32 is the upper half of that output.
    EXPECT_EQ(u.Uint32(), 0xe220a839u);
    // Float64 keeps the top 53 bits, as many as a double holds exactly, and scales them by 2 to
    // the power -53, so the result stays below 1.
    EXPECT_EQ(f.Float64(), double(0xe220a8397b1dcdafULL >> 11) * 0x1.0p-53);

    ArenaRNG one(1, 7);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(one.Intn(1), 0);
    // Intn(1) can only return 0 but still uses a draw: five calls move the state on by five
    // increments. Skipping the draw would shift every later number of the stream.
    EXPECT_EQ(one.State().State, 7 + 5 * splitMixGamma);
    ArenaRNG d(1, 99);
    for (int i = 0; i < 1000; ++i) {
        int64_t v = d.Intn(6);
        ASSERT_TRUE(v >= 0 && v < 6);
    }
    EXPECT_DEATH(ArenaRNG(1, 0).Intn(0), "ArenaRNG.Intn called with non-positive argument");
}

TEST(ArenaRNG, StreamsFromARootSeed) {
    ArenaRNGStreams a = NewArenaRNGStreams(1234), b = NewArenaRNGStreams(1234);
    EXPECT_EQ(a, b);
    EXPECT_NE(a.Wave.State().State, a.Combat.State().State);
    EXPECT_NE(a.Combat.State().State, a.Procedural.State().State);
    // Spells out how a stream starts: the root seed is XORed with the stream's salt, the increment
    // is added and the sum is finalized.
    EXPECT_EQ(a.Wave.State(), (ArenaRNGState{1, splitMixFinalize((1234 ^ waveStreamSalt) + splitMixGamma)}));

    ArenaRNGStreamsState saved = a.State();
    // Moves the wave stream away from the saved state. If Restore wrote that stream before finding
    // the bad combat version, the comparison with before would fail.
    a.Wave.Uint64();
    ArenaRNGStreamsState bad = saved;
    bad.Combat.Version = 0;
    ArenaRNGStreams before = a;
    auto r = a.Restore(bad);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().Message(), "combat RNG: gameplay: unsupported arena RNG version: 0");
    EXPECT_TRUE(r.error().Is(ErrUnsupportedArenaRNGVersion));
    EXPECT_EQ(a, before) << "the wave stream stays as it was too";
    bad = saved;
    // The set has a version of its own, apart from those of its streams, and its message names no
    // stream.
    bad.Version = 2;
    EXPECT_EQ(a.Restore(bad).error().Message(), "gameplay: unsupported arena RNG version: stream set 2");
    ASSERT_TRUE(a.Restore(saved));
    EXPECT_EQ(a.State(), saved);
}

TEST(ArenaRNG, BinaryForm) {
    ArenaRNG r(1, 0x0102030405060708ULL);
    auto b = r.MarshalBinary();
    ASSERT_TRUE(b);
    // After the four magic bytes and the version come zero bytes, then the state with its lowest
    // byte first, so 0x0102030405060708 is written as 8 down to 1.
    EXPECT_EQ(*b, (std::array<uint8_t, 16>{'G', 'R', 'W', 'H', 1, 0, 0, 0, 8, 7, 6, 5, 4, 3, 2, 1}));
    ArenaRNG back;
    ASSERT_TRUE(back.UnmarshalBinary(*b));
    EXPECT_EQ(back, r);
    // A version that could not be read back is refused on writing too.
    EXPECT_FALSE(ArenaRNG(2, 0).MarshalBinary());

    // Works on a copy of the good bytes and changes one of them, so each case has a single cause
    // of failure.
    auto edit = [&](size_t i, uint8_t v) {
        std::vector<uint8_t> x(b->begin(), b->end());
        x[i] = v;
        return x;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::string want;
    };
    const Case cases[] = {
        {"15 bytes", std::vector<uint8_t>(b->begin(), b->end() - 1),
         "gameplay: invalid arena RNG state size: got 15, want 16"},
        {"17 bytes", [&] { std::vector<uint8_t> x(b->begin(), b->end()); x.push_back(0); return x; }(),
         "gameplay: invalid arena RNG state size: got 17, want 16"},
        {"magic", edit(0, 'H'), "gameplay: invalid arena RNG state magic"},
        {"version 2", edit(4, 2), "gameplay: unsupported arena RNG version: 2"},
        {"reserved", edit(6, 1), "gameplay: arena RNG reserved state is non-zero"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from a state other than the default, so a failed read that resets or half fills
        // the object shows up below.
        ArenaRNG x(1, 5);
        auto res = x.UnmarshalBinary(c.bytes);
        ASSERT_FALSE(res);
        EXPECT_EQ(res.error().Message(), c.want);
        EXPECT_EQ(x, ArenaRNG(1, 5));
    }
}

TEST(ArenaViewport, FitsAndCentres) {
    auto t = NewArenaViewportTransform({0, 0, 800, 600});
    ASSERT_TRUE(t.Ok);
    EXPECT_EQ(t.Transform.Scale, 0.5);
    EXPECT_EQ(t.Transform.OffsetX, -150);
    EXPECT_EQ(t.Transform.OffsetY, 17.5);
    // Arena x 300 lands on 300 * 0.5 - 150 = 0, the left edge of the rectangle.
    EXPECT_EQ(300 * t.Transform.Scale + t.Transform.OffsetX, 0);
    const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
    for (ArenaViewportRect bad : {ArenaViewportRect{0, 0, 0, 600}, ArenaViewportRect{nan, 0, 800, 600},
                                  ArenaViewportRect{0, 0, inf, 600}, ArenaViewportRect{0, 0, 800, -1}}) {
        auto r = NewArenaViewportTransform(bad);
        EXPECT_FALSE(r.Ok);
        // A refusal hands back a default transform, not one partly computed from bad numbers.
        EXPECT_EQ(r.Transform, ArenaViewportTransform{});
    }
}

TEST(ArenaConfig, RefusedWithTheMatchingMessage) {
    struct Case {
        const char* name;
        std::function<void(ArenaConfig&)> edit;
        std::string want;
    };
    // The fields an edit leaves alone are good, so validation gets as far as the check named in
    // the message. NaN compares unequal even to itself, so it cannot pass as the canonical bounds.
    const Case cases[] = {
        {"arena id", [](auto& c) { c.ID = 2; }, "arena id 2"},
        {"map", [](auto& c) { c.MapID.clear(); }, "empty map id"},
        {"rules", [](auto& c) { c.RulesVersion = 0; }, "zero rules version"},
        {"tick rate", [](auto& c) { c.TickRate = 30; }, "unsupported tick rate 30"},
        {"workers", [](auto& c) { c.FixedWorkerCount = 2; }, "unsupported worker count 2"},
        {"command limit", [](auto& c) { c.MaxCommandsPerTick = 0; }, "zero command limit"},
        {"bounds", [](auto& c) { c.Bounds.Height = 991; }, "non-canonical bounds"},
        {"NaN bounds", [](auto& c) { c.Bounds.X = std::nan(""); }, "non-canonical bounds"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ArenaConfig cfg = goodConfig();
        c.edit(cfg);
        auto a = NewArena(cfg);
        ASSERT_FALSE(a);
        // The full text is the error kind's own message, a colon and the detail.
        EXPECT_EQ(a.error().Message(), "gameplay: invalid arena config: " + c.want);
        EXPECT_TRUE(a.error().Is(ErrInvalidArenaConfig));
    }
    auto s = NewArenaState(goodConfig());
    ASSERT_TRUE(s);
    EXPECT_EQ(s->SchemaVersion, 1);
    EXPECT_EQ(s->RNG, NewArenaRNGStreams(42));
}

TEST(ArenaResources, Operations) {
    ArenaResources r;
    r.Integrity = 200;
    EXPECT_EQ(r.DamageCore(500), 200);
    EXPECT_EQ(r.Integrity, 0);
    EXPECT_EQ(r.DamageCore(5), 0);
    EXPECT_EQ(r.DamageCore(-1), 0);

    // There is room for 5 more, so a credit of 6 is the smallest that overflows.
    r.Currency = std::numeric_limits<int64_t>::max() - 5;
    EXPECT_EQ(r.AddCurrency(6, false).error().Message(), "gameplay: arena resource overflow");
    EXPECT_EQ(r.Currency, std::numeric_limits<int64_t>::max() - 5);
    r.Currency = 10;
    // Currency alone would have room for the credit, but the wave income is full; Currency must
    // stay at 10 although its own sum was fine.
    r.CurrentWaveIncome = std::numeric_limits<int64_t>::max();
    EXPECT_FALSE(r.AddCurrency(1, true));
    EXPECT_EQ(r.Currency, 10);
    // The same credit outside wave income passes, since the full counter is then left alone. It
    // makes Currency 11, which the spend of 11 takes to exactly 0, so the next spend of 1 has
    // nothing to draw on.
    ASSERT_TRUE(r.AddCurrency(1, false));
    EXPECT_EQ(r.AddCurrency(-1, false).error().Message(), "gameplay: invalid arena state: negative credit");
    EXPECT_TRUE(r.SpendCurrency(11).has_value());
    EXPECT_TRUE(r.SpendCurrency(1).error().Is(ErrInsufficientArenaCredits));
    EXPECT_EQ(r.SpendCurrency(-1).error().Message(), "gameplay: invalid arena state: negative spend");
    EXPECT_EQ(r.AddScore(-1).error().Message(), "gameplay: invalid arena state: negative score");

    ArenaIDs ids;
    // value_or turns a failure into 0, which is never a handed-out id, so the assertion also
    // catches an early refusal.
    for (uint32_t i = 1; i <= 64; ++i) ASSERT_EQ(ids.NextTower(64).value_or(0), i);
    EXPECT_EQ(ids.NextTower(64).error().Message(), "gameplay: arena entity ID exhausted: tower");
    ids.LastEnemyID = std::numeric_limits<uint64_t>::max();
    EXPECT_EQ(ids.NextEnemy().error().Message(), "gameplay: arena entity ID exhausted: enemy");
    // The lower id that follows must not pull the counter back: it stays at 40 and the next id is
    // 41.
    ids.ObserveProjectile(40);
    ids.ObserveProjectile(3);
    EXPECT_EQ(ids.NextProjectile().value_or(0), 41u);
}

// A simulation whose behaviour each test sets.
struct scriptedSim : ArenaSimulation {
    // By default nothing happens in a tick and every command is applied, so a test sets only the
    // hook it cares about.
    std::function<void(ArenaState&, ArenaRuntime&)> advance = [](auto&, auto&) {};
    std::function<ArenaCommandDisposition(ArenaState&, ArenaRuntime&, const ArenaCommand&)> apply =
        [](auto&, auto&, const auto&) { return arenaCommandApplied; };
    // Counts the ticks that reached the simulation, which lets a test show that a refused step
    // never got there.
    int advanced = 0;
    void AdvanceArena(ArenaState& s, ArenaRuntime& r) override {
        ++advanced;
        advance(s, r);
    }
    ArenaCommandDisposition ApplyArenaCommand(ArenaState& s, ArenaRuntime& r, const ArenaCommand& c) override {
        return apply(s, r, c);
    }
};

// Gives a command that passes the structural check if tick and seq are not 0 and actor is 0 or 1.
ArenaCommand cmd(uint64_t tick, uint32_t order, ArenaSeat actor, uint64_t seq) {
    ArenaCommand c;
    c.Tick = tick, c.CommitOrder = order, c.Actor = actor, c.ActorSequence = seq;
    c.Action.Type = replay::ActionSendWave;
    return c;
}

struct ArenaStep : ::testing::Test {
    // Dereferenced without a check, so the fixture depends on goodConfig being accepted. Each test
    // gets its own arena, starting at tick 0.
    Arena arena = *NewArena(goodConfig());
    scriptedSim sim;
};

TEST_F(ArenaStep, TicksInOrderAndCountsDispositions) {
    auto early = arena.Step({2, {}}, &sim);
    ASSERT_FALSE(early);
    EXPECT_EQ(early.error().Message(), "gameplay: unexpected arena tick: got 2 after 0");
    EXPECT_EQ(arena.Step({1, {}}, nullptr).error().Message(), "gameplay: invalid arena state: nil arena or simulation");

    auto empty = arena.Step({1, {}}, &sim);
    ASSERT_TRUE(empty) << empty.error().Message();
    EXPECT_EQ(sim.advanced, 1);
    EXPECT_EQ(empty->View.Tick, 1u);

    // Seat 0 is applied and seat 1 rejected, so the three commands below count as 2 and 1.
    sim.apply = [](auto&, auto&, const ArenaCommand& c) -> ArenaCommandDisposition { return c.Actor == 0 ? 1 : 0; };
    sim.advance = [](ArenaState& s, ArenaRuntime& rt) {
        // A failed assertion here leaves only the lambda, not the test; the checks on the result
        // after the step still run.
        ASSERT_TRUE(rt.Emit(&s, ArenaEvent{.Kind = 3, .Entity = {1, 9, 0}, .Amount = 2}));
        s.Resources.Currency += 5;
    };
    auto r = arena.Step({2, {cmd(2, 1, 0, 1), cmd(2, 4, 1, 1), cmd(2, 9, 0, 2)}}, &sim);
    ASSERT_TRUE(r) << r.error().Message();
    EXPECT_EQ(r->Applied, 2);
    EXPECT_EQ(r->Rejected, 1);
    EXPECT_EQ(r->View.Resources.Currency, 5);
    ASSERT_EQ(r->Events.size(), 1u);
    EXPECT_EQ(r->Events[0].ID, 1u);
    EXPECT_EQ(r->Events[0].Tick, 2u);
    // Seat 1 ends at 1 although its command was rejected: being rejected still uses the sequence
    // number.
    EXPECT_EQ(arena.FoundationState().ActorSequences, (std::array<uint64_t, 2>{2, 1}));

    auto stale = arena.Step({3, {cmd(3, 1, 0, 2)}}, &sim);
    EXPECT_EQ(stale.error().Message(), "gameplay: invalid arena command: stale actor sequence 2 at index 0");
    // The nine commands are identical and would also fail on order and sequence; the message shows
    // that the count is checked first.
    auto tooMany = arena.Step({3, std::vector<ArenaCommand>(9, cmd(3, 1, 0, 3))}, &sim);
    EXPECT_EQ(tooMany.error().Message(), "gameplay: invalid arena command: 9 commands exceeds 8");
}

TEST_F(ArenaStep, BadCommandsChangeNothing) {
    // One tick is completed first, so the snapshot differs from a newly made arena and a reset
    // could not pass for an unchanged state.
    ASSERT_TRUE(arena.Step({1, {}}, &sim));
    const ArenaState before = arena.FoundationState();
    // Edits a command that is otherwise good for tick 2, the next one due.
    auto with = [](auto edit) {
        ArenaCommand c = cmd(2, 2, 0, 5);
        edit(c);
        return c;
    };
    struct Case {
        const char* name;
        std::vector<ArenaCommand> cmds;
        std::string want;
    };
    // Where two commands are given, the first is good, so index 1 in the message shows that the
    // loop reached the second. 513 tower ids is one more than the limit.
    const Case cases[] = {
        {"other arena", {cmd(2, 1, 0, 1), with([](auto& c) { c.ArenaID = 1; })},
         "gameplay: invalid arena command at index 1"},
        {"other tick", {with([](auto& c) { c.Tick = 3; })}, "gameplay: invalid arena command at index 0"},
        {"513 tower ids", {with([](auto& c) { c.Action.TowerIDs.assign(513, 1); })},
         "gameplay: invalid arena command at index 0"},
        {"NaN position", {with([](auto& c) { c.Action.PosX = std::nan(""); })},
         "gameplay: invalid arena command at index 0"},
        {"co-op action", {with([](auto& c) { c.Action.Type = replay::ActionUnison; })},
         "gameplay: invalid arena command at index 0"},
        {"sequence 0", {with([](auto& c) { c.ActorSequence = 0; })}, "gameplay: invalid arena command at index 0"},
        {"seat 2", {with([](auto& c) { c.Actor = 2; })}, "gameplay: invalid arena command at index 0"},
        {"commit orders 5, 5", {cmd(2, 5, 0, 1), cmd(2, 5, 1, 1)},
         "gameplay: invalid arena command: non-increasing commit order at index 1"},
        {"same sequence twice", {cmd(2, 1, 1, 3), cmd(2, 2, 1, 3)},
         "gameplay: invalid arena command: stale actor sequence 3 at index 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim.advanced = 0;
        auto r = arena.Step({2, c.cmds}, &sim);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().Message(), c.want);
        // The bad command must stop the step before the simulation sees even the good one ahead of
        // it.
        EXPECT_EQ(sim.advanced, 0);
        EXPECT_EQ(arena.FoundationState(), before);
    }
}

TEST_F(ArenaStep, FailuresRollBack) {
    ASSERT_TRUE(arena.Step({1, {}}, &sim));
    const ArenaState before = arena.FoundationState();
    struct Case {
        const char* name;
        std::function<void(ArenaState&, ArenaRuntime&)> advance;
        std::string want;
    };
    // The first case changes Currency and emits a valid event before the bad one, so the rollback
    // has both a resource and an event id to undo.
    const Case cases[] = {
        {"event kind 0",
         [](ArenaState& s, ArenaRuntime& rt) {
             s.Resources.Currency = 50;
             (void)rt.Emit(&s, ArenaEvent{.Kind = 2});
             (void)rt.Emit(&s, ArenaEvent{.Kind = 0});  // ignored by the simulation, still fatal
         },
         "gameplay: invalid arena event"},
        {"mutated config", [](ArenaState& s, ArenaRuntime&) { s.Config.RootSeed = 1; },
         "gameplay: invalid arena state: simulation mutated config"},
        {"mutated sequences", [](ArenaState& s, ArenaRuntime&) { s.ActorSequences[1] = 99; },
         "gameplay: invalid arena state: simulation mutated command sequences"},
        {"negative currency", [](ArenaState& s, ArenaRuntime&) { s.Resources.Currency = -1; },
         "gameplay: invalid arena state: negative resource"},
        {"bad terminal", [](ArenaState& s, ArenaRuntime&) { s.Terminal = 4; },
         "gameplay: invalid arena state: terminal state 4"},
        {"rng version", [](ArenaState& s, ArenaRuntime&) { s.RNG.Combat = ArenaRNG(2, 0); },
         "gameplay: invalid arena state: RNG version"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim.advance = c.advance;
        // The same tick and sequence 1 are accepted in every round only because each failure put
        // both back.
        auto r = arena.Step({2, {cmd(2, 1, 0, 1)}}, &sim);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().Message(), c.want);
        EXPECT_EQ(arena.FoundationState(), before);
    }

    sim.advance = [](ArenaState& s, ArenaRuntime&) {
        s.Resources.Score = 7;
        throw std::runtime_error("simulation fault");
    };
    // The exception passes through Step to the caller; unwinding still runs the cleanup that
    // restores the score.
    EXPECT_THROW((void)arena.Step({2, {}}, &sim), std::runtime_error);
    EXPECT_EQ(arena.FoundationState(), before);

    // Nested steps, restores and emissions outside a step are refused.
    ArenaState outside = arena.FoundationState();
    // A runtime that no step has opened refuses the event.
    EXPECT_TRUE(ArenaRuntime{}.Emit(&outside, ArenaEvent{.Kind = 1}).error().Is(ErrArenaEventOutsideStep));
    sim.advance = [&](ArenaState& s, ArenaRuntime& rt) {
        EXPECT_TRUE(arena.Step({3, {}}, &sim).error().Is(ErrReentrantArenaStep));
        EXPECT_TRUE(arena.RestoreFoundationState(before).error().Is(ErrReentrantArenaStep));
        // Here a step is open, but outside is a copy and not the state being stepped.
        EXPECT_TRUE(rt.Emit(&outside, ArenaEvent{.Kind = 1}).error().Is(ErrArenaEventOutsideStep));
        (void)s;
    };
    // The outer step still succeeds: the refusals inside the hook are returned to it and not
    // recorded against the step.
    EXPECT_TRUE(arena.Step({2, {}}, &sim));
}

TEST_F(ArenaStep, TerminalThenRestore) {
    ASSERT_TRUE(arena.Step({1, {}}, &sim));
    const ArenaState saved = arena.FoundationState();
    sim.advance = [](ArenaState& s, ArenaRuntime&) { s.Terminal = 1; };
    // The step that ends the arena is itself a success; only the next one is refused.
    ASSERT_TRUE(arena.Step({2, {}}, &sim));
    EXPECT_EQ(arena.Step({3, {}}, &sim).error().Message(), "gameplay: arena is terminal");
    EXPECT_EQ(arena.View().Terminal, 1);

    ArenaState other = saved;
    other.Config.MapID = "elsewhere";
    EXPECT_EQ(arena.RestoreFoundationState(other).error().Message(), "gameplay: invalid arena state: config mismatch");
    // Its configuration matches, so the restore gets past that comparison and fails in validation.
    ArenaState broken = saved;
    broken.SchemaVersion = 2;
    EXPECT_EQ(arena.RestoreFoundationState(broken).error().Message(),
              "gameplay: invalid arena state: schema version 2");
    ASSERT_TRUE(arena.RestoreFoundationState(saved));
    sim.advance = [](auto&, auto&) {};
    // Tick 2 runs a second time, which shows that the restore brought back the tick and lifted the
    // terminal state.
    auto r = arena.Step({2, {}}, &sim);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->View.Tick, 2u);
}

TEST_F(ArenaStep, SuccessfulStepsDoNotAllocate) {
    sim.advance = [](ArenaState& s, ArenaRuntime& rt) {
        // 200 events stay under the 256 reserved when the arena is made, so the buffer need not
        // grow.
        for (int i = 0; i < 200; ++i) (void)rt.Emit(&s, ArenaEvent{.Kind = 5, .Pos = {1, 2}});
        (void)s.Resources.AddCurrency(3, true);
    };
    ArenaStepInput in{1, {cmd(1, 1, 0, 1), cmd(1, 2, 1, 1)}};
    // The commands are built and one step is run before the counter is made, so setup does not
    // count.
    ASSERT_TRUE(arena.Step(in, &sim));
    testing::AllocationCounter allocs;
    for (uint64_t t = 2; t < 200; ++t) {
        in.Tick = t;
        // Each step needs a new tick and higher sequences; editing the commands in place keeps the
        // test itself from allocating.
        for (auto& c : in.Commands) c.Tick = t, c.ActorSequence = t;
        auto r = arena.Step(in, &sim);
        ASSERT_TRUE(r);
    }
    EXPECT_EQ(allocs.Count(), 0u);
}

}  // namespace
}  // namespace hw::arena
