/*
 * Queues text and image draws aimed at the frame's target and draws them later, either straight
 * onto a final image or into a layer whose touched tiles are tracked. BeginCrispUIFrame resets the
 * queue, arena, line pool and tiles; the queueing functions then store draws with a clip, and
 * finishing either drains them into the layer and returns tile regions or keeps them for
 * ReplayCrispUICommands. A flush that finds something to do, or a full queue, forces the layer
 * route for the rest of the frame. Everything shares one state object without locking, so calls
 * from different threads must not overlap.
 */
#include "internal/ui/crisp.hpp"

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "fork/drovik/text/v2/face.hpp"
#include "fork/drovik/text/v2/utf8.hpp"
#include "internal/core/numconv.hpp"
#include "internal/ui/layout_check.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/vave.hpp"
#include "internal/ui/vave2/vave2.hpp"

namespace hw::ui {

namespace {

using drovik::Image;
using drovik::Rectangle;

// Each kind needs a case both in crispUICommandBounds and in drawCrispUICommands; the defaults
// there give empty bounds and draw nothing.
enum crispUIDrawKind : uint8_t { kindUIText = 0, kindUITextGradient, kindVave, kindVaveGradient, kindImage };

struct crispUIDrawCommand {
    uint8_t kind = 0;
    Rectangle clip;
    // The command keeps its own copy of the text: a caller's string may be
    // gone by the time the queue is drawn. Capacity stays between frames.
    std::string text;
    // Position and size are in layout units, not pixels, unlike clip. A visualScale of 0 stands
    // for unscaled text.
    double x = 0, y = 0, size = 0, visualScale = 0, thickness = 0;
    RGBA colorA, colorB;
    // Borrowed, not owned: the image must stay alive until the queue is drained or replayed, which
    // can be after the finish call.
    Image* image = nullptr;
    drovik::DrawImageOptions imageOpts;
    bool hasImgOpts = false;
};

struct crispState {
    Image* target = nullptr;
    Image* layer = nullptr;
    std::unique_ptr<std::array<crispUIDrawCommand, crispQueueCapacity>> queue;
    size_t length = 0;
    // tilesDirty means a tile was activated and regions must be rebuilt; regionsForced rules out
    // direct replay for this frame; replayPending means the queue outlives the finish call;
    // frameOpen lets strings go into the arena.
    bool tilesDirty = false, regionsForced = false, replayPending = false, frameOpen = false;
    Rectangle origin;
    int cols = 0, rows = 0;
    // active marks the tiles that hold drawn content; fresh marks those just activated, which
    // still show old pixels and must be cleared before drawing.
    std::vector<uint8_t> active, fresh;
    std::vector<Rectangle> frameRegions, newRegions, flushScratch;
    drovik::ImageView drawView, compositeView, clearView;
    std::unique_ptr<char[]> arena;
    size_t arenaUsed = 0;
    std::unique_ptr<std::array<std::string_view, frameLinePoolSlots>> linePool;
    size_t linesUsed = 0;

