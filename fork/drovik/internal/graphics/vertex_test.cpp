#include <gtest/gtest.h>

#include "fork/drovik/internal/graphics/managedbytes.hpp"
#include "fork/drovik/internal/graphics/vertex.hpp"

namespace drovik::graphics {
namespace {

TEST(Vertex, AdjustDestinationPixel) {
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
    EXPECT_EQ(v[12], 16);
    EXPECT_EQ(v[25], 8);
    EXPECT_EQ(v[38], 32);  // source x of vertex 3
    EXPECT_EQ(v[39], 16);
}

TEST(BytesPool, LendsAndEvicts) {
    bytesPool p;
    p.put(std::vector<std::uint8_t>(64));
    p.put(std::vector<std::uint8_t>(256));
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
    m.Release();
    EXPECT_EQ(theBytesPool().idleLengths(), (std::vector<size_t>{10}));
    { auto n = NewManagedBytes(10, [](std::span<std::uint8_t>) {}); }  // returned on destruction
    EXPECT_EQ(theBytesPool().idleLengths().size(), 1u);
    TrimManagedBytesPool();
}

}  // namespace
}  // namespace drovik::graphics
