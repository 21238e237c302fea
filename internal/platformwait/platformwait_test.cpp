/*
 * Checks that the clock ticks while running and that one stop ends waits for good.
 */
#include "internal/platformwait/platformwait.hpp"

#include <gtest/gtest.h>

#include <thread>

using namespace std::chrono_literals;

namespace hw::platformwait {
namespace {

TEST(Periodic, TicksWhileRunning) {
    Periodic p(1ms);
    EXPECT_TRUE(p.Wait());
    EXPECT_TRUE(p.Wait());
}

TEST(Periodic, StopWakesAWaiterAndIsIdempotent) {
    Periodic p(1h);
    // Whether Stop comes before or during this Wait, the answer is false.
    std::thread t([&] { EXPECT_FALSE(p.Wait()); });
    p.Stop();
    t.join();
    p.Stop();
    p.Close();
    EXPECT_TRUE(p.Stopped());
    EXPECT_FALSE(p.Wait());  // at once after a stop
}

}  // namespace
}  // namespace hw::platformwait
