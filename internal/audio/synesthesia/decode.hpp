#pragma once

// A song file the player picks, turned into 16-bit stereo PCM at 48 kHz:
// MP3, Ogg Vorbis and WAV through the engine's decoders, FLAC through
// libFLAC, M4A/AAC/MP4 through the ffmpeg program when it is installed.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fork/tamsel/tamsel.hpp"
#include "internal/audio/synesthesia/cancel.hpp"

namespace hw::synesthesia {

struct DecodedAudio {
    std::vector<std::byte> Data;
    int64_t SampleRate = 48000;
    int64_t Length = 0;
};

// The longest song accepted, in seconds of audio: without a bound an hours-long
// file would be read whole into memory until the game ran out of it. Ten minutes
// of PCM is 115 MB, and a level has at most 20 waves however long the song is.
inline constexpr int64_t maxSongSeconds = 600;

bool IsSupportedFile(std::string_view path);
Result<DecodedAudio> DecodeAudioContext(const Context& ctx, std::span<const std::byte> data, std::string_view path);

// The extension with its dot, as written; empty when there is none.
std::string_view extensionOf(std::string_view path);
Result<std::vector<std::byte>> resampleStereo16Context(const Context& ctx, std::vector<std::byte> pcm, int64_t from,
                                                       int64_t to);

// A reader that checks the context before and after every read.
class contextReader final : public tamsel::Reader {
public:
    contextReader(const Context& ctx, tamsel::Reader& inner) : ctx(ctx), inner(inner) {}
    tamsel::ReadResult Read(std::span<std::byte> b) override;

private:
    const Context& ctx;
    tamsel::Reader& inner;
};

// Reads a decoded stream to its end through a contextReader, refusing
// more than maxSongSeconds at the given rate; got follows the bytes read.
Result<std::vector<std::byte>> readAllContext(const Context& ctx, tamsel::Reader& r, int64_t rate,
                                              int64_t* got = nullptr);

// Per-platform paths.
Result<DecodedAudio> decodeOgg(const Context& ctx, std::span<const std::byte> data);
Result<DecodedAudio> decodeFLAC(const Context& ctx, std::span<const std::byte> data);
Result<DecodedAudio> decodeConverted(const Context& ctx, std::span<const std::byte> data);
Result<DecodedAudio> decodeWAV(const Context& ctx, std::span<const std::byte> data);

// 48 kHz PCM from PCM at rate, wrapped into a result.
Result<DecodedAudio> finishDecoded(const Context& ctx, std::vector<std::byte> pcm, int64_t rate);

}  // namespace hw::synesthesia
