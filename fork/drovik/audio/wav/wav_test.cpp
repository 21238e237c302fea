/*
 * Checks the WAV decoder against files built in memory. Small helpers assemble chunks byte by
 * byte, with fields that can be made wrong on purpose, and the result is opened through either the
 * plain or the song decoder. Two tables cover accepted and refused headers, and further tests read
 * samples back and seek, in order to compare bytes, lengths and exact error texts.
 */
#include "fork/drovik/audio/wav/wav.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace drovik::audio::wav {
namespace {

// Low byte first, as the decoder expects: 65534 is written as fe ff.
void put16(std::string& s, int v) {
    s += static_cast<char>(v & 0xff);
    s += static_cast<char>((v >> 8) & 0xff);
}
void put32(std::string& s, uint32_t v) {
    put16(s, static_cast<int>(v & 0xffff));
    put16(s, static_cast<int>(v >> 16));
}
// The default of declared stands for the real size of the body; another value makes the header
// claim a size the body doesn't have. No pad byte is added, so a caller with an odd body appends
// it.
std::string chunk(const std::string& id, const std::string& body, uint32_t declared = 0xffffffff) {
    std::string s = id;
    put32(s, declared == 0xffffffff ? static_cast<uint32_t>(body.size()) : declared);
    return s + body;
}
// The fields take 16 bytes and a larger size adds zeros behind them. For 44100 Hz, 2 channels and
// 16 bits, the byte rate is 44100 * 32 / 8 = 176400.
std::string fmt(int tag, int channels, int rate, int bits, size_t size = 16) {
    std::string b;
    put16(b, tag);
    put16(b, channels);
    put32(b, static_cast<uint32_t>(rate));
    // Unsigned, so a rate beyond int wraps the byte rate instead of overflowing.
    put32(b, static_cast<uint32_t>(rate) * static_cast<uint32_t>(channels * bits) / 8);
    put16(b, channels * bits / 8);
    put16(b, bits);
    b.resize(size, '\0');
    return chunk("fmt ", b);
}
std::string riff(const std::string& chunks) {
    std::string s = "RIFF";
    // The 4 extra bytes are "WAVE". The decoder doesn't compare this size with the file.
    put32(s, static_cast<uint32_t>(chunks.size() + 4));
    return s + "WAVE" + chunks;
}


hw::Result<std::shared_ptr<Stream>> open(const std::string& file, bool song = false) {
    std::vector<std::byte> b(file.size());
    std::memcpy(b.data(), file.data(), b.size());
    // The reader owns its bytes, so the stream stays usable after file is gone.
    auto src = std::make_shared<tamsel::mux::OwnedBytesReader>(std::move(b));
    return song ? DecodeSong(src) : DecodeWithoutResampling(src);
}

// An extensible "fmt " body (40 bytes) with the given sub-format tag.
std::string extensible(int channels, int rate, int bits, int subformat) {
    // substr(8) takes off the chunk's id and size, leaving the body to be patched and wrapped
    // again. The decoder looks at the tag, channels, rate and bits in front and at the 16 bytes
    // from offset 24; what lies between isn't read.
    std::string b = fmt(65534, channels, rate, bits, 40).substr(8);
    b[16] = 22;  // extension size
    b[18] = static_cast<char>(bits);
    const unsigned char guid[16] = {0, 0, 0, 0, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71};
    for (int i = 0; i < 16; i++) b[24 + i] = static_cast<char>(guid[i]);
    b[24] = static_cast<char>(subformat);
    return chunk("fmt ", b);
}

std::vector<int16_t> readAll(Stream& s) {
    std::vector<int16_t> out;
    std::byte b[7];  // odd, so frames split across reads
    std::vector<std::byte> all;
    for (;;) {
        auto r = s.Read(b);
        // Appended before Err is looked at, so bytes that come along with the end aren't lost.
        all.insert(all.end(), b, b + r.N);
        if (r.Err) break;
    }
    // Pairs are formed after all reads are joined, because a 7-byte read can end inside a sample.
    // The cast to int16_t restores the sign: 00 80 becomes -32768.
    for (size_t i = 0; i + 1 < all.size(); i += 2)
        out.push_back(static_cast<int16_t>(static_cast<int>(all[i]) | static_cast<int>(all[i + 1]) << 8));
    return out;
}

// A null err marks a file that has to open, with length in output bytes: the 1000 bytes of 8-bit
// mono give 4000. "huge fmt size" carries a tag that would be refused as well, so its message
// shows that the missing bytes are noticed first.
TEST(Wav, HeadersAndTheirErrors) {
    std::string pcm16(176400, '\x01');
    std::string odd = chunk("LIST", "abc") + '\0';  // odd size, pad byte
    struct Case {
        const char* name;
        std::string file;
        const char* err;
        int64_t length;
        int rate;
    };
    const Case cases[] = {
        {"canonical 16-bit stereo", riff(fmt(1, 2, 44100, 16) + chunk("data", pcm16)), nullptr, 176400, 44100},
        {"8-bit mono", riff(fmt(1, 1, 8000, 8) + chunk("data", std::string(1000, '\x80'))), nullptr, 4000, 8000},
        {"fmt of 18 bytes", riff(fmt(1, 2, 48000, 16, 18) + chunk("data", "abcd")), nullptr, 4, 48000},
        {"fmt of 40 bytes", riff(fmt(1, 2, 48000, 16, 40) + chunk("data", "abcd")), nullptr, 4, 48000},
        {"LIST before data", riff(fmt(1, 2, 48000, 16) + chunk("LIST", "INFOxxxx") + chunk("data", "abcd")), nullptr, 4, 48000},
        {"odd chunk with pad byte", riff(fmt(1, 2, 48000, 16) + odd + chunk("data", "abcd")), nullptr, 4, 48000},
        {"float", riff(fmt(3, 2, 48000, 16) + chunk("data", "")), "wav: format must be linear PCM", 0, 0},
        {"extensible", riff(fmt(65534, 2, 48000, 16) + chunk("data", "")), "wav: format must be linear PCM", 0, 0},
        {"24-bit", riff(fmt(1, 2, 48000, 24) + chunk("data", "")), "wav: bits per sample must be 8 or 16 but was 24", 0, 0},
        {"6 channels", riff(fmt(1, 6, 48000, 16) + chunk("data", "")), "wav: number of channels must be 1 or 2 but was 6", 0, 0},
        {"data before fmt", riff(chunk("data", "abcd")), "wav: unsupported bits per sample: 0", 0, 0},
        {"short fmt", riff(chunk("fmt ", "12345678")), "wav: invalid header: maybe non-PCM file?", 0, 0},
        {"no data chunk", riff(fmt(1, 2, 48000, 16)), "wav: invalid header", 0, 0},
        {"huge fmt size", riff(chunk("fmt ", std::string(16, '\x01'), 0xfffffff0u)), "wav: invalid header", 0, 0},
        {"huge other chunk", riff(fmt(1, 2, 48000, 16) + chunk("junk", "", 0xfffffff0u)), "wav: invalid header", 0, 0},
        {"not RIFF", "RIFX" + std::string(8, 'x'), "wav: invalid header: 'RIFF' not found", 0, 0},
        {"not WAVE", "RIFF" + std::string(4, 'x') + "AVI ", "wav: invalid header: 'WAVE' not found", 0, 0},
        {"too short", "RIFF", "wav: invalid header", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = open(c.file);
        if (c.err != nullptr) {
            ASSERT_FALSE(s);
            EXPECT_EQ(s.error().Message(), c.err);
            // A refused file has no stream whose length or rate could be compared.
            continue;
        }
        ASSERT_TRUE(s) << s.error().Message();
        EXPECT_EQ((*s)->Length(), c.length);
        EXPECT_EQ((*s)->SampleRate(), c.rate);
    }
}

TEST(Wav, SampleRateBeyondIntIsRefused) {
    for (bool song : {false, true}) {
        // The cast makes the rate a negative int, and fmt turns it back into 2147483648, one more
        // than the highest accepted rate.
        auto s = open(riff(fmt(1, 2, static_cast<int>(0x80000000u), 16) + chunk("data", "abcd")), song);
        ASSERT_FALSE(s);
        EXPECT_EQ(s.error().Message(), "wav: invalid header: sample rate 2147483648 is out of range");
    }
}

TEST(Wav, SongsMayBeWideOrExtensible) {
    // 24-bit stereo: samples 0x123456 and -2 (0xfffffe), then 0x7fffff and
    // 0x800000; each keeps its top 16 bits.
    const std::string wide24 = std::string("\x56\x34\x12\xfe\xff\xff\xff\xff\x7f\x00\x00\x80", 12);
    // 32-bit mono: 0x12345678, then -65536.
    const std::string wide32 = std::string("\x78\x56\x34\x12\x00\x00\xff\xff", 8);
    struct Case {
        const char* name;
        std::string file;
        const char* err;  // also the plain decoder's, for all but the 16-bit extensible
        std::vector<int16_t> samples;
    };
    const Case cases[] = {
        {"24-bit stereo", riff(fmt(1, 2, 44100, 24) + chunk("data", wide24)), nullptr, {0x1234, -1, 0x7fff, -0x8000}},
        {"32-bit mono", riff(fmt(1, 1, 44100, 32) + chunk("data", wide32)), nullptr, {0x1234, 0x1234, -1, -1}},
        {"extensible 24-bit", riff(extensible(2, 44100, 24, 1) + chunk("data", wide24)), nullptr, {0x1234, -1, 0x7fff, -0x8000}},
        {"extensible 16-bit", riff(extensible(2, 44100, 16, 1) + chunk("data", "\x01\x02\x03\x04\x05\x06\x07\x08")), nullptr,
         {0x0201, 0x0403, 0x0605, 0x0807}},
        {"extensible float", riff(extensible(2, 44100, 32, 3) + chunk("data", "")), "wav: format must be linear PCM", {}},
        {"20-bit", riff(fmt(1, 2, 44100, 20) + chunk("data", "")), "wav: bits per sample must be 8 or 16 but was 20", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The plain decoder has to refuse each of these files, even the extensible one with
        // ordinary 16-bit samples.
        auto plain = open(c.file);
        ASSERT_FALSE(plain) << "the game's own files stay 8- or 16-bit linear PCM";
        auto s = open(c.file, true);
        if (c.err != nullptr) {
            ASSERT_FALSE(s);
            EXPECT_EQ(s.error().Message(), c.err);
            continue;
        }
        ASSERT_TRUE(s) << s.error().Message();
        // Two bytes per output sample: the 12 bytes of 24-bit stereo are 2 frames, so 4 samples
        // and 8 bytes.
        EXPECT_EQ((*s)->Length(), static_cast<int64_t>(c.samples.size()) * 2);
        EXPECT_EQ((*s)->SampleRate(), 44100);
        EXPECT_EQ(readAll(**s), c.samples);
        // Back to the second frame, one byte in.
        ASSERT_EQ(*(*s)->Seek(5, tamsel::mux::SeekStart), 5);
        std::byte b[3];
        ASSERT_EQ((*s)->Read(b).N, 3u);
        // Byte 5 is the high byte of the third sample. As uint16_t, -1 shifts down to 0xff instead
        // of staying negative.
        const auto want = static_cast<uint16_t>(c.samples[2]);
        EXPECT_EQ(static_cast<int>(b[0]), want >> 8);
    }
}

TEST(Wav, ReadsFromTheDataSection) {
    // The padded LIST chunk puts the data at 12 + 24 + 12 + 8 = 56; without counting the pad byte,
    // a seek would land one byte early.
    auto s = open(riff(fmt(1, 2, 48000, 16) + chunk("LIST", "abc") + '\0' + chunk("data", "WXYZ")));
    ASSERT_TRUE(s);
    std::byte b[8];
    auto r = (*s)->Read(b);
    ASSERT_EQ(r.N, 4u);
    EXPECT_EQ(std::memcmp(b, "WXYZ", 4), 0);
    EXPECT_TRUE((*s)->Read(b).IsEOF());
    EXPECT_EQ(*(*s)->Seek(2, tamsel::mux::SeekStart), 2);
    // Position 10 lies beyond the 4 bytes of data.
    auto out = (*s)->Seek(10, tamsel::mux::SeekStart);
    ASSERT_FALSE(out);
    EXPECT_EQ(out.error().Message(), "wav: position is out of range");

    auto m = open(riff(fmt(1, 1, 8000, 8) + chunk("data", std::string(4, '\x80'))));
    ASSERT_TRUE(m);
    std::byte f[16];
    // Each of the 4 mono bytes becomes a 4-byte frame, with the same value left and right.
    ASSERT_EQ((*m)->Read(f).N, 16u);
    EXPECT_EQ(static_cast<int>(f[0]) | static_cast<int>(f[1]) << 8, 128);
    EXPECT_EQ(static_cast<int>(f[2]) | static_cast<int>(f[3]) << 8, 128);
}

}  // namespace
}  // namespace drovik::audio::wav
