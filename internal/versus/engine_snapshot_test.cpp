/*
 * Plays matches with scripted players and holds the engine to its snapshot rules: a state encoded,
 * decoded and encoded again gives the same bytes, a refused step or restore leaves the state as it
 * was, and a malformed or inconsistent state is refused. The scripted players turn a seed into one
 * input per tick, the fixture plays an engine up to a given tick, and the tests then compare
 * digests or damage a copy. Ticks must go in one by one from 1, since the engine takes no other
 * than the next.
 */
#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "internal/data/data.hpp"
#include "internal/data/towers.hpp"
#include "internal/versus/engine.hpp"

namespace hw::versus {
namespace {

// A scripted pair of players: places, upgrades, sells and retargets at
// random from a fixed seed, as the reference trace does.
struct scriptedPlayers {
    // One generator state serves both seats, so the order of the draws is part of the script: an
    // added or removed call to next() changes everything played after it.
    uint64_t s;
    uint32_t commit = 0;
    uint64_t seq[2] = {0, 0};
    uint64_t next() {
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        // Keeps the top 31 bits, because the low bits of a generator modulo 2^64 repeat after
        // short periods and the callers take small remainders.
        return s >> 33;
    }
    // Builds the input for tick t without stepping the engine, which is read for the last tower ID
    // alone. How many numbers are drawn does not depend on the engine, so two scripts with equal
    // seeds stay in step.
    VersusMatchStepInput tick(const VersusEngine& e, uint64_t t) {
        VersusMatchStepInput in{t, {}};
        for (uint8_t seat = 0; seat < 2; ++seat) {
            if (next() % 20 != 0) continue;
            arena::ArenaCommand c{t, ++commit, seat, ++seq[seat], seat, {}};
            auto& a = c.Action;
            const uint32_t last = e.Match()->Arena(seat)->FoundationState().IDs.LastTowerID;
            const uint64_t k = next() % 10;
            if (k < 6) {
                a.Type = replay::ActionPlace;
                a.TowerDefID = DefaultVersusRules().CoreSet[next() % 8];
                a.PosX = 320 + double(next() % 1560), a.PosY = 90 + double(next() % 950);
            } else if (k < 8) {
                // The remainder runs from 0 to last, so with last 3 the ID is 1 to 4, where 4 has
                // not been handed out yet. Adding one also keeps the divisor above zero before the
                // first tower.
                a.Type = replay::ActionUpgrade, a.TowerID = uint32_t(1 + next() % (last + 1));
            } else if (k < 9) {
                a.Type = replay::ActionSell, a.TowerID = uint32_t(1 + next() % (last + 1));
            } else {
                a.Type = replay::ActionTargeting, a.TowerID = uint32_t(1 + next() % (last + 1));
                // The largest draws, mode 8 and filter 3, are still accepted by canonicalization;
                // an action it refuses would fail the whole step.
                a.TargetingMode = static_cast<data::TargetMode>(next() % 9);
                a.TargetingFilter = int8_t(next() % 4);
            }
            in.Commands.push_back(c);
        }
        return in;
    }
};

class VersusEngineSnapshotTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { data::Init(); }
    static VersusMatchConfig config(uint64_t seed = 3) {
        auto r = DefaultVersusRules();
        r.StartingCurrency = 3000;
        r.StartingIntegrity = 400;
        return {seed, "mirror-warde", {9}, r};
    }
    // The same seed feeds the match and the script, so two calls with equal arguments give equal
    // engines.
    static VersusEngine played(uint64_t ticks, uint64_t seed = 3) {
        auto e = *NewVersusEngine(config(seed));
        scriptedPlayers p{seed};
        for (uint64_t t = 1; t <= ticks; ++t) EXPECT_TRUE(e.Step(p.tick(e, t)));
        return e;
    }
};

TEST_F(VersusEngineSnapshotTest, FreshEngineSizeAndRoundTrip) {
    auto e = *NewVersusEngine(config());
    auto b = e.MarshalBinary();
    ASSERT_TRUE(b);
    // Header, the 473-byte match snapshot, two empty bodies of 37 bytes.
    EXPECT_EQ(b->size(), 12u + 473u + 2u * 37u);
    auto back = NewVersusEngineFromSnapshot(*b);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back->GetDigest(), *e.GetDigest());
}

