/*
 * Turns Ogg Vorbis data into 16-bit stereo PCM. The decoder wraps libvorbisfile, which pulls
 * compressed bytes through callbacks and yields floats; int16BytesReader packs those into
 * little-endian samples, i16Stream adds byte positions and seeking, and Stream is the outer face
 * with length and rate. Mono passes through a converter before reaching Stream. End of stream is
 * remembered in both the decoder and the packing reader, so a seek has to clear both.
 */
#include "fork/drovik/audio/vorbis/vorbis.hpp"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

#include "fork/drovik/audio/internal/convert/convert.hpp"
#include "internal/core/format.hpp"

namespace drovik::audio::vorbis {

// The Ogg Vorbis decoder library behind what this package needs of it.
class decoder {
public:
    static hw::Result<std::unique_ptr<decoder>> open(std::shared_ptr<tamsel::Reader> src) {
        auto d = std::unique_ptr<decoder>(new decoder());
        d->src = std::move(src);
        d->seeker = dynamic_cast<tamsel::Seeker*>(d->src.get());
        ov_callbacks cb{};
        cb.read_func = &decoder::readCB;
        // Without a seek callback libvorbisfile treats the input as a forward-only stream.
        cb.seek_func = d->seeker != nullptr ? &decoder::seekCB : nullptr;
        cb.tell_func = d->seeker != nullptr ? &decoder::tellCB : nullptr;
        // The library must not close the source, whose lifetime belongs to the shared pointer in
        // src.
        cb.close_func = nullptr;
        const int rc = ov_open_callbacks(d.get(), &d->vf, nullptr, 0, cb);
        if (rc != 0) {
            // The source's own error says more than the library's code, so it wins when there is
            // one.
            if (d->readErr) return hw::Fail(*d->readErr);
            return hw::Fail(hw::Error(hw::Sprintf("vorbis: cannot open the stream (code %d)", rc)));
        }
        d->opened = true;
        vorbis_info* vi = ov_info(&d->vf, -1);
        d->channels = vi->channels;
        d->rate = static_cast<int>(vi->rate);
        const ogg_int64_t total = d->seeker != nullptr ? ov_pcm_total(&d->vf, -1) : 0;
        // ov_pcm_total reports failure as a negative number, which becomes length 0, the same as
        // for an unseekable source.
        d->lengthFrames = total < 0 ? 0 : total;
        return d;
    }
    ~decoder() {
        if (opened) ov_clear(&vf);
    }

    int Channels() const { return channels; }
    int SampleRate() const { return rate; }
    int64_t Length() const { return lengthFrames; }

    // Up to n interleaved floats; end of stream at the end.
    tamsel::ReadResult ReadFloats(float* out, size_t n) {
        if (atEnd) return tamsel::mux::ReadEOF(0);
        // Only whole frames are requested, at most 4096 at a time: n = 10000 stereo floats would
        // be 5000 frames and is cut to 4096. Callers must expect short reads.
        const int frames = static_cast<int>(std::min<size_t>(n / static_cast<size_t>(channels), 4096));
        if (frames == 0) return tamsel::mux::ReadOK(0);
        float** pcm = nullptr;
        int section = 0;
        const long got = ov_read_float(&vf, &pcm, frames, &section);
        if (got == 0) {
            // Later reads return end of stream without calling the library, until SetPosition
            // clears the flag.
            atEnd = true;
            return tamsel::mux::ReadEOF(0);
        }
        if (got < 0) {
            // A hole is a gap in the data that the library can continue after. Zero samples
            // without an error make i16Stream::Read ask again.
            if (got == OV_HOLE) return tamsel::mux::ReadOK(0);
            if (readErr) return tamsel::mux::ReadFail(*readErr);
            return tamsel::mux::ReadFail(hw::Error(hw::Sprintf("vorbis: decoding failed (code %d)", static_cast<int>(got))));
        }
        // The library returns one array per channel; two stereo frames come out as L0 R0 L1 R1.
        for (long i = 0; i < got; i++)
            for (int c = 0; c < channels; c++) out[i * channels + c] = pcm[c][i];
        return tamsel::mux::ReadOK(static_cast<size_t>(got) * static_cast<size_t>(channels));
    }

