#include "fork/drovik/internal/graphicsdriver/directx/graphics12.hpp"

#include <gtest/gtest.h>

#include <numeric>

namespace drovik::directx {
namespace {

TEST(Graphics12Layout, DescriptorsAndConstantBuffers) {
    EXPECT_EQ(shaderDescriptorCount12, 320);
    EXPECT_EQ(drawDescriptorIndex(0, 0), 0);
    EXPECT_EQ(drawDescriptorIndex(1, 2), 170);  // the third draw of frame index 1: 170 to 174
    EXPECT_EQ(drawDescriptorIndex(1, 31) + descriptorsPerDraw12, shaderDescriptorCount12);
    EXPECT_EQ(constantBufferBytes12(0), 0u);
    EXPECT_EQ(constantBufferBytes12(10), 256u);
    EXPECT_EQ(constantBufferBytes12(64), 256u);
    EXPECT_EQ(constantBufferBytes12(65), 512u);
    // Upload buffers: 10 vertices (480 bytes) and then 100 (4,800 bytes).
    EXPECT_EQ(bufferSize(480), 512u);
    EXPECT_EQ(bufferSize(4800), 8192u);
}

TEST(Graphics12SlotList, ReusesEntriesPastTheLength) {
    slotList<int> l;
    l.next() = 1;
    l.next() = 2;
    EXPECT_EQ(l.size(), 2u);
    EXPECT_EQ(l.back(), 2);
    l.reset();
    EXPECT_EQ(l.size(), 0u);
    EXPECT_EQ(l.next(), 1) << "the slot keeps its buffer for reuse";
    EXPECT_EQ(l.used().size(), 1u);
    EXPECT_EQ(l.all().size(), 2u);
    EXPECT_EQ(l.next(), 2);
    EXPECT_EQ(l.next(), 0) << "past the capacity an empty slot is added";
}

TEST(Graphics12State, TransitionsOnlyWhenTheStateChanges) {
    trackedState s(statePresent);
    EXPECT_EQ(s.transite(0, stateRenderTarget), (stateTransition{statePresent, stateRenderTarget}));
    EXPECT_FALSE(s.transite(0, stateRenderTarget)) << "a second transition to the tracked state records nothing";
    // The screen's other buffer keeps its own state.
    EXPECT_EQ(s.state(1), statePresent);
    EXPECT_EQ(s.transite(1, stateRenderTarget), (stateTransition{statePresent, stateRenderTarget}));
}

TEST(Graphics12Staging, UnionFootprintRowsAndBoxes) {
    // Rectangles (0,0)-(4,4) and (10,10)-(12,11): one 12 x 11 union, rows
    // 256 bytes apart as the footprint of a 12-pixel row.
    std::vector<std::uint8_t> a(4 * 4 * 4), b(2 * 1 * 4);
    std::iota(a.begin(), a.end(), 1);
    b = {201, 202, 203, 204, 205, 206, 207, 208};
    const gd::PixelsArgs args[] = {{a, Rectangle::Rect(0, 0, 4, 4)}, {b, Rectangle::Rect(10, 10, 12, 11)}};
    const Rectangle u = regionsUnion(args);
    EXPECT_EQ(u, Rectangle::Rect(0, 0, 12, 11));
    const std::size_t pitch = 256, total = pitch * 10 + 12 * 4;
    std::vector<std::uint8_t> staging(total);
    copyPixelsToStaging(args, u, pitch, total, staging.data());
    EXPECT_EQ(staging[0], 1);
    EXPECT_EQ(staging[pitch * 3 + 15], 64);  // last byte of the first rectangle
    EXPECT_EQ(staging[pitch * 10 + 40], 201);
    EXPECT_EQ(staging[total - 1], 208);
    EXPECT_EQ(boxInUnion(args[1].Region, u), (copyBox{10, 10, 0, 12, 11, 1}));

    // Rows past the footprint's total are cut, not written beyond it.
    std::vector<std::uint8_t> small(pitch * 2 + 8, 0);
    copyPixelsToStaging(std::span(args, 1), u, pitch, small.size(), small.data());
    EXPECT_EQ(small[pitch * 2 + 7], 40);
}

}  // namespace
}  // namespace drovik::directx
