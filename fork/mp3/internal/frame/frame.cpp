#include "fork/mp3/internal/frame/frame.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <emmintrin.h>
#include <numbers>

#include "fork/mp3/internal/consts/tables.hpp"
#include "fork/mp3/internal/frame/pow43.hpp"
#include "fork/mp3/internal/imdct/imdct.hpp"
#include "fork/mp3/internal/imdct/vectors.hpp"
#include "internal/core/format.hpp"
#include "internal/pmath/pmath.hpp"

// The build may give the vector kernels a second form for wider vectors,
// chosen when the program starts by what the processor offers; both run the
// same operations in the same order, so they give the same bits.
#ifndef MP3_VECTOR_KERNEL
#define MP3_VECTOR_KERNEL
#endif

namespace mp3::frame {
namespace {

// Built with the portable maths, so the decoded samples (which feed the
// song levels' analysis) are the same bits on every platform.
struct Tables {
    // 2^(n / 4) for the requantisation gains, n from gainLow; the gain
    // exponents are whole quarters.
    static constexpr int gainLow = -512, gainCount = 512 + 64;
    double gain[gainCount];
    // 1 / (2 cos(π(2n + 1) / 2N)) for the fast 32-point DCT, N = 32, 16, ... 2.
    float dctScale[6][16];
    float window[512];
    // The window taps of the synthesis for output j of a slot, with the
    // signs the V vector's values carry folded in (see subbandSynthesis):
    // on the newer slot of tap pair i, and on the older.
    float tapNew[8][32], tapOld[8][32];
    float cs[8], ca[8];
    Tables() {
        using hw::pmath::Cos;
        using hw::pmath::Pow;
        for (int i = 0; i < gainCount; i++) gain[i] = Pow(2.0, (gainLow + i) / 4.0);
        for (int r = 0; r < 6; r++) {
            const int* bl = consts::SfBandLong[r];
            const int* bs = consts::SfBandShort[r];
            for (int sfb = 0; sfb < 22; sfb++)
                for (int i = bl[sfb]; i < bl[sfb + 1]; i++) lineSlot[0][r][i] = static_cast<uint8_t>(sfb);
            for (int sfb = 0; sfb < 13; sfb++) {
                const int width = bs[sfb + 1] - bs[sfb];
                for (int w = 0; w < 3; w++)
                    for (int j = 0; j < width; j++)
                        lineSlot[1][r][3 * bs[sfb] + w * width + j] = static_cast<uint8_t>(22 + 3 * sfb + w);
            }
            for (int i = 0; i < 576; i++) lineSlot[2][r][i] = i < 3 * bs[3] ? lineSlot[0][r][i] : lineSlot[1][r][i];
        }
        for (int lvl = 0, n = 32; n >= 2; lvl++, n /= 2)
            for (int k = 0; k < n / 2; k++)
                dctScale[lvl][k] = static_cast<float>(1.0 / (2 * Cos(std::numbers::pi * (2 * k + 1) / (2.0 * n))));
        for (int i = 0; i < 512; i++) window[i] = static_cast<float>(consts::SynthWindow65536[i] / 65536.0);
        for (int i = 0; i < 8; i++)
            for (int j = 0; j < 32; j++) {
                tapNew[i][j] = j < 16 ? window[64 * i + j] : -window[64 * i + j];
                tapOld[i][j] = -window[64 * i + 32 + j];
            }
        for (int i = 0; i < 8; i++) {
            cs[i] = static_cast<float>(consts::AliasCs[i]);
            ca[i] = static_cast<float>(consts::AliasCa[i]);
        }
    }
    // The gain slot of every line, per rate row and block kind: long band
    // sfb at sfb, short band sfb's window w at 22 + 3 sfb + w; mixed blocks
    // take long bands below line 36.
    static constexpr int slotCount = 22 + 39;
    uint8_t lineSlot[3][6][576];
    // 2^(quarters / 4).
    double Gain(int quarters) const { return gain[std::clamp(quarters - gainLow, 0, gainCount - 1)]; }
};

const Tables& tables() {
    static const Tables t;
    return t;
}

// A granule's subband samples: 32 rows (subbands) of 18 time slots, each
// row padded to whole vectors of 4.
constexpr int slots = 18, rowLen = 20;
using Row = float[rowLen];

using vec::loadv;
using vec::storev;
using vec::V4;
using vec::V8;

// A row of sums as vectors of 8, 8 and 4 lanes. Each lane adds its
// products in the order given.
static_assert(rowLen == 20);
struct Lanes {
    V8 a{}, b{};
    V4 c{};
    [[gnu::always_inline]] void add(const float* v, float w) {
        V8 x, y;
        V4 z;
        loadv(x, v);
        loadv(y, v + 8);
        loadv(z, v + 16);
        a += x * w;
        b += y * w;
        c += z * w;
    }
    [[gnu::always_inline]] void store(float* out) const {
        storev(out, a);
        storev(out + 8, b);
        storev(out + 16, c);
    }
};

// X[k] = Σ x[n] cos(π(2n + 1)k / 2N), the DCT-II by even/odd splitting, of
// every time slot at once: each step runs along the 18 slots of a row, in
// the order a single slot's transform takes. X[k] goes to row k × S, so the
// even half's outputs land in their places uncopied.
template <int N, int S = 1>
void dctRows(const Row* x, Row* X, const Tables& t, int level) {
    const float* scale = t.dctScale[level];
    if constexpr (N == 2) {
        const float sc = scale[0];
        for (int s = 0; s < rowLen; s++) {
            X[0][s] = x[0][s] + x[1][s];
            X[S][s] = (x[0][s] - x[1][s]) * sc;
        }
    } else {
        Row a[N / 2], b[N / 2], B[N / 2];
        for (int n = 0; n < N / 2; n++) {
            const float sc = scale[n];
            for (int s = 0; s < rowLen; s++) {
                a[n][s] = x[n][s] + x[N - 1 - n][s];
                b[n][s] = (x[n][s] - x[N - 1 - n][s]) * sc;
            }
        }
        dctRows<N / 2, 2 * S>(a, X, t, level + 1);
        dctRows<N / 2>(b, B, t, level + 1);
        for (int k = 0; k < N / 2 - 1; k++)
            for (int s = 0; s < rowLen; s++) X[(2 * k + 1) * S][s] = B[k][s] + B[k + 1][s];
        for (int s = 0; s < rowLen; s++) X[(N - 1) * S][s] = B[N / 2 - 1][s];
    }
}

bool isShort(const sideinfo::SideInfo& si, int gr, int ch) {
    return si.WinSwitchFlag[gr][ch] == 1 && si.BlockType[gr][ch] == 2;
}

}  // namespace

Frame::Frame() : decodeOut(4608 / 2) {
    sideInfo = &sideInfoStorage;
    mainData = &mainDataStorage;
    tables();
}

void Frame::Reset() {
    mainDataBits = nullptr;
    reservoirLen = 0;
    std::memset(store, 0, sizeof store);
    std::memset(history, 0, sizeof history);
}

hw::Result<int64_t> Read(consts::FullReader& source, int64_t position, std::unique_ptr<Frame>& frame,
                         bool mainData) {
    if (!frame) frame = std::make_unique<Frame>();
    Frame& f = *frame;
    f.lastHeader = -1;
    auto hr = frameheader::ReadInto(source, position, f.readScratch);
    if (!hr) return hw::Fail(hr.error());
    f.lastHeader = hr->Position;
    const auto h = hr->Header;
    f.header = h;
    if (h.ProtectionBit() == 0) {
        auto r = source.ReadFull(std::span(f.readScratch, 2));
        if (r.N < 2) {
            if (!r.Err || r.IsEOF()) return hw::Fail(consts::UnexpectedEOF("readCRC"));
            return hw::Fail(hw::Error(hw::Sprintf("mp3: error at readCRC: %v", *r.Err)));
        }
    }
    if (h.ID() == 0) return hw::Fail(hw::Error("mp3: MPEG version 2.5 is not supported"));
    if (h.Layer() != 1) return hw::Fail(hw::Error(hw::Sprintf("mp3: only layer3 (want %d; got %d) is supported", 1, h.Layer())));

    const int frameSize = h.FrameSize();
    if (frameSize > 2000) return hw::Fail(hw::Error(hw::Sprintf("mp3: framesize = %d\n", frameSize)));
    f.sideInfo = &f.sideInfoStorage;
    if (auto r = sideinfo::Read(f.sideInfoStorage, source, h, f.readScratch); !r) return hw::Fail(r.error());

    const int size = frameSize - 4 - h.SideInfoSize() - (h.ProtectionBit() == 0 ? 2 : 0);
    if (size > 1500 || size < 0) return hw::Fail(hw::Error(hw::Sprintf("mp3: size = %d", size)));

    const int begin = f.sideInfoStorage.MainDataBegin;
    int c = 0;
    const int prevLen = f.mainDataBits != nullptr ? f.mainDataBits->LenInBytes() : 0;
    if (f.mainDataBits != nullptr) c = std::min(prevLen, begin);
    if (c + size > reservoirSize) return hw::Fail(hw::Error(hw::Sprintf("mp3: reservoir size = %d", c + size)));
    if (c > 0) std::memmove(f.reservoir, f.reservoir + (f.reservoirLen - c), static_cast<size_t>(c));
    auto r = source.ReadFull(std::span(f.reservoir + c, static_cast<size_t>(size)));
    if (r.N < static_cast<size_t>(size)) {
        const bool hadFewer = f.mainDataBits != nullptr && prevLen < begin;
        f.mainDataBits = nullptr;
        f.reservoirLen = 0;
        if (!r.Err || r.IsEOF()) return hw::Fail(consts::UnexpectedEOF(hadFewer ? "maindata.Read (1)" : "maindata.Read (2)"));
        return hw::Fail(*r.Err);
    }
    f.reservoirLen = c + size;
    f.bitStorage.Reset(std::span<const uint8_t>(f.reservoir, static_cast<size_t>(f.reservoirLen)));
    f.mainDataBits = &f.bitStorage;
    f.mainData = &f.mainDataStorage;
    if (!mainData) return hr->Position;
    if (auto m = maindata::Read(f.mainDataStorage, f.sideInfoStorage, f.bitStorage, h); !m) return hw::Fail(m.error());
    return hr->Position;
}

std::span<const uint8_t> Frame::Decode() {
    const size_t n = static_cast<size_t>(header.BytesPerFrame());
    if (decodeOut.size() * 2 < n) decodeOut.resize(n / 2);
    const int nch = header.NumberOfChannels();
    for (int gr = 0; gr < header.Granules(); gr++) {
        for (int ch = 0; ch < nch; ch++) {
            requantize(gr, ch);
            reorder(gr, ch);
        }
        stereo(gr);
        for (int ch = 0; ch < nch; ch++) {
            antialias(gr, ch);
            hybridSynthesis(gr, ch);
            frequencyInversion(gr, ch);
            subbandSynthesis(gr, ch);
        }
        writePCM(decodeOut.data() + static_cast<size_t>(gr) * consts::SamplesPerGr * 2, nch);
    }
    // Little-endian hosts only (x86-64 here and in the Windows build).
    return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(decodeOut.data()), n);
}

