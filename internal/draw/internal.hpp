#pragma once

// What the primitives share with the battlefield's shapes (render/shapes)
// and nobody else needs.

#include <emmintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "fork/drovik/image.hpp"
#include "internal/draw/primitives.hpp"

namespace hw::shapes {

inline constexpr double kPi = 3.14159265358979323846;

// A whole catalogue shape, reaching this far from its centre, to the draw observer.
void observeWholeShape(drovik::Image* dst, RGBA c, double cx, double cy, double reach);

// One triangle draw over the white texel with default options.
void drawWhite(drovik::Image* dst, std::span<const drovik::Vertex> v, std::span<const std::uint32_t> idx);

// The lens and crescent fans' preallocated scratch.
std::span<drovik::Vertex> lensVertices();      // 27
std::span<std::uint32_t> lensIndices();        // 75
std::span<drovik::Vertex> crescentVertices();  // 18
std::span<std::uint32_t> crescentIndices();    // 48

inline float f32(double v) { return static_cast<float>(v); }

// A colour channel as vertices carry it, v / 255, looked up: every quad of
// a full battlefield would otherwise divide four times or more.
inline constexpr std::array<float, 256> unitChannels = [] {
    std::array<float, 256> t{};
    for (int i = 0; i < 256; ++i) t[size_t(i)] = static_cast<float>(i) / 255.f;
    return t;
}();
inline float unitChannel(std::uint8_t v) { return unitChannels[v]; }

// unitColour (primitives.hpp) gives all four channels at once, each the
// same single division as the table's.

// A full battlefield's batches are larger than the nearer caches: the
// vertices the next item will write are asked for while this one is built,
// so its stores do not wait for their lines.
template <class T>
inline void prefetchNext(std::span<const T> next) {
    const char* p = reinterpret_cast<const char*>(next.data());
    for (size_t k = 0; k < next.size_bytes(); k += 64) _mm_prefetch(p + k, _MM_HINT_T0);
}

}  // namespace hw::shapes
