#include <gtest/gtest.h>

#include "internal/core/testing/alloc_counter.hpp"
#include "internal/data/data.hpp"
#include "internal/scenes/gameplay/encounter/test_world.hpp"
#include "internal/scenes/gameplay/enemies/enemy.hpp"

namespace hw::gameplay {
namespace {

struct WaveIncome : ::testing::Test {
    testWorld t;

    void enter() { t.enterLevel(1, 5); }
    // One enemy of the type killed, handed to the death handling as the enemy phase does.
    void kill(std::string_view id) {
        const data::EnemyDef* def = data::GetEnemy(id);
        ASSERT_NE(def, nullptr);
        Enemy* e = t.spawn(def, t.w.paths[0].front());
        ASSERT_NE(e, nullptr);
        e->Dead = true;
        t.defeat(e);
        std::erase(t.w.enemies, e);
    }
    const waveIncomeTally& income() { return t.w.waveIncome; }
};

// Kills count into the running wave; a cleared wave adds its reward, becomes
// the last wave's figure and starts the next from nothing.
TEST_F(WaveIncome, KillsAndClearRewardsRollOverByWave) {
    enter();
    const int64_t drop = data::GetEnemy("basic")->CurrencyDrop;
    ASSERT_GT(drop, 0);
    kill("basic");
    kill("basic");
    EXPECT_EQ(income().currentWaveIncome, 2 * drop);
    EXPECT_EQ(income().lastWaveIncome, 0);

    t.d.waveMgr.WaveNumber = 3;
    const int64_t before = t.w.currency;
    {
        testing::AllocationCounter allocations;
        onWaveCleared(t.w, t.d);
        kill("basic");
        EXPECT_EQ(allocations.Count(), 0u);
    }
    EXPECT_EQ(t.w.currency - before, 2 * 3 + 5 + drop);
    EXPECT_EQ(income().lastWaveIncome, 2 * drop + 2 * 3 + 5);
    EXPECT_EQ(income().currentWaveIncome, drop);
}

}  // namespace
}  // namespace hw::gameplay