MP3_VECTOR_KERNEL void Frame::requantize(int gr, int ch) {
    const auto& si = *sideInfo;
    auto& md = *mainData;
    float* is = md.Is[gr][ch];
    const int count1 = si.Count1[gr][ch];
    // The gain exponent in quarters: (global_gain − 210)/4 less the scale
    // factors in halves or wholes.
    const int step = si.ScalefacScale[gr][ch] == 1 ? 4 : 2;
    const int gg = si.GlobalGain[gr][ch];
    const Tables& t = tables();
    const double* pow43 = Pow43;
    // One pass over the lines, each with its band's gain (no loop per band,
    // whose lengths the branch predictor cannot follow), in steps that run
    // along vectors but for the two look-ups.
    double g[Tables::slotCount];
    for (int sfb = 0; sfb < 22; sfb++)
        g[sfb] = t.Gain(gg - 210 - (md.ScalefacL[gr][ch][sfb] + si.Preflag[gr][ch] * consts::Pretab[sfb]) * step);
    for (int sfb = 0; sfb < 13; sfb++)
        for (int w = 0; w < 3; w++)
            g[22 + 3 * sfb + w] = t.Gain(gg - 210 - 8 * si.SubblockGain[gr][ch][w] - md.ScalefacS[gr][ch][sfb][w] * step);
    const int kind = !isShort(si, gr, ch) ? 0 : si.MixedBlockFlag[gr][ch] == 1 ? 2 : 1;
    const uint8_t* slot = t.lineSlot[kind][header.RateIndex()];
    // The quadruples' lines, from the big values on, are 0 or ±1: as
    // pow43 of 1 is 1, each is its gain with the line's sign.
    const int big = std::min(2 * si.BigValues[gr][ch], count1);
    int a[576];
    double m[576];
    for (int i = 0; i < big; i++) a[i] = std::min(static_cast<int>(std::fabs(is[i])), 8206);
    for (int i = 0; i < big; i++) m[i] = pow43[a[i]] * g[slot[i]];
    for (int i = 0; i < big; i++) is[i] = std::copysign(static_cast<float>(m[i]), is[i]);
    float gf[Tables::slotCount];
    for (int k = 0; k < Tables::slotCount; k++) gf[k] = static_cast<float>(g[k]);
    for (int i = big; i < count1; i++) is[i] *= gf[slot[i]];
}

