/*
 * Draws the displayed routes into two cached images, one of coloured ribbons and one holding each
 * route's rank as a number, and measures the routes for the code that runs along them.
 * prepareRouteRendering reserves storage for the largest routes expected and then calls
 * renderPathCache, which later redraws inside that storage. Each redraw clears both images,
 * rebuilds the distance tables, then lays down ribbons, end pads and ranks in that order. Ribbons
 * go through the lane shader where they can and otherwise through seven stacked strokes. What
 * counts as displayed is settled by routeDisplayPathCount, so sizing, fingerprint and drawing
 * agree.
 */
#include <algorithm>
#include <bit>
#include <cmath>

#include "fork/drovik/vector/fill.hpp"
#include "internal/draw/catalogue.hpp"
#include "internal/game/layout.hpp"
#include "internal/render/shapes/lanes.hpp"
#include "internal/scenes/gameplay/render/lane_preview.hpp"
#include "internal/scenes/gameplay/render/layers.hpp"
#include "internal/scenes/gameplay/world/enemy_side.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay::render {

// Any preset other than 1 and 2 gets the last row, including the 0 that the lane style preview
// passes.
battlefieldReadabilityStyle battlefieldReadabilityStyleForPreset(int64_t preset) {
    if (preset == 1) return {222, 205, 150, 32, false};
    if (preset == 2) return {212, 175, 165, 68, true};
    return {218, 190, 158, 50, true};
}

RGBA routeColor(int64_t i) {
    static constexpr std::array<RGBA, 6> colors{{{0, 200, 255, 255},
                                                 {255, 0, 200, 255},
                                                 {0, 255, 150, 255},
                                                 {255, 150, 0, 255},
                                                 {150, 100, 255, 255},
                                                 {255, 255, 0, 255}}};
    // The second remainder keeps a negative index in range: -1 gives -1, then 5, the last colour,
    // while 7 wraps to 1.
    return colors[size_t(((i % 6) + 6) % 6)];
}

// In a maze only the first numSpawnPaths routes are displayed, if that count is above zero and
// below the number of paths: 2 of 5 paths gives 2. A count of zero or one too large falls back to
// all paths, so callers may index w.paths below the result without a check.
int64_t routeDisplayPathCount(const World& w) {
    const auto n = int64_t(w.paths.size());
    const int64_t spawn = w.enemySide.maze.numSpawnPaths;
    if (w.gameMode == ModeMaze && spawn > 0 && spawn < n) return spawn;
    return n;
}

// Entry k is the distance along the route from its start to point k: (0,0), (3,4), (3,10) gives 0,
// 5, 11. The last entry is therefore the route's length. No points leave the table empty, and a
// single point leaves one zero. Clearing keeps the vector's capacity, so a table reserved for the
// encounter is refilled without allocating.
void buildRouteDistanceTable(std::vector<double>& storage, std::span<const geom::Vec2> points) {
    storage.clear();
    if (points.empty()) return;
    storage.push_back(0);
    for (size_t k = 1; k < points.size(); ++k)
        storage.push_back(storage.back() + std::hypot(points[k].X - points[k - 1].X, points[k].Y - points[k - 1].Y));
}

// Gives the same sum as the last entry of the distance table, for callers that keep no table;
// fewer than two points give 0.
double routeLength(std::span<const geom::Vec2> points) {
    double sum = 0;
    for (size_t k = 1; k < points.size(); ++k)
        sum += std::hypot(points[k].X - points[k - 1].X, points[k].Y - points[k - 1].Y);
    return sum;
}

namespace {
// Skips segments of 0.001 or shorter, such as those between repeated points, since their direction
// is only rounding noise. The range must hold at least one point, because std::next steps past
// begin before the first test; with no usable segment the angle is 0.
template <class It>
double firstAngle(It begin, It end) {
    for (It a = begin, b = std::next(begin); b != end; ++a, ++b) {
        const double dx = b->X - a->X, dy = b->Y - a->Y;
        if (std::hypot(dx, dy) > 0.001) return std::atan2(dy, dx);
    }
    return 0;
}
}  // namespace

double routeStartAngle(std::span<const geom::Vec2> points) {
    if (points.size() < 2) return 0;
    return firstAngle(points.begin(), points.end());
}

