/*
 * Runs the Vorbis decoder on small bundled files and checks its output as 16-bit samples. The
 * tests cover mono widened to stereo, a seek to an offset that is not frame-aligned, rejected
 * inputs, and the rounding and clamping of the float conversion.
 */
#include "fork/drovik/audio/vorbis/vorbis.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace drovik::audio::vorbis {
namespace {

struct fileBytes : tamsel::ReadSeeker {
    explicit fileBytes(const std::string& name) {
        std::ifstream in(std::string(VORBIS_TESTDATA) + "/" + name, std::ios::binary);
        std::vector<char> c((std::istreambuf_iterator<char>(in)), {});
        data.resize(c.size());
        std::memcpy(data.data(), c.data(), c.size());
        r = std::make_unique<tamsel::mux::BytesReader>(data);
    }
    tamsel::ReadResult Read(std::span<std::byte> p) override { return r->Read(p); }
    hw::Result<int64_t> Seek(int64_t o, int w) override { return r->Seek(o, w); }
    std::vector<std::byte> data;
    std::unique_ptr<tamsel::mux::BytesReader> r;
};

// Joins the low and high byte of sample i; the final cast restores the sign.
int16_t at(const std::vector<std::byte>& b, size_t i) {
    return static_cast<int16_t>(static_cast<uint16_t>(b[2 * i]) | static_cast<uint16_t>(static_cast<uint16_t>(b[2 * i + 1]) << 8));
}

TEST(Vorbis, MonoIsDeliveredInBothChannels) {
    auto s = DecodeWithoutResampling(std::make_shared<fileBytes>("mono.ogg"));
    ASSERT_TRUE(s) << s.error().Message();
    // 48000 mono frames at 4 output bytes each make 192000, one second at this rate.
    EXPECT_EQ((*s)->Length(), 192000);
    EXPECT_EQ((*s)->SampleRate(), 48000);
    std::vector<std::byte> all, buf(10000);
    for (;;) {
        auto r = (*s)->Read(buf);
        // Bytes are appended before the error is examined, so data arriving together with the end
        // would still count.
        all.insert(all.end(), buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(r.N));
        if (r.Err) break;
    }
    ASSERT_EQ(all.size(), 192000u);
    bool loud = false;
    // Each 4-byte frame holds two samples, at indexes 2f and 2f + 1, which must match.
    for (size_t f = 0; f < all.size() / 4; f++) {
        ASSERT_EQ(at(all, 2 * f), at(all, 2 * f + 1));
        // Silence would also pass the equality check, so at least one sample has to be loud.
        loud = loud || std::abs(at(all, 2 * f)) > 10000;
    }
    EXPECT_TRUE(loud);
}

TEST(Vorbis, SeekToAByteInsideAFrame) {
    auto s = DecodeWithoutResampling(std::make_shared<fileBytes>("stereo.ogg"));
    ASSERT_TRUE(s);
    std::vector<std::byte> head(64);
    ASSERT_EQ((*s)->Read(head).N, 64u);
    // Byte 10 lies inside frame 2, which covers bytes 8 to 11. The call returns 10, but reading
    // resumes at byte 8.
    ASSERT_EQ(*(*s)->Seek(10, tamsel::mux::SeekStart), 10);
    std::vector<std::byte> b(8);
    ASSERT_EQ((*s)->Read(b).N, 8u);
    // Frame 2 starts at byte 8.
    EXPECT_EQ(std::vector<std::byte>(head.begin() + 8, head.begin() + 16), b);
}

TEST(Vorbis, Errors) {
    auto three = DecodeWithoutResampling(std::make_shared<fileBytes>("three.ogg"));
    ASSERT_FALSE(three);
    EXPECT_EQ(three.error().Message(), "vorbis: number of channels must be 1 or 2 but was 3");
    auto junk = std::make_shared<fileBytes>("three.ogg");
    // Overwriting every byte removes the Ogg structure, so opening has to fail.
    for (auto& b : junk->data) b = std::byte{0x55};
    EXPECT_FALSE(DecodeWithoutResampling(junk));
}

TEST(Vorbis, FloatToInt16) {
    EXPECT_EQ(floatToInt16(1.0f), 32767);
    EXPECT_EQ(floatToInt16(-1.0f), -32767);
    // 0.5 scales to 16383.5, and the fraction is cut off rather than rounded.
    EXPECT_EQ(floatToInt16(0.5f), 16383);
    // 3.0 is far above full scale and is held at the largest sample.
    EXPECT_EQ(floatToInt16(3.0f), 32767);
}

}  // namespace
}  // namespace drovik::audio::vorbis
