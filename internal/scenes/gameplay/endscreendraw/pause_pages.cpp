// The pause menu's SETTINGS, RUN TELEMETRY and CONTROLS pages.

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "internal/data/towers.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/scenes/gameplay/endscreendraw/draw.hpp"
#include "internal/scenes/gameplay/hud/tower_panel.hpp"
#include "internal/scenes/gameplay/endscreen/pause_pages.hpp"
#include "internal/scenes/gameplay/hud/format.hpp"
#include "internal/scenes/gameplay/handles/scene_view.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/text_growth.hpp"
#include "internal/ui/vave.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::gameplay::endscreen {

namespace {

using ui::RGBA;

constexpr RGBA pausePagesCyan{0, 255, 255, 255}, pausePagesYellow{255, 255, 0, 255}, red{255, 50, 50, 255}, pausePagesGreen{0, 255, 100, 255},
    orange{255, 150, 0, 255}, amber{255, 190, 60, 255}, violet{180, 80, 255, 255}, pausePagesWhite{255, 255, 255, 255},
    labelGrey{150, 170, 200, 255}, sectionFace{20, 35, 55, 255}, pausePagesPanelFace{10, 15, 25, 255};

// Every alpha of a page is the integer part of its constant times the fade.
RGBA alphaOf(RGBA c, double a) { return {c.R, c.G, c.B, hud::checkedChannel(std::floor(a))}; }
// Darkens by whole-number division and keeps the colour's alpha, which the callers then replace
// through alphaOf.
RGBA pausePagesDivided(RGBA c, int k) { return {uint8_t(c.R / k), uint8_t(c.G / k), uint8_t(c.B / k), c.A}; }
// Unlike pausePagesDivided, this forces full opacity, so a knob's dark part hides the track
// beneath it.
RGBA halved(RGBA c) { return {uint8_t(c.R / 2), uint8_t(c.G / 2), uint8_t(c.B / 2), 255}; }

// Gathers the style shared by the pages' panels, cards and controls. It returns the inner
// rectangle that DrawSurface reports, which callers use to place text, knobs and bar fills.
ui::SurfaceRect pausePagesSurface(drovik::Image* dst, double x, double y, double w, double h, RGBA edge, RGBA face,
                        uint8_t elevation, uint8_t side, double depth, uint8_t state = ui::StateIdle) {
    ui::SurfaceStyle st;
    st.Accent = edge, st.Fill = face, st.Elevation = elevation, st.AccentSide = side, st.Depth = depth;
    st.State = state, st.Fixed = true;
    return ui::DrawSurface(dst, x, y, w, h, st);
}

uint8_t surfaceState(bool selected, bool hovered) { return pauseMenuSurfaceState(selected, hovered); }

// The UI scale as a factor, so 125 % gives 1.25. Rows multiply it by a text size to estimate the
// line height they centre on.
double textScale() { return ui::UIScalePercent() / 100.0; }

// Right-aligns by measuring the text at the size it is drawn with and subtracting that width from
// the right edge. Both coordinates are truncated to whole numbers, as for the left-aligned texts,
// so label and value share a baseline.
void drawRightText(drovik::Image* dst, std::string_view t, RGBA c, double right, double y, double size) {
    ui::drawUITextTwinned(dst, t, c, std::trunc(right - ui::MeasureText(t, size).first), std::trunc(y), size);
}

// Draws one volume row. The value text and the volume arrive separately: the text is shown as
// given, while the number only places the fill and the knob.
void drawSlider(drovik::Image* dst, std::string_view label, std::string_view value, int64_t volume, bool selected,
                endScreenRect r) {
    const pauseSettingsRowLayout sl = computePauseSettingsSliderLayout(r.x, r.y, r.w, r.h);
    const RGBA textC = selected ? pausePagesYellow : pausePagesWhite;
    ui::DrawUITextInBoxSized(dst, label, textC, sl.label.x, sl.label.y, sl.label.w, sl.label.h, 12);
    RGBA bar = pausePagesCyan;
    if (selected) {
        bar = pausePagesYellow;
    } else if (ui::IsHovered(r.x, r.y, r.w, r.h)) {
        // Hover lightens each channel by 30, capped at 255 so the cast to uint8_t cannot wrap:
        // cyan (0, 255, 255) becomes (30, 255, 255). A selected row stays yellow and skips this.
        bar = {uint8_t(std::min(255, bar.R + 30)), uint8_t(std::min(255, bar.G + 30)),
               uint8_t(std::min(255, bar.B + 30)), 255};
    }
    // Volume is a percentage. 40 fills 0.4 of the track, and values below 0 or above 100 stop at
    // its ends.
    const double f = std::clamp(double(volume) / 100, 0.0, 1.0);
    ui::DrawProgressBar(dst, bar, sl.track.x, sl.track.y, sl.track.w, sl.track.h, f);
    if (selected) ui::DrawFocusFrame(dst, bar, sl.track.x - 2, sl.track.y - 3, sl.track.w + 4, sl.track.h + 6, 0);
    // The knob's centre sits on the end of the fill, so at 0 or 100 half of it stands out past the
    // track.
    const double kx = sl.track.x + sl.track.w * f, ky = sl.track.y + sl.track.h / 2;
    // The faint halo of radius 10 goes down first, so the knob of radius 7 covers its middle and
    // only the ring shows.
    if (selected) shapes::DrawFilledPolygon(dst, alphaOf(bar, 40), kx, ky, 10, 64, 0);
    shapes::DrawFilledPolygon(dst, halved(bar), kx, ky, 7, 64, 0);
    shapes::DrawPolygonOutline(dst, bar, kx, ky, 7, 64, 0, 1.5);
    ui::DrawUITextInBoxSized(dst, value, textC, sl.value.x, sl.value.y, sl.value.w, sl.value.h,
                             pauseSettingsValueSize());
}

// Draws one on/off row. Green or red shows the setting itself, while selection shows only in the
// label, the knob and the surface state, so the two can be read apart.
void drawToggle(drovik::Image* dst, std::string_view label, bool on, bool selected, endScreenRect r) {
    const pauseSettingsRowLayout tl = computePauseSettingsToggleLayout(r.x, r.y, r.w, r.h);
    ui::DrawUITextInBoxSized(dst, label, selected ? pausePagesYellow : pausePagesWhite, tl.label.x, tl.label.y, tl.label.w, tl.label.h, 12);
    const RGBA edge = on ? pausePagesGreen : red;
    const RGBA face = on ? RGBA{0, 63, 25, 180} : RGBA{80, 30, 30, 200};
    // Hover is tested against the whole row, not the small track, so pointing at the label lights
    // the switch too.
    ui::SurfaceRect in = pausePagesSurface(dst, tl.track.x, tl.track.y, tl.track.w, tl.track.h, edge, face, ui::SurfaceRaised,
                                 ui::AccentBottom, 3, surfaceState(selected, ui::IsHovered(r.x, r.y, r.w, r.h)));
    const double k = 12;
    // The knob's centre lies 12 in from the inner rectangle's right side when on, and from its
    // left side when off.
    const double cx = on ? in.X + in.W - k : in.X + k, cy = in.Y + in.H / 2;
    const RGBA knob = selected ? pausePagesYellow : pausePagesWhite;
    // A darker disc of radius 9, set one unit lower, goes under the knob of radius 8 and shows as
    // its rim and shadow.
    shapes::DrawFilledPolygon(dst, halved(knob), cx, cy + 1, k - 3, 64, 0);
    shapes::DrawFilledPolygon(dst, knob, cx, cy, k - 4, 64, 0);
    ui::DrawUITextInBoxSized(dst, on ? "ON" : "OFF", edge, tl.value.x, tl.value.y, tl.value.w, tl.value.h,
                             pauseSettingsValueSize());
}

}  // namespace

