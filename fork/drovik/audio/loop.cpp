/*
 * Repeats a section of a 16-bit stereo stream without end, after an optional intro. Read delivers
 * bytes up to the end of the loop and then moves the source back to the loop's start. The first
 * time it gets to the end it also captures a little of what follows there, and later passes fade
 * from that into the loop's opening so that the join is smooth. Seek maps offsets past the loop's
 * start into the loop and turns the fade off until the end is reached again.
 */
#include "fork/drovik/audio/loop.hpp"

#include <algorithm>
#include <cstring>

#include "internal/core/format.hpp"

namespace drovik::audio {

using tamsel::mux::SeekCurrent;
using tamsel::mux::SeekStart;

namespace {
constexpr int64_t afterLoopMax = 256 * 4;  // 256 frames
}

std::shared_ptr<InfiniteLoop> NewInfiniteLoop(std::shared_ptr<tamsel::ReadSeeker> src, int64_t length) {
    return newInfiniteLoopWithIntro(std::move(src), 0, length);
}

std::shared_ptr<InfiniteLoop> newInfiniteLoopWithIntro(std::shared_ptr<tamsel::ReadSeeker> src, int64_t introLength,
                                                       int64_t loopLength) {
    auto l = std::shared_ptr<InfiniteLoop>(new InfiniteLoop());
    l->src = std::move(src);
    // Rounded down to whole 4-byte frames, so a jump can't swap the channels: 10 becomes 8.
    l->lstart = introLength / 4 * 4;
    l->llength = loopLength / 4 * 4;
    const int64_t total = introLength + loopLength;
    if (total > 0) l->afterLoopStorage.resize(static_cast<size_t>(std::min(total, afterLoopMax)));
    return l;
}

hw::Result<void> InfiniteLoop::ensurePos() {
    // A negative pos means not known yet. The source is asked once where it stands, so a loop can
    // begin in the middle of a stream.
    if (pos >= 0) return hw::Ok();
    auto p = src->Seek(0, SeekCurrent);
    if (!p) return hw::Fail(p.error());
    if (*p >= length()) return hw::Fail(hw::Error("audio: stream position must be less than the specified length"));
    pos = *p;
    return hw::Ok();
}

tamsel::ReadResult InfiniteLoop::Read(std::span<std::byte> b) {
    if (auto r = ensurePos(); !r) return tamsel::mux::ReadFail(r.error());
    if (pos + static_cast<int64_t>(b.size()) > length()) b = b.first(static_cast<size_t>(length() - pos));

    size_t n = 0;
    if (hasExtra && !b.empty()) {
        b[0] = extra;
        hasExtra = false;
        n = 1;
    }
    // pos already counts a held-back byte, so the offset steps back by it: with pos 101 and one
    // such byte, b[0] belongs to offset 100.
    const int64_t readAt = pos - static_cast<int64_t>(n);  // source offset of b[0]
    auto res = src->Read(b.subspan(n));
    pos += static_cast<int64_t>(res.N);
    n += res.N;
    // Only whole 16-bit samples are handed out, because the blend below works on byte pairs. An
    // odd last byte waits for the next call.
    if (n % 2 == 1) {
        extra = b[n - 1];
        hasExtra = true;
        n--;
    }

    if (blending && !noBlendForTesting && afterLoopLen > 0) {
        const int64_t K = static_cast<int64_t>(afterLoopLen) / 4;
        for (size_t i = 0; i + 1 < n; i += 2) {
            const int64_t p = readAt + static_cast<int64_t>(i);
            if (p < lstart || p >= lstart + static_cast<int64_t>(afterLoopLen) || K == 0) continue;
            const int64_t off = p - lstart;
            const int64_t k = off / 4;
            // The weight of the captured tail falls from 1 over K frames: with K = 256, frame 0 is
            // all tail, frame 64 is 0.75 and frame 128 is half and half. Both channels of a frame
            // get the same weight, since k counts frames.
            const float rate = 1.0f - static_cast<float>(k) / static_cast<float>(K);
            if (rate == 0) continue;
            auto rd = [](const std::byte* q) {
                return static_cast<int16_t>(static_cast<uint16_t>(q[0]) | static_cast<uint16_t>(static_cast<uint16_t>(q[1]) << 8));
            };
            const float after = rd(&afterLoopStorage[static_cast<size_t>(off)]);
            const float cur = rd(&b[i]);
            // The two weights add up to 1, so the mix stays within the 16-bit range.
            const auto v = static_cast<int16_t>(after * rate + cur * (1 - rate));
            b[i] = static_cast<std::byte>(static_cast<uint16_t>(v) & 0xff);
            b[i + 1] = static_cast<std::byte>(static_cast<uint16_t>(v) >> 8);
        }
    }

    if (res.Failed()) return tamsel::mux::ReadFail(*res.Err);

    if (pos == length()) {
        if (!afterLoopCaptured) {
            // Set before reading, so the capture is tried once, even if it fails.
            afterLoopCaptured = true;
            const size_t want = static_cast<size_t>(std::min<int64_t>(length(), static_cast<int64_t>(afterLoopStorage.size())));
            size_t got = 0;
            while (got < want) {
                auto r = src->Read(std::span(afterLoopStorage).subspan(got, want - got));
                got += r.N;
                if (r.Failed()) return tamsel::mux::ReadFail(*r.Err);
                // The source may end right at the loop's end. Then nothing is captured,
                // afterLoopLen is 0 and no blending takes place.
                if (r.IsEOF() || r.N == 0) break;
            }
            afterLoopLen = got;
        }
        if (afterLoopLen > 0) blending = true;
    }
    // A source that ends before the set length loops from there as well, without a capture at that
    // point.
    if (pos == length() || res.IsEOF()) {
        if (auto s = src->Seek(lstart, SeekStart); !s) return tamsel::mux::ReadFail(s.error());
        pos = lstart;
    }
    // Reports OK even when the source has just ended, since reading goes on from the loop's start.
    return tamsel::mux::ReadOK(n);
}

hw::Result<int64_t> InfiniteLoop::Seek(int64_t offset, int whence) {
    // After a seek, the samples at the loop's start no longer follow the loop's end, so a fade
    // from the tail would be out of place.
    blending = false;
    if (auto r = ensurePos(); !r) return hw::Fail(r.error());
    switch (whence) {
    case SeekStart: break;
    case SeekCurrent: offset += pos; break;
    default:
        return hw::Fail(hw::Error("audio: whence must be from the start or from the current position for InfiniteLoop"));
    }
    if (offset < 0) return hw::Fail(hw::Error("audio: position must >= 0"));
    // With lstart 1000 and llength 4000, offset 9500 becomes 1000 + 8500 % 4000 = 1500. Offsets
    // inside the intro stay as they are.
    if (offset > lstart) offset = lstart + (offset - lstart) % llength;
    auto s = src->Seek(offset, SeekStart);
    if (!s) return hw::Fail(s.error());
    pos = offset;
    // The held-back byte belongs to the old position; kept, it would shift each later sample by
    // one byte.
    hasExtra = false;
    return offset;
}

}  // namespace drovik::audio
