#pragma once

// Notification toasts that slide in at the top right, and tooltips placed
// beside their anchors inside given bounds.

#include <string>
#include <string_view>
#include <vector>

#include "fork/drovik/image.hpp"
#include "internal/ui/surface.hpp"

namespace hw::ui {

class PointerClaims;

struct toastItem {
    std::string title, message, desc;
    double timer = 0;
};

// Where a screen's free room puts a toast, reference pixels: its right edge
// and top (the stack goes down from there), and how far left a row of them may
// reach. Zero Right: stacked down the screen's top right, as ever.
struct ToastAnchor {
    double Right = 0, Top = 20, Left = 0;
};

class ToastDisplay {
public:
    void Reset();
    void Push(std::string_view title, std::string_view message, std::string_view desc);
    void Update(double dt);
    void Draw(drovik::Image* dst) const { Draw(dst, ToastAnchor{}); }
    void Draw(drovik::Image* dst, const ToastAnchor& at) const;
    const std::vector<toastItem>& Items() const { return items; }

private:
    std::vector<toastItem> items;
};

ToastDisplay NewToastDisplay();
// At most this many toasts show at once, the oldest first.
inline constexpr size_t toastSlots = 3;
// The narrowest a toast's panel is: a longer line wraps to it.
inline constexpr double toastLeastWidth = 320;
// A toast's panel width for its three lines at the text scale.
double ToastWidth(std::string_view title, std::string_view message, std::string_view desc);
// One toast in its slot from the top, faded and slid by its timer.
void DrawToast(drovik::Image* dst, size_t slot, std::string_view title, std::string_view message,
               std::string_view desc, double timer, ToastAnchor at = {});
// Opacity and slide of a toast by its timer.
std::pair<double, double> toastPhase(double timer);

struct TooltipContent {
    std::string_view Title, Body, Footer{};
    RGBA Accent{};        // zero: (60,100,140,255)
    double Width = 0;     // 0 or below: 260
    double TextSize = 0;  // 0 or below: 18
};

// The reference screen the full-screen tooltip stays inside; the host's
// layout sets it (1920 by 1080 with no inset until then).
void SetTooltipScreen(double width, double height, double bottomInset);

SurfaceRect MeasureTooltipWithin(double ax, double ay, double bx, double by, double bw, double bh,
                                 const TooltipContent& c);
// A drawn tooltip takes the pointer inside its box in the claims it is handed (none: it takes nothing).
SurfaceRect DrawTooltipWithin(drovik::Image* dst, PointerClaims* claims, double ax, double ay, double bx, double by,
                              double bw, double bh, const TooltipContent& c);
SurfaceRect DrawTooltip(drovik::Image* dst, PointerClaims* claims, double ax, double ay, const TooltipContent& c);
// The owner a drawn tooltip takes the pointer for: a press on it reaches nothing.
const void* TooltipPointerOwner();

}  // namespace hw::ui
