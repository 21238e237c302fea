/*
 * Darkens the screen around a set of rectangles, frames and pulses them, and places a text panel
 * with a line to the closest suitable target. SetHighlight stores the content and restarts the
 * short entrance only when that content changed; the draw calls then measure Time against enterAt.
 * Draw runs dim, highlights, panel layout, panel and connector in that order. DrawDimOnly followed
 * by DrawPanelOnly splits the same work, with the panel fields and panelReady carrying the layout
 * from one to the other. SetHighlight resets NoDim and AvoidRects, so they have to be written
 * after it and before drawing.
 */
#include "internal/ui/spotlight.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "internal/core/numconv.hpp"
#include "internal/draw/sdf.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::ui {

namespace {

constexpr double enterDuration = 0.18;
constexpr RGBA cyan{0, 255, 255, 255};

double spotlightClamp01(double v) { return v < 0 ? 0 : v > 1 ? 1 : v; }
double spotlightEaseOutCubic(double p) { return 1 - (1 - p) * (1 - p) * (1 - p); }
uint8_t spotlightScaledAlpha(double v, double max) { return hw::ClampByte(spotlightClamp01(v) * max); }
bool spotlightApprox(double a, double b) { return std::abs(a - b) < 0.5; }
uint8_t alphaInt(double v) { return hw::ClampByte(v); }

RGBA withA(RGBA c, uint8_t a) { return RGBA{c.R, c.G, c.B, a}; }

// Drops a cut that lies within 0.5 of the last one kept: 0, 0.4, 0.8, 12 becomes 0, 0.8, 12,
// because 0.8 is measured from 0 and not from 0.4. This spares the dim grid cells too thin to
// matter.
void spotlightDedupSorted(std::vector<double>& v) {
    std::sort(v.begin(), v.end());
    size_t n = 0;
    for (double x : v) {
        if (n == 0 || std::abs(x - v[n - 1]) > 0.5) v[n++] = x;
    }
    v.resize(n);
}

// Both lists are grown by 20 on each side, and the strict comparisons let a panel stand exactly 20
// away. Under a bar that ends at y 60, a panel at y 80 is clear and one at y 79 is not.
bool overlapsAnyRect(double x, double y, double pw, double ph, std::span<const SpotlightRect> a,
                     std::span<const SpotlightRect> b) {
    auto hit = [&](const SpotlightRect& R) {
        return x < R.X + R.W + 20 && x + pw > R.X - 20 && y < R.Y + R.H + 20 && y + ph > R.Y - 20;
    };
    return std::any_of(a.begin(), a.end(), hit) || std::any_of(b.begin(), b.end(), hit);
}

// Area shared with R after R is grown on each side, or 0 when they miss on either axis. A box from
// 0 to 100 and an R starting at 105 with grow 10 still share 5 across, so being too close costs
// something as well as touching.
double overlapArea(double x, double y, double w, double h, const SpotlightRect& R, double grow) {
    double ox = std::min(x + w, R.X + R.W + grow) - std::max(x, R.X - grow);
    double oy = std::min(y + h, R.Y + R.H + grow) - std::max(y, R.Y - grow);
    return ox > 0 && oy > 0 ? ox * oy : 0;
}

// The lower bound wins when lo exceeds hi, which happens when the panel is larger than its bounds:
// clampLH(50, 10, 5) gives 10, so the panel sticks to the left or top margin. std::clamp has
// undefined behaviour for such a range.
double clampLH(double v, double lo, double hi) { return std::max(lo, std::min(v, hi)); }

// Two buffers, columns and rows, kept between calls so the grid need not allocate each frame. They
// are shared by all spotlights, so only one dim may be in progress at a time.
std::vector<double>& cutScratch(int i) {
    static std::vector<double> s[2];
    return s[i];
}

}  // namespace

