/*
 * Draws co-op marks and switchyard routes straight onto an image, from small mark records. A seat
 * is told apart by shape as well as colour: a ring holding a cross for the first seat and one
 * holding a diamond for the second. Pings carry their own colours and pulse, while a partner's
 * presence takes its colour and opacity from the record. The routing overlay is independent of
 * both and draws lines, dashes and two boxes.
 */
#include <algorithm>
#include <cmath>

#include "internal/core/format.hpp"
#include "internal/data/towers.hpp"
#include "internal/draw/catalogue.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/scenes/gameplay/render/layers.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/text_growth.hpp"

namespace hw::gameplay::render {

void drawCoopPings(drovik::Image* dst, std::span<const coopPingMark> pings) {
    for (const coopPingMark& p : pings) {
        if (!p.live) continue;
        const double pulse = std::sin(0.18 * double(p.age));
        // Full strength while 240 or more is left, then a straight fade. Alpha runs from 230 down
        // to 80, so a ping is still visible on its last frame: 120 left gives 155.
        const double fade = std::clamp(double(p.left) / 240, 0.0, 1.0);
        const uint8_t a = uint8_t(80 + 150 * fade);
        // The ring breathes between radius 25 and 33, and the inner mark is sized from it so that
        // both move together.
        const double r = (0.5 + 0.5 * pulse) * 8 + 25;
        const shapes::RGBA c = p.seat == 0 ? shapes::RGBA{0, 255, 255, a} : shapes::RGBA{255, 0, 255, a};
        shapes::DrawPolygonOutline(dst, c, p.x, p.y, r, 64, 0, 3);
        if (p.seat == 0) {
            const double h = 0.55 * r;
            shapes::DrawLine(dst, c, p.x - h, p.y, p.x + h, p.y, 2);
            shapes::DrawLine(dst, c, p.x, p.y - h, p.x, p.y + h, 2);
        } else {
            // The diamond's corners lie at 0.72 of the radius, inside the ring.
            const double d = 0.72 * r;
            shapes::DrawLine(dst, c, p.x - d, p.y, p.x, p.y - d, 2);
            shapes::DrawLine(dst, c, p.x, p.y - d, p.x + d, p.y, 2);
            shapes::DrawLine(dst, c, p.x + d, p.y, p.x, p.y + d, 2);
            shapes::DrawLine(dst, c, p.x, p.y + d, p.x - d, p.y, 2);
        }
        // The label follows the breathing ring's edge; truncation makes it move in whole units.
        ui::drawUITextTwinned(dst, p.label, c, std::trunc(p.x + r + 7), std::trunc(p.y - 6), 11);
    }
}

void drawCoopPresenceMarker(drovik::Image* dst, uint8_t seat, shapes::RGBA c, double x, double y, double radius) {
    shapes::DrawPolygonOutline(dst, c, x, y, radius, 64, 0, 2);
    // The test here is for seat 1, with the cross for any other value, whereas drawCoopPings tests
    // for seat 0. The two agree for seats 0 and 1.
    if (seat == 1) {
        const double r = 0.72 * radius;
        shapes::DrawLine(dst, c, x - r, y, x, y - r, 2);
        shapes::DrawLine(dst, c, x, y - r, x + r, y, 2);
        shapes::DrawLine(dst, c, x + r, y, x, y + r, 2);
        shapes::DrawLine(dst, c, x, y + r, x - r, y, 2);
    } else {
        const double r = 0.58 * radius;
        shapes::DrawLine(dst, c, x - r, y, x + r, y, 2);
        shapes::DrawLine(dst, c, x, y - r, x, y + r, 2);
    }
}

void drawCoopPartnerPresence(drovik::Image* dst, const coopPresenceMark& p) {
    if (dst == nullptr || !p.shown) return;
    // Rounded and clamped before narrowing, as a value past 255 would not fit the byte. At opacity
    // 0.5, 220 becomes 110.
    auto alpha = [&](double a) { return uint8_t(std::clamp<long>(std::lround(a * p.opacity), 0, 255)); };
    const uint8_t a220 = alpha(220), a65 = alpha(65), a18 = alpha(18), a48 = alpha(48);
    auto col = [&](uint8_t a) { return shapes::RGBA{p.color[0], p.color[1], p.color[2], a}; };
    // Seats count from 0, labels from 1.
    const int64_t n = int64_t(p.seat) + 1;
    // Grown from what they read at 100 % in this window, as the HUD's small lines.
    const double labelSize = ui::ReadableBaseSize(10);
    // Drawn before the cursor check, so a partner's selection shows even when there is no cursor
    // to draw.
    if (p.selection) {
        shapes::DrawPolygonOutline(dst, col(a18), p.selX, p.selY, p.selRange, 64, 0, 1);
        drawCoopPresenceMarker(dst, p.seat, col(a65), p.selX, p.selY, 11 + p.selSize);
        ui::drawUITextTwinned(dst, Sprintf("P%d SELECTED", n), col(a220), std::trunc(p.selX + p.selSize + 17),
                              std::trunc(p.selY - 7), labelSize);
    }
    if (!p.cursor) return;
    const double x = p.cursorX, y = p.cursorY;
    if (const data::TowerDef* d = p.intent) {
        // The range is scaled to the world, while the body and the label offset use the
        // definition's size as it is.
        const double r = p.worldScale * d->Range;
        shapes::DrawFilledPolygon(dst, col(a18), x, y, r, 64, 0);
        shapes::DrawPolygonOutline(dst, col(a65), x, y, r, 64, 0, 1);
        shapes::DrawGlowShape(dst, shapes::ShapeType(d->Shape), col(a48), false, x, y, d->Size, 0, col(255));
        ui::drawUITextTwinned(dst, Sprintf("P%d INTENT", n), col(a65), std::trunc(x + d->Size + 17), std::trunc(y + 15), labelSize);
    }
    drawCoopPresenceMarker(dst, p.seat, col(a220), x, y, 12);
    // Over an intent the seat's name stands in its label column, past the
    // glow that would otherwise run under it.
    const double labelX = p.intent ? std::max(16.0, p.intent->Size + 17) : 16;
    ui::drawUITextTwinned(dst, Sprintf("P%d", n), col(a220), std::trunc(x + labelX), std::trunc(y - 18), labelSize);
}

void drawSwitchyardRouting(drovik::Image* dst, const switchyardOverlay& o) {
    const shapes::RGBA cyan{0, 255, 255, 150}, amber{255, 190, 60, 255};
    // Starting at 1 pairs each point with the one before it, so a route of no points or one point
    // draws nothing.
    for (size_t i = 1; i < o.chosen.size(); ++i)
        shapes::DrawLine(dst, cyan, o.chosen[i - 1].X, o.chosen[i - 1].Y, o.chosen[i].X, o.chosen[i].Y, 3);
    // A dash starts every 26 units along each segment and runs 14, cut at its end.
    for (size_t i = 1; i < o.preview.size(); ++i) {
        const geom::Vec2 a = o.preview[i - 1], b = o.preview[i];
        const double len = std::hypot(b.X - a.X, b.Y - a.Y);
        // Two equal points have no direction, and the division below would have a zero divisor.
        if (!(len > 0)) continue;
        const double ux = (b.X - a.X) / len, uy = (b.Y - a.Y) / len;
        // A segment of length 60 gets dashes at 0 to 14, 26 to 40 and 52 to 60. The pattern starts
        // afresh at each corner.
        for (double d = 0; d < len; d += 26) {
            const double e = std::min(len, d + 14);
            shapes::DrawLine(dst, amber, a.X + ux * d, a.Y + uy * d, a.X + ux * e, a.Y + uy * e, 3);
        }
    }
    for (size_t k = 0; k < 2; ++k) {
        const auto& [tl, br] = o.boxes[k];
        // The architect's own box is the faint cyan one. A value other than 0 or 1 matches
        // neither, and both turn amber.
        const shapes::RGBA c = int64_t(k) == o.architect ? shapes::RGBA{0, 255, 255, 65} : shapes::RGBA{255, 190, 60, 130};
        shapes::DrawRectOutline(dst, c, tl.X, tl.Y, br.X - tl.X, br.Y - tl.Y, 2);
    }
}

}  // namespace hw::gameplay::render
