/*
 * Turns one PCM layout into another while it is being read. Each Read works out how many source
 * bytes fill the caller's buffer, fetches them into an internal buffer and writes the converted
 * samples out. Each Seek takes and returns offsets in output bytes and scales them to and from
 * source bytes.
 */
#include "fork/drovik/audio/internal/convert/convert.hpp"

#include <cstring>

#include "internal/core/format.hpp"

namespace drovik::audio::convert {

namespace {
// Low byte first: 0x00, 0x80 gives 0x8000, which is -32768 as a signed value.
int16_t le16(const std::byte* p) {
    return static_cast<int16_t>(static_cast<uint16_t>(p[0]) | static_cast<uint16_t>(static_cast<uint16_t>(p[1]) << 8));
}
}  // namespace

std::shared_ptr<float32BytesReader> NewFloat32BytesReaderFromInt16BytesReader(std::shared_ptr<Reader> r) {
    return std::make_shared<float32BytesReader>(std::move(r));
}

ReadResult float32BytesReader::Read(std::span<std::byte> b) {
    // The end is remembered, so the source isn't read again after it has reported one; Seek clears
    // it.
    if (eof && i16Len == 0) return tamsel::mux::ReadEOF(0);
    // Two source bytes for each whole float: room for 10 bytes holds 2 floats and needs 4 source
    // bytes.
    const size_t need = b.size() / 4 * 2;
    if (i16Len < need && !eof) {
        if (i16Buf.size() < need) i16Buf.resize(need);
        // Appends behind the bytes left from the last call and asks only for the rest.
        auto res = r->Read(std::span(i16Buf).subspan(i16Len, need - i16Len));
        if (res.Failed()) return tamsel::mux::ReadFail(*res.Err);
        if (res.IsEOF()) eof = true;
        i16Len += res.N;
    }
    const size_t count = std::min(i16Len / 2, b.size() / 4);
    for (size_t i = 0; i < count; i++) {
        // Dividing by 32768 maps the range to -1.0 up to 32767/32768, just under 1.0.
        float f = static_cast<float>(le16(&i16Buf[2 * i])) / 32768.0f;
        // Copied bytewise, since the caller's buffer need not be aligned for a float.
        std::memcpy(&b[4 * i], &f, 4);
    }
    const size_t used = 2 * count;
    // A read can end in the middle of a sample. With 3 bytes held, one sample is converted and the
    // odd byte moves to the front, to be joined by its other half next time.
    std::memmove(i16Buf.data(), i16Buf.data() + used, i16Len - used);
    i16Len -= used;
    if (eof) return tamsel::mux::ReadEOF(4 * count);
    return tamsel::mux::ReadOK(4 * count);
}

hw::Result<int64_t> float32BytesReader::Seek(int64_t offset, int whence) {
    if (!seekerLooked) {
        seekerLooked = true;
        seeker = dynamic_cast<Seeker*>(r.get());
    }
    if (seeker == nullptr) {
        return hw::Fail(hw::Errorf("float32: the source must be seekable when seeking: %w",
                                   hw::Error(tamsel::mux::ErrUnsupported())));
    }
    // Bytes held from the old position would otherwise be played ahead of those at the new one.
    i16Len = 0;
    eof = false;
    // Rounds down to a whole float: 4 becomes source offset 2, and so does 7. The source's answer
    // is scaled back the same way, 2 to 4.
    auto res = seeker->Seek(offset / 4 * 2, whence);
    if (!res) return hw::Fail(res.error());
    return *res / 2 * 4;
}

std::shared_ptr<StereoI16ReadSeeker> NewStereoI16ReadSeeker(std::shared_ptr<ReadSeeker> source, bool mono,
                                                            tamsel::Format format) {
    return std::make_shared<StereoI16ReadSeeker>(std::move(source), mono, format);
}

ReadResult StereoI16ReadSeeker::Read(std::span<std::byte> b) {
    const bool eight = format == tamsel::FormatUint8;
    // Starts from whole 4-byte output frames, then halves for mono and again for 8-bit: 16 output
    // bytes need 4 bytes of 8-bit mono. Widening what was read therefore can't overrun b.
    size_t raw = b.size() / 4 * 4;
    if (mono) raw /= 2;
    if (eight) raw /= 2;
    if (buf.size() < raw) buf.resize(raw);
    auto res = source->Read(std::span(buf).first(raw));
    if (res.Failed()) return tamsel::mux::ReadFail(*res.Err);
    const size_t n = res.N;
    auto put16 = [&](size_t at, int v) {
        b[at] = static_cast<std::byte>(v & 0xff);
        b[at + 1] = static_cast<std::byte>((v >> 8) & 0xff);
    };
    if (!eight && !mono) {
        std::memcpy(b.data(), buf.data(), n);
    } else if (!eight) {
        for (size_t i = 0; i < n / 2; i++) {
            b[4 * i] = b[4 * i + 2] = buf[2 * i];
            b[4 * i + 1] = b[4 * i + 3] = buf[2 * i + 1];
        }
    } else if (!mono) {
        // Multiplying by 257 stretches a byte over the full 16 bits: 0 gives -32768, 128 gives 128
        // and 255 gives 32767.
        for (size_t i = 0; i < n; i++) put16(2 * i, static_cast<int>(buf[i]) * 257 - 32768);
    } else {
        for (size_t i = 0; i < n; i++) {
            int v = static_cast<int>(buf[i]) * 257 - 32768;
            put16(4 * i, v);
            put16(4 * i + 2, v);
        }
    }
    size_t out = n;
    if (mono) out *= 2;
    if (eight) out *= 2;
    // Only the count is rewritten, so an end reported by the source along with its last bytes
    // reaches the caller.
    res.N = out;
    return res;
}

hw::Result<int64_t> StereoI16ReadSeeker::Seek(int64_t offset, int whence) {
    const bool eight = format == tamsel::FormatUint8;
    // Cut to a whole output frame first, so a seek can't land between the channels: 4003 in 16-bit
    // mono goes to source offset 2000 and returns 4000.
    int64_t src = mono ? offset / 4 * 2 : offset / 4 * 4;
    if (eight) src /= 2;
    auto res = source->Seek(src, whence);
    if (!res) return res;
    int64_t out = *res;
    if (mono) out *= 2;
    if (eight) out *= 2;
    return out;
}

}  // namespace drovik::audio::convert
