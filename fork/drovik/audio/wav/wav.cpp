/*
 * Turns a WAV source into a seekable stream of 16-bit stereo PCM. decode reads the RIFF header and
 * walks the chunks front to back, keeping the format from "fmt " until it meets "data", where it
 * stops and returns. The result reads through a window over the data bytes, with a converter on
 * top when the samples aren't already 16-bit stereo. Samples are converted as the stream is read,
 * not up front. Parsing needs no seeking, but a later Seek on the stream does.
 */
#include "fork/drovik/audio/wav/wav.hpp"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "fork/drovik/audio/internal/convert/convert.hpp"
#include "internal/core/format.hpp"
#include "internal/core/panic.hpp"

namespace drovik::audio::wav {
namespace {

using tamsel::mux::SeekCurrent;
using tamsel::mux::SeekEnd;
using tamsel::mux::SeekStart;

// Reads exactly b.size() bytes; false when the source ends first.
hw::Result<bool> readFull(tamsel::Reader& r, std::span<std::byte> b) {
    size_t n = 0;
    while (n < b.size()) {
        auto res = r.Read(b.subspan(n));
        // Bytes are counted before the end is looked at, so a source that returns its last bytes
        // together with EOF still fills b.
        n += res.N;
        if (res.Failed()) return hw::Fail(*res.Err);
        // A read of 0 bytes without an error counts as the end too; otherwise this loop would
        // never finish.
        if (res.IsEOF() || res.N == 0) break;
    }
    return n == b.size();
}

// Skips n bytes; false when fewer remain.
hw::Result<bool> skip(tamsel::Reader& r, int64_t n) {
    // Discards by reading, so it also works on a source that can't seek, and a huge n needs no
    // more memory than this buffer.
    std::byte tmp[4096];
    while (n > 0) {
        const size_t k = static_cast<size_t>(std::min<int64_t>(n, sizeof tmp));
        auto ok = readFull(r, std::span(tmp, k));
        if (!ok) return ok;
        if (!*ok) return false;
        n -= static_cast<int64_t>(k);
    }
    return true;
}

// Built byte by byte, so the host's byte order and the alignment of p don't matter: 44 ac 00 00
// gives 0xac44, which is 44100.
uint32_t le32(const std::byte* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t le16(const std::byte* p) { return static_cast<uint16_t>(static_cast<uint16_t>(p[0]) | (static_cast<uint16_t>(p[1]) << 8)); }

hw::Error invalidHeader() { return hw::Error("wav: invalid header"); }

// The sub-format of an extensible file that is plain integer PCM: tag 1 and
// the standard's fixed GUID tail.
bool extensiblePCM(const std::byte* guid) {
    static constexpr unsigned char pcm[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                              0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71};
    return std::memcmp(guid, pcm, sizeof pcm) == 0;
}

// 24- or 32-bit samples, mono or stereo, as 16-bit stereo: each sample keeps
// its top 16 bits (the FLAC path does the same).
class wideToI16 final : public tamsel::ReadSeeker {
public:
    // The input buffer holds 1024 frames, 6144 bytes for 24-bit stereo. The creator has to set
    // lengthBytes afterwards, since Seek checks its target against it.
    wideToI16(std::shared_ptr<sectionReader> src, int bytesPerSample, int channels)
        : src(std::move(src)), width(bytesPerSample), channels(channels),
          inFrame(static_cast<size_t>(bytesPerSample * channels)), in(inFrame * 1024) {}
    tamsel::ReadResult Read(std::span<std::byte> b) override {
        size_t n = 0;
        while (n < b.size()) {
            if (at == out.size()) {
                if (eof) break;
                auto r = fill();
                if (r.Err && !r.IsEOF()) {
                    if (n > 0) break;  // the error comes with the next read
                    return r;
                }
                // Without an error, fill leaves no output only at the end of the data, when no
                // whole frame is left.
                if (at == out.size()) break;
            }
            const size_t k = std::min(b.size() - n, out.size() - at);
            std::memcpy(b.data() + n, out.data() + at, k);
            n += k;
            at += k;
        }
        pos += static_cast<int64_t>(n);
        // The end is reported by a read that got nothing; one that got some last bytes returns
        // them without it. An empty b doesn't count as the end.
        if (n == 0 && !b.empty()) return tamsel::mux::ReadEOF(0);
        return {n, std::nullopt};
    }
    hw::Result<int64_t> Seek(int64_t offset, int whence) override {
        int64_t target = offset;
        if (whence == SeekCurrent) target += pos;
        if (whence == SeekEnd) target += lengthBytes;
        // Checked before the source moves, so a refused target leaves the stream where it was. The
        // end itself is a valid position.
        if (target < 0 || target > lengthBytes) return hw::Fail(hw::Error("wav: position is out of range"));
        const int64_t frame = target / 4;
        // Output frames have 4 bytes, input frames inFrame. Seeking to 5 with 24-bit stereo gives
        // frame 1: the source goes to byte 6, pos becomes 4, and one byte is read and dropped.
        auto r = src->Seek(frame * static_cast<int64_t>(inFrame), SeekStart);
        if (!r) return r;
        // Converted output, leftover input and the end mark all belong to the old position.
        out.clear();
        at = carry = 0;
        eof = false;
        pos = frame * 4;
        // A position inside a frame: the frame is read and its first bytes dropped.
        if (const int64_t skip = target - pos; skip > 0) {
            std::byte tmp[4];
            (void)Read(std::span(tmp, static_cast<size_t>(skip)));
        }
        return target;
    }
    int64_t lengthBytes = 0;

private:
    // Converts the next whole frames; bytes of a frame cut short stay for
    // the next fill, and at the end of the data they are dropped.
    tamsel::ReadResult fill() {
        std::optional<hw::Error> err;
        while (carry < in.size() && !eof) {
            auto r = src->Read(std::span(in).subspan(carry));
            carry += r.N;
            if (r.IsEOF() || (r.N == 0 && !r.Err)) {
                eof = true;
            } else if (r.Err) {
                err = r.Err;
                break;
            }
            // One whole frame is enough to go on; waiting for a full buffer could take many reads
            // of a slow source.
            if (carry >= inFrame) break;
        }
        const size_t frames = carry / inFrame;
        out.resize(frames * 4);
        at = 0;
        for (size_t f = 0; f < frames; f++) {
            for (size_t c = 0; c < 2; c++) {
                // The two most significant bytes of the little-endian sample.
                const std::byte* sample = in.data() + f * inFrame + (channels == 2 ? c : 0) * static_cast<size_t>(width);
                // With 24 bits, 0x123456 is stored as 56 34 12, and bytes 1 and 2 give 34 12, or
                // 0x1234. Mono takes the same sample for both sides.
                out[f * 4 + 2 * c] = sample[width - 2];
                out[f * 4 + 2 * c + 1] = sample[width - 1];
            }
        }
        const size_t used = frames * inFrame;
        // With no whole frame, source and destination are the same bytes, which memcpy doesn't
        // allow.
        std::memmove(in.data(), in.data() + used, carry - used);
        carry -= used;
        // An error that came with whole frames isn't returned: those frames are delivered, and the
        // following fill asks the source again.
        if (err && frames == 0) return tamsel::mux::ReadFail(*err, 0);
        return {0, std::nullopt};
    }

    std::shared_ptr<sectionReader> src;
    int width, channels;
    // Has to be declared before in, whose size the constructor computes from it.
    size_t inFrame;
    std::vector<std::byte> in, out;
    size_t carry = 0, at = 0;
    bool eof = false;
    int64_t pos = 0;
};

}  // namespace

tamsel::ReadResult sectionReader::Read(std::span<std::byte> b) {
    if (pos >= size) return tamsel::mux::ReadEOF(0);
    // Clipped to the window, so chunks behind the data are not played as samples.
    if (static_cast<int64_t>(b.size()) > size - pos) b = b.first(static_cast<size_t>(size - pos));
    auto r = src->Read(b);
    pos += static_cast<int64_t>(r.N);
    return r;
}

// Positions are relative to the window: with offset 44 and size 1000, SeekEnd with -4 moves the
// source to 1040 and returns 996. SeekCurrent starts from the source's own position, so nothing
// else may move the source in between. A source that can't seek is fine for reading but panics
// here.
hw::Result<int64_t> sectionReader::Seek(int64_t off, int whence) {
    auto* s = dynamic_cast<tamsel::Seeker*>(src.get());
    if (s == nullptr) hw::panicf("wav: the source must be seekable");
    hw::Result<int64_t> r;
    switch (whence) {
    case SeekStart: r = s->Seek(offset + off, SeekStart); break;
    case SeekEnd: r = s->Seek(offset + size + off, SeekStart); break;
    default: r = s->Seek(off, SeekCurrent); break;
    }
    if (!r) return r;
    pos = *r - offset;
    if (pos < 0 || pos > size) return hw::Fail(hw::Error("wav: position is out of range"));
    return pos;
}

hw::Result<std::shared_ptr<Stream>> DecodeWithoutResampling(std::shared_ptr<tamsel::Reader> src) {
    return decode(std::move(src), 2);
}

hw::Result<std::shared_ptr<Stream>> DecodeSong(std::shared_ptr<tamsel::Reader> src) { return decode(std::move(src), 2, true); }

// src has to stand at the start of the file: h, the offset of the current chunk, starts at 12 and
// later serves as an absolute seek target.
hw::Result<std::shared_ptr<Stream>> decode(std::shared_ptr<tamsel::Reader> src, int bytesPerSample, bool song) {
    (void)bytesPerSample;  // 16-bit output is the only one offered
    std::byte head[12];
    auto ok = readFull(*src, head);
    if (!ok) return hw::Fail(ok.error());
    if (!*ok) return hw::Fail(invalidHeader());
    if (std::memcmp(head, "RIFF", 4) != 0) return hw::Fail(hw::Error("wav: invalid header: 'RIFF' not found"));
    if (std::memcmp(head + 8, "WAVE", 4) != 0) return hw::Fail(hw::Error("wav: invalid header: 'WAVE' not found"));
    int64_t h = 12;
    int sampleRate = 0, bitsPerSample = 0;
    bool mono = false;
    // A song's 24- and 32-bit samples, converted to 16 bits.
    const auto wide = [&] { return song && (bitsPerSample == 24 || bitsPerSample == 32); };
    for (;;) {
        std::byte ch[8];
        ok = readFull(*src, ch);
        if (!ok) return hw::Fail(ok.error());
        if (!*ok) return hw::Fail(invalidHeader());
        const int64_t size = le32(ch + 4);
        // Chunks are word-aligned: an odd-sized body is followed by a pad byte.
        const int64_t pad = size & 1;
        if (std::memcmp(ch, "fmt ", 4) == 0) {
            if (size < 16) return hw::Fail(hw::Error("wav: invalid header: maybe non-PCM file?"));
            // Only the first 16 bytes matter (40 for an extensible song); the
            // rest is skipped, so a huge declared size costs no memory.
            std::byte body[40];
            const int64_t used = song && size >= 40 ? 40 : 16;
            ok = readFull(*src, std::span(body, static_cast<size_t>(used)));
            if (!ok) return hw::Fail(ok.error());
            if (!*ok) return hw::Fail(invalidHeader());
            // Runs before the fields are checked, so a declared size beyond the end of the source
            // is an invalid header whatever the format says.
            ok = skip(*src, size - used + pad);
            if (!ok) return hw::Fail(ok.error());
            if (!*ok) return hw::Fail(invalidHeader());
            const int tag = le16(&body[0]);
            const bool extensible = song && tag == 0xfffe && used == 40 && extensiblePCM(&body[24]);
            if (tag != 1 && !extensible) return hw::Fail(hw::Error("wav: format must be linear PCM"));
            const int channels = le16(&body[2]);
            if (channels != 1 && channels != 2) {
                return hw::Fail(hw::Error(hw::Sprintf("wav: number of channels must be 1 or 2 but was %d", channels)));
            }
            bitsPerSample = le16(&body[14]);
            if (bitsPerSample != 8 && bitsPerSample != 16 && !wide()) {
                return hw::Fail(hw::Error(hw::Sprintf("wav: bits per sample must be 8 or 16 but was %d", bitsPerSample)));
            }
            // The rate is an unsigned field; the rest of the system counts
            // rates in int.
            const uint32_t rate = le32(&body[4]);
            if (rate > 0x7fffffffu) {
                return hw::Fail(hw::Error(hw::Sprintf("wav: invalid header: sample rate %d is out of range", int64_t{rate})));
            }
            sampleRate = static_cast<int>(rate);
            mono = channels == 1;
            h += size + pad + 8;
            continue;
        }
        if (std::memcmp(ch, "data", 4) == 0) {
            // The source already stands at h + 8, so the section can be read without a seek first.
            // With a lone 16-byte "fmt " chunk in front, that is 12 + 24 + 8 = 44.
            auto section = std::make_shared<sectionReader>(src, h + 8, size);
            auto s = std::shared_ptr<Stream>(new Stream());
            if (wide()) {
                const int width = bitsPerSample / 8, channels = mono ? 1 : 2;
                auto w = std::make_shared<wideToI16>(section, width, channels);
                // Counts whole frames: 13 bytes of 24-bit stereo make 13 / 6 = 2 frames, or 8
                // bytes of output.
                w->lengthBytes = size / (width * channels) * 4;
                s->size = w->lengthBytes;
                s->inner = std::move(w);
            } else if (!mono && bitsPerSample == 16) {
                s->inner = section;
                s->size = size;
            } else {
                // Reached with 0 bits when "data" comes before any "fmt ".
                if (bitsPerSample != 8 && bitsPerSample != 16) {
                    return hw::Fail(hw::Error(hw::Sprintf("wav: unsupported bits per sample: %d", bitsPerSample)));
                }
                s->inner = convert::NewStereoI16ReadSeeker(section, mono, bitsPerSample == 8 ? tamsel::FormatUint8 : tamsel::FormatInt16);
                // Mono doubles the length and 8-bit samples double it again: 1000 bytes of 8-bit
                // mono become 4000.
                s->size = size * (mono ? 2 : 1) * (bitsPerSample == 8 ? 2 : 1);
            }
            s->sampleRate = sampleRate;
            return s;
        }
        ok = skip(*src, size + pad);
        if (!ok) return hw::Fail(ok.error());
        if (!*ok) return hw::Fail(invalidHeader());
        h += size + pad + 8;
    }
}

}  // namespace drovik::audio::wav
