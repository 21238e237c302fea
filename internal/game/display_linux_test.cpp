#include <sched.h>

#include <gtest/gtest.h>

#include "internal/game/display.hpp"

namespace hw::game {
namespace {

// The tier counts the processors the game may run on, as on Windows: under
// a one-processor affinity a many-core machine is a low-tier one.
TEST(Display, TierCountsTheProcessorsThisProcessMayUse) {
    cpu_set_t before;
    CPU_ZERO(&before);
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    EXPECT_EQ(desktopLogicalProcessors(), CPU_COUNT(&before));

    int first = 0;
    while (!CPU_ISSET(first, &before)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const int64_t n = desktopLogicalProcessors();
    const DeviceTier tier = DetectDeviceTier();
    ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(tier, 0);
}

}  // namespace
}  // namespace hw::game
