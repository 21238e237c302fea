#include <gtest/gtest.h>

#include <algorithm>

#include "internal/data/random_source.hpp"

namespace hw::data {
namespace {

TEST(TapeSource, DerivesDrawsFromRawWords) {
    const int64_t top = (int64_t(1) << 62) + 12345;  // a 63-bit word with its top bit set
    TapeSource t({top, 7, int64_t(1) << 62, 0});
    EXPECT_EQ(t.Intn(4), int64_t(top >> 32) & 3);  // power of two: the low bits of the 31-bit draw
    EXPECT_EQ(t.Intn(10), 0);                      // 7 >> 32 = 0
    EXPECT_DOUBLE_EQ(t.Float64(), 0.5);
    EXPECT_DOUBLE_EQ(t.Float64(), 0.0);
    EXPECT_EQ(t.Draws(), 4);
    EXPECT_EQ(t.Intn(4), int64_t(top >> 32) & 3);  // read again from the start
    EXPECT_EQ(t.Draws(), 5);
    TapeSource empty({});
    EXPECT_EQ(empty.Intn(5), 0);
}

TEST(Perm, BuildsUpwardsWithOneDrawPerPosition) {
    TapeSource t({0, 0, 0, 0, 0});
    // j = 0 every time, so each new index moves to the front.
    auto p = Perm(t, 5);
    EXPECT_EQ(p, (std::vector<int64_t>{4, 0, 1, 2, 3}));
    EXPECT_EQ(t.Draws(), 5);
    EXPECT_TRUE(Perm(t, 0).empty());
    auto q = Perm(t, 6);
    std::sort(q.begin(), q.end());
    EXPECT_EQ(q, (std::vector<int64_t>{0, 1, 2, 3, 4, 5}));
}

}  // namespace
}  // namespace hw::data
