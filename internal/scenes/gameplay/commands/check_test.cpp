/*
 * Checks the refusals of checkCommand against a field holding one placed tower. The fixture builds
 * that field anew for each test, and the tests measure their points from the tower and reuse its
 * ID. They cover the refusal texts, the ownership and hero rules by game mode, and that asking
 * leaves the World as it was.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "internal/core/format.hpp"
#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/commands/check.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/encounter/test_world.hpp"

namespace hw::gameplay {
namespace {

struct CommandCheck : ::testing::Test {
    testWorld field;
    World& w = field.w;
    const data::TowerDef* pulse = nullptr;
    Tower* placed = nullptr;
    double spacing = 0;

    void SetUp() override {
        field.enterLevel(1, 7);
        pulse = data::GetTower("pulse");
        ASSERT_NE(pulse, nullptr);
        // Placed directly, without asking checkCommand, so the fixture does not depend on the code
        // under test.
        placed = placeTowerCore(w, towerPlacement{}, field.noHero, pulse, 0, 670, 400);
        ASSERT_NE(placed, nullptr);
        // The distance the tests treat as just far enough: a point this far from the tower is
        // expected to be free, one half a unit nearer to be refused.
        spacing = pulse->Size + 20;
    }
    encounterCommand place(std::string type, double x, double y) const {
        encounterCommand c;
        c.kind = commandKind::place;
        c.towerType = std::move(type);
        c.x = x, c.y = y;
        return c;
    }
};

TEST_F(CommandCheck, RefusesWhatTheFieldCannotTake) {
    // One NaN coordinate is enough for a refusal, so y is left as it was made.
    encounterCommand aimNowhere = indexCommand(commandKind::ariaTarget, 0);
    aimNowhere.x = std::nan("");
    const uint32_t id = placed->ID;
    struct {
        const char* name;
        encounterCommand cmd;
        std::optional<std::string> want;
    } cases[] = {
        {"free point", place("pulse", 670, 400 - spacing), std::nullopt},
        {"too close", place("pulse", 670 + spacing - 0.5, 400), "the position is not free for a tower"},
        {"not a point", place("pulse", std::nan(""), 400), "the position is not free for a tower"},
        {"unknown type", place("no_such_tower", 670, 400 - spacing), "no tower type is selected"},
        {"gone tower", towerCommand(commandKind::sell, id + 40), Sprintf("no tower %d on the field", id + 40)},
        {"standing tower", towerCommand(commandKind::sell, id), std::nullopt},
        {"ultimate not ready", towerCommand(commandKind::ultimate, id), Sprintf("tower %d's ultimate is not ready", id)},
        {"aim at no point", aimNowhere, "the point is not on the field"},
        {"wave", encounterCommand{commandKind::sendWave}, std::nullopt},
    };
    // Comparing optionals checks the exact text as well as whether there is a refusal.
    for (const auto& c : cases) EXPECT_EQ(checkCommand(w, 0, c.cmd), c.want) << c.name;
}

TEST_F(CommandCheck, SeatsCommandTheirOwnTowersAndHeroes) {
    const data::TowerDef* hero = data::GetTower("hero_overture");
    ASSERT_NE(hero, nullptr);
    // The hero check only asks whether this pointer is set, so an ordinary tower can stand in for
    // a hero.
    w.heroTower = placed;
    EXPECT_EQ(checkCommand(w, 0, place("hero_overture", 670, 400 - spacing)), "a hero is already on the field");
    EXPECT_EQ(checkCommand(w, 0, place("pulse", 670, 400 - spacing)), std::nullopt);

    // In co-op each seat has a hero of its own.
    w.gameMode = ModeCoop;
    // heroTower is still set here, so seat 1 being accepted also shows that co-op looks at the
    // seat's own slot alone.
    w.coopHeroTowers = {placed, nullptr};
    EXPECT_EQ(checkCommand(w, 0, place("hero_overture", 670, 400 - spacing)), "a hero is already on the field");
    EXPECT_EQ(checkCommand(w, 1, place("hero_overture", 670, 400 - spacing)), std::nullopt);

    w.gameMode = ModeVersus;
    // Same tower and same command for both seats below: only the asking seat decides the answer.
    placed->OwnerID = 1;
    const encounterCommand sell = towerCommand(commandKind::sell, placed->ID);
    EXPECT_EQ(checkCommand(w, 0, sell), Sprintf("tower %d belongs to seat 1", placed->ID));
    EXPECT_EQ(checkCommand(w, 1, sell), std::nullopt);
}

// The UI asks as often as it draws: asking leaves no trace, refused or not.
TEST_F(CommandCheck, AskingChangesNothing) {
    const int64_t currency = w.currency;
    const uint32_t next = w.nextTowerID;
    const auto sounds = field.events.sounds();  // the placement's own
    // The points run from the tower's own centre, through half a unit too close, to two spacings
    // away.
    for (double x : {670.0, 670 + spacing - 0.5, 670 + 2 * spacing}) {
        (void)checkCommand(w, 0, place("pulse", x, 400));
        (void)checkCommand(w, 0, towerCommand(commandKind::upgrade, placed->ID));
    }
    EXPECT_EQ(w.currency, currency);
    EXPECT_EQ(w.nextTowerID, next);
    // The one tower is the fixture's own, so no placement question built another.
    EXPECT_EQ(w.towers.size(), 1u);
    EXPECT_EQ(placed->Level, 0);
    EXPECT_EQ(field.events.sounds(), sounds) << "a refusal's sound is the command's to play";
}

}  // namespace
}  // namespace hw::gameplay
