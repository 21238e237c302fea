#include "internal/scenes/gameplay/hud/format.hpp"

#include <cmath>

namespace hw::gameplay::hud {

int64_t checkedInt(double v, int64_t fallback) {
    // 2^63 is exact as a double; anything at or beyond it does not fit.
    constexpr double limit = 9223372036854775808.0;
    if (!std::isfinite(v) || v >= limit || v < -limit) return fallback;
    return int64_t(v);
}

uint8_t checkedChannel(double v) {
    if (!(v > 0)) return 0;  // NaN too
    if (v >= 255) return 255;
    return uint8_t(v);
}

double checkedFraction(double v) {
    if (!(v > 0)) return 0;
    return v > 1 ? 1 : v;
}

double safeRatio(double num, double den) {
    if (!(den != 0) || !std::isfinite(den) || !std::isfinite(num)) return 0;
    return checkedFraction(num / den);
}

int64_t multiplierPercent(double mult) { return checkedInt((mult - 1) * 100); }

int64_t truncPercent(double fraction) {
    const double p = fraction * 100;
    return checkedInt(p + (p < 0 ? -1e-9 : 1e-9));
}

std::string_view utf8Prefix(std::string_view s, size_t maxBytes) {
    if (s.size() <= maxBytes) return s;
    size_t n = maxBytes;
    // Step back over continuation bytes so the cut lands before a lead byte.
    while (n > 0 && (uint8_t(s[n]) & 0xC0) == 0x80) --n;
    return s.substr(0, n);
}

void asciiUpperInPlace(std::string& s, size_t from) {
    for (size_t i = from; i < s.size(); ++i)
        if (s[i] >= 'a' && s[i] <= 'z') s[i] = char(s[i] - 'a' + 'A');
}

}  // namespace hw::gameplay::hud
