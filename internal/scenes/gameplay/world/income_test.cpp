#include <gtest/gtest.h>

#include <algorithm>

#include "internal/core/testing/alloc_counter.hpp"
#include "internal/data/data.hpp"
#include "internal/scenes/gameplay/enemies/enemy.hpp"
#include "internal/scenes/gameplay/host/neutral.hpp"
#include "internal/scenes/gameplay/scene.hpp"

namespace hw::gameplay {
namespace {

struct WaveIncome : ::testing::Test {
    neutralAudio audio;
    neutralSaveManager saves;
    neutralSceneSetter host;
    Scene scene;

    void enter() {
        data::Init();
        scene.SetAudio(&audio);
        scene.SetSaveManager(&saves);
        scene.SetSceneSetter(&host);
        scene.SetMode(ModeCampaign);
        scene.SetLevel(1);
        scene.SetForcedSeed(5);
        scene.OnEnter();
    }
    // One enemy of the type killed, handed to the death handling as the enemy phase does.
    void kill(std::string_view id) {
        World& w = SceneDoor::world(scene);
        const data::EnemyDef* def = data::GetEnemy(id);
        ASSERT_NE(def, nullptr);
        auto [adm, ok] = w.reserveEnemyAdmissionForDef(1, admitToEnemies, def);
        ASSERT_TRUE(ok);
        const geom::Vec2 at = w.paths[0].front();
        Enemy* e = adm.newEnemy(def, 0, at.X, at.Y, 1);
        w.commitEnemy(admitToEnemies, e);
        e->Dead = true;
        scene.handleDeadEnemy(e);
        std::erase(w.enemies, e);
    }
    const waveIncomeTally& income() { return SceneDoor::world(scene).waveIncome; }
};

// Kills count into the running wave; a cleared wave adds its reward, becomes
// the last wave's figure and starts the next from nothing; entry resets both.
TEST_F(WaveIncome, KillsAndClearRewardsRollOverByWave) {
    enter();
    const int64_t drop = data::GetEnemy("basic")->CurrencyDrop;
    ASSERT_GT(drop, 0);
    kill("basic");
    kill("basic");
    EXPECT_EQ(income().currentWaveIncome, 2 * drop);
    EXPECT_EQ(income().lastWaveIncome, 0);

    SceneDoor::waves(scene).waveMgr.WaveNumber = 3;
    const int64_t before = SceneDoor::world(scene).currency;
    {
        testing::AllocationCounter allocations;
        scene.onWaveCleared();
        kill("basic");
        EXPECT_EQ(allocations.Count(), 0u);
    }
    EXPECT_EQ(SceneDoor::world(scene).currency - before, 2 * 3 + 5 + drop);
    EXPECT_EQ(income().lastWaveIncome, 2 * drop + 2 * 3 + 5);
    EXPECT_EQ(income().currentWaveIncome, drop);

    enter();
    EXPECT_EQ(income().currentWaveIncome, 0);
    EXPECT_EQ(income().lastWaveIncome, 0);
}

}  // namespace
}  // namespace hw::gameplay
