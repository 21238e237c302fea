/*
 * Checks the seed source with scripted, failing and operating-system draws.
 */
#include "internal/versus/lockstep/seeds.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace hw::versus {
namespace {

TEST(VersusSeedSourceTest, SkipsZeroAndRepeats) {
    std::vector<uint64_t> script{0, 5, 5, 7, 9};
    size_t at = 0;
    VersusSeedSource src([&](std::span<uint8_t> out) -> Result<void> {
        // Past the end of the script the draw gives 0 each time, which uses up the 16 tries of the
        // third call.
        const uint64_t v = at < script.size() ? script[at++] : 0;
        for (size_t i = 0; i < out.size(); ++i) out[i] = uint8_t(v >> (8 * i));
        return Ok();
    });
    src.Reserve(7);
    EXPECT_EQ(*src.Next(), 5u);
    // The first call skips 0 and returns 5; this one skips the repeated 5 and the reserved 7.
    EXPECT_EQ(*src.Next(), 9u);
    EXPECT_FALSE(src.Next()) << "a source stuck at 0 fails instead of looping";
}

TEST(VersusSeedSourceTest, SourceFailureAndOSSource) {
    VersusSeedSource broken([](std::span<uint8_t>) -> Result<void> { return Fail(Error("no entropy")); });
    EXPECT_EQ(broken.Next().error().Message(), "no entropy");
    VersusSeedSource os;
    auto a = os.Next(), b = os.Next();
    ASSERT_TRUE(a);
    ASSERT_TRUE(b);
    EXPECT_NE(*a, 0u);
    EXPECT_NE(*a, *b);
}

}  // namespace
}  // namespace hw::versus
