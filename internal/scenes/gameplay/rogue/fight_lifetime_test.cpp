#include <gtest/gtest.h>

#include "internal/data/star_upgrades.hpp"
#include "internal/rogue/relic_mods.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"
#include "internal/scenes/gameplay/enemies/enemy.hpp"
#include "internal/scenes/gameplay/parts/aria_state.hpp"
#include "internal/scenes/gameplay/rogue/rig_test.hpp"
#include "internal/scenes/gameplay/scene.hpp"

namespace hw::gameplay {
namespace {

// A fight's run hooks end with the fight, however the scene leaves it: the
// next encounter plays through the seats the hooks filled (the tower side's
// relics, the enemy side's modes, the companion's slots), so none of those
// may be left pointing at the last fight's.
struct fightThenAnother : rogueEntry {
    Scene& s = enc.scene;
    World& w() { return SceneDoor::world(enc.scene); }
    ariaState& aria() { return SceneDoor::ariaRun(enc.scene).aria; }

    void fight() {
        rogue::RogueEncounterConfig c = config();
        c.RelicMods.emplace();
        c.RelicMods->CryoLockDamageMult = 1.5;  // read by the enemy side for every slowed enemy
        rogue::RogueARIAAbility gate;
        gate.Type = 1, gate.Name = "Gate", gate.Cooldown = 30, gate.Duration = 4, gate.Radius = 80;
        c.ARIAAbilities = {gate};
        aria().mcpSkipBriefing = true;
        enter(c);
        ASSERT_NE(w().runHooks(), nullptr);
        ASSERT_EQ(w().enemySide.modes, w().runHooks());
        ASSERT_NE(aria().abilities[0].Def, nullptr);
        EXPECT_EQ(aria().abilities[0].Def->Name, "Gate");
        play(120);
    }
    // Frames with the waves sent as soon as they may be.
    void play(int frames) {
        SceneDoor::waves(s).waveMgr.AutoSend = true;
        for (int i = 0; i < frames && s.State() != StateVictory && s.State() != StateDefeat; ++i) {
            slowEveryEnemy();
            ASSERT_TRUE(s.Update().has_value());
        }
    }
    // Slowed enemies on the field make the enemy phase ask the modes' seat
    // on every step.
    void slowEveryEnemy() {
        for (Enemy* e : w().enemies) e->SlowTimer = 5, e->SlowAmount = 0.5;
    }
    void expectNoFightLeft() {
        EXPECT_EQ(w().runHooks(), nullptr);
        EXPECT_EQ(w().towerSide.run, nullptr);
        EXPECT_EQ(w().enemySide.modes, nullptr);
        for (const ARIAAbility& ab : aria().abilities) {
            if (ab.Def != nullptr) {
                EXPECT_NE(ab.Def->Name, "Gate");
            }
        }
    }
};

TEST_F(fightThenAnother, ACampaignStageAfterLeavingTheFight) {
    fight();
    s.OnExit();
    enc.enterCampaign(15, 42, 1, 1);
    expectNoFightLeft();
    play(1200);
}

TEST_F(fightThenAnother, ALevelLoadedDuringTheFight) {
    fight();
    // A level loaded by the development server or its console resets the
    // run's state while the fight still plays until the scene switches.
    s.SetMode(ModeCampaign);
    s.SetLevel(5);
    SceneDoor::modes(s).rogue = {};
    play(60);
    s.OnExit();
    s.OnEnter();
    expectNoFightLeft();
    play(240);
}

TEST_F(fightThenAnother, AnotherFightReplacesTheHooks) {
    fight();
    s.OnExit();
    fight();
    EXPECT_EQ(w().towerSide.run, w().runHooks());
}

}  // namespace
}  // namespace hw::gameplay
