#include "fork/drovik/internal/graphics/vertex.hpp"

#include "internal/core/panic.hpp"

namespace drovik::graphics {

float adjustDestinationPixel(float x) {
    float ix = static_cast<float>(static_cast<std::int64_t>(x));
    if (x < 0 && x != ix) ix -= 1;
    float frac = x - ix;
    if (frac < 3.0f / 16.0f) return ix;
    if (frac < 8.0f / 16.0f) return ix + 5.0f / 16.0f;
    if (frac < 13.0f / 16.0f) return ix + 11.0f / 16.0f;
    return ix + 1;
}

namespace {

void needQuad(std::span<float> dst) {
    if (dst.size() < 48) hw::panicf("graphics: index out of range [47] with length %d", static_cast<int>(dst.size()));
}

}  // namespace

void QuadVerticesFromSrcAndMatrix(std::span<float> dst, float sx0, float sy0, float sx1, float sy1, float a,
                                  float b, float c, float d, float tx, float ty, float cr, float cg, float cb,
                                  float ca) {
    needQuad(dst);
    float w = sx1 - sx0, h = sy1 - sy0;
    float ax = a * w, by = b * h, cx = c * w, dy = d * h;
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
    if (x < 16) return 16;
    int r = 1;
    while (r < x) r <<= 1;
    return r;
}

}  // namespace drovik::graphics
