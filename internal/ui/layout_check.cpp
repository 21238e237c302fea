#include "internal/ui/layout_check.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/text.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>

namespace hw::ui {

namespace {

std::atomic<LayoutCheck*> installed{nullptr};

// A box may pass its container by this much (anti-aliasing, a one-pixel
// border); at a player's thresholds, by the second, in window pixels.
constexpr double slack = 1.5;
constexpr double eyesSlack = 0.5;
// Texts fainter than this are fading in or out: not checked.
constexpr uint8_t faintAlpha = 24;
// Shapes fainter than this tint what they pass over and hide nothing.
constexpr uint8_t tintAlpha = 96;
// A line, thin and sharp, still reads across letters down to this.
constexpr uint8_t lineAlpha = 64;
// A shape at least this opaque is what a text is read against.
constexpr uint8_t groundAlpha = 160;
// The UI face's brackets, bars and slashes stand from a little under this
// part of its line down (its capitals from about a sixth).
constexpr double risingTop = 0.12;
// Its descenders, brackets and bars reach down to about this part of it.
constexpr double fallingFoot = 0.94;
// Text whose face stands smaller than this many screen pixels cannot be read.
constexpr double readableGlyph = 8;
// Above 100 % a text grows from what it reads at 100 %: its capitals stand
// taller than the readable face's (under 6 screen pixels), by this much; at
// a player's thresholds, at every scale.
constexpr double readableCapitals = 7;
// A label fitted below this part of its style's size reads as another size.
constexpr double fitShrink = 0.9;
// Text and ground closer than this contrast ratio read as one colour; at a
// player's thresholds, text a player must read below the second is faint,
// and a disabled or locked one below the third.
constexpr double minContrast = 1.6;
constexpr double eyesContrast = 3;
constexpr double mutedContrast = 2;
// Lines whose letters come closer than this many window pixels touch and
// read as one.
constexpr double touchGap = 2;
// A label with less room than this many window pixels beside it fills its button.
constexpr double buttonMargin = 4;
// The UI face's capitals stand this part of its size: a key cap's letters,
// which are all capitals, read as the face whose capitals stand as high.
constexpr double capOfSize = 0.72;
// A frame's shapes past this many are not recorded (a field of effects).
constexpr size_t maxShapes = 60000;

bool finiteRect(double x, double y, double w, double h) {
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(w) && std::isfinite(h) && w > 0 && h > 0;
}

bool contains(const LayoutRect& outer, const LayoutRect& in, double by = slack) {
    return in.X >= outer.X - by && in.Y >= outer.Y - by && in.X + in.W <= outer.X + outer.W + by &&
           in.Y + in.H <= outer.Y + outer.H + by;
}

bool containsPoint(const LayoutRect& r, double x, double y) {
    return x >= r.X && x < r.X + r.W && y >= r.Y && y < r.Y + r.H;
}

// The overlap of two boxes along one axis.
double overlap1(double a0, double a1, double b0, double b1) { return std::min(a1, b1) - std::max(a0, b0); }

// The part of r inside the clip; zero width or height when none is.
LayoutRect intersect(const LayoutRect& r, const LayoutRect& clip) {
    const double x0 = std::max(r.X, clip.X), y0 = std::max(r.Y, clip.Y);
    const double x1 = std::min(r.X + r.W, clip.X + clip.W), y1 = std::min(r.Y + r.H, clip.Y + clip.H);
    return {x0, y0, std::max(0.0, x1 - x0), std::max(0.0, y1 - y0)};
}

// The part of a text's box its letters fill: the UI face's holds its ascent
// and descent around the capitals; the display face's capitals stand in the
// lower part of its line, from under a third of it down to about its foot.
LayoutRect letters(const LayoutCheck::textRecord& t) {
    if (t.cap) return t.box;
    const double top = t.heading ? 0.3 : 0.2, bottom = t.heading ? 0.04 : 0.22;
    return {t.box.X + 1, t.box.Y + top * t.box.H, std::max(0.0, t.box.W - 2), t.box.H * (1 - top - bottom)};
}

// Whether a line of the UI face stands above its capitals: brackets, bars
// and slashes reach about to the top of the face's ascent.
bool rises(std::string_view text) { return text.find_first_of("()[]{}|/\\") != std::string_view::npos; }

// Whether a line of the UI face reaches below its baseline: a letter or
// mark with a descender, or one outside the plain letters, which may.
bool descends(std::string_view text) {
    return text.find_first_of("gjpqy,;()[]{}|_@") != std::string_view::npos ||
           std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// Whether the segment, widened by half its width, passes through the part
// of r its clip lets it be drawn over.
bool segmentMeets(const LayoutCheck::shapeRecord& s, const LayoutRect& at) {
    const LayoutRect r = intersect(at, s.clip);
    if (!(r.W > 0) || !(r.H > 0)) return false;
    const double hw = s.w / 2;
    const double x0 = r.X - hw, y0 = r.Y - hw, x1 = r.X + r.W + hw, y1 = r.Y + r.H + hw;
    double t0 = 0, t1 = 1;
    const double dx = s.x1 - s.x0, dy = s.y1 - s.y0;
    const double p[4] = {-dx, dx, -dy, dy}, q[4] = {s.x0 - x0, x1 - s.x0, s.y0 - y0, y1 - s.y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    return true;
}

// A colour drawn at alpha a over a ground, as it is seen.
RGBA over(RGBA c, uint8_t a, RGBA ground) {
    auto mix = [a](uint8_t top, uint8_t under) {
        return uint8_t(std::lround(under + (double(top) - under) * a / 255.0));
    };
    return RGBA{mix(c.R, ground.R), mix(c.G, ground.G), mix(c.B, ground.B), 255};
}

std::string_view shapeName(shapes::DrawnKind k) {
    switch (k) {
        case shapes::DrawnKind::Surface: return "surface";
        case shapes::DrawnKind::Line: return "line";
        case shapes::DrawnKind::Icon: return "icon";
    }
    return "?";
}

std::string sizeNote(const char* form, double a, double b) {
    char buf[64];
    std::snprintf(buf, sizeof buf, form, a, b);
    return buf;
}

void appendEscaped(std::string& out, std::string_view s) {
    for (char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(ch);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out.push_back(ch);
        }
    }
}

void appendRect(std::string& out, const LayoutRect& r) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "[%.1f,%.1f,%.1f,%.1f]", r.X, r.Y, r.W, r.H);
    out += buf;
}

}  // namespace

