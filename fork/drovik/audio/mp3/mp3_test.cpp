/*
 * Decodes a bundled 48 kHz file through the public entry point, once from a seekable source and
 * once from one that can only be read. The seekable case ties the announced length to the bytes
 * actually delivered; the other expects no length.
 */
#include "fork/drovik/audio/mp3/mp3.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace drovik::audio::mp3 {
namespace {

std::vector<std::byte> fixture() {
    std::ifstream in(std::string(MP3_TESTDATA) + "/joint48.mp3", std::ios::binary);
    std::vector<char> c((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::byte> b(c.size());
    std::memcpy(b.data(), c.data(), c.size());
    return b;
}

// Derives from Reader alone, so the decoder's run-time check for a Seeker fails.
struct plain : tamsel::Reader {
    explicit plain(std::vector<std::byte> d) : data(std::move(d)), r(data) {}
    tamsel::ReadResult Read(std::span<std::byte> p) override { return r.Read(p); }
    // Declared before r because members are built in declaration order and r is constructed from
    // data.
    std::vector<std::byte> data;
    tamsel::mux::BytesReader r;
};


TEST(MP3Stream, LengthRateAndEnd) {
    auto s = DecodeWithoutResampling(std::make_shared<tamsel::mux::OwnedBytesReader>(fixture()));
    ASSERT_TRUE(s) << s.error().Message();
    EXPECT_EQ((*s)->SampleRate(), 48000);
    // An MPEG-1 Layer III frame holds 1152 samples per channel, which is 4608 bytes of 16-bit
    // stereo.
    EXPECT_EQ((*s)->Length() % 4608, 0);
    std::vector<std::byte> b(100000);
    int64_t total = 0;
    for (;;) {
        auto r = (*s)->Read(b);
        total += static_cast<int64_t>(r.N);
        if (r.Err) {
            EXPECT_TRUE(r.IsEOF());
            break;
        }
    }
    EXPECT_EQ(total, (*s)->Length());
    // The target, 13832, lies two PCM frames into the fourth MP3 frame, so the seek need not land
    // on a frame boundary.
    EXPECT_EQ(*(*s)->Seek(4608 * 3 + 8, tamsel::mux::SeekStart), 4608 * 3 + 8);
}

TEST(MP3Stream, UnseekableSourceHasNoLength) {
    auto s = DecodeWithoutResampling(std::make_shared<plain>(fixture()));
    ASSERT_TRUE(s);
    EXPECT_EQ((*s)->Length(), -1);
    auto e = DecodeWithoutResampling(std::make_shared<plain>(std::vector<std::byte>{}));
    ASSERT_FALSE(e);
    EXPECT_TRUE(e.error().Is(tamsel::mux::ErrEOF()));
}

}  // namespace
}  // namespace drovik::audio::mp3
