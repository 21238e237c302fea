#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/audio/synesthesia/decode.hpp"

namespace hw::synesthesia {
namespace {

// Without the Ogg and FLAC libraries and the converter, such songs are
// refused with a message that names what is missing.
TEST(DecodeWindows, MissingFormatsAreClearErrors) {
    struct row {
        const char* path;
        const char* want;
    };
    const row rows[] = {
        {"a.ogg", "Ogg Vorbis is not available in this build"},
        {"a.flac", "FLAC is not available in this build"},
        {"a.m4a", "install ffmpeg or use MP3/FLAC"},
    };
    const std::vector<std::byte> bytes(64, std::byte{1});
    for (const row& r : rows) {
        auto d = DecodeAudioContext(Background(), bytes, r.path);
        ASSERT_FALSE(d) << r.path;
        EXPECT_NE(d.error().Message().find(r.want), std::string::npos) << d.error().Message();
    }
}

}  // namespace
}  // namespace hw::synesthesia
