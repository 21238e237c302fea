/*
 * Draws lanes as distance fields and batches the light strips that run along them. drawLane scales
 * the path to pixels, fills a uniform block kept between calls and covers the path's bounding box
 * with tiles, halving a tile until its segments fit the uniform arrays. A first pass only tests
 * the tiles, so a refused lane leaves the target untouched. Light quads gather in a fixed-size
 * batch after Reset, carry the current path rank on their vertices, and go through the occlusion
 * shader when Draw has both that shader and a mask.
 */
#include "internal/render/shapes/lanes.hpp"

#include <algorithm>
#include <cmath>

#include "internal/core/format.hpp"
#include "internal/core/numconv.hpp"
#include "internal/core/panic.hpp"
#include "internal/draw/effect.hpp"
#include "internal/draw/internal.hpp"

namespace hw::shapes {
namespace {

std::unique_ptr<LaneSDFRenderer> lane;
std::unique_ptr<drovik::Shader> occlusion;

}  // namespace

LaneSDFRenderer* LaneSDF() { return lane.get(); }
drovik::Shader* routeLightOcclusionProgram() { return occlusion.get(); }

hw::Result<void> InitLaneSDFShader() {
    if (lane) return hw::Ok();
    auto sh = compileEffect("lane_sdf", "lane sdf", -1);
    if (!sh) return hw::Fail(hw::Errorf("lane sdf: shader compile: %w", sh.error()));
    // The block is handed over as raw dwords, so its size must match the program: 1 count + 4 * 48
    // segment values + 7 settings + 28 colour channels = 228. The check runs before lane is set.
    if ((*sh)->UniformDwordCount() != 228) hw::panicf("lane sdf: uniform struct size mismatch with shader");
    lane = std::make_unique<LaneSDFRenderer>();
    lane->shader = std::move(*sh);
    return hw::Ok();
}

hw::Result<void> InitRouteLightOcclusionShader() {
    if (occlusion) return hw::Ok();
    auto sh = compileEffect("route_light_occlusion", "route light occlusion", -1);
    if (!sh) return hw::Fail(hw::Errorf("route light occlusion: shader compile: %w", sh.error()));
    occlusion = std::move(*sh);
    return hw::Ok();
}

LaneSDFRenderer::LaneSDFRenderer() {
    pointX.reserve(512);
    pointY.reserve(512);
}

// Grows the point buffers ahead of time so that a path of n points does not reallocate in
// drawLane; it never shrinks them. The reservations on dst cover one uniform block and one quad.
void LaneSDFRenderer::PreparePathCapacity(drovik::Image* dst, size_t n) {
    if (pointX.capacity() < n) pointX.reserve(n);
    if (pointY.capacity() < n) pointY.reserve(n);
    if (dst) {
        dst->ReserveShaderUniforms(228);
        dst->ReserveDrawTriangles(4, 6);
    }
}

void LaneSDFRenderer::trimEncounterMemory() {
    for (auto* v : {&pointX, &pointY}) {
        std::fill(v->begin(), v->end(), 0.0);
        if (v->capacity() > 512) {
            // clear() alone would keep the capacity, so the swap with an empty temporary is what
            // gives the memory back; the reserve then restores the constructor's 512.
            std::vector<double>().swap(*v);
            v->reserve(512);
        } else {
            v->clear();
        }
    }
}

// Counts segments whose bounding box, widened by margin, overlaps the tile. This can overcount a
// diagonal that passes a corner at a distance, but never misses a near one. drawTile repeats the
// same test when it copies segments; if the two differed, it could write past the 48 array slots.
int LaneSDFRenderer::touching(const tile& t) const {
    int n = 0;
    for (size_t j = 0; j + 1 < pointX.size(); j++) {
        double minX = std::min(pointX[j], pointX[j + 1]), maxX = std::max(pointX[j], pointX[j + 1]);
        double minY = std::min(pointY[j], pointY[j + 1]), maxY = std::max(pointY[j], pointY[j + 1]);
        if (t.x0 <= maxX + margin && t.x1 > minX - margin && t.y0 <= maxY + margin && t.y1 > minY - margin) n++;
    }
    return n;
}

namespace {

// Halves a tile across its longer side; false when it is 2 by 2 or smaller.
bool splitTile(int x0, int y0, int x1, int y1, std::array<int, 8>& out) {
    int w = x1 - x0, h = y1 - y0;
    if (w <= 2 && h <= 2) return false;
    // An odd side leaves the extra pixel to the second half: 5 by 3 at the origin becomes x 0 to 2
    // and x 2 to 5. Ends are exclusive, so the halves neither overlap nor leave a gap.
    if (w < h || w < 3) {
        int m = y0 + h / 2;
        out = {x0, y0, x1, m, x0, m, x1, y1};
    } else {
        int m = x0 + w / 2;
        out = {x0, y0, m, y1, m, y0, x1, y1};
    }
    return true;
}

}  // namespace

// Dry run of drawTile's recursion, with the same limit of 48. It fails only when a tile that can
// no longer be split still has too many segments.
bool LaneSDFRenderer::drawable(const tile& t) const {
    if (touching(t) < 49) return true;
    std::array<int, 8> h;
    if (!splitTile(t.x0, t.y0, t.x1, t.y1, h)) return false;
    return drawable({h[0], h[1], h[2], h[3]}) && drawable({h[4], h[5], h[6], h[7]});
}

void LaneSDFRenderer::drawTile(drovik::Image* dst, const tile& t) {
    int n = touching(t);
    if (n > 48) {
        std::array<int, 8> h;
        if (!splitTile(t.x0, t.y0, t.x1, t.y1, h)) return;
        drawTile(dst, {h[0], h[1], h[2], h[3]});
        drawTile(dst, {h[4], h[5], h[6], h[7]});
        return;
    }
    if (n == 0 || t.x1 <= t.x0 || t.y1 <= t.y0) return;
    int k = 0;
    for (size_t j = 0; j + 1 < pointX.size(); j++) {
        double minX = std::min(pointX[j], pointX[j + 1]), maxX = std::max(pointX[j], pointX[j + 1]);
        double minY = std::min(pointY[j], pointY[j + 1]), maxY = std::max(pointY[j], pointY[j + 1]);
        if (!(t.x0 <= maxX + margin && t.x1 > minX - margin && t.y0 <= maxY + margin && t.y1 > minY - margin)) continue;
        // Slots from k upwards keep values of earlier tiles; SegmentCount tells how many are
        // current.
        uniforms.SegmentAX[k] = f32(pointX[j]), uniforms.SegmentAY[k] = f32(pointY[j]);
        uniforms.SegmentBX[k] = f32(pointX[j + 1]), uniforms.SegmentBY[k] = f32(pointY[j + 1]);
        k++;
    }
    uniforms.SegmentCount = static_cast<float>(k);
    opts.RawUniforms = reinterpret_cast<const std::uint32_t*>(&uniforms);
    opts.DwordCount = dwords;
    opts.GeoM.Reset();
    // Tile coordinates start at 0 in the target, so a target whose bounds begin elsewhere needs
    // its origin added.
    auto origin = dst->Bounds().Min;
    opts.GeoM.Translate(t.x0 + origin.X, t.y0 + origin.Y);
    dst->DrawRectShaderRaw(t.x1 - t.x0, t.y1 - t.y0, shader.get(), &opts);
    tilesDrawn++;
}

// Returns false for a missing shader or target, fewer than two points, or a path too dense to
// tile. A lane that lies wholly outside the target counts as success with tilesDrawn at 0.
bool LaneSDFRenderer::drawLane(drovik::Image* dst, std::span<const LanePoint> points, bool startClip,
                               const LanePalette& palette) {
    tilesDrawn = 0;
    if (!shader || !dst || points.size() < 2) return false;
    double s = LayoutScale();
    pointX.clear();
    pointY.clear();
    for (const LanePoint& p : points) {
        pointX.push_back(p.X * s);
        pointY.push_back(p.Y * s);
    }
    for (int i = 0; i < 7; i++) {
        uniforms.Colors[4 * i] = channel(palette[i].R);
        uniforms.Colors[4 * i + 1] = channel(palette[i].G);
        uniforms.Colors[4 * i + 2] = channel(palette[i].B);
        uniforms.Colors[4 * i + 3] = channel(palette[i].A);
    }
    uniforms.LaneScale = f32(s);
    uniforms.FeatherWidth = 1.2f;
    // Cleared for each lane because the uniforms persist. The direction comes from the first point
    // that differs from the start, so leading duplicates are passed over: (0,0), (0,0), (3,4) at
    // scale 1 gives length 5 and direction (0.6, 0.8). If all points coincide, the clip stays off.
    uniforms.StartClipEnabled = 0;
    if (startClip) {
        for (size_t i = 1; i < pointX.size(); i++) {
            double dx = pointX[i] - pointX[0], dy = pointY[i] - pointY[0], l = std::sqrt(dx * dx + dy * dy);
            if (l > 1e-6) {
                uniforms.StartClipEnabled = 1;
                uniforms.StartX = f32(pointX[0]), uniforms.StartY = f32(pointY[0]);
                uniforms.StartDirX = f32(dx / l), uniforms.StartDirY = f32(dy / l);
                break;
            }
        }
    }
    // Must be set before any tile is tested, since touching and drawTile both read it.
    margin = 36 * s;
    auto [minX, maxX] = std::minmax_element(pointX.begin(), pointX.end());
    auto [minY, maxY] = std::minmax_element(pointY.begin(), pointY.end());
    auto b = dst->Bounds();
    // Rounding outwards keeps partly covered pixels, and the clamp limits the tiles to the target.
    int bx0 = std::max(hw::ClampToInt<int>(std::floor(*minX - margin)), 0);
    int by0 = std::max(hw::ClampToInt<int>(std::floor(*minY - margin)), 0);
    int bx1 = std::min(hw::ClampToInt<int>(std::ceil(*maxX + margin)), b.Dx());
    int by1 = std::min(hw::ClampToInt<int>(std::ceil(*maxY + margin)), b.Dy());
    if (bx1 <= bx0 || by1 <= by0) return true;
    // Tiles are 256 layout units wide but at least 32 pixels: scale 1.5 gives 384, scale 0.1 gives
    // 32.
    int side = std::max(hw::ClampToInt<int>(std::ceil(256 * s)), 32);
    // Pass 0 checks the whole lane and pass 1 draws it; merging them could leave half a lane
    // behind when a later tile fails.
    for (int pass = 0; pass < 2; pass++) {
        for (int y = by0; y < by1; y += side) {
            for (int x = bx0; x < bx1; x += side) {
                tile t{x, y, std::min(x + side, bx1), std::min(y + side, by1)};
                if (pass == 0 && !drawable(t)) return false;
                if (pass == 1) drawTile(dst, t);
            }
        }
    }
    return true;
}

// Buffers get their full size here because quad writes by index. A negative limit becomes 0, and
// such a batch refuses every strip.
RouteLightBatch::RouteLightBatch(int maxQuads) : maxLines(std::max(maxQuads, 0)) {
    vertices.resize(4 * static_cast<size_t>(maxLines));
    indices.resize(6 * static_cast<size_t>(maxLines));
}

// Does not check for room, so callers must test count first. Corners 0 and 1 take colour a, 2 and
// 3 take b, which makes the gradient run along the strip. The second quad has base 4 and indices
// 4, 5, 6, 4, 6, 7.
bool RouteLightBatch::quad(RGBA a, RGBA b, double p0x, double p0y, double p1x, double p1y, double p2x, double p2y,
                           double p3x, double p3y) {
    size_t k = static_cast<size_t>(count);
    std::uint32_t base = static_cast<std::uint32_t>(4 * k);
    const double pts[4][2] = {{p0x, p0y}, {p1x, p1y}, {p2x, p2y}, {p3x, p3y}};
    for (int i = 0; i < 4; i++) {
        drovik::Vertex v = whiteVertex(f32(pts[i][0]), f32(pts[i][1]), i < 2 ? a : b);
        v.Custom0 = pathRank;
        vertices[4 * k + i] = v;
    }
    std::uint32_t q[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
    std::copy(q, q + 6, indices.begin() + static_cast<std::ptrdiff_t>(6 * k));
    count++;
    return true;
}

bool RouteLightBatch::AddGradient(RGBA a, RGBA b, double x1, double y1, double x2, double y2, double width) {
    if (count >= maxLines) return false;
    double s = LayoutScale();
    x1 *= s, y1 *= s, x2 *= s, y2 *= s;
    double dx = x2 - x1, dy = y2 - y1, l = std::sqrt(dx * dx + dy * dy);
    // A zero-length line has no normal to divide out. It is skipped as a success, since false
    // means the batch is full.
    if (l == 0) return true;
    // Normal scaled to half the width: (0,0) to (10,0) with width 4 at scale 1 gives (0,2), so the
    // edges lie at y 2 and -2.
    double nx = -dy / l * s * width * 0.5, ny = dx / l * s * width * 0.5;
    return quad(a, b, x1 + nx, y1 + ny, x1 - nx, y1 - ny, x2 - nx, y2 - ny, x2 + nx, y2 + ny);
}

// Takes a separate half-width offset for each end, o at a and e at b, so strips that share an end
// point and offset join without a gap.
bool RouteLightBatch::AddGradientStrip(RGBA a, RGBA b, double ax, double ay, double bx, double by, double ox,
                                       double oy, double ex, double ey) {
    if (count >= maxLines) return false;
    double s = LayoutScale();
    ax *= s, ay *= s, bx *= s, by *= s, ox *= s, oy *= s, ex *= s, ey *= s;
    return quad(a, b, ax + ox, ay + oy, ax - ox, ay - oy, bx - ex, by - ey, bx + ex, by + ey);
}

// Leaves count as it is; without a Reset, later strips are added to the ones already drawn.
void RouteLightBatch::Draw(drovik::Image* dst, drovik::Image* mask) {
    if (count == 0 || !dst) return;
    size_t n = static_cast<size_t>(count);
    auto v = std::span(vertices).first(4 * n);
    auto idx = std::span(indices).first(6 * n);
    if (mask && occlusion) {
        opts.Images[0] = mask;
        dst->DrawTrianglesShader32(v, idx, occlusion.get(), &opts);
        // Drops the mask so the batch holds no pointer to an image it does not own.
        opts.Images[0] = nullptr;
        return;
    }
    drawWhite(dst, v, idx);
}

}  // namespace hw::shapes
