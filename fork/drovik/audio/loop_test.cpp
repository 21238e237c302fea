/*
 * Checks the looping stream over small in-memory sources whose samples encode their own frame
 * number, so a sample read back tells which source frame it came from. The tests cover the jump
 * from loop end to loop start, the cross-fade with audio that follows the loop, and the position
 * rules of seeking. The expected fade values are computed in the test rather than stored.
 */
#include "fork/drovik/audio/loop.hpp"

#include <gtest/gtest.h>

namespace drovik::audio {
namespace {

using tamsel::mux::SeekCurrent;
using tamsel::mux::SeekEnd;
using tamsel::mux::SeekStart;

// 16-bit stereo frames whose samples count up from `from`.
struct frames : tamsel::ReadSeeker {
    frames(int n, int from = 0) : data(static_cast<size_t>(n) * 4) {
        // Two samples are written per frame and i / 2 is the frame index, so left and right carry
        // the same value.
        for (int i = 0; i < n * 2; i++) {
            const auto v = static_cast<uint16_t>(from + i / 2);
            data[2 * i] = static_cast<std::byte>(v & 0xff);
            data[2 * i + 1] = static_cast<std::byte>(v >> 8);
        }
        r = std::make_unique<tamsel::mux::BytesReader>(data);
    }
    tamsel::ReadResult Read(std::span<std::byte> p) override { return r->Read(p); }
    hw::Result<int64_t> Seek(int64_t o, int w) override { return r->Seek(o, w); }
    std::vector<std::byte> data;
    std::unique_ptr<tamsel::mux::BytesReader> r;
};

int16_t sample(const std::vector<std::byte>& b, size_t i) {
    return static_cast<int16_t>(static_cast<uint16_t>(b[2 * i]) | static_cast<uint16_t>(static_cast<uint16_t>(b[2 * i + 1]) << 8));
}

TEST(InfiniteLoop, WholeStreamLoopsWithoutFade) {
    // The source ends exactly where the loop does, so there is no following audio to fade with.
    auto l = NewInfiniteLoop(std::make_shared<frames>(1000), 4002);  // rounded to 4000
    std::vector<std::byte> b(3000);
    // A read stops at the loop end instead of wrapping inside the buffer: 3000 bytes, then the
    // 1000 left of 4000.
    for (size_t want : {3000u, 1000u, 3000u, 1000u}) {
        auto r = l->Read(b);
        ASSERT_TRUE(r.Ok());
        ASSERT_EQ(r.N, want);
    }
    auto r = l->Read(b);
    EXPECT_EQ(sample(b, 0), 0) << "back at the start, nothing blended";
}

TEST(InfiniteLoop, CrossFadesTheSeamWithAudioAfterTheEnd) {
    auto src = std::make_shared<frames>(2000, 1000);  // loop 0..999, after-loop audio follows
    auto l = NewInfiniteLoop(src, 4000);
    std::vector<std::byte> b(4000);
    ASSERT_EQ(l->Read(b).N, 4000u);  // reaches the end: 1,024 bytes captured
    ASSERT_EQ(l->Read(b).N, 4000u);
    const int K = 256;
    for (int k : {0, 1, 128, 255, 256}) {
        SCOPED_TRACE(k);
        // The weight of the after-loop audio falls from 1 to 0 over 256 frames. At k = 128 it is
        // 0.5, so 2128 and 1128 mix to 1628; at k = 256 the plain 1256 is expected.
        const float rate = k < K ? 1.0f - static_cast<float>(k) / K : 0.0f;
        const float after = static_cast<float>(2000 + k), cur = static_cast<float>(1000 + k);
        const auto want = rate == 0 ? static_cast<int16_t>(cur) : static_cast<int16_t>(after * rate + cur * (1 - rate));
        EXPECT_EQ(sample(b, 2 * static_cast<size_t>(k)), want);
        EXPECT_EQ(sample(b, 2 * static_cast<size_t>(k) + 1), want);
    }
    // A seek disarms the fade until the next arrival at the end.
    ASSERT_EQ(*l->Seek(0, SeekStart), 0);
    ASSERT_EQ(l->Read(b).N, 4000u);
    EXPECT_EQ(sample(b, 0), 1000);
}

TEST(InfiniteLoop, SeekRules) {
    auto l = NewInfiniteLoop(std::make_shared<frames>(1000), 4000);
    // Offsets wrap by the loop length: 10000 modulo 4000 is 2000.
    EXPECT_EQ(*l->Seek(10000, SeekStart), 2000);
    EXPECT_EQ(*l->Seek(4, SeekCurrent), 2004);
    auto end = l->Seek(0, SeekEnd);
    ASSERT_FALSE(end);
    EXPECT_EQ(end.error().Message().rfind("audio: ", 0), 0u);
    auto neg = l->Seek(-8, SeekStart);
    ASSERT_FALSE(neg);
    EXPECT_EQ(neg.error().Message(), "audio: position must >= 0");

    auto src = std::make_shared<frames>(10);
    // The source already stands at byte 40, which is not below the loop length of 40. Construction
    // succeeds and the first read reports the error.
    ASSERT_TRUE(src->Seek(40, SeekStart));
    auto late = NewInfiniteLoop(src, 40);
    std::vector<std::byte> b(8);
    auto r = late->Read(b);
    ASSERT_TRUE(r.Failed());
    EXPECT_EQ(r.Err->Message(), "audio: stream position must be less than the specified length");
}

}  // namespace
}  // namespace drovik::audio
