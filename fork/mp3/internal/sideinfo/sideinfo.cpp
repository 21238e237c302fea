/*
 * Reads the side information as one block of bytes and unpacks it in bit order, so the order of
 * the reads is the format itself. MPEG-1 and the lower sampling rates differ in field widths.
 * Fields that the stream leaves out are set to fixed values, so nothing from an earlier frame
 * survives in a reused struct.
 */
#include "fork/mp3/internal/sideinfo/sideinfo.hpp"

#include "internal/core/format.hpp"

namespace mp3::sideinfo {

hw::Result<void> Read(SideInfo& si, consts::FullReader& source, const frameheader::FrameHeader& h,
                      std::span<uint8_t> scratch) {
    const int size = h.SideInfoSize();
    auto buf = scratch.first(static_cast<size_t>(size));
    auto r = source.ReadFull(buf);
    if (r.N < buf.size()) {
        // A short block counts as an unexpected end, even if the source gave no status; another
        // error keeps its own text.
        if (!r.Err || r.IsEOF()) return hw::Fail(consts::UnexpectedEOF("sideinfo.Read"));
        return hw::Fail(hw::Error(hw::Sprintf("mp3: couldn't read sideinfo %d bytes: %v", size, *r.Err)));
    }
    bits::Bits b;
    b.Reset(buf);
    const int nch = h.NumberOfChannels();
    const bool mpeg1 = h.LowSamplingFrequency() == 0;
    if (mpeg1) {
        // Nine bits reach back up to 511 bytes, the eight bits of the other layout up to 255.
        si.MainDataBegin = static_cast<int>(b.Bits_(9));
        si.PrivateBits = static_cast<int>(b.Bits_(nch == 1 ? 5 : 3));
        for (int ch = 0; ch < nch; ch++)
            for (int band = 0; band < 4; band++) si.Scfsi[ch][band] = b.Bit();
    } else {
        si.MainDataBegin = static_cast<int>(b.Bits_(8));
        si.PrivateBits = static_cast<int>(b.Bits_(nch == 1 ? 1 : 2));
        for (auto& s : si.Scfsi)
            for (int& v : s) v = 0;
    }
    const int ngr = h.Granules();
    for (int gr = 0; gr < ngr; gr++) {
        for (int ch = 0; ch < nch; ch++) {
            si.Part2_3Length[gr][ch] = static_cast<int>(b.Bits_(12));
            si.BigValues[gr][ch] = static_cast<int>(b.Bits_(9));
            si.GlobalGain[gr][ch] = static_cast<int>(b.Bits_(8));
            si.ScalefacCompress[gr][ch] = static_cast<int>(b.Bits_(mpeg1 ? 4 : 9));
            si.WinSwitchFlag[gr][ch] = b.Bit();
            if (si.WinSwitchFlag[gr][ch] == 1) {
                si.BlockType[gr][ch] = static_cast<int>(b.Bits_(2));
                si.MixedBlockFlag[gr][ch] = b.Bit();
                for (int r2 = 0; r2 < 2; r2++) si.TableSelect[gr][ch][r2] = static_cast<int>(b.Bits_(5));
                si.TableSelect[gr][ch][2] = 0;
                for (int w = 0; w < 3; w++) si.SubblockGain[gr][ch][w] = static_cast<int>(b.Bits_(3));
                // Switched blocks carry no region counts. The two add up to 20 here, so
                // readHuffman's second index comes to 22; for block type 2 it ignores them and
                // uses fixed bounds.
                si.Region0Count[gr][ch] = si.BlockType[gr][ch] == 2 && si.MixedBlockFlag[gr][ch] == 0 ? 8 : 7;
                si.Region1Count[gr][ch] = 20 - si.Region0Count[gr][ch];
            } else {
                for (int r3 = 0; r3 < 3; r3++) si.TableSelect[gr][ch][r3] = static_cast<int>(b.Bits_(5));
                si.Region0Count[gr][ch] = static_cast<int>(b.Bits_(4));
                si.Region1Count[gr][ch] = static_cast<int>(b.Bits_(3));
                si.BlockType[gr][ch] = 0;
                si.MixedBlockFlag[gr][ch] = 0;
                for (int w = 0; w < 3; w++) si.SubblockGain[gr][ch][w] = 0;
            }
            // The 0 is provisional: readScalefactorsMPEG2 replaces it from its table.
            si.Preflag[gr][ch] = mpeg1 ? b.Bit() : 0;
            si.ScalefacScale[gr][ch] = b.Bit();
            si.Count1TableSelect[gr][ch] = b.Bit();
        }
    }
    return hw::Ok();
}

}  // namespace mp3::sideinfo