// Gives a target that confines drawing to r, so rows scrolled partly out of a body are cut at its
// edge. r is in layout units and is scaled to the image's pixels here. The caller lends the view,
// must keep it while it draws through the result, and resets it afterwards. The list, settings and
// stats pages share one clipView, so one clip is in use at a time.
drovik::Image* endScreenClipImage(drovik::Image* dst, drovik::ImageView& view, endScreenRect r) {
    // A layout scale of zero or less is taken as 1, so the rectangle does not collapse or flip.
    const double k = shapes::LayoutScale() > 0 ? shapes::LayoutScale() : 1;
    auto [iw, ih] = dst->Size();
    // Rounds outwards so that no partly covered pixel is lost. With k = 1.5, x = 10.5 and w = 20,
    // the edges 15.75 and 45.75 become 15 and 46.
    double left = std::floor(r.x * k), top = std::floor(r.y * k);
    double right = std::ceil((r.x + r.w) * k), bottom = std::ceil((r.y + r.h) * k);
    // A negative width or height names the same rectangle from its other corner.
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    // Clamping comes before the cast to int, so a rectangle far outside the image still converts
    // to a valid coordinate. One lying wholly outside ends with equal edges and meets the empty
    // case below.
    const int x0 = int(std::clamp(left, 0.0, double(iw))), y0 = int(std::clamp(top, 0.0, double(ih)));
    const int x1 = int(std::clamp(right, 0.0, double(iw))), y1 = int(std::clamp(bottom, 0.0, double(ih)));
    // An empty area gives back dst itself, never null, so callers draw without a check; in that
    // case nothing is clipped.
    if (x1 <= x0 || y1 <= y0) return dst;
    drovik::Image* sub = dst->SubImageInto(&view, drovik::Rectangle::Rect(x0, y0, x1, y1));
    return sub != nullptr ? sub : dst;
}

