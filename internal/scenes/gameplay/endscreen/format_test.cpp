/*
 * Pins the rounding of the end screen's two formatters. Durations drop the part second and never
 * roll minutes into hours; large numbers pick their suffix from the raw value and only then round
 * to one decimal.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "internal/scenes/gameplay/endscreen/format.hpp"

namespace hw::gameplay {
namespace {

using namespace std::chrono_literals;

TEST(EndScreenFormat, DurationsAndLargeNumbers) {
    struct Case {
        std::chrono::nanoseconds d;
        const char* want;
    };
    // 59.9 s stays at 59, and 7385 s is 123 * 60 + 5, hence "123:05".
    for (const Case& c : {Case{59900ms, "00:59"}, Case{3600s, "60:00"}, Case{247s, "04:07"}, Case{7385s, "123:05"}})
        EXPECT_EQ(formatDuration(c.d), c.want);
    struct Num {
        double v;
        const char* want;
    };
    // 999999 is still below a million, so it rounds within K to "1000.0K".
    for (const Num& n : {Num{999, "999"}, Num{1200, "1.2K"}, Num{999949, "999.9K"}, Num{999999, "1000.0K"},
                         Num{1000000, "1.0M"}, Num{2500000, "2.5M"}})
        EXPECT_EQ(formatLargeNumber(n.v), n.want) << n.v;
}

}  // namespace
}  // namespace hw::gameplay