    crispState() {
        queue = std::make_unique<std::array<crispUIDrawCommand, crispQueueCapacity>>();
        for (auto& c : *queue) c.text.reserve(96);
        frameRegions.reserve(64);
        newRegions.reserve(64);
        flushScratch.reserve(64);
        arena = std::make_unique<char[]>(frameArenaBytes);
        linePool = std::make_unique<std::array<std::string_view, frameLinePoolSlots>>();
        // The engine's text caches never key a string that lies in the arena.
        drovik::text::RegisterTransientStringArena({arena.get(), frameArenaBytes});
    }
};

crispState& st() {
    // Never freed, so the arena registered with the text caches stays valid until the process
    // ends.
    static crispState* s = new crispState;
    return *s;
}

// Clearing a text keeps its capacity for the next frame. Entries at or beyond length were already
// reset by an earlier release, so only the used part is walked.
void releaseCrispUICommands() {
    auto& s = st();
    for (size_t i = 0; i < s.length; i++) {
        auto& c = (*s.queue)[i];
        c.text.clear();
        c.image = nullptr;
        c.imageOpts = drovik::DrawImageOptions{};
        c.hasImgOpts = false;
    }
    s.length = 0;
    s.replayPending = false;
}

bool finite(double v) { return std::isfinite(v); }

// Tells whether a draw to dst may be queued, and its clip in pixels. The target itself gets the
// layer's whole bounds; a sub-image of it gets its own bounds, provided they lie inside both
// target and layer. On false the draw happens at once.
std::pair<bool, Rectangle> crispUIClip(Image* dst) {
    auto& s = st();
    if (!s.target || !s.layer || !dst || dst == s.layer) return {false, {}};
    if (dst == s.target) return {true, s.layer->Bounds()};
    // A sub-image is known by its parent, never by its bounds alone: an
    // unrelated image with the target's corner or size is drawn at once.
    if (!dst->isSubImage() || dst->originalImage() != s.target->originalImage()) return {false, {}};
    Rectangle b = dst->Bounds();
    Rectangle lb = s.layer->Bounds();
    if (!b.In(s.target->Bounds())) return {false, {}};
    if (b != lb && b.In(lb)) return {true, b};
    return {false, {}};
}

// Applies the user's UI scale: size 20 at 150 percent gives 30. Zero, negative and NaN sizes pass
// through unchanged.
double effectiveSize(double size) { return size > 0 ? size * UIScalePercent() / 100 : size; }

// Estimates the pixels a text may touch, with a generous margin. The margin is 2 pixels plus the
// scaled text size: size 20 at 100 percent UI scale and a layout scale of 2 adds 42 pixels on each
// side, and headings add their stroke thickness too.
Rectangle crispUITextBounds(const crispUIDrawCommand& c, bool heading, bool gradient) {
    double s = LayoutScale();
    double b = effectiveSize(c.size);
    // Written as !(b > 0) so that NaN is rejected as well.
    if (c.text.empty() || !(b > 0) || !finite(b)) return {};
    double w = 0, h = 0;
    if (!heading) {
        auto [mw, mh] = MeasureText(c.text, c.size);
        w = mw * s, h = mh * s;
    } else if (c.size > 0) {
        h = 1.35 * b * s;
        if (!gradient) {
            w = MeasureVaveText(c.text, c.size) * s;
        } else {
            // Sums the widths of single characters of the upper-cased text; n is set by the
            // decoder, so a multi-byte character is measured whole.
            std::string_view up = upperCaseInto(c.text);
            for (size_t i = 0; i < up.size();) {
                size_t n = 1;
                drovik::text::decodeAt(up, i, n);
                w += vave2::MeasureDisplay(up.substr(i, n), 1.35 * b) * s;
                i += n;
            }
        }
    }
    if (!finite(w) || !finite(h)) return {};
    double v = 1;
    if (heading && c.visualScale > 0) {
        v = c.visualScale;
        w *= v, h *= v;
    }
    double e = 2 + std::abs(v * b * s);
    if (heading) {
        // The stroke grows in step with the text: thickness 2 at size 20 becomes 3 when the
        // effective size is 30.
        double t = c.size > 0 ? c.thickness * b / c.size : c.thickness;
        e += std::abs(t) * s;
    }
    double x0 = std::floor(c.x * s - e), y0 = std::floor(c.y * s - e);
    double x1 = std::ceil(c.x * s + w + e), y1 = std::ceil(c.y * s + h + e);
    if (!finite(x0) || !finite(y0) || !finite(x1) || !finite(y1)) return {};
    // Limiting coordinates to 2^28 either way keeps later differences and sums of two of them
    // within int.
    auto ci = [](double v) { return hw::ClampToInt<int>(v, -(1 << 28), 1 << 28); };
    return Rectangle::Rect(ci(x0), ci(y0), ci(x1), ci(y1));
}

// Maps the four corners through the draw matrix and takes their bounding box, so rotated and
// mirrored images are covered too, with a pixel of margin.
Rectangle crispUIImageBounds(const crispUIDrawCommand& c) {
    if (!c.image) return {};
    Rectangle ib = c.image->Bounds();
    if (ib.Empty()) return {};
    drovik::GeoM g;
    if (c.hasImgOpts) g = c.imageOpts.GeoM;
    double w = ib.Dx(), h = ib.Dy();
    std::pair<double, double> pts[4] = {g.Apply(0, 0), g.Apply(w, 0), g.Apply(0, h), g.Apply(w, h)};
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (auto [x, y] : pts) {
        if (!finite(x) || !finite(y)) return {};
        minX = std::min(minX, x), minY = std::min(minY, y);
        maxX = std::max(maxX, x), maxY = std::max(maxY, y);
    }
    // The signed area of the mapped image: 10 by 10 scaled by 2 and 3 gives 20 * 30 = 600. Zero
    // means it collapsed to a line or point, so no tile is needed.
    double area = (pts[1].first - pts[0].first) * (pts[2].second - pts[0].second) -
                  (pts[1].second - pts[0].second) * (pts[2].first - pts[0].first);
    if (area == 0 || !finite(area)) return {};
    auto ci = [](double v) { return hw::ClampToInt<int>(v, -(1 << 28), 1 << 28); };
    return Rectangle::Rect(ci(std::floor(minX - 1)), ci(std::floor(minY - 1)), ci(std::ceil(maxX + 1)),
                           ci(std::ceil(maxY + 1)));
}

// The result decides which tiles are cleared and composited, not what is drawn. Bounds that are
// too small would leave drawn pixels outside any active tile, where they never reach the final
// image.
Rectangle crispUICommandBounds(const crispUIDrawCommand& c) {
    Rectangle r;
    switch (c.kind) {
    case kindUIText: r = crispUITextBounds(c, false, false); break;
    case kindUITextGradient: r = crispUITextBounds(c, false, true); break;
    case kindVave: r = crispUITextBounds(c, true, false); break;
    case kindVaveGradient: r = crispUITextBounds(c, true, true); break;
    case kindImage: r = crispUIImageBounds(c); break;
    default: return {};
    }
    return r.Intersect(c.clip).Intersect(st().origin);
}

void resetCrispUITiles(Image* layer) {
    auto& s = st();
    if (layer && !layer->Bounds().Empty()) {
        Rectangle b = layer->Bounds();
        // Rounds up so a partial tile at the edge counts: 1920 by 1080 gives 30 columns and 17
        // rows.
        s.cols = (b.Dx() + crispTileSize - 1) / crispTileSize;
        s.rows = (b.Dy() + crispTileSize - 1) / crispTileSize;
        size_t n = size_t(s.cols) * size_t(s.rows);
        s.active.assign(n, 0);
        s.fresh.assign(n, 0);
        // There can be at most one region per tile, so this room is enough for the region lists
        // not to reallocate during a frame.
        for (auto* l : {&s.frameRegions, &s.newRegions, &s.flushScratch}) {
            if (l->capacity() < n) l->reserve(n);
        }
        s.origin = b;
    } else {
        s.origin = {};
        s.cols = s.rows = 0;
        s.active.clear();
        s.fresh.clear();
    }
}

void activateCrispUIBounds(Rectangle r) {
    auto& s = st();
    if (!s.layer || s.cols < 1 || s.rows < 1) return;
    r = r.Intersect(s.origin);
    if (r.Empty()) return;
    // Max is exclusive, hence the - 1: pixels 60 to 64 touch only tile 0, while 60 to 65 also
    // touch tile 1.
    int r0 = (r.Min.Y - s.origin.Min.Y) / crispTileSize, r1 = (r.Max.Y - s.origin.Min.Y - 1) / crispTileSize;
    int c0 = (r.Min.X - s.origin.Min.X) / crispTileSize, c1 = (r.Max.X - s.origin.Min.X - 1) / crispTileSize;
    for (int row = r0; row <= r1; row++) {
        for (int col = c0; col <= c1; col++) {
            size_t i = size_t(col) + size_t(row) * size_t(s.cols);
            // A tile that is already active is not marked fresh again, or the next drain would
            // wipe what an earlier one drew there.
            if (!s.active[i]) s.active[i] = 1, s.fresh[i] = 1;
        }
    }
    s.tilesDirty = true;
}

void buildCrispUIRegions() {
    auto& s = st();
    if (!s.tilesDirty) {
        s.frameRegions.clear();
        return;
    }
    appendCrispUITileRegions(s.frameRegions, s.active, s.cols, s.rows, s.origin);
}

void fillTransparent(Image* img, drovik::ImageView& view, Rectangle r) {
    if (Image* sub = img->SubImageInto(&view, r)) sub->Clear();
    view.Reset();
}

// The layer keeps its pixels between frames, so a tile is wiped only when it first comes into use.
// This avoids clearing the whole layer.
void clearNewCrispUITiles() {
    auto& s = st();
    if (s.layer) {
        appendCrispUITileRegions(s.newRegions, s.fresh, s.cols, s.rows, s.origin);
        for (const Rectangle& r : s.newRegions) fillTransparent(s.layer, s.clearView, r);
    }
    // Dropping the marks here makes each activation clear its tile just once, even with several
    // drains in a frame.
    std::fill(s.fresh.begin(), s.fresh.end(), 0);
}

// Draws in queue order, so later commands cover earlier ones. It leaves the queue filled; the
// callers release it.
void drawCrispUICommands(Image* dst) {
    auto& s = st();
    if (!dst || s.length == 0) return;
    Rectangle db = dst->Bounds();
    for (size_t i = 0; i < s.length; i++) {
        const crispUIDrawCommand& c = (*s.queue)[i];
        Rectangle r = c.clip.Intersect(db);
        if (r.Empty()) continue;
        Image* on = dst;
        // Drawing through a sub-image is what enforces the clip. When the clip covers the whole
        // destination, the detour is skipped.
        if (r != db) {
            on = dst->SubImageInto(&s.drawView, r);
            if (!on) {
                s.drawView.Reset();
                continue;
            }
        }
        switch (c.kind) {
        case kindUIText: drawUITextRaw(on, c.text, c.colorA, c.x, c.y, c.size); break;
        case kindUITextGradient: drawUITextGradientRaw(on, c.text, c.colorA, c.x, c.y, c.size, c.colorB); break;
        case kindVave:
            if (c.visualScale > 0) {
                drawVaveTextScaledRaw(on, c.text, c.colorA, c.x, c.y, c.size, c.visualScale, c.thickness);
            } else {
                drawVaveTextRaw(on, c.text, c.colorA, c.x, c.y, c.size, c.thickness);
            }
            break;
        case kindVaveGradient:
            drawVaveTextGradientRaw(on, c.text, c.colorA, c.x, c.y, c.size, c.thickness, c.colorB);
            break;
        case kindImage:
            if (c.image) on->DrawImage(c.image, c.hasImgOpts ? &c.imageOpts : nullptr);
            break;
        default: break;
        }
        if (on != dst) s.drawView.Reset();
    }
}

void drainCrispUICommands() {
    auto& s = st();
    if (!s.layer || s.length == 0) return;
    // All tiles are activated and the new ones cleared before anything is drawn; clearing between
    // draws could erase commands already drawn into a shared tile.
    for (size_t i = 0; i < s.length; i++) activateCrispUIBounds(crispUICommandBounds((*s.queue)[i]));
    clearNewCrispUITiles();
    drawCrispUICommands(s.layer);
    releaseCrispUICommands();
}

void compositeCrispUIRegion(Image* dst, Image* src, Rectangle r, const drovik::DrawImageOptions* opts) {
    if (!dst || !src || dst == src) return;
    r = r.Intersect(src->Bounds());
    if (r.Empty()) return;
    auto& s = st();
    Image* sub = src->SubImageInto(&s.compositeView, r);
    if (sub) {
        drovik::DrawImageOptions o;
        if (opts) o = *opts;
        drovik::GeoM aside = o.GeoM;
        o.GeoM.Reset();
        // A sub-image is drawn from its own corner, so it is first moved to its place in the layer
        // and then given the caller's matrix: a region at (128, 64) with a scale of 2 lands at
        // (256, 128).
        o.GeoM.Translate(r.Min.X - src->Bounds().Min.X, r.Min.Y - src->Bounds().Min.Y);
        o.GeoM.Concat(aside);
        dst->DrawImage(sub, &o);
    }
    s.compositeView.Reset();
}

bool appendCrispUICommand(Image* dst, crispUIDrawCommand& proto) {
    auto [ok, clip] = crispUIClip(dst);
    if (!ok) return false;
    auto& s = st();
    // A full queue is emptied into the layer, so the 2,049th command still finds a slot. Those
    // draws can no longer be replayed, hence the forced regions.
    if (s.length == crispQueueCapacity) {
        s.regionsForced = true;
        drainCrispUICommands();
    }
    // The slot's text is empty here, since releasing clears it; queueText fills it after this call
    // succeeds.
    crispUIDrawCommand& c = (*s.queue)[s.length++];
    c.kind = proto.kind;
    c.clip = clip;
    c.x = proto.x, c.y = proto.y, c.size = proto.size;
    c.visualScale = proto.visualScale, c.thickness = proto.thickness;
    c.colorA = proto.colorA, c.colorB = proto.colorB;
    c.image = proto.image;
    c.hasImgOpts = proto.hasImgOpts;
    if (proto.hasImgOpts) c.imageOpts = proto.imageOpts;
    return true;
}

// The text is copied straight into the queued command.
bool queueText(Image* dst, uint8_t kind, std::string_view text, RGBA a, double x, double y, double size,
               double visualScale, double thickness, RGBA b) {
    if (text.empty()) return false;
    crispUIDrawCommand proto;
    proto.kind = kind;
    proto.x = x, proto.y = y, proto.size = size;
    proto.visualScale = visualScale, proto.thickness = thickness;
    proto.colorA = a, proto.colorB = b;
    if (!appendCrispUICommand(dst, proto)) return false;
    (*st().queue)[st().length - 1].text.assign(text);
    return true;
}

// Turns layout units into pixels, rounding outwards: at scale 1.5, X 10.5 and W 5 cover pixels 15
// to 24. An empty, negative or NaN size gives an empty rectangle.
Rectangle readableRegionBounds(Image* dst, const ReadableRect& r) {
    auto& s = st();
    if (!s.layer || !(r.W > 0) || !(r.H > 0)) return {};
    double L = LayoutScale();
    auto ci = [](double v) { return hw::ClampToInt<int>(v, -(1 << 28), 1 << 28); };
    Rectangle b = Rectangle::Rect(ci(std::floor(r.X * L)), ci(std::floor(r.Y * L)), ci(std::ceil((r.X + r.W) * L)),
                                  ci(std::ceil((r.Y + r.H) * L)));
    return b.Intersect(dst->Bounds()).Intersect(s.layer->Bounds());
}

}  // namespace

// ---- Arena ----

FrameText FrameString(std::string_view bytes) {
    if (bytes.empty()) return FrameText();
    auto& s = st();
    if (s.frameOpen && s.arenaUsed + bytes.size() <= frameArenaBytes) {
        char* at = s.arena.get() + s.arenaUsed;
        // The bytes may lie in the arena themselves, for example a string kept from before it was
        // rewound, so an overlap must be handled and text already in place is left alone.
        if (bytes.data() != at) std::memmove(at, bytes.data(), bytes.size());
        s.arenaUsed += bytes.size();
        return FrameText(std::string_view(at, bytes.size()));
    }
    return FrameText(std::string(bytes));
}

// Writes both parts side by side in one reservation, so joining leaves no intermediate string in
// the arena. Without an open frame or enough room the result owns its storage.
FrameText frameStringJoin(std::string_view a, std::string_view b) {
    auto& s = st();
    size_t n = a.size() + b.size();
    if (n == 0) return FrameText();
    if (s.frameOpen && s.arenaUsed + n <= frameArenaBytes) {
        char* at = s.arena.get() + s.arenaUsed;
        std::memmove(at, a.data(), a.size());
        std::memmove(at + a.size(), b.data(), b.size());
        s.arenaUsed += n;
        return FrameText(std::string_view(at, n));
    }
    std::string out;
    out.reserve(n);
    out.append(a).append(b);
    return FrameText(std::move(out));
}

// Tests the address only, over the whole arena, so it is also true for a string from an earlier
// frame whose bytes may since have been overwritten.
bool isFrameString(std::string_view str) {
    if (str.empty()) return false;
    const char* base = st().arena.get();
    return str.data() >= base && str.data() + str.size() <= base + frameArenaBytes;
}

bool crispFrameOpen() { return st().frameOpen; }

// Reserves nothing: until frameLinePoolTake is called, a second call returns the same slots. The
// lines to keep must therefore stand at the front of the span.
std::span<std::string_view> frameLinePoolFree() {
    auto& s = st();
    return std::span<std::string_view>(*s.linePool).subspan(s.linesUsed);
}

void frameLinePoolTake(size_t n) {
    auto& s = st();
    s.linesUsed = std::min(frameLinePoolSlots, s.linesUsed + n);
}

// ---- Frame protocol ----

void BeginCrispUIFrame(Image* target, Image* layer) {
    auto& s = st();
    s.target = target;
    s.layer = layer;
    // Also drops commands that an earlier frame queued but never drew.
    releaseCrispUICommands();
    s.frameRegions.clear();
    s.tilesDirty = s.regionsForced = false;
    // From here on new strings overwrite the old ones, so arena views from the previous frame must
    // no longer be used.
    s.arenaUsed = 0;
    s.frameOpen = true;
    // The old line views may point into the rewound arena, so they are emptied before the slots
    // are handed out again.
    for (size_t i = 0; i < s.linesUsed; i++) (*s.linePool)[i] = {};
    s.linesUsed = 0;
    resetCrispUITiles(layer);
}

// The returned span looks into shared state and holds only until the next frame begins or the
// regions are rebuilt.
std::span<const Rectangle> FinishCrispUIFrameRegions() {
    auto& s = st();
    if (s.target && s.layer) {
        drainCrispUICommands();
        buildCrispUIRegions();
    } else {
        s.frameRegions.clear();
    }
    // Without a target crispUIClip refuses each draw, so anything drawn after the finish goes out
    // at once instead of into a closed queue.
    s.target = s.layer = nullptr;
    releaseCrispUICommands();
    s.replayPending = s.tilesDirty = s.regionsForced = s.frameOpen = false;
    return s.frameRegions;
}

std::pair<std::span<const Rectangle>, bool> FinishCrispUIFrameForDirectReplay(bool allowDirectReplay) {
    auto& s = st();
    if (!allowDirectReplay) s.regionsForced = true;
    if (s.regionsForced) return {FinishCrispUIFrameRegions(), false};
    if (s.target && s.layer) {
        s.frameRegions.clear();
        s.target = s.layer = nullptr;
        s.tilesDirty = s.regionsForced = false;
        // The queue is kept for ReplayCrispUICommands. frameOpen stays true on this path, even
        // with nothing queued, and that call is what ends it.
        s.replayPending = s.length > 0;
        return {s.frameRegions, s.replayPending};
    }
    s.target = s.layer = nullptr;
    releaseCrispUICommands();
    s.tilesDirty = s.regionsForced = s.replayPending = s.frameOpen = false;
    return {s.frameRegions, false};
}

// Releasing the queue also clears replayPending, so a second call draws nothing.
void ReplayCrispUICommands(Image* dst) {
    auto& s = st();
    if (s.replayPending) {
        drawCrispUICommands(dst);
        releaseCrispUICommands();
    }
    s.frameOpen = false;
}

void CompositeCrispUIRegions(Image* dst, Image* layer, std::span<const Rectangle> regions,
                             const drovik::DrawImageOptions* opts) {
    for (const Rectangle& r : regions) compositeCrispUIRegion(dst, layer, r, opts);
}

void PrepareCrispUIResources(Image* layer) {
    auto& s = st();
    // Reserves drawing and tile storage ahead of time, so it need not grow while a frame is being
    // drawn.
    s.drawView.ReserveDrawTriangles(12288 / 12, 1536);
    if (layer) layer->ReserveDrawTriangles(12288 / 12, 1536);
    resetCrispUITiles(layer);
}

// ---- Queueing ----

bool queueReadableUIText(Image* dst, std::string_view text, RGBA c, double x, double y, double size) {
    return queueText(dst, kindUIText, text, c, x, y, size, 0, 0, {});
}

bool queueReadableUITextGradient(Image* dst, std::string_view text, RGBA c, double x, double y, double size,
                                 RGBA b) {
    return queueText(dst, kindUITextGradient, text, c, x, y, size, 0, 0, b);
}

bool queueReadableVaveText(Image* dst, std::string_view text, RGBA c, double x, double y, double size,
                           double thickness) {
    return queueText(dst, kindVave, text, c, x, y, size, 0, thickness, {});
}

bool queueReadableVaveTextScaled(Image* dst, std::string_view text, RGBA c, double x, double y, double size,
                                 double visualScale, double thickness) {
    // Zero is the stored mark for unscaled text, so a scale of 0, below 0 or NaN is refused here
    // rather than queued as something else.
    if (!(visualScale > 0)) return false;
    return queueText(dst, kindVave, text, c, x, y, size, visualScale, thickness, {});
}

bool queueReadableVaveTextGradient(Image* dst, std::string_view text, RGBA c, double x, double y, double size,
                                   double thickness, RGBA b) {
    return queueText(dst, kindVaveGradient, text, c, x, y, size, 0, thickness, b);
}

void DrawReadableImage(Image* dst, Image* img, const drovik::DrawImageOptions* opts) {
    if (!dst || !img) return;
    crispUIDrawCommand proto;
    proto.kind = kindImage;
    proto.image = img;
    if (opts) {
        // The options are copied because the caller's may be gone by the time the queue is drawn.
        proto.imageOpts = *opts;
        proto.hasImgOpts = true;
    }
    const bool queued = appendCrispUICommand(dst, proto);
    if (!queued) dst->DrawImage(img, opts);
    recordLayoutPicture(dst, img, opts ? opts->GeoM : drovik::GeoM{}, opts ? opts->ColorScale.A() : 1, queued);
}

// ---- Flushing ----

void FlushReadableLayer(Image* dst) {
    auto& s = st();
    // Only the frame's own target can be flushed; a sub-image of it is ignored.
    if (!dst || dst != s.target || !s.layer || dst == s.layer) return;
    recordLayoutFlush(-1e6, -1e6, 2e6, 2e6);
    s.regionsForced = true;
    drainCrispUICommands();
    buildCrispUIRegions();
    // Content is composited first and wiped from the layer afterwards, so the finish does not
    // blend it onto the image a second time.
    for (const Rectangle& r : s.frameRegions) compositeCrispUIRegion(dst, s.layer, r, nullptr);
    for (const Rectangle& r : s.frameRegions) fillTransparent(s.layer, s.clearView, r);
    // With no tile active, text drawn after the flush marks its tiles fresh again and starts a new
    // set of regions.
    std::fill(s.active.begin(), s.active.end(), 0);
    s.tilesDirty = false;
}

void FlushReadableRegions(Image* dst, std::span<const ReadableRect> rects) {
    auto& s = st();
    if (!dst || dst != s.target || !s.layer || dst == s.layer) return;
    bool any = false;
    // Rectangles that miss the image altogether return before the queue is touched, which keeps
    // direct replay possible.
    for (const auto& r : rects) any = any || !readableRegionBounds(dst, r).Empty();
    if (!any) return;
    for (const auto& r : rects) recordLayoutFlush(r.X, r.Y, r.W, r.H);
    s.regionsForced = true;
    // The whole queue goes into the layer, though only the parts inside the rectangles are
    // composited now. The rest waits there, so the tiles stay active for the finish.
    drainCrispUICommands();
    buildCrispUIRegions();
    for (const auto& rr : rects) {
        Rectangle b = readableRegionBounds(dst, rr);
        if (b.Empty()) continue;
        s.flushScratch.clear();
        for (const Rectangle& fr : s.frameRegions) {
            Rectangle x = fr.Intersect(b);
            if (!x.Empty()) s.flushScratch.push_back(x);
        }
        for (const Rectangle& x : s.flushScratch) compositeCrispUIRegion(dst, s.layer, x, nullptr);
        // Wiping after each rectangle means that where two of them overlap, the second finds
        // transparent pixels and nothing is blended twice.
        for (const Rectangle& x : s.flushScratch) fillTransparent(s.layer, s.clearView, x);
    }
}

void FlushReadableRegion(Image* dst, double x, double y, double w, double h) {
    ReadableRect r{x, y, w, h};
    FlushReadableRegions(dst, std::span<const ReadableRect>(&r, 1));
}

// ---- Tiles ----

size_t crispQueueLength() { return st().length; }

// Each set tile ends up in exactly one rectangle, so no pixel is composited twice. In a grid 3
// wide and 2 high with columns 1 and 2 set in both rows, row 0 gives (64, 0) to (192, 64), and row
// 1 extends it to (192, 128).
void appendCrispUITileRegions(std::vector<Rectangle>& out, std::span<const uint8_t> tiles, int cols, int rows,
                              Rectangle origin) {
    out.clear();
    if (cols < 1 || rows < 1) return;
    for (int row = 0; row < rows; row++) {
        for (int k = 0; k < cols;) {
            if (!tiles[size_t(k) + size_t(row) * cols]) {
                k++;
                continue;
            }
            int l = k;
            while (l < cols && tiles[size_t(l) + size_t(row) * cols]) l++;
            // The last column and row may be partial tiles, so the rectangle is cut at the layer's
            // edge.
            Rectangle r{{origin.Min.X + crispTileSize * k, origin.Min.Y + crispTileSize * row},
                        {std::min(origin.Min.X + crispTileSize * l, origin.Max.X),
                         std::min(origin.Min.Y + crispTileSize * row + crispTileSize, origin.Max.Y)}};
            bool merged = false;
            // Searches backwards because the rectangle ending just above this row is among the
            // latest added. Only identical left and right edges merge; a wider or narrower run
            // starts its own rectangle.
            for (size_t i = out.size(); i-- > 0;) {
                Rectangle& o = out[i];
                if (o.Min.X == r.Min.X && o.Max.X == r.Max.X && o.Max.Y == r.Min.Y) {
                    o.Max.Y = r.Max.Y;
                    merged = true;
                    break;
                }
            }
            if (!merged) out.push_back(r);
            k = l;
        }
    }
}

}  // namespace hw::ui
