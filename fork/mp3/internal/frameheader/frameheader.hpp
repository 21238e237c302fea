#pragma once

// The 32-bit Layer III frame header, its validity rules and derived sizes,
// and the search for the next header in a byte stream.

#include <cstdint>
#include <span>

#include "fork/mp3/internal/consts/consts.hpp"

namespace mp3::frameheader {

using consts::FullReader;

class FrameHeader {
public:
    FrameHeader() = default;
    explicit FrameHeader(uint32_t w) : word(w) {}

    uint32_t Word() const { return word; }
    int ID() const { return static_cast<int>((word >> 19) & 3); }
    int Layer() const { return static_cast<int>((word >> 17) & 3); }
    int ProtectionBit() const { return static_cast<int>((word >> 16) & 1); }
    int BitrateIndex() const { return static_cast<int>((word >> 12) & 15); }
    int SamplingFrequency() const { return static_cast<int>((word >> 10) & 3); }
    int PaddingBit() const { return static_cast<int>((word >> 9) & 1); }
    int Mode() const { return static_cast<int>((word >> 6) & 3); }
    bool UseMSStereo() const { return Mode() == ModeJointStereo && ((word >> 5) & 1) != 0; }
    bool UseIntensityStereo() const { return Mode() == ModeJointStereo && ((word >> 4) & 1) != 0; }
    int Emphasis() const { return static_cast<int>(word & 3); }

    static constexpr int ModeStereo = 0, ModeJointStereo = 1, ModeDualChannel = 2, ModeSingleChannel = 3;

    int LowSamplingFrequency() const { return ID() == 3 ? 0 : 1; }
    hw::Result<int> SamplingFrequencyValue() const;
    // Row of the band tables: LowSamplingFrequency × 3 + frequency index.
    int RateIndex() const { return LowSamplingFrequency() * 3 + SamplingFrequency(); }
    int Granules() const { return ID() == 3 ? 2 : 1; }
    int BytesPerFrame() const { return Granules() * consts::BytesPerGranule; }
    int NumberOfChannels() const { return Mode() == ModeSingleChannel ? 1 : 2; }
    int SideInfoSize() const;
    int Bitrate() const;  // bits per second
    int FrameSize() const;
    bool IsValid() const;

private:
    uint32_t word = 0;
};

struct ReadResult {
    FrameHeader Header;
    int64_t Position = 0;  // where the header starts
};

// The next valid header at or after position, read through buf (at least
// 4 bytes, so nothing is allocated).
hw::Result<ReadResult> ReadInto(FullReader& source, int64_t position, std::span<uint8_t> buf);
hw::Result<ReadResult> Read(FullReader& source, int64_t position);

}  // namespace mp3::frameheader