std::string_view LayoutFindingKindName(LayoutFinding::Kind k) {
    switch (k) {
        case LayoutFinding::Overflow: return "overflow";
        case LayoutFinding::Overlap: return "overlap";
        case LayoutFinding::Clipped: return "clipped";
        case LayoutFinding::Covered: return "covered";
        case LayoutFinding::Shrunk: return "shrunk";
        case LayoutFinding::Cut: return "cut";
        case LayoutFinding::Small: return "small";
        case LayoutFinding::Contrast: return "contrast";
        case LayoutFinding::Crowded: return "crowded";
    }
    return "?";
}

LayoutCheck::LayoutCheck(Checks checks) : checks(checks) {
    texts.reserve(512);
    containers.reserve(256);
    if (checks != Geometry) drawn.reserve(4096);
}

void LayoutCheck::BeginFrame(int w, int h, double layoutScale, double windowScale) {
    scale = layoutScale > 0 && std::isfinite(layoutScale) ? layoutScale : 1;
    shownScale = windowScale > 0 && std::isfinite(windowScale) ? windowScale : scale;
    screenW = w / scale, screenH = h / scale;
    texts.clear();
    containers.clear();
    drawn.clear();
    glows.clear();
    fits.clear();
    flushes.clear();
    order = 0;
    open = true;
}

bool LayoutCheck::clipOf(drovik::Image* dst, LayoutRect& clip) const {
    if (dst == nullptr) return false;
    // Another image the screen's size is an intermediate of the frame; smaller ones are caches.
    const auto [ow, oh] = dst->originalImage()->Size();
    if (std::abs(ow / scale - screenW) > 1 || std::abs(oh / scale - screenH) > 1) return false;
    const drovik::Rectangle b = dst->Bounds();
    clip = {b.Min.X / scale, b.Min.Y / scale, b.Dx() / scale, b.Dy() / scale};
    return true;
}

void LayoutCheck::Container(drovik::Image* dst, double x, double y, double w, double h, bool opaque) {
    if (!open || !finiteRect(x, y, w, h)) return;
    LayoutRect clip;
    if (!clipOf(dst, clip)) return;
    const LayoutRect r{x, y, w, h}, seen = intersect(r, clip);
    if (!(seen.W > 0) || !(seen.H > 0)) return;  // clipped away: not drawn
    containers.push_back({r, seen, opaque, order++});
    if (!opaque) return;
    // What its drawn part covers whole is hidden under it.
    for (textRecord& t : texts)
        if (!t.hidden && contains(seen, t.box)) t.hidden = true;
}

void LayoutCheck::Shape(drovik::Image* dst, const shapes::DrawnShape& d) {
    if (!open || checks == Geometry || quiet > 0 || drawn.size() >= maxShapes) return;
    if (d.Whole) return wholeShape(dst, d);
    if (d.Colour.A < (d.Kind == shapes::DrawnKind::Line ? lineAlpha : tintAlpha)) return;
    glows.clear();
    shapeRecord s{d.Kind, {}, d.X, d.Y, d.X + d.W, d.Y + d.H, 0, d.Colour, 0};
    if (d.Kind == shapes::DrawnKind::Line) {
        // Never thinner than a screen pixel, as it is drawn.
        s.w = std::max(d.Width, 1 / scale);
        const double hw = s.w / 2;
        s.box = {std::min(s.x0, s.x1) - hw, std::min(s.y0, s.y1) - hw, std::abs(d.W) + s.w, std::abs(d.H) + s.w};
    } else {
        s.box = {std::min(d.X, d.X + d.W), std::min(d.Y, d.Y + d.H), std::abs(d.W), std::abs(d.H)};
    }
    if (!std::isfinite(s.box.X) || !std::isfinite(s.box.Y) || !(s.box.W > 0) || !(s.box.H > 0)) return;
    LayoutRect clip;
    if (!clipOf(dst, clip)) return;
    const LayoutRect seen = intersect(s.box, clip);
    if (!(seen.W > 0) || !(seen.H > 0)) return;
    if (d.Kind != shapes::DrawnKind::Line) s.box = seen;
    s.clip = clip;
    s.order = order++;
    drawn.push_back(s);
}

// A catalogue shape comes whole before its strokes. Its faint glows, drawn
// just before it about its centre, are part of the icon as a player sees it:
// the icon then reaches as far as they do. Without a glow its strokes and
// fans are recorded on their own, as drawn.
void LayoutCheck::wholeShape(drovik::Image* dst, const shapes::DrawnShape& d) {
    const LayoutRect box{d.X, d.Y, d.W, d.H};
    if (!finiteRect(box.X, box.Y, box.W, box.H)) return;
    const double cx = box.X + box.W / 2, cy = box.Y + box.H / 2;
    if (d.Colour.A < tintAlpha) {
        if (d.Colour.A >= faintAlpha && glows.size() < 8) glows.push_back(box);
        return;
    }
    double x0 = box.X, y0 = box.Y, x1 = box.X + box.W, y1 = box.Y + box.H;
    bool glowed = false;
    for (const LayoutRect& g : glows) {
        if (std::abs(g.X + g.W / 2 - cx) > 0.5 || std::abs(g.Y + g.H / 2 - cy) > 0.5) continue;
        x0 = std::min(x0, g.X), y0 = std::min(y0, g.Y), x1 = std::max(x1, g.X + g.W), y1 = std::max(y1, g.Y + g.H);
        glowed = true;
    }
    glows.clear();
    if (!glowed) return;
    LayoutRect clip;
    if (!clipOf(dst, clip)) return;
    const LayoutRect seen = intersect({x0, y0, x1 - x0, y1 - y0}, clip);
    if (!(seen.W > 0) || !(seen.H > 0)) return;
    drawn.push_back({shapes::DrawnKind::Icon, seen, x0, y0, x1, y1, 0, d.Colour, order++, -1, false, clip});
}

