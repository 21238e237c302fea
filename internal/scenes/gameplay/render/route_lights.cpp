/*
 * Lays moving waves of light along the enemy routes and draws the portal at each route's start.
 * For every route a train of lights is worked out from its length and the time, and each light is
 * cut into gradient strips that follow the route's segments. The strips gather in a batch through
 * routeGradientWriter, which draws the batch whenever it is full and which needs a last flush at
 * the end. The portals come in a background and a foreground pass, and brighten with the same
 * train as the lights pass their start.
 */
#include <algorithm>
#include <cmath>

#include "internal/render/shapes/lanes.hpp"
#include "internal/render/shapes/wireframe_shaders.hpp"
#include "internal/scenes/gameplay/render/layers.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay::render {

// Heads move at 220 units a second and a new wave sets out every L / 440 s, so waves run half a
// route apart. At most 12 waves of three lights fit the 36 slots. With L = 880 and t = 5 the
// period is 2 and the phase 1, so three waves have leading heads at 220, 660 and 1100; six of
// their nine lights still touch the route and are returned.
int routeLightTrain(std::span<routeLight, 36> out, double L, double t) {
    // Written as a negation so that a NaN length is turned away along with zero and negative ones.
    if (!(L > 0) || !std::isfinite(t)) return 0;
    t = std::max(t, 0.0);
    const double p = L / 440;
    const double n = std::floor(t / p), phase = std::fmod(t, p);
    const double waves = n < 11 ? n + 1 : 12;
    int k = 0;
    for (double j = 0; j < waves; ++j) {
        const double h = (j * p + phase) * 220;
        // Once the wave's last light has drawn its 70-unit tail past the end, every older wave is
        // further on still.
        if (h - 276 - 70 >= L) break;
        const routeLight lights[3] = {{h, 1}, {h - 138, 0.68}, {h - 276, 0.42}};
        for (const auto& l : lights)
            if (l.head + 22 > 0 && l.head - 70 < L && k < int(out.size())) out[size_t(k++)] = l;
    }
    return k;
}

// Brightness at distance s for a head at d: a squared cosine that reaches zero 70 units behind the
// head and 22 ahead of it. An alpha of 200 gives 100 both 35 units behind and 11 ahead.
std::uint8_t routeLightWaveAlpha(std::uint8_t a, double s, double d) {
    if (a == 0) return 0;
    const double e = s - d, u = std::abs(e) / (e < 0 ? 70.0 : 22.0);
    if (u >= 1) return 0;
    const double c = std::cos(u * pi / 2);
    return std::uint8_t(std::clamp<int64_t>(roundHalfAway(a * c * c), 0, 255));
}

// The sideways offset of a strip's edge at vertex v, for half-width hw. Inside the route it is the
// miter of the two adjoining segments; at the route's ends, or for a v out of range, it is square
// to (dx, dy).
geom::Vec2 routeLightJoinOffset(std::span<const geom::Vec2> pts, int64_t v, double hw, double dx, double dy) {
    const double len = std::hypot(dx, dy);
    if (len <= 0.001) return {0, 0};
    const geom::Vec2 fallback{-dy / len * hw, dx / len * hw};
    const auto n = int64_t(pts.size());
    if (v <= 0 || v >= n - 1) return fallback;
    auto normal = [&](int64_t a, int64_t b, geom::Vec2& out) {
        const double ex = pts[size_t(b)].X - pts[size_t(a)].X, ey = pts[size_t(b)].Y - pts[size_t(a)].Y;
        const double l = std::hypot(ex, ey);
        if (l <= 0.001) return false;
        out = {-ey / l, ex / l};
        return true;
    };
    geom::Vec2 P{}, N{};
    bool hasP = false, hasN = false;
    // Coincident points have no direction, so the search goes on outwards until a segment long
    // enough to have a normal turns up on either side.
    for (int64_t a = v; a >= 1 && !hasP; --a) hasP = normal(a - 1, a, P);
    for (int64_t b = v; b + 1 < n && !hasN; ++b) hasN = normal(b, b + 1, N);
    if (!hasP || !hasN) return fallback;
    const double mx = P.X + N.X, my = P.Y + N.Y, ml = std::hypot(mx, my);
    // Normals that cancel mean the route turns straight back, where no miter exists.
    if (ml <= 0.001) return fallback;
    const double ux = mx / ml, uy = my / ml, c = N.X * ux + N.Y * uy;
    if (c <= 0.001) return fallback;
    // A right-angled bend needs about 1.41 hw. Sharper bends would send the corner far out, so the
    // reach stops at 2.5 hw.
    const double k = std::min(hw / c, 2.5 * hw);
    return {ux * k, uy * k};
}

