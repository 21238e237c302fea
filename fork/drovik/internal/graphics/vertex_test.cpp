/*
 * Checks the rounding of destination coordinates, the layout of quad vertices and the lending of
 * byte buffers against hand-worked values. The rounding tests build on each other: a small table
 * pins down adjustDestinationPixel, which then serves as the reference for the corners that
 * QuadVerticesFromSrcAndMatrix writes. The managed bytes test works on a pool shared by the
 * process, so it trims that pool before and after.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "fork/drovik/internal/graphics/managedbytes.hpp"
#include "fork/drovik/internal/graphics/vertex.hpp"

namespace drovik::graphics {
namespace {

TEST(Vertex, AdjustDestinationPixel) {
    // The fraction picks the step: below 3/16 gives 0, below 8/16 gives 5/16, below 13/16 gives
    // 11/16, the rest the next whole number. -0.5 is -1 plus 8/16, so it becomes -1 + 11/16 =
    // -0.3125; an edge belongs to the step above it.
    const std::pair<float, float> cases[] = {{10.1f, 10},     {10.3f, 10.3125f}, {10.6f, 10.6875f}, {10.9f, 11},
                                             {3.0f, 3},       {-0.5f, -0.3125f}, {-2.0f, -2}};
    for (auto [in, want] : cases) EXPECT_EQ(adjustDestinationPixel(in), want) << in;
}

TEST(Vertex, InternalImageSize) {
    const std::pair<int, int> cases[] = {{1, 16}, {15, 16}, {16, 16}, {17, 32}, {1024, 1024}, {1025, 2048}};
    for (auto [in, want] : cases) EXPECT_EQ(InternalImageSize(in), want) << in;
    EXPECT_DEATH(InternalImageSize(0), "graphics: x must be positive");
}

TEST(Vertex, Quads) {
    std::array<float, 48> v{};
    QuadVerticesFromSrcAndMatrix(v, 0, 0, 32, 16, 0.5f, 0, 0, 0.5f, 0, 0, 1, 1, 1, 1);
    // A vertex takes twelve floats, so 12 is vertex 1's destination x (32 * 0.5) and 25 is vertex
    // 2's destination y (16 * 0.5).
    EXPECT_EQ(v[12], 16);
    EXPECT_EQ(v[25], 8);
    EXPECT_EQ(v[38], 32);  // source x of vertex 3
    EXPECT_EQ(v[39], 16);
}

// Every corner of a quad lands where the one-value rounding puts it, bit for
// bit, on either side of each step edge, negative, and past the range the
// four-at-once rounding takes.
TEST(Vertex, QuadCornersRoundLikeOneValue) {
    std::vector<float> xs;
    for (int i = -4096; i <= 4096; ++i) xs.push_back(float(i) / 64);
    for (float edge : {3.0f / 16, 8.0f / 16, 13.0f / 16})
        for (float whole : {0.0f, 7.0f, -7.0f}) {
            const float e = whole + edge;
            xs.insert(xs.end(), {e, std::nextafter(e, -1e9f), std::nextafter(e, 1e9f)});
        }
    // From 2^23 = 8388608 on a float has no fraction, and 3e9 does not fit a 32-bit int. -0.0 is
    // why the comparison is on bits: == would accept +0.
    xs.insert(xs.end(), {-0.0f, 8388607.5f, 8388608.0f, -8388608.0f, 3e9f, -3e9f});
    auto bits = [](float f) {
        std::uint32_t b;
        std::memcpy(&b, &f, 4);
        return b;
    };
    std::array<float, 48> v{};
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
        const float x = xs[i], y = xs[i + 1];
        // Scale 1 and a shear put four different values on each axis.
        QuadVerticesFromSrcAndMatrix(v, 2, 3, 6, 8, 1, 0.25f, 0.5f, 1, x, y, 0.1f, 0.2f, 0.3f, 0.4f);
        const float w = 4, h = 5, ax = 1 * w, by = 0.25f * h, cx = 0.5f * w, dy = 1 * h;
        // The last corner adds the two products before the offset. Another order can round
        // differently and miss by a bit.
        const float wantX[4] = {x, ax + x, by + x, x + (ax + by)}, wantY[4] = {y, cx + y, dy + y, y + (cx + dy)};
        const float src[4][2] = {{2, 3}, {6, 3}, {2, 8}, {6, 8}};
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(bits(v[12 * k]), bits(adjustDestinationPixel(wantX[k]))) << x << " corner " << k;
            EXPECT_EQ(bits(v[12 * k + 1]), bits(adjustDestinationPixel(wantY[k]))) << y << " corner " << k;
            EXPECT_EQ(v[12 * k + 2], src[k][0]);
            EXPECT_EQ(v[12 * k + 3], src[k][1]);
            EXPECT_EQ(v[12 * k + 4], 0.1f);
            EXPECT_EQ(v[12 * k + 7], 0.4f);
        }
    }
}

TEST(BytesPool, LendsAndEvicts) {
    bytesPool p;
    p.put(std::vector<std::uint8_t>(64));
    p.put(std::vector<std::uint8_t>(256));
    // 64 is too short, so the 256 buffer is lent and cut to 100 with its capacity kept.
    auto b = p.get(100);
    EXPECT_EQ(b.size(), 100u);
    EXPECT_GE(b.capacity(), 256u);
    EXPECT_EQ(p.idleLengths(), (std::vector<size_t>{64}));
    for (int i = 0; i < 31; ++i) p.put(std::vector<std::uint8_t>(i + 1));
    EXPECT_EQ(p.idleLengths().size(), 31u);
    EXPECT_EQ(p.idleLengths().front(), 1u);  // the oldest (64) went
    p.trimMemory();
    EXPECT_TRUE(p.idleLengths().empty());
}

TEST(ManagedBytes, ReleaseReturnsOnce) {
    TrimManagedBytesPool();
    auto m = NewManagedBytes(10, [](std::span<std::uint8_t> b) { b[0] = 1; });
    m.Release();
    // A second return would leave two idle lengths of 10 instead of one.
    m.Release();
    EXPECT_EQ(theBytesPool().idleLengths(), (std::vector<size_t>{10}));
    { auto n = NewManagedBytes(10, [](std::span<std::uint8_t>) {}); }  // returned on destruction
    EXPECT_EQ(theBytesPool().idleLengths().size(), 1u);
    TrimManagedBytesPool();
}

}  // namespace
}  // namespace drovik::graphics
