/*
 * Builds the vertices and indices that draws use. Both quad builders snap destination corners with
 * the same rule; the matrix one does all eight coordinates at once with SSE2 and falls back to the
 * scalar function for values outside the vector range, so the two versions must stay equal bit for
 * bit. The quad builders fill the first eight floats of each vertex and leave the four custom ones
 * as they were.
 */
#include "fork/drovik/internal/graphics/vertex.hpp"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>

#include "internal/core/panic.hpp"

namespace drovik::graphics {

void VertexSource::writeTo(float* out) const {
    if (data) {
        if (floats) std::memcpy(out, data, floats * sizeof(float));
        return;
    }
    // The default finish changes nothing and has the full stride of 12 floats, so the writer fills
    // exactly the room that floats counts.
    if (floats) writer(ctx, 0, floats / VertexFloatCount, out, VertexFinish{});
}

RepeatedIndices::RepeatedIndices(std::span<const std::uint32_t> pattern, std::uint32_t stride, size_t runs)
    : period(pattern.size()), runCount(pattern.empty() ? 0 : runs), step(stride) {
    // The largest pattern index must be known before top() is used for the overflow check below,
    // which in turn precedes the allocation and the 32-bit products.
    for (std::uint32_t i : pattern) patternTop = std::max(patternTop, i);
    if (runCount > 0 && top(runCount) > 0xFFFFFFFFull)
        hw::panicf("graphics: %d runs of %d vertices overflow 32-bit indices", static_cast<long long>(runs),
                   static_cast<long long>(stride));
    table.resize(runCount * period);
    // With the quad pattern 0 1 2 1 2 3 and stride 4, run 1 is 4 5 6 5 6 7.
    for (size_t r = 0; r < runCount; ++r)
        for (size_t k = 0; k < period; ++k) table[r * period + k] = pattern[k] + static_cast<std::uint32_t>(r) * stride;
}

float adjustDestinationPixel(float x) {
    float ix = static_cast<float>(static_cast<std::int64_t>(x));
    // The cast truncates towards zero, so a negative fraction needs one step down: -0.25 gives -1
    // with frac 0.75, which snaps to -0.3125.
    if (x < 0 && x != ix) ix -= 1;
    float frac = x - ix;
    if (frac < 3.0f / 16.0f) return ix;
    if (frac < 8.0f / 16.0f) return ix + 5.0f / 16.0f;
    if (frac < 13.0f / 16.0f) return ix + 11.0f / 16.0f;
    return ix + 1;
}

namespace {

void needQuad(std::span<float> dst) {
    // Four vertices of 12 floats. The builders store through raw pointers, so this check must come
    // before their first write.
    if (dst.size() < 48) hw::panicf("graphics: index out of range [47] with length %d", static_cast<int>(dst.size()));
}

// adjustDestinationPixel on the four x and the four y of a quad at once:
// the same float operations in the same order, without a branch per value.
// Only below 2^23 in magnitude, where truncating to 32 bits is truncating to
// 64 (larger floats are whole already, and NaN fails the test): returns
// whether all eight are.
bool adjustDestinationPixels(__m128& xs, __m128& ys) {
    const __m128 limit = _mm_set1_ps(8388608.0f), sign = _mm_set1_ps(-0.0f), zero = _mm_setzero_ps(),
                 one = _mm_set1_ps(1), e3 = _mm_set1_ps(3.0f / 16.0f), e8 = _mm_set1_ps(8.0f / 16.0f),
                 e13 = _mm_set1_ps(13.0f / 16.0f), s5 = _mm_set1_ps(5.0f / 16.0f), s11 = _mm_set1_ps(11.0f / 16.0f);
    // Clearing the sign bit gives the magnitude. On failure xs and ys are still unchanged.
    if (_mm_movemask_ps(_mm_and_ps(_mm_cmplt_ps(_mm_andnot_ps(sign, xs), limit),
                                   _mm_cmplt_ps(_mm_andnot_ps(sign, ys), limit))) != 0xF)
        return false;
    auto select = [](__m128 m, __m128 a, __m128 b) { return _mm_or_ps(_mm_and_ps(m, a), _mm_andnot_ps(m, b)); };
    auto adjust = [&](__m128 x) {
        __m128 ix = _mm_cvtepi32_ps(_mm_cvttps_epi32(x));
        // Negative with a fraction: one down (ix is never -0 here, so ix - 0 is ix).
        ix = _mm_sub_ps(ix, _mm_and_ps(_mm_and_ps(_mm_cmplt_ps(x, zero), _mm_cmpneq_ps(x, ix)), one));
        const __m128 frac = _mm_sub_ps(x, ix);
        // The step added: 1, 11/16, 5/16 or none, as frac falls below 13/16, 8/16, 3/16.
        __m128 add = select(_mm_cmplt_ps(frac, e13), s11, one);
        // Later selects override earlier ones, so the thresholds must go downwards: a frac of 0.25
        // picks 11/16, then 5/16, and the last test leaves it there.
        add = select(_mm_cmplt_ps(frac, e8), s5, add);
        add = _mm_andnot_ps(_mm_cmplt_ps(frac, e3), add);
        return _mm_add_ps(ix, add);
    };
    xs = adjust(xs);
    ys = adjust(ys);
    return true;
}

}  // namespace

void QuadVerticesFromSrcAndMatrix(std::span<float> dst, float sx0, float sy0, float sx1, float sy1, float a,
                                  float b, float c, float d, float tx, float ty, float cr, float cg, float cb,
                                  float ca) {
    needQuad(dst);
    float w = sx1 - sx0, h = sy1 - sy0;
    float ax = a * w, by = b * h, cx = c * w, dy = d * h;
    // The sums are grouped as in the scalar calls at the end; another grouping could round
    // differently and make the two paths disagree.
    __m128 X = _mm_setr_ps(tx, ax + tx, by + tx, tx + (ax + by)), Y = _mm_setr_ps(ty, cx + ty, dy + ty, ty + (cx + dy));
    if (adjustDestinationPixels(X, Y)) {
        // Vertex i: (x_i, y_i, source x, source y), then the colour.
        const __m128 xy01 = _mm_unpacklo_ps(X, Y), xy23 = _mm_unpackhi_ps(X, Y);
        const __m128 s01 = _mm_setr_ps(sx0, sy0, sx1, sy0), s23 = _mm_setr_ps(sx0, sy1, sx1, sy1);
        const __m128 colour = _mm_setr_ps(cr, cg, cb, ca);
        float* v = dst.data();
        _mm_storeu_ps(v, _mm_movelh_ps(xy01, s01));
        // movehl takes its low half from the second operand, hence the swapped order: the result
        // is x1, y1, sx1, sy0.
        _mm_storeu_ps(v + 12, _mm_movehl_ps(s01, xy01));
        _mm_storeu_ps(v + 24, _mm_movelh_ps(xy23, s23));
        _mm_storeu_ps(v + 36, _mm_movehl_ps(s23, xy23));
        for (int i = 0; i < 4; ++i) _mm_storeu_ps(v + 12 * i + 4, colour);
        return;
    }
    // Reached when a coordinate is NaN or at least 2^23 in magnitude.
    auto put = [&](int i, float x, float y, float sx, float sy) {
        float* v = &dst[i * 12];
        v[0] = adjustDestinationPixel(x);
        v[1] = adjustDestinationPixel(y);
        v[2] = sx;
        v[3] = sy;
        v[4] = cr;
        v[5] = cg;
        v[6] = cb;
        v[7] = ca;
    };
    put(0, tx, ty, sx0, sy0);
    put(1, ax + tx, cx + ty, sx1, sy0);
    put(2, by + tx, dy + ty, sx0, sy1);
    put(3, tx + (ax + by), ty + (cx + dy), sx1, sy1);
}

void QuadVerticesFromDstAndSrc(std::span<float> dst, float dx0, float dy0, float dx1, float dy1, float sx0,
                               float sy0, float sx1, float sy1, float cr, float cg, float cb, float ca) {
    needQuad(dst);
    // Each edge is snapped once and shared by the two corners on it, so the quad stays a
    // rectangle.
    float x0 = adjustDestinationPixel(dx0), y0 = adjustDestinationPixel(dy0);
    float x1 = adjustDestinationPixel(dx1), y1 = adjustDestinationPixel(dy1);
    const float vs[4][4] = {{x0, y0, sx0, sy0}, {x1, y0, sx1, sy0}, {x0, y1, sx0, sy1}, {x1, y1, sx1, sy1}};
    for (int i = 0; i < 4; ++i) {
        float* v = &dst[i * 12];
        v[0] = vs[i][0], v[1] = vs[i][1], v[2] = vs[i][2], v[3] = vs[i][3];
        v[4] = cr, v[5] = cg, v[6] = cb, v[7] = ca;
    }
}

int InternalImageSize(int x) {
    if (x <= 0) hw::panicf("graphics: x must be positive");
    // Sizes up to 16 give 16; above that 17 gives 32, and 32 stays 32.
    if (x < 16) return 16;
    int r = 1;
    while (r < x) r <<= 1;
    return r;
}

}  // namespace drovik::graphics
