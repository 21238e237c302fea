#pragma once

// Narrowing onto the wire: every value is clamped to the field's range, and
// a double that is not a number becomes 0 (an out-of-range conversion would
// be undefined).

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>

namespace hw::gameplay {

template <std::integral T>
T wireInt(double v) {
    if (std::isnan(v)) return 0;
    constexpr double lo = double(std::numeric_limits<T>::min()), hi = double(std::numeric_limits<T>::max());
    if (v <= lo) return std::numeric_limits<T>::min();
    if (v >= hi) return std::numeric_limits<T>::max();
    return T(v);
}

template <std::integral T>
T wireInt(int64_t v) {
    if (v < int64_t(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
    if (std::is_unsigned_v<T> && v > 0 && uint64_t(v) > uint64_t(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    if (!std::is_unsigned_v<T> && v > int64_t(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
    return T(v);
}

inline float wireFloat(double v) {
    if (!std::isfinite(v)) return std::isnan(v) ? 0.0f : (v > 0 ? std::numeric_limits<float>::max() : std::numeric_limits<float>::lowest());
    if (v > double(std::numeric_limits<float>::max())) return std::numeric_limits<float>::max();
    if (v < double(std::numeric_limits<float>::lowest())) return std::numeric_limits<float>::lowest();
    return float(v);
}

// A timer or amount bounded for the wire or from it: not a number, an
// infinity or not positive gives 0, above the cap the cap.
inline float wireBounded(double v, double cap) {
    if (!std::isfinite(v) || !(v > 0)) return 0;
    return float(v > cap ? cap : v);
}

// Rounded to the nearest, halves away from zero, then clamped.
template <std::integral T>
T wireRound(double v) {
    return wireInt<T>(std::isfinite(v) ? std::round(v) : v);
}

}  // namespace hw::gameplay