namespace {

// routeLightTrain and routeLightWaveAlpha spell out the same 70 and 22; the three must agree, or
// waves are cut off before they have faded.
constexpr double tailLength = 70, frontLength = 22;

struct lightLayer {
    double divisor, width;
};
// From a wide faint glow to a narrow bright core: a light alpha of 160 at full weight gives 10,
// 20, 53 and 160.
constexpr lightLayer lightLayers[4] = {{16, 14.0}, {8, 6.5}, {3, 3.0}, {1, 1.25}};

}  // namespace

void routeGradientWriter::setPathRank(int rank) {
    pathRank = rank;
    if (lights != nullptr) lights->SetPathRank(rank);
}

void routeGradientWriter::flush() {
    if (lights != nullptr) {
        lights->Draw(target, mask);
        lights->Reset();
        // The rank is given again after the reset, because strips of the same path may follow a
        // flush made in its middle.
        lights->SetPathRank(std::max(pathRank, 0));
    } else if (lines != nullptr) {
        lines->Draw(target);
        lines->Reset();
    }
}

// A refused strip makes the writer draw what it holds and try once more on the emptied batch.
// False means there is no batch, or that even the second try failed.
bool routeGradientWriter::strip(RGBA a, RGBA b, geom::Vec2 p0, geom::Vec2 p1, geom::Vec2 o0, geom::Vec2 o1) {
    auto add = [&] {
        if (lights != nullptr) return lights->AddGradientStrip(a, b, p0.X, p0.Y, p1.X, p1.Y, o0.X, o0.Y, o1.X, o1.Y);
        return lines != nullptr && lines->AddGradientStrip(a, b, p0.X, p0.Y, p1.X, p1.Y, o0.X, o0.Y, o1.X, o1.Y);
    };
    if (lights == nullptr && lines == nullptr) return false;
    if (add()) return true;
    flush();
    if (flushes != nullptr) ++*flushes;
    return add();
}

namespace {

void addSpan(routeGradientWriter& wr, std::span<const geom::Vec2> pts, size_t i, double s0, double len, double a,
             double b, double d, double w, std::uint8_t alpha, RGBA c) {
    if (len <= 0.001 || !(b > a)) return;
    const auto &p0 = pts[i], &p1 = pts[i + 1];
    const double t0 = std::clamp((a - s0) / len, 0.0, 1.0), t1 = std::clamp((b - s0) / len, 0.0, 1.0);
    const double dx = p1.X - p0.X, dy = p1.Y - p0.Y, hw = w / 2;
    const geom::Vec2 q0{p0.X + dx * t0, p0.Y + dy * t0}, q1{p0.X + dx * t1, p0.Y + dy * t1};
    // Ends on a vertex take its miter, so consecutive strips meet without gaps.
    auto offsetAt = [&](const geom::Vec2& q) {
        if (std::hypot(q.X - p0.X, q.Y - p0.Y) <= 1e-6) return routeLightJoinOffset(pts, int64_t(i), hw, dx, dy);
        if (std::hypot(q.X - p1.X, q.Y - p1.Y) <= 1e-6) return routeLightJoinOffset(pts, int64_t(i + 1), hw, dx, dy);
        // An end inside the segment, such as the cut at a wave's head, has no neighbour to meet;
        // the index -1 asks for the plain square offset.
        return routeLightJoinOffset(pts, -1, hw, dx, dy);
    };
    wr.strip(withAlpha(c, routeLightWaveAlpha(alpha, a, d)), withAlpha(c, routeLightWaveAlpha(alpha, b, d)), q0, q1,
             offsetAt(q0), offsetAt(q1));
}

void addWaveLayer(routeGradientWriter& wr, std::span<const geom::Vec2> pts, std::span<const double> table, double d,
                  double w, std::uint8_t alpha, RGBA c) {
    const double from = d - tailLength, to = d + frontLength;
    size_t seg = 0;
    double start = 0;
    const bool useTable = table.size() == pts.size() && table.size() >= 2;
    if (useTable) {
        // The last segment whose start lies at or before the tail.
        const auto it = std::upper_bound(table.begin(), table.end() - 1, from);
        // The search leaves out the table's last entry, so the segment found has an end point.
        // With the table {0, 100, 250} and a tail at 150 it gives segment 1, starting at 100; a
        // tail before the route gives segment 0.
        seg = it == table.begin() ? 0 : size_t(it - table.begin()) - 1;
        seg = std::min(seg, pts.size() - 2);
        start = table[seg];
    }
    for (size_t i = seg; i + 1 < pts.size(); ++i) {
        const double len = useTable ? table[i + 1] - table[i]
                                    : std::hypot(pts[i + 1].X - pts[i].X, pts[i + 1].Y - pts[i].Y);
        if (len <= 0.001) continue;
        const double end = start + len, a = std::max(start, from), b = std::min(end, to);
        if (b > a) {
            // A strip only blends between its two end colours, so it has to be cut at the head,
            // where the light peaks. A segment longer than the whole wave would otherwise run from
            // zero to zero and show nothing.
            if (d > a && d < b) {
                addSpan(wr, pts, i, start, len, a, d, d, w, alpha, c);
                addSpan(wr, pts, i, start, len, d, b, d, w, alpha, c);
            } else {
                addSpan(wr, pts, i, start, len, a, b, d, w, alpha, c);
            }
        }
        if (end > to) break;
        start = end;
    }
}

// The table and length the cache render computed, or the route's own length when it has changed since.
std::pair<std::span<const double>, double> routeDisplayMetrics(const battlefieldRenderer& r, int64_t i,
                                                               std::span<const geom::Vec2> pts) {
    if (size_t(i) < r.routeDisplayDistances.size()) {
        const auto& table = r.routeDisplayDistances[size_t(i)];
        if (table.size() == pts.size()) {
            const double len = size_t(i) < r.routeDisplayLengths.size() ? r.routeDisplayLengths[size_t(i)]
                                                                         : (table.empty() ? 0 : table.back());
            return {table, len};
        }
    }
    // The empty table makes addWaveLayer measure the segments itself, from the route's start.
    return {{}, routeLength(pts)};
}

std::uint8_t lifted(std::uint8_t v) { return std::uint8_t(std::min(255, v + 40)); }

}  // namespace

