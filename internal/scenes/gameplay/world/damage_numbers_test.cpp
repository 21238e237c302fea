#include <gtest/gtest.h>

#include "internal/scenes/gameplay/rand.hpp"
#include "internal/scenes/gameplay/world/damage_numbers.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {
namespace {

TEST(DamageNumbers, SpawnJittersRisesAndRetiresInOrder) {
    World w;
    Rand visual(3);
    spawnDamageNumber(w, visual, false, true, 100, 200, 42);
    spawnDamageNumber(w, visual, true, false, 300, 200, 7);
    ASSERT_EQ(w.damageNumbers.size(), 2u);
    const DamageNumber first = *w.damageNumbers[0];
    EXPECT_GE(first.Pos.X, 85);
    EXPECT_LT(first.Pos.X, 115);
    EXPECT_EQ(first.Pos.Y, 170);
    EXPECT_TRUE(first.ArmorReduced);
    EXPECT_LE(first.Vel.Y, -60);
    EXPECT_GT(first.Vel.Y, -80);
    EXPECT_EQ(w.damageNumbers[1]->Vel.Y, -120);

    updateDamageNumbers(w, 0.1);
    EXPECT_NEAR(w.damageNumbers[0]->Pos.Y, 170 + first.Vel.Y * 0.1, 1e-9);
    EXPECT_NEAR(w.damageNumbers[0]->Vel.Y, first.Vel.Y * 0.95, 1e-9);
    // The plain number retires at 0.8 s; the critical one lives to 1.2 s.
    updateDamageNumbers(w, 0.71);
    ASSERT_EQ(w.damageNumbers.size(), 1u);
    EXPECT_EQ(w.damageNumbers[0]->Value, 7);
    updateDamageNumbers(w, 0.4);
    EXPECT_TRUE(w.damageNumbers.empty());
}

TEST(DamageNumbers, ThirtyLiveAtMost) {
    World w;
    Rand visual(1);
    for (int i = 0; i < 31; ++i) spawnDamageNumber(w, visual, false, false, 0, 0, i);
    EXPECT_EQ(w.damageNumbers.size(), 30u);
    updateDamageNumbers(w, 1);
    spawnDamageNumber(w, visual, false, false, 0, 0, 1);
    EXPECT_EQ(w.damageNumbers.size(), 1u);
    // Live numbers go back to the pool, as the encounter's exit does.
    for (DamageNumber* d : w.damageNumbers) w.pools.returnDamageNumber(d);
    w.damageNumbers.clear();
}

}  // namespace
}  // namespace hw::gameplay
