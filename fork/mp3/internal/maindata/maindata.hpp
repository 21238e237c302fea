#pragma once

// The main data of one frame: scale factors and Huffman-coded frequency
// lines per granule and channel.

#include "fork/mp3/internal/bits/bits.hpp"
#include "fork/mp3/internal/frameheader/frameheader.hpp"
#include "fork/mp3/internal/sideinfo/sideinfo.hpp"

namespace mp3::maindata {

struct MainData {
    int ScalefacL[2][2][22] = {};
    int ScalefacS[2][2][13][3] = {};
    float Is[2][2][576] = {};
    // MPEG-2 intensity stereo: the largest legal position of each band of
    // the right channel ((1 << slen) − 1 marks an illegal one).
    int IsMaxL[2][22] = {};
    int IsMaxS[2][13] = {};
};

// Reads scale factors and Huffman data of every granule and channel from
// b, which stands at the first main-data bit of the frame.
hw::Result<void> Read(MainData& md, sideinfo::SideInfo& si, bits::Bits& b, const frameheader::FrameHeader& h);

}  // namespace mp3::maindata
