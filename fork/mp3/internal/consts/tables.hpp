#pragma once

// The fixed data tables of Layer III (ISO/IEC 11172-3 Annex B and
// ISO/IEC 13818-3), generated into tables.cpp.

#include <cstdint>

namespace mp3::consts {

// [0] MPEG-1, [1] MPEG-2 (low sampling frequencies); -1 marks forbidden.
extern const int BitrateKbps[2][16];
extern const int SamplingRates[2][3];
// Rows in the order 44.1, 48, 32, 22.05, 24, 16 kHz: LowSamplingFrequency
// × 3 + sampling-frequency index.
extern const int SfBandLong[6][23];
extern const int SfBandShort[6][14];
extern const int Slen[16][2];
extern const int Pretab[22];
extern const int NrOfSfbBlock[6][3][4];
// [slen1, slen2, slen3, slen4, preflag, band-count row]
extern const int MPEG2ScalefacNormal[512][6];
extern const int MPEG2ScalefacIntensity[256][6];
extern const double AliasCs[8];
extern const double AliasCa[8];
extern const int SynthWindow65536[512];

struct HuffRow {
    uint8_t X, Y, Len;
    uint32_t Code;
};
struct HuffMeta {
    int Used, Xlen, Linbits, Count;
};
struct QuadRow {
    uint8_t VWXY, Len;
    uint32_t Code;
};
extern const HuffRow HuffRows[];
extern const int HuffOffsets[33];
extern const HuffMeta HuffTables[32];
extern const QuadRow QuadRows[2][16];

}  // namespace mp3::consts
