#pragma once

// The MP3 decoder: an MPEG-1/2 Layer III byte stream read as a seekable
// stream of 16-bit little-endian stereo PCM at the stream's own rate.

#include <cstdint>
#include <memory>
#include <optional>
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
    bool CanUnread() const override { return true; }
    void Unread(std::span<const uint8_t> b) override;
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

struct Options {
    // A frame that fails to read (a damaged header, side information or
    // main data, a free-format header) is skipped: the search for the next
    // header starts one byte after where the failing one started, and the
    // decoder starts afresh there. For damaged files of the player's own;
    // without it the first such failure ends decoding.
    bool Resync = false;
};

class Decoder {
public:
    IOResult Read(std::span<uint8_t> p);
    hw::Result<int64_t> Seek(int64_t offset, int whence);
    int64_t Length() const { return length; }
    int SampleRate() const { return sampleRate; }

private:
    friend hw::Result<std::unique_ptr<Decoder>> NewDecoder(std::shared_ptr<Reader> r, Options o);
    explicit Decoder(std::shared_ptr<Reader> r) : src(std::move(r)) {}
    // Reads the next frame into the reservoir and, when decode is set,
    // its PCM into buf.
    hw::Result<void> readFrame(bool decode = true);
    // After a failed read: the source to one byte past the start of the
    // failing header (header gives it, or -1 when the header search itself
    // failed just after reading one).
    hw::Result<void> skipDamaged(int64_t header);
    hw::Result<void> ensureFrameStartsAndLength();

    source src;
    int sampleRate = 0;
    int64_t length = -1;
    std::vector<int64_t> frameStarts;
    // Per frame: the main-data back pointer and the main-data size, so a seek
    // can start early enough to fill the bit reservoir.
    std::vector<uint16_t> mainDataBegins, mainDataSizes;
    // The PCM of the last frame decoded, read in place in the frame's own
    // output until the next frame is decoded.
    std::span<const uint8_t> buf;
    size_t bufOffset = 0;
    std::unique_ptr<frame::Frame> frame;
    int64_t pos = 0;
    int bytesPerFrame = 0;
    int granules = 2;
    Options opts;
    bool decodedAny = false;
    std::optional<hw::Error> firstSkipped;
};

// Reads a leading tag and the first frame, then scans the frame table.
hw::Result<std::unique_ptr<Decoder>> NewDecoder(std::shared_ptr<Reader> r, Options o = {});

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
