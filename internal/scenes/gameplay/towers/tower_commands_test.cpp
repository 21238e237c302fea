/*
 * Exercises tower placement, selling and upgrading through the command functions and checks the
 * World they leave behind: currency, tower list, level and spending. Three tests share a fixture
 * that enters a level, because placement needs its routes and cores. The sale test builds a bare
 * World with recorded events and hooks instead, and compares the order of the hook calls. Refusals
 * are tested right beside the limit, such as one coin short or half a unit too close, and again on
 * null or non-finite input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "internal/data/data.hpp"
#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/world/enemy_side.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/tower_commands.hpp"
#include "internal/scenes/gameplay/towers/open_maze_test.hpp"
#include "internal/scenes/gameplay/world/recording_events.hpp"
#include "internal/scenes/gameplay/encounter/test_world.hpp"

namespace hw::gameplay {
namespace {

// Each test gets its own instance, so placed towers and altered currency do not carry over. A
// failed assertion in SetUp keeps the test body from running on a null definition.
struct TowerCommands : ::testing::Test {
    testWorld field;
    World& w = field.w;
    const data::TowerDef* pulse = nullptr;

    void SetUp() override {
        field.enterLevel(1, 7);
        pulse = data::GetTower("pulse");
        ASSERT_NE(pulse, nullptr);
    }
};

// Selling runs on a World alone: the hooks stand in for the rest of the encounter.
TEST(TowerSale, WorldRefundsOnceAndTellsItsHooks) {
    // CreditSale answers false so that the refund lands in the World's currency, where the test
    // can read it. RemoveTower really erases the entry; without that, the second sale would still
    // find the tower on the field.
    struct hooks final : towerSaleHooks {
        World& w;
        std::vector<std::string> calls;
        explicit hooks(World& world) : w(world) {}
        void SaleStarting(Tower*) override { calls.push_back("starting"); }
        bool CreditSale(const Tower&, int64_t) override { return false; }
        void TowerSold(Tower*) override { calls.push_back("sold"); }
        void HeroLeft() override { calls.push_back("hero left"); }
        void RemoveTower(int64_t index) override {
            calls.push_back("remove " + std::to_string(index));
            w.towers.erase(w.towers.begin() + index);
        }
    };
    data::Init();
    World w;
    recordingEvents events;
    events.attach(w);
    hooks h(w);
    const data::TowerDef* pulse = data::GetTower("pulse");
    Tower* a = acquireTower(w, pulse, data::NeutralModifier(), 500, 500);
    Tower* b = acquireTower(w, pulse, data::NeutralModifier(), 600, 500);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Kind, towerKind::pulse);
    w.towers = {a, b};
    // Taken before the sale, while the tower is still on the field.
    const int64_t refund = towerSellValue(w, b);
    sellTower(w, h, b);
    sellTower(w, h, b);  // already gone: nothing twice
    sellTower(w, h, nullptr);
    EXPECT_EQ(w.currency, refund);
    EXPECT_EQ(events.sounds(), std::vector<int64_t>{8});
    // Tower b stands at index 1 of {a, b}, hence "remove 1". A pulse tower is no hero, so "hero
    // left" must not appear.
    EXPECT_EQ(h.calls, (std::vector<std::string>{"starting", "sold", "remove 1"}));
    EXPECT_EQ(w.towers, std::vector<Tower*>{a});
}

TEST_F(TowerCommands, PlacementRules) {
    // This point is open ground; the next refusals change one coordinate of it, so the coordinate
    // alone explains them.
    EXPECT_TRUE(canPlaceTowerForPlayer(w, 0, 670, 400));
    EXPECT_FALSE(canPlaceTowerForPlayer(w, 0, std::nan(""), 400));
    EXPECT_FALSE(canPlaceTowerForPlayer(w, 0, 670, std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(canPlaceTowerForPlayer(w, 0, 299, 400));   // left of the game area
    ASSERT_GE(w.paths.size(), 1u);
    ASSERT_GE(w.paths[0].size(), 2u);
    // The midpoint of a route's first segment lies on the route itself, at distance 0 and so under
    // the 45 asked for.
    geom::Vec2 mid = w.paths[0][0].Add(w.paths[0][1]).Scale(0.5);
    EXPECT_TRUE(isOnPath(w, mid.X, mid.Y, 45));
    EXPECT_FALSE(canPlaceTowerForPlayer(w, 0, mid.X, mid.Y));
    ASSERT_FALSE(w.corePositions.empty());
    geom::Vec2 core = w.corePositions[0];
    EXPECT_TRUE(isOnPath(w, core.X + 79, core.Y, 0));  // cores keep 80 units clear whatever the distance

    ASSERT_NE(placeTowerCore(w, towerPlacement{}, field.noHero, pulse, 0, 670, 400), nullptr);
    // The required gap is the tower's size plus 20. Half a unit less is refused, while the exact
    // gap passes because the comparison is strict.
    double spacing = pulse->Size + 20;
    EXPECT_FALSE(canPlaceTowerForPlayer(w, 0, 670 + spacing - 0.5, 400));
    EXPECT_TRUE(canPlaceTowerForPlayer(w, 0, 670, 400 - spacing));  // exactly at the spacing is allowed
}

// In the maze the grid decides before the game area: a point beside the
// grid stands for its edge cell, as the snapped point every caller passes.
TEST_F(TowerCommands, MazePlacementIsTheGridsAnswer) {
    w.gameMode = ModeMaze;
    w.enemySide.maze.grid = openMaze();
    // The same point is refused in PlacementRules, where the game area decides.
    ASSERT_TRUE(canPlaceTowerMaze(w, 299, 400).Allowed);  // the cell is clamped into the grid
    EXPECT_TRUE(canPlaceTowerForPlayer(w, 0, 299, 400));
    EXPECT_TRUE(canPlaceTowerForPlayer(w, 0, 670, 400));
    EXPECT_FALSE(canPlaceTowerForPlayer(w, 0, std::nan(""), 400));
    w.enemySide.maze.grid = nullptr;
}

TEST_F(TowerCommands, UpgradePaysOrChangesNothing) {
    Tower* t = placeTowerCore(w, towerPlacement{}, field.noHero, pulse, 0, 670, 400);
    ASSERT_NE(t, nullptr);
    const int64_t price = UpgradeCost(*t);
    // One short of the price is the tightest refusal; level and currency must both stay as they
    // were.
    w.currency = price - 1;
    EXPECT_FALSE(upgradeTower(w, t));
    EXPECT_EQ(t->Level, 0);
    EXPECT_EQ(w.currency, price - 1);
    EXPECT_FALSE(upgradeTower(w, nullptr));

    // Spending is compared as a difference, so whatever the counter held before does not matter.
    const int64_t spentBefore = w.match.currencySpent;
    w.currency = price;
    ASSERT_TRUE(upgradeTower(w, t));
    EXPECT_EQ(t->Level, 1);
    EXPECT_EQ(w.currency, 0);
    EXPECT_EQ(w.match.currencySpent, spentBefore + price);

    // Enough for all the remaining levels. The assertion inside the loop also ends it if an
    // upgrade is refused while CanUpgrade still says yes.
    w.currency = 1000000;
    while (CanUpgrade(*t)) ASSERT_TRUE(upgradeTower(w, t));
    const int64_t left = w.currency;
    EXPECT_FALSE(upgradeTower(w, t));  // at the top level
    EXPECT_EQ(w.currency, left);
}

}  // namespace
}  // namespace hw::gameplay
