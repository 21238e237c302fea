#include "fork/drovik/audio/wav/wav.hpp"

#include <cstring>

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
        n += res.N;
        if (res.Failed()) return hw::Fail(*res.Err);
        if (res.IsEOF() || res.N == 0) break;
    }
    return n == b.size();
}

// Skips n bytes; false when fewer remain.
hw::Result<bool> skip(tamsel::Reader& r, int64_t n) {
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

uint32_t le32(const std::byte* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t le16(const std::byte* p) { return static_cast<uint16_t>(static_cast<uint16_t>(p[0]) | (static_cast<uint16_t>(p[1]) << 8)); }

hw::Error invalidHeader() { return hw::Error("wav: invalid header"); }

}  // namespace

tamsel::ReadResult sectionReader::Read(std::span<std::byte> b) {
    if (pos >= size) return tamsel::mux::ReadEOF(0);
    if (static_cast<int64_t>(b.size()) > size - pos) b = b.first(static_cast<size_t>(size - pos));
    auto r = src->Read(b);
    pos += static_cast<int64_t>(r.N);
    return r;
}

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

hw::Result<std::shared_ptr<Stream>> decode(std::shared_ptr<tamsel::Reader> src, int bytesPerSample) {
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
            // Only the first 16 bytes matter; the rest is skipped, so a huge
            // declared size costs no memory.
            std::byte body[16];
            ok = readFull(*src, body);
            if (!ok) return hw::Fail(ok.error());
            if (!*ok) return hw::Fail(invalidHeader());
            ok = skip(*src, size - 16 + pad);
            if (!ok) return hw::Fail(ok.error());
            if (!*ok) return hw::Fail(invalidHeader());
            if (le16(&body[0]) != 1) return hw::Fail(hw::Error("wav: format must be linear PCM"));
            const int channels = le16(&body[2]);
            if (channels != 1 && channels != 2) {
                return hw::Fail(hw::Error(hw::Sprintf("wav: number of channels must be 1 or 2 but was %d", channels)));
            }
            bitsPerSample = le16(&body[14]);
            if (bitsPerSample != 8 && bitsPerSample != 16) {
                return hw::Fail(hw::Error(hw::Sprintf("wav: bits per sample must be 8 or 16 but was %d", bitsPerSample)));
            }
            sampleRate = static_cast<int>(le32(&body[4]));
            mono = channels == 1;
            h += size + pad + 8;
            continue;
        }
        if (std::memcmp(ch, "data", 4) == 0) {
            auto section = std::make_shared<sectionReader>(src, h + 8, size);
            auto s = std::shared_ptr<Stream>(new Stream());
            if (!mono && bitsPerSample == 16) {
                s->inner = section;
                s->size = size;
            } else {
                if (bitsPerSample != 8 && bitsPerSample != 16) {
                    return hw::Fail(hw::Error(hw::Sprintf("wav: unsupported bits per sample: %d", bitsPerSample)));
                }
                s->inner = convert::NewStereoI16ReadSeeker(section, mono, bitsPerSample == 8 ? tamsel::FormatUint8 : tamsel::FormatInt16);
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