void LayoutCheck::Picture(drovik::Image* dst, drovik::Image* img, const drovik::GeoM& m, double alpha, bool queued) {
    if (!open || checks == Geometry || quiet > 0 || img == nullptr || drawn.size() >= maxShapes) return;
    // Turned or sheared it is not weighed: its cells no longer lie in rows.
    if (m.Element(0, 1) != 0 || m.Element(1, 0) != 0 || !(m.Element(0, 0) > 0) || !(m.Element(1, 1) > 0)) return;
    const auto [w, h] = img->Size();
    if (w <= 0 || h <= 0) return;
    const auto [x0, y0] = m.Apply(0, 0);
    const auto [x1, y1] = m.Apply(w, h);
    const LayoutRect box{x0 / scale, y0 / scale, (x1 - x0) / scale, (y1 - y0) / scale};
    if (!finiteRect(box.X, box.Y, box.W, box.H)) return;
    LayoutRect clip;
    if (!clipOf(dst, clip)) return;
    const LayoutRect seen = intersect(box, clip);
    if (!(seen.W > 0) || !(seen.H > 0)) return;
    int k = 0;
    while (k < int(pictures.size()) && (pictures[size_t(k)].img != img || pictures[size_t(k)].w != w || pictures[size_t(k)].h != h))
        ++k;
    if (k == int(pictures.size())) {
        if (pictures.size() >= 256) return;
        // Read once: the game's icons stay as they were loaded.
        std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
        img->ReadPixels(px);
        pictureMask p{img, w, h, {}};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t& cell = p.alpha[size_t(y * pictureGrid / h * pictureGrid + x * pictureGrid / w)];
                cell = std::max(cell, px[(size_t(y) * size_t(w) + size_t(x)) * 4 + 3]);
            }
        pictures.push_back(p);
    }
    // Its alpha scales what each cell covers: the colour's alpha says how much.
    const uint8_t a = uint8_t(std::clamp(alpha, 0.0, 1.0) * 255);
    shapeRecord r{shapes::DrawnKind::Icon, box, x0, y0, x1, y1, 0, RGBA{255, 255, 255, a}, order++, k, queued, clip};
    drawn.push_back(r);
}

void LayoutCheck::Flush(double x, double y, double w, double h) {
    if (!open || checks == Geometry || !finiteRect(x, y, w, h)) return;
    flushes.push_back({{x, y, w, h}, order++});
}

// Whether an image's cells that cover (not only tint) pass through r.
bool LayoutCheck::pictureMeets(const shapeRecord& s, const LayoutRect& at) const {
    const LayoutRect r = intersect(at, s.clip);
    if (!(r.W > 0) || !(r.H > 0)) return false;
    const pictureMask& p = pictures[size_t(s.picture)];
    const double cw = s.box.W / pictureGrid, ch = s.box.H / pictureGrid;
    for (int j = 0; j < pictureGrid; ++j) {
        const double cy = s.box.Y + j * ch;
        if (overlap1(r.Y, r.Y + r.H, cy, cy + ch) <= 0.5) continue;
        for (int i = 0; i < pictureGrid; ++i) {
            const double cx = s.box.X + i * cw;
            if (p.alpha[size_t(j * pictureGrid + i)] * s.colour.A / 255 >= tintAlpha &&
                overlap1(r.X, r.X + r.W, cx, cx + cw) > 0.5)
                return true;
        }
    }
    return false;
}

// A queued image drawn before a ground is drawn down over it, unless a flush
// of its region came between.
bool LayoutCheck::pictureOverGround(const shapeRecord& s, size_t ground, const LayoutRect& at) const {
    if (!s.queued || s.order > ground) return false;
    for (const flushRecord& f : flushes)
        if (f.order > s.order && f.order < ground && contains(f.r, at)) return false;
    return true;
}

void LayoutCheck::Fit(std::string_view text, double wanted, double got, bool wrapped) {
    if (!open || checks == Geometry || text.empty()) return;
    // As drawn: a fit the readable floor lifts back draws no smaller.
    const double asked = got;
    wanted = EffectiveTextSize(wanted), got = EffectiveTextSize(got);
    if (!(got < wanted)) return;
    // A paragraph's line as its draw measures it: at the size asked, which
    // the measure scales and lifts itself.
    const double line = wrapped ? MeasureText("Hg", asked).second : 0;
    for (fitRecord& f : fits)
        if (f.text == text) {
            f.wanted = wanted, f.got = got, f.line = line;
            return;
        }
    if (fits.size() < 512) fits.push_back({std::string(text), wanted, got, line});
}

// A line drawn is the fitted text itself, or for a paragraph, one of its
// lines: a part of it at the height its size draws.
bool LayoutCheck::fitsLine(const fitRecord& f, std::string_view text, double h) const {
    if (f.text == text) return true;
    return f.line > 0 && std::abs(h - f.line) <= 0.02 * f.line && f.text.find(text) != std::string::npos;
}

void LayoutCheck::Pulse(double low, double high) {
    if (!(low >= 0)) {
        pulseLow = -1;
        return;
    }
    pulseLow = std::min(low, 255.0), pulseHigh = std::isfinite(high) ? high : 0;
}

void LayoutCheck::Text(drovik::Image* dst, std::string_view text, double x, double y, double w, double h, RGBA c,
                       bool heading, double drawnW) {
    // A pulsing text faint at this moment is weighed all the same: it is
    // drawn brighter a moment later, and its lowest is what is judged.
    const bool pulsing = pulseLow >= 0;
    if (!open || text.empty() || (pulsing ? pulseHigh : c.A) < faintAlpha || !finiteRect(x, y, w, h)) return;
    textRecord t;
    t.colour = c;
    t.muted = muted > 0;
    t.low = pulsing ? uint8_t(std::min<double>(c.A, pulseLow)) : c.A;
    for (const fitRecord& f : fits)
        if (fitsLine(f, text, h)) t.wanted = f.wanted, t.got = f.got;
    if (!clipOf(dst, t.clip)) return;
    t.text.assign(text);
    t.box = {x, y, w, h};
    t.heading = heading;
    t.drawnW = std::isfinite(drawnW) && drawnW > w ? drawnW : 0;
    // Wholly outside its clip (a row scrolled out of view) it is not drawn.
    const LayoutRect shown = intersect(t.box, t.clip);
    if (!(shown.W > 0) || !(shown.H > 0)) return;
    t.clipped = t.clip.W < screenW - 1 || t.clip.H < screenH - 1 || t.clip.X > 0.5 || t.clip.Y > 0.5;
    t.container = {0, 0, screenW, screenH};
    // The latest panel drawn under the start of the text holds it; for the
    // player's checks, or under its middle: a label centred on a button too
    // narrow for it starts outside the button.
    const double ax = x + std::min(4.0, w / 2), ay = y + h / 2;
    for (auto it = containers.rbegin(); it != containers.rend(); ++it) {
        if (containsPoint(it->seen, ax, ay) || (checks != Geometry && containsPoint(it->seen, x + w / 2, ay))) {
            t.container = it->r;
            t.containerKind = 1;
            t.ground = it->r;
            break;
        }
    }
    t.order = order++;
    texts.push_back(std::move(t));
}

