/*
 * Runs the placement check, selling and the early wave call against a real headless campaign
 * encounter. The fixture enters the campaign and looks up the pulse definition before each test,
 * so a test never sees towers or currency left by another. Towers go down through placeTowerCore
 * at cost 0, which checks neither position nor price and leaves the currency alone, so the refunds
 * can be compared exactly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "internal/data/difficulty.hpp"
#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/tower.hpp"
#include "internal/scenes/gameplay/tower_commands.hpp"

namespace hw::gameplay {
namespace {

struct TowerCommands : ::testing::Test {
    headlessEncounter enc;
    // Refers into enc, so enc has to stay declared above it.
    Scene& s = enc.scene;
    const data::TowerDef* pulse = nullptr;

    void SetUp() override {
        enc.enterCampaign(1, 7, int64_t(data::DifficultyTier::Normal), 1);
        pulse = data::GetTower("pulse");
        ASSERT_NE(pulse, nullptr);
    }
};

TEST_F(TowerCommands, PlacementRules) {
    EXPECT_TRUE(canPlaceTowerForPlayer(s, 0, 670, 400));
    EXPECT_FALSE(canPlaceTowerForPlayer(s, 0, std::nan(""), 400));
    EXPECT_FALSE(canPlaceTowerForPlayer(s, 0, 670, std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(canPlaceTowerForPlayer(s, 0, 299, 400));   // left of the game area
    ASSERT_GE(s.paths.size(), 1u);
    ASSERT_GE(s.paths[0].size(), 2u);
    // The midpoint lies on the route's first segment, at distance 0, so the strict comparison with
    // 45 holds.
    geom::Vec2 mid = s.paths[0][0].Add(s.paths[0][1]).Scale(0.5);
    EXPECT_TRUE(isOnPath(s, mid.X, mid.Y, 45));
    EXPECT_FALSE(canPlaceTowerForPlayer(s, 0, mid.X, mid.Y));
    ASSERT_FALSE(s.corePositions.empty());
    geom::Vec2 core = s.corePositions[0];
    EXPECT_TRUE(isOnPath(s, core.X + 79, core.Y, 0));  // cores keep 80 units clear whatever the distance

    ASSERT_NE(placeTowerCore(s, pulse, 0, 670, 400), nullptr);
    double spacing = pulse->Size + 20;
    // Half a unit inside the spacing is refused: a Size of 30 would give a spacing of 50 and
    // towers 49.5 apart.
    EXPECT_FALSE(canPlaceTowerForPlayer(s, 0, 670 + spacing - 0.5, 400));
    EXPECT_TRUE(canPlaceTowerForPlayer(s, 0, 670, 400 - spacing));  // exactly at the spacing is allowed
}

TEST_F(TowerCommands, SellRefundsBaseAndBoughtLevels) {
    Tower* t = placeTowerCore(s, pulse, 0, 670, 400);
    ASSERT_NE(t, nullptr);
    double m = s.match.masteryPerks.SellRefundMult;
    EXPECT_EQ(towerSellValue(s, t), int64_t(double(pulse->Cost) * m));
    Upgrade(*t, s.worldScale);
    Upgrade(*t, s.worldScale);
    // Each part is truncated by itself before adding. Three parts of 10.5 make 30, where
    // truncating their sum would make 31.
    int64_t want = int64_t(double(pulse->Cost) * m) + int64_t(double(pulse->UpgradeCost[0]) * m) +
                   int64_t(double(pulse->UpgradeCost[1]) * m);
    EXPECT_EQ(towerSellValue(s, t), want);
    EXPECT_EQ(towerSellValue(s, nullptr), 0);

    int64_t before = s.currency;
    ASSERT_EQ(s.towerSide.undo.tower, t);
    sellTower(s, t);
    EXPECT_EQ(s.currency, before + want);
    EXPECT_TRUE(s.towers.empty());
    EXPECT_EQ(s.towerSide.undo.tower, nullptr);
    sellTower(s, nullptr);  // ignored
    EXPECT_EQ(s.currency, before + want);
}

TEST_F(TowerCommands, EarlyWavePaysTheBonusOnce) {
    EXPECT_EQ(s.waveMgr.WaveNumber, 0);
    ASSERT_TRUE(s.Update().has_value());
    // Read before the call, because sending the wave sets the bonus to 0.
    int64_t bonus = s.waveMgr.earlyBonus;
    int64_t before = s.currency;
    ASSERT_TRUE(sendNextWaveEarly(s));
    EXPECT_EQ(s.waveMgr.WaveNumber, 1);
    EXPECT_EQ(s.currency, before + std::max<int64_t>(bonus, 0));
    EXPECT_EQ(s.waveMgr.earlyBonus, 0);
}

}  // namespace
}  // namespace hw::gameplay
