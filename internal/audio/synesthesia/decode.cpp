/*
 * Picks a decoder by file extension and brings its output to 16-bit stereo at 48 kHz. MP3 and WAV
 * streams go through readAllContext, which bounds the length and watches for cancellation, and
 * then through finishDecoded, which resamples if the file's rate differs. The Ogg and FLAC
 * decoders on Linux end in finishDecoded too, and converted files come back through decodeWAV. A
 * cancellation passes through these steps unwrapped, so it can be told from a decoding failure.
 */
#include "internal/audio/synesthesia/decode.hpp"

#include <cctype>
#include <cmath>
#include <cstring>

#include "fork/drovik/audio/mp3/mp3.hpp"
#include "fork/drovik/audio/wav/wav.hpp"
#include "internal/core/format.hpp"

namespace hw::synesthesia {

namespace {

const ErrorCode canceled{"context canceled"};

class neverCancelled final : public Context {
public:
    std::optional<Error> Err() const override { return std::nullopt; }
};

std::string lower(std::string_view s) {
    std::string out(s);
    // tolower is undefined for negative values, which a plain char can hold for bytes above 127.
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::shared_ptr<tamsel::Reader> memoryReader(std::span<const std::byte> data) {
    return std::make_shared<tamsel::mux::BytesReader>(data);
}

// A decoder's failure is wrapped with the stage's own message.
template <class Decode>
Result<DecodedAudio> streamDecoded(const Context& ctx, std::span<const std::byte> data, Decode decode,
                                   const char* decodeError, const char* readError) {
    auto s = decode(memoryReader(data));
    if (!s) return Fail(Errorf(decodeError, s.error()));
    int64_t rate = (*s)->SampleRate();
    auto pcm = readAllContext(ctx, **s, rate);
    if (!pcm) {
        if (pcm.error().Is(ErrCanceled())) return Fail(pcm.error());
        return Fail(Errorf(readError, pcm.error()));
    }
    return finishDecoded(ctx, std::move(*pcm), rate);
}

}  // namespace

const ErrorCode& ErrCanceled() { return canceled; }

const Context& Background() {
    static const neverCancelled bg;
    return bg;
}

tamsel::ReadResult contextReader::Read(std::span<std::byte> b) {
    if (auto e = ctx.Err()) return tamsel::mux::ReadFail(*e, 0);
    auto r = inner.Read(b);
    // The context may be cancelled while the inner read runs; the bytes already read are still
    // reported with the error.
    if (auto e = ctx.Err()) return tamsel::mux::ReadFail(*e, r.N);
    return r;
}

Result<std::vector<std::byte>> readAllContext(const Context& ctx, tamsel::Reader& r, int64_t rate, int64_t* got) {
    contextReader cr(ctx, r);
    // Four bytes a frame: at 48,000 Hz the limit is 600 * 48,000 * 4 = 115,200,000 bytes. An
    // unknown rate counts as 48,000, as in finishDecoded.
    const int64_t cap = maxSongSeconds * (rate > 0 ? rate : 48000) * 4;
    std::vector<std::byte> out;
    std::vector<std::byte> buf(1 << 16);
    for (;;) {
        auto res = cr.Read(buf);
        // Bytes are kept before the end or a failure is looked at, because a read may deliver both
        // at once.
        out.insert(out.end(), buf.begin(), buf.begin() + ptrdiff_t(res.N));
        if (got != nullptr) *got = int64_t(out.size());
        if (int64_t(out.size()) > cap) return Fail(Errorf("song longer than %d seconds", maxSongSeconds));
        if (res.IsEOF()) break;
        if (res.Failed()) return Fail(*res.Err);
    }
    return out;
}

std::string_view extensionOf(std::string_view path) {
    for (size_t i = path.size(); i > 0; --i) {
        char c = path[i - 1];
        if (c == '.') return path.substr(i - 1);
        // A separator ends the search, so a dot in a folder name is not taken: "my.songs/track"
        // has no extension.
        if (c == '/' || c == '\\') return {};
    }
    return {};
}

bool IsSupportedFile(std::string_view path) {
    std::string e = lower(extensionOf(path));
    return e == ".mp3" || e == ".ogg" || e == ".wav" || e == ".flac" || e == ".m4a" || e == ".aac";
}

Result<DecodedAudio> DecodeAudioContext(const Context& ctx, std::span<const std::byte> data, std::string_view path) {
    if (auto e = ctx.Err()) return Fail(*e);
    // Only the extension decides; the content is not looked at here.
    std::string e = lower(extensionOf(path));
    if (e == ".mp3")
        return streamDecoded(ctx, data, drovik::audio::mp3::DecodeWithoutResampling, "mp3 decode: %w",
                             "mp3 read: %w");
    if (e == ".ogg") return decodeOgg(ctx, data);
    if (e == ".wav") return decodeWAV(ctx, data);
    if (e == ".flac") return decodeFLAC(ctx, data);
    if (e == ".m4a" || e == ".aac" || e == ".mp4") return decodeConverted(ctx, data);
    return Fail(Errorf("unsupported audio format: %s (supported: mp3, ogg, wav, flac, m4a)", e));
}

Result<DecodedAudio> decodeWAV(const Context& ctx, std::span<const std::byte> data) {
    return streamDecoded(ctx, data, drovik::audio::wav::DecodeWithoutResampling, "wav decode: %w", "wav read: %w");
}

Result<DecodedAudio> finishDecoded(const Context& ctx, std::vector<std::byte> pcm, int64_t rate) {
    if (rate != 48000 && rate != 0) {
        auto r = resampleStereo16Context(ctx, std::move(pcm), rate, 48000);
        if (!r) return Fail(r.error());
        pcm = std::move(*r);
    }
    DecodedAudio d;
    d.Length = int64_t(pcm.size());
    d.Data = std::move(pcm);
    return d;
}

Result<std::vector<std::byte>> resampleStereo16Context(const Context& ctx, std::vector<std::byte> pcm, int64_t a,
                                                       int64_t b) {
    const int64_t F = int64_t(pcm.size() / 4);
    if (a == b || F < 2) return pcm;
    if (a <= 0 || b <= 0) return Fail(Errorf("cannot resample from %d Hz to %d Hz", a, b));
    const double ratio = double(a) / double(b);
    const int64_t n = int64_t(std::floor(double(F) / ratio));
    std::vector<std::byte> out(size_t(n) * 4);
    auto at = [&](int64_t frame, int ch) {
        int16_t v;
        std::memcpy(&v, &pcm[size_t(frame * 4 + ch * 2)], 2);
        return double(v);
    };
    for (int64_t i = 0; i < n; ++i) {
        if (i % 4096 == 0)
            if (auto e = ctx.Err()) return Fail(*e);
        // Each position is computed from i rather than summed, so rounding does not pile up. From
        // 44,100 to 48,000 Hz, output frame 3 falls at 2.75625 and mixes frame 3 by 0.75625 with
        // frame 2 by the rest.
        double x = double(i) * double(a) / double(b);
        int64_t d = int64_t(std::floor(x));
        double t = x - double(d);
        // Frame d + 1 must exist, so the last positions use the final two frames, which the check
        // for F < 2 guarantees.
        if (d + 1 >= F) d = F - 2;
        for (int ch = 0; ch < 2; ++ch) {
            // The two weights add up to 1, so the mix lies between the two samples and fits 16
            // bits.
            int16_t v = int16_t(std::trunc(at(d + 1, ch) * t + at(d, ch) * (1 - t)));
            std::memcpy(&out[size_t(i * 4 + ch * 2)], &v, 2);
        }
    }
    return out;
}

}  // namespace hw::synesthesia