    hw::Result<void> SetPosition(int64_t frame) {
        if (seeker == nullptr) {
            return hw::Fail(hw::Errorf("vorbis: the source must be seekable: %w", hw::Error(tamsel::mux::ErrUnsupported())));
        }
        atEnd = false;
        // A target at or past the end is not passed to the library; the flag alone makes the next
        // read report the end.
        if (frame >= lengthFrames) {
            atEnd = true;
            return hw::Ok();
        }
        const int rc = ov_pcm_seek(&vf, frame);
        if (rc != 0) return hw::Fail(hw::Error(hw::Sprintf("vorbis: seek failed (code %d)", rc)));
        return hw::Ok();
    }

private:
    decoder() = default;
    static size_t readCB(void* ptr, size_t size, size_t nmemb, void* ds) {
        auto* d = static_cast<decoder*>(ds);
        auto r = d->src->Read(std::span(static_cast<std::byte*>(ptr), size * nmemb));
        // The callback can return only a count, so the cause is kept here for open and ReadFloats
        // to report.
        if (r.Failed()) d->readErr = r.Err;
        // As with fread, the result counts items of the given size, not bytes.
        return r.N / (size == 0 ? 1 : size);
    }
    static int seekCB(void* ds, ogg_int64_t off, int whence) {
        auto* d = static_cast<decoder*>(ds);
        const int w = whence == SEEK_SET ? tamsel::mux::SeekStart : whence == SEEK_CUR ? tamsel::mux::SeekCurrent : tamsel::mux::SeekEnd;
        return d->seeker->Seek(off, w) ? 0 : -1;
    }
    static long tellCB(void* ds) {
        auto* d = static_cast<decoder*>(ds);
        auto p = d->seeker->Seek(0, tamsel::mux::SeekCurrent);
        return p ? static_cast<long>(*p) : -1;
    }