void LayoutCheck::CapLetters(drovik::Image* dst, std::string_view text, const LayoutRect& ink, RGBA c, RGBA face) {
    if (!open || checks == Geometry || quiet > 0) return;
    const size_t n = texts.size();
    const double low = pulseLow;
    pulseLow = -1;  // the letters fade with their cap's face
    Text(dst, text, ink.X, ink.Y, ink.W, ink.H, c);
    pulseLow = low;
    if (texts.size() == n) return;
    texts.back().cap = true;
    texts.back().face = face;
}

void LayoutCheck::EndFrame() {
    if (!open) return;
    open = false;
    // The player's checks weigh every text against every draw: done when the
    // report is read, not on every frame.
    if (checks != Geometry) pending = true;
    else analyse();
}

std::span<const LayoutFinding> LayoutCheck::Report() {
    if (pending && !open) analyse();
    return report;
}

void LayoutCheck::analyse() {
    pending = false;
    report.clear();
    // An opaque surface drawn over a text whole hides it, as a panel does.
    for (const shapeRecord& s : drawn) {
        if (s.kind != shapes::DrawnKind::Surface || s.colour.A < 200) continue;
        for (textRecord& t : texts) {
            if (t.order > s.order) break;
            if (!t.hidden && contains(s.box, t.box)) t.hidden = true;
        }
    }
    // The texts the surfaces they are laid on are weighed for: those drawn
    // in view that nothing else has found leaving what holds them.
    std::vector<uint8_t> onSurface(checks != Geometry ? texts.size() : 0, 0);
    for (textRecord& t : texts) {
        t.shown = false;
        if (t.hidden) continue;
        const LayoutRect vis = t.clipped ? t.clip : LayoutRect{0, 0, screenW, screenH};
        const bool outside = overlap1(t.box.X, t.box.X + t.box.W, vis.X, vis.X + vis.W) <= 0 ||
                             overlap1(t.box.Y, t.box.Y + t.box.H, vis.Y, vis.Y + vis.H) <= 0;
        if (outside) continue;  // scrolled out of view: not drawn
        t.shown = true;
        // Its glyphs reach as far as they are drawn.
        const LayoutRect drawnBox{t.box.X, t.box.Y, std::max(t.box.W, t.drawnW), t.box.H};
        const double by = checks == Eyes ? eyesSlack / shownScale : slack;
        if (t.clipped && !contains(t.clip, drawnBox, by)) {
            report.push_back({LayoutFinding::Clipped, t.text, "clip", t.box, t.clip});
            continue;
        }
        // Past the screen's edge whatever holds it; else past its panel;
        // else, for the player's checks, past the surface it is laid on.
        const LayoutRect screen{0, 0, screenW, screenH};
        if (!t.clipped && !contains(screen, drawnBox, by))
            report.push_back({LayoutFinding::Overflow, t.text, "screen", t.box, screen});
        else if (!contains(t.container, drawnBox, by))
            report.push_back({LayoutFinding::Overflow, t.text, t.containerKind == 1 ? "panel" : "screen", t.box,
                              t.container});
        else if (checks != Geometry)
            onSurface[size_t(&t - texts.data())] = 1;
        // A small surface drawn after the text (a pip, a well, a badge) that
        // cuts into its box: drawn over the letters. One that holds the
        // text's start is its own panel; one covering it whole hides it.
        for (const containerRecord& c : containers) {
            if (c.order < t.order || containsPoint(c.seen, t.box.X + std::min(4.0, t.box.W / 2), t.box.Y + t.box.H / 2))
                continue;
            if (c.seen.W > 2 * t.box.H || c.seen.H > 2 * t.box.H) continue;
            if (overlap1(t.box.X, t.box.X + t.box.W, c.seen.X, c.seen.X + c.seen.W) > 2 &&
                overlap1(t.box.Y, t.box.Y + t.box.H, c.seen.Y, c.seen.Y + c.seen.H) > 2) {
                report.push_back({LayoutFinding::Overlap, t.text, "panel", t.box, c.seen});
                break;
            }
        }
        if (checks != Geometry) playerFindings(t);
    }
    if (checks != Geometry) surfaceFindings(onSurface);
    // What a clip cuts away of a line is not drawn, so it meets nothing.
    auto shown = [](const textRecord& t) {
        if (!t.clipped) return t.box;
        const double x0 = std::max(t.box.X, t.clip.X), y0 = std::max(t.box.Y, t.clip.Y);
        const double x1 = std::min(t.box.X + t.box.W, t.clip.X + t.clip.W), y1 = std::min(t.box.Y + t.box.H, t.clip.Y + t.clip.H);
        return LayoutRect{x0, y0, std::max(0.0, x1 - x0), std::max(0.0, y1 - y0)};
    };
    for (size_t i = 0; i < texts.size(); ++i) {
        const textRecord& a = texts[i];
        if (a.hidden) continue;
        const LayoutRect av = shown(a);
        for (size_t j = i + 1; j < texts.size(); ++j) {
            const textRecord& b = texts[j];
            if (b.hidden) continue;
            // The same text drawn again at about the same place is a shadow or a glow.
            if (a.text == b.text && std::abs(a.box.X - b.box.X) <= 3 && std::abs(a.box.Y - b.box.Y) <= 3) continue;
            const LayoutRect bv = shown(b);
            const double ox = overlap1(av.X, av.X + av.W, bv.X, bv.X + bv.W);
            const double oy = overlap1(av.Y, av.Y + av.H, bv.Y, bv.Y + bv.H);
            const double minH = std::min(a.box.H, b.box.H);
            // Lines set at a little under their height touch: a fifth of the
            // shorter line is the limit, and for an upper line with
            // descenders, which reach into the room of its box's foot, less.
            const textRecord& upper = a.box.Y <= b.box.Y ? a : b;
            const double fit = !upper.heading && descends(upper.text) ? 0.15 : 0.2;
            bool hit = ox > 2 && oy > std::max(2.0, fit * minH);
            // A heading's box is about its ink: one stacked on another needs a
            // sixth of the shorter line between them, or they read as one.
            if (a.heading && b.heading && ox > 2 && oy > -minH / 6) hit = true;
            // Side by side on one line, less than a fifth of its height apart.
            if (oy > 0.5 * minH && ox > -0.2 * minH) hit = true;
            // For a player's eyes, one over the other with their letters
            // closer than a touch: the upper's feet (or descenders) on the
            // lower's capitals (or its brackets' tips).
            if (!hit && checks == Eyes && ox > 2) {
                const textRecord& lower = &upper == &a ? b : a;
                const LayoutRect ui = letters(upper), li = letters(lower);
                const double foot = !upper.heading && !upper.cap && descends(upper.text)
                                        ? upper.box.Y + fallingFoot * upper.box.H
                                        : ui.Y + ui.H;
                const double head = !lower.heading && !lower.cap && rises(lower.text)
                                        ? lower.box.Y + risingTop * lower.box.H
                                        : li.Y;
                const double gap = head - foot;
                if (gap * shownScale < touchGap && gap > -0.5 * minH && lower.box.Y > upper.box.Y + 0.5 * minH) hit = true;
            }
            if (hit) report.push_back({LayoutFinding::Overlap, b.text, a.text, b.box, a.box});
        }
    }
}

