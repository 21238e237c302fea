/*
 * Turns screen facts into the rectangles of the versus screen, in plain functions that keep no
 * state between calls. versusPresentationMetricsFor condenses the facts into metrics, and
 * NewVersusPresentationLayoutWithMetrics repairs those, sets the label height, runs the builder of
 * the requested mode and passes its result through VersusPresentationLayout::valid. The
 * picture-in-picture, card and split builders first ask where the director's panel lies and stay
 * above it. A finished layout then answers input: which points reach the local arena, and where
 * the hide button, drag handle and view button are. Whatever finds no room comes back empty or
 * with Ok false, so callers test before use.
 */
#include "internal/versus/present/layout.hpp"

#include <algorithm>
#include <cmath>

namespace hw::versus::present {

namespace {

using arena::ArenaViewportTransform;

// The pane frame reaches this far beyond its label and viewport.
constexpr double frameMargin = 5;

bool finite(double v) { return std::isfinite(v); }

double right(ArenaViewportRect r) { return r.X + r.W; }
double bottom(ArenaViewportRect r) { return r.Y + r.H; }

// The right and bottom edges are sums and may overshoot by rounding, so they get 0.001 of slack;
// the left and top edges get none.
bool onScreen(ArenaViewportRect r, double w, double h) {
    return r.X >= 0 && r.Y >= 0 && right(r) <= w + 0.001 && bottom(r) <= h + 0.001;
}

// 3.5 % of the shorter side: 800 x 300 gives 10.5, and from about 343 up it stays at 12.
double marginC(ArenaViewportRect a) { return clampVersusLayout(0.035 * std::min(a.W, a.H), 6, 12); }

// The metrics every builder works on: rectangles inside the screen, a usable aspect and touch size.
versusPresentationMetrics normalise(versusPresentationMetrics m) {
    const ArenaViewportRect screen{0, 0, m.ScreenW, m.ScreenH};
    // SafeBounds is settled first because ContentBounds is tested against it on the next step.
    if (!rectInsideVersusScreen(m.SafeBounds, m.ScreenW, m.ScreenH)) m.SafeBounds = screen;
    if (!m.ContentBounds.valid() || !rectInsideRect(m.ContentBounds, m.SafeBounds)) m.ContentBounds = m.SafeBounds;
    // The division needs a non-zero ScreenH; the entry point has already turned away screens under
    // 320 x 240.
    if (!finite(m.Aspect) || m.Aspect <= 0) m.Aspect = m.ScreenW / m.ScreenH;
    if (!finite(m.TouchTarget) || m.TouchTarget <= 0) m.TouchTarget = 42;
    return m;
}

// Never shrinks and never more than doubles: 0.8 gives 1, 2.5 gives 2, and NaN or infinity gives
// 1.
double growth(double v) { return finite(v) ? std::clamp(v, 1.0, 2.0) : 1; }

// How far the local label and the director's panel grow with their texts: 1 at
// 100 % in a window large enough for every face.
double textGrowth(const versusPresentationMetrics& m) { return growth(m.TextScale); }

ArenaViewportRect localLabel(const versusPresentationMetrics& m, double c, double labelH) {
    const ArenaViewportRect s = m.SafeBounds;
    // Its lines grow from what they read at 100 %, the readable floor's lift with them.
    // (Up to the two and two-thirds its 8.5 reaches at 150 % in a small window.)
    const double k = std::max(textGrowth(m), finite(m.LabelScale) ? std::clamp(m.LabelScale, 1.0, 2.75) : 1);
    // The width stops at the safe bounds less both margins while the height grows freely: at k 1.5
    // a label 56 high becomes 84 high and at most 540 wide.
    return {s.X + c, s.Y + c, std::min(360.0 * k, s.W - 2 * c), labelH * k};
}

// The label's line keeps 8 in from its left and 12 short of the hide button
// (its surface's inset counted in).
constexpr double pipLabelPadding = 24;

// Lays the local arena over the whole screen and floats the opponent's window on it. The window is
// sized by width, then by the height left, then placed by its anchor. An empty result marks no
// room; valid() turns it down because both its panes carry arena 0.
VersusPresentationLayout newVersusPIPLayout(const versusPresentationMetrics& m, ArenaID local, ArenaID opp,
                                            double labelH) {
    const ArenaViewportRect a = versusPIPAvailableBounds(m);
    if (!a.valid()) return {};
    const double c = marginC(a);
    const double d = clampVersusLayout(0.08 * labelH, 3, 6);
    const double frac = m.Class == versusClassTablet ? 0.31 : m.Class == versusClassPhone ? 0.34 : 0.28;
    const double touch = m.TouchTarget;
    // lo is capped by hi so that the clamp below gets ordered bounds. For bounds 1600 wide and a
    // touch size of 42, hi is 704, lo is 352 and the desktop share gives 448.
    const double hi = std::min(0.44 * a.W, std::max(1.0, a.W - 2 * c));
    const double lo = std::min(hi, std::max(3.5 * touch, 0.22 * a.W));
    double w = clampVersusLayout(frac * a.W, lo, hi);
    // What is left for the viewport once the label, the gap under it and both margins are taken
    // off.
    const double room = a.H - labelH - d - 2 * c;
    if (room <= 1) return {};
    double h = w / m.Aspect;
    // When height is the limit the width follows from the aspect, and may then fall below lo.
    if (h > room) h = room, w = m.Aspect * room;
    // Where a small window's floor makes the label's line wider than the
    // frame leaves it beside the hide button, the frame widens for it (the
    // arena letterboxed inside); the same at every UI scale.
    if (finite(m.PIPLineW) && m.PIPLineW > 0)
        w = std::max(w, std::min(hi, std::ceil(m.PIPLineW) + 1 + pipLabelPadding + std::max(touch, labelH)));
    // The window keeps its 100 % size above 100 %, its lines growing inside
    // its label as far as they fit: grown wider or deeper, it would hide more
    // of the player's own arena and its routes.
    const ArenaViewportRect area = insetVersusRect(a, std::max(0.0, c - frameMargin));
    // Travel is the slack left once the outer frame, margin included, stands in the area; 0 pins
    // the window to the area's left or top edge.
    const double travelX = std::max(0.0, area.W - (w + 2 * frameMargin));
    const double travelY = std::max(0.0, area.H - (d + labelH + h + 2 * frameMargin));
    // Without a usable stored anchor the window goes to the top right. Anchors are fractions of
    // the travel, so a stored one still fits after the screen or the window changes size.
    double ax = 1, ay = 0;
    if (m.PIPAnchorSet && finite(m.PIPAnchor[0]) && finite(m.PIPAnchor[1]))
        ax = std::clamp(m.PIPAnchor[0], 0.0, 1.0), ay = std::clamp(m.PIPAnchor[1], 0.0, 1.0);
    const ArenaViewportRect ll = localLabel(m, c, labelH);
    if (ll.W <= 0) return {};
    VersusPresentationLayout l;
    l.Mode = versusViewModePIP;
    l.Local = {local, {0, 0, m.ScreenW, m.ScreenH}, ll, true, true};
    // The area holds the outer frame, while x and y place the label, hence the added frameMargin.
    // With bounds from 300 to 1900, c 12 and w 448, area.X is 307 and travelX 1128, so anchor 1
    // gives x 1440 and a right edge at 1888, 12 short of the bounds.
    const double x = area.X + frameMargin + ax * travelX, y = area.Y + frameMargin + ay * travelY;
    l.Opponent = {opp, {x, y + labelH + d, w, h}, {x, y, w, labelH}, true, false};
    l.PictureInPicture = true;
    l.SafeBounds = m.SafeBounds;
    l.MinTouchTarget = touch;
    return l;
}

// Shows only the local arena, full screen, with a status card for the opponent at the top right of
// the bounds above the director's panel.
VersusPresentationLayout newVersusLocalLayout(const versusPresentationMetrics& m, ArenaID local, ArenaID opp,
                                              double labelH) {
    const ArenaViewportRect a = versusPIPAvailableBounds(m);
    if (!a.valid()) return {};
    const double c = marginC(a);
    const double touch = m.TouchTarget;
    // The card grows with its lines, as far as the room allows.
    const double u = versusScaleGrowth(m);
    const double cardH = std::min(a.H - 2 * c, std::max(touch + 14, labelH) * u);
    const double widest = std::min(360.0 * u, a.W - 2 * c);
    // The lower limit is itself capped by widest, so a narrow window yields a card of the widest
    // size that fits rather than one that sticks out.
    const double cardW = clampVersusLayout(0.22 * a.W * u, std::min(3.25 * touch, widest), widest);
    // Written as negated comparisons so that NaN is turned away along with zero and negative
    // sizes.
    if (!(cardH > 0) || !(cardW > 0)) return {};
    VersusPresentationLayout l;
    l.Mode = versusViewModeCard;
    l.Local = {local, {0, 0, m.ScreenW, m.ScreenH}, localLabel(m, c, labelH), true, true};
    // The opponent's pane keeps only its id and stays invisible; valid() still requires two
    // different arenas in every mode.
    l.Opponent.Arena = opp;
    l.OpponentStatusCard = {a.X + a.W - c - cardW, a.Y + c, cardW, cardH};
    l.SafeBounds = m.SafeBounds;
    l.MinTouchTarget = touch;
    return l;
}

// Gives the opponent the whole screen. The local pane gets its id and nothing else, so it stays
// invisible and MapLocalWorldInput refuses every point. Like splitLayout, it relies on the caller
// to set Mode, SafeBounds and MinTouchTarget.
void peekLayout(VersusPresentationLayout& l, const versusPresentationMetrics& m, ArenaID local, ArenaID opp,
                double labelH) {
    const ArenaViewportRect s = m.SafeBounds;
    const double i = std::min(6.0, 0.02 * std::min(s.W, s.H));
    l.Local.Arena = local;
    l.Opponent = {opp, {0, 0, m.ScreenW, m.ScreenH}, {s.X + i, s.Y + i, s.W - 2 * i, labelH * versusScaleGrowth(m)},
                  true, false};
}

// Sets two equal panes side by side, each label above its viewport, and ends both above the
// director's panel when there is one.
void splitLayout(VersusPresentationLayout& l, const versusPresentationMetrics& m, ArenaID local, ArenaID opp,
                 double labelH) {
    const ArenaViewportRect s = m.SafeBounds;
    const double mg = clampVersusLayout(0.02 * s.W, 6, 12);
    const double g = std::min(12.0, 0.02 * s.W);
    double bot = bottom(s) - mg;
    // The outer frame reaches 5 below the viewport, so 17 here leaves 12 between frame and panel,
    // the same gap versusPIPAvailableBounds keeps.
    if (auto hud = newVersusDirectorHUDLayout(m); hud.Ok) bot = std::min(bot, hud.Value.Panel.Y - 17);
    // Both panes, the gap and the two margins add up to the safe width: 1920 gives (1920 - 24 -
    // 12) / 2 = 942 each.
    const double p = 0.5 * (s.W - 2 * mg - g);
    // The labels deepen for their grown lines; the viewports start under them.
    const double lh = labelH * versusScaleGrowth(m);
    // The labels start 5 below the safe top because the outer frame reaches that far above them
    // and valid() wants it inside SafeBounds.
    const double t = s.Y + 5 + lh + mg;
    l.Local = {local, {s.X + mg, t, p, bot - t}, {s.X + mg, s.Y + 5, p, lh}, true, true};
    const double x = s.X + mg + p + g;
    l.Opponent = {opp, {x, t, p, bot - t}, {x, s.Y + 5, p, lh}, true, false};
}

bool paneOnScreen(const VersusArenaPane& p, double w, double h) {
    return arena::ValidArenaID(p.Arena) && p.Viewport.valid() && p.Label.valid() && onScreen(p.Viewport, w, h) &&
           onScreen(p.Label, w, h);
}

ArenaViewportRect boundingRect(ArenaViewportRect a, ArenaViewportRect b) {
    const double x = std::min(a.X, b.X), y = std::min(a.Y, b.Y);
    return {x, y, std::max(right(a), right(b)) - x, std::max(bottom(a), bottom(b)) - y};
}

}  // namespace

// Unlike std::clamp this is defined for lo above hi: the lower limit is tested first, so 5 between
// 10 and 3 gives 10. NaN passes through unchanged.
double clampVersusLayout(double v, double lo, double hi) {
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}

bool rectInsideVersusScreen(ArenaViewportRect r, double w, double h) { return r.valid() && onScreen(r, w, h); }

// Both rectangles must be valid, and the slack for rounding applies to the right and bottom edges
// only.
bool rectInsideRect(ArenaViewportRect in, ArenaViewportRect out) {
    return in.valid() && out.valid() && in.X >= out.X && in.Y >= out.Y && right(out) + 0.001 >= right(in) &&
           bottom(out) + 0.001 >= bottom(in);
}

// All four edges count as inside, so a point on an edge shared by two rectangles hits both;
// callers decide by the order in which they ask.
bool Contains(ArenaViewportRect r, double px, double py) {
    return r.valid() && r.X <= px && px <= right(r) && r.Y <= py && py <= bottom(r);
}

// Strict comparisons: rectangles that merely touch do not intersect.
bool Intersects(ArenaViewportRect a, ArenaViewportRect b) {
    return a.valid() && b.valid() && a.X < right(b) && b.X < right(a) && a.Y < bottom(b) && b.Y < bottom(a);
}

// Maps the arena's world bounds to the screen by scale and offset; ScreenToWorld is the inverse.
ArenaViewportRect ContentRect(const ArenaViewportTransform& t) {
    if (!(t.Scale > 0) || !t.Viewport.valid() || !t.Bounds.valid()) return {};
    return {t.Bounds.X * t.Scale + t.OffsetX, t.Bounds.Y * t.Scale + t.OffsetY, t.Bounds.Width * t.Scale,
            t.Bounds.Height * t.Scale};
}

bool ContainsArenaScreenPoint(const ArenaViewportTransform& t, double px, double py) {
    return Contains(ContentRect(t), px, py);
}

// With a scale of 2 and an OffsetX of 100, screen x 140 becomes world x 20. Ok is set for any
// input, so range checks are left to the caller.
worldPoint ScreenToWorld(const ArenaViewportTransform& t, double px, double py) {
    if (!(t.Scale > 0)) return {true, 0, 0};
    return {true, (px - t.OffsetX) / t.Scale, (py - t.OffsetY) / t.Scale};
}

// The box around viewport and label, or whichever one is valid when the other is not.
ArenaViewportRect VersusArenaPane::frameRect() const {
    if (!Viewport.valid()) return Label;
    if (!Label.valid()) return Viewport;
    return boundingRect(Viewport, Label);
}

// The frame as drawn, 5 larger on each side. The window's travel and the hit test both count this
// margin.
ArenaViewportRect VersusArenaPane::visualFrameRect() const {
    const ArenaViewportRect f = frameRect();
    if (!f.valid()) return {};
    return {f.X - frameMargin, f.Y - frameMargin, f.W + 2 * frameMargin, f.H + 2 * frameMargin};
}

bool VersusArenaPane::frameContains(double x, double y) const { return Visible && Contains(visualFrameRect(), x, y); }

// SafeBounds is the screen less its insets; ContentBounds is the part of it left beside the game
// area's neighbours and above the footer. PIPAnchor is not filled in here, so the window stands at
// the top right unless the caller sets one.
versusPresentationMetrics versusPresentationMetricsFor(const versusScreenFacts& f) {
    versusPresentationMetrics m;
    m.ScreenW = f.ScreenW;
    m.ScreenH = f.ScreenH;
    m.Class = f.Class;
    m.SafeBounds = {f.InsetLeft, f.InsetTop, std::max(0.0, f.ScreenW - f.InsetLeft - f.InsetRight),
                    std::max(0.0, f.ScreenH - f.InsetTop - f.InsetBottom)};
    // Insets that use up the whole screen are ignored instead of leaving nothing to lay out in.
    if (!m.SafeBounds.valid()) m.SafeBounds = {0, 0, f.ScreenW, f.ScreenH};
    const ArenaViewportRect s = m.SafeBounds, g = f.GameArea;
    double footer = f.BottomBar;
    // On a tablet the footer is counted at least as deep as a touch target, even when the bar
    // itself is shallower.
    if (f.Class == versusClassTablet) footer = std::max(footer, f.TouchTarget);
    const double l = std::max(s.X, g.X), t = std::max(s.Y, g.Y), r = std::min(right(s), right(g));
    // The bottom comes from the footer and not from the game area: with the default facts it is
    // 1080 - 72 = 1008, though the game area runs to 1060.
    double b = std::min(bottom(s), f.ScreenH - f.InsetBottom - footer);
    // Phones must supply PhoneActionBarTop: left at 0 it puts the bottom at -8 or higher up, and
    // the content rectangle gets no height.
    if (f.Class == versusClassPhone) b = std::min(b, f.PhoneActionBarTop - 8);
    const ArenaViewportRect content{l, t, r - l, b - t};
    m.ContentBounds = content.valid() ? content : m.SafeBounds;
    // An engine size that is still zero falls back to the screen's own aspect.
    m.Aspect = f.EngineW > 0 && f.EngineH > 0 ? f.EngineW / f.EngineH : f.ScreenW / f.ScreenH;
    m.TouchTarget = f.TouchTarget;
    m.TextScale = f.TextScale;
    m.UIScale = f.UIScale;
    m.LabelScale = f.LabelScale;
    m.PIPLineW = f.PIPLineW;
    m.Lines = f.Lines;
    return m;
}

// The entry point for all four modes. Ok is false for an unusable screen, a bad arena id, an
// unknown mode or a layout that breaks its mode's rules, and Value is then an empty layout.
maybe<VersusPresentationLayout> NewVersusPresentationLayoutWithMetrics(const versusPresentationMetrics& in,
                                                                       uint8_t mode, ArenaID local) {
    if (!finite(in.ScreenW) || !finite(in.ScreenH) || in.ScreenW < 320 || in.ScreenH < 240 ||
        !arena::ValidArenaID(local))
        return {};
    versusPresentationMetrics m = normalise(in);
    // At most a third of the safe height, so in very low windows the touch size gives way; 42 is
    // kept from a height of 126 up.
    const double touch = std::min(m.TouchTarget, m.SafeBounds.H / 3);
    m.TouchTarget = touch;
    // Never lower than the touch size, which valid() demands of a visible opponent's label. A
    // height of 1080 gives 56.16.
    const double labelH = clampVersusLayout(0.052 * m.ScreenH, touch, std::max(touch, 68.0));
    // The arenas are treated as the pair 0 and 1, so the opponent is whichever one local is not.
    const ArenaID opp = ArenaID(1 - local);
    VersusPresentationLayout l;
    switch (mode) {
        case versusViewModePIP: l = newVersusPIPLayout(m, local, opp, labelH); break;
        case versusViewModeCard: l = newVersusLocalLayout(m, local, opp, labelH); break;
        case versusViewModePeek:
        case versusViewModeSplit:
            l.Mode = mode;
            l.SafeBounds = m.SafeBounds;
            l.MinTouchTarget = touch;
            if (mode == versusViewModePeek) peekLayout(l, m, local, opp, labelH);
            else splitLayout(l, m, local, opp, labelH);
            break;
        default: return {};
    }
    // The builders do not report failure themselves; their empty or oversized results are caught
    // here.
    if (!l.valid(m.ScreenW, m.ScreenH)) return {};
    return {l, true};
}

namespace {

// A line's box holds it with 2 to spare at either edge, else its face shrinks.
double directorLine(double h) { return finite(h) && h > 0 ? h + 4 : 0; }

// The depth a row needs for its lines as drawn; the signal box's inset face
// stands 2 inside the row at either edge.
double directorRowNeed(const versusLineHeights& l) {
    // Dividing a line's box by its share gives the row that makes the share big enough: an S13 of
    // 20 needs 24, and 24 / 0.32 is a row of 75. The neediest line decides. Unknown heights of 0
    // ask for 4 at most, so the 100 % depth holds.
    return std::max({directorLine(l.S13) / directorTitleShare, directorLine(l.S10) / directorStateShare,
                     directorLine(l.S9) / directorCostShare, directorLine(l.S12) / directorSignalShare + 4,
                     directorLine(l.S9) / directorTierShare + 4});
}

}  // namespace

// Centres the panel at the foot of the content bounds, with a status strip above a row of one
// signal box and two buttons. Ok false means it does not fit, and the other layouts then use the
// full height.
maybe<versusDirectorHUDLayout> newVersusDirectorHUDLayout(const versusPresentationMetrics& m) {
    // Checked again here because this is also called with metrics that have not been through
    // normalise.
    const ArenaViewportRect bounds =
        m.ContentBounds.valid() && rectInsideRect(m.ContentBounds, m.SafeBounds) ? m.ContentBounds : m.SafeBounds;
    const double t = m.TouchTarget;
    if (!bounds.valid() || !finite(t) || t <= 0) return {};
    const double mg = clampVersusLayout(0.16 * t, 6, 12);
    if (!(bounds.W - 2 * mg > 0) || !(bounds.H - 2 * mg > 0)) return {};
    // Above 100 % the panel widens with its texts, as far as the room allows.
    // (Up to the two and a quarter a small window's floor at 150 % asks.)
    const double k = finite(m.TextScale) ? std::clamp(m.TextScale, 1.0, 2.25) : 1;
    const double pw = std::min(660.0 * k, bounds.W - 2 * mg);
    // It deepens only as far as its lines need, each whole in its share of
    // its row: any deeper, it covers more of the arena's lower route.
    const double u = clampVersusLayout(0.12 * t, 5, 9);
    const double ph100 = clampVersusLayout(t + 48, 96, 116);
    const versusLineHeights& lines = m.Lines;
    // The strip holds its S10 line plus the 2 that StatusLine leaves free at the top.
    const double v = std::max(clampVersusLayout(0.23 * ph100, 22, 28), directorLine(lines.S10) + 2);
    // For a touch size of 42 the 100 % depth is 96. If S13 is 20 and the other heights are
    // unknown, the need is 22.08 + 10.08 + 75 = 107.16, and the panel deepens to that if the
    // bounds allow.
    const double ph = std::min(bounds.H - 2 * mg, std::max(ph100, v + 2 * u + directorRowNeed(lines)));
    // Below these sizes the row could not hold its touch targets, so there is no panel rather than
    // a cramped one.
    if (pw < 5.5 * t || ph < t + 26) return {};
    const double g = clampVersusLayout(0.75 * u, 4, 7);
    const double px = bounds.X + (bounds.W - pw) / 2, py = bottom(bounds) - ph - mg;
    const double rowY = py + v + u, rowH = py + ph - u - rowY, inner = pw - 2 * u;
    // The signal box holds its tier line grown by the UI scale from what it
    // reads at 100 %: at least its share of the panel at 100 % times the scale.
    const double k100 = growth(m.LabelScale / growth(m.UIScale));
    // The inner width the panel would have with the UI scale at 1, which is the base the signal
    // box grows from.
    const double inner100 = std::min(660.0 * k100, bounds.W - 2 * mg) - 2 * u;
    // The second term matters where the room stops the panel from widening. In bounds 800 wide,
    // with a touch size of 42 and all three scales at 1.5, 0.24 of the inner width is about 186,
    // while the 100 % share times 1.5 is about 234.
    const double share = std::max(0.24 * inner, 0.24 * inner100 * growth(m.UIScale));
    // Capped at 31 % of the inner width so that the two buttons keep the larger part.
    const double sw = clampVersusLayout(share, std::min(1.55 * t, 0.31 * inner), 0.31 * inner);
    if (rowH < t) return {};
    // The buttons split what the signal box and the two gaps leave. A 660 wide panel at touch size
    // 42 has 649.92 inside, 155.98 for the box and about 243 for each button.
    const double bw = 0.5 * (inner - sw - 2 * g);
    if (bw < t) return {};
    versusDirectorHUDLayout h;
    h.Panel = {px, py, pw, ph};
    h.StatusLine = {px + u, py + 2, inner, v - 2};
    h.SignalBox = {px + u, rowY, sw, rowH};
    h.RushButton = {px + u + sw + g, rowY, bw, rowH};
    h.FermataButton = {h.RushButton.X + bw + g, rowY, bw, rowH};
    if (!rectInsideRect(h.Panel, bounds) || !rectInsideRect(h.SignalBox, h.Panel) ||
        !rectInsideRect(h.RushButton, h.Panel) || !rectInsideRect(h.FermataButton, h.Panel))
        return {};
    return {h, true};
}

// The content bounds, cut to end 12 above the director's panel if that panel exists and reaches so
// high. The height is not checked here, so callers test valid() before use.
ArenaViewportRect versusPIPAvailableBounds(const versusPresentationMetrics& m) {
    ArenaViewportRect a = m.ContentBounds;
    if (auto hud = newVersusDirectorHUDLayout(m); hud.Ok && bottom(a) > hud.Value.Panel.Y - 12)
        a.H = hud.Value.Panel.Y - 12 - a.Y;
    return a;
}

// A negative inset counts as 0. The size may turn negative for a large inset; the callers here
// clamp their slack to 0 afterwards.
ArenaViewportRect insetVersusRect(ArenaViewportRect r, double inset) {
    const double i = std::max(0.0, inset);
    return {r.X + i, r.Y + i, r.W - 2 * i, r.H - 2 * i};
}

// The inverse of the placement in newVersusPIPLayout: turns the outer frame's top left corner into
// an anchor. Both must derive the area and the frame size alike, or a dragged window would jump
// when the layout is rebuilt, so frame has to include the margin as visualFrameRect does. With
// area.X 307 and a slack of 1128, x 871 gives 0.5.
std::array<double, 2> versusPIPAnchorForFrame(const versusPresentationMetrics& m, ArenaViewportRect frame, double x,
                                              double y) {
    const ArenaViewportRect a = versusPIPAvailableBounds(m);
    if (!a.valid() || !frame.valid()) return {1, 0};
    const ArenaViewportRect area = insetVersusRect(a, std::max(0.0, marginC(a) - frameMargin));
    const double rx = std::max(0.0, area.W - frame.W), ry = std::max(0.0, area.H - frame.H);
    // No slack means nothing to divide by; every anchor then gives the same place, so 0 will do.
    const double ax = rx == 0 ? 0 : std::clamp((x - area.X) / rx, 0.0, 1.0);
    const double ay = ry == 0 ? 0 : std::clamp((y - area.Y) / ry, 0.0, 1.0);
    return {ax, ay};
}

// Holds the rules each mode keeps: which panes show, which one takes input, and what must lie in
// SafeBounds. Only the local pane may be interactive. A change to a builder has to agree with its
// case here, or the entry point returns no layout.
bool VersusPresentationLayout::valid(double w, double h) const {
    if (Mode > 3 || !arena::ValidArenaID(Local.Arena) || !arena::ValidArenaID(Opponent.Arena) ||
        Local.Arena == Opponent.Arena)
        return false;
    if (!rectInsideVersusScreen(SafeBounds, w, h)) return false;
    const auto inSafe = [&](ArenaViewportRect r) { return rectInsideRect(r, SafeBounds); };
    const bool card = OpponentStatusCard.valid();
    switch (Mode) {
        case versusViewModePIP:
            // The viewports must overlap here, since the window floats on the local arena; split
            // demands the opposite.
            if (!Local.Visible || !Local.Interactive || !Opponent.Visible || Opponent.Interactive || card ||
                !PictureInPicture || !Intersects(Local.Viewport, Opponent.Viewport) || !inSafe(Opponent.Viewport) ||
                !inSafe(Opponent.Label) || !inSafe(Local.Label) || !inSafe(Opponent.visualFrameRect()))
                return false;
            break;
        case versusViewModePeek:
            if (Local.Visible || !Opponent.Visible || Opponent.Interactive || card || PictureInPicture ||
                !inSafe(Opponent.Label))
                return false;
            break;
        case versusViewModeSplit:
            if (!Local.Visible || !Local.Interactive || !Opponent.Visible || Opponent.Interactive || card ||
                PictureInPicture || Intersects(Local.Viewport, Opponent.Viewport) || !inSafe(Local.Viewport) ||
                !inSafe(Opponent.Viewport) || !inSafe(Local.Label) || !inSafe(Opponent.Label) ||
                !inSafe(Local.visualFrameRect()) || !inSafe(Opponent.visualFrameRect()))
                return false;
            break;
        // This is the card mode, as numbers above 3 were refused at the top.
        default:
            if (!Local.Visible || !Local.Interactive || Opponent.Visible || !card || PictureInPicture ||
                !inSafe(OpponentStatusCard) || !inSafe(Local.Label))
                return false;
    }
    if (!(MinTouchTarget > 0)) return false;
    // The opponent's label carries the hide button and the drag handle, so it must be at least a
    // touch target in both directions.
    if (Opponent.Visible &&
        (MinTouchTarget > Opponent.Label.W + 0.001 || MinTouchTarget > Opponent.Label.H + 0.001))
        return false;
    if (card && MinTouchTarget > OpponentStatusCard.H + 0.001) return false;
    // An invisible pane is skipped because its rectangles may be empty, as the local one's are in
    // peek mode.
    for (const VersusArenaPane* p : {&Local, &Opponent})
        if (p->Visible && !paneOnScreen(*p, w, h)) return false;
    return !card || onScreen(OpponentStatusCard, w, h);
}

// Turns a screen point into a world point of the local arena, or Ok false when something else owns
// it. The overlays are asked first because they lie on top of a viewport that can fill the whole
// screen.
worldPoint VersusPresentationLayout::MapLocalWorldInput(double x, double y) const {
    if (!Local.Visible || !Local.Interactive) return {};
    if (Contains(Local.Label, x, y) || Contains(OpponentStatusCard, x, y)) return {};
    // Tests the frame with its 5 of margin, so a press just beside the window does not reach the
    // arena beneath.
    if (PictureInPicture && Opponent.frameContains(x, y)) return {};
    const auto t = arena::NewArenaViewportTransform(Local.Viewport);
    if (!t.Ok || !ContainsArenaScreenPoint(t.Transform, x, y)) return {};
    const worldPoint w = ScreenToWorld(t.Transform, x, y);
    const auto& b = arena::canonicalArenaBounds;
    // The division in ScreenToWorld can round an edge point to just outside the arena, so the
    // world point is tested as well.
    if (!(b.X <= w.X && w.X <= b.X + b.Width && b.Y <= w.Y && w.Y <= b.Y + b.Height)) return {};
    return w;
}

// Takes the right end of the window's label at full height, as wide as it is high but no narrower
// than a touch target. A label of 448 x 56 gives a button of 56 x 56.
ArenaViewportRect versusPIPHideButtonRect(const VersusPresentationLayout& l) {
    const ArenaViewportRect lb = l.Opponent.Label;
    if (!l.PictureInPicture || !lb.valid()) return {};
    const double touch = l.MinTouchTarget > 0 ? l.MinTouchTarget : 42;
    const double s = std::min(lb.W, std::max(touch, lb.H));
    return {lb.X + lb.W - s, lb.Y, s, lb.H};
}

// The rest of the label, left of the hide button: 392 wide in the same example. Deriving it from
// the button keeps the two from overlapping.
ArenaViewportRect versusPIPDragHandleRect(const VersusPresentationLayout& l) {
    const ArenaViewportRect lb = l.Opponent.Label;
    if (!l.PictureInPicture || !lb.valid()) return {};
    const ArenaViewportRect hide = versusPIPHideButtonRect(l);
    const ArenaViewportRect r{lb.X, lb.Y, hide.valid() ? std::max(0.0, hide.X - lb.X) : lb.W, lb.H};
    return r.valid() ? r : ArenaViewportRect{};
}

// Stands at the right of the status card, inset by p. A card of 352 x 56 gives p 4.48 and a button
// about 98.6 wide and 47 high.
ArenaViewportRect versusOpponentViewButtonRect(const VersusPresentationLayout& l) {
    const ArenaViewportRect k = l.OpponentStatusCard;
    if (!k.valid()) return {};
    const double touch = l.MinTouchTarget > 0 ? l.MinTouchTarget : 42;
    const double p = clampVersusLayout(0.08 * k.H, 3, 7);
    const double w = clampVersusLayout(0.28 * k.W, touch, std::max(touch, 104.0));
    const double h = k.H - 2 * p;
    // A card too shallow for a full touch target gets no button at all.
    if (touch > h) return {};
    return {k.X + k.W - w - p, k.Y + p, w, h};
}

// By the UI scale, or further where a small window's floor grows the texts more.
double versusScaleGrowth(const versusPresentationMetrics& m) { return growth(std::max(m.UIScale, m.TextScale)); }

namespace {

// The roster tile's depth at 100 %, and where its lines stand in it at a
// depth growth d: the index 4 d from its top, the name at 0.36 of its depth,
// the cost 16 d above its foot. A control's label stands 10 d into its
// 32 d; the hint line 18 d above the controls.
double rosterDepth(double h) { return clampVersusLayout(0.075 * h, 48, 68); }
constexpr double tileIndexY = 4, tileNameShare = 0.36, tileCostRise = 16, controlH = 32, controlLabelY = 10,
                 hintRise = 18;

}  // namespace

// Divides each line's height by the space it has at 100 %; the largest ratio is the growth needed.
double versusRuntimeDepthGrowth(const versusPresentationMetrics& m) {
    const auto at = [](double v) { return finite(v) && v > 0 ? v : 0; };
    const versusLineHeights& l = m.Lines;
    // Without a usable screen height 1080 is assumed, which gives a tile of 68 and puts the name
    // 24.48 from its top.
    const double tile = rosterDepth(finite(m.ScreenH) && m.ScreenH > 0 ? m.ScreenH : 1080);
    const double name = tileNameShare * tile;
    // An S9 of 20 over the 16 of the cost line, for instance, asks for 1.25.
    const double need = std::max({at(l.S10) / (name - tileIndexY), at(l.S10) / (tile - tileCostRise - name),
                                  at(l.S9) / tileCostRise, at(l.S10) / (controlH - controlLabelY),
                                  (at(l.S11) + 1) / hintRise});
    // versusScaleGrowth is at least 1, so the limits are always in order for std::clamp.
    return std::clamp(need, 1.0, versusScaleGrowth(m));
}

// Eight equal tiles in a row along the foot of the screen; all zero when the size is not positive.
// At 1920 x 1080 and depth 1 each is 230.28 x 68 with its top at 1000. More depth moves the top
// up, not the foot down.
std::array<ArenaViewportRect, 8> versusRosterRects(double w, double h, double depth) {
    std::array<ArenaViewportRect, 8> out{};
    if (!(w > 0) || !(h > 0)) return out;
    const double p = clampVersusLayout(0.008 * w, 5, 12), g = clampVersusLayout(0.004 * w, 3, 8);
    const double th = rosterDepth(h) * growth(depth), c = (w - 2 * p - 7 * g) / 8;
    for (size_t i = 0; i < out.size(); ++i) out[i] = {p + double(i) * (c + g), h - p - th, c, th};
    return out;
}

// Five equal buttons in a centred strip. At 1920 x 1080 and no growth the strip is 520 wide from x
// 700, each button 97.6 x 32.
std::array<ArenaViewportRect, 5> versusTowerControlRects(double w, double h, double uiScale, double depth) {
    std::array<ArenaViewportRect, 5> out{};
    if (!(w > 0) || !(h > 0)) return out;
    // 16 above the roster; the strip widens with its labels, the buttons deepen as far as they need.
    const double u = growth(uiScale), bh = controlH * growth(depth);
    const double g = clampVersusLayout(0.005 * w, 4, 8), s = std::min(520.0 * u, w - 20), b = (s - 4 * g) / 5;
    // The height comes from the roster at the same depth, so the strip rises as the tiles deepen:
    // 1000 - 16 - 32 = 952. Pass the depth the roster is drawn with, or the two may overlap.
    const double y = versusRosterRects(w, h, depth)[0].Y - 16 - bh;
    for (size_t i = 0; i < out.size(); ++i) out[i] = {(b + g) * double(i) + 0.5 * (w - s), y, b, bh};
    return out;
}

}  // namespace hw::versus::present
