/*
 * Drives the versus rules below the engine: the canonical form of an action and its bytes, one
 * arena with its simulation, and the match that steps two of them. The arena cases share a driver
 * that steps through the empty ticks itself and numbers the commands, so a test names just the
 * ticks where something happens. State carries over from call to call, so expected currency and
 * tower IDs rest on the steps before. Values with a Q8 name are in 1/256 of a unit, and several
 * limits are probed one such step to the wrong side.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "internal/core/testing/alloc_counter.hpp"
#include "internal/data/data.hpp"
#include "internal/data/enemies.hpp"
#include "internal/data/towers.hpp"
#include "internal/versus/action.hpp"
#include "internal/versus/match.hpp"
#include "internal/versus/simulation.hpp"

namespace hw::versus {
namespace {

using replay::Action;

class VersusEngineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { data::Init(); }
    VersusRules rules = DefaultVersusRules();
};

Action place(const char* tower, double x, double y) {
    Action a;
    a.Type = replay::ActionPlace;
    a.TowerDefID = tower;
    a.PosX = x, a.PosY = y;
    return a;
}

// A tower can be named in TowerID, in TowerIDs or in both; an upgrade acts on the two taken
// together.
Action withID(replay::ActionType t, uint32_t id, std::vector<uint32_t> ids = {}) {
    Action a;
    a.Type = t;
    a.TowerID = id;
    a.TowerIDs = std::move(ids);
    return a;
}

TEST_F(VersusEngineTest, Canonicalization) {
    auto targeting = [](int64_t mode, int8_t filter) {
        Action a = withID(replay::ActionTargeting, 4);
        a.TargetingMode = static_cast<data::TargetMode>(mode);
        a.TargetingFilter = filter;
        return a;
    };
    // Fields that a sell does not use are filled in; canonicalization has to clear them, or equal
    // sells would have unequal bytes.
    Action noisySell = withID(replay::ActionSell, 9);
    noisySell.TowerDefID = "beam", noisySell.PosX = 500, noisySell.PosY = 500;
    struct Case {
        const char* name;
        Action in;
        bool ok;
    };
    // Positions are multiplied by 256 and rounded before the edge at 300 is tested: 299.999 gives
    // 76799.744 and rounds to 76800, which is 300 * 256, while 299.997 gives 76799.232 and ends at
    // 76799. 9e6 would give 2304000000, above the signed 32-bit maximum of 2147483647.
    const Case cases[] = {
        {"x 299.999 rounds onto the edge", place("beam", 299.999, 500), true},
        {"x 299.997 is one step outside", place("beam", 299.997, 500), false},
        {"NaN", place("beam", std::nan(""), 500), false},
        {"infinite", place("beam", 500, INFINITY), false},
        {"past the 32-bit range", place("beam", 9e6, 500), false},
        {"outside the Core Set", place("tesla", 500, 500), false},
        {"upgrade 5 with 2, 2", withID(replay::ActionUpgrade, 5, {2, 2}), false},
        {"upgrade nothing", withID(replay::ActionUpgrade, 0), false},
        {"upgrade a zero entry", withID(replay::ActionUpgrade, 0, {0, 3}), false},
        {"targeting default mode", targeting(-1, 0), false},
        {"targeting filter 4", targeting(0, 4), false},
        {"targeting 8 and 3", targeting(8, 3), true},
        {"sell without tower", withID(replay::ActionSell, 0), false},
        {"not a versus action", withID(replay::ActionCycleMode, 1), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto v = CanonicalizeVersusAction(c.in, rules);
        EXPECT_EQ(v.has_value(), c.ok);
        if (!v) {
            EXPECT_EQ(v.error().Message(), "gameplay: invalid versus action");
        }
    }
    auto up = CanonicalizeVersusAction(withID(replay::ActionUpgrade, 5, {9, 2}), rules);
    ASSERT_TRUE(up);
    EXPECT_EQ(up->TowerID, 5u);
    // The list comes back sorted, with TowerID kept apart from it, so the order in which towers
    // are listed does not change the bytes.
    EXPECT_EQ(up->TowerIDs, (std::vector<uint32_t>{2, 9}));
    auto sell = CanonicalizeVersusAction(noisySell, rules);
    ASSERT_TRUE(sell);
    VersusAction bare;
    bare.Type = replay::ActionSell, bare.TowerID = 9;
    EXPECT_EQ(*sell, bare);
    auto edge = CanonicalizeVersusAction(place("beam", 299.999, 500), rules);
    EXPECT_EQ(edge->PosXQ8, 76800);
    // The same fields in a byte form are refused: decoding does not canonicalize.
    VersusAction raw = *sell;
    raw.TowerDefID = "beam";
    EXPECT_FALSE(DecodeVersusAction(*raw.MarshalBinary(), rules));
}

TEST_F(VersusEngineTest, ByteFormRoundTripsExactly) {
    auto a = CanonicalizeVersusAction(place("beam", 640.5, 410.25), rules);
    ASSERT_TRUE(a);
    auto b = a->MarshalBinary();
    ASSERT_TRUE(b);
    // 19 bytes are fixed and the rest is content: 4 for the name "beam" here, and 8 for two 32-bit
    // IDs in the upgrade below.
    EXPECT_EQ(b->size(), 23u);
    auto back = DecodeVersusAction(*b, rules);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, *a);
    auto longer = *b;
    longer.push_back(0);
    EXPECT_FALSE(DecodeVersusAction(longer, rules));
    auto up = CanonicalizeVersusAction(withID(replay::ActionUpgrade, 5, {9, 2}), rules);
    auto ub = up->MarshalBinary();
    EXPECT_EQ(ub->size(), 19u + 8u);
    EXPECT_EQ(*DecodeVersusAction(*ub, rules), *up);
    // Stops short of the full length, which is valid: the 27-byte form is cut at 0 to 26 bytes.
    for (size_t cut = 0; cut < ub->size(); ++cut)
        EXPECT_FALSE(DecodeVersusAction(std::span(ub->data(), cut), rules)) << cut;
    // 640.5 * 256 is the whole number 163968, so the way back is exact.
    EXPECT_EQ(a->LegacyAction().PosX, 640.5);
    EXPECT_EQ(up->String(), "type=2 tower= id=5 ids=2");
}

// One arena stepped by hand, with commands at chosen ticks.
struct OneArena {
    arena::Arena a;
    VersusSimulation sim;
    // Keeps rising across calls to stepTo, while the order restarts at 1 for each tick.
    uint64_t seq = 0;

    static OneArena make(const VersusRules& r, int64_t currency) {
        arena::ArenaConfig c{0, "mirror-warde", 7, r.Version, 60, 1, 256, arena::canonicalArenaBounds, {}, VersusRulesHash(r)};
        auto ar = arena::NewArena(c);
        auto s = ar->FoundationState();
        s.Resources.Currency = currency, s.Resources.Integrity = r.StartingIntegrity;
        (void)ar->RestoreFoundationState(s);
        return {std::move(*ar), *NewVersusSimulation(r)};
    }
    // Steps to tick t (empty ticks first) with the actions; answers the result.
    arena::ArenaStepResult stepTo(uint64_t t, std::vector<Action> actions = {}) {
        while (a.FoundationState().Tick + 1 < t) (void)a.Step({a.FoundationState().Tick + 1, {}}, &sim);
        arena::ArenaStepInput in{t, {}};
        uint32_t order = 0;
        for (auto& act : actions) in.Commands.push_back({t, ++order, 0, ++seq, 0, std::move(act)});
        // The simulation goes in on every step, the empty ones too, so it sees the same ticks as
        // the arena.
        auto r = a.Step(in, &sim);
        EXPECT_TRUE(r) << (r ? "" : r.error().Message());
        return r ? *r : arena::ArenaStepResult{};
    }
    int64_t currency() const { return a.FoundationState().Resources.Currency; }
};

TEST_F(VersusEngineTest, PlacementDistancesAreInclusive) {
    auto w = OneArena::make(rules, 100000);
    // (500, 700) is clear of both routes; 42 units to its right is the closest neighbour allowed.
    ASSERT_TRUE(w.sim.validPlacement(500 * 256, 700 * 256, 28));
    EXPECT_EQ(w.stepTo(1, {place("beam", 500, 700)}).Applied, 1);
    // 42 units are 10752 steps: exactly that far is allowed, one step nearer is not.
    EXPECT_TRUE(w.sim.validPlacement(542 * 256, 700 * 256, 28));
    EXPECT_FALSE(w.sim.validPlacement(542 * 256 - 1, 700 * 256, 28));
    // 95 units from the core at (1800, 565), straight up.
    EXPECT_FALSE(w.sim.validPlacement(1800 * 256, 470 * 256 + 1, 28));
    // Margins: 18 units for a small tower, its size past that.
    EXPECT_TRUE(w.sim.validPlacement(318 * 256, 700 * 256, 10));
    // The field begins at x 300, and the margin is the larger of 18 and the size: size 10 may
    // stand at 318, size 30 not before 330.
    EXPECT_FALSE(w.sim.validPlacement(318 * 256, 700 * 256, 30));
    // The nearest point of the segment is its start, 52 units or 13312 steps away. The distance
    // stays squared, so no root has to be rounded.
    EXPECT_EQ(versusPointSegmentDistanceSq(0, 52 * 256, 0, 0, 100 * 256, 0), (52 * 256) * (52 * 256));
}

TEST_F(VersusEngineTest, SellUndoUpgradeAndTargeting) {
    auto w = OneArena::make(rules, 100000);
    w.stepTo(1, {place("beam", 500, 700), place("beam", 560, 700), place("beam", 620, 700)});
    ASSERT_EQ(w.sim.Towers.size(), 3u);
    // Upgrade 3, 1, 3: towers 1 and 3 once each, the reference is tower 1.
    auto before = w.currency();
    // Tower 3 is named twice but upgraded once: 2 * 60 = 120 is charged, and tower 1 now holds 100
    // + 60 = 160. The event names tower 1, the lowest ID, although TowerID said 3.
    auto r = w.stepTo(2, {withID(replay::ActionUpgrade, 3, {1, 3})});
    EXPECT_EQ(r.Applied, 1);
    EXPECT_EQ(r.Events[0].Entity.ID, 1u);
    EXPECT_EQ(before - w.currency(), 120);
    EXPECT_EQ(w.sim.Towers[0].Invested, 160);
    // Selling pays 70 % of everything invested, rounded down: 160 → 112.
    before = w.currency();
    w.stepTo(3, {withID(replay::ActionSell, 1)});
    EXPECT_EQ(w.currency() - before, 112);
    EXPECT_EQ(w.sim.LastPlacedTower, 3u);  // the newest stays
    // Undo within 300 ticks refunds all; at 301 it is refused with the tower named.
    before = w.currency();
    // The tower was placed at tick 1, so tick 301 is 300 ticks later and still in time. The refund
    // is 160 because the upgrade of tick 2 comes back along with the price.
    w.stepTo(301, {withID(replay::ActionUndo, 3)});
    EXPECT_EQ(w.currency() - before, 160);
    EXPECT_EQ(w.sim.LastPlacedTower, 0u);
    auto late = w.stepTo(302, {withID(replay::ActionUndo, 2)});
    EXPECT_EQ(late.Rejected, 1);
    EXPECT_EQ(late.Events[0].Kind, versusEventCommandRejected);
    EXPECT_EQ(late.Events[0].Entity, (arena::ArenaEntityRef{versusEntityTower, 2, 0}));
    // Targeting is applied even when nothing changes.
    Action same = withID(replay::ActionTargeting, 2);
    same.TargetingMode = data::TargetMode::Strongest;
    EXPECT_EQ(w.stepTo(303, {same}).Applied, 1);
    EXPECT_EQ(w.stepTo(304, {same}).Applied, 1);
    // A place outside the Core Set never reaches the handler and writes no counts.
    auto bad = w.stepTo(305, {place("tesla", 900, 700)});
    EXPECT_EQ(bad.Events[0].Entity, arena::ArenaEntityRef{});
}

TEST_F(VersusEngineTest, UpgradeChecksEveryTowerAndTheTotalFirst) {
    auto w = OneArena::make(rules, 100 + 100 + 60);  // two beams and one upgrade
    w.stepTo(1, {place("beam", 500, 700), place("beam", 560, 700)});
    // Two upgrades cost 120 and 60 are left. One would be affordable, yet neither is made: the
    // total is checked before the first tower changes.
    auto r = w.stepTo(2, {withID(replay::ActionUpgrade, 0, {1, 2})});
    EXPECT_EQ(r.Rejected, 1);
    EXPECT_EQ(r.Events[0].Entity, arena::ArenaEntityRef{});
    EXPECT_EQ(w.currency(), 60);
    EXPECT_EQ(w.sim.Towers[0].Level, 0);
}

TEST_F(VersusEngineTest, WaveOneStartsAtTheOpeningTickAndSpawnsAtOnce) {
    auto w = OneArena::make(rules, 0);
    auto r = w.stepTo(1200);
    EXPECT_EQ(w.sim.WaveNumber, 1u);
    ASSERT_EQ(w.sim.Enemies.size(), 1u);
    EXPECT_GT(w.sim.Enemies[0].DistanceQ8, 0);  // it moved in its first tick
    EXPECT_EQ(r.Events[0].Kind, versusEventWaveStarted);
}

// A live director's effects: units injected at their routes' start with
// the packet's health, paying nothing when killed, and a suspension that
// holds the enemies present for its ticks. Neither is a state a snapshot
// may carry.
TEST_F(VersusEngineTest, DirectorEffectsWaitForTheNextTick) {
    auto w = OneArena::make(rules, 0);
    w.stepTo(1200);
    ASSERT_EQ(w.sim.Enemies.size(), 1u);
    const auto* fast = data::GetEnemy("fast");
    ASSERT_NE(fast, nullptr);
    // One missing route refuses the whole injection, the valid route 0 included.
    EXPECT_FALSE(w.sim.QueueInjection({"fast", {0, 9}, 2}));  // no route 9
    EXPECT_FALSE(w.sim.QueueInjection({"dragon", {0}, 2}));
    ASSERT_TRUE(w.sim.QueueInjection({"fast", {0, 1}, 2.5}));
    w.sim.QueueSuspension(3);
    // Effects that are still waiting make the state unfit for a snapshot even before a tick has
    // acted on them.
    EXPECT_FALSE(w.sim.validateSnapshot(w.a.FoundationState()));
    const int64_t held = w.sim.Enemies[0].DistanceQ8;
    w.stepTo(1201);
    // At least three, because the wave may add units of its own in this tick; the injected ones
    // directly follow the enemy already there, route 0 at index 1 and route 1 at index 2.
    ASSERT_GE(w.sim.Enemies.size(), 3u);
    for (size_t i = 1; i < 3; ++i) {
        const auto& e = w.sim.Enemies[i];
        EXPECT_TRUE(e.Injected);
        EXPECT_EQ(e.PathIndex, i - 1);
        EXPECT_EQ(e.MaxHealthQ8, versusQuantize(fast->Health * 2.5));
        EXPECT_GT(e.DistanceQ8, 0);  // they move in their first tick
    }
    // Three ticks of suspension cover 1201, 1202 and 1203, so 1204 is the first with movement.
    w.stepTo(1203);
    EXPECT_EQ(w.sim.Enemies[0].DistanceQ8, held);
    EXPECT_FALSE(w.sim.validateSnapshot(w.a.FoundationState()));
    w.stepTo(1204);
    EXPECT_GT(w.sim.Enemies[0].DistanceQ8, held);
    // An injected unit's death pays its defender nothing.
    const int64_t before = w.currency();
    // Health is set to zero by hand, and the next step takes the unit as dead without a tower
    // having to hit it.
    w.sim.Enemies[1].HealthQ8 = 0;
    w.stepTo(1205);
    EXPECT_EQ(w.currency(), before);
    EXPECT_EQ(w.a.FoundationState().Resources.Score, 0);
}

TEST_F(VersusEngineTest, MatchStepRules) {
    auto m = NewVersusMatch({1, "mirror-warde", {}, rules});
    ASSERT_TRUE(m);
    auto s0 = *NewVersusSimulation(rules), s1 = *NewVersusSimulation(rules);
    auto e = m->Step({2, {}}, &s0, &s1);
    ASSERT_FALSE(e);
    EXPECT_EQ(e.error().Message(), "gameplay: invalid versus step input: tick 2 after 0");
    EXPECT_TRUE(e.error().Is(ErrInvalidVersusStepInput));
    const auto cmd = [](uint32_t order, uint8_t seat, uint8_t arena) {
        return arena::ArenaCommand{1, order, seat, order + 1, arena, withID(replay::ActionSell, 1)};
    };
    e = m->Step({1, {cmd(0, 0, 1)}}, &s0, &s1);
    EXPECT_EQ(e.error().Message(), "gameplay: invalid versus step input: command 0 seat/arena routing");
    // Commit numbers may skip, as from 4 to 7, but must rise: the second 7 is refused, at index 2.
    e = m->Step({1, {cmd(4, 0, 0), cmd(7, 1, 1), cmd(7, 0, 0)}}, &s0, &s1);
    EXPECT_EQ(e.error().Message(), "gameplay: invalid versus step input: command 2 commit order");
    // Tick 1 is still open after the refusals. No tower 1 exists, but a sell that cannot be
    // carried out does not fail the step.
    EXPECT_TRUE(m->Step({1, {cmd(0, 0, 0)}}, &s0, &s1));

    // Arena 1 failing after arena 0 stepped puts arena 0 back.
    auto before = m->Arena(0)->FoundationState();
    auto stale = m->Step({2, {arena::ArenaCommand{2, 5, 0, 9, 0, withID(replay::ActionSell, 1)},
                              arena::ArenaCommand{2, 6, 1, 0, 1, withID(replay::ActionSell, 1)}}},
                         &s0, &s1);
    ASSERT_FALSE(stale);
    EXPECT_TRUE(stale.error().Message().starts_with("arena 1: ")) << stale.error().Message();
    EXPECT_EQ(m->Arena(0)->FoundationState(), before);
    EXPECT_EQ(m->Tick(), 1u);

    VersusRules quick = rules;
    // With a cap of 3 the match ends on tick 3, and two untouched arenas make it a draw.
    quick.MatchCapTicks = 3;
    auto q = NewVersusMatch({1, "mirror-warde", {}, quick});
    auto q0 = *NewVersusSimulation(quick), q1 = *NewVersusSimulation(quick);
    for (uint64_t t = 1; t <= 3; ++t) ASSERT_TRUE(q->Step({t, {}}, &q0, &q1));
    EXPECT_EQ(q->Result(), versusDraw);
    auto done = q->Step({4, {}}, &q0, &q1);
    EXPECT_EQ(done.error().Message(), "gameplay: versus match is complete");
    EXPECT_EQ(NewVersusMatch({1, "", {}, rules}).error().Message(), "gameplay: invalid versus match config: empty map id");
}

TEST_F(VersusEngineTest, StepsAllocateNothingOnceWarm) {
    auto m = NewVersusMatch({99, "mirror-warde", {}, rules});
    auto s0 = *NewVersusSimulation(rules), s1 = *NewVersusSimulation(rules);
    std::vector<arena::ArenaCommand> setup;
    uint32_t order = 0;
    for (int x = 340; x < 1860 && setup.size() < 16; x += 45) {
        for (int y = 110; y < 1020 && setup.size() < 16; y += 45) {
            // s0 is still empty, so this check sees the map but not the towers already planned;
            // the grid step of 45, above the 42 that neighbours need, keeps those apart.
            if (!s0.validPlacement(x * 256, y * 256, 28)) continue;
            // Two commands join per spot, so the 16 commands make 8 spots, and the index takes the
            // values 0, 2, 4 and 6.
            const char* tower = rules.CoreSet[setup.size() % 8].c_str();
            for (uint8_t seat = 0; seat < 2; ++seat)
                setup.push_back({1, ++order, seat, order, seat, place(tower, x, y)});
        }
    }
    ASSERT_TRUE(m->Step({1, setup}, &s0, &s1));
    // One input object is reused, so the test's own bookkeeping does not allocate in the counted
    // window.
    VersusMatchStepInput in;
    in.Commands.reserve(1);
    size_t most = 0;
    const auto run = [&](uint64_t from, uint64_t to) {
        for (uint64_t t = from; t <= to; ++t) {
            in.Tick = t;
            if (!m->Step(in, &s0, &s1)) return false;
            most = std::max(most, s0.Enemies.size());
        }
        return true;
    };
    ASSERT_TRUE(run(2, 6000));  // waves 1 to 5 grow every list to its size
    // Counting starts after the warm-up and covers the 1800 ticks from 6001 to 7800.
    testing::AllocationCounter allocs;
    most = 0;
    ASSERT_TRUE(run(6001, 7800));
    EXPECT_EQ(allocs.Count(), 0u);
    EXPECT_GT(most, 0u);  // the window held a wave in play
}

}  // namespace
}  // namespace hw::versus
