/*
 * Checks the header's derived values on known words, then the search through Read on short byte
 * strings. Each search case gets its own source starting at position 0, and expects either the
 * header's offset or an exact error message.
 */
#include "fork/mp3/internal/frameheader/frameheader.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace mp3::frameheader {
namespace {

class memSource : public FullReader {
public:
    explicit memSource(std::vector<uint8_t> d) : data(std::move(d)) {}
    consts::IOResult ReadFull(std::span<uint8_t> p) override {
        // What is left bounds the copy, so a request beyond the data gives a partial count with
        // EOF, the case that the search's two unexpected EOF messages depend on.
        size_t n = std::min(p.size(), data.size() - pos);
        if (n > 0) std::memcpy(p.data(), data.data() + pos, n);
        pos += n;
        if (n < p.size()) return {n, hw::Error(consts::ErrEOF())};
        return {n, std::nullopt};
    }
    std::vector<uint8_t> data;
    size_t pos = 0;
};

TEST(FrameHeader, SizesAndFields) {
    struct Case {
        const char* name;
        uint32_t word;
        int rate, size, sideInfo, bytesPerFrame;
    };
    // The padded 24 kHz row is 72 × 64000 / 24000 + 1 = 193. The mono row halves neither the frame
    // size nor the PCM bytes, which stay at 2304; its side info alone shrinks, to 9.
    const Case cases[] = {
        {"MPEG-1 48 kHz 128 kbit/s joint stereo", 0xfffb9464, 48000, 384, 32, 4608},
        {"MPEG-1 44.1 kHz 128 kbit/s padded", 0xfffb9240, 44100, 418, 32, 4608},
        {"MPEG-2 24 kHz 64 kbit/s padded", 0xfff38600, 24000, 193, 17, 2304},
        {"MPEG-2 24 kHz mono", 0xfff384c0, 24000, 192, 9, 2304},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FrameHeader h(c.word);
        // Must hold first: it rules out frequency index 3, for which the rate dereferenced next
        // would be an error.
        ASSERT_TRUE(h.IsValid());
        EXPECT_EQ(*h.SamplingFrequencyValue(), c.rate);
        EXPECT_EQ(h.FrameSize(), c.size);
        EXPECT_EQ(h.SideInfoSize(), c.sideInfo);
        EXPECT_EQ(h.BytesPerFrame(), c.bytesPerFrame);
    }
}

TEST(FrameHeader, SearchAndItsErrors) {
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
        const char* wantErr;  // nullptr: found
        int64_t wantPos;
    };
    // For {1, 2, 3, 4, 5, 6} the first four bytes fill the word, 5 and 6 are shifted in, and the
    // data then ends in the search, hence (2) and not (1). In the last row 0x66 ends in the bits
    // 10, so the search moves on four bytes to the next header.
    const Case cases[] = {
        {"empty", {}, "EOF", 0},
        {"too short", {0xff, 0xfb}, "mp3: unexpected EOF at readHeader (1)", 0},
        {"no header", {1, 2, 3, 4, 5, 6}, "mp3: unexpected EOF at readHeader (2)", 0},
        {"after junk", {0, 0xff, 0xfb, 0x94, 0x64}, nullptr, 1},
        {"free format", {0xff, 0xfb, 0x04, 0x64},
         "mp3: free bitrate format is not supported. Header word is 0xfffb0464 at position 0", 0},
        {"emphasis 2 is skipped", {0xff, 0xfb, 0x94, 0x66, 0xff, 0xfb, 0x94, 0x64}, nullptr, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        memSource s(c.data);
        auto r = Read(s, 0);
        // wantPos is compared for found headers only; in the error rows it has no effect.
        if (c.wantErr == nullptr) {
            ASSERT_TRUE(r) << r.error().Message();
            EXPECT_EQ(r->Position, c.wantPos);
        } else {
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error().Message(), c.wantErr);
        }
    }
}

}  // namespace
}  // namespace mp3::frameheader
