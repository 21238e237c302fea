/*
 * Checks the bonus and difficulty formulas at their edges: the ends of the decay, zero cooldowns,
 * and the waves where one growth rule hands over to the next.
 */
#include "internal/scenes/gameplay/wavegen/wavegen.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace hw::gameplay::wavegen {
namespace {

TEST(WaveBonus, EarlySendFigures) {
    EXPECT_EQ(CooldownBonus(3, 3, 0), 12);  // MaxBonus(0) / 4
    EXPECT_EQ(ActiveBonus(0, 1), 65);
    EXPECT_EQ(ActiveBonus(3, 1), 65);
    EXPECT_EQ(ActiveBonus(18, 1), 32);  // half way down, truncated
    EXPECT_EQ(ActiveBonus(33, 1), 0);
    EXPECT_EQ(CooldownBonus(0, 3, 4), 0);
    EXPECT_EQ(CooldownBonus(1, 0, 4), 0);
}

TEST(WaveDifficulty, EndlessGrowth) {
    EXPECT_DOUBLE_EQ(DifficultyMultiplier(1, 0.18, 2), 2);
    EXPECT_DOUBLE_EQ(DifficultyMultiplier(3, 0.18, 1), 1.36);
    // Wave 5 lies before the 10 authored ones, so a and b must have no effect.
    EXPECT_DOUBLE_EQ(EndlessDifficultyMultiplier(5, 10, 1, 0.18, 0.25, 0.05), DifficultyMultiplier(5, 0.18, 1));
    auto quad = [](double d) { return 9 * 0.18 + 1 + (0.25 + 0.05 * d) * d; };
    // Here d = 190 - 10 = 180, the last wave without the exponential factor; wave 191 is the first
    // with it.
    EXPECT_DOUBLE_EQ(EndlessDifficultyMultiplier(190, 10, 1, 0.18, 0.25, 0.05), quad(180));
    EXPECT_DOUBLE_EQ(EndlessDifficultyMultiplier(191, 10, 1, 0.18, 0.25, 0.05), quad(181) * std::exp(0.05));
}

}  // namespace
}  // namespace hw::gameplay::wavegen
