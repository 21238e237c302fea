/*
 * Checks the bot's defence arithmetic and the decisions built on it against values worked out by
 * hand. Most cases build a bot from a difficulty and a seed, then replace its level, waves or
 * profile fields so that the expected number follows from the test's own input. Tower and enemy
 * figures come from the loaded game data, so expectations read them from there where they can. The
 * tests go from geometry and power through waves and threat to targeting, placement, purchases and
 * air planning.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "internal/data/data.hpp"
#include "internal/versus/bot/bot.hpp"
#include "internal/versus/bot/bot_testing.hpp"

namespace hw::versus {
namespace {

using namespace bot_testing;

// The game data is loaded once for the suite, before the first test, because the tests and the bot
// look up towers and enemies by ID.
class VersusBotDefenseTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { data::Init(); }

    static data::WaveDef waveOf(std::vector<data::WaveSpawn> spawns) {
        data::WaveDef w;
        w.Spawns = std::move(spawns);
        return w;
    }
    // Between waves at wave n - 1, so the look-ahead starts at wave n.
    static multiplayer::FrameHeader before(uint16_t n) {
        multiplayer::FrameHeader h;
        h.WaveNumber = uint16_t(n - 1);
        // A positive cooldown marks the wave as not running. For n = 1 the wave number is 0, and
        // planning starts at wave 1.
        h.WaveCooldown = 5;
        return h;
    }
};

// The cases cover the ways a segment can meet a circle, including the tangent and the zero-length
// segment, where the formula must give exactly nothing instead of dividing by zero.
TEST_F(VersusBotDefenseTest, SegmentsInCircles) {
    struct Case {
        data::PathPoint a, b;
        double cx, cy, r, want;
    } cases[] = {
        {{0, 10}, {100, 10}, 50, 0, 10, 0},     // touches at one point
        {{10, 0}, {20, 0}, 15, 0, 50, 10},      // wholly inside
        {{5, 5}, {5, 5}, 5, 5, 50, 0},          // no length
        {{-100, 0}, {100, 0}, 0, 0, 30, 60},    // a chord through the centre
    };
    for (const auto& c : cases)
        EXPECT_NEAR(versusBotSegmentLengthInCircle(c.a, c.b, c.cx, c.cy, c.r), c.want, 1e-9)
            << c.a.X << "," << c.a.Y << " r " << c.r;

    data::LevelDef l;
    // The circle covers x from 0 to 100, so the first segment lies wholly inside and the second
    // only touches the edge and adds nothing. The midpoint of the covered piece is 50 along a
    // route of 1000, hence 0.98 * 100 = 98.
    l.Paths.push_back({{{0, 0}, {100, 0}, {1000, 0}}});
    EXPECT_NEAR(versusBotCoveredPathLength(&l, 50, 0, 50), 98, 1e-9) << "0.98 of the first 100";
    EXPECT_EQ(versusBotCoveredPathLength(nullptr, 50, 0, 50), 0);
}

TEST_F(VersusBotDefenseTest, CoverageCacheAndPowerClamps) {
    versusBot b = newVersusBot(3, 1);
    b.level = lineLevel();
    // Both results are held by reference, so comparing their addresses shows that the second call
    // reused the entry instead of computing an equal one.
    const auto& first = b.coveredLengths(149.5);
    const auto& second = b.coveredLengths(150.4);
    EXPECT_EQ(&first, &second) << "both round to 150";
    EXPECT_EQ(first.size(), b.candidates.size());

    const auto* pulse = data::GetTower("pulse");
    ASSERT_NE(pulse, nullptr);
    // The three values fill the first three classes and the rest stay 0. Pulse has factors 0.6, 1
    // and 1 there, so its effect is 0.9 and its base ground power 0.9 * 58 = 52.2.
    versusBotClassMix mix{0.25, 0.25, 0.5};
    const auto base = versusBotTowerPower(pulse, 0, mix);
    EXPECT_NEAR(base.ground, (0.6 * 0.25 + 0.25 + 0.5) * 58, 1e-9);
    EXPECT_NEAR(b.scaledPower(*pulse, 0, 1500, 1000, 100, mix).ground, 0.25 * base.ground, 1e-9) << "off every route";
    data::LevelDef dense;
    // Each route is 400 long and fully covered, weighted 0.8 at its midpoint, which gives 320.
    // Forty of them make 12800, or 32 times the neutral 400, well above the cap of 4.
    for (int i = 0; i < 40; ++i) dense.Paths.push_back({{{0, 0}, {400, 0}}});
    b.level = dense;
    EXPECT_NEAR(b.scaledPower(*pulse, 0, 200, 0, 1000, mix).ground, 4 * base.ground, 1e-9) << "at most four times";

    // Works on a copy, so the shared tower data stays as loaded. At fire rate 0 only the damage
    // upgrade counts (2 * 2 = 4 at level 2); at fire rate 1 both do (2 * 3 = 6 at level 1).
    data::TowerDef noFire = *pulse;
    noFire.FireRate = 0;
    noFire.DamageUpgrade = 2;
    noFire.FireRateUpgrade = 3;
    EXPECT_EQ(versusBotLevelPower(&noFire, 0), 1);
    EXPECT_NEAR(versusBotLevelPower(&noFire, 2), 4 * 0.83 * 0.83, 1e-12);
    noFire.FireRate = 1;
    EXPECT_NEAR(versusBotLevelPower(&noFire, 1), 6 * 0.83, 1e-12);
}

// Each row sets features that compete, to pin which one wins: flying over the boss ID, a known ID
// over armour, and armour 5 as the first value that counts as armoured.
TEST_F(VersusBotDefenseTest, EnemyClasses) {
    struct Case {
        const char* id;
        bool flying, boss;
        double armor;
        uint8_t want;
    } cases[] = {
        {"boss", true, true, 0, botFlying}, {"mystery", false, true, 0, botBoss}, {"mystery", false, false, 5, botArmored},
        {"mystery", false, false, 4, botBasic}, {"tank", false, false, 0, botArmored}, {"swarm", false, false, 9, botSwarm},
    };
    for (const auto& c : cases) {
        data::EnemyDef e;
        e.ID = c.id;
        e.IsFlying = c.flying;
        e.IsBoss = c.boss;
        e.Armor = c.armor;
        EXPECT_EQ(versusBotEnemyClassOf(e), c.want) << c.id;
    }
}

TEST_F(VersusBotDefenseTest, MixNeedHitPointsAndWeights) {
    versusBot b = newVersusBot(3, 1);
    // Only flyers leave the ground total at 0, which must select the fixed fallback mix instead of
    // dividing by it.
    b.waves = {waveOf({{"flying", 10, 0, 0}})};
    EXPECT_EQ(b.classMix(before(1)), (versusBotClassMix{0.25, 0.25, 0.5, 0, 0, 0, 0, 0})) << "no ground enemies";

    const auto* basic = data::GetEnemy("basic");
    b.waves = {waveOf({{"basic", 4, 0, 0}}), waveOf({{"basic", 4, 0, 0}, {"flying", 2, 0, 0}})};
    const auto hp2 = b.waveHitPoints(2);
    EXPECT_NEAR(hp2.ground, 4 * basic->Health * 1.18, 1e-9);
    EXPECT_NEAR(hp2.air, 2 * data::GetEnemy("flying")->Health * 1.18, 1e-9);
    const auto need = b.defenseNeed(before(1));  // Hard reads two waves
    // Wave 2 is discounted by 1.35, so its 1.18 becomes about 0.87 and wave 1 sets the need. The
    // expected value carries no safety factor, so it also relies on this difficulty having a
    // groundSafety of 1.
    EXPECT_NEAR(need.ground, std::max(4 * basic->Health / 24, hp2.ground / 24 / 1.35), 1e-9);

    // Past the authored waves the sudden-death step scales hit points.
    versusBot full = newVersusBot(3, 1);
    const data::WaveDef* w16 = full.wave(16);
    ASSERT_NE(w16, nullptr);
    // The sum is taken from w16 before waveHitPoints asks for wave 16 again, since that pointer
    // may refer to the bot's scratch wave. Children spawned on death are left out, so the ratio
    // holds as long as this wave brings no ground ones.
    double raw = 0;
    for (const auto& s : w16->Spawns) {
        const auto* e = data::GetEnemy(s.EnemyID);
        if (e != nullptr && !e->IsFlying) raw += (e->Health + e->ShieldHealth) * double(s.Count);
    }
    ASSERT_GT(raw, 0);
    // Fifteen steps of 0.18 give 3.7, and the sudden-death factor of 1.12 makes 4.144.
    EXPECT_NEAR(full.waveHitPoints(16).ground / raw, (1 + 0.18 * 15) * 1.12, 1e-9);

    // The rows are an unmet need, a surplus that lands on the lower clamp, and no need at all. The
    // last two differ only in the air threat: without one the air weight drops to 0.05, with one
    // it keeps 0.1.
    struct W {
        double need, have;
        int64_t air;
        double ground, airWeight;
    } weights[] = {
        {100, 0, 0, 2, 2}, {100, 175, 0, 0.25, 0.25}, {0, 50, 0, 0.1, 0.05}, {0, 50, 3, 0.1, 0.1},
    };
    for (const auto& w : weights) {
        versusBotThreat t;
        t.air = w.air;
        const auto got = b.defenseWeights(t, {w.need, w.need}, {w.have, w.have});
        EXPECT_NEAR(got.ground, w.ground, 1e-12) << w.need << " " << w.have;
        EXPECT_NEAR(got.air, w.airWeight, 1e-12) << w.need << " " << w.have << " " << w.air;
    }
}

TEST_F(VersusBotDefenseTest, ThreatReading) {
    versusBot b = newVersusBot(3, 1);  // one future wave
    b.waves = {waveOf({{"basic", 10, 0, 0}}), waveOf({{"basic", 10, 0, 0}, {"boss", 1, 0, 0}, {"flying", 2, 0, 0}}),
               waveOf({{"swarm", 40, 0, 0}})};
    auto between = b.threatForFrame(before(1));
    // Only the first member is given, so the comparison also requires the others to be at their
    // defaults.
    EXPECT_EQ(between, (versusBotThreat{1000})) << "between waves one wave is read";
    multiplayer::FrameHeader running;
    running.WaveNumber = 1;
    const auto t = b.threatForFrame(running);
    // The running wave counts at 100 per enemy and the next at 70. The single boss shows up as 4
    // armoured and 8 boss units at that weight.
    EXPECT_EQ(t.pressure, 1000 + 700);
    EXPECT_EQ(t.armored, 4 * 70);
    EXPECT_EQ(t.boss, 8 * 70);
    EXPECT_EQ(t.air, 2 * 70);
    EXPECT_EQ(t.swarm, 0) << "two waves, not three";

    b.profile.futureWaves = 0;
    // With no future waves and a wave already running, nothing is left to read and the threat is
    // empty.
    EXPECT_EQ(b.threatForFrame(running), versusBotThreat{});
    b.profile.futureWaves = -1;
    EXPECT_EQ(b.threatForFrame(running).swarm, 40 * 50) << "to the end of the list";
}

TEST_F(VersusBotDefenseTest, Targeting) {
    versusBot b = newVersusBot(3, 1);
    versusBotThreat t;
    // Shielded starts equal to armoured plus boss, 10 against 5 + 5, so the switch is tested on
    // both sides of the tie: 10 must not trigger it and 11 must.
    t.shielded = 10;
    t.armored = 5;
    t.boss = 5;
    versusBotTowers beam = {{1, 1, "beam", 500, 300, 0, 2, 0, 0, false}};
    multiplayer::ActionPayload a;
    EXPECT_FALSE(b.targetingAction(beam, t, a)) << "STRONGEST while shielded is not strictly more";
    t.shielded = 11;
    ASSERT_TRUE(b.targetingAction(beam, t, a));
    EXPECT_EQ(a.Type, 15);
    EXPECT_EQ(a.TargetingMode, int8_t(data::TargetMode::Shielded));

    const auto* pulse = data::GetTower("pulse");
    // A target mode of -1 means the tower's default. The check depends on what the loaded data
    // gives pulse as its default, so it runs only if that is FIRST and ground only.
    versusBotTowers byDefault = {{2, 1, "pulse", 500, 300, 0, -1, 0, 0, false}};
    if (pulse->TargetMode == data::TargetMode::First && !pulse->CanTargetFlying) {
        EXPECT_FALSE(b.targetingAction(byDefault, versusBotThreat{}, a)) << "DEFAULT already means FIRST";
    }

    versusBot easy = newVersusBot(2, 1);
    const versusBotTowers missile = {{3, 1, "missile", 500, 300, 0, 0, 0, 0, false}};
    EXPECT_EQ(easy.confirmedSynergyTargetCapabilities(missile[0], missile), (std::pair<bool, bool>{false, false}));
}

// Pairs of points just inside and exactly on a limit pin each clearance: a distance equal to the
// limit is allowed. The last four points lie just past the left, right, top and bottom bounds.
TEST_F(VersusBotDefenseTest, PlacementValidity) {
    versusBot b = newVersusBot(3, 1);
    b.level = lineLevel();
    b.level->Hazards.push_back({data::HazardType::EMPZone, 1000, 800, 30});
    struct Case {
        double x, y;
        bool ok;
    } cases[] = {
        {800, 800, true},  {1000 + 71.9, 800, false}, {1000 + 72, 800, true},  // hazard 30 + 42
        {800, 549.9, false}, {800, 550, true},                                // route 50
        {1300, 500 + 89, false}, {299, 800, false}, {1901, 800, false}, {800, 69, false}, {800, 1061, false},
    };
    for (const auto& c : cases) EXPECT_EQ(b.validPlacement(c.x, c.y), c.ok) << c.x << "," << c.y;
    // The rejection is keyed by the exact position, and an entry left in the map with a count of 0
    // must not block it.
    b.replica.rejectedPlacements[{800, 800}] = 1;
    EXPECT_FALSE(b.validPlacement(800, 800));
    b.replica.rejectedPlacements[{800, 800}] = 0;
    EXPECT_TRUE(b.validPlacement(800, 800)) << "only a non-zero count";
    // This tower belongs to owner 0, while the bot's own towers in these tests carry 1; spacing
    // must apply to it as well.
    b.replica.towers[1] = {1, 0, "pulse", 900, 900, 0, -1, 0, 0, false};
    const double size = data::GetTower("pulse")->Size;
    EXPECT_FALSE(b.validPlacementWithPadding(900, 900 + size + 9.9, 10)) << "any owner's tower";
    EXPECT_TRUE(b.validPlacementWithPadding(900, 900 + size + 10, 10));
}

TEST_F(VersusBotDefenseTest, SpendingLimitsAndQuality) {
    versusBot b = newVersusBot(5, 1);
    b.level = lineLevel();
    const auto* pulse = data::GetTower("pulse");
    // The impossible bot settles for nothing below the best.
    double x = 0, y = 0;
    ASSERT_TRUE(b.bestPlacement(*pulse, x, y));
    const auto& covered = b.coveredLengths(pulse->Range);
    double best = 0;
    for (size_t i = 0; i < b.candidates.size(); ++i)
        if (b.validPlacement(b.candidates[i].x, b.candidates[i].y)) best = std::max(best, covered[i]);
    // The search has no end check and relies on bestPlacement returning one of the candidates.
    // Scores are then compared, not positions, because several candidates may tie once rounded to
    // hundredths.
    size_t at = 0;
    while (b.candidates[at] != versusBotCandidate{x, y}) ++at;
    EXPECT_EQ(std::llround(100 * covered[at]), std::llround(100 * best));

    // A tolerant bot takes the least candidate within the tolerance.
    versusBot loose = newVersusBot(3, 1);
    // Both bots get the same level, and covered from the first bot is indexed with this bot's
    // candidates, so the two candidate lists must match in order.
    loose.level = lineLevel();
    ASSERT_TRUE(loose.bestPlacement(*pulse, x, y));
    at = 0;
    while (loose.candidates[at] != versusBotCandidate{x, y}) ++at;
    const int64_t chosen = std::llround(100 * covered[at]);
    EXPECT_GE(double(chosen), 0.6 * double(std::llround(100 * best)));
    // Goes through each valid candidate that reaches 60% of the best and checks that none scores
    // lower than the chosen one.
    for (size_t i = 0; i < loose.candidates.size(); ++i) {
        const int64_t s = std::llround(100 * covered[i]);
        if (loose.validPlacement(loose.candidates[i].x, loose.candidates[i].y) && s > 0 &&
            double(s) >= 0.6 * double(std::llround(100 * best))) {
            EXPECT_GE(s, chosen);
        }
    }

    // maxTowers 0 is the seat limit of 48.
    versusBotTowers towers;
    // The towers are stacked on one spot, so they use up the count while blocking little room.
    // With 47 a purchase must still succeed, and with 48 it must not.
    for (uint32_t i = 1; i <= 47; ++i) towers.push_back({i, 1, "pulse", 1890, 1050, 0, -1, 0, 0, false});
    versusBotPurchase p;
    const versusBotClassMix mix{0.25, 0.25, 0.5};
    EXPECT_TRUE(b.placementPurchase(towers, 100000, false, {1, 1}, mix, p));
    towers.push_back({48, 1, "pulse", 1890, 1050, 0, -1, 0, 0, false});
    EXPECT_FALSE(b.placementPurchase(towers, 100000, false, {1, 1}, mix, p));

    b.profile.buildOrder.clear();
    EXPECT_FALSE(b.placementPurchase({}, 100000, false, {1, 1}, mix, p)) << "an empty build order buys nothing";
    versusBotTowers one = {{1, 1, "pulse", 800, 450, 0, -1, 0, 0, false}};
    ASSERT_TRUE(b.upgradePurchase(one, 100000, {1, 1}, mix, p)) << "but still upgrades";
    EXPECT_EQ(p.payload.Type, 2);
    EXPECT_EQ(p.payload.TowerID, 1u);
}

// The missile count is flyers divided by flyers per missile, rounded up: 14 / 4 gives 4 and 9 / 5
// gives 2. The profile fields are set in each case so that the built-in values do not matter.
TEST_F(VersusBotDefenseTest, AirPlan) {
    struct Case {
        uint8_t difficulty;
        int64_t flyers, perMissile;
        uint8_t base;
        int64_t missiles;
        uint8_t level;
    } cases[] = {
        {5, 12, 4, 1, 3, 2}, {5, 1, 4, 1, 1, 1}, {5, 14, 4, 1, 4, 3}, {2, 12, 5, 0, 3, 1}, {3, 9, 5, 1, 2, 1},
    };
    for (const auto& c : cases) {
        versusBot b = newVersusBot(c.difficulty, 1);
        b.profile.flyersPerMissile = c.perMissile;
        b.profile.airBaseUpgrade = c.base;
        b.profile.maxUpgrade = 3;
        const auto [m, l] = b.airCapacityForWave(1, c.flyers);
        EXPECT_EQ(m, c.missiles) << int(c.difficulty) << " " << c.flyers;
        EXPECT_EQ(l, c.level) << int(c.difficulty) << " " << c.flyers;
    }

    versusBot b = newVersusBot(3, 1);  // reaction 1 wave, 2 emergency missiles, opening 5
    // One plan is asked at three distances, and the target rises as the wave nears: none two waves
    // ahead, 2 at one wave, 4 when it is due.
    versusBotAirPlan plan{3, 2, 10, 4, 1};
    EXPECT_EQ(b.airPlacementTarget({}, plan), 0) << "two waves ahead in the opening";
    plan.wavesAhead = 1;
    EXPECT_EQ(b.airPlacementTarget({}, plan), 2);
    plan.wavesAhead = 0;
    EXPECT_EQ(b.airPlacementTarget({}, plan), 4);

    // From (0,100) only the lane's start is within 100, at exactly that distance, so the whole
    // score of 4800 depends on the range check being inclusive.
    data::EnemyPath lane{{{0, 0}, {470, 0}}};
    EXPECT_EQ(versusBotAirLaneScore(lane, {}, 0, 100, 100), 48 * 100) << "a sample exactly at range";
    // A missile tower already covering that start cuts the score to a quarter, 1200, which steers
    // new missiles to uncovered lanes.
    const versusBotTowers covering = {{9, 1, "missile", 0, 0, 0, 0, 0, 0, false}};
    EXPECT_EQ(versusBotAirLaneScore(lane, covering, 0, 100, 100), 48 * 100 / 4);

    // At the tower cap from difficulty 3 the cheapest low tower makes room.
    versusBotTowers cap = {{1, 1, "pulse", 0, 0, 1, -1, 0, 0, false}, {2, 1, "splash", 0, 0, 0, -1, 0, 0, false}};
    multiplayer::ActionPayload a;
    // Two towers are enough for this call to succeed, so it does not itself require a full list.
    ASSERT_TRUE(b.airReplacementAction(cap, a));
    EXPECT_EQ(a.Type, 1);
    EXPECT_EQ(a.TowerID, 2u);
}

}  // namespace
}  // namespace hw::versus
