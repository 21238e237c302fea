/*
 * Feeds an Ogg file, a FLAC stream encoded in memory and meaningless M4A bytes to
 * DecodeAudioContext, then checks the PCM or the error text. The FLAC input is built sample by
 * sample, so its decoded values can be compared exactly. The M4A case runs only where ffmpeg is
 * absent.
 */
#include <FLAC/stream_encoder.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "internal/audio/synesthesia/decode.hpp"

// Formats the Linux build decodes (Ogg through the engine, FLAC through
// libFLAC, M4A through the ffmpeg program); the Windows build refuses them.

namespace hw::synesthesia {
namespace {

// A file that cannot be opened gives an empty vector, not an error, so the caller has to check for
// that.
std::vector<std::byte> readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::vector<char> c((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::byte> out(c.size());
    std::memcpy(out.data(), c.data(), c.size());
    return out;
}

TEST(Decode, OggThroughTheEngine) {
    auto ogg = readFile(std::filesystem::path(VORBIS_TESTDATA) / "stereo.ogg");
    ASSERT_FALSE(ogg.empty());
    // The upper-case extension checks that the format is chosen without regard to case.
    auto d = DecodeAudioContext(Background(), ogg, "x.OGG");
    ASSERT_TRUE(d) << d.error().Message();
    EXPECT_GT(d->Length, 0);
    EXPECT_EQ(d->Length % 4, 0);
}

// Appends each encoded piece to the vector that was passed as the last argument of init_stream. No
// seek callback is given, so bytes already written stay as they are.
FLAC__StreamEncoderWriteStatus flacOut(const FLAC__StreamEncoder*, const FLAC__byte b[], size_t n, uint32_t, uint32_t,
                                       void* p) {
    auto& v = *static_cast<std::vector<std::byte>*>(p);
    const auto* s = reinterpret_cast<const std::byte*>(b);
    v.insert(v.end(), s, s + n);
    return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
}

TEST(Decode, MonoFLAC24Bit) {
    std::vector<std::byte> file;
    FLAC__StreamEncoder* e = FLAC__stream_encoder_new();
    FLAC__stream_encoder_set_channels(e, 1);
    FLAC__stream_encoder_set_bits_per_sample(e, 24);
    FLAC__stream_encoder_set_sample_rate(e, 48000);
    ASSERT_EQ(FLAC__stream_encoder_init_stream(e, flacOut, nullptr, nullptr, nullptr, &file),
              FLAC__STREAM_ENCODER_INIT_STATUS_OK);
    const FLAC__int32 samples[] = {0x7FFFFF, -0x800000, 0x123456, 0, -256, 4096};
    ASSERT_TRUE(FLAC__stream_encoder_process_interleaved(e, samples, 6));
    // Six samples are less than one block, so they reach the vector only when finish flushes the
    // encoder.
    FLAC__stream_encoder_finish(e);
    FLAC__stream_encoder_delete(e);

    auto d = DecodeAudioContext(Background(), file, "m.flac");
    ASSERT_TRUE(d) << d.error().Message();
    // Six mono samples become six stereo frames of 4 bytes.
    ASSERT_EQ(d->Length, 24);
    // The low 8 of the 24 bits are dropped: 0x123456 becomes 0x1234, -256 becomes -1 and 4096
    // becomes 16.
    const int16_t want[] = {32767, -32768, 0x1234, 0, -1, 16};
    for (size_t i = 0; i < 6; ++i) {
        int16_t l, r;
        std::memcpy(&l, &d->Data[i * 4], 2);
        std::memcpy(&r, &d->Data[i * 4 + 2], 2);
        EXPECT_EQ(l, want[i]) << i;
        EXPECT_EQ(r, l) << i;
    }
    EXPECT_FALSE(DecodeAudioContext(Background(), std::vector<std::byte>(64), "m.flac"));
}

size_t privateFolders() {
    size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::temp_directory_path()))
        if (e.path().filename().string().rfind("synesthesia_", 0) == 0) ++n;
    return n;
}

TEST(Decode, ConverterWithoutFFmpeg) {
    // The shell returns 0 when it finds ffmpeg; the message expected below could then not appear.
    if (std::system("command -v ffmpeg >/dev/null 2>&1") == 0) GTEST_SKIP() << "ffmpeg is installed";
    size_t before = privateFolders();
    auto d = DecodeAudioContext(Background(), std::vector<std::byte>(100), "x.m4a");
    ASSERT_FALSE(d);
    const std::string& m = d.error().Message();
    EXPECT_EQ(m.rfind("m4a: ffmpeg not found or failed: ffmpeg: ", 0), 0u) << m;
    EXPECT_NE(m.find("(install ffmpeg or use MP3/FLAC)"), std::string::npos) << m;
    // The count must match the one taken before the call, so a failed conversion may leave no
    // folder behind. Nothing else may create or remove such entries meanwhile.
    EXPECT_EQ(privateFolders(), before);
}

}  // namespace
}  // namespace hw::synesthesia
