/*
 * Computes where the HUD's top bar and footer pieces stand, as plain rectangles, without drawing
 * anything. currentHUDMetrics copies the live layout into one hudMetrics value, and the other
 * layout functions work from that value plus measured text. Text growth feeds the top bar: the
 * readout size gives a growth factor, which shifts the wave block, which in turn places the wave
 * controls, health zone and material faces. The footer is laid out once as a footerLayout, and the
 * cover test and help button read from it.
 */
#include "internal/scenes/gameplay/hud/layout.hpp"

#include <algorithm>

#include "internal/scenes/gameplay/input/tablet_footer.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/text_growth.hpp"

namespace hw::gameplay::hud {

hudMetrics currentHUDMetrics() {
    const auto& l = game::Layout();
    hudMetrics m;
    m.screenClass = l.screenClass;
    m.screenW = double(l.ScreenWidth), m.screenH = double(l.ScreenHeight);
    m.insetLeft = double(l.SafeInsetLeft), m.insetTop = double(l.SafeInsetTop);
    m.insetRight = double(l.SafeInsetRight), m.insetBottom = double(l.SafeInsetBottom);
    m.topBarHeight = double(l.TopBarHeight), m.footerHeight = double(l.FooterHeight);
    m.minTouchTarget = double(l.MinTouchSize);
    m.gameAreaX = double(l.GameAreaX), m.gameAreaY = double(l.GameAreaY);
    m.gameAreaW = double(l.GameAreaW), m.gameAreaH = double(l.GameAreaH);
    const game::UIRect panel = game::PanelRect();
    m.panelX = panel.X, m.panelY = panel.Y, m.panelW = panel.W, m.panelH = panel.H;
    const game::UILayoutMetrics lm = game::CurrentLayoutMetrics();
    m.revision = lm.Revision;
    // A native scale of zero or less falls back to 1, so dividing by it stays possible.
    m.nativePointScale = lm.NativeScale > 0 ? lm.NativeScale : 1;
    m.nativeSafeArea = l.nativePanels;
    m.renderW = l.physWidth, m.renderH = l.physHeight;
    m.layoutScale = game::LayoutScale();
    m.uiScalePercent = ui::UIScalePercent();
    return m;
}

ui::RGBA topHUDMaterialFace(ui::RGBA accent, uint8_t state, bool grouped, bool control) {
    // The face is 96.5 % dark panel and 3.5 % accent, cut to an integer. A full accent channel
    // over panel value 10 gives 9.65 + 8.925, so 18.
    auto mix = [](uint8_t panel, uint8_t a) { return uint8_t(int(panel * 0.965 + a * 0.035)); };
    // Alphas by state: not grouped, grouped control, grouped plain zone.
    struct row {
        uint8_t plain, groupedControl, groupedZone;
    };
    static constexpr row idle{174, 150, 92}, hovered{212, 212, 132}, active{198, 198, 126}, pressed{204, 204, 204},
        disabled{148, 148, 148};
    const row* r = &idle;
    // States 2 and 4 share the active row, 5 and 6 the disabled one, and an unknown state falls
    // back to idle.
    switch (state) {
    case 1: r = &hovered; break;
    case 2:
    case 4: r = &active; break;
    case 3: r = &pressed; break;
    case 5:
    case 6: r = &disabled; break;
    default: break;
    }
    // The control flag counts only when grouped: a hovered face is 212 alone or as a grouped
    // control, but 132 as a grouped plain zone.
    uint8_t a = !grouped ? r->plain : control ? r->groupedControl : r->groupedZone;
    return {mix(5, accent.R), mix(10, accent.G), mix(20, accent.B), a};
}

// Width is 22 % of the room, held to 58..72, so 300 gives 66. Height is 54 from 60 up, otherwise
// the room less 6, or less 8 when that would fall under 34: 50 gives 44 and 39 gives 31. The
// negated comparison also turns away a NaN width.
std::optional<std::pair<double, double>> desktopHUDPipSize(double availW, double availH) {
    if (!(availW > 0) || availH <= 20) return std::nullopt;
    double w = std::min(72.0, std::max(58.0, 0.22 * availW));
    double h = availH >= 60 ? 54 : availH - 6;
    if (h < 34) h = availH - 8;
    if (!(w > 0) || !(h > 0)) return std::nullopt;
    return std::pair{w, h};
}

readoutLines desktopReadoutLines(const hudMetrics& m) {
    // 20 apart with a pixel of the font's descent to spare; the bar's inner
    // face (3 in from each edge) bounds how tall two lines may grow.
    constexpr double line100 = 21;
    const double line = ui::MeasureText("0", 18).second;
    const double most = std::max(line100, (m.barHeight() - 6) / 2 - 2);
    // The line may grow to what half the bar's inner face holds, and beyond that the font shrinks
    // instead. In a bar of 60 the limit is 25, so a measured line of 30 gives size 15.
    const double fitted = std::min(line, most);
    const double extra = std::max(0.0, fitted - line100);
    readoutLines r;
    if (line > fitted) r.size = 18 * fitted / line;
    // Extra height is split evenly, keeping the pair centred on 20: with 4 extra the lines stand
    // at 8 and 32.
    r.first = 10 - extra / 2, r.second = 30 + extra / 2;
    return r;
}

// Measures growth from the fitted size, so a readout shrunk to fit the bar widens its zones less.
// The floor of 1 keeps zones from dropping below their 100 % widths.
double desktopReadoutGrowth(const hudMetrics& m) {
    return std::max(1.0, ui::EffectiveTextSize(desktopReadoutLines(m).size) / 18);
}

double desktopFPSZoneWidening(const hudMetrics& m) {
    // Its right-aligned lines have the 131 from the zone's left edge to
    // their end at 100 %.
    return 131 * (desktopReadoutGrowth(m) - 1);
}

double desktopFPSZoneRoom(const hudMetrics& m, bool fpsShown) {
    return fpsShown ? 145 + desktopFPSZoneWidening(m) : 0;
}

double desktopWaveInfoX(const hudMetrics& m) {
    // The economy box holds its lines in the 287 from their inset to its
    // edge at 100 %; it widens as they do.
    return 325 + m.left() + 287 * (desktopReadoutGrowth(m) - 1);
}

bool desktopWaveStatusBesideTitle(const hudMetrics& m) { return m.uiScalePercent > 100; }

// Wave block width; the pip controls are placed from its right edge, so widening it moves them
// too. A need of 200 against the 178 adds 22.
double desktopWaveInfoWidth(const hudMetrics& m) {
    if (!desktopWaveStatusBesideTitle(m)) return desktopWaveInfoW;
    // Above 100 % the bar has no height for the status under the title, so
    // it stands after the title: the block widens so a two-digit wave's title
    // and the widest timer or bonus keep their sizes in the 178 the title
    // has at the block's own width.
    const double status = std::max(ui::MeasureText("88.8s", 17).first, ui::MeasureText("+888", 17).first);
    const double need = ui::MeasureText("WAVE 88/88", 18).first + 12 + status + 10;
    return desktopWaveInfoW + std::max(0.0, need - 178);
}

waveControlRects desktopWaveControlsRectLayout(const hudMetrics& m) {
    waveControlRects r;
    double zoneX = desktopWaveInfoX(m);
    // A missing bar height is taken as 60, which yields pips 54 tall.
    double b = m.topBarHeight > 0 ? m.topBarHeight : 60;
    const double zoneW = desktopWaveInfoWidth(m);
    auto size = desktopHUDPipSize(zoneW, b);
    if (!size) return r;
    auto [bw, bh] = *size;
    double autoX = zoneX + zoneW - 10 - bw;
    double waveX = autoX - 8 - bw;
    // At least 96 must remain left of the wave button, otherwise the result goes back without ok
    // set. With 58-wide pips that takes a zone of 230: 230 - 10 - 58 - 8 - 58 = 96. Callers must
    // test ok before using the rectangles.
    if (waveX < zoneX + 96) return r;
    double y = (b - bh) / 2 + m.top();
    r.ok = true;
    r.waveButton = {waveX, y, bw, bh};
    r.autoButton = {autoX, y, bw, bh};
    r.pairX = waveX;
    return r;
}

UIRect desktopHealthZoneBounds(const hudMetrics& m, double telemetryX, double telemetryW) {
    double x = telemetryX + telemetryW;
    // On tablets the health zone starts where the wave button would stand, since the top bar's
    // materials leave the wave controls out there.
    if (m.tablet()) {
        if (auto c = desktopWaveControlsRectLayout(m); c.ok) x = c.waveButton.X;
    }
    // The lives stand 42 in, with 76 to the zone's edge at 100 %.
    return {x, m.top(), 118 + 76 * (desktopReadoutGrowth(m) - 1), m.barHeight()};
}

UIRect desktopEconomyZoneBounds(const hudMetrics& m, double telemetryX) {
    return {m.left(), m.top(), telemetryX - 16 - m.left(), m.barHeight()};
}

topBarMaterialRects desktopTopBarMaterials(const hudMetrics& m, bool fpsShown, double rightEdge, double telemetryX,
                                           double telemetryW) {
    topBarMaterialRects r;
    double y = m.top() + 3, h = m.barHeight() - 6;
    double right = m.tablet() ? m.rightEdge() : rightEdge;
    // The economy face ends at telemetryX - 20 and the telemetry face starts at telemetryX - 12,
    // leaving 8 between them. Widths are floored at 0 for narrow bars.
    r.economy = {3 + m.left(), y, std::max(0.0, telemetryX - 23 - m.left()), h};
    auto hz = desktopHealthZoneBounds(m, telemetryX, telemetryW);
    r.health = {hz.X + 4, y, std::max(0.0, hz.W - 8), h};
    auto controls = desktopWaveControlsRectLayout(m);
    double end = controls.ok ? controls.waveButton.X - 4 : telemetryX + telemetryW - 4;
    r.telemetry = {telemetryX - 12, y, std::max(0.0, end - (telemetryX - 12)), h};
    if (controls.ok && !m.tablet()) {
        r.waveButton = controls.waveButton;
        r.autoButton = controls.autoButton;
        r.hasWaveControls = true;
    }
    if (fpsShown) {
        const double wider = desktopFPSZoneWidening(m);
        // The face sits 4 in from both sides of the room desktopFPSZoneRoom reserves: 145 less 8
        // is 137, and both grow by the same widening.
        r.fps = {right - 141 - wider, y, 137 + wider, h};
        r.hasFPS = true;
    }
    return r;
}

UIRect desktopWaveTelemetryBounds(const hudMetrics& m) {
    // The FPS flag and right edge passed here do not affect the telemetry rectangle.
    return desktopTopBarMaterials(m, false, m.screenW, desktopWaveInfoX(m), desktopWaveInfoWidth(m)).telemetry;
}

// Takes 30 % of the width within 440..580, then cuts it to the room: 1600 wide gives 480, or 320
// if only 320 is free. Negative room gives 0.
double desktopFooterContextWidth(double width, double room) {
    return std::max(0.0, std::min(std::clamp(0.3 * width, 440.0, 580.0), room));
}

// Edges count as inside. Ungrouped, the gaps between zones are not covered; grouped, the full
// width is. Zones of zero width are ignored.
bool desktopFooterCovers(const hudMetrics& m, const footerLayout& f, bool grouped, double x, double y) {
    if (m.phone() || m.footerHeight <= 0 || y < f.y || y > f.y + f.height) return false;
    auto within = [x](double left, double w) { return w > 0 && x >= left && x <= left + w; };
    if (grouped) return within(0, f.width);
    return within(f.contextX, f.contextW) || within(f.ariaX, f.ariaW) || within(f.helpX, f.helpW) ||
           within(f.statusX, f.statusW);
}

footerLayout desktopFooterLayout(const hudMetrics& m, std::optional<std::pair<double, double>> ariaDeck) {
    footerLayout f;
    f.height = m.tablet() ? std::max(m.footerHeight, m.minTouchTarget) : m.footerHeight;
    f.y = m.screenH - m.insetBottom - f.height;
    f.width = m.screenW;
    // Tablets take help and controls from the strip layout and return before ariaDeck is looked
    // at.
    if (m.tablet()) {
        const double u = std::max(0.0, m.screenW - m.insetLeft - m.insetRight);
        const tabletFooterStrip strip = tabletFooterStripLayout(m);
        f.helpX = strip.helpX;
        f.helpW = strip.helpW;
        f.statusX = strip.controls.X;
        f.statusW = strip.controls.W;
        f.contextX = m.insetLeft;
        f.contextW = desktopFooterContextWidth(u, f.helpX - m.insetLeft - 8);
        return f;
    }
    if (ariaDeck) {
        auto [deckX, deckW] = *ariaDeck;
        // The "ARIA" label's room left of the deck follows the measured label.
        const double room = std::max(72.0, 16 + ui::MeasureText("ARIA", 17).first + 12);
        f.ariaX = std::max(290.0, deckX - room);
        f.ariaW = deckW + room + 18;
        // The right limit is applied last and so wins over the left minimum of 290. Those 290 hold
        // the gaps and the 58-wide help slot, 74 in all, and leave at least 216 for the status.
        if (f.ariaX + f.ariaW > m.screenW - 290) f.ariaX = m.screenW - 290 - f.ariaW;
        f.contextX = 0;
        f.contextW = desktopFooterContextWidth(m.screenW, f.ariaX - 8);
        f.helpX = f.ariaX + f.ariaW + 8;
        f.helpW = 58;
        f.statusX = f.helpX + 66;
        f.statusW = std::max(0.0, m.screenW - f.statusX);
        return f;
    }
    // Without a deck the zones are placed from the right: on 1280 the status takes 307.2, and help
    // starts at 906.8.
    f.statusW = std::max(220.0, 0.24 * m.screenW);
    f.helpX = m.screenW - f.statusW - 8 - 58;
    f.helpW = 58;
    f.statusX = f.helpX + 66;
    f.contextX = 0;
    f.contextW = desktopFooterContextWidth(m.screenW, f.helpX - 8);
    return f;
}

speedControlRects desktopSpeedControlsRectLayout(double x, double y, double w, double h) {
    speedControlRects r;
    if (w <= 128 || h <= 20) return r;
    auto size = desktopHUDPipSize(w, h);
    if (!size) return r;
    auto [bw, bh] = *size;
    r.textX = x + 2 * bw + 20;
    r.textW = x + w - r.textX;
    // Returning a fresh value drops the text fields already written. With 58-wide pips the text
    // needs a total width of 226: 226 - 116 - 20 = 90.
    if (r.textW < 90) return {};
    double by = y + (h - bh) / 2;
    r.slower = {x, by, bw, bh};
    r.faster = {x + bw + 8, by, bw, bh};
    r.ok = true;
    return r;
}

std::optional<UIRect> footerHelpButtonRect(const hudMetrics& m, double x, double y, double w, double h) {
    double e = m.tablet() ? std::max(34.0, m.minTouchTarget) : 34;
    if (w < e || h < e) return std::nullopt;
    // The square deepens by what its "?" grows, as far as the slot holds it,
    // so the grown glyph's dot stays clear of the accent line at the foot.
    e = std::max(e, std::min({34 + ui::VaveTextGrowth(18), w, h}));
    return UIRect{x + (w - e) / 2, y + (h - e) / 2, e, e};
}

std::optional<UIRect> desktopFooterHelpButtonRect(const hudMetrics& m, const footerLayout& f) {
    if (m.phone() || m.footerHeight <= 0 || f.helpW <= 0) return std::nullopt;
    return footerHelpButtonRect(m, f.helpX, f.y, f.helpW, f.height);
}

// The deck shifts the help slot, so pass the same ariaDeck the footer is laid out with, or the hit
// area will not match.
bool hitDesktopFooterHelpButton(const hudMetrics& m, double x, double y,
                                std::optional<std::pair<double, double>> ariaDeck) {
    if (m.phone()) return false;
    const auto r = desktopFooterHelpButtonRect(m, desktopFooterLayout(m, ariaDeck));
    return r && insideInclusive(*r, x, y);
}

}  // namespace hw::gameplay::hud
