/*
 * Gathers tooltip rectangles while a screen draws, finds the one under the cursor and hands its
 * texts to the tooltip drawing, and separately cuts a target image down to a scroll region.
 * Entries are added first and looked up afterwards by DrawHoverTooltip. In the hit list n is the
 * live length, while slots may hold older entries beyond it.
 */
#include "internal/render/roguescreens/tooltips.hpp"

#include <algorithm>
#include <cmath>

#include "internal/ui/toast.hpp"

namespace hw::roguescreens {

void TooltipHitList::Restart() {
    // Swapping in a fresh vector gives back storage that an overlong frame grew; resetting n alone
    // would keep it.
    if (slots.capacity() != reserved || slots.size() > reserved) {
        std::vector<rogueTooltipRect> fresh;
        fresh.reserve(reserved);
        slots.swap(fresh);
    }
    n = 0;
}

void TooltipHitList::Add(std::string_view id, double x, double y, double w, double h, std::string_view title,
                         std::string_view body, std::string_view footer, RGBA accent) {
    // A slot is appended when no old one is left to overwrite. That may move the storage, so a
    // pointer from HitAt does not outlive the next Add.
    if (n == slots.size()) slots.emplace_back();
    rogueTooltipRect& r = slots[n++];
    r.id.assign(id);
    r.x = x, r.y = y, r.w = w, r.h = h;
    r.title.assign(title);
    r.body.assign(body);
    r.footer.assign(footer);
    r.accentColor = accent;
}

void TooltipHitList::AddClipped(std::string_view id, std::string_view title, std::string_view body,
                                std::string_view footer, double vx, double vy, double vw, double vh, double ix,
                                double iy, double iw, double ih, RGBA accent) {
    // An item spanning 0 to 100 in a viewport from 40 to 90 becomes x 40, width 50. Rectangles
    // that merely touch add nothing.
    double x0 = std::max(ix, vx), y0 = std::max(iy, vy);
    double x1 = std::min(ix + iw, vx + vw), y1 = std::min(iy + ih, vy + vh);
    if (x0 >= x1 || y0 >= y1) return;
    Add(id, x0, y0, x1 - x0, y1 - y0, title, body, footer, accent);
}

const rogueTooltipRect* TooltipHitList::HitAt(double px, double py) const {
    for (size_t i = 0; i < n; ++i) {
        const rogueTooltipRect& r = slots[i];
        if (r.x <= px && px <= r.x + r.w && r.y <= py && py <= r.y + r.h) return &r;
    }
    return nullptr;
}

void DrawHoverTooltip(drovik::Image* dst, ui::PointerClaims* claims, const TooltipHitList& list, double cursorX,
                      double cursorY, double safeX, double safeY, double safeW, double safeH, ScreenClass cls) {
    if (!dst || list.size() == 0) return;
    const rogueTooltipRect* r = list.HitAt(cursorX, cursorY);
    if (!r) return;
    ui::TooltipContent c;
    c.Title = r->title;
    c.Body = r->body;
    c.Footer = r->footer;
    c.Accent = r->accentColor;
    // On a phone the width follows the safe area, 400 giving 360, and stops at 0 for a narrow one.
    c.Width = cls == ScreenClass::Desktop ? 300 : (cls == ScreenClass::Tablet ? 360 : std::max(0.0, safeW - 40));
    c.TextSize = cls == ScreenClass::Desktop ? 18 : (cls == ScreenClass::Tablet ? 19 : 20);
    ui::DrawTooltipWithin(dst, claims, r->x + r->w / 2, r->y, safeX, safeY, safeW, safeH, c);
}

namespace {

// A pixel coordinate from a double, held to the range an image can have.
int pixel(double v) {
    // NaN fails to equal itself. It would pass through clamp unchanged, and converting it to int
    // is undefined.
    if (!(v == v)) return 0;
    return int(std::clamp(v, -1e9, 1e9));
}

}  // namespace

drovik::Image* ClipView::Clip(drovik::Image* target, double x, double y, double w, double h, double s) {
    if (!target) return nullptr;
    // Rounding goes outward so partly covered pixels stay in: x 1, w 2 at scale 1.5 spans 1.5 to
    // 4.5 and becomes 1 to 5.
    int x0 = pixel(std::floor(s * x)), y0 = pixel(std::floor(s * y));
    int x1 = pixel(std::ceil(s * (x + w))), y1 = pixel(std::ceil(s * (y + h)));
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    drovik::Rectangle b = target->Bounds();
    x0 = std::max(x0, b.Min.X), y0 = std::max(y0, b.Min.Y);
    x1 = std::min(x1, b.Max.X), y1 = std::min(y1, b.Max.Y);
    if (x0 >= x1 || y0 >= y1) return nullptr;
    return target->SubImageInto(&view, drovik::Rectangle::Rect(x0, y0, x1, y1));
}

void ClipView::Clear() { view.Reset(); }

}  // namespace hw::roguescreens