// Draws the settings page: volume rows, toggle rows and a BACK button. Selection runs from 0 to n,
// where 0 to n - 1 are rows and n is BACK. The page takes no fade, so its colours carry fixed
// alphas.
void endScreenDrawer::drawPauseSettings(drovik::Image* dst, const sceneOverlayView& s) {
    const int n = s.pauseSettingsRowCount();
    const pauseListLayout l = s.currentPauseSettingsLayout();
    pauseState& ps = s.pause();
    // The clamp must come before the rows are placed, as they read the offset. It changes the
    // stored pause state, so the corrected offset lasts beyond this frame.
    ps.scroll.clamp(l.body, l.maxScroll(), s.endScreenView().revision);
    pausePagesSurface(dst, l.panel.x, l.panel.y, l.panel.w, l.panel.h, pausePagesCyan, {10, 15, 25, 230}, ui::SurfaceFloating,
            ui::AccentTop, 5);
    ui::DrawUITextCenteredSized(dst, "SETTINGS", int(l.panel.x + l.panel.w / 2), int(l.panel.y + 42), pausePagesCyan, 20);
    drovik::Image* body = endScreenClipImage(dst, clipView, l.body);
    for (int r = 0; r < n; ++r) {
        // Rows stand at a fixed pitch and move up by the scroll offset. With rowH = 40 and an
        // offset of 30, row 2 starts 50 below the body's top.
        const endScreenRect row{l.body.x, l.body.y - ps.scroll.offset + r * l.rowH, l.rowW, l.rowH};
        if (row.y + row.h <= l.body.y || row.y >= l.body.y + l.body.h) continue;
        const bool selected = ps.selected == r;
        // Rows 0 and 1 are the volumes and the rest are toggles. The same r indexes the labels and
        // pauseMenuToggle, so toggle numbers start at 2; reordering rows means changing the labels
        // and both lookups together.
        if (r < 2) {
            const int64_t v = s.pauseMenuVolume(r);
            drawSlider(body, pauseSettingsLabels[size_t(r)], pauseVolumeLabel(v, volumeFallback), v, selected, row);
        } else {
            drawToggle(body, pauseSettingsLabels[size_t(r)], s.pauseMenuToggle(r), selected, row);
        }
    }
    clipView.Reset();
    // BACK is drawn on dst after the clip is reset, so it stays in place while the rows scroll.
    const bool backSelected = ps.selected == n;
    const endScreenRect& b = l.button;
    ui::SurfaceRect in = pausePagesSurface(dst, b.x, b.y, b.w, b.h, pausePagesCyan, {0, 42, 42, uint8_t(backSelected ? 200 : 150)},
                                 ui::SurfaceRaised, ui::AccentBottom, 4,
                                 surfaceState(backSelected, ui::IsHovered(b.x, b.y, b.w, b.h)));
    ui::DrawUITextInBox(dst, "BACK", pausePagesCyan, in.X, in.Y, in.W, in.H);
    ui::DrawScrollbar(dst, l.body.x + l.body.w + 6, l.body.y, 4, l.body.h, ps.scroll.offset, l.maxScroll(),
                      l.maxScroll() + l.body.h, l.body.h);
}

// Shared by the stats and controls pages; the caller chooses the label. The rectangle comes from
// the layout passed in, so the stats page passes its unscrolled one to keep the button still.
void endScreenDrawer::drawPauseBackButton(drovik::Image* dst, const pauseStatsLayout& l, std::string_view label,
                                          double f, double time) {
    const bool hovered = ui::IsHovered(l.backX, l.backY, l.backW, l.backH);
    ui::SurfaceStyle st;
    // Hover raises the edge, the fill and the label together, each scaled by the fade f: at f =
    // 0.5 the hovered edge has alpha 122, the integer part of 122.5.
    st.Accent = alphaOf(pausePagesCyan, (hovered ? 245 : 205) * f);
    st.Fill = alphaOf({0, 31, 31, 255}, (hovered ? 52 : 28) * f);
    st.Elevation = ui::SurfaceRaised, st.AccentSide = ui::AccentBottom, st.Depth = 4;
    // Button state comes from the tower panel's helper, not from pauseMenuSurfaceState, as this
    // button has no keyboard selection to show.
    st.State = hud::towerControlSurfaceState(true, false, hovered, pointerLeftHeld());
    st.Time = time;
    ui::SurfaceRect in = ui::DrawSurface(dst, l.backX, l.backY, l.backW, l.backH, st);
    ui::DrawUITextInBoxSized(dst, label, alphaOf(pausePagesCyan, (hovered ? 255 : 205) * f), in.X, in.Y, in.W, in.H,
                             l.phone ? 11 : 13);
}

// Draws one headline figure: a small label with a large value below it. The phone flag selects
// sizes and offsets, and f fades every colour.
void endScreenDrawer::drawPauseCard(drovik::Image* dst, std::string_view label, std::string_view value, double x,
                                    double y, double w, double h, double f, RGBA c, bool phone) {
    // The face is the accent divided by 9, so 255 becomes 28, at a low alpha; the card keeps a
    // hint of its colour while the panel shows through.
    pausePagesSurface(dst, x, y, w, h, alphaOf(c, 220 * f), alphaOf(pausePagesDivided(c, 9), 22 * f), ui::SurfaceRaised, ui::AccentBottom, 4);
    ui::drawUITextTwinned(dst, label, alphaOf(labelGrey, 185 * f), std::trunc(x + 12), std::trunc(y + (phone ? 7 : 10)),
                          phone ? 9 : 12);
    double v = phone ? 16 : 28;
    // Cards narrower than 150 drop the value to size 14 on either layout, so more of a long number
    // fits before it is cut.
    if (w < 150) v = std::min(v, 14.0);
    // The value is centred in the band below the label. A 104-high card has a band 64 high
    // starting at y + 32; a 54-high phone card has one 30 high starting at y + 20.
    const double bandY = phone ? y + 20 : y + 32, bandH = phone ? h - 24 : h - 40;
    ui::DrawVaveText(dst, ui::TruncateVaveText(value, w - 24, v), alphaOf(c, 220 * f), x + 12,
                     ui::VerticalCenterVaveY(bandY, bandH, v), v, 1.2);
}

