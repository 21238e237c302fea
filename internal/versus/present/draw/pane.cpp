/*
 * Paints one frame of a versus match from const views of its two arenas. DrawVersusPresentation
 * checks the layout, lays the backdrop, then gives each visible pane and the status card the view
 * of its arena. A pane builds one viewport transform, and its helpers use it to carry arena
 * coordinates to the screen, working from back to front. Positions, health and shields arrive as
 * integers scaled by 256 and become doubles here. Route and core geometry comes from one level
 * definition held in a function static, so both panes share it. Lower limits on sizes keep marks
 * visible at small scales.
 */
#include "internal/versus/present/draw/pane.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "internal/core/format.hpp"
#include "internal/data/enemies.hpp"
#include "internal/data/towers.hpp"
#include "internal/draw/catalogue.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/text_growth.hpp"
#include "internal/versusrules/content.hpp"
#include "internal/versusrules/rules.hpp"

namespace hw::versus::present {

namespace vp = versuspalette;
using shapes::RGBA;

namespace {

// In arena units this spans x 300 to 1900 and y 70 to 1060. drawGrid spells out the same extent in
// its own numbers, so a change here has to be made there too.
constexpr ArenaViewportRect arenaBounds{300, 70, 1600, 990};
constexpr auto coreShape = shapetype::ShapeType(7);  // four-sided

// The versus arena layout both arenas share, read once.
const data::LevelDef& arenaLevel() {
    // A missing level becomes an empty definition instead of an error: with no paths, no routes
    // are drawn and versusEnemyWorldPosition finds no place for an enemy, so enemies are skipped.
    static const data::LevelDef level = GetVersusLevel(VersusLevelID).value_or(data::LevelDef{});
    return level;
}

RGBA withAlpha(RGBA c, uint8_t a) { return {c.R, c.G, c.B, a}; }
RGBA fromData(data::Color c) { return {c.R, c.G, c.B, c.A}; }

struct screenPoint {
    double X, Y;
};
// Scale comes first and the offset second, so the offset is already in screen pixels. With scale
// 0.5 and offset 20, arena x 300 lands at 170.
screenPoint toScreen(const arena::ArenaViewportTransform& t, double x, double y) {
    return {x * t.Scale + t.OffsetX, y * t.Scale + t.OffsetY};
}

// A label's and the card's sizes grow with the UI scale from what they read at 100 %.
double base(double size) { return ui::ReadableBaseSize(size); }

void text(drovik::Image* s, std::string_view str, double x, double y, double size, RGBA c) {
    ui::DrawUITextSized(s, str, int(x), int(y), size, c);
}

// The steps divide the arena evenly: 16 columns of 100 make its 1600 width and 10 rows of 99 its
// 990 height. Both loops include the end index, which draws the closing edges.
void drawGrid(drovik::Image* s, const arena::ArenaViewportTransform& t) {
    for (int i = 0; i <= 16; ++i) {
        auto a = toScreen(t, 300 + 100.0 * i, 70), b = toScreen(t, 300 + 100.0 * i, 1060);
        shapes::DrawLine(s, vp::gridLine, a.X, a.Y, b.X, b.Y, 1);
    }
    for (int j = 0; j <= 10; ++j) {
        auto a = toScreen(t, 300, 70 + 99.0 * j), b = toScreen(t, 1900, 70 + 99.0 * j);
        shapes::DrawLine(s, vp::gridLine, a.X, a.Y, b.X, b.Y, 1);
    }
}

// Each segment gets a wide dark underlay before its thin coloured line, which keeps routes
// readable over the grid. Even and odd path indexes take different colours to tell neighbours
// apart. A path with a single point still gets the marker at its start, since the segment loop
// begins at index 1.
void drawPaths(drovik::Image* s, const arena::ArenaViewportTransform& t) {
    const double k = t.Scale;
    const auto& paths = arenaLevel().Paths;
    for (size_t r = 0; r < paths.size(); ++r) {
        const auto& pts = paths[r].Points;
        if (pts.empty()) continue;
        const RGBA c = r % 2 == 0 ? vp::routeEven : vp::routeOdd;
        for (size_t i = 1; i < pts.size(); ++i) {
            auto a = toScreen(t, pts[i - 1].X, pts[i - 1].Y), b = toScreen(t, pts[i].X, pts[i].Y);
            shapes::DrawLine(s, vp::routeUnderlay, a.X, a.Y, b.X, b.Y, std::max(4.0, 16 * k));
            shapes::DrawLine(s, c, a.X, a.Y, b.X, b.Y, std::max(1.0, 3 * k));
        }
        auto p = toScreen(t, pts[0].X, pts[0].Y);
        const double rad = std::max(4.0, 11 * k);
        shapes::DrawCircleFilled(s, withAlpha(c, 85), p.X, p.Y, rad);
        shapes::DrawCircleOutline(s, c, p.X, p.Y, rad, std::max(1.0, 2 * k));
    }
}

void drawCore(drovik::Image* s, const arena::ArenaViewportTransform& t, const arena::ArenaView& f) {
    const double k = t.Scale;
    const auto core = arenaLevel().CorePosition;
    const auto c = toScreen(t, core.X, core.Y);
    // Everything in the core's drawing is a multiple of this radius, so the minimum of 8 pixels
    // holds the halo, body and bar in proportion. At scale 0.2 the plain product would be 6.4, and
    // 8 is used.
    const double g = std::max(8.0, 32 * k);
    const double ratio = versusCoreRatio(f.Resources.Integrity);
    const RGBA col = versusCoreColor(ratio, f.Terminal == 1);
    shapes::DrawCircleFilled(s, withAlpha(col, 32), c.X, c.Y, 1.35 * g);
    shapes::DrawCircleOutline(s, withAlpha(col, 95), c.X, c.Y, 1.2 * g, std::max(1.0, 3 * k));
    shapes::DrawShape(s, coreShape, withAlpha(col, 90), true, c.X, c.Y, g, std::numbers::pi / 4, 0);
    shapes::DrawShape(s, coreShape, col, false, c.X, c.Y, g, std::numbers::pi / 4,
                      std::max(1.2, 3 * k));
    // The bar's full-width dark track goes down first and the coloured part covers ratio of it
    // from the left. An empty core therefore still shows the track.
    const double w = 2.4 * g, h = std::max(2.0, 5 * k);
    shapes::DrawRect(s, {25, 30, 40, 230}, c.X - w / 2, c.Y + 1.45 * g, w, h);
    shapes::DrawRect(s, col, c.X - w / 2, c.Y + 1.45 * g, ratio * w, h);
}

void drawTowers(drovik::Image* s, const std::vector<VersusTowerState>& towers, bool pip,
                const arena::ArenaViewportTransform& t) {
    const double k = t.Scale;
    for (const auto& tw : towers) {
        const data::TowerDef* d = data::GetTower(tw.DefID);
        if (!d) continue;
        const double ax = tw.XQ8 / 256.0, ay = tw.YQ8 / 256.0;
        // The test is on the tower's centre alone, so a shape near the edge may reach past the
        // arena rectangle.
        if (!Contains(arenaBounds, ax, ay)) continue;
        const auto p = toScreen(t, ax, ay);
        const double size = std::max(3.5, d->Size * k);
        // The angle depends on the ID and mode alone, so a tower keeps its orientation from frame
        // to frame until its mode changes, and towers of one kind don't all look alike. ID 3 in
        // mode 1 gives 111 + 90 = 201 degrees. The arithmetic is unsigned, so a large ID wraps
        // instead of overflowing.
        const uint32_t deg = (tw.ID * 37u + uint32_t(tw.Mode) * 90u) % 360u;
        const double rot = std::numbers::pi * deg / 180.0;
        const RGBA glow = fromData(d->GlowColor);
        shapes::DrawCircleFilled(s, withAlpha(glow, 35), p.X, p.Y, 1.35 * size);
        shapes::DrawShape(s, shapetype::ShapeType(d->Shape), withAlpha(fromData(d->Color), 150), true, p.X, p.Y, size, rot, 0);
        shapes::DrawShape(s, shapetype::ShapeType(d->Shape), glow, false, p.X, p.Y, size, rot, std::max(1.0, 1.8 * k));
        // Level dots are left out where they would be too small to read: in picture-in-picture and
        // below scale 0.32. Level 0 has none to show.
        if (pip || tw.Level == 0 || k < 0.32) continue;
        const double r = std::max(1.5, 2.6 * k);
        for (int i = 0; i < tw.Level; ++i) {
            const double x = p.X - (tw.Level - 1) * (r + 1.5) / 2 + i * (2 * r + 1.5);
            shapes::DrawCircleFilled(s, glow, x, p.Y + size + r + 2, r);
        }
    }
}

// Takes screen coordinates and the size already scaled. The early return guards the division below
// and also drops the shield bar and status marks for an enemy without a maximum health. With size
// 10 and scale 0.5 the bar is 22 wide and 1.5 high, and its top lies 10 + 1.5 + 2 = 13.5 above the
// centre.
void drawEnemyHealth(drovik::Image* s, double x, double y, double size, double k, const VersusEnemyState& e) {
    if (e.MaxHealthQ8 <= 0) return;
    const double ratio = std::clamp(double(e.HealthQ8) / double(e.MaxHealthQ8), 0.0, 1.0);
    const double w = std::max(9.0, 2.2 * size), h = std::max(1.5, 3 * k), gap = std::max(2.0, 3 * k);
    const double left = x - w / 2, top = y - size - h - gap;
    shapes::DrawRect(s, {20, 22, 28, 235}, left, top, w, h);
    shapes::DrawRect(s, versusCoreColor(ratio, false), left, top, ratio * w, h);
    if (e.MaxShieldQ8 > 0 && e.ShieldQ8 > 0) {
        // The shield is measured against its own maximum, not against health, so a full shield
        // spans the whole bar width even when the health bar beneath is nearly empty.
        const double sr = std::clamp(double(e.ShieldQ8) / double(e.MaxShieldQ8), 0.0, 1.0);
        shapes::DrawRect(s, vp::shieldBar, left, top - std::max(1.5, 2.5 * k), sr * w, std::max(1.0, 2 * k));
    }
    if (e.SlowTicks > 0) shapes::DrawCircleOutline(s, vp::slowRing, x, y, 1.18 * size, 1);
    if (e.PoisonTicks > 0)
        shapes::DrawCircleFilled(s, vp::poisonDot, x + 0.72 * size, y - 0.72 * size, std::max(1.5, 2.5 * k));
}

void drawEnemies(drovik::Image* s, const std::vector<VersusEnemyState>& enemies, bool opponent, bool pip,
                 const arena::ArenaViewportTransform& t) {
    const double k = t.Scale;
    for (const auto& e : enemies) {
        if (e.HealthQ8 <= 0) continue;
        // The enemy state holds a path index and a distance instead of coordinates, so the place
        // is worked out anew for each frame. An enemy on an unknown path comes back with Found
        // false and is skipped.
        const versusWorldPoint w = versusEnemyWorldPosition(e);
        if (!w.Found || !Contains(arenaBounds, w.X, w.Y)) continue;
        const data::EnemyDef* d = data::GetEnemy(e.DefID);
        if (!d) continue;
        const auto p = toScreen(t, w.X, w.Y);
        const double size = std::max(3.0, d->Size * k);
        RGBA body = withAlpha(fromData(d->Color), 255), glow = fromData(d->GlowColor);
        // Dimming has to come before the shapes are drawn but leaves alpha alone, so the
        // transparencies set below apply equally to both sides' enemies.
        if (opponent) body = dimVersusReadOnlyColor(body), glow = dimVersusReadOnlyColor(glow);
        double rot = 0;
        // Flying enemies are marked twice, by a faint outer ring and a quarter turn of the shape,
        // which tells them from ground enemies even where the shape itself looks the same when
        // turned.
        if (d->IsFlying) {
            shapes::DrawCircleOutline(s, withAlpha(glow, 65), p.X, p.Y, 1.4 * size, 1);
            rot = std::numbers::pi / 2;
        }
        shapes::DrawShape(s, shapetype::ShapeType(d->Shape), withAlpha(body, 175), true, p.X, p.Y, size, rot, 0);
        shapes::DrawShape(s, shapetype::ShapeType(d->Shape), glow, false, p.X, p.Y, size, rot, std::max(1.0, 1.5 * k));
        if (!pip) drawEnemyHealth(s, p.X, p.Y, size, k, e);
    }
}

// The size a text draws at where it grows by part of what the UI scale adds
// to its 100 % line: never below its 100 % size.
double grownBy(double size, double part) {
    const double at100 = ui::ReadableBaseSize(size);
    return ui::FixedDisplayTextSize(at100 + part * (ui::EffectiveTextSize(size) - at100));
}

// A pane label's two rows as drawn in a label of inner height h: the sizes
// its title and status line draw at and how far the status row drops below
// its 100 % place.
struct labelRows {
    double Title = 0, Status = 0, StatusDrop = 0;
};

// Sizes come in already fitted to the label's width; this settles the height. The growth of a row
// is its drawn height less 1.2 times its 100 % size. If neither row grows, the early return also
// keeps the division below from a zero sum.
labelRows growLabelRows(double titleSize, double statusSize, double h) {
    // At 100 % nothing grows and the rows stand where they always do. Above
    // it the status row drops by what the title grows, and both keep to the
    // label's face, its top margin left below them too: a label that keeps
    // its 100 % depth (the opponent's window) lets its lines grow only as far
    // as that room holds them.
    const double titleGrows = ui::TextHeight(titleSize) - 1.2 * ui::ReadableBaseSize(titleSize);
    const double statusGrows = ui::TextHeight(statusSize) - 1.2 * ui::ReadableBaseSize(statusSize);
    if (titleGrows + statusGrows <= 0) return {titleSize, statusSize, 0};
    // The status row starts at 0.52 of the height, as in drawPaneLabel, and 0.88 leaves the
    // title's 0.12 top margin free at the bottom; these fractions must change together. With h 50
    // and a 100 % status size of 10, the room is 44 - 26 - 12 = 6. If the rows want to grow by 12
    // in total, part is 0.5. A negative room gives part 0.
    const double room = 0.88 * h - 0.52 * h - 1.2 * ui::ReadableBaseSize(statusSize);
    const double part = std::clamp(room / (titleGrows + statusGrows), 0.0, 1.0);
    if (part >= 1) return {titleSize, statusSize, titleGrows};
    const double t = grownBy(titleSize, part), st = grownBy(statusSize, part);
    // The drop is measured from the title's 100 % height, so the status row moves by just what the
    // reduced title really grew.
    return {t, st, ui::TextHeight(t) - 1.2 * ui::ReadableBaseSize(titleSize)};
}

void drawPaneLabel(drovik::Image* s, std::string_view title, RGBA accent, bool pip, ArenaViewportRect r,
                   const VersusArenaView& view) {
    ui::SurfaceStyle st;
    st.Accent = accent;
    st.Fill = vp::labelFace;
    st.Elevation = ui::SurfaceRaised;
    st.AccentSide = ui::AccentBottom;
    st.Depth = 4;
    const ui::SurfaceRect in = ui::DrawSurface(s, r.X, r.Y, r.W, r.H, st);
    const double p = std::max(7.0, 0.15 * in.H);
    // The size follows the label's height within limits that are tighter in picture-in-picture. An
    // inner height of 40 gives a title of 12 in a full pane, while in the small one 12.4 is cut to
    // 10.
    const double titleSize = base(pip ? clampVersusLayout(0.31 * in.H, 8, 10) : clampVersusLayout(0.3 * in.H, 9, 15));
    const double statusSize = base(pip ? clampVersusLayout(0.26 * in.H, 7, 9) : clampVersusLayout(0.25 * in.H, 8, 13));
    const double w = in.W - 2 * p;
    const std::string status = versusArenaStatusText(pip, view);
    const labelRows rows = growLabelRows(ui::FitUIFontSize(title, w, titleSize, 7),
                                         ui::FitUIFontSize(status, w, statusSize, 7), in.H);
    text(s, title, in.X + p, in.Y + 0.12 * in.H, rows.Title, accent);
    text(s, status, in.X + p, in.Y + 0.52 * in.H + rows.StatusDrop, rows.Status, vp::statusText);
}

}  // namespace

// Integrity is taken as a share of the starting value in the default rules, clamped so that a
// surplus can't draw a bar past its track. A starting value of zero or less yields 0 and avoids
// the division.
double versusCoreRatio(int64_t integrity) {
    const int64_t start = DefaultVersusRules().StartingIntegrity;
    if (start <= 0) return 0;
    return clampVersusLayout(double(integrity) / double(start), 0, 1);
}

// The limits are inclusive: exactly 0.3 is critical and exactly 0.6 is a warning. The flag
// overrides the ratio, so a lost core reads critical whatever its integrity says. Enemy health
// bars use the same steps with the flag off.
RGBA versusCoreColor(double ratio, bool zizidued) {
    if (zizidued || ratio <= 0.3) return vp::critical;
    if (ratio <= 0.6) return vp::warning;
    return vp::healthy;
}

// Mixes three parts of the colour with one part of the opponent accent. The local accent (0, 238,
// 255) becomes (63, 198, 242), with fractions cut off. The channels are promoted to int, so the
// sums, at most 1020, can't overflow before the division.
RGBA dimVersusReadOnlyColor(RGBA c) {
    const RGBA a = vp::opponentAccent;
    return {uint8_t((3 * c.R + a.R) / 4), uint8_t((3 * c.G + a.G) / 4), uint8_t((3 * c.B + a.B) / 4), c.A};
}

// Walks the path segment by segment, taking each length off the distance until the rest falls
// within one. On points (0,0), (100,0), (100,50) a distance of 120 units is 30720; the first
// segment uses 25600 and the other 5120 lands at (100,20). A distance of zero or less gives the
// start, and one past the end gives the last point.
versusWorldPoint versusEnemyWorldPosition(const VersusEnemyState& e) {
    const auto& paths = arenaLevel().Paths;
    if (e.PathIndex >= paths.size() || paths[e.PathIndex].Points.empty()) return {};
    const auto& pts = paths[e.PathIndex].Points;
    if (e.DistanceQ8 <= 0) return {pts.front().X, pts.front().Y, true};
    int64_t remaining = e.DistanceQ8;
    for (size_t i = 1; i < pts.size(); ++i) {
        const int64_t ax = versusQuantize(pts[i - 1].X), ay = versusQuantize(pts[i - 1].Y);
        const int64_t bx = versusQuantize(pts[i].X), by = versusQuantize(pts[i].Y);
        const int64_t dx = bx - ax, dy = by - ay;
        const int64_t len = versusQuantize(std::hypot(dx / 256.0, dy / 256.0));
        // The comparison is strict, and remaining starts above zero and stays there, so a
        // zero-length segment made by duplicate points is always passed over. The division by len
        // below depends on this.
        if (remaining > len) {
            remaining -= len;
            continue;
        }
        return {double(ax + dx * remaining / len) / 256.0, double(ay + dy * remaining / len) / 256.0, true};
    }
    return {pts.back().X, pts.back().Y, true};
}

// A finished match outranks the rest, then a running wave, then the countdown. READY can appear
// only before the first wave and without a countdown pending.
std::string versusArenaPhaseText(const VersusArenaView& v) {
    switch (v.Foundation.Terminal) {
        case 1: return "CORE ZIZIDUED";
        case 2: return "VICTORIOUS";
        case 3: return "DRAW";
        default: break;
    }
    if (v.WaveActive) return Sprintf("WAVE %d", v.WaveNumber);
    // Ticks become seconds at 60 per second, rounded up so the count never shows 0 while time is
    // left: 1 to 60 ticks read as 1s and 61 as 2s.
    if (v.Foundation.Tick < v.NextWaveTick) return Sprintf("BUILD %ds", (v.NextWaveTick - v.Foundation.Tick + 59) / 60);
    if (v.WaveNumber == 0) return "READY";
    return Sprintf("WAVE %d CLEAR", v.WaveNumber);
}

std::string versusArenaStatusText(bool compact, const VersusArenaView& v) {
    const auto& r = v.Foundation.Resources;
    if (compact)
        return Sprintf("CORE %d  |  $%d  |  %s  |  E%d", r.Integrity, r.Currency, versusArenaPhaseText(v),
                       v.Enemies.size());
    return Sprintf("CREDITS %d  |  CORE %d  |  %s  |  HOSTILES %d  |  TOWERS %d", r.Currency, r.Integrity,
                   versusArenaPhaseText(v), v.Enemies.size(), v.Towers.size());
}

void drawVersusArenaPane(drovik::Image* s, const VersusArenaPane& pane, bool opponent, bool pip,
                         const VersusArenaView& view) {
    const auto tr = arena::NewArenaViewportTransform(pane.Viewport);
    // Without a usable transform nothing can be placed, so the pane is skipped whole, its label
    // included.
    if (!tr.Ok) return;
    const auto& t = tr.Transform;
    const RGBA accent = opponent ? vp::opponentAccent : vp::localAccent;
    const ArenaViewportRect v = pane.Viewport;
    ui::SurfaceStyle st;
    st.Accent = accent;
    st.Fill = vp::paneFace;
    st.Elevation = ui::SurfaceFloating;
    st.AccentSide = ui::AccentRight;
    st.Depth = 4;
    ui::DrawSurface(s, v.X - 4, v.Y - 4, v.W + 8, v.H + 8, st);
    shapes::DrawRect(s, vp::viewportFill, v.X, v.Y, v.W, v.H);
    const ArenaViewportRect c = ContentRect(t);
    shapes::DrawRect(s, vp::arenaFill, c.X, c.Y, c.W, c.H);
    if (!pip) drawGrid(s, t);
    drawPaths(s, t);
    drawCore(s, t, view.Foundation);
    drawTowers(s, view.Towers, pip, t);
    drawEnemies(s, view.Enemies, opponent, pip, t);
    // Both borders come after the contents so that shapes reaching over an edge don't hide them.
    // The outer one follows the viewport, the inner one the area the arena fills within it.
    shapes::DrawRectOutline(s, withAlpha(accent, 175), v.X, v.Y, v.W, v.H, 2);
    shapes::DrawRectOutline(s, withAlpha(accent, 75), c.X, c.Y, c.W, c.H, 1);
    drawPaneLabel(s, opponent ? "OPPONENT // READ ONLY" : "YOUR GRID", accent, pip, pane.Label, view);
}

void drawVersusOpponentStatusCard(drovik::Image* s, ArenaViewportRect rect, const VersusArenaView& view,
                                  bool mouseHeld) {
    ui::SurfaceStyle st;
    st.Accent = vp::opponentAccent;
    st.Fill = vp::labelFace;
    st.Elevation = ui::SurfaceRaised;
    st.AccentSide = ui::AccentBottom;
    st.Depth = 4;
    const ui::SurfaceRect in = ui::DrawSurface(s, rect.X, rect.Y, rect.W, rect.H, st);
    const double p = std::max(7.0, 0.14 * in.H);
    // The button's place is derived from a whole layout, so a temporary one with just the card
    // filled in is enough to ask for it. If no valid button results, the text keeps the full
    // width.
    VersusPresentationLayout only;
    only.OpponentStatusCard = rect;
    const ArenaViewportRect b = versusOpponentViewButtonRect(only);
    double textW = in.W - 2 * p;
    if (b.valid()) {
        const bool hover = ui::IsHovered(b.X, b.Y, b.W, b.H);
        // Holding the mouse shows the pressed state only while the pointer is over the button;
        // held elsewhere, the button stays idle.
        const uint8_t state = hover && mouseHeld ? ui::StatePressed : hover ? ui::StateHover : ui::StateIdle;
        const ui::SurfaceRect bi = ui::DrawControlSurface(s, b.X, b.Y, b.W, b.H, vp::opponentAccent, state, 0);
        ui::DrawUITextInBoxSized(s, "VIEW", vp::statusText, bi.X, bi.Y, bi.W, bi.H,
                                 ui::FitUIFontSize("VIEW", bi.W - 8, base(10), 7));
        // Text starts p inside the card, so taking off 2 * p ends it p before the button.
        textW = b.X - in.X - 2 * p;
    }
    const std::string_view title = "OPPONENT // READ ONLY";
    text(s, title, in.X + p, in.Y + 0.1 * in.H, ui::FitUIFontSize(title, textW, base(clampVersusLayout(0.28 * in.H, 9, 14)), 7),
         vp::opponentAccent);
    const std::string status = versusArenaStatusText(true, view);
    text(s, status, in.X + p, in.Y + 0.5 * in.H,
         ui::FitUIFontSize(status, textW, base(clampVersusLayout(0.23 * in.H, 8, 12)), 7), vp::statusText);
    const double ratio = versusCoreRatio(view.Foundation.Resources.Integrity);
    shapes::DrawRect(s, {35, 25, 40, 255}, in.X + 1, in.Y + in.H - 4, in.W - 2, 3);
    shapes::DrawRect(s, versusCoreColor(ratio, view.Foundation.Terminal == 1), in.X + 1, in.Y + in.H - 4,
                     ratio * (in.W - 2), 3);
}

void DrawVersusPresentation(drovik::Image* s, const versusArenaViews& views, const VersusPresentationLayout& l,
                            const versusScreenFrame& frame) {
    if (!s || !l.valid(frame.W, frame.H)) return;
    shapes::DrawRect(s, vp::backdrop, 0, 0, frame.W, frame.H);
    // An arena ID outside the two views falls back to the first, which keeps the array access in
    // range.
    const auto viewOf = [&](ArenaID a) -> const VersusArenaView& { return views[a < 2 ? a : 0]; };
    if (l.Local.Visible) drawVersusArenaPane(s, l.Local, false, false, viewOf(l.Local.Arena));
    if (l.Opponent.Visible) drawVersusArenaPane(s, l.Opponent, true, l.PictureInPicture, viewOf(l.Opponent.Arena));
    // The card takes its arena from the opponent pane's entry even when that pane isn't visible,
    // so the layout must fill in Opponent.Arena in both cases.
    if (l.OpponentStatusCard.valid())
        drawVersusOpponentStatusCard(s, l.OpponentStatusCard, viewOf(l.Opponent.Arena), frame.MouseHeld);
}

}  // namespace hw::versus::present