void Frame::reorder(int gr, int ch) {
    const auto& si = *sideInfo;
    if (!isShort(si, gr, ch)) return;
    float* is = mainData->Is[gr][ch];
    const int* bs = consts::SfBandShort[header.RateIndex()];
    const int first = si.MixedBlockFlag[gr][ch] == 1 ? 3 : 0;
    for (int sfb = first; sfb < 13; sfb++) {
        const int start = bs[sfb], width = bs[sfb + 1] - bs[sfb];
        for (int w = 0; w < 3; w++)
            for (int j = 0; j < width; j++) scratchRe[3 * start + 3 * j + w] = is[3 * start + w * width + j];
    }
    const int from = 3 * bs[first];
    std::memcpy(is + from, scratchRe + from, sizeof(float) * static_cast<size_t>(576 - from));
}

void Frame::stereo(int gr) {
    if (header.Mode() != frameheader::FrameHeader::ModeJointStereo) return;
    const bool ms = header.UseMSStereo();
    const bool intensity = header.UseIntensityStereo();
    if (!ms && !intensity) return;
    auto& si = *sideInfo;
    auto& md = *mainData;
    float* L = md.Is[gr][0];
    float* R = md.Is[gr][1];
    // The intensity-coded bands (count lines from first, stride apart, and
    // their gains), put in place after the mid/side pass from the left
    // channel as it was: that pass so runs over every line without a test
    // per line. At most 22 long bands, or 3 × 13 short and 8 long.
    struct IntensityBand {
        int first, count, stride;
        float kl, kr;
    };
    IntensityBand isBands[22 + 3 * 13 + 8];
    int isCount = 0;
    if (intensity) {
        const bool mpeg1 = header.LowSamplingFrequency() == 0;
        const int* bl = consts::SfBandLong[header.RateIndex()];
        const int* bs = consts::SfBandShort[header.RateIndex()];
        const int iscale = si.ScalefacCompress[gr][1] & 1;
        const double io = iscale ? std::sqrt(0.5) : hw::pmath::Pow(2.0, -0.25);
        // Gains of the left-channel sum for one intensity position, or
        // false when the position is illegal (no intensity there).
        auto gains = [&](int pos, int illegal, float& kl, float& kr) {
            if (mpeg1) {
                if (pos >= 7) return false;
                if (pos == 6) {
                    kl = 1, kr = 0;
                    return true;
                }
                double sn, cn;
                hw::pmath::SinCos(pos * std::numbers::pi / 12, sn, cn);
                const double t = sn / cn;
                kl = static_cast<float>(t / (1 + t));
                kr = static_cast<float>(1 / (1 + t));
                return true;
            }
            if (pos == illegal) return false;
            if (pos == 0) {
                kl = kr = 1;
            } else if (pos % 2 == 1) {
                kl = static_cast<float>(hw::pmath::Pow(io, (pos + 1) / 2)), kr = 1;
            } else {
                kl = 1, kr = static_cast<float>(hw::pmath::Pow(io, pos / 2));
            }
            return true;
        };
        auto band = [&](int first, int count, int stride, int pos, int illegal) {
            float kl, kr;
            if (gains(pos, illegal, kl, kr)) isBands[isCount++] = {first, count, stride, kl, kr};
        };
        auto longFrom = [&](int firstBand, int lastBandExcl) {
            for (int sfb = firstBand; sfb < lastBandExcl; sfb++) {
                const int src = sfb == 21 ? 20 : sfb;
                const int pos = md.ScalefacL[gr][1][src];
                const int illegal = mpeg1 ? 7 : md.IsMaxL[1][src];
                band(bl[sfb], bl[sfb + 1] - bl[sfb], 1, pos, illegal);
            }
        };
        // The right channel's lines from its Count1 on are zero, and
        // reordering short blocks keeps each line within its band: the
        // searches for its last line start there.
        const int count1R = std::min(si.Count1[gr][1], 576);
        if (!isShort(si, gr, 1)) {
            int last = -1;
            for (int i = count1R - 1; i >= 0; i--)
                if (R[i] != 0) {
                    last = i;
                    break;
                }
            int bound = 0;
            while (bound < 22 && bl[bound] <= last) bound++;
            longFrom(bound, 22);
        } else {
            const bool mixed = si.MixedBlockFlag[gr][1] == 1;
            const int first = mixed ? 3 : 0;
            int maxBound = first;
            int top = first - 1;
            for (int sfb = first; sfb < 13 && 3 * bs[sfb] < count1R; sfb++) top = sfb;
            for (int w = 0; w < 3; w++) {
                int bound = first;
                for (int sfb = top; sfb >= first; sfb--) {
                    bool nonzero = false;
                    for (int j = 0; j < bs[sfb + 1] - bs[sfb] && !nonzero; j++) nonzero = R[3 * (bs[sfb] + j) + w] != 0;
                    if (nonzero) {
                        bound = sfb + 1;
                        break;
                    }
                }
                maxBound = std::max(maxBound, bound);
                for (int sfb = bound; sfb < 13; sfb++) {
                    const int src = sfb == 12 ? 11 : sfb;
                    const int pos = md.ScalefacS[gr][1][src][w];
                    const int illegal = mpeg1 ? 7 : md.IsMaxS[1][src];
                    band(3 * bs[sfb] + w, bs[sfb + 1] - bs[sfb], 3, pos, illegal);
                }
            }
            if (mixed && maxBound == first) {
                // Nothing of the right channel in the short part: the long
                // part above its last line is intensity-coded too.
                int last = -1;
                for (int i = 35; i >= 0; i--)
                    if (R[i] != 0) {
                        last = i;
                        break;
                    }
                int bound = 0;
                while (bl[bound] < 36 && bl[bound] <= last) bound++;
                int longEnd = 0;
                while (bl[longEnd] < 36) longEnd++;
                longFrom(bound, longEnd);
            }
        }
    }
    float leftIn[576];
    if (ms && isCount > 0) std::memcpy(leftIn, L, sizeof leftIn);
    if (ms) {
        // Reordered short blocks can put lines above Count1, so the limit
        // only holds when both channels are long blocks.
        const int n = intensity || isShort(si, gr, 0) || isShort(si, gr, 1)
                          ? 576
                          : std::max(si.Count1[gr][0], si.Count1[gr][1]);
        // Four lines a step: what the compiler makes of the plain loop,
        // written out so the sanitized build runs it the same way.
        constexpr float c = 0.70710677f;
        int i = 0;
        for (; i + 4 <= n; i += 4) {
            V4 m, s;
            loadv(m, L + i);
            loadv(s, R + i);
            storev(L + i, (m + s) * c);
            storev(R + i, (m - s) * c);
        }
        for (; i < n; i++) {
            const float m = L[i], s = R[i];
            L[i] = (m + s) * c;
            R[i] = (m - s) * c;
        }
    }
    const float* from = ms ? leftIn : L;
    for (int k = 0; k < isCount; k++) {
        const IntensityBand& b = isBands[k];
        int j = 0;
        if (b.stride == 1) {
            // Long bands four lines a step, as the mid/side pass.
            for (; j + 4 <= b.count; j += 4) {
                V4 v;
                loadv(v, from + b.first + j);
                storev(L + b.first + j, v * b.kl);
                storev(R + b.first + j, v * b.kr);
            }
        }
        for (int line = b.first + j * b.stride; j < b.count; j++, line += b.stride) {
            const float v = from[line];
            L[line] = v * b.kl;
            R[line] = v * b.kr;
        }
    }
    // Both channels may now have lines up to the larger count.
    const int c = std::max(si.Count1[gr][0], si.Count1[gr][1]);
    si.Count1[gr][0] = si.Count1[gr][1] = intensity ? 576 : c;
}

