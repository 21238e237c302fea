#pragma once

// Safe double-to-integer conversions for colours, sizes and pixels.

#include <cmath>
#include <cstdint>
#include <limits>

namespace hw {

// Converting a double that is out of an integer's range (or NaN) is undefined
// behaviour in C++; every colour, size and pixel conversion from a computed
// double goes through these instead. NaN becomes 0 (or lo when 0 is out of
// range); everything else is truncated toward zero and clamped.
template <typename Int = int64_t>
constexpr Int ClampToInt(double v, Int lo = std::numeric_limits<Int>::min(),
                         Int hi = std::numeric_limits<Int>::max()) {
    if (v != v) return lo > 0 ? lo : (hi < 0 ? hi : Int(0));
    if (v <= static_cast<double>(lo)) return lo;
    if (v >= static_cast<double>(hi)) return hi;
    return static_cast<Int>(v);
}

// A colour channel: truncated and clamped to 0..255, so bright effects never
// wrap around to dark.
constexpr uint8_t ClampByte(double v) { return ClampToInt<int>(v, 0, 255); }

// Rounded to the nearest integer (halves away from zero), then clamped.
template <typename Int = int64_t>
inline Int RoundToInt(double v, Int lo = std::numeric_limits<Int>::min(),
                      Int hi = std::numeric_limits<Int>::max()) {
    if (v != v) return ClampToInt<Int>(v, lo, hi);
    return ClampToInt<Int>(std::round(v), lo, hi);
}

}  // namespace hw
