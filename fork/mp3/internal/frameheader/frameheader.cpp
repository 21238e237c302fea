/*
 * Derives sizes from a header word and finds the next usable header in a byte stream. ReadInto
 * keeps the last four bytes in a sliding word and tests it with IsValid after each new byte,
 * moving position along with it. FrameSize builds on the sampling rate and bitrate look-ups, and
 * turns a failed rate into 0.
 */
#include "fork/mp3/internal/frameheader/frameheader.hpp"

#include <algorithm>

#include "fork/mp3/internal/consts/tables.hpp"
#include "internal/core/format.hpp"

namespace mp3::frameheader {

hw::Result<int> FrameHeader::SamplingFrequencyValue() const {
    const int f = SamplingFrequency();
    if (f == 3) return hw::Fail(hw::Error("mp3: frame header has invalid sample frequency"));
    return consts::SamplingRates[LowSamplingFrequency()][f];
}

int FrameHeader::SideInfoSize() const {
    const bool mono = Mode() == ModeSingleChannel;
    if (ID() == 3) return mono ? 17 : 32;
    return mono ? 9 : 17;
}

int FrameHeader::Bitrate() const {
    const int kbps = consts::BitrateKbps[LowSamplingFrequency()][BitrateIndex()];
    return kbps < 0 ? 0 : kbps * 1000;
}

int FrameHeader::FrameSize() const {
    auto rate = SamplingFrequencyValue();
    if (!rate) return 0;
    const int k = ID() == 3 ? 144 : 72;
    // The division truncates before padding is added: 144 × 128000 / 44100 gives 417, and a padded
    // frame is 418.
    return static_cast<int>(static_cast<int64_t>(k) * Bitrate() / *rate) + PaddingBit();
}

bool FrameHeader::IsValid() const {
    // Looser than what can be decoded: eleven sync bits let ID 0 through, other layers pass too,
    // and so does bitrate index 0, which ReadInto reports itself.
    return (word & 0xffe00000u) == 0xffe00000u && ID() != 1 && BitrateIndex() != 15 && SamplingFrequency() != 3 &&
           Layer() != 0 && Emphasis() != 2;
}

hw::Result<ReadResult> ReadInto(FullReader& source, int64_t position, std::span<uint8_t> buf) {
    auto b = buf.first(4);
    auto r = source.ReadFull(b);
    // Nothing read at the end of the stream is a plain EOF; one to three bytes are a cut header
    // and give an unexpected EOF.
    if (r.N == 0 && r.Err) {
        if (r.IsEOF()) return hw::Fail(hw::Error(consts::ErrEOF()));
        return hw::Fail(*r.Err);
    }
    if (r.N < 4) {
        if (r.Err && !r.IsEOF()) return hw::Fail(*r.Err);
        return hw::Fail(consts::UnexpectedEOF("readHeader (1)"));
    }
    // Assembled before the search, whose reads overwrite the same buf.
    uint32_t w = (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
    // Past bytes that start no header, a byte at a time; several at once
    // where the source takes back those after the header.
    const size_t step = source.CanUnread() ? std::min<size_t>(buf.size(), 16) : 1;
    while (!FrameHeader(w).IsValid()) {
        auto more = buf.first(step);
        auto r1 = source.ReadFull(more);
        size_t used = 0;
        // Bytes of a short read are searched before its error is looked at, so a header ending
        // exactly at the end of the stream is still found.
        while (used < r1.N) {
            w = (w << 8) | more[used++];
            position++;
            if (FrameHeader(w).IsValid()) break;
        }
        if (FrameHeader(w).IsValid()) {
            // With a step of 16 and the header complete after 1 byte, the other 15 go back,
            // leaving the source just past the header.
            if (used < r1.N) source.Unread(more.subspan(used, r1.N - used));
            break;
        }
        if (r1.N < step) {
            if (r1.Err && !r1.IsEOF()) return hw::Fail(*r1.Err);
            return hw::Fail(consts::UnexpectedEOF("readHeader (2)"));
        }
    }
    FrameHeader h(w);
    if (h.BitrateIndex() == 0) {
        return hw::Fail(hw::Error(hw::Sprintf(
            "mp3: free bitrate format is not supported. Header word is 0x%08x at position %d", w, position)));
    }
    return ReadResult{h, position};
}

hw::Result<ReadResult> Read(FullReader& source, int64_t position) {
    uint8_t buf[4];
    return ReadInto(source, position, buf);
}

}  // namespace mp3::frameheader