TEST_F(VersusEngineSnapshotTest, PlayedStatesStayValidAndRoundTrip) {
    auto e = *NewVersusEngine(config());
    // The twin is stepped by its own script with the same seed; equal digests show that the state
    // follows from configuration and inputs.
    auto twin = *NewVersusEngine(config());
    scriptedPlayers p{3}, q{3};
    for (uint64_t t = 1; t <= 9000; ++t) {
        ASSERT_TRUE(e.Step(p.tick(e, t)));
        ASSERT_TRUE(twin.Step(q.tick(twin, t)));
        if (t % 250 != 0) continue;
        ASSERT_TRUE(e.Validate()) << "tick " << t;
        auto b = e.MarshalBinary();
        ASSERT_TRUE(b) << "tick " << t << ": " << b.error().Message();
        EXPECT_EQ(*e.GetDigest(), *twin.GetDigest()) << t;
        auto back = NewVersusEngineFromSnapshot(*b);
        ASSERT_TRUE(back) << "tick " << t << ": " << back.error().Message();
        EXPECT_EQ(*back->MarshalBinary(), *b);
    }
    EXPECT_GT(e.Simulation(0)->Towers.size(), 5u);
    EXPECT_GT(e.Simulation(0)->WaveNumber, 5u);
    // A restored copy steps on exactly like the original.
    auto copy = *NewVersusEngine(config());
    ASSERT_TRUE(copy.RestoreBinary(*e.MarshalBinary()));
    for (uint64_t t = 9001; t <= 9300; ++t) {
        // One input goes to both engines, drawn before either steps, so a difference in the digest
        // can come only from the restored state.
        auto in = p.tick(e, t);
        ASSERT_TRUE(e.Step(in));
        ASSERT_TRUE(copy.Step(in));
    }
    EXPECT_EQ(*copy.GetDigest(), *e.GetDigest());
}

TEST_F(VersusEngineSnapshotTest, EverySingleByteFlipFailsOrReencodesEqual) {
    auto e = played(3000);
    const auto b = *e.MarshalBinary();
    for (size_t i = 0; i < b.size(); ++i) {
        auto f = b;
        // Flips bit 0 in every byte and bit 7 as well where i has its 0x80 bit: byte 127 gets the
        // mask 0x01, byte 128 gets 0x81.
        f[i] ^= 0x01 | (i & 0x80);
        auto back = NewVersusEngineFromSnapshot(f);
        // A flip may land on another valid state. Then the decoder must have kept every changed
        // bit, or two byte strings would stand for one state and the encoding would not be
        // canonical.
        if (back) {
            EXPECT_EQ(*back->MarshalBinary(), f) << "byte " << i;
        }
    }
}

TEST_F(VersusEngineSnapshotTest, StepIsAllOrNothing) {
    auto e = played(1300);
    const auto digest = *e.GetDigest();
    VersusMatchStepInput in{1301, {}};
    for (uint32_t i = 0; i < 3; ++i) {
        // The sequence numbers lie far above the at most 1300 that the script gave seat 0 in 1300
        // ticks, so they are not what fails.
        arena::ArenaCommand c{1301, i + 1, 0, 100000 + i, 0, {}};
        // The first two commands are well-formed sells and only the third is no versus action, so
        // the refusal has to cover commands ahead of the bad one.
        c.Action.Type = i < 2 ? replay::ActionSell : replay::ActionCycleMode;
        c.Action.TowerID = 1;
        in.Commands.push_back(c);
    }
    auto r = e.Step(in);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().Is(ErrInvalidVersusStepInput));
    EXPECT_EQ(r.error().Message(), "gameplay: invalid versus step input: gameplay: invalid versus action");
    EXPECT_EQ(*e.GetDigest(), digest);
    EXPECT_FALSE(e.Step({5, {}}));  // not the next tick
    EXPECT_EQ(*e.GetDigest(), digest);
    // The refused attempts used up no tick, so 1301 is still the next one.
    EXPECT_TRUE(e.Step({1301, {}}));
    EXPECT_EQ(e.Simulation(2), nullptr);
}

