/*
 * Drives the clock with hand-set time, so each expected count follows from exact nanosecond
 * arithmetic at the default rate of 60.
 */
#include "fork/drovik/internal/clock/clock.hpp"

#include <gtest/gtest.h>

namespace drovik::clock {
namespace {

// One tick at 60 TPS, rounded down just as the clock rounds it.
constexpr std::int64_t tick = 16'666'666;

struct FakeTime {
    // Must stay declared before clock, whose constructor already reads it through the lambda.
    std::int64_t now = 1'000'000;
    Clock clock{[this] { return now; }};
    int frameAfter(std::int64_t d) {
        now += d;
        return clock.UpdateFrame();
    }
};

TEST(Clock, FirstCountIsAReset) {
    FakeTime t;
    EXPECT_EQ(t.frameAfter(5'000'000), 0);  // under half a tick since the clock was built
    FakeTime u;
    // 9 ms exceeds half a tick, 8,333,333 ns, so even a reset yields one tick.
    EXPECT_EQ(u.frameAfter(9'000'000), 1);
}

TEST(Clock, SteadyFramesRunOneTickEach) {
    FakeTime t;
    t.frameAfter(tick);
    for (int i = 0; i < 100; i++) ASSERT_EQ(t.frameAfter(tick), 1) << i;
}

TEST(Clock, LongFramesAfterSteadyRate) {
    struct Case {
        const char* name;
        std::int64_t frame;
        int want;
    };
    const Case cases[] = {
        {"50 ms gives 3", 50'000'000, 3},
        {"70 ms gives 4", 70'000'000, 4},
        {"the limit gives 4", 83'333'333, 4},
        {"100 ms resets to 1", 100'000'000, 1},
        {"a second resets to 1", 1'000'000'000, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeTime t;
        t.frameAfter(tick);
        // Steady frames leave the base exactly at now, so the next frame's length alone decides
        // the count: 70 ms gives 4.2, cut to 4.
        for (int i = 0; i < 5; i++) t.frameAfter(tick);
        EXPECT_EQ(t.frameAfter(c.frame), c.want);
    }
}

TEST(Clock, NeverMoreThanFourTicksAFrame) {
    FakeTime t;
    t.frameAfter(tick);
    // One clock serves the whole sweep, so each frame also starts from the remainder left by the
    // one before.
    for (std::int64_t d = 1'000'000; d < 2'000'000'000; d = d * 3 / 2) {
        int n = t.frameAfter(d);
        EXPECT_LE(n, 4) << d;
        if (d > 83'333'333) {
            EXPECT_EQ(n, 1) << d;
        }
    }
}

TEST(Clock, GapDropsMissedTimeAndBaseMovesToNow) {
    FakeTime t;
    t.frameAfter(tick);
    t.frameAfter(tick);
    EXPECT_EQ(t.frameAfter(200'000'000), 1);
    // The base is now: the next regular frame is one tick, not a catch-up.
    EXPECT_EQ(t.frameAfter(tick), 1);
}

TEST(Clock, EarlyFrameRunsAheadThenWaits) {
    FakeTime t;
    t.frameAfter(tick);
    t.frameAfter(tick);
    // The base ends 6,666,666 ns ahead of now; 5 ms later it is still 1,666,666 ns ahead.
    EXPECT_EQ(t.frameAfter(10'000'000), 1);  // more than half a tick: base goes a full tick on
    EXPECT_EQ(t.frameAfter(5'000'000), 0);   // base is still ahead of now
}

TEST(Clock, OneTickPerFrameAndNoTicks) {
    FakeTime t;
    t.clock.SetTPS(-1);
    // A single nanosecond is enough, because elapsed time plays no part at -1.
    EXPECT_EQ(t.frameAfter(1), 1);
    EXPECT_EQ(t.frameAfter(500'000'000), 1);
    t.clock.SetTPS(0);
    EXPECT_EQ(t.frameAfter(tick), 0);
}

TEST(Clock, ActualRatesAfterAFullSecond) {
    FakeTime t;
    EXPECT_EQ(t.clock.ActualFPS(), 0);
    for (int i = 0; i < 59; i++) t.frameAfter(tick);
    EXPECT_EQ(t.clock.ActualFPS(), 0);
    EXPECT_EQ(t.clock.ActualTPS(), 0);
    // Sixty frames come to 999,999,960 ns, just short of a second. The 61st closes the window with
    // 61 / 1.0167 s, about 60.
    for (int i = 0; i < 3; i++) t.frameAfter(tick);
    EXPECT_NEAR(t.clock.ActualFPS(), 60, 1.1);
    EXPECT_NEAR(t.clock.ActualTPS(), 60, 1.1);
}

TEST(ClockDeathTest, TimeGoingBackwardsStops) {
    FakeTime t;
    t.frameAfter(tick);
    EXPECT_DEATH(t.frameAfter(-tick), "clock: lastNow must be older than n");
}

}  // namespace
}  // namespace drovik::clock