// An outside point is clamped onto the rectangle; an inside point is pushed to its nearest edge,
// so the result lies on the border either way. In a 10 by 10 box at the origin, (3, 5) gives (0,
// 5). Ties go to left, right, top, bottom in that order. w and h must not be negative, as
// std::clamp needs ordered bounds.
std::pair<double, double> ClosestPointOnRect(double px, double py, double x, double y, double w, double h) {
    bool inside = px >= x && px <= x + w && py >= y && py <= y + h;
    if (!inside) return {std::clamp(px, x, x + w), std::clamp(py, y, y + h)};
    double dl = px - x, dr = x + w - px, dt = py - y, db = y + h - py;
    double best = dl;
    int edge = 0;
    if (dr < best) best = dr, edge = 1;
    if (dt < best) best = dt, edge = 2;
    if (db < best) best = db, edge = 3;
    switch (edge) {
    case 0: return {x, py};
    case 1: return {x + w, py};
    case 2: return {px, y};
    default: return {px, y + h};
    }
}

// Decides whether the entrance replays. Positions may differ by less than 0.5, so a control that
// jitters slightly keeps its settled frame, while colours and flags must match exactly. Order
// counts: the same rectangles listed differently are unequal.
bool spotlightRectsEqual(std::span<const SpotlightRect> a, std::span<const SpotlightRect> b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++) {
        const auto &p = a[i], &q = b[i];
        if (!spotlightApprox(p.X, q.X) || !spotlightApprox(p.Y, q.Y) || !spotlightApprox(p.W, q.W) ||
            !spotlightApprox(p.H, q.H))
            return false;
        if (!(p.BorderColor == q.BorderColor) || p.NoPulseCircle != q.NoPulseCircle || p.NoBorderRect != q.NoBorderRect)
            return false;
    }
    return true;
}

// Runs linearly from 0 to 1, and is 0 if Time falls behind enterAt. Callers ease it: 0.09 after
// the start it is 0.5, which the cubic turns into 0.875.
double Spotlight::enterProgress() const { return spotlightClamp01((Time - enterAt) / enterDuration); }

void Spotlight::SetHighlight(std::span<const SpotlightRect> rects, std::string_view text) {
    // Compare before the fields below are overwritten. Owners can repeat the same highlight every
    // frame without restarting the entrance; after Clear, Active is false and even identical
    // content enters anew.
    if (!Active || Text != text || !spotlightRectsEqual(Rects, rects)) enterAt = Time;
    Active = true;
    Rects.assign(rects.begin(), rects.end());
    Text.assign(text);
    NoDim = false;
    AvoidRects.clear();
    panelReady = false;
}

void Spotlight::SetNativeLayout(SpotlightRect bounds, double unit) {
    // The negated tests also reject NaN. An unusable size or unit zeroes both values, which
    // switches back to the layout based on screen size.
    if (!(unit > 0) || !(bounds.W > 0) || !(bounds.H > 0)) bounds = SpotlightRect{}, unit = 0;
    // Repeating the same layout keeps the computed panel; only a real change forces a new one.
    if (!(bounds == nativeBounds) || unit != nativeUnit) panelReady = false;
    nativeBounds = bounds;
    nativeUnit = unit;
}

void Spotlight::Clear() {
    Active = false;
    Rects.clear();
    Text.clear();
    AvoidRects.clear();
    NoDim = false;
    panelReady = false;
}

// Half the distance to the closest other rectangle, so two neighbours can both grow without
// crossing the middle. Spans 0 to 100 and 120 to 200 on one row are 20 apart and get 10 each.
// Touching or overlapping ones get 0, and a lone rectangle gets infinity, which lifts the limit.
double Spotlight::nearestNeighborGap(size_t i) const {
    if (Rects.size() < 2) return std::numeric_limits<double>::infinity();
    double best = std::numeric_limits<double>::infinity();
    const auto& a = Rects[i];
    for (size_t j = 0; j < Rects.size(); j++) {
        if (j == i) continue;
        const auto& b = Rects[j];
        double dx = std::max({0.0, a.X - (b.X + b.W), b.X - (a.X + a.W)});
        double dy = std::max({0.0, a.Y - (b.Y + b.H), b.Y - (a.Y + a.H)});
        best = std::min(best, std::sqrt(dx * dx + dy * dy));
    }
    return best / 2;
}

