#include "fork/mp3/internal/imdct/imdct.hpp"

#include <cmath>
#include <numbers>

namespace mp3::imdct {
namespace {

struct Tables {
    float window[4][36] = {};
    float cos36[18][36];  // [k][i], so the sum runs along the outputs
    float cos12[12][6];
    Tables() {
        const double pi = std::numbers::pi;
        for (int i = 0; i < 36; i++) window[0][i] = static_cast<float>(std::sin(pi / 36 * (i + 0.5)));
        for (int i = 0; i < 18; i++) window[1][i] = static_cast<float>(std::sin(pi / 36 * (i + 0.5)));
        for (int i = 18; i < 24; i++) window[1][i] = 1.0f;
        for (int i = 24; i < 30; i++) window[1][i] = static_cast<float>(std::sin(pi / 12 * (i + 0.5 - 18)));
        for (int i = 0; i < 12; i++) window[2][i] = static_cast<float>(std::sin(pi / 12 * (i + 0.5)));
        for (int i = 6; i < 12; i++) window[3][i] = static_cast<float>(std::sin(pi / 12 * (i + 0.5 - 6)));
        for (int i = 12; i < 18; i++) window[3][i] = 1.0f;
        for (int i = 18; i < 36; i++) window[3][i] = static_cast<float>(std::sin(pi / 36 * (i + 0.5)));
        for (int i = 0; i < 36; i++)
            for (int k = 0; k < 18; k++)
                cos36[k][i] = static_cast<float>(std::cos(pi / 72 * (2 * i + 1 + 18) * (2 * k + 1)));
        for (int i = 0; i < 12; i++)
            for (int k = 0; k < 6; k++) cos12[i][k] = static_cast<float>(std::cos(pi / 24 * (2 * i + 1 + 6) * (2 * k + 1)));
    }
};

const Tables& tables() {
    static const Tables t;
    return t;
}

}  // namespace

void Win(const float in[18], int blockType, float out[36]) {
    const Tables& t = tables();
    if (blockType == 2) {
        for (int i = 0; i < 36; i++) out[i] = 0;
        for (int w = 0; w < 3; w++) {
            for (int i = 0; i < 12; i++) {
                float sum = 0;
                for (int k = 0; k < 6; k++) sum += in[w + 3 * k] * t.cos12[i][k];
                out[6 * w + i + 6] += sum * t.window[2][i];
            }
        }
        return;
    }
    const float* win = t.window[blockType];
    // Only 18 of the 36 outputs are distinct: x[17 − i] = −x[i] for i < 9
    // and x[53 − i] = x[i] for 18 ≤ i < 27. The sums run over k in order,
    // as the direct form does.
    float sum[36] = {};
    for (int k = 0; k < 18; k++) {
        const float x = in[k];
        for (int i = 0; i < 9; i++) sum[i] += x * t.cos36[k][i];
        for (int i = 18; i < 27; i++) sum[i] += x * t.cos36[k][i];
    }
    for (int i = 0; i < 9; i++) sum[17 - i] = -sum[i];
    for (int i = 18; i < 27; i++) sum[53 - i] = sum[i];
    for (int i = 0; i < 36; i++) out[i] = sum[i] * win[i];
}

}  // namespace mp3::imdct
