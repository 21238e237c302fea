#pragma once

// Ogg Vorbis files as seekable streams of 16-bit stereo PCM at the file's
// rate; mono is delivered in both channels.

#include <memory>
#include <vector>

#include "fork/tamsel/tamsel.hpp"

namespace drovik::audio::vorbis {

class decoder;

// The 16-bit reader over the decoder's floats; a pending odd byte carries
// over to the next read.
class int16BytesReader {
public:
    explicit int16BytesReader(decoder& r) : r(r) {}
    tamsel::ReadResult Read(std::span<std::byte> b);

private:
    decoder& r;
    bool eof = false;
    bool hasRemain = false;
    std::byte remain{};
    std::vector<float> fbuf;
};

class i16Stream final : public tamsel::ReadSeeker {
public:
    i16Stream(std::unique_ptr<decoder> d, bool seekable);
    ~i16Stream() override;
    tamsel::ReadResult Read(std::span<std::byte> b) override;
    hw::Result<int64_t> Seek(int64_t offset, int whence) override;

private:
    int64_t posInBytes = 0;
    bool seekable;
    std::unique_ptr<decoder> vorbisReader;
    std::unique_ptr<int16BytesReader> i16Reader;
};

class Stream final : public tamsel::ReadSeeker {
public:
    tamsel::ReadResult Read(std::span<std::byte> b) override { return readSeeker->Read(b); }
    hw::Result<int64_t> Seek(int64_t offset, int whence) override { return readSeeker->Seek(offset, whence); }
    int64_t Length() const { return length; }
    int SampleRate() const { return sampleRate; }

private:
    friend hw::Result<std::shared_ptr<Stream>> DecodeWithoutResampling(std::shared_ptr<tamsel::Reader> src);
    std::shared_ptr<tamsel::ReadSeeker> readSeeker;
    int64_t length = 0;
    int sampleRate = 0;
};

hw::Result<std::shared_ptr<Stream>> DecodeWithoutResampling(std::shared_ptr<tamsel::Reader> src);

// Converts one decoded float to a 16-bit sample (out-of-range values clamp).
int16_t floatToInt16(float x);

}  // namespace drovik::audio::vorbis
