/*
 * Feeds pairs of preview and guided codes through withGuidedPlacement, then checks the labels of
 * codes 7 and 8.
 */
#include <gtest/gtest.h>

#include "internal/scenes/gameplay/render/layers.hpp"

// How a guided step's answer ranks among the placement preview's own codes.

namespace hw::gameplay::render {
namespace {

TEST(GuidedPlacement, RanksAmongThePreviewCodes) {
    // Just a non-null marker: no Tower lives at this address, so it must not be dereferenced.
    const Tower* t = reinterpret_cast<const Tower*>(0x10);
    struct Case {
        int64_t code;
        int64_t guided;
        int64_t want;
    };
    // Code 1 outranks both guided answers; 6 yields to 7 but stands against 8.
    const Case cases[] = {
        {0, 0, 0},  {3, 0, 3},  {0, 7, 7},  {4, 7, 7},  {6, 7, 7},  {9, 7, 7},
        {0, 8, 8},  {3, 8, 8},  {9, 8, 8},  {6, 8, 6},  {1, 7, 1},  {1, 8, 1},
        {10, 7, 7},  {10, 8, 8},
    };
    for (const Case& c : cases) {
        const placementResult got = withGuidedPlacement({c.code, c.code == 1 || c.code == 4 ? t : nullptr}, c.guided);
        EXPECT_EQ(got.code, c.want) << c.code << " with " << c.guided;
        // Of the rows ending in 7 or 8, only {4, 7} passes a tower in, so it alone shows the
        // pointer being dropped.
        if (c.want == 7 || c.want == 8) {
            EXPECT_EQ(got.tower, nullptr);
        }
    }
    EXPECT_EQ(placementBlockerLabel(7), "DEPLOYMENT LOCKED");
    EXPECT_EQ(placementBlockerLabel(8), "USE HIGHLIGHTED POSITION");
}

}  // namespace
}  // namespace hw::gameplay::render
