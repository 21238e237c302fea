#pragma once

// MP3 files as seekable streams of 16-bit stereo PCM at the file's rate.

#include <memory>

#include "fork/tamsel/tamsel.hpp"

namespace mp3 {
class Decoder;
}

namespace drovik::audio::mp3 {

class Stream final : public tamsel::ReadSeeker {
public:
    ~Stream() override;
    tamsel::ReadResult Read(std::span<std::byte> b) override;
    hw::Result<int64_t> Seek(int64_t offset, int whence) override;
    // Bytes of 16-bit stereo output, -1 when the source cannot seek.
    int64_t Length() const { return length; }
    int SampleRate() const { return sampleRate; }

private:
    friend hw::Result<std::shared_ptr<Stream>> decode(std::shared_ptr<tamsel::Reader> src, bool resync);
    std::unique_ptr<::mp3::Decoder> readSeeker;
    int64_t length = -1;
    int sampleRate = 0;
};

hw::Result<std::shared_ptr<Stream>> DecodeWithoutResampling(std::shared_ptr<tamsel::Reader> src);
// The same for a file of the player's own: a damaged frame is skipped to the
// next valid frame header instead of ending the stream.
hw::Result<std::shared_ptr<Stream>> DecodeSong(std::shared_ptr<tamsel::Reader> src);
hw::Result<std::shared_ptr<Stream>> decode(std::shared_ptr<tamsel::Reader> src, bool resync);

}  // namespace drovik::audio::mp3
