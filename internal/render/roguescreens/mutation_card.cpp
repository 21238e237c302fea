#include <algorithm>
#include <cmath>

#include "internal/render/roguescreens/painters.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/text_growth.hpp"

namespace hw::roguescreens {
namespace {

RGBA scaled(RGBA c, int n, double alpha) {
    return {uint8_t(c.R / n), uint8_t(c.G / n), uint8_t(c.B / n), uint8_t(std::clamp(alpha, 0.0, 255.0))};
}

RGBA faded(RGBA c, double alpha) { return scaled(c, 1, alpha); }

// The strips' width, and the name's and description's width inside them.
double stripWidth(double iw) { return std::clamp(0.055 * iw, 10.0, 16.0); }
double nameWidth(double iw) { return iw - 2 * stripWidth(iw) - 32; }

// The room under the description box: the key hint's line at 100 %, and what
// that line grows by at a larger UI scale, so the hint keeps clear of the box.
double boxFoot() { return 28 + ui::TextGrowth(15); }

// From the card's top to the description box's: the header band, the art box
// (ah high) and the name's line.
double descriptionTop(std::string_view name, double iw, double s, double ah) {
    const double ns = ui::FitUIFontSize(name, nameWidth(iw), s, 8);
    return 48 + ui::TextGrowth(s - 2) + ah + 12 + ui::TextGrowth(ns) / 2 + ui::TextHeight(ns) + 8;
}

}  // namespace

double rogueMutationCardHintY(double y, double h) { return y + h - 18 - ui::TextGrowth(15) / 2; }

double rogueMutationCardHeight(std::string_view name, std::string_view description, double w, double s,
                               double descSize) {
    const double tw = nameWidth(w);
    const double text = ui::MeasureUITextWrapped(description, tw - 12, descSize);
    // The box keeps its 6 above and below the text; the art box takes 0.22 of
    // the card's height, held between 46 and 72.
    const double k = descriptionTop(name, w, s, 0) + std::max(42.0, text + 12) + boxFoot();
    double h = k + 46;
    if (h > 46 / 0.22) h = std::max(k / 0.78, h);
    if (0.22 * h > 72) h = k + 72;
    return std::ceil(h);
}

uint8_t rogueControlSurfaceState(bool enabled, bool selected, bool hovered, bool leftHeld) {
    if (!enabled) return ui::StateDisabled;
    if (hovered && leftHeld) return ui::StatePressed;
    if (selected) return ui::StateSelected;
    if (hovered) return ui::StateHover;
    return ui::StateIdle;
}

RGBA drawRogueMutationCard(drovik::Image* dst, std::string_view name, std::string_view description, bool hovered,
                           bool selected, double x, double y, double w, double h, double s, double a,
                           bool leftHeld) {
    if (!dst || !(a > 0)) return magenta;
    a = std::min(a, 1.0);
    ui::SurfaceStyle style;
    style.Accent = faded(magenta, 255 * a);
    style.Fill = scaled(magenta, 12, (hovered || selected ? 230 : 185) * a);
    style.Elevation = ui::SurfaceRaised;
    style.State = rogueControlSurfaceState(true, selected, hovered, leftHeld);
    style.AccentSide = ui::AccentLeft;
    style.Depth = 4;
    const ui::SurfaceRect in = ui::DrawSurface(dst, x, y, w, h, style);
    const double ix = in.X, iy = in.Y, iw = in.W, ih = in.H;
    const double sw = stripWidth(iw);
    shapes::DrawRect(dst, faded(magenta, 92 * a), ix, iy, sw, ih);
    shapes::DrawRect(dst, faded(cyan, 70 * a), ix + iw - sw, iy, sw, ih);
    for (int i = 0; i < 7; ++i) {
        const double ry = iy + 18 + 18 * i;
        if (ry + 9 > iy + ih - 10) break;
        shapes::DrawRect(dst, faded(green, 95 * a), ix + 0.25 * sw, ry, 0.5 * sw, 9);
        shapes::DrawRect(dst, faded(magenta, 90 * a), ix + iw - 0.75 * sw, ry + 7, 0.5 * sw, 9);
    }
    const double bx = ix + sw, bw = iw - 2 * sw;
    // The header band holds its title's measured line at a large UI scale;
    // what lies below moves down by as much.
    const double grow = ui::TextGrowth(s - 2), band = 42 + grow;
    shapes::DrawRect(dst, scaled(magenta, 8, 165 * a), bx, iy, bw, band);
    shapes::DrawLine(dst, faded(cyan, 120 * a), bx + 8, iy + band, ix + iw - sw - 8, iy + band, 1);
    ui::DrawUITextCenteredSized(dst, "MUTATION", int(ix + iw / 2), int(iy + 12 + grow / 2), green, s - 2);
    const double ax = bx + 14, ay = iy + 48 + grow, aw = bw - 28, ah = std::clamp(0.22 * ih, 46.0, 72.0);
    shapes::DrawRect(dst, scaled(magenta, 14, 105 * a), ax, ay, aw, ah);
    shapes::DrawRectOutline(dst, faded(cyan, 150 * a), ax, ay, aw, ah, 1);
    const double mid = ay + ah / 2, top = mid - 0.24 * ah, bottom = mid + 0.24 * ah;
    // The five crossings start 12 in from each side of the box.
    const double cross = 0.125 * aw, step = 0.25 * (aw - 24);
    for (int i = 0; i < 5; ++i) {
        const double hx = ax + 12 + i * step;
        const double p = i % 2 == 0 ? top : bottom, q = i % 2 == 0 ? bottom : top;
        shapes::DrawLine(dst, faded(cyan, 135 * a), hx, p, hx + cross, q, 1.5);
        shapes::DrawLine(dst, faded(magenta, 150 * a), hx, q, hx + cross, p, 1.5);
        shapes::DrawFilledPolygon(dst, faded(green, 110 * a), hx, p, 4, 6, 0);
    }
    const double tw = nameWidth(iw);
    const double ns = ui::FitUIFontSize(name, tw, s, 8);
    // Centred on ny: below the icons' box by half its line's growth too.
    const double ny = ay + ah + 12 + ui::TextGrowth(ns) / 2;
    ui::DrawUITextCenteredSized(dst, name, int(ix + iw / 2), int(ny), magenta, ns);
    const double dx = bx + 16, dy = iy + descriptionTop(name, iw, s, ah);
    const double dh = std::max(42.0, iy + ih - dy - boxFoot());
    shapes::DrawRect(dst, RGBA{10, 15, 25, uint8_t(155 * a)}, dx, dy, tw, dh);
    shapes::DrawRectOutline(dst, faded(magenta, 150 * a), dx, dy, tw, dh, 1);
    const double size = fitWrappedTextSize(description, tw - 12, std::max(dh - 12, ui::TextHeight(7)), s - 3, 7).first;
    ui::DrawUITextWrapped(dst, description, faded(white, 255 * a), dx + 6, dy + 6, tw - 12, size);
    if (selected) shapes::DrawRectOutline(dst, faded(amber, 255 * a), ix + 4, iy + 4, iw - 8, ih - 8, 1);
    return magenta;
}

}  // namespace hw::roguescreens
