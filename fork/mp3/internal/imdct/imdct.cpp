#include "fork/mp3/internal/imdct/imdct.hpp"

#include <numbers>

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
    }
};

const Tables& tables() {
    static const Tables t;
    return t;
}

}  // namespace

MP3_VECTOR_KERNEL void Win(const float in[18], int blockType, float out[36]) {
    const Tables& t = tables();
    if (blockType == 2) {
        for (int i = 0; i < 36; i++) out[i] = 0;
        for (int w = 0; w < 3; w++) {
            float sum[12] = {};
            for (int k = 0; k < 6; k++) {
                const float x = in[w + 3 * k];
                for (int i = 0; i < 12; i++) sum[i] += x * t.cos12[k][i];
            }
            for (int i = 0; i < 12; i++) out[6 * w + i + 6] += sum[i] * t.window[2][i];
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