double routeEndAngle(std::span<const geom::Vec2> points) {
    // Besides having no direction to give, an empty route would make size() - 1 wrap round in the
    // loop below.
    if (points.size() < 2) return 0;
    // The last segment longer than 0.001, walked from the end; its direction still runs forward.
    for (size_t k = points.size() - 1; k >= 1; --k) {
        const double dx = points[k].X - points[k - 1].X, dy = points[k].Y - points[k - 1].Y;
        if (std::hypot(dx, dy) > 0.001) return std::atan2(dy, dx);
    }
    return 0;
}

// The seven layers of a ribbon, from the bottom one up. They are drawn in this order and narrow
// from 58 to 11, so each leaves a rim of the one beneath; another order would bury the thin ones.
// The lane shader's palette takes the colours by the same index. Channels use integer division:
// for route 0's colour (0, 200, 255) the third layer is 0/15+9, 200/14+14, 255/11+21, or (9, 28,
// 44).
std::array<ribbonLayer, 7> routeRibbonLayers(RGBA c, const battlefieldReadabilityStyle& s) {
    const int R = c.R, G = c.G, B = c.B;
    auto u = [](int v) { return std::uint8_t(std::min(v, 255)); };
    return {{
        {rgba(u(R / 2), u(G / 2), u(B / 2), s.haloAlpha), 58, 0, 0},
        {rgba(0, 1, 5, 220), 51, 3, 4},
        {rgba(u(R / 15 + 9), u(G / 14 + 14), u(B / 11 + 21), 248), 48, 0, 0},
        {rgba(u(R), u(G), u(B), s.laneAlpha), 44, 0, 0},
        {rgba(u(R / 11 + 17), u(G / 9 + 23), u(B / 7 + 32), 250), 38, -0.9, -1.1},
        {rgba(u(R / 42 + 1), u(G / 38 + 3), u(B / 32 + 8), 242), 18, -0.45, -0.65},
        {rgba(u(R / 21 + 10), u(G / 18 + 16), u(B / 14 + 23), 246), 11, 0.35, 0.5},
    }};
}

// Tells whether an earlier route ends within 12 units of this one (144 is 12 squared), so that
// routes sharing an end get one pad, in the first one's colour. Ends 8 apart on both axes give 128
// and count as shared. Earlier routes of fewer than two points are passed over because they get no
// pad themselves. Route i must not be empty, since its last point is read unchecked.
bool routeCoreAppearedEarlier(const World& w, int64_t i) {
    const auto& e = w.paths[size_t(i)].back();
    for (int64_t j = 0; j < i; ++j) {
        const auto& p = w.paths[size_t(j)];
        if (p.size() < 2) continue;
        const double dx = p.back().X - e.X, dy = p.back().Y - e.Y;
        if (dx * dx + dy * dy <= 144) return true;
    }
    return false;
}

uint64_t routeFingerprintOf(const World& w) {
    // FNV-1a over the displayed routes' points and the mode: a changed route redraws the cache.
    uint64_t h = 1469598103934665603ull;
    // Feeds all eight bytes, lowest first, so a change in any bit of a coordinate or count reaches
    // the hash.
    auto mix = [&h](uint64_t v) {
        for (int i = 0; i < 8; ++i) h = (h ^ ((v >> (8 * i)) & 0xff)) * 1099511628211ull;
    };
    const int64_t n = routeDisplayPathCount(w);
    // The route count here and each route's length below keep the boundaries in the hash: the same
    // five points split 2 and 3 or 3 and 2 give different input. Colours, lane style and scale are
    // not mixed in, so changing them leaves the fingerprint as it was.
    mix(uint64_t(n));
    mix(uint64_t(w.gameMode));
    for (int64_t i = 0; i < n; ++i) {
        mix(w.paths[size_t(i)].size());
        for (const auto& p : w.paths[size_t(i)]) {
            mix(std::bit_cast<uint64_t>(p.X));
            mix(std::bit_cast<uint64_t>(p.Y));
        }
    }
    return h | 1;  // never 0, which means "not drawn"
}

