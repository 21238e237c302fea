#include "fork/mp3/internal/bits/bits.hpp"

#include <gtest/gtest.h>

namespace mp3::bits {
namespace {

TEST(Bits, ReadsMostSignificantFirstAndStopsAtTheEnd) {
    const uint8_t data[] = {0b10110011, 0b01011100, 0xff};
    Bits b;
    b.Reset(data);
    EXPECT_EQ(b.Bit(), 1);
    EXPECT_EQ(b.Bits_(3), 0b011u);
    EXPECT_EQ(b.Bits_(8), 0b00110101u);  // crosses a byte
    EXPECT_EQ(b.BitPos(), 12);
    EXPECT_EQ(b.Bits_(12), 0b110011111111u);
    EXPECT_EQ(b.BitPos(), 24);
    EXPECT_EQ(b.Bits_(5), 0u);
    EXPECT_EQ(b.Bit(), 0);
    EXPECT_EQ(b.BitPos(), 24);  // past the end: no move
    b.SetPos(20);
    EXPECT_EQ(b.Bits_(8), 0xf0u);  // zeros beyond the last byte
    EXPECT_EQ(b.Tail(2)[0], 0b01011100);
}

}  // namespace
}  // namespace mp3::bits