namespace {

// Vertical places inside a section box, worked out once so that the frame and the rows agree. The
// three Y values are absolute; rowH is the distance from one row to the next.
struct sectionMetrics {
    double titleY, lineY, firstRowY, rowH;
};

sectionMetrics sectionMetricsForBox(bool phone, int n, double y, double h) {
    // The rule and the rows stand below the title by what its line grows, so
    // the rule keeps clear of the grown title's feet; at 100 % they keep their places.
    const double g = ui::VaveTextGrowth(phone ? 12 : 16);
    sectionMetrics m{y + (phone ? 13 : 15), y + (phone ? 34 : 45) + g, y + (phone ? 45 : 60) + g, 0};
    // Rows share the depth left under the title, less 8 at the foot, up to a cap. Without text
    // growth, a box 174 high with 4 rows gives (174 - 60 - 8) / 4 = 26.5, under the cap of 30. The
    // max keeps an empty section from dividing by zero.
    m.rowH = std::min((phone ? 23.0 : 30.0) + pauseStatsRowGrowth(phone), (h - (m.firstRowY - y) - 8) / std::max(1, n));
    return m;
}

// Draws a section's box, title and rule. The metrics must come from the same y, h and phone flag,
// or the title and rule would not line up with the box.
void sectionFrame(drovik::Image* dst, std::string_view title, RGBA c, double x, double y, double w, double h,
                  double f, bool phone, const sectionMetrics& m) {
    pausePagesSurface(dst, x, y, w, h, alphaOf(c, 210 * f), alphaOf(sectionFace, 0.72 * 200 * f), ui::SurfaceRaised,
            ui::AccentTop, 4);
    ui::DrawVaveText(dst, title, alphaOf(c, 210 * f), x + 13, m.titleY, phone ? 12 : 16, 1.15);
    shapes::DrawLine(dst, alphaOf(c, 75 * f), x + 13, m.lineY, x + w - 13, m.lineY, 1);
}

}  // namespace

// Draws a framed section of label and value rows. All the rows given are drawn;
// sectionMetricsForBox has already made the pitch small enough for their number.
void endScreenDrawer::drawPauseSection(drovik::Image* dst, std::string_view title, std::span<const statsRow> rows,
                                       RGBA c, double x, double y, double w, double h, double f, bool phone) {
    const sectionMetrics m = sectionMetricsForBox(phone, int(rows.size()), y, h);
    sectionFrame(dst, title, c, x, y, w, h, f, phone, m);
    const double size = phone ? 10 : 14, s = size * textScale();
    double top = m.firstRowY;
    for (const statsRow& r : rows) {
        // Centres a line of 1.2 times the scaled size in the row. At 100 % a size 14 line is 16.8
        // high, so a 26.5 row starts its text 4.85 down.
        const double ty = top + (m.rowH - 1.2 * s) / 2;
        // Label and value are each cut to 48 % of the box width, as they grow towards each other
        // from opposite sides.
        ui::drawUITextTwinned(dst, ui::TruncateUIText(r.label, 0.48 * w, size), alphaOf(labelGrey, 180 * f),
                              std::trunc(x + 13), std::trunc(ty), size);
        drawRightText(dst, ui::TruncateUIText(r.value, 0.48 * w, size), alphaOf(r.colour, 230 * f), x + w - 13, ty, size);
        top += m.rowH;
    }
}