// Offsets are added before scaling, so they and the width are in layout units: at scale 1.5 a
// point at 100 with offset 3 lands on 154.5, and a width of 48 becomes 72 pixels. Both paths are
// members that are emptied and refilled, which lets a redraw use the storage reserved for them.
void routePathRenderer::stroke(drovik::Image* dst, std::span<const geom::Vec2> pts, drovik::vector::LineJoin join,
                               bool visualFill, double dx, double dy, double width, RGBA c) {
    if (dst == nullptr || pts.size() < 2) return;
    const double s = shapes::LayoutScale();
    source.Reset();
    source.MoveTo(float((pts[0].X + dx) * s), float((pts[0].Y + dy) * s));
    for (size_t k = 1; k < pts.size(); ++k) source.LineTo(float((pts[k].X + dx) * s), float((pts[k].Y + dy) * s));
    outline.Reset();
    drovik::vector::AddStrokeOptions so;
    so.StrokeOptions.Width = float(width * s);
    so.StrokeOptions.LineCap = drovik::vector::LineCapButt;
    so.StrokeOptions.LineJoin = join;
    // Matters for mitred joins only: a right-angled bend, whose miter is about 1.41 times the
    // width, keeps its corner, while a very sharp one is cut off.
    so.StrokeOptions.MiterLimit = 2.5f;
    outline.AddStroke(source, &so);
    drovik::vector::DrawPathOptions o;
    o.FillContext = visualFill ? &visual : &depth;
    o.AntiAlias = visualFill;
    // Premultiplied scale of a white fill: a faint layer brightens what lies under it.
    o.ColorScale.Set(c.R / 255.f, c.G / 255.f, c.B / 255.f, c.A / 255.f);
    drovik::vector::FillPath(dst, &outline, nullptr, &o);
}

// Clearing the flag makes the route preparation count as undone, so the contexts can be sized
// again before the next encounter. The capacity of lanePoints is kept.
void routePathRenderer::deallocate() {
    visual.Deallocate();
    depth.Deallocate();
    source.Reset();
    outline.Reset();
    prepared = false;
}

drovik::vector::LineJoin laneLineJoin(int64_t laneStyle) {
    return laneStyle == 1 ? drovik::vector::LineJoinMiter : drovik::vector::LineJoinRound;
}

// With a renderer the stroke goes through its reserved visual context. Without one the same
// geometry is built in a local path, for callers outside an encounter such as the lane style
// preview.
void drawPolylineLayerOffsetWithRenderer(drovik::Image* dst, std::span<const geom::Vec2> pts, RGBA c,
                                         drovik::vector::LineJoin join, double dx, double dy, double width,
                                         routePathRenderer* renderer) {
    if (dst == nullptr || pts.size() < 2 || width <= 0) return;
    if (renderer != nullptr) {
        renderer->stroke(dst, pts, join, true, dx, dy, width, c);
        return;
    }
    const double s = shapes::LayoutScale();
    drovik::vector::Path path;
    path.MoveTo(float((pts[0].X + dx) * s), float((pts[0].Y + dy) * s));
    for (size_t k = 1; k < pts.size(); ++k) path.LineTo(float((pts[k].X + dx) * s), float((pts[k].Y + dy) * s));
    drovik::vector::StrokeOptions so;
    so.Width = float(width * s);
    so.LineCap = drovik::vector::LineCapButt;
    so.LineJoin = join;
    so.MiterLimit = 2.5f;
    drovik::vector::DrawPathOptions o;
    o.AntiAlias = true;
    o.ColorScale.Set(c.R / 255.f, c.G / 255.f, c.B / 255.f, c.A / 255.f);
    drovik::vector::StrokePath(dst, path, &so, &o);
}

