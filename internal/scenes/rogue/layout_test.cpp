#include <gtest/gtest.h>

#include "internal/scenes/rogue/layout.hpp"

namespace hw::roguescene {
namespace {

TEST(RogueLayout, CardRowFitsTheSafeWidth) {
    struct row {
        int64_t n;
        double w, gap, left, safe;
        double wantW, wantGap, wantX;
    };
    const row rows[] = {
        {4, 240, 20, 0, 1920, 240, 20, 450},                              // fits: kept and centred
        {5, 400, 20, 0, 1920, 400 * 1880.0 / 2080, 20 * 1880.0 / 2080, 20},  // shrunk to the margins
        {3, 240, 20, 30, 0, 0, 0, 30},                                     // no room: nothing, at the inset
        {0, 240, 20, 0, 1920, 240, 20, 840},                               // none counts as one
        {2, 280, 16, 100, 1720, 280, 16, 100 + (1720 - 576) / 2.0},        // an inset shifts the row
    };
    for (const row& r : rows) {
        const cardRow c = scaledCardRow(r.n, r.w, r.gap, 20, r.left, r.safe);
        EXPECT_DOUBLE_EQ(c.cardWidth, r.wantW) << r.n << " " << r.w;
        EXPECT_DOUBLE_EQ(c.gap, r.wantGap) << r.n << " " << r.w;
        EXPECT_NEAR(c.x, r.wantX, 1e-9) << r.n << " " << r.w;
    }
}

}  // namespace
}  // namespace hw::roguescene
