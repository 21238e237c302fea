/*
 * Pins the level choice and level sizes with fixed numbers, including their edges: an extreme
 * reduction stops at level 6, a zero-length source gives level 0, and a one-pixel side shrinks to
 * 0 at level 1.
 */
#include <gtest/gtest.h>

#include "fork/drovik/internal/mipmap/mipmap.hpp"

namespace drovik::mipmap {
namespace {

TEST(Mipmap, LevelFromDistance) {
    struct Case { const char* name; float srcLen, dstLen; int want; };
    const Case cases[] = {
        {"64 to 32", 64, 32, 0}, {"64 to 16", 64, 16, 1}, {"64 to 8", 64, 8, 2},
        {"64 to 1", 64, 1, 5},   {"4096 to 1", 4096, 1, 6}, {"3 to 0.3", 3, 0.3f, 1},
        {"zero source", 0, 5, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mipmapLevelFromDistance(0, 0, c.dstLen, 0, 0, 0, c.srcLen, 0), c.want);
    }
}

TEST(Mipmap, SizeForLevel) {
    EXPECT_EQ(sizeForLevel(100, 0), 100);
    EXPECT_EQ(sizeForLevel(100, 2), 25);
    EXPECT_EQ(sizeForLevel(1, 1), 0);
}

}  // namespace
}  // namespace drovik::mipmap