// Draws damage and kills per tower type as rows with a share bar. maxRows sets both the pitch and
// the row limit, so the pitch does not change as more types are built. depthAt100 is the box depth
// at 100 % scale and matters only above that scale.
void endScreenDrawer::drawPauseTowerPerformance(drovik::Image* dst, int maxRows, double x, double y, double w,
                                                double h, double depthAt100, double f, bool phone) {
    sectionMetrics m = sectionMetricsForBox(phone, maxRows, y, h);
    sectionFrame(dst, "TOWER PERFORMANCE", pausePagesCyan, x, y, w, h, f, phone, m);
    const double size = phone ? 10 : 14, cap = phone ? 23.0 : 30.0;
    // Rows stand at least their line apart, as a pitch below it would draw their
    // texts over each other; those the box has no room for are left out.
    m.rowH = std::max(m.rowH, std::min(cap, ui::TextHeight(size)));
    if (ui::UIScalePercent() > 100) {
        // Above 100 % they keep the pitch their box gives them at 100 %, grown
        // by what their line grows, so the grown lines keep that leading.
        const double line100 = 1.2 * ui::ReadableBaseSize(size);
        // Repeats the pitch sum of sectionMetricsForBox with the 100 % depth and no growth. A
        // depth of 400 with 9 rows gives (400 - 60 - 8) / 9 = 36.9, which the cap cuts to 30. The
        // inner max(1, maxRows) guards the division.
        const double at100 = std::max(std::min(cap, (depthAt100 - (phone ? 45 : 60) - 8) / std::max(1, maxRows)),
                                      std::min(cap, line100));
        m.rowH = std::max(m.rowH, at100 + ui::TextHeight(size) - line100);
    }
    // The frame is already drawn, so an empty run still shows the titled box with this message in
    // place of rows.
    if (stats.towerStatCount == 0) {
        ui::drawUITextTwinned(dst, "NO TOWERS DEPLOYED", alphaOf(labelGrey, 170 * f), std::trunc(x + 13),
                              std::trunc(m.firstRowY), size);
        return;
    }
    // Sums every type, including those past maxRows or the foot of the box, so each bar is a share
    // of all damage and the visible bars need not add up to a full one.
    double total = 0;
    for (int i = 0; i < stats.towerStatCount; ++i) total += stats.towerStats[size_t(i)].TotalDamage;
    double top = m.firstRowY;
    const double s = size * textScale();
    for (int j = 0; j < std::min(stats.towerStatCount, maxRows); ++j) {
        // Stops at the first row that would come within 10 of the box's foot. Rows are of equal
        // height, so none after it could fit either.
        if (top + m.rowH > y + h - 10) break;
        const TowerTypeStats& row = stats.towerStats[size_t(j)];
        const data::TowerDef* d = data::GetTower(row.TowerID);
        // An id with no definition is skipped without moving top, so it leaves no gap. It still
        // uses up one of the maxRows places, and the striping follows j.
        if (d == nullptr) continue;
        const RGBA tc{d->Color.R, d->Color.G, d->Color.B, 255};
        if (j % 2 == 0) shapes::DrawRect(dst, alphaOf(pausePagesCyan, 10 * f), x + 9, top - 2, w - 18, m.rowH);
        shapes::DrawRect(dst, alphaOf(tc, 230 * f), x + 13, top + 4, 8, m.rowH - 8);
        const double t = std::trunc(top + (m.rowH - 1.2 * s) / 2);
        // One text builder serves every string here: begin, fill, finish, then draw before the
        // next begin.
        std::string& name = text.begin();
        pauseStatsUpper(name, d->Name);
        ui::drawUITextTwinned(dst, ui::TruncateUIText(text.finish(), 0.34 * w, size), alphaOf(pausePagesWhite, 220 * f), x + 27, t,
                              size);
        // The figures' columns widen as their text grows past its size; the bar gives the room.
        const double k = ui::EffectiveTextSize(size) / size;
        // The bar takes what is left between the name and the figures. At w = 600 and k = 1 the
        // name gets 204, the bar starts at x + 241 and is 600 - 241 - 150 = 209 wide.
        const double bx = x + 27 + 0.34 * w + 10, bw = w - (bx - x) - k * (phone ? 92 : 150);
        // With larger text the figures' room can leave little or nothing for the bar; at 20 or
        // less it is dropped and the name and figures remain.
        if (bw > 20) {
            ui::SurfaceRect in = pausePagesSurface(dst, bx, top + (m.rowH - 7) / 2, bw, 7, alphaOf(tc, 230 * f),
                                         alphaOf(pausePagesPanelFace, 140 * f), ui::SurfaceRecessed, ui::AccentNone, 3);
            // With no damage dealt yet the share is 0, which avoids dividing by zero and leaves an
            // empty track.
            const double share = total > 0 ? std::clamp(row.TotalDamage / total, 0.0, 1.0) : 0;
            // The fill keeps one unit clear of the track's inner edge on each side; the max stops
            // a tiny track from giving a negative size.
            const double fw = share * std::max(0.0, in.W - 2), fh = std::max(0.0, in.H - 2);
            if (fw > 0 && fh > 0) shapes::DrawRect(dst, alphaOf(tc, 230 * f), in.X + 1, in.Y + 1, fw, fh);
        }
        std::string& dmg = text.begin();
        pauseStatsLargeNumber(dmg, row.TotalDamage);
        const ui::FrameText dmgText = text.finish();
        if (phone) {
            // Both figures are placed from the box's right edge by multiples of k, the same factor
            // that was taken off the bar, so offsets here and the 92 or 150 above must change
            // together.
            ui::drawUITextTwinned(dst, ui::TruncateUIText(dmgText, k * 42, size), alphaOf(tc, 230 * f), x + w - k * 76, t, size);
            ui::drawUITextTwinned(dst, ui::TruncateUIText(text.frameIntText("", row.TotalKills, ""), k * 28, size),
                                  alphaOf(labelGrey, 180 * f), x + w - k * 36, t, size);
        } else {
            ui::drawUITextTwinned(dst, ui::TruncateUIText(dmgText, k * 70, size), alphaOf(tc, 230 * f), x + w - k * 150, t, size);
            ui::drawUITextTwinned(dst, ui::TruncateUIText(text.frameIntText("", row.TotalKills, " KILLS"), k * 82, size),
                                  alphaOf(labelGrey, 180 * f), x + w - k * 86, t, size);
        }
        top += m.rowH;
    }
}

// Draws the RUN STATUS section and, in whatever depth remains under its three rows, a list of
// sources. Only the wide layout uses it, so the phone flag is fixed to false.
void endScreenDrawer::drawPauseZiziduPanel(drovik::Image* dst, int maxRows, double x, double y, double w, double h,
                                           double f) {
    const statsRow rows[] = {{"LIVES LOST", stats.livesLostText, orange},
                             {"CORE ZIZIDUES", stats.ziziduesText, red},
                             {"EARLY BONUS READY", stats.earlyBonusText, pausePagesGreen}};
    drawPauseSection(dst, "RUN STATUS", rows, red, x, y, w, h, f, false);
    if (stats.ziziduStatCount == 0) return;
    // Recomputes the metrics drawPauseSection used, to find where its rows end. The 3 must match
    // the number of rows above, or the list would start too high or too low.
    const sectionMetrics m = sectionMetricsForBox(false, 3, y, h);
    const double s = 12 * textScale(), bottom = y + h - 10;
    // Example at 100 % without growth, h = 300: the rows are 30 apart, so the heading stands at y
    // + 60 + 90 + 18 = y + 168. The first source is at y + 189.4 and each takes 19.4, so five fit
    // above y + 290.
    const double head = m.firstRowY + 3 * m.rowH + 18;
    // When even the heading would pass the bottom margin, the list is left out altogether.
    if (head + 1.2 * s > bottom) return;
    ui::drawUITextTwinned(dst, "ZIZIDU SOURCES", alphaOf(red, 190 * f), std::trunc(x + 13), std::trunc(head), 12);
    double r = head + 1.2 * s + 7;
    for (int i = 0; i < std::min(stats.ziziduStatCount, maxRows); ++i) {
        const double next = r + 5 + 1.2 * s;
        // next is where the following row would start, so a row is drawn only if its whole line
        // and the gap after it fit.
        if (next > bottom) break;
        const ziziduStat& z = stats.ziziduStats[size_t(i)];
        std::string& name = text.begin();
        pauseStatsUpper(name, z.Name);
        ui::drawUITextTwinned(dst, ui::TruncateUIText(text.finish(), w - 76, 12), alphaOf(pausePagesWhite, 185 * f),
                              std::trunc(x + 13), std::trunc(r), 12);
        drawRightText(dst, text.frameIntText("", z.Count, ""), alphaOf(red, 220 * f), x + w - 13, r, 12);
        r = next;
    }
}

