// A scene is reused from one encounter to the next: whatever the first left in
// its storage, the second plays as a fresh scene would, and a replay recorded
// in the second plays back the same in a fresh scene.
#include <gtest/gtest.h>

#include <cstdint>

#include "internal/data/data.hpp"
#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/commands/submit.hpp"
#include "internal/scenes/gameplay/enemies/enemy.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/input/commands.hpp"
#include "internal/scenes/gameplay/replay/record.hpp"
#include "internal/scenes/gameplay/scene.hpp"

namespace hw::gameplay {
namespace {

constexpr uint64_t fightEnd = 60 * 50;

// The last campaign level, whose plan holds the omega core; the boss is let
// in at once, the same way on every run, and the lives are ample so the
// level's own waves play on around it.
void enterOmegaLevel(headlessEncounter& e) {
    e.enterCampaign(75, 11, 1, 1);
    World& w = SceneDoor::world(e.scene);
    w.currency = 100000;
    w.lives = w.startingLives = 100000;
}

Enemy* omegaOf(Scene& s) {
    for (Enemy* e : SceneDoor::world(s).enemies)
        if (e->Def != nullptr && e->Def->ID == "boss_omegacore" && !e->Dead) return e;
    return nullptr;
}

void admitOmega(Scene& s) {
    World& w = SceneDoor::world(s);
    const data::EnemyDef* def = data::GetEnemy("boss_omegacore");
    auto [adm, ok] = w.reserveEnemyAdmissionForDef(1, admitToEnemies, def);
    ASSERT_TRUE(ok);
    const geom::Vec2 at = w.paths.front().front();
    Enemy* boss = adm.newEnemy(def, 0, at.X, at.Y, 1);
    boss->BossEntranceImmune = 0;
    w.commitEnemy(admitToEnemies, boss);
    w.bossActive = boss;
}

// Updates until the tick; live, a question the finale asks is answered.
void runToTick(Scene& s, uint64_t tick, bool live) {
    for (int i = 0; i < 20000 && SceneDoor::world(s).replayTick < tick; ++i) {
        if (live && SceneDoor::modes(s).crescendo.choiceUI) {
            ASSERT_TRUE(submitCommand(s, indexCommand(commandKind::crescendoAnswer, 1), playerClick));
        }
        ASSERT_TRUE(s.Update().has_value());
    }
    ASSERT_EQ(SceneDoor::world(s).replayTick, tick);
}

// The fight's script. Live, the player places towers and calls the first
// wave; in playback the file does. Both take the boss through its route
// phases and into the finale by the same cuts of its health at the same ticks.
void fight(Scene& s, bool live) {
    if (live) {
        int placed = 0;
        for (double x = 400; x < 1600 && placed < 8; x += 90)
            for (double y = 200; y < 900 && placed < 8; y += 90)
                if (!placeTowerForPlayer(s, data::GetTower(placed % 2 == 0 ? "pulse" : "sniper"), x, y).has_value()) ++placed;
        ASSERT_GE(placed, 4);
        ASSERT_TRUE(submitCommand(s, encounterCommand{commandKind::sendWave}));
    }
    runToTick(s, 60, live);
    admitOmega(s);
    const struct {
        uint64_t tick;
        double health;
    } cuts[] = {{600, 0.7}, {1200, 0.5}, {1800, 0.4}, {2400, 0.3}};
    for (const auto& c : cuts) {
        runToTick(s, c.tick, live);
        if (Enemy* boss = omegaOf(s)) boss->HP = c.health * boss->MaxHP;
    }
    runToTick(s, fightEnd, live);
}

// The fight reaches the finale, which the next entry must not inherit.
TEST(ReplaySecondEncounter, PlaysAsAFreshSceneAndItsReplayPlaysBackInOne) {
    headlessEncounter fresh;
    enterOmegaLevel(fresh);
    fight(fresh.scene, true);
    ASSERT_TRUE(SceneDoor::world(fresh.scene).crescendoActive);
    const uint64_t want = fresh.scene.StateChecksum();

    // Left for the menu and entered again, then entered again at once as a retry does.
    headlessEncounter reused;
    enterOmegaLevel(reused);
    fight(reused.scene, true);
    reused.scene.OnExit();
    enterOmegaLevel(reused);
    fight(reused.scene, true);
    EXPECT_EQ(reused.scene.StateChecksum(), want) << "entered after leaving";
    auto bytes = buildReplayFile(reused.scene, false);
    ASSERT_TRUE(bytes.has_value()) << bytes.error().Message();
    const uint64_t second = reused.scene.StateChecksum();
    enterOmegaLevel(reused);
    fight(reused.scene, true);
    EXPECT_EQ(reused.scene.StateChecksum(), want) << "entered again without leaving";

    headlessEncounter back;
    SetReplayData(back.scene, std::move(*bytes));
    enterOmegaLevel(back);
    ASSERT_TRUE(SceneDoor::replayRun(back.scene).replayMode);
    fight(back.scene, false);
    EXPECT_EQ(SceneDoor::replayRun(back.scene).replayDesyncs, 0);
    EXPECT_EQ(back.scene.StateChecksum(), second);
}

}  // namespace
}  // namespace hw::gameplay
