#pragma once

// Reading one Layer III frame (header, CRC word, side information, main
// data with the bit reservoir) and decoding it into 16-bit stereo PCM.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "fork/mp3/internal/bits/bits.hpp"
#include "fork/mp3/internal/frameheader/frameheader.hpp"
#include "fork/mp3/internal/maindata/maindata.hpp"
#include "fork/mp3/internal/sideinfo/sideinfo.hpp"

namespace mp3::frame {

inline constexpr int reservoirSize = 511 + 1500;

class Frame {
public:
    Frame();

    // The frame's PCM bytes (BytesPerFrame of them), valid until the next
    // Decode.
    std::span<const uint8_t> Decode();
    // Forgets the reservoir and the overlap and synthesis state.
    void Reset();
    hw::Result<int> SamplingFrequency() const { return header.SamplingFrequencyValue(); }
    const frameheader::FrameHeader& Header() const { return header; }
    const sideinfo::SideInfo& SideInfo() const { return *sideInfo; }
    // Where the header of the frame read last starts, or -1 when the read
    // failed before a header was found.
    int64_t LastHeader() const { return lastHeader; }

private:
    friend hw::Result<int64_t> Read(consts::FullReader& source, int64_t position, std::unique_ptr<Frame>& frame,
                                    bool mainData);

    void requantize(int gr, int ch);
    void reorder(int gr, int ch);
    void stereo(int gr);
    void antialias(int gr, int ch);
    void hybridSynthesis(int gr, int ch);
    void frequencyInversion(int gr, int ch);
    // Into synthOut[ch]; writePCM then interleaves the channels as 16 bits.
    void subbandSynthesis(int gr, int ch);
    void writePCM(int16_t* out, int nch) const;

    frameheader::FrameHeader header;
    sideinfo::SideInfo* sideInfo = nullptr;
    maindata::MainData* mainData = nullptr;
    bits::Bits* mainDataBits = nullptr;  // none: no reservoir
    float store[2][32][18] = {};
    // The polyphase synthesis state: per channel, each of the 32 DCT
    // outputs over the last 15 slots and the current granule's 18 (padded
    // for whole vectors). It stands for the V vector of 1,024 values.
    static constexpr int historyBack = 15, historyLen = 40;
    float history[2][32][historyLen] = {};
    std::vector<int16_t> decodeOut;  // interleaved samples, read as bytes
    // Per channel, each of the 32 outputs over the granule's 18 slots.
    float synthOut[2][32][20] = {};
    float scratchRe[576] = {};
    sideinfo::SideInfo sideInfoStorage;
    maindata::MainData mainDataStorage;
    bits::Bits bitStorage;
    uint8_t reservoir[reservoirSize] = {};
    int reservoirLen = 0;
    int64_t lastHeader = -1;
    uint8_t readScratch[32] = {};
};

// Reads the next frame at or after position into frame (made when absent),
// reusing its storage and reservoir. Gives where the frame's header starts.
// Without mainData only the reservoir takes the frame: it cannot be decoded.
hw::Result<int64_t> Read(consts::FullReader& source, int64_t position, std::unique_ptr<Frame>& frame,
                         bool mainData = true);

}  // namespace mp3::frame
