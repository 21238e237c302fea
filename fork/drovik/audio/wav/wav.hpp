#pragma once

// WAV files (linear PCM, 8 or 16 bits, mono or stereo) as seekable streams of
// 16-bit stereo PCM at the file's rate.

#include <memory>

#include "fork/tamsel/tamsel.hpp"

namespace drovik::audio::wav {

// A window of the source: size bytes from offset.
class sectionReader final : public tamsel::ReadSeeker {
public:
    sectionReader(std::shared_ptr<tamsel::Reader> src, int64_t offset, int64_t size)
        : src(std::move(src)), offset(offset), size(size) {}
    tamsel::ReadResult Read(std::span<std::byte> b) override;
    hw::Result<int64_t> Seek(int64_t off, int whence) override;

private:
    std::shared_ptr<tamsel::Reader> src;
    int64_t offset, size, pos = 0;
};

class Stream final : public tamsel::ReadSeeker {
public:
    tamsel::ReadResult Read(std::span<std::byte> b) override { return inner->Read(b); }
    hw::Result<int64_t> Seek(int64_t offset, int whence) override { return inner->Seek(offset, whence); }
    int64_t Length() const { return size; }
    int SampleRate() const { return sampleRate; }

private:
    friend hw::Result<std::shared_ptr<Stream>> decode(std::shared_ptr<tamsel::Reader> src, int bytesPerSample, bool song);
    std::shared_ptr<tamsel::ReadSeeker> inner;
    int64_t size = 0;
    int sampleRate = 0;
};

hw::Result<std::shared_ptr<Stream>> DecodeWithoutResampling(std::shared_ptr<tamsel::Reader> src);
// The same for a file of the player's own, which may also hold 24- or 32-bit
// samples or use the extensible format with integer PCM; both become 16-bit.
hw::Result<std::shared_ptr<Stream>> DecodeSong(std::shared_ptr<tamsel::Reader> src);
hw::Result<std::shared_ptr<Stream>> decode(std::shared_ptr<tamsel::Reader> src, int bytesPerSample, bool song = false);

}  // namespace drovik::audio::wav