// A text laid on a surface of the shape layer that no panel records (a box,
// a well, a strip) and running out over its edge. Lines drawn one under the
// other at one left edge with nothing drawn between them are laid out as one
// block: a block centred on a box too low for it hangs its first and last
// lines over the box's edges, whole, while the lines between lie in it.
void LayoutCheck::surfaceFindings(const std::vector<uint8_t>& weighed) {
    auto follows = [](const textRecord& a, const textRecord& b) {
        const double dy = b.box.Y - a.box.Y;
        return !b.hidden && b.order == a.order + 1 && std::abs(b.box.X - a.box.X) <= 1 && b.clipped == a.clipped &&
               dy >= 0.5 * a.box.H && dy <= 2 * a.box.H;
    };
    for (size_t i = 0; i < texts.size();) {
        if (texts[i].hidden) {
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < texts.size() && follows(texts[j - 1], texts[j])) ++j;
        blockOnSurface(i, j, weighed);
        i = j;
    }
}

// The surface a block is laid on is the latest filled rectangle or panel
// face drawn before it that holds it: most of its lines whole, or for one
// line, the start of its letters (or their middle, for a label centred on a
// box too narrow that it passes on both sides) and most of them. One lower
// than the letters is a bar or a rule behind them, not their box. Letters may
// pass its edge by a pixel or two.
void LayoutCheck::blockOnSurface(size_t first, size_t end, const std::vector<uint8_t>& weighed) {
    constexpr double edge = 2;
    // The block's lines in view, and their letters as shown.
    lines.clear();
    double tallest = 0;
    for (size_t k = first; k < end; ++k) {
        const textRecord& t = texts[k];
        LayoutRect drawnInk = letters(t);
        if (t.drawnW > t.box.W) drawnInk.W += t.drawnW - t.box.W;
        const LayoutRect ink = t.clipped ? intersect(drawnInk, t.clip) : drawnInk;
        if (!(ink.W > 0) || !(ink.H > 0)) continue;
        lines.push_back({k, ink});
        tallest = std::max(tallest, ink.H);
    }
    if (lines.empty()) return;
    auto inside = [](const LayoutRect& r, const LayoutRect& b) {
        return b.X >= r.X - edge && b.Y >= r.Y - edge && b.X + b.W <= r.X + r.W + edge && b.Y + b.H <= r.Y + r.H + edge;
    };
    auto holds = [&](const LayoutRect& r) {
        if (lines.size() == 1) {
            const LayoutRect& b = lines[0].ink;
            const double ax = b.X + std::min(4.0, b.W / 2), mx = b.X + b.W / 2, ay = b.Y + b.H / 2;
            const bool past = b.X < r.X && b.X + b.W > r.X + r.W;
            if (!containsPoint(r, ax, ay) && !(past && containsPoint(r, mx, ay))) return false;
            const LayoutRect o = intersect(b, r);
            return o.W * o.H >= 0.5 * b.W * b.H;
        }
        size_t whole = 0;
        for (const blockLine& l : lines) whole += inside(r, l.ink);
        return 2 * whole > lines.size();
    };
    const auto before = std::lower_bound(drawn.begin(), drawn.end(), texts[first].order,
                                         [](const shapeRecord& s, size_t o) { return s.order < o; });
    for (auto it = std::make_reverse_iterator(before); it != drawn.rend(); ++it) {
        const shapeRecord& s = *it;
        if (s.kind != shapes::DrawnKind::Surface || s.box.H < tallest || !holds(s.box)) continue;
        // A backdrop about the screen's size holds whatever is laid on it.
        if (s.box.W >= 0.9 * screenW && s.box.H >= 0.9 * screenH) return;
        for (const blockLine& l : lines)
            if (texts[l.text].containerKind == 0) texts[l.text].ground = s.box;
        for (const blockLine& l : lines) {
            if (!weighed[l.text] || inside(s.box, l.ink)) continue;
            const textRecord& t = texts[l.text];
            // Found already across the box's outlined edge.
            const bool found = std::any_of(report.begin(), report.end(), [&](const LayoutFinding& f) {
                return f.What == LayoutFinding::Overflow && f.Other == "surface" && f.Text == t.text &&
                       f.TextBox.X == t.box.X && f.TextBox.Y == t.box.Y;
            });
            if (!found) report.push_back({LayoutFinding::Overflow, t.text, "surface", t.box, s.box});
        }
        return;
    }
}