void Frame::antialias(int gr, int ch) {
    const auto& si = *sideInfo;
    int limit = 31;
    if (isShort(si, gr, ch)) limit = si.MixedBlockFlag[gr][ch] == 1 ? 1 : 0;
    float* is = mainData->Is[gr][ch];
    const auto& t = tables();
    for (int sb = 0; sb < limit; sb++) {
        // The 8 butterflies across one boundary: lines below it downwards,
        // lines above it upwards.
        float lo[8], hi[8];
        for (int i = 0; i < 8; i++) {
            lo[i] = is[18 * sb + 17 - i];
            hi[i] = is[18 * (sb + 1) + i];
        }
        float a[8], b[8];
        for (int i = 0; i < 8; i++) {
            a[i] = lo[i] * t.cs[i] - hi[i] * t.ca[i];
            b[i] = hi[i] * t.cs[i] + lo[i] * t.ca[i];
        }
        for (int i = 0; i < 8; i++) {
            is[18 * sb + 17 - i] = a[i];
            is[18 * (sb + 1) + i] = b[i];
        }
    }
}

MP3_VECTOR_KERNEL void Frame::hybridSynthesis(int gr, int ch) {
    const auto& si = *sideInfo;
    float* is = mainData->Is[gr][ch];
    // The transform of silence is silence: above the last subband that
    // holds a line, only the overlap is left. No line from Count1 on holds
    // one, but for the alias butterflies' 8 lines into the next subband;
    // reordering short blocks keeps each line within its band.
    int end = si.Count1[gr][ch];
    if (isShort(si, gr, ch)) {
        const int* bs = consts::SfBandShort[header.RateIndex()];
        for (int sfb = 0; sfb < 13; sfb++)
            if (3 * bs[sfb] < end && end < 3 * bs[sfb + 1]) end = 3 * bs[sfb + 1];
    }
    const int top = std::min(32, (end + 17) / 18 + 1);
    const int kind = si.WinSwitchFlag[gr][ch] == 1 ? si.BlockType[gr][ch] : 0;
    const bool mixed = si.WinSwitchFlag[gr][ch] == 1 && si.MixedBlockFlag[gr][ch] == 1;
    float out[36];
    for (int sb = 0; sb < 32;) {
        float* line = is + 18 * sb;
        float* st = store[ch][sb];
        if (sb >= top) {
            for (int i = 0; i < 18; i++) {
                line[i] = st[i];
                st[i] = 0;
            }
            sb++;
            continue;
        }
        // Four long subbands at once; lines above top are zero and give
        // zero there, as the silent path does.
        if (kind != 2 && !(mixed && sb < 2) && sb % 4 == 0) {
            imdct::Long4(line, kind, st);
            sb += 4;
            continue;
        }
        const int bt = mixed && sb < 2 ? 0 : kind;
        imdct::Win(line, bt, out);
        for (int i = 0; i < 18; i++) {
            line[i] = out[i] + st[i];
            st[i] = out[18 + i];
        }
        sb++;
    }
}

