#pragma once

// The MP3 decoder: an MPEG-1/2 Layer III byte stream read as a seekable
// stream of 16-bit little-endian stereo PCM at the stream's own rate.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "fork/mp3/internal/consts/consts.hpp"
#include "fork/mp3/internal/frame/frame.hpp"

namespace mp3 {

using consts::IOResult;
using consts::Reader;
using consts::Seeker;
using consts::ErrEOF;
using consts::SeekCurrent;
using consts::SeekEnd;
using consts::SeekStart;

// The input wrapper: pushed-back bytes first, and the logical position.
class source final : public consts::FullReader {
public:
    explicit source(std::shared_ptr<Reader> r) : reader(std::move(r)) {}
    IOResult ReadFull(std::span<uint8_t> b) override;
    void Unread(std::span<const uint8_t> b);
    hw::Result<int64_t> Seek(int64_t offset, int whence);
    hw::Result<void> rewind();
    hw::Result<void> skipTags();
    bool canSeek();
    int64_t pos = 0;

private:
    std::shared_ptr<Reader> reader;
    Seeker* seeker = nullptr;
    bool seekerLooked = false;
    std::vector<uint8_t> buf;
};

class Decoder {
public:
    IOResult Read(std::span<uint8_t> p);
    hw::Result<int64_t> Seek(int64_t offset, int whence);
    int64_t Length() const { return length; }
    int SampleRate() const { return sampleRate; }

private:
    friend hw::Result<std::unique_ptr<Decoder>> NewDecoder(std::shared_ptr<Reader> r);
    explicit Decoder(std::shared_ptr<Reader> r) : src(std::move(r)) {}
    hw::Result<void> readFrame();
    hw::Result<void> ensureFrameStartsAndLength();

    source src;
    int sampleRate = 0;
    int64_t length = -1;
    std::vector<int64_t> frameStarts;
    // Per frame: the main-data back pointer and the main-data size, so a seek
    // can start early enough to fill the bit reservoir.
    std::vector<uint16_t> mainDataBegins, mainDataSizes;
    std::vector<uint8_t> buf;
    size_t bufOffset = 0;
    std::unique_ptr<frame::Frame> frame;
    int64_t pos = 0;
    int bytesPerFrame = 0;
    int granules = 2;
};

// Reads a leading tag and the first frame, then scans the frame table.
hw::Result<std::unique_ptr<Decoder>> NewDecoder(std::shared_ptr<Reader> r);

// A reader over bytes in memory, seekable.
class BytesReader final : public Reader, public Seeker {
public:
    explicit BytesReader(std::span<const uint8_t> d) : data(d) {}
    IOResult Read(std::span<uint8_t> p) override;
    hw::Result<int64_t> Seek(int64_t offset, int whence) override;

private:
    std::span<const uint8_t> data;
    int64_t at = 0;
};

}  // namespace mp3
