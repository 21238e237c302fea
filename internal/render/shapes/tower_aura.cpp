/*
 * Merges overlapping aura circles into clusters and draws a cluster with one shader call.
 * AddCircle stores circles in target pixels and folds near duplicates together; Draw gathers
 * touching circles, and drawBatch drops those hidden inside a larger one before sending the rest.
 * The geometry is a strip mesh from towerAuraMesh::build when the target starts at the origin, and
 * a plain rectangle otherwise. Reset must run before a new frame's circles are added, since
 * drawing keeps them.
 */
#include "internal/render/shapes/tower_aura.hpp"

#include <algorithm>
#include <cmath>

#include "internal/draw/internal.hpp"

namespace hw::shapes {
namespace {

std::unique_ptr<TowerAuraShader> towerAura;

float snapEdge(float v) {
    float f = std::floor(v), r = v - f;
    return f + (r < 0.1875f ? 0.f : r < 0.5f ? 0.3125f : r < 0.8125f ? 0.6875f : 1.f);
}

}  // namespace

TowerAuraShader* TowerAura() { return towerAura.get(); }

hw::Result<void> InitTowerAuraShader() { return initEffect(towerAura, "tower_aura", "tower_aura"); }

void TowerAuraShader::Reset() {
    // A beatPhase of -1 means that no circle has supplied a beat.
    for (auto& g : groups) g.count = 0, g.beatPhase = -1;
}

void TowerAuraShader::AddCircle(int group, RGBA c, double x, double y, double r, double beat) {
    if (group < 0 || group >= 5) return;
    towerAuraGroup& g = groups[static_cast<size_t>(group)];
    double s = LayoutScale();
    float fx = f32(x * s), fy = f32(y * s), fr = f32(r * s);
    // Colour and beat belong to the group, so the latest circle wins. A negative beat leaves an
    // earlier one in place.
    auto mark = [&] {
        g.col = c;
        if (beat >= 0) g.beatPhase = beat;
    };
    for (int i = 0; i < g.count; i++) {
        // Centres within half a pixel on both axes count as the same circle, and the larger radius
        // survives. With radius 80 stored, adding 90 at the same spot replaces it, while adding 60
        // only updates the colour and beat.
        if (std::abs(g.xs[i] - fx) <= 0.5f && std::abs(g.ys[i] - fy) <= 0.5f) {
            if (g.rs[i] < fr - 0.5f) g.xs[i] = fx, g.ys[i] = fy, g.rs[i] = fr;
            mark();
            return;
        }
    }
    // A full group refuses the circle before mark runs, so its colour and beat stay as they were.
    // The limit matches the 24 slots in the uniforms.
    if (g.count >= 24) return;
    g.xs[g.count] = fx, g.ys[g.count] = fy, g.rs[g.count] = fr;
    g.count++;
    mark();
}

void TowerAuraShader::Draw(drovik::Image* dst, double time) {
    clustersDrawn = 0;
    for (int gi = 0; gi < 5; gi++) {
        const towerAuraGroup& g = groups[static_cast<size_t>(gi)];
        std::array<bool, 24> visited{};
        for (int j = 0; j < g.count; j++) {
            if (visited[j]) continue;
            std::array<int, 24> cluster;
            int n = 0;
            cluster[n++] = j;
            visited[j] = true;
            // The cluster array doubles as a work queue: n grows while k walks it, so circles
            // found late are searched from as well. If A touches B and B touches C, all three are
            // drawn together even when A and C are far apart. The visited flags put a circle in
            // one cluster only, which also keeps n within 24.
            for (int k = 0; k < n; k++) {
                int a = cluster[k];
                for (int m = 0; m < g.count; m++) {
                    if (visited[m]) continue;
                    // Both circles carry a margin of 6 pixels, hence the 12. Comparing per axis
                    // tests the bounding squares, so circles that are close only diagonally may
                    // also be joined.
                    float reach = g.rs[a] + g.rs[m] + 12;
                    if (std::abs(g.xs[a] - g.xs[m]) <= reach && std::abs(g.ys[a] - g.ys[m]) <= reach) {
                        visited[m] = true;
                        cluster[n++] = m;
                    }
                }
            }
            drawBatch(dst, gi, cluster.data(), n, time);
        }
    }
}

void TowerAuraShader::drawBatch(drovik::Image* dst, int gi, const int* members, int n, double time) {
    const towerAuraGroup& g = groups[static_cast<size_t>(gi)];
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f, far = 0;
    for (int i = 0; i < n; i++) {
        int k = members[i];
        float h = g.rs[k] + 6;
        minX = std::min(minX, g.xs[k] - h), maxX = std::max(maxX, g.xs[k] + h);
        minY = std::min(minY, g.ys[k] - h), maxY = std::max(maxY, g.ys[k] + h);
        far = std::max({far, std::abs(g.xs[k]) + g.rs[k] + 7, std::abs(g.ys[k]) + g.rs[k] + 7});
    }
    float w = std::ceil(maxX - minX), h = std::ceil(maxY - minY);
    if (w <= 0 || h <= 0) return;
    auto origin = dst->Bounds().Min;
    // The tolerance grows with the largest coordinate, because floats get coarser there: 0.01 up
    // to about 655 pixels, then 0.03 near 2000.
    float tau = std::max(0.01f, (far + std::max(std::abs(float(origin.X)), std::abs(float(origin.Y)))) / 65536.f);
    int kept = 0;
    for (int i = 0; i < n; i++) {
        int k = members[i];
        bool contained = false;
        for (int j = 0; j < n && n > 1; j++) {
            int l = members[j];
            if (l == k) continue;
            // Circle k lies inside l when the distance between centres is less than the difference
            // in radii, less tau. With radii 100 and 40 that is just under 60. Slack must be
            // tested for its sign before squaring, or a large negative value would pass. As l must
            // be strictly larger, two equal circles cannot remove each other and the largest is
            // always kept.
            float slack = g.rs[l] - g.rs[k] - tau, dx = g.xs[l] - g.xs[k], dy = g.ys[l] - g.ys[k];
            if (slack > 0 && slack * slack > dx * dx + dy * dy) {
                contained = true;
                break;
            }
        }
        if (contained) continue;
        // Slots past kept may still hold an earlier cluster's circles; CircleCount marks where the
        // valid ones end.
        uniforms.CirclesX[kept] = g.xs[k], uniforms.CirclesY[kept] = g.ys[k], uniforms.CirclesR[kept] = g.rs[k];
        kept++;
    }
    uniforms.Time = static_cast<float>(time);
    uniforms.AuraType = static_cast<float>(gi + 1);
    uniforms.ColorR = channel(g.col.R), uniforms.ColorG = channel(g.col.G), uniforms.ColorB = channel(g.col.B);
    uniforms.BeatPhase = static_cast<float>(g.beatPhase);
    uniforms.CircleCount = static_cast<float>(kept);
    circlesSent = kept;
    clustersDrawn++;
    // The mesh is built in coordinates relative to (0, 0), so a target with another origin takes
    // the rectangle path.
    if (origin.X == 0 && origin.Y == 0) {
        int quads = mesh.build(uniforms.CirclesX.data(), uniforms.CirclesY.data(), uniforms.CirclesR.data(), kept, minX,
                               minY, w, h);
        if (quads == 0) return;
        size_t nq = static_cast<size_t>(quads);
        dst->DrawTrianglesShaderRaw(std::span(mesh.vertices).first(4 * nq), std::span(quadIndices256(), 6 * nq),
                                    shader.get(), reinterpret_cast<const std::uint32_t*>(&uniforms), dwords, &meshOpts);
        return;
    }
    draw(dst, minX, minY, static_cast<int>(w), static_cast<int>(h));
}

int towerAuraMesh::build(const float* xs, const float* ys, const float* rs, int n, float x0, float y0, float w,
                         float h) {
    float left = snapEdge(x0), top = snapEdge(y0), right = snapEdge(x0 + w), bottom = snapEdge(y0 + h);
    // Strips are at least 16 pixels high and grow so that 256 can cover the box: a height of 5000
    // gives ceil(19.53) = 20, hence 250 strips.
    float strip = std::max(16.f, std::ceil((bottom - top) / 256.f));
    float tau = std::max(0.01f, std::max({std::abs(left), std::abs(top), std::abs(right), std::abs(bottom)}) / 65536.f);
    int quads = 0;
    for (int k = 0; quads < 256; k++) {
        // Both edges are computed from k instead of by adding up, so a strip ends exactly where
        // the next begins.
        float ya = std::min(top + k * strip, bottom), yb = std::min(top + (k + 1) * strip, bottom);
        if (ya >= yb) break;
        // Starts inverted, so a strip that no circle reaches fails the u >= v test and produces no
        // quad.
        float start = right, end = left;
        for (int i = 0; i < n; i++) {
            // Vertical distance from the centre to the nearest edge of the strip, or zero when the
            // centre is level with it. The circle is widest there, so that chord covers it
            // throughout the strip.
            float d = ys[i] < ya ? ya - ys[i] : ys[i] > yb ? ys[i] - yb : 0;
            float R = rs[i] + 6 + tau;
            if (d < R) {
                // With R = 50 and d = 30 the half chord is 40.
                float half = std::sqrt(R * R - d * d);
                start = std::min(start, xs[i] - half);
                end = std::max(end, xs[i] + half);
            }
        }
        // Rounds outward to whole pixels, then stays within the box.
        float u = std::max(left, std::floor(start)), v = std::min(right, std::ceil(end));
        if (u >= v) continue;
        // Row by row, not around the outline as in the sprite batches; the shared quad indices
        // must suit this order.
        const float corner[4][2] = {{u, ya}, {v, ya}, {u, yb}, {v, yb}};
        for (int c = 0; c < 4; c++) {
            drovik::Vertex& vx = vertices[static_cast<size_t>(4 * quads + c)];
            vx = drovik::Vertex{};
            vx.DstX = corner[c][0], vx.DstY = corner[c][1];
            vx.ColorR = vx.ColorG = vx.ColorB = vx.ColorA = 1;
        }
        quads++;
    }
    return quads;
}

}  // namespace hw::shapes