TEST_F(VersusEngineSnapshotTest, RefusesForeignAndMalformedSnapshots) {
    auto e = played(1300);
    const auto own = *e.MarshalBinary();
    auto other = played(1300, 4);
    auto mismatch = e.RestoreBinary(*other.MarshalBinary());
    ASSERT_FALSE(mismatch);
    EXPECT_EQ(mismatch.error().Message(), "gameplay: invalid versus snapshot: manifest mismatch");
    EXPECT_EQ(*e.MarshalBinary(), own);

    const auto fails = [&](auto change) {
        auto b = own;
        change(b);
        auto r = NewVersusEngineFromSnapshot(b);
        return !r && r.error().Is(ErrInvalidVersusSnapshot);
    };
    EXPECT_TRUE(fails([](auto& b) { b.push_back(0); }));
    EXPECT_TRUE(fails([](auto& b) { b[6] = 1; }));
    // 473 is 0x1D9 and byte 8 is its low byte, so D9 becomes DA and the header claims 474.
    EXPECT_TRUE(fails([](auto& b) { b[8] += 1; }));             // the match length one too long
    EXPECT_TRUE(fails([](auto& b) { b[12 + 473 + 4] = 2; }));   // WaveActive 2
    EXPECT_TRUE(fails([](auto& b) { b.resize(versusSnapshotLimit + 1); }));
    EXPECT_TRUE(fails([](auto& b) { b.clear(); }));
}

TEST_F(VersusEngineSnapshotTest, ValidityRules) {
    auto e = played(3000);
    ASSERT_TRUE(e.Validate());
    auto& sim = *e.Simulation(0);
    ASSERT_FALSE(sim.Towers.empty());
    const auto state = e.Match()->Arena(0)->FoundationState();
    // Changes copies of the simulation and of the arena state, so the cases do not add up;
    // validateSnapshot judges the two together.
    const auto breaks = [&](auto change) {
        VersusSimulation copy = sim;
        auto s = state;
        change(copy, s);
        return !copy.validateSnapshot(s);
    };
    EXPECT_TRUE(breaks([](auto& c, auto&) { c.Towers[0].Invested += 1; }));
    EXPECT_TRUE(breaks([](auto& c, auto&) { c.Towers[0].Level = 255; }));
    EXPECT_TRUE(breaks([](auto& c, auto&) { c.Towers[0].Mode = 1; }));
    EXPECT_TRUE(breaks([](auto&, auto& s) { s.Counts.Projectiles = 1; }));
    EXPECT_TRUE(breaks([](auto& c, auto&) { c.LastPlacedTower = c.Towers[0].ID; c.Towers.push_back(c.Towers[0]); }));
    EXPECT_TRUE(breaks([](auto&, auto& s) { s.Resources.Score = INT64_MAX; }));
    // The untouched state must pass, or the refusals above would prove nothing.
    EXPECT_FALSE(breaks([](auto&, auto&) {}));
}

