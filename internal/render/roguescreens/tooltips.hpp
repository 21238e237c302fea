#pragma once

// The tooltip hit list a run screen fills while it draws (the first entry
// under the pointer gives the tooltip) and the clipped view scrolled
// content is drawn through.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fork/drovik/image.hpp"
#include "internal/draw/primitives.hpp"

namespace hw::ui {
class PointerClaims;
}

namespace hw::roguescreens {

using shapes::RGBA;

// The reference screen of the desktop class.
inline constexpr double referenceW = 1920, referenceH = 1080;

// A rectangle in reference pixels; edges count as inside.
struct screenRect {
    double x = 0, y = 0, w = 0, h = 0;
    bool contains(double px, double py) const { return px >= x && px <= x + w && py >= y && py <= y + h; }
};

struct rogueTooltipRect {
    std::string id;
    double x = 0, y = 0, w = 0, h = 0;
    std::string title, body, footer;
    RGBA accentColor;
};

// Entries live in slots that are reused from frame to frame, so a frame of
// up to the reserved count allocates nothing once the texts have fitted.
class TooltipHitList {
public:
    static constexpr size_t reserved = 512;

    TooltipHitList() { Restart(); }
    // Length 0, storage kept.
    void Reset() { n = 0; }
    // Length 0 and back to the reserved storage.
    void Restart();
    void Add(std::string_view id, double x, double y, double w, double h, std::string_view title,
             std::string_view body, std::string_view footer, RGBA accent);
    // The part of the item inside the viewport; nothing when they do not meet.
    void AddClipped(std::string_view id, std::string_view title, std::string_view body, std::string_view footer,
                    double vx, double vy, double vw, double vh, double ix, double iy, double iw, double ih,
                    RGBA accent);
    // The first entry whose rectangle (edges inclusive) holds the point.
    const rogueTooltipRect* HitAt(double px, double py) const;
    size_t size() const { return n; }
    const rogueTooltipRect& operator[](size_t i) const { return slots[i]; }
    size_t capacity() const { return slots.capacity(); }

private:
    std::vector<rogueTooltipRect> slots;
    size_t n = 0;
};

enum class ScreenClass { Desktop, Tablet, Phone };

// Draws the hovered entry's tooltip inside the safe rectangle; nothing when
// no entry holds the cursor. The tooltip takes the pointer in the claims (may be null).
void DrawHoverTooltip(drovik::Image* dst, ui::PointerClaims* claims, const TooltipHitList& list, double cursorX,
                      double cursorY, double safeX, double safeY, double safeW, double safeH, ScreenClass cls);

// A view of the target limited to a rectangle in reference pixels, so that
// scrolled content stays inside it. The view is made again on every call
// into a holder this object owns (no allocation), so it can never show an
// image that was freed and replaced at the same address.
class ClipView {
public:
    // The view, or null (draw nothing) when the rectangle and the target's
    // bounds do not meet, or without a target.
    drovik::Image* Clip(drovik::Image* target, double x, double y, double w, double h, double layoutScale);
    // The scene calls this when the layout changes and when a run's
    // presentation is reset.
    void Clear();

private:
    drovik::ImageView view;
};

}  // namespace hw::roguescreens