    std::shared_ptr<tamsel::Reader> src;
    tamsel::Seeker* seeker = nullptr;
    OggVorbis_File vf{};
    bool opened = false;
    bool atEnd = false;
    int channels = 0, rate = 0;
    int64_t lengthFrames = 0;
    std::optional<hw::Error> readErr;
};

int16_t floatToInt16(float x) {
    // Clamping comes before the cast because converting an out-of-range float to an integer is
    // undefined. The cast drops the fraction: 0.5 gives 16383.5 and becomes 16383.
    const float v = std::clamp(x * 32767.0f, -32768.0f, 32767.0f);
    return static_cast<int16_t>(v);
}

tamsel::ReadResult int16BytesReader::Read(std::span<std::byte> b) {
    if (eof) return tamsel::mux::ReadEOF(0);
    if (b.empty()) return tamsel::mux::ReadOK(0);
    if (hasRemain) {
        b[0] = remain;
        hasRemain = false;
        return tamsel::mux::ReadOK(1);
    }
    const size_t want = std::max<size_t>(b.size() / 2, 1);
    // The float buffer only grows, so repeated reads of one size allocate once.
    if (fbuf.size() < want) fbuf.resize(want);
    auto res = r.ReadFloats(fbuf.data(), want);
    if (res.Failed()) return tamsel::mux::ReadFail(*res.Err);
    if (res.IsEOF()) eof = true;
    auto put = [](std::byte* p, int16_t s) {
        const auto u = static_cast<uint16_t>(s);
        p[0] = static_cast<std::byte>(u & 0xff);
        p[1] = static_cast<std::byte>(u >> 8);
    };
    if (b.size() == 1 && res.N > 0) {
        std::byte two[2];
        put(two, floatToInt16(fbuf[0]));
        b[0] = two[0];
        remain = two[1];
        hasRemain = true;
        return tamsel::mux::ReadOK(1);
    }
    for (size_t i = 0; i < res.N; i++) put(&b[2 * i], floatToInt16(fbuf[i]));
    // ReadFloats counted samples; callers of this method expect bytes, two for each.
    res.N *= 2;
    return res;
}

i16Stream::i16Stream(std::unique_ptr<decoder> d, bool seekable) : seekable(seekable), vorbisReader(std::move(d)) {}
i16Stream::~i16Stream() = default;

tamsel::ReadResult i16Stream::Read(std::span<std::byte> b) {
    // Created on demand because Seek discards it.
    if (!i16Reader) i16Reader = std::make_unique<int16BytesReader>(*vorbisReader);
    for (;;) {
        auto res = i16Reader->Read(b);
        if (res.Failed()) return tamsel::mux::ReadFail(*res.Err);
        if (res.N == 0 && res.Ok() && !b.empty()) continue;
        posInBytes += static_cast<int64_t>(res.N);
        return res;
    }
}

hw::Result<int64_t> i16Stream::Seek(int64_t offset, int whence) {
    if (!seekable) {
        return hw::Fail(hw::Errorf("vorbis: the source must be seekable: %w", hw::Error(tamsel::mux::ErrUnsupported())));
    }
    const int64_t frameBytes = vorbisReader->Channels() * 2;
    switch (whence) {
    case tamsel::mux::SeekStart: break;
    case tamsel::mux::SeekCurrent: offset += posInBytes; break;
    case tamsel::mux::SeekEnd: offset += vorbisReader->Length() * frameBytes; break;
    default: return hw::Fail(hw::Error("vorbis: invalid whence"));
    }
    // Positions on the start of the frame holding the byte, yet returns the requested offset. For
    // stereo, offset 10 selects frame 2 and posInBytes becomes 8, while 10 is returned.
    const int64_t frame = offset / frameBytes;
    posInBytes = frame * frameBytes;
    if (auto r = vorbisReader->SetPosition(frame); !r) return hw::Fail(r.error());
    // Drops the old reader with its end flag and any held-back byte, which belong to the previous
    // position.
    i16Reader.reset();
    return offset;
}

hw::Result<std::shared_ptr<Stream>> DecodeWithoutResampling(std::shared_ptr<tamsel::Reader> src) {
    // Tested before src is moved into the decoder.
    const bool seekable = dynamic_cast<tamsel::Seeker*>(src.get()) != nullptr;
    auto d = decoder::open(std::move(src));
    if (!d) return hw::Fail(d.error());
    const int channels = (*d)->Channels();
    if (channels != 1 && channels != 2) {
        return hw::Fail(hw::Error(hw::Sprintf("vorbis: number of channels must be 1 or 2 but was %d", channels)));
    }
    // Length and rate are fetched while d still owns the decoder; the next statements move it
    // away.
    const int64_t frames = (*d)->Length();
    const int rate = (*d)->SampleRate();
    auto stream = std::make_shared<i16Stream>(std::move(*d), seekable);
    // Decoding a first block makes damaged audio fail here rather than during playback. It needs a
    // rewind afterwards, so forward-only sources skip it.
    if (seekable) {
        std::vector<std::byte> scratch(65536);
        auto r = stream->Read(scratch);
        if (r.Failed()) return hw::Fail(*r.Err);
        if (auto s = stream->Seek(0, tamsel::mux::SeekStart); !s) return hw::Fail(s.error());
    }
    auto out = std::shared_ptr<Stream>(new Stream());
    if (channels == 1) {
        out->readSeeker = convert::NewStereoI16ReadSeeker(stream, true, tamsel::FormatInt16);
    } else {
        out->readSeeker = stream;
    }
    // Output frames take 4 bytes even for a mono source, since it is delivered in both channels.
    out->length = frames * 4;
    out->sampleRate = rate;
    return out;
}

}  // namespace drovik::audio::vorbis
