/*
 * Checks the counter's rounding and the upper end of the prepared range.
 */
#include <gtest/gtest.h>

#include <string>

#include "internal/scenes/gameplay/reprise/presentation.hpp"

// The rewind's counter text and the counters made before play.

namespace hw::gameplay {
namespace {

TEST(RepriseRewindCounter, TextsAndCache) {
    struct row {
        double seconds;
        const char* want;
    };
    // 3.46 rounds up to 3.5, while 12.25 is exact in binary, a tie that goes to the even digit,
    // 12.2.
    const row rows[] = {{0, "REWINDING: -0.0S"}, {1.5, "REWINDING: -1.5S"}, {6, "REWINDING: -6.0S"},
                        {3.46, "REWINDING: -3.5S"}, {12.25, "REWINDING: -12.2S"}};
    for (const row& r : rows) {
        std::string buf;
        appendRewindCounter(buf, r.seconds);
        EXPECT_EQ(buf, r.want);
    }
    std::string buf;
    prepareRewindCounters(buf);
    EXPECT_GE(buf.capacity(), 32u);
    EXPECT_EQ(cachedRewindCounter("REWINDING: -8.0S"), "REWINDING: -8.0S");
    // The last of the 81 entries is 8.0, so 8.1 is the first tenth past the cache.
    EXPECT_TRUE(cachedRewindCounter("REWINDING: -8.1S").empty());
}

}  // namespace
}  // namespace hw::gameplay
