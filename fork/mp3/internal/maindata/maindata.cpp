/*
 * Decodes a frame's main data from one bit reader, granule by granule and channel by channel:
 * first the scale factors, then the Huffman-coded lines. The coded length in the side information
 * covers both parts, so Read notes the bit position before the scale factors and readHuffman
 * measures the end from there. Granule 0 has to come first, because granule 1 may copy its scale
 * factors. Results also flow back into the side information: Count1, and Preflag for frames of one
 * granule.
 */
#include "fork/mp3/internal/maindata/maindata.hpp"

#include "fork/mp3/internal/consts/tables.hpp"
#include "fork/mp3/internal/huffman/huffman.hpp"
#include <algorithm>

#include "internal/core/format.hpp"

namespace mp3::maindata {
namespace {

using frameheader::FrameHeader;

// The 512-entry MPEG-2 scale-factor length table: four 3-bit lengths from
// bit 0, the band-count row at bits 12-14 and the preflag at bit 15.
struct LsfTable {
    uint16_t normal[512];
    uint16_t intensity[256];
    static uint16_t pack(const int r[6]) {
        // The last two columns swap places: r[5], the row, goes to bit 12 and r[4], the preflag,
        // to bit 15. For example {1, 2, 3, 0, 1, 2} packs to 1 + 16 + 192 + 8192 + 32768 = 41169.
        return static_cast<uint16_t>(r[0] | (r[1] << 3) | (r[2] << 6) | (r[3] << 9) | (r[5] << 12) | (r[4] << 15));
    }
    LsfTable() {
        for (int i = 0; i < 512; i++) normal[i] = pack(consts::MPEG2ScalefacNormal[i]);
        for (int i = 0; i < 256; i++) intensity[i] = pack(consts::MPEG2ScalefacIntensity[i]);
    }
};

const LsfTable& lsfTable() {
    static const LsfTable t;
    return t;
}

void readScalefactorsMPEG1(MainData& md, const sideinfo::SideInfo& si, bits::Bits& b, int gr, int ch) {
    const int slen1 = consts::Slen[si.ScalefacCompress[gr][ch]][0];
    const int slen2 = consts::Slen[si.ScalefacCompress[gr][ch]][1];
    if (si.WinSwitchFlag[gr][ch] == 1 && si.BlockType[gr][ch] == 2) {
        int first = 0;
        if (si.MixedBlockFlag[gr][ch] == 1) {
            for (int sfb = 0; sfb < 8; sfb++) md.ScalefacL[gr][ch][sfb] = static_cast<int>(b.Bits_(slen1));
            // Eight long bands are followed by short bands from 3 on, so a mixed block takes 8 + 9
            // values of slen1 bits and 18 of slen2.
            first = 3;
        }
        for (int sfb = first; sfb < 12; sfb++)
            for (int w = 0; w < 3; w++) md.ScalefacS[gr][ch][sfb][w] = static_cast<int>(b.Bits_(sfb < 6 ? slen1 : slen2));
        // Band 12 has no scale factor in the stream; zeroing it removes what an earlier frame
        // left.
        for (int w = 0; w < 3; w++) md.ScalefacS[gr][ch][12][w] = 0;
        return;
    }
    static constexpr int groups[5] = {0, 6, 11, 16, 21};
    for (int g = 0; g < 4; g++) {
        const int len = g < 2 ? slen1 : slen2;
        for (int sfb = groups[g]; sfb < groups[g + 1]; sfb++) {
            // A shared group takes no bits from the stream, so the copy must not advance the
            // reader. The flag counts only in granule 1.
            if (gr == 1 && si.Scfsi[ch][g] == 1) {
                md.ScalefacL[1][ch][sfb] = md.ScalefacL[0][ch][sfb];
            } else {
                md.ScalefacL[gr][ch][sfb] = static_cast<int>(b.Bits_(len));
            }
        }
    }
    md.ScalefacL[gr][ch][21] = 0;
}

void readScalefactorsMPEG2(MainData& md, sideinfo::SideInfo& si, bits::Bits& b, const FrameHeader& h, int ch) {
    const int sfc = si.ScalefacCompress[0][ch];
    const bool intensityRight = ch == 1 && h.UseIntensityStereo();
    // The 9-bit value is at most 511, so halving it keeps the index within the 256 intensity
    // entries.
    const uint16_t e = intensityRight ? lsfTable().intensity[sfc >> 1] : lsfTable().normal[sfc];
    const int slen[4] = {e & 7, (e >> 3) & 7, (e >> 6) & 7, (e >> 9) & 7};
    const int row = (e >> 12) & 7;
    // The side information has no preflag bit for these frames; the table supplies it here.
    si.Preflag[0][ch] = (e >> 15) & 1;
    const bool shortBlock = si.WinSwitchFlag[0][ch] == 1 && si.BlockType[0][ch] == 2;
    const bool mixed = shortBlock && si.MixedBlockFlag[0][ch] == 1;
    const int kind = shortBlock ? (mixed ? 2 : 1) : 0;
    int values[54] = {}, maxes[54] = {};
    int k = 0;
    for (int i = 0; i < 4; i++) {
        const int n = consts::NrOfSfbBlock[row][kind][i];
        for (int j = 0; j < n && k < 54; j++, k++) {
            values[k] = static_cast<int>(b.Bits_(slen[i]));
            // A length of 3 bits gives 7, and a length of 0 gives 0, with the value itself read as
            // 0.
            maxes[k] = (1 << slen[i]) - 1;
        }
    }
    auto& L = md.ScalefacL[0][ch];
    auto& S = md.ScalefacS[0][ch];
    for (int& v : L) v = 0;
    for (auto& s : S)
        for (int& v : s) v = 0;
    int* maxL = md.IsMaxL[ch];
    for (int i = 0; i < 22; i++) md.IsMaxL[ch][i] = 0;
    for (int i = 0; i < 13; i++) md.IsMaxS[ch][i] = 0;
    k = 0;
    if (shortBlock) {
        int first = 0;
        if (mixed) {
            // Six long bands here, against eight in the MPEG-1 reader. With the 9 short bands of
            // three windows that makes 6 + 27 = 33 values.
            for (int sfb = 0; sfb < 6; sfb++, k++) {
                L[sfb] = values[k];
                maxL[sfb] = maxes[k];
            }
            first = 3;
        }
        for (int sfb = first; sfb < 12; sfb++)
            for (int w = 0; w < 3; w++, k++) {
                S[sfb][w] = values[k];
                md.IsMaxS[ch][sfb] = maxes[k];
            }
        md.IsMaxS[ch][12] = md.IsMaxS[ch][11];
    } else {
        for (int sfb = 0; sfb < 21; sfb++, k++) {
            L[sfb] = values[k];
            maxL[sfb] = maxes[k];
        }
        // Band 21 has no value of its own and borrows the limit of band 20, while its scale factor
        // stays 0.
        maxL[21] = maxL[20];
    }
}

hw::Result<void> readHuffman(MainData& md, sideinfo::SideInfo& si, bits::Bits& b, const FrameHeader& h, int part2Start,
                             int gr, int ch) {
    float* is = md.Is[gr][ch];
    const int end = part2Start + si.Part2_3Length[gr][ch];
    if (si.Part2_3Length[gr][ch] == 0) {
        std::fill(is, is + 576, 0.0f);
        si.Count1[gr][ch] = 0;
        b.SetPos(end);
        return hw::Ok();
    }
    const int* band = consts::SfBandLong[h.RateIndex()];
    int region1, region2;
    if (si.WinSwitchFlag[gr][ch] == 1 && si.BlockType[gr][ch] == 2) {
        // With the second bound at 576 the third region is empty, so short blocks use two tables.
        region1 = 36;
        region2 = 576;
    } else {
        // The counts are stored one less than the number of bands: 7 and 13 give i = 8 and j = 22,
        // the last index accepted. The largest coded counts, 15 and 7, would give j = 24 and are
        // refused.
        const int i = si.Region0Count[gr][ch] + 1;
        const int j = si.Region0Count[gr][ch] + si.Region1Count[gr][ch] + 2;
        if (i < 0 || i >= 23) return hw::Fail(hw::Error(hw::Sprintf("mp3: readHuffman failed: invalid index i: %d", i)));
        if (j < 0 || j >= 23) return hw::Fail(hw::Error(hw::Sprintf("mp3: readHuffman failed: invalid index j: %d", j)));
        region1 = band[i];
        region2 = band[j];
    }
    // BigValues counts pairs, so 288 fills all 576 lines and 289 is refused before anything is
    // written past the array.
    const int bigLines = si.BigValues[gr][ch] * 2;
    if (bigLines > 576) return hw::Fail(hw::Error(hw::Sprintf("mp3: is_pos was too big: %d", bigLines)));
    int isPos = 0;
    // Clamping keeps the bounds in ascending order. With region1 = 36 and bigLines = 20 all three
    // are 20, and the later regions are skipped.
    const int bounds[3] = {std::min(region1, bigLines), std::min(std::max(region2, region1), bigLines), bigLines};
    for (int region = 0; region < 3; region++) {
        const int table = si.TableSelect[gr][ch][region];
        if (isPos >= bounds[region]) continue;
        isPos = huffman::DecodePairs(b, table, is, isPos, bounds[region]);
        if (isPos < bounds[region]) {
            // Again bit by bit from the failing code, for where it went wrong.
            huffman::Pair p;
            int point = 0;
            huffman::DecodePair(b, table, p, point);
            return hw::Fail(huffman::IllegalCode(end - b.BitPos(), point, table));
        }
    }
    const int quadTable = si.Count1TableSelect[gr][ch];
    bool illegal = false;
    isPos = huffman::DecodeQuads(b, quadTable, is, isPos, end, illegal);
    if (illegal) {
        int q[4];
        int point = 0;
        huffman::DecodeQuad(b, quadTable, q, point);
        return hw::Fail(huffman::IllegalCode(end - b.BitPos(), point, quadTable + 32));
    }
    // This is the index just past the last decoded line, not a number of quads.
    si.Count1[gr][ch] = isPos;
    std::fill(is + isPos, is + 576, 0.0f);
    // Jumps over any bits left unused, so the next channel's scale factors start at the right bit.
    b.SetPos(end);
    return hw::Ok();
}

}  // namespace

hw::Result<void> Read(MainData& md, sideinfo::SideInfo& si, bits::Bits& b, const FrameHeader& h) {
    const int nch = h.NumberOfChannels();
    const int ngr = h.Granules();
    for (int gr = 0; gr < ngr; gr++) {
        for (int ch = 0; ch < nch; ch++) {
            const int part2Start = b.BitPos();
            if (ngr == 2) {
                readScalefactorsMPEG1(md, si, b, gr, ch);
            } else {
                readScalefactorsMPEG2(md, si, b, h, ch);
            }
            if (auto r = readHuffman(md, si, b, h, part2Start, gr, ch); !r) return r;
        }
    }
    return hw::Ok();
}

}  // namespace mp3::maindata