void Spotlight::DrawDimBackground(drovik::Image* dst, double sw, double sh) {
    if (!dst || !Active || (Rects.empty() && Text.empty()) || NoDim) return;
    double e = spotlightEaseOutCubic(enterProgress());
    uint8_t a = spotlightScaledAlpha(e, 160);
    if (a == 0) return;
    // Text queued before the dim is dimmed with its panels; a hole keeps it lit.
    FlushReadableLayer(dst);
    RGBA dim{2, 4, 12, a};
    if (Rects.empty()) {
        shapes::DrawRect(dst, dim, 0, 0, sw, sh);
        return;
    }
    // The edges of the padded rectangles cut the screen into a grid, and each cell is dimmed once
    // or left out whole. Separate translucent strips around each rectangle would overlap and
    // darken twice. For a screen 100 wide and a rectangle at 20 of width 30, the columns are 0,
    // 12, 58 and 100.
    auto& cols = cutScratch(0);
    auto& rows = cutScratch(1);
    cols.assign({0.0, sw});
    rows.assign({0.0, sh});
    for (const auto& r : Rects) {
        for (double v : {r.X - 8, r.X + r.W + 8}) {
            if (v > 0 && v < sw) cols.push_back(v);
        }
        for (double v : {r.Y - 8, r.Y + r.H + 8}) {
            if (v > 0 && v < sh) rows.push_back(v);
        }
    }
    spotlightDedupSorted(cols);
    spotlightDedupSorted(rows);
    for (size_t ri = 0; ri + 1 < rows.size(); ri++) {
        double y0 = rows[ri], y1 = rows[ri + 1];
        if (!(y1 > y0)) continue;
        for (size_t ci = 0; ci + 1 < cols.size(); ci++) {
            double x0 = cols[ci], x1 = cols[ci + 1];
            if (!(x1 > x0)) continue;
            // No padded edge runs through a cell, apart from cuts merged within 0.5, so its centre
            // can speak for the whole cell. The 8 here must equal the padding used for the cuts.
            double mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
            bool hole = std::any_of(Rects.begin(), Rects.end(), [&](const SpotlightRect& r) {
                return mx >= r.X - 8 && mx <= r.X + r.W + 8 && my >= r.Y - 8 && my <= r.Y + r.H + 8;
            });
            if (!hole) shapes::DrawRect(dst, dim, x0, y0, x1 - x0, y1 - y0);
        }
    }
}

