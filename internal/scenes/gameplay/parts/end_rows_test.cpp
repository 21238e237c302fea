/*
 * Fills a timeline to its limit, appends one more sample and checks what the forced compaction
 * keeps.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "internal/scenes/gameplay/parts/end_rows.hpp"

namespace hw::gameplay {
namespace {

TEST(EndScreenTimeline, CompactionKeepsEndsAndExtremes) {
    std::vector<endScreenTimelineSample> v(endScreenTimelineMaxSamples);
    size_t n = 0;
    double interval = 1;
    // Each time is distinct, so no append replaces the last sample and the list ends exactly full.
    for (size_t i = 0; i < endScreenTimelineMaxSamples; ++i)
        appendEndScreenTimelineSample(v.data(), n, interval, {double(i), double(i % 7 == 0 ? 1000 : i), int64_t(i % 5)},
                                      false);
    ASSERT_EQ(n, endScreenTimelineMaxSamples);
    // Copied out first, because compaction rewrites the array in place.
    const endScreenTimelineSample last = v[n - 1];
    appendEndScreenTimelineSample(v.data(), n, interval, {1000, 5, 1}, false);
    // The 718 inner samples make 90 windows of at most five kept each, plus both ends.
    EXPECT_LE(n, 453u);  // 452 kept, then the new one
    EXPECT_EQ(interval, 2);
    EXPECT_EQ(v[0].ElapsedSeconds, 0);
    EXPECT_EQ(v[n - 2].ElapsedSeconds, last.ElapsedSeconds);
    EXPECT_EQ(v[n - 1].ElapsedSeconds, 1000);
    // The largest damage of the first window (index 7) survives.
    bool kept = false;
    for (size_t i = 0; i < n; ++i) kept |= v[i].ElapsedSeconds == 7;
    EXPECT_TRUE(kept);
}

}  // namespace
}  // namespace hw::gameplay