void Frame::frequencyInversion(int gr, int ch) {
    float* is = mainData->Is[gr][ch];
    for (int sb = 1; sb < 32; sb += 2)
        for (int i = 1; i < 18; i += 2) is[18 * sb + i] = -is[18 * sb + i];
}

[[gnu::flatten]] MP3_VECTOR_KERNEL void Frame::subbandSynthesis(int gr, int ch) {
    const float* is = mainData->Is[gr][ch];
    const auto& t = tables();
    // The 64 new V values of each slot come from one 32-point DCT (the
    // synthesis matrix through its symmetries); all 18 are taken at once.
    Row in[32], X[32];
    for (int k = 0; k < 32; k++) {
        for (int s = 0; s < slots; s++) in[k][s] = is[slots * k + s];
        in[k][slots] = in[k][slots + 1] = 0;
    }
    dctRows<32>(in, X, t, 0);
    // Each history row holds one DCT output over time: the last 15 slots
    // of the previous granule, then this granule's 18.
    float (*h)[historyLen] = history[ch];
    for (int k = 0; k < 32; k++) {
        for (int s = 0; s < historyBack; s++) h[k][s] = h[k][s + slots];
        for (int s = 0; s < slots; s++) h[k][historyBack + s] = X[k][s];
    }
    // Output j of slot ts sums, over tap pairs i, V value j of slot ts − 2i
    // and V value 32 + j of slot ts − 2i − 1, in that order, as the V ring
    // of 16 slots gives them. V value j of a slot is X[16 + j] (j < 16), 0
    // (j = 16) or −X[48 − j]; value 32 + j is −X[16 − j] (j ≤ 16) or
    // −X[j − 16]. So every slot's output j is taken at once along a
    // history row, with the signs in the taps.
    // Outputs j and 32 − j (0 < j < 16) read the same two rows, so each
    // row is loaded once for both sums; each sum keeps its own order. V
    // value 16 is 0: its row adds nothing but a zero's sign, which the
    // conversion to whole samples drops.
    // Each output's sums go out as a row over the slots; writePCM turns
    // them into slot order.
    float (*pcm)[rowLen] = synthOut[ch];
    // Each tap's products go into accumulators whole rows wide, the tap
    // pairs outermost: left to the compiler the sums ran one chain of
    // dependent adds at a time.
    auto sum = [&](int j, const float* newer, const float* older) {
        Lanes acc;
        for (int i = 0; i < 8; i++) {
            if (newer != nullptr) acc.add(newer + historyBack - 2 * i, t.tapNew[i][j]);
            acc.add(older + historyBack - 2 * i - 1, t.tapOld[i][j]);
        }
        acc.store(pcm[j]);
    };
    sum(0, h[16], h[16]);
    sum(16, nullptr, h[0]);
    for (int j = 1; j < 16; j++) {
        const int k = 32 - j;
        const float* newer = h[16 + j];
        const float* older = h[16 - j];
        Lanes a, b;
        for (int i = 0; i < 8; i++) {
            const float* vn = newer + historyBack - 2 * i;
            a.add(vn, t.tapNew[i][j]);
            b.add(vn, t.tapNew[i][k]);
            const float* vo = older + historyBack - 2 * i - 1;
            a.add(vo, t.tapOld[i][j]);
            b.add(vo, t.tapOld[i][k]);
        }
        a.store(pcm[j]);
        b.store(pcm[k]);
    }
}