// p is the pulse from 0 to 1, e the eased entrance and g the room from nearestNeighborGap. The
// frame closes in from 10 outside the rectangle to 2 as e reaches 1.
void Spotlight::drawHighlightRect(drovik::Image* dst, const SpotlightRect& R, double p, double e, double g) {
    double o = 1 - e;
    RGBA col = R.BorderColor;
    double r = 8 * o + 2;
    // Stays 1 short of the shared middle line, but never closer than 1 to the control: with g at
    // 10 the starting 10 becomes 9, with g at 0 it becomes 1.
    if (r > g - 1) r = std::max(1.0, g - 1);
    double u = 0.35 + 0.65 * e;
    uint8_t v = alphaInt(spotlightClamp01(u) * (150 + 105 * p));
    bool settled = e >= 0.98;
    if (!R.NoBorderRect) {
        shapes::DrawRectOutline(dst, withA(col, v), R.X - r, R.Y - r, R.W + 2 * r, R.H + 2 * r, 2);
        if (!settled) {
            // A fainter outer frame trails the main one during the entrance and is skipped when
            // the gap leaves it no room outside r.
            double w2 = 7 * o + r;
            if (w2 > g - 1) w2 = std::max(r, g - 1);
            if (w2 > r) {
                shapes::DrawRectOutline(dst, withA(col, alphaInt(spotlightClamp01(o) * 90)), R.X - w2, R.Y - w2,
                                        R.W + 2 * w2, R.H + 2 * w2, 1);
            }
        }
    }
    if (R.NoPulseCircle) return;
    double cx = R.X + R.W / 2, cy = R.Y + R.H / 2;
    double m = std::min(R.W, R.H);
    // Ring radius. For a shorter side of 100 it pulses between 38 and 42 once settled, and starts
    // near 52 when p is 0. drawConnector repeats this formula to end its line on the ring, so
    // change both together.
    double c = (0.38 * o + 1) * (0.38 + 0.04 * p) * m;
    double k = std::max(8.0, (0.18 + 0.08 * p) * c);
    double a = spotlightClamp01(0.4 + 0.6 * e);
    // The soft disc needs the distance-field renderer; without it the rings
    // fall back to polygon outlines and no disc is drawn.
    if (shapes::SDFRenderer* sdf = shapes::SDF()) {
        sdf->DrawSDFGlowCircle(dst, cx, cy, c, k, withA(col, alphaInt(a * (4 + 8 * p))),
                               withA(col, alphaInt(a * (42 + 32 * p))));
    }
    shapes::DrawSDFCircleOutlined(dst, withA(col, v), cx, cy, c, 2);
    if (!settled) {
        shapes::DrawSDFCircleOutlined(dst, withA(col, alphaInt(spotlightClamp01(o) * 85)), cx, cy,
                                      (1.12 + 0.24 * o) * c, 1.25);
    }
    uint8_t z = alphaInt(a * (78 + 42 * p));
    shapes::DrawSDFCircleOutlined(dst, withA(col, z), cx, cy, 0.72 * c, 1.25);
    shapes::DrawSDFCircleOutlined(dst, withA(col, alphaInt(spotlightClamp01(u) * (28 + 18 * p))), cx, cy,
                                  c + 0.58 * k, 1);
    // Ticks.
    double L = m / 2 + g;
    double tm = std::max(8.0, 0.18 * c);
    double s = c + 2 * p + 5;
    // Ticks must end within L, half the shorter side plus the gap, or they would run into a
    // neighbour. With m 100, g 0 and p 0 when settled, s is 43 and the 8 long tick is cut to 7;
    // below 4 none are drawn.
    if (s >= L - 2) return;
    if (L < s + tm) {
        tm = L - s;
        if (tm < 4) return;
    }
    RGBA tc = withA(col, z);
    shapes::DrawLine(dst, tc, cx - s - tm, cy, cx - s, cy, 1.5);
    shapes::DrawLine(dst, tc, cx + s, cy, cx + s + tm, cy, 1.5);
    shapes::DrawLine(dst, tc, cx, cy - s - tm, cx, cy - s, 1.5);
    shapes::DrawLine(dst, tc, cx, cy + s, cx, cy + s + tm, 1.5);
}

void Spotlight::drawHighlights(drovik::Image* dst) {
    double p = 0.5 + 0.5 * std::sin(4 * Time);
    double e = spotlightEaseOutCubic(enterProgress());
    for (size_t i = 0; i < Rects.size(); i++) drawHighlightRect(dst, Rects[i], p, e, nearestNeighborGap(i));
}

