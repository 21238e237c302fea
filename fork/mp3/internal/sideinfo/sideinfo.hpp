#pragma once

// An MP3 frame's side information, read by the side-info and main-data decoders.

#include <span>

#include "fork/mp3/internal/bits/bits.hpp"
#include "fork/mp3/internal/frameheader/frameheader.hpp"

namespace mp3::sideinfo {

// One frame's side information, indexed [granule][channel].
struct SideInfo {
    int MainDataBegin = 0;
    int PrivateBits = 0;
    int Scfsi[2][4] = {};
    int Part2_3Length[2][2] = {};
    int BigValues[2][2] = {};
    int GlobalGain[2][2] = {};
    int ScalefacCompress[2][2] = {};
    int WinSwitchFlag[2][2] = {};
    int BlockType[2][2] = {};
    int MixedBlockFlag[2][2] = {};
    int TableSelect[2][2][3] = {};
    int SubblockGain[2][2][3] = {};
    int Region0Count[2][2] = {};
    int Region1Count[2][2] = {};
    int Preflag[2][2] = {};
    int ScalefacScale[2][2] = {};
    int Count1TableSelect[2][2] = {};
    int Count1[2][2] = {};  // set by the Huffman decoder
};

// Reads SideInfoSize bytes through scratch (at least 32 bytes) into si.
hw::Result<void> Read(SideInfo& si, consts::FullReader& source, const frameheader::FrameHeader& h,
                      std::span<uint8_t> scratch);

}  // namespace mp3::sideinfo
