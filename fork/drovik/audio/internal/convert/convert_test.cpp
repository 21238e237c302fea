/*
 * Checks both converters against in-memory sources with hand-computed bytes. The cases cover
 * partial buffers, the end of the stream, seeking in output offsets and a source that can't seek.
 */
#include "fork/drovik/audio/internal/convert/convert.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace drovik::audio::convert {
namespace {

// Takes ints so that the tables can use values up to 255 without a cast on each one.
std::vector<std::byte> bytes(std::initializer_list<int> v) {
    std::vector<std::byte> b;
    for (int x : v) b.push_back(static_cast<std::byte>(x));
    return b;
}

TEST(Float32BytesReader, ConvertsWhatFits) {
    auto data = bytes({0x00, 0x40, 0x00, 0x80, 0xff, 0x7f});  // 16384, -32768, 32767
    auto r = NewFloat32BytesReaderFromInt16BytesReader(std::make_shared<tamsel::mux::BytesReader>(data));
    // Ten bytes isn't a multiple of 4: the last two have no room for a float and must stay out of
    // the count.
    std::vector<std::byte> out(10);
    auto res = r->Read(out);  // room for two floats: reads 4 bytes of 16-bit data
    ASSERT_TRUE(res.Ok());
    ASSERT_EQ(res.N, 8u);
    float f[2];
    std::memcpy(f, out.data(), 8);
    EXPECT_EQ(f[0], 0.5f);
    EXPECT_EQ(f[1], -1.0f);
    res = r->Read(out);
    // One sample is left, so one float of 4 bytes comes back although there is room for two.
    EXPECT_EQ(res.N, 4u);
    std::memcpy(f, out.data(), 4);
    // 32767/32768, which a float holds exactly, so an exact comparison works.
    EXPECT_EQ(f[0], 0.999969482421875f);
    EXPECT_TRUE(r->Read(out).IsEOF());
    // The seek comes after the end was reached, so it also checks that reading goes on again.
    // Output offset 4 is the second sample, -32768.
    ASSERT_EQ(*r->Seek(4, tamsel::mux::SeekStart), 4);  // 16-bit offset 2
    res = r->Read(out);
    std::memcpy(f, out.data(), 4);
    EXPECT_EQ(f[0], -1.0f);
}

// Derives from Reader alone, so the converter's cast to Seeker gives null.
class plainReader : public tamsel::Reader {
public:
    ReadResult Read(std::span<std::byte>) override { return tamsel::mux::ReadEOF(0); }
};

TEST(Float32BytesReader, SeekNeedsSeekableSource) {
    auto r = NewFloat32BytesReaderFromInt16BytesReader(std::make_shared<plainReader>());
    auto s = r->Seek(0, tamsel::mux::SeekStart);
    ASSERT_FALSE(s);
    EXPECT_TRUE(s.error().Is(tamsel::mux::ErrUnsupported()));
    // rfind with position 0 can match only at the start, which makes this a prefix check.
    EXPECT_EQ(s.error().Message().rfind("float32: ", 0), 0u);
}

TEST(StereoI16ReadSeeker, WidensToStereo16) {
    struct Case {
        const char* name;
        bool mono;
        tamsel::Format f;
        std::vector<std::byte> in;
        size_t outLen;
        std::vector<std::byte> want;
    };
    const Case cases[] = {
        {"8-bit mono", true, tamsel::FormatUint8, bytes({0, 128, 255, 1}), 16,
         bytes({0x00, 0x80, 0x00, 0x80, 0x80, 0x00, 0x80, 0x00, 0xff, 0x7f, 0xff, 0x7f, 0x01, 0x81, 0x01, 0x81})},
        {"16-bit mono", true, tamsel::FormatInt16, bytes({1, 2, 3, 4}), 8, bytes({1, 2, 1, 2, 3, 4, 3, 4})},
        {"8-bit stereo", false, tamsel::FormatUint8, bytes({0, 255}), 4, bytes({0x00, 0x80, 0xff, 0x7f})},
        {"16-bit stereo", false, tamsel::FormatInt16, bytes({1, 2, 3, 4}), 4, bytes({1, 2, 3, 4})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = NewStereoI16ReadSeeker(std::make_shared<tamsel::mux::BytesReader>(c.in), c.mono, c.f);
        // The buffer is exactly as long as the expected output, so the comparison below covers
        // every byte in it.
        std::vector<std::byte> out(c.outLen);
        auto res = s->Read(out);
        ASSERT_EQ(res.N, c.want.size());
        EXPECT_EQ(out, c.want);
    }
}

TEST(StereoI16ReadSeeker, SeeksInOutputBytes) {
    std::vector<std::byte> src(3000);
    auto inner = std::make_shared<tamsel::mux::BytesReader>(src);
    auto s = NewStereoI16ReadSeeker(inner, true, tamsel::FormatInt16);
    // 4000 output bytes are 1000 stereo frames, which are 1000 mono samples of 2 bytes, so the
    // source should stand at 2000.
    ASSERT_EQ(*s->Seek(4000, tamsel::mux::SeekStart), 4000);
    // Seeking by 0 from the current position reads the source's offset without moving it.
    EXPECT_EQ(*inner->Seek(0, tamsel::mux::SeekCurrent), 2000);
}

}  // namespace
}  // namespace drovik::audio::convert