void LayoutCheck::playerFindings(const textRecord& t) {
    const LayoutRect ink = letters(t);
    const LayoutRect shownInk = t.clipped ? intersect(ink, t.clip) : ink;
    if (shownInk.W > 0 && shownInk.H > 0) {
        // A surface, line or icon drawn later through its letters. One that
        // holds the whole text tints it (an opaque one has hidden it); for a
        // player's eyes, one that other texts are laid on is a see-through
        // box (a dialog, a tooltip), its texts read over this one's, unless
        // it is a backdrop about the screen's size dimming what lies behind.
        // The draws are in order: those after the text start here.
        const auto later = std::lower_bound(drawn.begin(), drawn.end(), t.order,
                                            [](const shapeRecord& s, size_t o) { return s.order < o; });
        for (auto it = later; it != drawn.end(); ++it) {
            const shapeRecord& s = *it;
            bool meets = false;
            if (s.picture >= 0) {
                meets = pictureMeets(s, shownInk);
            } else if (s.kind == shapes::DrawnKind::Line) {
                meets = segmentMeets(s, shownInk);
            } else if (!contains(s.box, t.box)) {
                meets = overlap1(shownInk.X, shownInk.X + shownInk.W, s.box.X, s.box.X + s.box.W) > 1 &&
                        overlap1(shownInk.Y, shownInk.Y + shownInk.H, s.box.Y, s.box.Y + s.box.H) > 1;
            } else if (checks == Eyes && (s.box.W < 0.9 * screenW || s.box.H < 0.9 * screenH)) {
                meets = hostsText(s, t.order);
            }
            if (meets) {
                report.push_back({LayoutFinding::Covered, t.text, s.picture >= 0 ? "image" : std::string(shapeName(s.kind)),
                                  t.box, s.box});
                break;
            }
        }
        // An opaque panel drawn later over part of its letters (a dialog, a
        // tooltip, a toast). One that holds the text's start is its own.
        const bool coveredNow = checks != Eyes || (!report.empty() && report.back().What == LayoutFinding::Covered &&
                                report.back().Text == t.text && report.back().TextBox.X == t.box.X &&
                                report.back().TextBox.Y == t.box.Y);
        for (const containerRecord& c : containers) {
            if (coveredNow) break;
            if (c.order < t.order || !c.opaque || contains(c.seen, t.box) ||
                containsPoint(c.seen, t.box.X + std::min(4.0, t.box.W / 2), t.box.Y + t.box.H / 2))
                continue;
            if (overlap1(shownInk.X, shownInk.X + shownInk.W, c.seen.X, c.seen.X + c.seen.W) > 1 &&
                overlap1(shownInk.Y, shownInk.Y + shownInk.H, c.seen.Y, c.seen.Y + c.seen.H) > 1) {
                report.push_back({LayoutFinding::Covered, t.text, "panel", t.box, c.seen});
                break;
            }
        }
        acrossEdge(t, shownInk, later);
        if (checks == Eyes) linesThrough(t, shownInk, later);
        acrossBar(t, shownInk, later);
        // A key cap's letters lie on its face; what lies under the rest of a
        // text's letters is the latest ground drawn before it, and the text
        // is seen at its alpha over it.
        const double least = checks != Eyes ? minContrast : t.muted ? mutedContrast : eyesContrast;
        if (t.cap && ColourContrast(t.colour, t.face) < least)
            report.push_back({LayoutFinding::Contrast, t.text, "cap", t.box, t.box});
        const double area = shownInk.W * shownInk.H;
        for (auto it = std::make_reverse_iterator(later); it != drawn.rend() && !t.cap; ++it) {
            const shapeRecord& s = *it;
            if (s.colour.A < groundAlpha || s.kind == shapes::DrawnKind::Line || s.picture >= 0) continue;
            const LayoutRect o = intersect(shownInk, s.box);
            if (o.W * o.H < 0.4 * area) continue;
            if (ColourContrast(over(t.colour, t.low, s.colour), s.colour) < least && !outlined(t)) {
                std::string under(shapeName(s.kind));
                if (t.low < t.colour.A) under += sizeNote(", pulsing to alpha %.0f of %.0f", t.low, t.colour.A);
                report.push_back({LayoutFinding::Contrast, t.text, std::move(under), t.box, s.box});
            }
            // A crisp image queued before the ground comes down over it,
            // between the ground and the letters (a ring through a chip's
            // figure), unless the text itself was drawn over before.
            const bool covered = std::any_of(report.begin(), report.end(), [&](const LayoutFinding& f) {
                return f.What == LayoutFinding::Covered && f.Text == t.text && f.TextBox.X == t.box.X &&
                       f.TextBox.Y == t.box.Y;
            });
            for (auto p = drawn.cbegin(); p != it.base() - 1 && !covered; ++p)
                if (p->picture >= 0 && pictureMeets(*p, o) && pictureOverGround(*p, s.order, o)) {
                    report.push_back({LayoutFinding::Covered, t.text, "image", t.box, p->box});
                    break;
                }
            break;
        }
    }
    if (t.wanted > 0 && t.got < fitShrink * t.wanted)
        report.push_back({LayoutFinding::Shrunk, t.text, sizeNote("size %.1f of %.1f", t.got, t.wanted), t.box, t.box});
    if (t.text.size() >= 2 && t.text.ends_with("..") && !t.text.ends_with("..."))
        report.push_back({LayoutFinding::Cut, t.text, "..", t.box, t.box});
    // What reads is how high its capitals stand on the screen: the UI
    // face's box is its line, a heading's about its ink, and a key cap's
    // box is its letters' ink already.
    // Besides, the screens' own checks read the face's size, the em: a
    // heading's box is about its ink, already lower than its size; at 100 %
    // the small labels stand at the readable face.
    const double caps =
        (t.cap ? t.box.H : t.heading ? letters(t).H : t.box.H / UIFaceLine() * UIFaceCap()) * shownScale;
    const double face = (t.cap ? t.box.H / capOfSize : t.heading ? t.box.H : t.box.H / UIFaceLine()) * shownScale;
    if (checks != Eyes && face < readableGlyph - 1e-3)
        report.push_back({LayoutFinding::Small, t.text, sizeNote("face %.1f px of %.0f", face, readableGlyph), t.box,
                          t.box});
    else if ((checks == Eyes || UIScalePercent() > 100) && caps < readableCapitals - 1e-3)
        report.push_back({LayoutFinding::Small, t.text, sizeNote("capitals %.1f px of %.0f", caps, readableCapitals),
                          t.box, t.box});
    // A label in a button, one line high, with less room beside it than a
    // player needs to read it as set in the button, not across its edge.
    if (checks == Eyes && t.containerKind == 1 && t.container.H <= 2.5 * t.box.H && contains(t.container, t.box)) {
        const double right = t.box.X + std::max(t.box.W, t.drawnW);
        const double room = std::min(t.box.X - t.container.X, t.container.X + t.container.W - right);
        if (room * shownScale < buttonMargin - 1e-3)
            report.push_back({LayoutFinding::Crowded, t.text,
                              sizeNote("margin %.1f px of %.0f", room * shownScale, buttonMargin),
                              t.box, t.container});
    }
}

