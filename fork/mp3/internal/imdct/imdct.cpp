#include "fork/mp3/internal/imdct/imdct.hpp"

#include <cstring>
#include <numbers>

#include <emmintrin.h>

#include "fork/mp3/internal/imdct/vectors.hpp"
#include "internal/pmath/pmath.hpp"

// The build may give the vector kernels a second form for wider vectors,
// chosen when the program starts by what the processor offers; both run the
// same operations in the same order, so they give the same bits.
#ifndef MP3_VECTOR_KERNEL
#define MP3_VECTOR_KERNEL
#endif

namespace mp3::imdct {
namespace {

// Built with the portable maths, so the decoded samples (which feed the
// song levels' analysis) are the same bits on every platform.
struct Tables {
    float window[4][36] = {};
    // [k][o]: the 18 distinct outputs of the long transform, o < 9 for
    // outputs 0-8 and o ≥ 9 for outputs 18-26, so a sum runs along a row;
    // two zero columns make the rows whole vectors.
    alignas(16) float cos36[18][20] = {};
    float cos12[6][12];  // [k][i], as cos36
    // The factorised long transform (Long4): c9[m][n] = cos(π m (2n + 1) / 18),
    // the 9-point DCT-III's; its 9-point DCT-IV's scale 1 / (2 cos(π(2n + 1) / 36));
    // the 18-point DCT-IV's 1 / (2 cos(π(2n + 1) / 72)).
    // Each in all four lanes, so it multiplies straight from memory.
    __m128 c9[9][5] = {};
    __m128 scale9[9], scale18[18];
    // Output p of the 36 is y[9 + p] (p < 9) or −y[26 − p], −y[p − 27]:
    // the window of each block type with that sign.
    __m128 signedWindow[4][36] = {};
    Tables() {
        using hw::pmath::Cos;
        using hw::pmath::Sin;
        const double pi = std::numbers::pi;
        for (int i = 0; i < 36; i++) window[0][i] = static_cast<float>(Sin(pi / 36 * (i + 0.5)));
        for (int i = 0; i < 18; i++) window[1][i] = static_cast<float>(Sin(pi / 36 * (i + 0.5)));
        for (int i = 18; i < 24; i++) window[1][i] = 1.0f;
        for (int i = 24; i < 30; i++) window[1][i] = static_cast<float>(Sin(pi / 12 * (i + 0.5 - 18)));
        for (int i = 0; i < 12; i++) window[2][i] = static_cast<float>(Sin(pi / 12 * (i + 0.5)));
        for (int i = 6; i < 12; i++) window[3][i] = static_cast<float>(Sin(pi / 12 * (i + 0.5 - 6)));
        for (int i = 12; i < 18; i++) window[3][i] = 1.0f;
        for (int i = 18; i < 36; i++) window[3][i] = static_cast<float>(Sin(pi / 36 * (i + 0.5)));
        for (int o = 0; o < 18; o++) {
            const int i = o < 9 ? o : o + 9;
            for (int k = 0; k < 18; k++) cos36[k][o] = static_cast<float>(Cos(pi / 72 * (2 * i + 1 + 18) * (2 * k + 1)));
        }
        for (int i = 0; i < 12; i++)
            for (int k = 0; k < 6; k++) cos12[k][i] = static_cast<float>(Cos(pi / 24 * (2 * i + 1 + 6) * (2 * k + 1)));
        for (int m = 1; m < 9; m++)
            for (int n = 0; n < 5; n++) c9[m][n] = _mm_set1_ps(static_cast<float>(Cos(pi * m * (2 * n + 1) / 18)));
        for (int n = 0; n < 9; n++) scale9[n] = _mm_set1_ps(static_cast<float>(1 / (2 * Cos(pi * (2 * n + 1) / 36))));
        for (int n = 0; n < 18; n++) scale18[n] = _mm_set1_ps(static_cast<float>(1 / (2 * Cos(pi * (2 * n + 1) / 72))));
        for (int p = 0; p < 36; p++)
            for (int b = 0; b < 4; b++) signedWindow[b][p] = _mm_set1_ps(p < 9 ? window[b][p] : -window[b][p]);
    }
};

const Tables& tables() {
    static const Tables t;
    return t;
}

using v4 = __m128;  // one subband a lane

using vec::loadv;
using vec::storev;
using vec::V4;
using vec::V8;

// E[n] = Σ a[m] cos(π m (2n + 1) / 18), n < 9, through the symmetry of
// n and 8 − n: the even terms add to both, the odd ones with opposite signs.
[[gnu::always_inline]] inline void dct3of9(const v4 a[9], v4 E[9], const Tables& t) {
    for (int n = 0; n < 5; n++) {
        const v4 even = a[0] + a[2] * t.c9[2][n] + a[4] * t.c9[4][n] + a[6] * t.c9[6][n] + a[8] * t.c9[8][n];
        if (n == 4) {
            E[4] = even;
            break;
        }
        const v4 odd = a[1] * t.c9[1][n] + a[3] * t.c9[3][n] + a[5] * t.c9[5][n] + a[7] * t.c9[7][n];
        E[n] = even + odd;
        E[8 - n] = even - odd;
    }
}

// Subbands' rows of 18 as lanes: four rows of `src`, 18 apart, to v[18].
[[gnu::always_inline]] inline void toLanes(const float* src, v4 v[18]) {
    for (int k0 = 0; k0 < 16; k0 += 4) {
        for (int s = 0; s < 4; s++) v[k0 + s] = _mm_loadu_ps(src + 18 * s + k0);
        _MM_TRANSPOSE4_PS(v[k0], v[k0 + 1], v[k0 + 2], v[k0 + 3]);
    }
    for (int k = 16; k < 18; k++) v[k] = _mm_setr_ps(src[k], src[18 + k], src[36 + k], src[54 + k]);
}

[[gnu::always_inline]] inline void fromLanes(v4 v[18], float* dst) {
    for (int k = 16; k < 18; k++) {
        alignas(16) float lane[4];
        _mm_store_ps(lane, v[k]);
        for (int s = 0; s < 4; s++) dst[18 * s + k] = lane[s];
    }
    for (int k0 = 0; k0 < 16; k0 += 4) {
        _MM_TRANSPOSE4_PS(v[k0], v[k0 + 1], v[k0 + 2], v[k0 + 3]);
        for (int s = 0; s < 4; s++) _mm_storeu_ps(dst + 18 * s + k0, v[k0 + s]);
    }
}

}  // namespace

MP3_VECTOR_KERNEL void Long4(float* lines, int blockType, float* overlap) {
    const Tables& t = tables();
    v4 X[18];
    toLanes(lines, X);
    // y[n] = Σ X[k] cos(π(2n + 1)(2k + 1) / 72), the 18-point DCT-IV, is
    // z[n] / (2 cos(π(2n + 1) / 72)) with z the DCT-III of X[k] + X[k − 1];
    // z's even and odd terms are a 9-point DCT-III and DCT-IV, and the
    // DCT-IV is a DCT-III the same way.
    v4 a[9], b[9], E[9], O[9];
    for (int m = 0; m < 9; m++) {
        a[m] = m == 0 ? X[0] : X[2 * m] + X[2 * m - 1];
        b[m] = X[2 * m + 1] + X[2 * m];
    }
    dct3of9(a, E, t);
    v4 c[9];
    for (int m = 0; m < 9; m++) c[m] = m == 0 ? b[0] : b[m] + b[m - 1];
    dct3of9(c, O, t);
    v4 y[18];
    for (int n = 0; n < 9; n++) {
        const v4 o = O[n] * t.scale9[n];
        y[n] = (E[n] + o) * t.scale18[n];
        y[17 - n] = (E[n] - o) * t.scale18[17 - n];
    }
    v4 st[18];
    toLanes(overlap, st);
    const __m128* w = t.signedWindow[blockType];
    v4 out[18], next[18];
    // The 36 outputs are y[9..17], −y[17..9], −y[8..0], −y[0..8].
#pragma GCC unroll 18
    for (int p = 0; p < 18; p++) {
        out[p] = y[p < 9 ? 9 + p : 26 - p] * w[p] + st[p];
        next[p] = y[p < 9 ? 8 - p : p - 9] * w[18 + p];
    }
    fromLanes(out, lines);
    fromLanes(next, overlap);
}

MP3_VECTOR_KERNEL void Win(const float in[18], int blockType, float out[36]) {
    const Tables& t = tables();
    if (blockType == 2) {
        // The three windows' 12 sums at once, each in its own vectors, the
        // products added in k's order.
        V8 lo[3] = {};
        V4 hi[3] = {};
        for (int k = 0; k < 6; k++) {
            V8 cl;
            V4 ch;
            loadv(cl, t.cos12[k]);
            loadv(ch, t.cos12[k] + 8);
            for (int w = 0; w < 3; w++) {
                const float x = in[w + 3 * k];
                lo[w] += x * cl;
                hi[w] += x * ch;
            }
        }
        V8 wl;
        V4 wh;
        loadv(wl, t.window[2]);
        loadv(wh, t.window[2] + 8);
        float p[3][12];
        for (int w = 0; w < 3; w++) {
            storev(p[w], V8(lo[w] * wl));
            storev(p[w] + 8, V4(hi[w] * wh));
        }
        // Window w's 12 outputs overlap-add from 6 + 6w on zeros, in w's
        // order.
        for (int i = 0; i < 6; i++) {
            out[i] = 0;
            out[6 + i] = 0.0f + p[0][i];
            out[12 + i] = (0.0f + p[0][6 + i]) + p[1][i];
            out[18 + i] = (0.0f + p[1][6 + i]) + p[2][i];
            out[24 + i] = 0.0f + p[2][6 + i];
            out[30 + i] = 0;
        }
        return;
    }
    const float* win = t.window[blockType];
    // Only 18 of the 36 outputs are distinct: x[17 − i] = −x[i] for i < 9
    // and x[53 − i] = x[i] for 18 ≤ i < 27. The sums run over k in order,
    // as the direct form does.
    alignas(16) float sum[20] = {};
    for (int k = 0; k < 18; k++) {
        const float x = in[k];
        const float* c = t.cos36[k];
        for (int o = 0; o < 20; o++) sum[o] += x * c[o];
    }
    for (int i = 0; i < 9; i++) {
        out[i] = sum[i] * win[i];
        out[17 - i] = -sum[i] * win[17 - i];
        out[18 + i] = sum[9 + i] * win[18 + i];
        out[35 - i] = sum[9 + i] * win[35 - i];
    }
}

}  // namespace mp3::imdct