// Candidates are listed by preference, and the first clear one wins. NoDim uses its own list,
// which starts lower, at 90 instead of 30. With native bounds set, the screen size is ignored.
std::pair<double, double> Spotlight::bestPosition(double pw, double ph, double sw, double sh) const {
    if (nativeUnit > 0) return nativePanelPosition(pw, ph);
    double cx = sw / 2 - pw / 2;
    std::pair<double, double> cand[5];
    if (!NoDim) {
        cand[0] = {cx, 30}, cand[1] = {cx, 0.35 * sh}, cand[2] = {cx, sh - ph - 20}, cand[3] = {20, 30},
        cand[4] = {sw - pw - 20, 30};
    } else {
        cand[0] = {cx, 90}, cand[1] = {cx, sh - ph - 20}, cand[2] = {20, sh - ph - 20}, cand[3] = {cx, 0.35 * sh},
        cand[4] = {cx, sh / 2 - ph / 2};
    }
    for (const auto& c : cand) {
        if (!overlapsAnyRect(c.first, c.second, pw, ph, Rects, AvoidRects)) return c;
    }
    // Every place overlaps: the first one would cover the very control or bar
    // the card explains. A place that meets only a bar or panel to keep clear
    // moves just past it, below or above, where that leaves it clear of everything.
    for (const auto& c : cand) {
        if (overlapsAnyRect(c.first, c.second, pw, ph, Rects, {})) continue;
        for (const auto& R : AvoidRects) {
            if (!overlapsAnyRect(c.first, c.second, pw, ph, std::span(&R, 1), {})) continue;
            // Below is tried before above. Both land exactly 20 from R, which the strict test
            // accepts.
            for (const double y : {R.Y + R.H + 20, R.Y - 20 - ph}) {
                if (y < 0 || y + ph > sh) continue;
                if (!overlapsAnyRect(c.first, y, pw, ph, Rects, AvoidRects)) return {c.first, y};
            }
        }
    }
    // Every place covers something: the one that covers least of what it
    // points at, then least of what it must keep clear (the first on a tie),
    // so the card never hides a highlighted control to spare a bar.
    auto covered = [&](const std::pair<double, double>& c, std::span<const SpotlightRect> rs) {
        double area = 0;
        for (const auto& R : rs) area += overlapArea(c.first, c.second, pw, ph, R, 20);
        return area;
    };
    const std::pair<double, double>* best = &cand[0];
    double bestRects = covered(cand[0], Rects), bestAvoid = covered(cand[0], AvoidRects);
    for (const auto& c : cand) {
        const double r = covered(c, Rects), a = covered(c, AvoidRects);
        if (r < bestRects || (r == bestRects && a < bestAvoid)) best = &c, bestRects = r, bestAvoid = a;
    }
    return *best;
}

// Scores candidates by their covered area, counting highlights and AvoidRects alike. The first
// with no overlap ends the search; otherwise the lowest score wins, the earlier one on a tie. Each
// is clamped into the bounds before scoring, so the score belongs to the place really used.
std::pair<double, double> Spotlight::nativePanelPosition(double pw, double ph) const {
    double u = nativeUnit;
    const SpotlightRect& B = nativeBounds;
    double m = 8 * u;
    double l = B.X + m, r = B.X + B.W - m - pw, t = B.Y + m, b = B.Y + B.H - m - ph;
    double c = B.X + (B.W - pw) / 2, v = B.Y + (B.H - ph) / 2;
    double best = std::numeric_limits<double>::infinity();
    std::pair<double, double> bestPos{clampLH(c, l, r), clampLH(t, t, b)};
    bool done = false;
    auto consider = [&](double x, double y) {
        if (done) return;
        x = clampLH(x, l, r), y = clampLH(y, t, b);
        double score = 0;
        for (const auto& R : Rects) score += overlapArea(x, y, pw, ph, R, 10 * u);
        for (const auto& R : AvoidRects) score += overlapArea(x, y, pw, ph, R, 10 * u);
        if (score < best) best = score, bestPos = {x, y};
        if (score == 0) done = true;
    };
    consider(c, NoDim ? t + 54 * u : t);
    consider(c, b);
    consider(l, v);
    consider(r, v);
    consider(c, v);
    consider(l, t);
    consider(r, t);
    consider(l, b);
    consider(r, b);
    if (NoDim) {
        consider(r, t + 54 * u);
        consider(l, t + 54 * u);
    }
    double gap = 10 * u;
    // After the fixed places, try the four sides of each highlight, at the same distance the score
    // uses as its margin.
    for (const auto& R : Rects) {
        double ax = R.X + (R.W - pw) / 2, ay = R.Y + (R.H - ph) / 2;
        consider(ax, R.Y - gap - ph);
        consider(ax, R.Y + R.H + gap);
        consider(R.X - gap - pw, ay);
        consider(R.X + R.W + gap, ay);
    }
    return bestPos;
}