// Draws the stats page. Panel, header and BACK button use the layout l and stay still; cards and
// sections use a scrolled copy and are drawn through the clip.
void endScreenDrawer::drawPauseStats(drovik::Image* dst, const sceneOverlayView& s, double f) {
    pauseStatsLayout l = s.currentPauseStatsLayoutForScene();
    l.textScale = double(ui::UIScalePercent()) / 100;  // the scale the page is drawn at
    const pauseStatsHeader hd = pauseStatsHeaderForLayout(l);
    // Fills the stats member that the meta line, cards, sections and both lower panels read, so it
    // has to come before any of them.
    s.pauseStatsSnapshot(stats);
    pausePagesSurface(dst, l.x, l.y, l.w, l.h, alphaOf(pausePagesCyan, 255 * f), alphaOf(pausePagesPanelFace, 230 * f), ui::SurfaceFloating,
            ui::AccentTop, 5);
    shapes::DrawLine(dst, alphaOf(pausePagesCyan, 90 * f), l.x + l.pad, hd.lineY, l.x + l.w - l.pad, hd.lineY, 1);
    ui::DrawVaveText(dst, "RUN TELEMETRY", alphaOf(pausePagesCyan, 255 * f), l.x + l.pad, hd.titleY, hd.titleSize, 1.3);
    {
        pauseStatsMetaText(text.begin(), stats);
        // The meta line shares its width with the BACK button, so it is cut to the panel less both
        // pads, the button and a gap of 18.
        ui::drawUITextTwinned(dst, ui::TruncateUIText(text.finish(), l.w - 2 * l.pad - l.backW - 18, hd.metaSize),
                              alphaOf(pausePagesWhite, 160 * f), std::trunc(l.x + l.pad), std::trunc(hd.metaY), hd.metaSize);
    }
    const pauseState& ps = s.presentation().pause;
    // A page opened directly labels its button RESUME, one reached from the menu BACK.
    drawPauseBackButton(dst, l, ps.statsDirect ? "RESUME" : "BACK", f, s.world().time);
    const pauseStatsBodyRect b = pauseStatsBody(l);
    pauseScrollState& scroll = s.pause().scroll;
    scroll.clamp(b.rect(), b.bodyMaxScroll, s.endScreenView().revision);
    // A copy moved up by the scroll offset and deepened by the full scroll range, so the content
    // is laid out at its whole height. With an offset of 40 and a range of 120, its top rises by
    // 40 and its foot ends 80 lower than the panel's.
    pauseStatsLayout moved = l;
    moved.y -= scroll.offset, moved.backY -= scroll.offset, moved.h += b.bodyMaxScroll;
    drovik::Image* body = endScreenClipImage(dst, clipView, b.rect());
    // The content top comes from the header of the moved layout, so everything placed from A
    // scrolls together.
    const double A = pauseStatsHeaderForLayout(moved).contentTop, x0 = moved.x + moved.pad, W = moved.w - 2 * moved.pad;
    // Kept for the whole page: without room in the frame's arena the text is
    // its own copy, which the rows below read.
    const ui::FrameText incomeText = [&] {
        std::string& t = text.begin();
        t += stats.incomeText;
        t += " / ";
        t += stats.lastIncomeText;
        return text.finish();
    }();
    // The rows hold this as a view, so incomeText has to live until the last section is drawn.
    const std::string_view income = incomeText;
    if (moved.phone) {
        // Two cards to a line with a gap of 9: W = 309 gives cards 150 wide.
        const double cw = (W - 9) / 2;
        drawPauseCard(body, "SCORE", stats.scoreText, x0, A, cw, 54, f, pausePagesYellow, true);
        drawPauseCard(body, "WAVE", stats.waveText, x0 + cw + 9, A, cw, 54, f, pausePagesCyan, true);
        drawPauseCard(body, "CORE", stats.livesText, x0, A + 63, cw, 54, f, red, true);
        drawPauseCard(body, "TIME", stats.timeText, x0 + cw + 9, A + 63, cw, 54, f, pausePagesGreen, true);
        const statsRow combat[] = {{"KILLED", stats.killsText, pausePagesWhite}, {"DAMAGE", stats.damageText, pausePagesYellow},
                                   {"ACTIVE", stats.activeEnemiesText, pausePagesCyan}, {"ZIZIDUES", stats.ziziduesText, red}};
        const statsRow economy[] = {{"CURRENCY", stats.currencyText, pausePagesYellow}, {"SPENT", stats.spentText, orange},
                                    {"INCOME", income, pausePagesGreen}, {"EARLY BONUS", stats.earlyBonusText, pausePagesGreen}};
        const statsRow run[] = {{"MULT", stats.multiplierText, amber}, {"RUSHED WAVES", stats.rushedWavesText, pausePagesCyan},
                                {"TOWERS", stats.towersText, pausePagesWhite}, {"UPGRADES", stats.upgradesText, pausePagesGreen}};
        // Above 100 % the sections deepen for their grown rows as far as the body holds them, each below moving down by as much.
        const double e = pauseStatsSectionGrowth(l), sh = 108 + e;
        drawPauseSection(body, "COMBAT", combat, red, x0, A + 126, W, sh, f, true);
        drawPauseSection(body, "ECONOMY", economy, pausePagesYellow, x0, A + 243 + e, W, sh, f, true);
        drawPauseSection(body, "RUN", run, violet, x0, A + 360 + 2 * e, W, sh, f, true);
        const double y3 = A + 477 + 3 * e;
        // The tower box takes the depth left to the padded foot of the content, but never less
        // than 96.
        drawPauseTowerPerformance(body, 3, x0, y3, W, std::max(96.0, moved.y + moved.h - moved.pad - y3),
                                  pauseStatsTowerDepthAt100(l), f, true);
    } else {
        // Four cards and three gaps of 18, which is the 54: W = 1054 gives cards 250 wide.
        const double cw = (W - 54) / 4;
        const std::pair<std::string_view, RGBA> cards[] = {{"SCORE", pausePagesYellow}, {"WAVE", pausePagesCyan}, {"CORE", red}, {"TIME", pausePagesGreen}};
        const std::string_view values[] = {stats.scoreText, stats.waveText, stats.livesText, stats.timeText};
        for (int i = 0; i < 4; ++i)
            drawPauseCard(body, cards[i].first, values[i], x0 + i * (cw + 18), A, cw, 104, f, cards[i].second, false);
        const double sw = (W - 18) / 2, right = x0 + sw + 18;
        const statsRow combat[] = {{"ENEMIES KILLED", stats.killsText, pausePagesWhite},
                                   {"ACTIVE ENEMIES", stats.activeEnemiesText, pausePagesCyan},
                                   {"DAMAGE DEALT", stats.damageText, pausePagesYellow},
                                   {"CORE ZIZIDUES", stats.ziziduesText, red}};
        const statsRow economy[] = {{"CURRENT CURRENCY", stats.currencyText, pausePagesYellow},
                                    {"STARTING CURRENCY", stats.startCurrencyText, pausePagesWhite},
                                    {"SPENT", stats.spentText, orange},
                                    {"CURRENT / LAST INCOME", income, pausePagesGreen}};
        const statsRow scoring[] = {{"SCORE MULTIPLIER", stats.multiplierText, amber},
                                    {"ACTIVE TIME BONUS", stats.timeBonusText, amber},
                                    {"RUSHED WAVES", stats.rushedWavesText, pausePagesCyan},
                                    {"NO-PAUSE BONUS", stats.noPauseText, pausePagesGreen}};
        const statsRow build[] = {{"TOWERS", stats.towersText, pausePagesWhite},
                                  {"TOWER TYPES", stats.towerTypesText, pausePagesCyan},
                                  {"UPGRADES", stats.upgradesText, pausePagesGreen},
                                  {"ARIA ABILITIES USED", stats.abilitiesText, violet}};
        // Above 100 % the sections deepen for their grown rows as far as the body holds them, the row below moving down by as much.
        const double e = pauseStatsSectionGrowth(l), sh = 174 + e;
        drawPauseSection(body, "COMBAT", combat, red, x0, A + 122, sw, sh, f, false);
        drawPauseSection(body, "ECONOMY", economy, pausePagesYellow, right, A + 122, sw, sh, f, false);
        drawPauseSection(body, "SCORING", scoring, amber, x0, A + 314 + e, sw, sh, f, false);
        drawPauseSection(body, "BUILD", build, violet, right, A + 314 + e, sw, sh, f, false);
        // The towers take 64 % of the width less half the gap, and the other panel the rest. W =
        // 1000 gives 631 + 18 + 351.
        const double y3 = A + 506 + 2 * e, h3 = moved.y + moved.h - moved.pad - y3, tw = 0.64 * W - 9;
        drawPauseTowerPerformance(body, 9, x0, y3, tw, h3, pauseStatsTowerDepthAt100(l), f, false);
        drawPauseZiziduPanel(body, 8, x0 + tw + 18, y3, W - tw - 18, h3, f);
    }
    // The scrollbar stands 5 to the right of the body, outside the clip, so it goes on dst.
    clipView.Reset();
    if (b.bodyMaxScroll > 0)
        ui::DrawScrollbar(dst, b.bodyX + b.bodyW + 5, b.bodyY, 4, b.bodyH, scroll.offset, b.bodyMaxScroll,
                          b.bodyH + b.bodyMaxScroll, b.bodyH);
}

