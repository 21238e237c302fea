#pragma once

// Small colour helpers every layer of the battlefield shares.

#include <cmath>
#include <cstdint>
#include <numbers>

#include "internal/data/ids.hpp"
#include "internal/draw/primitives.hpp"

namespace hw::gameplay::render {

using shapes::RGBA;

inline constexpr double pi = std::numbers::pi;

// Alphas and channels computed from doubles are truncated toward zero and
// held to 0..255, so an overshoot stays bright instead of wrapping to dark;
// a NaN gives 0.
inline std::uint8_t byteOf(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 255) return 255;
    if (v <= 0) return 0;
    return static_cast<std::uint8_t>(v);
}

inline RGBA rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) { return RGBA{r, g, b, a}; }
inline RGBA withAlpha(RGBA c, std::uint8_t a) { return RGBA{c.R, c.G, c.B, a}; }
inline RGBA fromData(data::Color c) { return RGBA{c.R, c.G, c.B, c.A}; }
inline RGBA fromData(data::Color c, std::uint8_t a) { return RGBA{c.R, c.G, c.B, a}; }
inline RGBA dimColor(RGBA c, int by) {
    return RGBA{std::uint8_t(c.R / by), std::uint8_t(c.G / by), std::uint8_t(c.B / by), c.A};
}
// Halfway to white, integer halves.
inline RGBA halfToWhite(RGBA c, std::uint8_t a) {
    return RGBA{std::uint8_t((c.R + 255) / 2), std::uint8_t((c.G + 255) / 2), std::uint8_t((c.B + 255) / 2), a};
}

// k added to R, G and B, each capped at 255; the alpha kept.
inline RGBA addCapped(RGBA c, int k) {
    auto up = [k](std::uint8_t v) { return std::uint8_t(v + k > 255 ? 255 : v + k); };
    return RGBA{up(c.R), up(c.G), up(c.B), c.A};
}

// The splitmix64 finaliser the visual seeds are mixed with.
inline std::uint64_t splitmix64(std::uint64_t x) {
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 31;
    return x;
}

// Rounded to the nearest integer, halves away from zero. Below 2^52 the
// whole part and the fraction are exact, so their test is the library's
// rounding; beyond, and for a NaN, the library rounds.
inline std::int64_t roundHalfAway(double v) {
    if (!(std::abs(v) < 0x1p52)) return static_cast<std::int64_t>(std::round(v));
    const auto n = static_cast<std::int64_t>(v);
    const double r = v - static_cast<double>(n);
    return r >= 0.5 ? n + 1 : r <= -0.5 ? n - 1 : n;
}

}  // namespace hw::gameplay::render