// Tries the lane shader first, which takes all seven colours in one draw, unless the style is
// mitred. A missing shader, a route with no point buffer or a false from drawLane leads on to the
// seven strokes. startClip reaches only the shader; the strokes ignore it.
void drawRouteRibbonWithRenderer(drovik::Image* dst, std::span<const geom::Vec2> pts, RGBA c, int64_t laneStyle,
                                 const battlefieldReadabilityStyle& style, bool startClip,
                                 routePathRenderer* renderer) {
    if (pts.size() < 2) return;
    const auto layers = routeRibbonLayers(c, style);
    const auto join = laneLineJoin(laneStyle);
    if (laneStyle != 1) {
        if (auto* lane = shapes::LaneSDF(); lane != nullptr && lane->shader) {
            shapes::LanePalette pal{};
            for (size_t i = 0; i < 7; ++i) pal[i] = layers[i].color;
            // The renderer's points hold the plan's largest route; without it a
            // short route goes through the stack.
            std::array<shapes::LanePoint, 512> small;
            std::span<shapes::LanePoint> buf;
            // Tests capacity, not size, so the resize never reallocates: with 120 reserved, a
            // route of 96 points fits, and so does a later one of 120. Beyond the reserve the
            // stack array serves up to 512 points, and a longer route leaves buf empty and is
            // stroked.
            if (renderer != nullptr && renderer->lanePoints.capacity() >= pts.size()) {
                renderer->lanePoints.resize(pts.size());
                buf = renderer->lanePoints;
            } else if (pts.size() <= small.size()) {
                buf = std::span(small.data(), pts.size());
            }
            if (!buf.empty()) {
                for (size_t k = 0; k < pts.size(); ++k) buf[k] = {pts[k].X, pts[k].Y};
                if (lane->drawLane(dst, buf, startClip, pal)) return;
            }
        }
    }
    for (const auto& l : layers)
        drawPolylineLayerOffsetWithRenderer(dst, pts, l.color, join, l.dx, l.dy, l.width, renderer);
}

// Strokes the route at 48 wide, the width of the ribbon's third layer, in a colour that is really
// a number. The renderer's depth context fills without anti-aliasing because a blended edge pixel
// would read as some other rank. Rank 0 is what a cleared pixel reads as, so zero and negative
// ranks are not drawn.
void drawRouteDepthRankWithRenderer(drovik::Image* depth, std::span<const geom::Vec2> pts, int64_t laneStyle,
                                    int64_t rank, routePathRenderer* renderer) {
    if (depth == nullptr || pts.size() < 2 || rank <= 0) return;
    const RGBA c = routeDepthRankColor(rank);
    const auto join = laneLineJoin(laneStyle);
    if (renderer != nullptr) {
        renderer->stroke(depth, pts, join, false, 0, 0, 48, c);
        return;
    }
    const double s = shapes::LayoutScale();
    drovik::vector::Path path;
    path.MoveTo(float(pts[0].X * s), float(pts[0].Y * s));
    for (size_t k = 1; k < pts.size(); ++k) path.LineTo(float(pts[k].X * s), float(pts[k].Y * s));
    drovik::vector::StrokeOptions so;
    so.Width = float(48 * s);
    so.LineCap = drovik::vector::LineCapButt;
    so.LineJoin = join;
    so.MiterLimit = 2.5f;
    drovik::vector::DrawPathOptions o;
    o.ColorScale.Set(c.R / 255.f, c.G / 255.f, c.B / 255.f, c.A / 255.f);
    drovik::vector::StrokePath(depth, path, &so, &o);
}

// The dark hexagon goes down first and the one in half the route's colour over it; both turn with
// the angle of the route's last real segment.
void drawRouteCorePad(drovik::Image* dst, RGBA c, geom::Vec2 e, double angle) {
    shapes::DrawShape(dst, shapetype::Hexagon, rgba(2, 6, 13, 240), true, e.X, e.Y, 43, angle, 0);
    shapes::DrawShape(dst, shapetype::Hexagon, rgba(c.R / 2, c.G / 2, c.B / 2, 105), false, e.X, e.Y, 42, angle, 2);
}

// Takes the larger of what is displayed now and what the plan may add: routes of 30 and 60 points
// give 2 and 60, and a plan of 4 routes and 160 points raises that to 4 and 160. In a maze the
// points also cover every grid cell, since an edit can lengthen a route. Points never fall below
// 2, the least that makes a segment.
routeCapacity routeRenderCapacity(const World& w) {
    const EncounterCapacityPlan& plan = w.capacityPlan;
    const int64_t shown = routeDisplayPathCount(w);
    routeCapacity c{std::max(shown, plan.OmegaPaths), std::max<int64_t>(2, plan.OmegaPathPoints)};
    for (int64_t i = 0; i < shown; ++i) c.points = std::max(c.points, int64_t(w.paths[size_t(i)].size()));
    if (const auto& g = w.enemySide.maze.grid; w.gameMode == ModeMaze && g) c.points = std::max(c.points, g->Cols * g->Rows);
    return c;
}