// A line drawn under a text that runs through its letters: a rule, a
// frame, a ring or an outline of the field seen through the text. A box's
// edge across it is found as the box's; a ground drawn over the line before
// the text knocks it out.
void LayoutCheck::linesThrough(const textRecord& t, const LayoutRect& ink,
                               std::vector<shapeRecord>::const_iterator later) {
    constexpr double margin = 1;
    const LayoutRect inner{ink.X + margin, ink.Y + margin, ink.W - 2 * margin, ink.H - 2 * margin};
    if (!(inner.W > 0) || !(inner.H > 0)) return;
    const auto first = drawn.cbegin();
    for (auto it = first; it != later; ++it) {
        const shapeRecord& l = *it;
        if (l.kind != shapes::DrawnKind::Line || l.picture >= 0 || !segmentMeets(l, inner)) continue;
        // A box's outline: a filled rectangle drawn just before its sides.
        bool edge = false;
        for (auto b = it; b != first && it - b < 4 && !edge;) {
            --b;
            if (b->kind != shapes::DrawnKind::Surface) continue;
            const LayoutRect& r = b->box;
            const double lx0 = std::min(l.x0, l.x1), lx1 = std::max(l.x0, l.x1);
            const double ly0 = std::min(l.y0, l.y1), ly1 = std::max(l.y0, l.y1);
            edge = (std::abs(r.X - lx0) <= 1 || std::abs(r.X + r.W - lx0) <= 1 || std::abs(r.Y - ly0) <= 1 ||
                    std::abs(r.Y + r.H - ly0) <= 1) &&
                   lx1 <= r.X + r.W + 1 && lx0 >= r.X - 1 && ly1 <= r.Y + r.H + 1 && ly0 >= r.Y - 1;
        }
        if (edge) continue;
        const LayoutRect met = intersect(intersect(inner, l.box), l.clip);
        bool knocked = false;
        for (auto g = it + 1; g != later && !knocked; ++g)
            knocked = g->kind == shapes::DrawnKind::Surface && g->picture < 0 && g->colour.A >= groundAlpha &&
                      contains(g->box, met);
        if (knocked) continue;
        report.push_back({LayoutFinding::Covered, t.text, "line", t.box, l.box});
        return;
    }
}

// A text laid across the top or foot of a box drawn before it as a filled
// rectangle and its outline: the edge runs through its letters. A box lower
// than the letters is a bar behind them; a ground drawn over the edge before
// the text knocks it out.
void LayoutCheck::acrossEdge(const textRecord& t, const LayoutRect& ink,
                             std::vector<shapeRecord>::const_iterator later) {
    constexpr double margin = 1;
    // An edge grazing the capitals' tops passes; brackets and bars stand
    // taller, and one below their tips runs through them.
    double top = ink.Y + margin;
    if (!t.heading && rises(t.text))
        top = std::min(top, std::max(t.box.Y + risingTop * t.box.H, t.clipped ? t.clip.Y : t.box.Y));
    const auto first = drawn.cbegin();
    for (auto it = later; it != first;) {
        --it;
        const shapeRecord& l = *it;
        if (l.kind != shapes::DrawnKind::Line || std::abs(l.y1 - l.y0) > 0.5) continue;
        const double e = (l.y0 + l.y1) / 2, lx0 = std::min(l.x0, l.x1), lx1 = std::max(l.x0, l.x1);
        if (e <= top || e >= ink.Y + ink.H - margin || e < l.clip.Y || e > l.clip.Y + l.clip.H ||
            overlap1(ink.X, ink.X + ink.W, std::max(lx0, l.clip.X), std::min(lx1, l.clip.X + l.clip.W)) <= 2)
            continue;
        // The box it outlines: a filled rectangle drawn just before its four sides.
        const shapeRecord* box = nullptr;
        for (auto b = it; b != first && it - b < 4;) {
            --b;
            if (b->kind != shapes::DrawnKind::Surface) continue;
            const LayoutRect& r = b->box;
            if (std::abs(r.X - lx0) <= 1 && std::abs(r.X + r.W - lx1) <= 1 &&
                (std::abs(r.Y - e) <= 1 || std::abs(r.Y + r.H - e) <= 1))
                box = &*b;
            break;
        }
        if (box == nullptr || box->box.H < ink.H) continue;
        bool knocked = false;
        for (auto g = it + 1; g != later && !knocked; ++g)
            knocked = g->kind == shapes::DrawnKind::Surface && g->colour.A >= groundAlpha &&
                      g->box.Y <= e - margin && g->box.Y + g->box.H >= e + margin &&
                      overlap1(ink.X, ink.X + ink.W, g->box.X, g->box.X + g->box.W) >= 0.9 * ink.W;
        if (knocked) continue;
        report.push_back({LayoutFinding::Overflow, t.text, "surface", t.box, box->box});
        return;
    }
}