// Wraps the text first, since the panel height and so its position depend on it. In native mode
// with unit 1, bounds 300 wide and no portrait, the text gets 260 and the panel 284, leaving 8 on
// each side.
void Spotlight::computePanelLayout(double sw, double sh) {
    double u = nativeUnit;
    bool native = u > 0;
    double pad = native ? 12 * u : 16, size = native ? 15 * u : 20;
    double portrait = DrawPortraitFunc && PortraitW > 0 ? PortraitW + pad : 0;
    double tw = 500;
    if (native) tw = std::max(1.0, std::min(400 * u, nativeBounds.W - 16 * u - portrait - 2 * pad));
    double th = getWrappedTextLayout(Text, tw, size).totalHeight;
    // Too tall for the bounds: give up the width cap and wrap again, as wider lines need less
    // height. If it still does not fit, the clamp below pins the panel to the top margin.
    if (native && 2 * pad + th > nativeBounds.H - 16 * u) {
        tw = std::max(1.0, nativeBounds.W - 16 * u - portrait - 2 * pad);
        th = getWrappedTextLayout(Text, tw, size).totalHeight;
    }
    double ph = std::max(PortraitH + 2 * pad, th + 2 * pad);
    double pw = portrait + tw + 2 * pad;
    auto [x, y] = bestPosition(pw, ph, sw, sh);
    double q = enterProgress();
    // The panel rises into place from 10 below, with 1.25 left at half the entrance. The native
    // clamp comes afterwards so that this offset cannot push it out of the bounds.
    y += 10 * (1 - q) * (1 - q) * (1 - q);
    if (native) {
        const auto& B = nativeBounds;
        x = std::max(B.X + 8 * u, std::min(x, B.X + B.W - 8 * u - pw));
        y = std::max(B.Y + 8 * u, std::min(y, B.Y + B.H - 8 * u - ph));
    }
    panelX = x, panelY = y, panelW = pw, panelH = ph;
    panelTextPad = pad, panelTextW = tw, panelTextSize = size, panelTextH = th, panelPortraitSection = portrait;
    panelReady = true;
}

void Spotlight::renderPanel(drovik::Image* dst) {
    RGBA k = PanelColor.A == 0 ? cyan : PanelColor;
    DrawNeonPanel(dst, panelX, panelY, panelW, panelH, k, Time);
    if (DrawPortraitFunc && PortraitW > 0) DrawPortraitFunc(dst, panelX + panelTextPad, panelY + panelTextPad);
    DrawUITextWrapped(dst, Text, k, panelX + panelTextPad + panelPortraitSection, panelY + (panelH - panelTextH) / 2,
                      panelTextW, panelTextSize);
}

// Skips large areas, where a pointer would say little: 300 by 300 still counts, 400 by 50 does
// not. Squared distances between centres are enough for comparing. The result points into Rects
// and is null if none qualifies.
const SpotlightRect* Spotlight::connectorTarget() const {
    const SpotlightRect* best = nullptr;
    double bestD = 0;
    double pcx = panelX + panelW / 2, pcy = panelY + panelH / 2;
    for (const auto& r : Rects) {
        if (r.W * r.H > 90000 || std::max(r.W, r.H) > 380) continue;
        double dx = r.X + r.W / 2 - pcx, dy = r.Y + r.H / 2 - pcy;
        double d = dx * dx + dy * dy;
        if (!best || d < bestD) best = &r, bestD = d;
    }
    return best;
}