// Counts the routes to reserve stroked layers for, taking those of more than 49 points.
int64_t routeRoundedFallbackCapacity(const World& w) {
    const EncounterCapacityPlan& plan = w.capacityPlan;
    const routeCapacity c = routeRenderCapacity(w);
    // Each such route uses at least 50 of the plan's points, so 160 points allow 3 of them; 400
    // would allow 8, but the number of routes caps it.
    if (plan.OmegaPaths > 0) return std::min(plan.OmegaPathPoints / 50, c.routes);
    // Maze edits can make any displayed route long, so all of them are counted, not just those
    // that are long now.
    if (w.gameMode == ModeMaze && c.points > 49) return c.routes;
    int64_t n = 0;
    const int64_t shown = routeDisplayPathCount(w);
    for (int64_t i = 0; i < shown; ++i) n += w.paths[size_t(i)].size() > 49;
    return n;
}

drovik::Rectangle routeStencilRegion(drovik::Image* root, int64_t screenClass, double worldW, double worldH,
                                     double renderScale) {
    if (screenClass != game::ScreenClassPhone) return root != nullptr ? root->Bounds() : drovik::Rectangle{};
    // The phone region reaches 96 layout units past the screen on every side. For 1280 by 720 at
    // scale 1.5 that is -144 to 2064 across and -144 to 1224 down.
    const int m = int(std::ceil(96 * renderScale));
    return drovik::Rectangle::Rect(-m, -m, int(std::ceil((worldW + 96) * renderScale)),
                                   int(std::ceil((worldH + 96) * renderScale)));
}

// Reserves everything a redraw will use, then draws the present routes once. With no routes or no
// cache image it returns early and leaves the prepared flag untouched. The reserves must come
// before the draw, which already fills the tables, paths and contexts sized here.
void prepareRouteRendering(battlefieldRenderer& r, const World& w) {
    const routeCapacity c = routeRenderCapacity(w);
    if (c.routes == 0 || r.routeCache == nullptr) return;
    routePathRenderer& rr = r.routeRenderer;
    r.routeDisplayLengths.reserve(size_t(c.routes));
    // Only ever grows: shrinking the outer vector would destroy inner tables along with the
    // storage reserved in them.
    if (r.routeDisplayDistances.size() < size_t(c.routes)) r.routeDisplayDistances.resize(size_t(c.routes));
    for (auto& t : r.routeDisplayDistances) t.reserve(size_t(c.points));
    const int64_t ops = c.points * 64 + 8;
    rr.source.Reserve(1, c.points);
    rr.outline.Reserve(1, ops);
    const auto& l = game::Layout();
    const double scale = shapes::LayoutScale();
    const drovik::Rectangle region = routeStencilRegion(r.routeTargets[0].Root(), int64_t(l.screenClass),
                                                        double(l.ScreenWidth), double(l.ScreenHeight), scale);
    // Every ribbon layer is a fill of its own, so two routes need 14 here, while the depth image
    // below needs one fill a route.
    rr.visual.PrepareShared(r.routeCache, c.routes * 7, 1, ops);
    if (r.routeDepth != nullptr) {
        rr.depth.PrepareShared(r.routeDepth, c.routes, 1, ops);
        drovik::vector::PrepareSharedAtlasRegion(r.routeDepth, region, c.routes, false);
    }
    auto* lane = shapes::LaneSDF();
    const bool laneDraws = lane != nullptr && lane->shader;
    int64_t rounded = routeRoundedFallbackCapacity(w) * 7;
    // Mitred lanes and a missing shader send even short routes to the strokes, so room for at
    // least one ribbon's seven layers is kept when the count above is zero.
    if (r.settings.laneMitered || !laneDraws) rounded = std::max<int64_t>(rounded, 7);
    if (rounded > 0) drovik::vector::PrepareSharedAtlasRegion(r.routeCache, region, rounded, true);
    if (laneDraws) lane->PreparePathCapacity(r.routeCache, size_t(c.points));
    // This reserve is what lets drawRouteRibbonWithRenderer pick the renderer's buffer; without
    // it, routes of more than 512 points would lose the shader.
    rr.lanePoints.reserve(size_t(c.points));
    r.routeCache->ReserveDrawTriangles(12288 / 12, 12288 / 8);
    rr.prepared = true;
    renderPathCache(r, w);
    r.routeCache->PrepareForRepeatedWrites();
}

