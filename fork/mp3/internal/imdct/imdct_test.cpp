/*
 * Checks the four-subband transform against the direct one, whose 36 outputs are split by hand:
 * the first 18 are added to the old overlap, the last 18 become the new one. A second test feeds
 * zero lines, so the output must be exactly the old overlap.
 */
#include "fork/mp3/internal/imdct/imdct.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace mp3::imdct {
namespace {

// The factorised transform of four subbands against the direct one of each,
// overlap included, for every long block type; lines of a few magnitudes.
TEST(Imdct, FourLongSubbandsMatchTheDirectTransform) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> value(-1, 1);
    for (int blockType : {0, 1, 3}) {
        for (float magnitude : {1e-4f, 1.0f, 3000.0f}) {
            SCOPED_TRACE(testing::Message() << "block type " << blockType << ", magnitude " << magnitude);
            float lines[4 * 18], overlap[4 * 18];
            for (float& v : lines) v = value(rng) * magnitude;
            for (float& v : overlap) v = value(rng) * magnitude;
            // Worked out before Long4 runs, since that overwrites both lines and overlap.
            float wantLines[4 * 18], wantOverlap[4 * 18];
            for (int s = 0; s < 4; s++) {
                float out[36];
                Win(lines + 18 * s, blockType, out);
                for (int i = 0; i < 18; i++) {
                    wantLines[18 * s + i] = out[i] + overlap[18 * s + i];
                    wantOverlap[18 * s + i] = out[18 + i];
                }
            }
            Long4(lines, blockType, overlap);
            for (int i = 0; i < 4 * 18; i++) {
                // The tolerance grows with the input: 2e-5 at magnitude 1, but 0.06 at 3000.
                EXPECT_NEAR(lines[i], wantLines[i], 2e-5f * magnitude) << "line " << i;
                EXPECT_NEAR(overlap[i], wantOverlap[i], 2e-5f * magnitude) << "overlap " << i;
            }
        }
    }
}

TEST(Imdct, SilenceStaysSilentAndKeepsTheOverlap) {
    float lines[4 * 18] = {}, overlap[4 * 18];
    // Runs from -30 to 41, whole numbers a float holds exactly, so the checks below can ask for
    // equality.
    for (int i = 0; i < 4 * 18; i++) overlap[i] = static_cast<float>(i) - 30;
    Long4(lines, 0, overlap);
    for (int i = 0; i < 4 * 18; i++) {
        EXPECT_EQ(lines[i], static_cast<float>(i) - 30);
        EXPECT_EQ(overlap[i], 0.0f);
    }
}

}  // namespace
}  // namespace mp3::imdct