void Spotlight::drawConnector(drovik::Image* dst) {
    if (!panelReady || Rects.empty()) return;
    const SpotlightRect* T = connectorTarget();
    if (!T) return;
    double e = spotlightEaseOutCubic(enterProgress());
    if (e <= 0) return;
    double p = 0.5 + 0.5 * std::sin(4 * Time);
    RGBA col = PanelColor.A == 0 ? cyan : PanelColor;
    double cx = T->X + T->W / 2, cy = T->Y + T->H / 2;
    auto [px, py] = ClosestPointOnRect(cx, cy, panelX, panelY, panelW, panelH);
    double tx, ty;
    // With only a pulse circle shown, the line ends on the ring instead of on an invisible edge.
    // The floor of 1 on len avoids dividing by zero when the panel point meets the centre.
    if (T->NoBorderRect && !T->NoPulseCircle) {
        double ring = ((1 - e) * 0.38 + 1) * (0.38 + 0.04 * p) * std::min(T->W, T->H);
        double dx = px - cx, dy = py - cy;
        double len = std::max(1.0, std::sqrt(dx * dx + dy * dy));
        tx = cx + dx / len * ring, ty = cy + dy / len * ring;
    } else {
        std::tie(tx, ty) = ClosestPointOnRect(panelX + panelW / 2, panelY + panelH / 2, T->X, T->Y, T->W, T->H);
    }
    // The line grows from the panel towards the target with e; the ring at its end fades in only
    // over the last stretch, reaching half strength at e 0.96.
    double ex = px + (tx - px) * e, ey = py + (ty - py) * e;
    shapes::DrawLine(dst, withA(col, alphaInt(spotlightClamp01(e) * 40)), px, py, ex, ey, 3);
    uint8_t n = alphaInt(spotlightClamp01(e) * 110);
    shapes::DrawLine(dst, withA(col, n), px, py, ex, ey, 1.25);
    shapes::DrawFilledPolygon(dst, withA(col, n), px, py, 2.5, 64, 0);
    shapes::DrawFilledPolygon(dst, withA(col, n), ex, ey, 2.5, 64, 0);
    if (e > 0.92) {
        shapes::DrawPolygonOutline(dst, withA(col, alphaInt(spotlightClamp01((e - 0.92) / 0.08) * 70)), tx, ty, 6, 64,
                                   0, 1);
    }
}

// Layout is redone on every call, so the entrance slide and late changes to AvoidRects show. It
// must precede the panel and the connector, which read its fields.
void Spotlight::Draw(drovik::Image* dst, double sw, double sh) {
    if (!dst || !Active || (Rects.empty() && Text.empty())) return;
    DrawDimBackground(dst, sw, sh);
    drawHighlights(dst);
    if (!Text.empty()) {
        computePanelLayout(sw, sh);
        renderPanel(dst);
        drawConnector(dst);
    }
}

void Spotlight::DrawDimOnly(drovik::Image* dst, double sw, double sh) {
    if (!dst || !Active || (Rects.empty() && Text.empty())) return;
    DrawDimBackground(dst, sw, sh);
    drawHighlights(dst);
    if (!Text.empty()) {
        computePanelLayout(sw, sh);
        drawConnector(dst);
    }
}

// Reuses the layout left by DrawDimOnly, so the panel meets the connector already drawn, and
// computes one only if none is ready.
void Spotlight::DrawPanelOnly(drovik::Image* dst, double sw, double sh) {
    if (!dst || !Active || Text.empty()) return;
    if (!panelReady) computePanelLayout(sw, sh);
    renderPanel(dst);
}

void Spotlight::DrawBordersOnly(drovik::Image* dst) {
    if (!dst || !Active || Rects.empty()) return;
    drawHighlights(dst);
}

}  // namespace hw::ui