void addRouteLightSamples(routeGradientWriter& wr, std::span<const geom::Vec2> pts, std::span<const double> table,
                          std::span<const routeLight> train, RGBA c, std::uint8_t lightAlpha) {
    // The layers form the outer loop so that, within a route, every wide glow is queued before any
    // brighter core.
    for (const auto& layer : lightLayers)
        for (const routeLight& l : train) {
            // At least 1, so a faint layer is not rounded away: 10 * 0.42 / 16 would give 0.
            const auto a = std::uint8_t(std::max<int64_t>(1, roundHalfAway(lightAlpha * l.weight / layer.divisor)));
            addWaveLayer(wr, pts, table, l.head, layer.width, a, c);
        }
}

// A fixed function of seed and route index, so a portal keeps its look from frame to frame. The
// sum is made in unsigned arithmetic, where overflow wraps.
uint32_t routeZiziduVariant(int64_t seed, int64_t i) {
    const uint64_t z = splitmix64(uint64_t(seed) + uint64_t(i + 1) * 0x9E3779B97F4A7C15ull);
    return uint32_t(z ^ (z >> 32));
}

// A smooth step that is flat at both ends and stays at 255 from an occlusion of 166 up; 83, about
// half way, gives 128.
std::uint8_t routeZiziduOcclusionAlpha(std::uint8_t o) {
    const double x = std::min(1.0, o / 165.75);
    return std::uint8_t(roundHalfAway(255 * (3 - 2 * x) * x * x));
}

void drawRouteLightWaves(frameCtx& f) {
    const int64_t n = routeDisplayPathCount(f.w);
    if (n == 0) return;
    auto& lights = *f.r.res.routeLightBatch;
    const std::uint8_t lightAlpha = battlefieldReadabilityStyleForPreset(f.r.settings.presentationPreset).lightAlpha;
    lights.Reset();
    lights.SetPathRank(0);
    // The depth mask is passed only when there are at least two routes, whose lights can cross.
    routeGradientWriter wr{&lights, nullptr, f.dst, n >= 2 ? f.r.routeDepth : nullptr,
                           &f.r.stats.batchFlushes};
    std::array<routeLight, 36> train{};
    for (int64_t i = 0; i < n; ++i) {
        const auto& pts = f.w.paths[size_t(i)];
        if (pts.size() < 2) continue;
        const auto [table, len] = routeDisplayMetrics(f.r, i, pts);
        // Each route runs 0.19 s ahead of the one before, so their waves do not set out together.
        // drawRouteZizidues uses the same shift, which keeps each portal's glow in step with its
        // own lights.
        const int k = routeLightTrain(train, len, f.t + 0.19 * double(i));
        if (k == 0) continue;
        wr.setPathRank(int(i + 1));
        addRouteLightSamples(wr, pts, table, std::span(train.data(), size_t(k)), routeColor(i), lightAlpha);
    }
    // Draws what is still queued before the portals' background goes over the route starts.
    wr.flush();
    drawRouteZizidues(f, false);
}

