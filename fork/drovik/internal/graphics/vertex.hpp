#pragma once

// The vertex layout every layer of the draw pipeline agrees on, the quad
// builders with destination snapping, and texture sizes.

#include <array>
#include <cstdint>
#include <span>

namespace drovik::graphics {

// Destination x, y; source x, y; colour r, g, b, a; four custom values.
inline constexpr int VertexFloatCount = 12;
inline constexpr std::int64_t MaxVerticesCount = 4294967295LL;
inline constexpr std::int64_t MaxVertexFloatsCount = VertexFloatCount * MaxVerticesCount;
inline constexpr int ShaderSrcImageCount = 4;
inline constexpr int PreservedUniformDwordCount = 46;

inline constexpr std::array<std::uint32_t, 6> QuadIndicesArray{0, 1, 2, 1, 2, 3};
inline constexpr std::span<const std::uint32_t> QuadIndices{QuadIndicesArray};

// Snaps a destination coordinate to a pixel edge, 5/16 or 11/16 across, or
// the next edge, never the pixel centre, so sprite edges stay stable.
float adjustDestinationPixel(float x);

void QuadVerticesFromSrcAndMatrix(std::span<float> dst, float sx0, float sy0, float sx1, float sy1, float a,
                                  float b, float c, float d, float tx, float ty, float cr, float cg, float cb,
                                  float ca);
void QuadVerticesFromDstAndSrc(std::span<float> dst, float dx0, float dy0, float dx1, float dy1, float sx0,
                               float sy0, float sx1, float sy1, float cr, float cg, float cb, float ca);

// 16 below 16, else the next power of two.
int InternalImageSize(int x);

}  // namespace drovik::graphics