// Redraws both images from nothing, so with no displayed routes they end up empty.
void renderPathCache(battlefieldRenderer& r, const World& w) {
    if (!r.routeCache) return;
    r.routeCache->Clear();
    if (r.routeDepth) r.routeDepth->Clear();
    const int64_t n = routeDisplayPathCount(w);
    const auto style = battlefieldReadabilityStyleForPreset(r.settings.presentationPreset);
    const int64_t laneStyle = r.settings.laneMitered ? 1 : 0;
    routePathRenderer* renderer = &r.routeRenderer;
    // The distance tables may outnumber the displayed routes, and those past n keep old contents.
    // The lengths are cut to exactly n, so their size tells how many tables are current.
    if (r.routeDisplayDistances.size() < size_t(n)) r.routeDisplayDistances.resize(size_t(n));
    r.routeDisplayLengths.resize(size_t(n));
    for (int64_t i = 0; i < n; ++i) {
        auto& table = r.routeDisplayDistances[size_t(i)];
        buildRouteDistanceTable(table, w.paths[size_t(i)]);
        r.routeDisplayLengths[size_t(i)] = table.empty() ? 0 : table.back();
    }
    for (int64_t i = 0; i < n; ++i)
        drawRouteRibbonWithRenderer(r.routeCache, w.paths[size_t(i)], routeColor(i), laneStyle, style, true, renderer);
    // Pads wait until all ribbons are down, or a later ribbon could cover an earlier route's pad.
    // Mazes get none.
    if (w.gameMode != ModeMaze) {
        for (int64_t i = 0; i < n; ++i) {
            const auto& p = w.paths[size_t(i)];
            // The length test must stay first, because routeCoreAppearedEarlier reads the route's
            // last point.
            if (p.size() < 2 || routeCoreAppearedEarlier(w, i)) continue;
            drawRouteCorePad(r.routeCache, routeColor(i), p.back(), routeEndAngle(p));
        }
    }
    // Ranks without anti-aliasing: a later route overwrites an earlier one where they cross.
    if (!r.routeDepth) return;
    // Ranks start at 1, leaving 0 for pixels without a route, and follow the ribbons' order, so a
    // crossing holds the rank of the ribbon on top. The cap is the largest number two colour bytes
    // can hold.
    for (int64_t i = 0; i < n; ++i)
        drawRouteDepthRankWithRenderer(r.routeDepth, w.paths[size_t(i)], laneStyle, std::min<int64_t>(i + 1, 65535),
                                       renderer);
}

// The options screen's sample of a lane style: one bend of route 0's ribbon
// with its lights running. The screen draws outside play, so its batch and
// path are made on first use.
void DrawLaneStylePreview(drovik::Image* dst, int64_t laneStyle, double x, double y, double w, double h, double t) {
    if (dst == nullptr || w < 110 || h < 58) return;
    struct scratch {
        shapes::LineBatch lines = shapes::NewLineBatch(192);
    };
    static scratch s;  // game-loop thread only
    const std::array<geom::Vec2, 3> pts{{{x + 40, y + h - 40}, {x + w - 40, y + h - 40}, {x + w - 40, y + 40}}};
    const RGBA c = routeColor(0);
    // No encounter's renderer is at hand here, so null is passed; the three points fit the
    // ribbon's stack buffer.
    drawRouteRibbonWithRenderer(dst, pts, c, laneStyle, battlefieldReadabilityStyleForPreset(0), false, nullptr);
    // The batch outlives the call, so the samples of the previous one are dropped before new ones
    // are added.
    s.lines.Reset();
    std::array<routeLight, 36> train{};
    const int k = routeLightTrain(train, routeLength(pts), t);
    routeGradientWriter wr{nullptr, &s.lines, dst};
    addRouteLightSamples(wr, pts, {}, std::span(train.data(), size_t(k)), c, 158);
    wr.flush();
}

// Red holds the low byte and green the high byte, so a reader gets the rank back as red + 256 *
// green: rank 300 becomes (44, 1). Alpha stays at 255 so that a later route's rank replaces the
// one beneath it instead of mixing with it.
RGBA routeDepthRankColor(int64_t rank) {
    rank = std::clamp<int64_t>(rank, 0, 65535);
    return rgba(std::uint8_t(rank & 0xff), std::uint8_t(rank >> 8), 0, 255);
}

}  // namespace hw::gameplay::render