void drawRouteZizidues(frameCtx& f, bool foreground) {
    const int64_t n = routeDisplayPathCount(f.w);
    const std::uint8_t o = battlefieldReadabilityStyleForPreset(f.r.settings.presentationPreset).ziziduOcclusion;
    const bool still = f.r.settings.photosensitive;
    auto* wire = shapes::Wireframes();
    std::array<routeLight, 36> train{};
    for (int64_t i = 0; i < n; ++i) {
        const auto& pts = f.w.paths[size_t(i)];
        if (pts.size() < 2) continue;
        bool shared = false;
        for (int64_t j = 0; j < i && !shared; ++j) {
            const auto& q = f.w.paths[size_t(j)];
            if (q.empty()) continue;
            const double dx = q[0].X - pts[0].X, dy = q[0].Y - pts[0].Y;
            // A start within 12 units of an earlier route's start gets no portal. The earlier
            // route counts even if it was itself passed over for the same reason.
            shared = dx * dx + dy * dy <= 144;
        }
        if (shared) continue;
        const double t = f.t;
        const int k = routeLightTrain(train, routeDisplayMetrics(f.r, i, pts).second, t + 0.19 * double(i));
        // The strongest light as seen at distance 0: a full-weight head 35 units along the route
        // gives about 0.5.
        double intensity = 0;
        for (int j = 0; j < k; ++j)
            intensity = std::max(intensity, routeLightWaveAlpha(255, 0, train[size_t(j)].head) / 255.0 * train[size_t(j)].weight);
        // Photosensitive mode freezes the portal: no time, no light, never active.
        const bool active = still ? false : f.in.waveActive;
        const double rt = still || !std::isfinite(t) ? 0 : t;
        const double ri = still || !std::isfinite(intensity) ? 0 : std::clamp(intensity, 0.0, 1.0);
        const RGBA c = routeColor(i);
        const double x = pts[0].X, y = pts[0].Y, angle = routeStartAngle(pts);
        if (wire != nullptr && wire->HasZizidu3DShader()) {
            wire->DrawZizidu3D(f.dst, x, y, rt, angle, routeZiziduVariant(f.w.simRNGSeed, i), active, ri, o / 255.0, c,
                               foreground);
            continue;
        }
        // Scales K by the occlusion, rounded to the nearest whole: o = 128 turns 218 into 109.
        auto s = [o](int K) { return std::uint8_t((o * K + 127) / 255); };
        if (foreground) {
            // The front rim lies 13.5 units along the route from the back ring and has the same
            // radius, so the two side lines below join the rings into a short tube.
            const double cx = x + 13.5 * std::cos(angle), cy = y + 13.5 * std::sin(angle);
            shapes::DrawPolygonOutline(f.dst, rgba(lifted(c.R), lifted(c.G), lifted(c.B), s(218)), cx, cy, 49.5, 64, 0, 4);
            for (double side : {-1.0, 1.0}) {
                const double sx = x - 49.5 * std::sin(angle) * side, sy = y + 49.5 * std::cos(angle) * side;
                shapes::DrawLine(f.dst, withAlpha(c, s(150)), sx, sy, sx + 13.5 * std::cos(angle),
                                 sy + 13.5 * std::sin(angle), 2);
            }
            continue;
        }
        const std::uint8_t q = routeZiziduOcclusionAlpha(o);
        // The inner disc swells from 29 to 30.7 as a light passes, and stays at 29 in
        // photosensitive mode, where ri is 0.
        const double r = 29 + 1.7 * ri;
        shapes::DrawFilledPolygon(f.dst, rgba(1, 2, 7, q), x, y, 49.5, 64, 0);
        shapes::DrawFilledPolygon(f.dst, rgba(0, 0, 2, q), x, y, r, 64, 0);
        shapes::DrawPolygonOutline(f.dst, withAlpha(c, s(130)), x, y, 49.5, 64, 0, 4);
        shapes::DrawPolygonOutline(f.dst, withAlpha(c, s(176)), x, y, r, 64, 0, 2);
    }
}

}  // namespace hw::gameplay::render
