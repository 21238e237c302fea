/*
 * Runs whole frames through Read and Decode from an in-memory source. One test feeds headers that
 * must be refused and checks how many bytes were taken by then; the other decodes a silent frame
 * and then meets a truncated one. Both build their input with frameOf and track consumption
 * through memSource's pos.
 */
#include "fork/mp3/internal/frame/frame.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace mp3::frame {
namespace {

class memSource : public consts::FullReader {
public:
    explicit memSource(std::vector<uint8_t> d) : data(std::move(d)) {}
    consts::IOResult ReadFull(std::span<uint8_t> p) override {
        // pos never passes the end, so the unsigned subtraction cannot wrap; a short read still
        // delivers its bytes along with EOF.
        size_t n = std::min(p.size(), data.size() - pos);
        if (n > 0) std::memcpy(p.data(), data.data() + pos, n);
        pos += n;
        if (n < p.size()) return {n, hw::Error(consts::ErrEOF())};
        return {n, std::nullopt};
    }
    std::vector<uint8_t> data;
    size_t pos = 0;
};

// A frame of the given header word with a zero body of the frame's size.
std::vector<uint8_t> frameOf(uint32_t word, size_t body) {
    std::vector<uint8_t> f = {static_cast<uint8_t>(word >> 24), static_cast<uint8_t>(word >> 16),
                              static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word)};
    f.resize(4 + body, 0);
    return f;
}

TEST(Frame, RefusedStreamsAfterTheirCRCWord) {
    struct Case {
        const char* name;
        uint32_t word;
        const char* err;
        size_t consumed;  // header plus CRC word
    };
    // Bit 16 clear means a CRC follows: 0xfffe has it clear, so 4 + 2 = 6 bytes go, while 0xfffd
    // has it set and stops at 4.
    const Case cases[] = {
        {"MPEG-2.5 with CRC", 0xffe29464, "mp3: MPEG version 2.5 is not supported", 6},
        {"Layer II", 0xfffd9464, "mp3: only layer3 (want 1; got 2) is supported", 4},
        {"Layer I with CRC", 0xfffe9464, "mp3: only layer3 (want 1; got 3) is supported", 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        memSource s(frameOf(c.word, 400));
        std::unique_ptr<Frame> f;
        auto r = Read(s, 0, f);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().Message(), c.err);
        EXPECT_EQ(s.pos, c.consumed);
    }
}

TEST(Frame, SilentFramesDecodeToSilenceAndEndsAreUnexpected) {
    // Two zero-body MPEG-1 48 kHz 128 kbit/s frames, the second cut short.
    auto data = frameOf(0xfffb9464, 380);
    // 104 bytes in all: after 4 of header and 32 of side info, 68 remain for main data, so the
    // failure comes there and not in the header.
    auto second = frameOf(0xfffb9464, 100);
    data.insert(data.end(), second.begin(), second.end());
    memSource s(data);
    std::unique_ptr<Frame> f;
    auto r = Read(s, 0, f);
    ASSERT_TRUE(r) << r.error().Message();
    EXPECT_EQ(*r, 0);
    auto pcm = f->Decode();
    // 1152 samples × 2 channels × 2 bytes.
    ASSERT_EQ(pcm.size(), 4608u);
    for (uint8_t b : pcm) ASSERT_EQ(b, 0);
    auto cut = Read(s, 384, f);
    ASSERT_FALSE(cut);
    EXPECT_TRUE(cut.error().Is(consts::ErrUnexpectedEOF()));
    EXPECT_EQ(cut.error().Message(), "mp3: unexpected EOF at maindata.Read (2)");
}

}  // namespace
}  // namespace mp3::frame