// A text laid across a thin bar filled before it (a row's damage bar under
// its detail line): the bar runs through its letters or its descenders, off
// their middle. A value centred on its bar reads on it, but for a player's
// eyes, where the bar runs through its digits; a ground drawn over the bar
// before the text knocks it out.
void LayoutCheck::acrossBar(const textRecord& t, const LayoutRect& ink,
                            std::vector<shapeRecord>::const_iterator later) {
    constexpr double margin = 1;
    const double mid = ink.Y + ink.H / 2;
    // Descenders reach down to about the foot of the face's line.
    const double foot = !t.heading && descends(t.text)
                            ? std::min(t.box.Y + fallingFoot * t.box.H, t.clipped ? t.clip.Y + t.clip.H : t.box.Y + t.box.H)
                            : ink.Y + ink.H;
    for (auto it = drawn.cbegin(); it != later; ++it) {
        const shapeRecord& b = *it;
        if (b.kind != shapes::DrawnKind::Surface || b.colour.A < groundAlpha) continue;
        const LayoutRect& r = b.box;
        if (r.H >= ink.H || overlap1(ink.X, ink.X + ink.W, r.X, r.X + r.W) <= 2 ||
            overlap1(ink.Y, foot, r.Y, r.Y + r.H) <= margin ||
            (checks != Eyes && std::abs(r.Y + r.H / 2 - mid) <= ink.H / 4))
            continue;
        const double x0 = std::max(ink.X, r.X), x1 = std::min(ink.X + ink.W, r.X + r.W);
        bool knocked = false;
        for (auto g = it + 1; g != later && !knocked; ++g)
            knocked = g->kind == shapes::DrawnKind::Surface && g->colour.A >= groundAlpha && g->box.H >= ink.H &&
                      g->box.Y <= r.Y && g->box.Y + g->box.H >= r.Y + r.H && g->box.X <= x0 &&
                      g->box.X + g->box.W >= x1;
        if (knocked) continue;
        report.push_back({LayoutFinding::Covered, t.text, "bar", t.box, r});
        return;
    }
}

// Whether a text drawn after a surface, from the given order on, lies on it.
bool LayoutCheck::hostsText(const shapeRecord& s, size_t after) const {
    for (const textRecord& o : texts)
        if (o.order > after && o.order > s.order && !o.hidden && contains(s.box, o.box)) return true;
    return false;
}

// A text with a copy of itself in another colour drawn just before, a pixel
// or two off: a shadow or outline that sets it apart from its ground.
bool LayoutCheck::outlined(const textRecord& t) const {
    for (const textRecord& o : texts) {
        if (o.order >= t.order) break;
        if (o.text == t.text && std::abs(o.box.X - t.box.X) <= 3 && std::abs(o.box.Y - t.box.Y) <= 3 &&
            ColourContrast(o.colour, t.colour) >= 2)
            return true;
    }
    return false;
}

std::string LayoutCheck::ReportJSON() {
    Report();
    std::string out = "{\"findings\":[";
    for (size_t i = 0; i < report.size(); ++i) {
        const LayoutFinding& f = report[i];
        if (i > 0) out.push_back(',');
        out += "{\"kind\":\"";
        out += LayoutFindingKindName(f.What);
        out += "\",\"text\":\"";
        appendEscaped(out, f.Text);
        out += "\",\"other\":\"";
        appendEscaped(out, f.Other);
        out += "\",\"text_rect\":";
        appendRect(out, f.TextBox);
        out += ",\"other_rect\":";
        appendRect(out, f.OtherBox);
        out.push_back('}');
    }
    out += "]}";
    return out;
}

static void observeShape(drovik::Image* dst, const shapes::DrawnShape& s) {
    if (LayoutCheck* c = installed.load(std::memory_order_relaxed)) c->Shape(dst, s);
}

void SetLayoutCheck(LayoutCheck* c) {
    installed.store(c);
    shapes::SetDrawObserver(c != nullptr ? &observeShape : nullptr);
}
LayoutCheck* InstalledLayoutCheck() { return installed.load(); }

void recordLayoutContainer(drovik::Image* dst, double x, double y, double w, double h, bool opaque) {
    if (LayoutCheck* c = installed.load(std::memory_order_relaxed)) c->Container(dst, x, y, w, h, opaque);
}

void recordLayoutText(drovik::Image* dst, std::string_view text, double x, double y, double w, double h, RGBA c,
                      bool heading, double drawnW) {
    if (LayoutCheck* k = installed.load(std::memory_order_relaxed)) k->Text(dst, text, x, y, w, h, c, heading, drawnW);
}

void recordLayoutFit(std::string_view text, double wanted, double got) {
    if (LayoutCheck* c = installed.load(std::memory_order_relaxed)) c->Fit(text, wanted, got);
}

void recordLayoutWrappedFit(std::string_view text, double wanted, double got) {
    if (LayoutCheck* c = installed.load(std::memory_order_relaxed)) c->Fit(text, wanted, got, true);
}

void recordLayoutPicture(drovik::Image* dst, drovik::Image* img, const drovik::GeoM& m, double alpha, bool queued) {
    if (LayoutCheck* c = installed.load(std::memory_order_relaxed)) c->Picture(dst, img, m, alpha, queued);
}

void recordLayoutFlush(double x, double y, double w, double h) {
    if (LayoutCheck* c = installed.load(std::memory_order_relaxed)) c->Flush(x, y, w, h);
}

void recordLayoutCapLetters(drovik::Image* dst, std::string_view text, const LayoutRect& ink, RGBA c, RGBA face) {
    if (LayoutCheck* k = installed.load(std::memory_order_relaxed)) k->CapLetters(dst, text, ink, c, face);
}

LayoutMutedText::LayoutMutedText(bool on) : check(on ? installed.load(std::memory_order_relaxed) : nullptr) {
    if (check != nullptr) check->Muted(1);
}
LayoutMutedText::~LayoutMutedText() {
    if (check != nullptr) check->Muted(-1);
}

LayoutGlyphShapes::LayoutGlyphShapes() : check(installed.load(std::memory_order_relaxed)) {
    if (check != nullptr) check->Quiet(1);
}
LayoutGlyphShapes::~LayoutGlyphShapes() {
    if (check != nullptr) check->Quiet(-1);
}

}  // namespace hw::ui