MP3_VECTOR_KERNEL void Frame::writePCM(int16_t* out, int nch) const {
    // Each sample is the sum × 32,767, truncated toward zero, within
    // ±32,767; one channel goes to both sides. SSE2 is in every x86-64.
    // The clamps keep a NaN, whose conversion gives 0x80000000; keeping
    // the low 16 bits (the shifts) before the saturating pack gives what a
    // plain narrowing would.
    const __m128 scale = _mm_set1_ps(32767.0f), lo = _mm_set1_ps(-32767.0f), hi = _mm_set1_ps(32767.0f);
    auto whole = [&](__m128 x) {
        x = _mm_mul_ps(x, scale);
        x = _mm_max_ps(lo, x);  // x < lo ? lo : x
        x = _mm_min_ps(hi, x);  // x > hi ? hi : x
        const __m128i w = _mm_cvttps_epi32(x);
        return _mm_srai_epi32(_mm_slli_epi32(w, 16), 16);
    };
    // Outputs j0 to j0 + 7 of slots s0 to s0 + 3, as eight samples a slot.
    auto slotsOf = [](const float (*rows)[rowLen], int j0, int s0, __m128 (&first)[4], __m128 (&second)[4]) {
        for (int half = 0; half < 2; half++) {
            __m128(&v)[4] = half == 0 ? first : second;
            for (int r = 0; r < 4; r++) v[r] = _mm_loadu_ps(rows[j0 + 4 * half + r] + s0);
            _MM_TRANSPOSE4_PS(v[0], v[1], v[2], v[3]);
        }
    };
    const float (*L)[rowLen] = synthOut[0];
    const float (*R)[rowLen] = synthOut[nch == 2 ? 1 : 0];
    for (int s0 = 0; s0 < slots; s0 += 4)
        for (int j0 = 0; j0 < 32; j0 += 8) {
            __m128 la[4], lb[4], ra[4], rb[4];
            slotsOf(L, j0, s0, la, lb);
            slotsOf(R, j0, s0, ra, rb);
            for (int t = 0; t < 4 && s0 + t < slots; t++) {
                const __m128i l = _mm_packs_epi32(whole(la[t]), whole(lb[t]));
                const __m128i r = _mm_packs_epi32(whole(ra[t]), whole(rb[t]));
                // A sample frame is left then right.
                int16_t* at = out + 2 * (32 * (s0 + t) + j0);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm_unpacklo_epi16(l, r));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(at + 8), _mm_unpackhi_epi16(l, r));
            }
        }
}

}  // namespace mp3::frame