// The placement, beam, poison and intermission rules, each judged on a
// played state where it is the only rule the change can touch.
TEST_F(VersusEngineSnapshotTest, PlacementBeamPoisonAndIntermissionRules) {
    auto e = *NewVersusEngine(config());
    scriptedPlayers p{3};
    std::optional<std::pair<VersusSimulation, arena::ArenaState>> fighting, between;
    for (uint64_t t = 1; t <= 20000 && !(fighting && between); ++t) {
        ASSERT_TRUE(e.Step(p.tick(e, t)));
        const VersusSimulation& sim = *e.Simulation(0);
        if (!fighting && sim.Towers.size() >= 2 && !sim.Enemies.empty())
            fighting.emplace(sim, e.Match()->Arena(0)->FoundationState());
        if (!between && !sim.WaveActive && sim.WaveNumber >= 1 && sim.Towers.size() >= 2)
            between.emplace(sim, e.Match()->Arena(0)->FoundationState());
    }
    ASSERT_TRUE(fighting && between);
    const auto valid = [](const auto& at, auto change) {
        VersusSimulation copy = at->first;
        auto s = at->second;
        change(copy, s);
        return bool(copy.validateSnapshot(s));
    };
    ASSERT_TRUE(valid(fighting, [](auto&, auto&) {}));
    ASSERT_TRUE(valid(between, [](auto&, auto&) {}));

    // Towers keep their spacing and stay clear of the core.
    EXPECT_FALSE(valid(fighting, [](auto& c, auto&) {
        c.Towers[1].XQ8 = c.Towers[0].XQ8, c.Towers[1].YQ8 = c.Towers[0].YQ8;
    }));
    // The last tower beside the core, on the first side where the clearance
    // itself is all that is left to judge.
    const auto besideCore = [&](int64_t dx, int64_t dy, int64_t d) {
        // Distances are in 1/256 of a unit: 95 units are 95 * 256 = 24320, and 24319 is one step
        // too near.
        return valid(fighting, [&](auto& c, auto&) {
            c.Towers.back().XQ8 = c.CoreXQ8() + dx * d, c.Towers.back().YQ8 = c.CoreYQ8() + dy * d;
        });
    };
    bool judged = false;
    for (const auto& [dx, dy] : {std::pair<int64_t, int64_t>{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
        // If 24320 is refused on this side, some other rule stands in the way, and 24319 would be
        // refused for the wrong reason.
        if (!besideCore(dx, dy, 24320)) continue;
        EXPECT_FALSE(besideCore(dx, dy, 24319)) << "inside the core's clearance";
        judged = true;
        break;
    }
    EXPECT_TRUE(judged) << "no side of the core where a tower may stand at the clearance";

    // Only a beam carries a beam target and its ramp, and then both.
    const auto nonBeam = [](const VersusSimulation& c) {
        for (size_t i = 0; i < c.Towers.size(); ++i)
            if (c.Towers[i].DefID != "beam") return i;
        return c.Towers.size();
    };
    ASSERT_LT(nonBeam(fighting->first), fighting->first.Towers.size());
    // The target is a live enemy, so the refusal is due to the tower's kind and not to a dangling
    // ID.
    EXPECT_FALSE(valid(fighting, [&](auto& c, auto&) { c.Towers[nonBeam(c)].BeamTargetID = c.Enemies[0].ID; }));
    EXPECT_FALSE(valid(fighting, [&](auto& c, auto&) { c.Towers[nonBeam(c)].BeamRampTicks = 1; }));

    // Poison: within the poison tower's duration, at one of its levels' damage.
    const data::TowerDef* poison = data::GetTower("poison");
    ASSERT_NE(poison, nullptr);
    const auto ticks = uint32_t(versusNearest(60 * poison->PoisonDuration));
    const auto poisoned = [&](uint32_t n, int64_t damage) {
        return valid(fighting, [&](auto& c, auto&) {
            // The remainder is cleared so that what the played state left there cannot decide the
            // case.
            c.Enemies[0].PoisonTicks = n, c.Enemies[0].PoisonDamageQ8 = damage, c.Enemies[0].PoisonRemainder = 0;
        });
    };
    const int64_t level0 = versusQuantize(poison->PoisonDamage);
    EXPECT_TRUE(poisoned(ticks, level0));
    EXPECT_FALSE(poisoned(ticks + 1, level0));
    EXPECT_FALSE(poisoned(1, level0 + 1));
    EXPECT_FALSE(poisoned(0, level0)) << "no damage without ticks";

    // Between waves the next one is at most one intermission away.
    const uint64_t T = between->second.Tick, gap = DefaultVersusRules().IntermissionTicks;
    // T is the tick already played, so the next wave must lie after it: T is refused, and T + gap
    // is the last one allowed.
    EXPECT_TRUE(valid(between, [&](auto& c, auto&) { c.NextWaveTick = T + gap; }));
    EXPECT_FALSE(valid(between, [&](auto& c, auto&) { c.NextWaveTick = T + gap + 1; }));
    EXPECT_FALSE(valid(between, [&](auto& c, auto&) { c.NextWaveTick = T; }));
}

// A body without a simulation is refused, not written as a stray byte that
// a digest would then take for a state.
TEST(VersusEngineSnapshot, AMissingSimulationFailsTheWriter) {
    versusSnapshotWriter w;
    w.u8(7);
    writeVersusSimulation(w, nullptr);
    ASSERT_TRUE(w.Err().has_value());
    EXPECT_TRUE(w.Err()->Is(ErrInvalidVersusSnapshot));
    w.u32(1);
    EXPECT_EQ(w.Bytes(), std::vector<uint8_t>{7}) << "nothing is written after the failure";
}

}  // namespace
}  // namespace hw::versus
