#include "fork/drovik/audio/wav/wav.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace drovik::audio::wav {
namespace {

void put16(std::string& s, int v) {
    s += static_cast<char>(v & 0xff);
    s += static_cast<char>((v >> 8) & 0xff);
}
void put32(std::string& s, uint32_t v) {
    put16(s, static_cast<int>(v & 0xffff));
    put16(s, static_cast<int>(v >> 16));
}
std::string chunk(const std::string& id, const std::string& body, uint32_t declared = 0xffffffff) {
    std::string s = id;
    put32(s, declared == 0xffffffff ? static_cast<uint32_t>(body.size()) : declared);
    return s + body;
}
std::string fmt(int tag, int channels, int rate, int bits, size_t size = 16) {
    std::string b;
    put16(b, tag);
    put16(b, channels);
    put32(b, static_cast<uint32_t>(rate));
    put32(b, static_cast<uint32_t>(rate * channels * bits / 8));
    put16(b, channels * bits / 8);
    put16(b, bits);
    b.resize(size, '\0');
    return chunk("fmt ", b);
}
std::string riff(const std::string& chunks) {
    std::string s = "RIFF";
    put32(s, static_cast<uint32_t>(chunks.size() + 4));
    return s + "WAVE" + chunks;
}


hw::Result<std::shared_ptr<Stream>> open(const std::string& file) { std::vector<std::byte> b(file.size());
    std::memcpy(b.data(), file.data(), b.size());
    return DecodeWithoutResampling(std::make_shared<tamsel::mux::OwnedBytesReader>(std::move(b))); }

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
            continue;
        }
        ASSERT_TRUE(s) << s.error().Message();
        EXPECT_EQ((*s)->Length(), c.length);
        EXPECT_EQ((*s)->SampleRate(), c.rate);
    }
}

TEST(Wav, ReadsFromTheDataSection) {
    auto s = open(riff(fmt(1, 2, 48000, 16) + chunk("LIST", "abc") + '\0' + chunk("data", "WXYZ")));
    ASSERT_TRUE(s);
    std::byte b[8];
    auto r = (*s)->Read(b);
    ASSERT_EQ(r.N, 4u);
    EXPECT_EQ(std::memcmp(b, "WXYZ", 4), 0);
    EXPECT_TRUE((*s)->Read(b).IsEOF());
    EXPECT_EQ(*(*s)->Seek(2, tamsel::mux::SeekStart), 2);
    auto out = (*s)->Seek(10, tamsel::mux::SeekStart);
    ASSERT_FALSE(out);
    EXPECT_EQ(out.error().Message(), "wav: position is out of range");

    auto m = open(riff(fmt(1, 1, 8000, 8) + chunk("data", std::string(4, '\x80'))));
    ASSERT_TRUE(m);
    std::byte f[16];
    ASSERT_EQ((*m)->Read(f).N, 16u);
    EXPECT_EQ(static_cast<int>(f[0]) | static_cast<int>(f[1]) << 8, 128);
    EXPECT_EQ(static_cast<int>(f[2]) | static_cast<int>(f[3]) << 8, 128);
}

}  // namespace
}  // namespace drovik::audio::wav