// Draws the key reference as a banner above a two by two grid of sections. There is no scrolling
// and no clip, so every size is worked out from the panel; phone layouts return before anything is
// drawn.
void endScreenDrawer::drawPauseControls(drovik::Image* dst, const sceneOverlayView& s, double e) {
    const layoutMetrics lm = s.pauseLayoutMetrics();
    if (lm.phone()) return;
    const pauseStatsLayout l = currentPauseStatsLayout(lm);
    const pauseState& ps = s.presentation().pause;
    pausePagesSurface(dst, l.x, l.y, l.w, l.h, alphaOf(violet, 235 * e), alphaOf(pausePagesPanelFace, 230 * e), ui::SurfaceFloating,
            ui::AccentTop, 5);
    // The subtitle, the rule and the banner's body follow the scaled text above them, the subtitle
    // by what the title grows so it keeps its gap under it; at 100 % the fixed offsets hold.
    const double subtitleY = l.y + 66 + std::ceil(ui::VaveTextGrowth(26));
    // The rule takes the lowest of three limits: its fixed place, 8 under the BACK button, and 4
    // under the subtitle's line. Everything below is placed from it, so one growing text pushes
    // the whole body down.
    const double divider = std::max({l.y + 88, l.backY + l.backH + 8, subtitleY + ui::TextHeight(12) + 4});
    shapes::DrawLine(dst, alphaOf(violet, 95 * e), l.x + l.pad, divider, l.x + l.w - l.pad, divider, 1);
    ui::DrawVaveText(dst, "CONTROLS", alphaOf(violet, 235 * e), l.x + l.pad, l.y + 20, 26, 1.25);
    // The wording follows the input in use: controller, keyboard, or touch on a tablet without keys.
    int wording = 0;
    // An active virtual cursor wins over the tablet test. The number chosen here also picks the
    // banner and the rows, so all three describe the same input.
    if (s.input() != nullptr && s.input()->VirtualCursorActive()) wording = 1;
    else if (lm.tablet() && !ps.keyboardHints) wording = 2;
    ui::drawUITextTwinned(dst, pauseControlsSubtitle(wording), alphaOf(pausePagesWhite, 150 * e), std::trunc(l.x + l.pad),
                          std::trunc(subtitleY), 12);
    drawPauseBackButton(dst, l, ps.controlsDirect ? "RESUME" : "BACK", e, s.world().time);
    // The banner's text starts 5 under its title, or at 43 when the title is small enough. The box
    // then grows to hold it with 12 to spare, and is never under 76.
    const double bodyDY = std::max(43.0, 16 + ui::VaveTextHeight(16) + 5);
    const double bx = l.x + l.pad, by = divider + 22, bw = l.w - 2 * l.pad;
    const double bh = std::max(76.0, bodyDY + ui::TextHeight(13) + 12);
    pausePagesSurface(dst, bx, by, bw, bh, alphaOf(pausePagesCyan, 190 * e), alphaOf({0, 28, 28, 255}, 20 * e), ui::SurfaceRaised,
            ui::AccentLeft, 3);
    shapes::DrawLine(dst, alphaOf(pausePagesCyan, 80 * e), bx + 12, by + bh - 1, bx + bw - 12, by + bh - 1, 1);
    ui::DrawVaveText(dst, "PLACEMENT STAYS ARMED", alphaOf(pausePagesCyan, 230 * e), bx + 18, by + 16, 16, 1.1);
    ui::drawUITextTwinned(dst, pauseControlsBanner(wording), alphaOf(pausePagesWhite, 185 * e), std::trunc(bx + 18),
                          std::trunc(by + bodyDY), 13);
    // Two columns and two rows with gaps of 14. The sections split the depth left above the
    // panel's bottom pad, each at least 132 deep.
    const double top = by + bh + 14, sw = (l.w - 2 * l.pad - 14) / 2;
    const double sh = std::max(132.0, (l.y + l.h - l.pad - top - 14) / 2);
    constexpr RGBA colours[] = {pausePagesCyan, pausePagesGreen, violet, pausePagesYellow};
    // The key chips are 148 wide at 100 %; at a larger UI scale they grow by as
    // much as their widest key, and the descriptions move right by as much.
    double grow = 0;
    // All four sections are measured before any is drawn, so one growth applies to every chip and
    // the description columns line up across the grid.
    for (int k = 0; k < 4; ++k)
        for (const auto& r : pauseControlsRows(wording, k)) grow = std::max(grow, ui::TextWidthGrowth(r.key, 12));
    for (int k = 0; k < 4; ++k) {
        // Sections fill by lines: 0 and 1 are the top pair, 2 and 3 the bottom pair.
        const double x = bx + (k % 2) * (sw + 14), y = top + (k / 2) * (sh + 14);
        const RGBA c = colours[k];
        pausePagesSurface(dst, x, y, sw, sh, alphaOf(c, 215 * e), alphaOf(sectionFace, 0.72 * 200 * e), ui::SurfaceRaised,
                ui::AccentTop, 4);
        ui::DrawVaveText(dst, pauseControlsSections[size_t(k)], alphaOf(c, 215 * e), x + 15, y + 16, 15, 1.1);
        const auto rows = pauseControlsRows(wording, k);
        // Of the 68, 56 is the title's room above the first row and 12 is left at the foot. A
        // section 252 deep gives a pitch of 46 and chips 38 high.
        const double pitch = std::min(46.0, (sh - 68) / 4);
        const double chipH = std::max(30.0, pitch - 8);
        for (size_t i = 0; i < rows.size(); ++i) {
            const double rt = y + 56 + double(i) * pitch;
            ui::SurfaceRect in = pausePagesSurface(dst, x + 13, rt, 148 + grow, chipH, alphaOf(c, 120 * e),
                                         alphaOf(pausePagesDivided(c, 8), 34 * e), ui::SurfaceRecessed, ui::AccentLeft, 3);
            std::string_view key = rows[i].key;
            // The controller's confirm reads as the pad's own button, CONFIRM without one.
            if (key == "[confirm]") key = s.gpButtonLabel("confirm", "CONFIRM", padLabel);
            ui::DrawUITextInBoxSized(dst, ui::TruncateUIText(key, in.W - 12, 12), alphaOf(c, 215 * e), in.X, in.Y,
                                     in.W, in.H, 12);
            const double ty = std::trunc(rt + (chipH - 13 * textScale() * 1.2) / 2);
            // The chip starts 13 in and is 148 wide, so it ends at 161; the text begins 17 further
            // on, at 178. Taking 194 from the section's width leaves a margin of 16 on the right,
            // and grow moves the start and shortens the room equally.
            ui::drawUITextTwinned(dst, ui::TruncateUIText(rows[i].description, sw - 194 - grow, 13),
                                  alphaOf(pausePagesWhite, 190 * e), std::trunc(x + 178 + grow), ty, 13);
        }
    }
}

}  // namespace hw::gameplay::endscreen
