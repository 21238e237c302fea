/*
 * Turns a byte source into a PCM stream that can be read and sought. NewDecoder skips a leading
 * tag and reads the first frame; if the source can seek, it then scans the whole stream for the
 * frame table and the length and returns to where it was. Read hands out the current frame's PCM
 * and fetches the next frame once that is used up. Seek uses the table to start some frames early,
 * so that the bit reservoir and filter state are rebuilt before the target. Input goes through
 * source, whose pos treats pushed-back bytes as not yet read.
 */
#include "fork/mp3/mp3.hpp"

#include <algorithm>
#include <cstring>

#include "internal/core/format.hpp"

namespace mp3 {

using consts::SeekCurrent;
using consts::SeekEnd;
using consts::SeekStart;

namespace {
hw::Error eof() { return hw::Error(consts::ErrEOF()); }
// Covers both a stream that ends between frames and one cut off inside a frame.
bool isEndOfInput(const hw::Error& e) { return e.Is(consts::ErrEOF()) || e.Is(consts::ErrUnexpectedEOF()); }
}  // namespace

IOResult BytesReader::Read(std::span<uint8_t> p) {
    // Seek may have put the position past the end, so this check also keeps the subtraction below
    // from wrapping.
    if (at >= static_cast<int64_t>(data.size())) return {0, eof()};
    const size_t n = std::min(p.size(), data.size() - static_cast<size_t>(at));
    if (n > 0) std::memcpy(p.data(), data.data() + at, n);
    at += static_cast<int64_t>(n);
    return {n, std::nullopt};
}

hw::Result<int64_t> BytesReader::Seek(int64_t offset, int whence) {
    const int64_t base = whence == SeekStart ? 0 : whence == SeekCurrent ? at : static_cast<int64_t>(data.size());
    if (whence < 0 || whence > 2) return hw::Fail(hw::Error("mp3: invalid whence"));
    // A refused seek leaves the position as it was; one past the end is accepted and the next Read
    // reports the end.
    if (base + offset < 0) return hw::Fail(hw::Error("mp3: negative position"));
    at = base + offset;
    return at;
}

IOResult source::ReadFull(std::span<uint8_t> b) {
    size_t n = 0;
    if (!buf.empty()) {
        n = std::min(b.size(), buf.size());
        std::memcpy(b.data(), buf.data(), n);
        buf.erase(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(n));
    }
    while (n < b.size()) {
        auto r = reader->Read(b.subspan(n));
        n += r.N;
        if (r.Err) {
            pos += static_cast<int64_t>(n);
            // If the end arrives together with the last bytes wanted, the read counts as complete
            // and the end shows up on the next call.
            if (r.IsEOF()) return {n, n < b.size() ? std::optional<hw::Error>(eof()) : std::nullopt};
            return {n, r.Err};
        }
        // Without this the loop would spin forever on such a reader.
        if (r.N == 0) {  // a reader that gives nothing and no status
            pos += static_cast<int64_t>(n);
            return {n, eof()};
        }
    }
    pos += static_cast<int64_t>(n);
    return {n, std::nullopt};
}

void source::Unread(std::span<const uint8_t> b) {
    // Ahead of any bytes still pushed back: these were read after them.
    buf.insert(buf.begin(), b.begin(), b.end());
    // With pos at 10 and 3 bytes given back, pos becomes 7, the place of the next byte ReadFull
    // returns.
    pos -= static_cast<int64_t>(b.size());
}

bool source::canSeek() {
    // The cast is made once and a null result is remembered too. The pointer refers to the object
    // that reader keeps alive.
    if (!seekerLooked) {
        seekerLooked = true;
        seeker = dynamic_cast<Seeker*>(reader.get());
    }
    return seeker != nullptr;
}

hw::Result<int64_t> source::Seek(int64_t offset, int whence) {
    if (!canSeek()) return hw::Fail(hw::Error("mp3: the source must be seekable"));
    // Pushed-back bytes belong to the old position and would otherwise be served ahead of the new
    // one.
    buf.clear();
    auto r = seeker->Seek(offset, whence);
    if (!r) return r;
    pos = *r;
    return *r;
}

hw::Result<void> source::rewind() {
    auto r = Seek(0, SeekStart);
    if (!r) return hw::Fail(r.error());
    buf.clear();
    return hw::Ok();
}

hw::Result<void> source::skipTags() {
    uint8_t head[3];
    auto r = ReadFull(head);
    if (r.N < 3) {
        if (r.Err && !r.IsEOF()) return hw::Fail(*r.Err);
        // Too short for a tag: the bytes go back, and the frame search reports the end.
        Unread(std::span<const uint8_t>(head, r.N));
        return hw::Ok();
    }
    if (std::memcmp(head, "ID3", 3) == 0) {
        uint8_t rest[7];
        auto r2 = ReadFull(rest);
        if (r2.N < 7) return hw::Ok();
        // Each size byte carries 7 bits, and the 10 header bytes are not counted: {0, 0, 2, 1} is
        // 2 * 128 + 1 = 257.
        const int64_t size = (int64_t{rest[3] & 0x7f} << 21) | (int64_t{rest[4] & 0x7f} << 14) |
                             (int64_t{rest[5] & 0x7f} << 7) | int64_t{rest[6] & 0x7f};
        uint8_t skip[512];
        // Skips by reading, so it works on sources that cannot seek. A size larger than the stream
        // stops at the end of input.
        for (int64_t left = size; left > 0;) {
            const size_t n = static_cast<size_t>(std::min<int64_t>(left, sizeof skip));
            auto s = ReadFull(std::span(skip, n));
            left -= static_cast<int64_t>(s.N);
            if (s.Err) break;
        }
        return hw::Ok();
    }
    if (std::memcmp(head, "TAG", 3) == 0) {
        // This tag is 128 bytes long, 3 of which have been read.
        uint8_t skip[125];
        ReadFull(skip);
        return hw::Ok();
    }
    Unread(head);
    return hw::Ok();
}

hw::Result<std::unique_ptr<Decoder>> NewDecoder(std::shared_ptr<Reader> r, Options o) {
    auto d = std::unique_ptr<Decoder>(new Decoder(std::move(r)));
    d->opts = o;
    if (auto s = d->src.skipTags(); !s) return hw::Fail(s.error());
    // The PCM of this frame stays in buf while the table is built, so the first Read serves it
    // without decoding again.
    if (auto f = d->readFrame(); !f) return hw::Fail(f.error());
    auto rate = d->frame->SamplingFrequency();
    if (!rate) return hw::Fail(rate.error());
    d->sampleRate = *rate;
    d->bytesPerFrame = d->frame->Header().BytesPerFrame();
    d->granules = d->frame->Header().Granules();
    if (auto e = d->ensureFrameStartsAndLength(); !e) return hw::Fail(e.error());
    return d;
}

hw::Result<void> Decoder::skipDamaged(int64_t header) {
    // A failed header search has just read four bytes: for a header at 100, pos is 104 and the
    // search resumes at 101.
    const int64_t next = header >= 0 ? header + 1 : src.pos - 3;
    if (src.canSeek()) {
        if (auto s = src.Seek(next, SeekStart); !s) return hw::Fail(s.error());
    }
    // Without seeking the search simply goes on from where the read ended.
    return hw::Ok();
}

hw::Result<void> Decoder::readFrame(bool decode) {
    for (;;) {
        // A frame read only for the reservoir needs no main data, unless a
        // fault in it would move the resynchronisation on.
        auto r = frame::Read(src, src.pos, frame, decode || opts.Resync);
        if (r) break;
        // Tested ahead of Resync, since the end of the input is not damage to be skipped.
        if (isEndOfInput(r.error())) {
            // A stream with no frame that reads is refused for what was wrong.
            if (!decodedAny && firstSkipped) return hw::Fail(*firstSkipped);
            return hw::Fail(eof());
        }
        if (!opts.Resync) return hw::Fail(r.error());
        if (!firstSkipped) firstSkipped = r.error();
        const int64_t header = frame->LastHeader();
        frame->Reset();
        if (auto s = skipDamaged(header); !s) return s;
    }
    decodedAny = true;
    if (!decode) return hw::Ok();
    buf = frame->Decode();
    return hw::Ok();
}

IOResult Decoder::Read(std::span<uint8_t> p) {
    // A loop, so that a frame without PCM leads on to the next one instead of an empty read.
    while (bufOffset >= buf.size()) {
        buf = {};
        bufOffset = 0;
        if (auto r = readFrame(); !r) return {0, r.error()};
    }
    // A call never crosses a frame: 5000 bytes asked of a full 4608-byte frame give 4608.
    const size_t n = std::min(p.size(), buf.size() - bufOffset);
    std::memcpy(p.data(), buf.data() + bufOffset, n);
    bufOffset += n;
    pos += static_cast<int64_t>(n);
    if (bufOffset == buf.size()) {
        buf = {};
        bufOffset = 0;
    }
    return {n, std::nullopt};
}

hw::Result<void> Decoder::ensureFrameStartsAndLength() {
    // A source that cannot seek keeps the length at -1 and an empty frame table.
    if (length != -1 || !src.canSeek()) return hw::Ok();
    // The logical position counts pushed-back bytes, which a seek drops.
    const int64_t resume = src.pos;
    if (auto r = src.rewind(); !r) return r;
    if (auto r = src.skipTags(); !r) return r;
    int64_t total = 0;
    uint8_t scratch[40];
    std::vector<uint8_t> body;
    for (;;) {
        auto h = frameheader::ReadInto(src, src.pos, scratch);
        if (!h) {
            if (isEndOfInput(h.error())) break;
            if (!opts.Resync) return hw::Fail(h.error());
            if (auto s = skipDamaged(-1); !s) return s;
            continue;
        }
        frameStarts.push_back(h->Position);
        bytesPerFrame = h->Header.BytesPerFrame();
        const int rest = h->Header.FrameSize() - 4;
        // The main-data pointer sits at the start of the side information,
        // after the CRC word when there is one.
        const int crc = h->Header.ProtectionBit() == 0 ? 2 : 0;
        // The back pointer counts main-data bytes alone, so headers, CRC and side information are
        // left out. A 384-byte MPEG-1 stereo frame without CRC has 384 - 4 - 32 = 348.
        const int mdSize = std::max(0, rest - crc - h->Header.SideInfoSize());
        body.resize(static_cast<size_t>(std::max(rest, 0)));
        auto b = src.ReadFull(body);
        int mdb = 0;
        if (b.N >= static_cast<size_t>(crc + 2)) {
            // The 9-bit pointer is one whole byte and the top bit of the next: 0x81, 0x80 gives
            // 259.
            mdb = h->Header.LowSamplingFrequency() == 0 ? (body[crc] << 1) | (body[crc + 1] >> 7) : body[crc];
        }
        mainDataBegins.push_back(static_cast<uint16_t>(mdb));
        mainDataSizes.push_back(static_cast<uint16_t>(mdSize));
        total += h->Header.BytesPerFrame();
        if (b.Err) {
            if (b.IsEOF()) break;
            return hw::Fail(*b.Err);
        }
    }
    length = total;
    // Returns to just behind the first frame, where reading goes on with the second.
    if (auto s = src.Seek(resume, SeekStart); !s) return hw::Fail(s.error());
    return hw::Ok();
}

hw::Result<int64_t> Decoder::Seek(int64_t offset, int whence) {
    int64_t target = 0;
    switch (whence) {
    case SeekStart: target = offset; break;
    case SeekCurrent:
        // Asking for the position drops no PCM and works on any source.
        if (offset == 0) return pos;
        target = pos + offset;
        break;
    case SeekEnd: target = length + offset; break;
    default: return hw::Fail(hw::Error("mp3: invalid whence"));
    }
    // Set ahead of the checks below, so a seek to the end that fails with EOF still reports the
    // length as its position.
    pos = target;
    buf = {};
    bufOffset = 0;
    if (frame) frame->Reset();
    if (!src.canSeek()) return hw::Fail(hw::Error("mp3: the source must be seekable"));
    if (target < 0) return hw::Fail(hw::Error("mp3: seek before the start"));
    if (frameStarts.empty()) return hw::Fail(eof());
    // For target 10000 and 4608 bytes a frame, f is 2 and the offset within it 784. The formula
    // relies on frames of equal PCM size.
    const int64_t f = std::min<int64_t>(target / bytesPerFrame, static_cast<int64_t>(frameStarts.size()));
    // Decoding starts early enough that the frames whose overlap and
    // synthesis state reach the target (one frame of two granules, or two of
    // one) are decoded from a full bit reservoir.
    const int64_t warm = granules == 2 ? 1 : 2;
    // f can be one past the last frame, but warm is at least 1, so first remains a valid index.
    int64_t first = std::max<int64_t>(0, f - warm);
    if (first < static_cast<int64_t>(frameStarts.size())) {
        int need = mainDataBegins[static_cast<size_t>(first)];
        // Steps back until the frames before hold enough main data: a pointer of 400 with 348-byte
        // frames takes two steps.
        while (need > 0 && first > 0) {
            first--;
            need -= mainDataSizes[static_cast<size_t>(first)];
        }
    }
    if (auto s = src.Seek(frameStarts[static_cast<size_t>(first)], SeekStart); !s) return hw::Fail(s.error());
    // Only the last two granules before the target shape the overlap and
    // synthesis state: the frames ahead of them just fill the reservoir.
    for (int64_t i = first; i <= f; i++) {
        auto r = readFrame(i >= f - warm);
        if (i < f) {
            // A warm-up frame only fills the reservoir and the filter state;
            // the first of them may decode from the wrong bits and fail.
            buf = {};
            // Other errors are tolerated during warm-up, but at the end of input there is no
            // target frame left to reach.
            if (!r && r.error().Is(consts::ErrEOF())) return hw::Fail(r.error());
            continue;
        }
        if (!r) return hw::Fail(r.error());
    }
    bufOffset = static_cast<size_t>(target - f * bytesPerFrame);
    if (bufOffset >= buf.size()) {
        buf = {};
        bufOffset = 0;
    }
    return target;
}

}  // namespace mp3
