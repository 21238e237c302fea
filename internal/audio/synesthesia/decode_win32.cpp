// The Windows build has no Ogg Vorbis or FLAC library and no converter
// runner yet: those songs are refused with a clear message.

#include "internal/audio/synesthesia/decode.hpp"
#include "internal/core/format.hpp"

namespace hw::synesthesia {

Result<DecodedAudio> decodeOgg(const Context&, std::span<const std::byte>) {
    return Fail(Errorf("ogg decode: %w", Error("Ogg Vorbis is not available in this build")));
}

Result<DecodedAudio> decodeFLAC(const Context&, std::span<const std::byte>) {
    return Fail(Errorf("flac decode: %w", Error("FLAC is not available in this build")));
}

Result<DecodedAudio> decodeConverted(const Context&, std::span<const std::byte>) {
    Error inner = Errorf("%s: %w (output: %s)", "ffmpeg", Error("not supported in this build"), "");
    return Fail(Errorf("m4a: ffmpeg not found or failed: %w (install ffmpeg or use MP3/FLAC)", inner));
}

}  // namespace hw::synesthesia
