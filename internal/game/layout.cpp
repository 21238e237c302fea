/*
 * Derives one process-wide layout record from the screen class and window size, and answers
 * geometry and input queries from it. InitScreenClass must run before InitLayout, which picks its
 * numbers by class. Later sizes enter through prepareLayoutResize, which calls RecalcLayout; that
 * fixes canvas, game area and scales, then refreshes the insets that depend on them. Rectangles
 * and metrics are computed from the record on request, and input positions are divided by the same
 * layoutScale that drawing multiplies by.
 */
#include "internal/game/layout.hpp"

#include <algorithm>
#include <cmath>

#include "fork/drovik/input.hpp"
#include "fork/drovik/internal/ui/ui.hpp"
#include "internal/core/log.hpp"

namespace drovik {
ui::UserInterface& engineForRootPackage();
}

namespace hw::game {
namespace {

// One row of design numbers per class, filled by position. All fields share one type, so swapped
// values would still compile. The game area lies inside the canvas: on the desktop 300 + 1600 =
// 1900 leaves 20 on the right, and 70 + 990 = 1060 leaves 20 below.
struct classValues {
    int64_t w, h, gx, gy, gw, gh, top, footer, touch;
};

classValues valuesFor(ScreenClass c) {
    switch (c) {
        case ScreenClassTablet: return {1920, 1080, 280, 64, 1620, 986, 56, 72, 44};
        case ScreenClassPhone: return {1280, 720, 120, 90, 1160, 596, 90, 0, 62};
        // Any class without its own case gets the desktop row too.
        default: return {1920, 1080, 300, 70, 1600, 990, 60, 72, 42};
    }
}

// Drops the fraction toward zero. The cast is undefined for NaN or values outside int64_t, so
// callers must pass finite, moderate sizes.
int64_t trunc64(double v) { return static_cast<int64_t>(v); }

}  // namespace

LayoutState& Layout() {
    // Built on the first call, so it does not depend on static initialisation order. That
    // construction is thread-safe, but later reads and writes take no lock.
    static LayoutState s;
    return s;
}

void InitScreenClass(ScreenClass c) { Layout().screenClass = c; }
bool IsDesktop() { return Layout().screenClass == ScreenClassDesktop; }
bool IsTablet() { return Layout().screenClass == ScreenClassTablet; }
bool IsPhone() { return Layout().screenClass == ScreenClassPhone; }

// Leaves the render scales, the pending resize, the dirty flag and the stored metrics as they are,
// so the metrics revision keeps counting across a reset.
void InitLayout() {
    auto& s = Layout();
    s.contentOffsetX = s.contentOffsetY = 0;
    s.SafeInsetLeft = s.SafeInsetTop = s.SafeInsetRight = s.SafeInsetBottom = 0;
    s.nativeUIScale = 1;
    s.nativePanels = s.nativeScaleValid = s.fallbackSafeArea = false;
    s.panelAnchorLeft = s.panelAnchorRight = 0;
    auto v = valuesFor(s.screenClass);
    s.BaseScreenWidth = s.ScreenWidth = v.w;
    s.BaseScreenHeight = s.ScreenHeight = v.h;
    s.GameAreaX = v.gx, s.GameAreaY = v.gy, s.GameAreaW = v.gw, s.GameAreaH = v.gh;
    s.gameAreaWidthBase = v.gw, s.gameAreaHeightBase = v.gh;
    s.TopBarHeight = v.top, s.FooterHeight = v.footer, s.MinTouchSize = v.touch;
    // Holds until the first recalculation, when applyFallbackSafeArea works out all four insets.
    if (s.screenClass == ScreenClassPhone) s.SafeInsetBottom = 34;
    s.physWidth = s.basePhysWidth = s.outsideWidth = v.w;
    s.physHeight = s.basePhysHeight = s.outsideHeight = v.h;
    // The outside size above is only the class default, so prepareLayoutResize will report 0 as
    // the previous size the first time.
    s.outsideKnown = false;
    s.layoutScale = 1;
    log::Printf("[LAYOUT] Screen class %d: %dx%d, game area (%d,%d) %dx%d", s.screenClass, s.ScreenWidth,
                s.ScreenHeight, s.GameAreaX, s.GameAreaY, s.GameAreaW, s.GameAreaH);
}

renderTargetLayout calculateRenderTargetLayout(int64_t w, int64_t h, int64_t refW, int64_t refH, double renderScale,
                                               double ssaa) {
    if (w <= 0 || h <= 0 || refW <= 0 || refH <= 0) return {};
    // This factor can only shrink; NaN, zero, negatives and anything from 1 up mean full size.
    if (!std::isfinite(renderScale) || renderScale <= 0 || renderScale >= 1) renderScale = 1;
    int64_t sw = w, sh = h;
    if (renderScale < 1) {
        // Truncation could reach zero: 3 pixels at 0.25 give 0.75, which is raised to 1.
        sw = std::max<int64_t>(1, trunc64(static_cast<double>(w) * renderScale));
        sh = std::max<int64_t>(1, trunc64(static_cast<double>(h) * renderScale));
    }
    if (!std::isfinite(ssaa) || ssaa < 1) ssaa = 1;
    renderTargetLayout r;
    r.baseWidth = w, r.baseHeight = h;
    r.scaledWidth = sw, r.scaledHeight = sh;
    r.physWidth = std::max<int64_t>(1, trunc64(static_cast<double>(sw) * ssaa));
    r.physHeight = std::max<int64_t>(1, trunc64(static_cast<double>(sh) * ssaa));
    r.valid = true;
    // The smaller ratio lets the whole reference canvas fit on both axes.
    r.scale = std::min(static_cast<double>(r.physWidth) / static_cast<double>(refW),
                       static_cast<double>(r.physHeight) / static_cast<double>(refH));
    r.ssaa = ssaa;
    r.renderScale = renderScale;
    return r;
}

std::pair<double, double> fittedPhoneCanvasSize(double designW, double designH, double w, double h) {
    if (!std::isfinite(w) || !std::isfinite(h) || w <= 0 || h <= 0 || designW <= 0 || designH <= 0)
        return {designW, designH};
    // The window's aspect, with the design size fitting inside it.
    const double m = std::min(w / designW, h / designH);
    // One side comes out at its design length and the other grows. For a 1280x720 design in a
    // 2400x1080 window, m is min(1.875, 1.5) = 1.5 and the canvas is 1600x720.
    return {w / m, h / m};
}

std::pair<double, double> phoneCanvasSize(double w, double h) {
    const auto& s = Layout();
    return fittedPhoneCanvasSize(static_cast<double>(s.BaseScreenWidth), static_cast<double>(s.BaseScreenHeight), w, h);
}

namespace {

// The phone class draws onto a canvas of the window's aspect at scale 1, the
// class canvas centred in it. The gameplay viewport lock is not built: this
// executable fixes the desktop class.
void recalcPhoneLayout(int64_t w, int64_t h) {
    auto& s = Layout();
    s.outsideWidth = w, s.outsideHeight = h;
    auto [cw, ch] = phoneCanvasSize(static_cast<double>(w), static_cast<double>(h));
    // Rounding up keeps a fractional canvas from losing its last partial pixel: a 1334x750 window
    // gives a width of 1280.64, stored as 1281.
    int64_t pw = static_cast<int64_t>(std::ceil(cw)), ph = static_cast<int64_t>(std::ceil(ch));
    if (pw <= 0) pw = s.BaseScreenWidth;
    if (ph <= 0) ph = s.BaseScreenHeight;
    s.physWidth = s.basePhysWidth = s.ScreenWidth = pw;
    s.physHeight = s.basePhysHeight = s.ScreenHeight = ph;
    s.layoutScale = s.windowScale = 1;
    // Half the surplus goes on each side: a 1600 wide canvas over the 1280 base gives an offset of
    // 160, so GameAreaX becomes 280.
    s.contentOffsetX = std::max<int64_t>(0, (s.ScreenWidth - s.BaseScreenWidth) / 2);
    s.contentOffsetY = std::max<int64_t>(0, (s.ScreenHeight - s.BaseScreenHeight) / 2);
    // The 120 and 90 repeat gx and gy of the phone row in valuesFor and must change with them.
    s.GameAreaX = s.contentOffsetX + 120;
    s.GameAreaY = s.contentOffsetY + 90;
    s.GameAreaH = s.gameAreaHeightBase;
    // Must follow the canvas size and offsets, since the phone insets are computed from both.
    refreshSafeAreaForCurrentLayout();
    log::Printf("[LAYOUT] RecalcLayout phone: outside=%dx%d canvas=%dx%d contentOffset=(%d,%d) gameArea=(%d,%d) %dx%d",
                w, h, s.ScreenWidth, s.ScreenHeight, s.contentOffsetX, s.contentOffsetY, s.GameAreaX, s.GameAreaY,
                s.GameAreaW, s.GameAreaH);
}

}  // namespace

// Outside the phone class the base canvas grows along the window's longer side instead of being
// letterboxed. On the desktop, 2560x1080 gives m = 1 and 640 extra, so the canvas is 2560 wide and
// the game area 2240; 1920x1200 gives 120 extra height and a game area 1110 high.
void RecalcLayout(int64_t w, int64_t h) {
    if (w <= 0 || h <= 0) return;
    auto& s = Layout();
    if (s.screenClass == ScreenClassPhone) {
        recalcPhoneLayout(w, h);
        return;
    }
    auto r = calculateRenderTargetLayout(w, h, s.BaseScreenWidth, s.BaseScreenHeight, s.renderResolutionScale,
                                         s.SSAARenderScale);
    if (!r.valid) return;
    s.outsideWidth = w, s.outsideHeight = h;
    s.physWidth = r.physWidth, s.physHeight = r.physHeight;
    // The base physical size is the window before the render scale and SSAA, unlike physWidth and
    // physHeight.
    s.basePhysWidth = w, s.basePhysHeight = h;
    s.layoutScale = r.scale;
    // Restarting from the base values keeps the extra of an earlier window size from adding up
    // over repeated calls.
    s.ScreenWidth = s.BaseScreenWidth, s.ScreenHeight = s.BaseScreenHeight;
    s.contentOffsetX = s.contentOffsetY = 0;
    s.GameAreaW = s.gameAreaWidthBase, s.GameAreaH = s.gameAreaHeightBase;
    double bw = static_cast<double>(s.BaseScreenWidth), bh = static_cast<double>(s.BaseScreenHeight);
    double dw = static_cast<double>(w), dh = static_cast<double>(h);
    double m = std::min(dw / bw, dh / bh);
    s.windowScale = m;
    if (dw / dh > bw / bh) {
        double extra = dw / m - bw;
        // A surplus of one reference pixel or less is ignored. A 1366x768 window works out at
        // about 1920.94 wide, so the canvas stays at 1920.
        if (extra > 1) {
            s.GameAreaW = trunc64(static_cast<double>(s.gameAreaWidthBase) + extra);
            s.ScreenWidth = trunc64(bw + extra);
        }
    } else {
        double extra = dh / m - bh;
        if (extra > 1) {
            s.GameAreaH = trunc64(static_cast<double>(s.gameAreaHeightBase) + extra);
            s.ScreenHeight = trunc64(bh + extra);
        }
    }
    refreshSafeAreaForCurrentLayout();
    // The log's last figure divides by 2.0736, the megapixels of 1920x1080.
    double mpx = static_cast<double>(s.physWidth * s.physHeight) / 1000000.0;
    log::Printf(
        "[LAYOUT] RecalcLayout: phys=%dx%d (ssaa=%.1fx, renderScale=%.2f, base=%dx%d, mfx=%dx%d) scale=%.3f "
        "ref=%dx%d gameArea=%dx%d fragmentLoad=%.2fMpx (%.2fx @1080p)",
        s.physWidth, s.physHeight, r.ssaa, r.renderScale, r.baseWidth, r.baseHeight, r.scaledWidth, r.scaledHeight,
        s.layoutScale, s.ScreenWidth, s.ScreenHeight, s.GameAreaW, s.GameAreaH, mpx, mpx / 2.0736);
}

// Recalculates at most once per real change and leaves a pending record with the size before it. A
// dirty flag forces the work at an unchanged size, but not again while a resize is already
// pending.
void prepareLayoutResize(int64_t w, int64_t h) {
    if (w < 1 || h < 1) return;
    auto& s = Layout();
    // While a resize is pending, a change of either scale since it was recorded calls for another
    // pass.
    bool scaleChanged =
        s.pending.pending && (s.pending.ssaa != s.SSAARenderScale || s.pending.renderScale != s.renderResolutionScale);
    if (w == s.outsideWidth && h == s.outsideHeight && (!s.layoutDirty || s.pending.pending) && !scaleChanged) return;
    // The window's first size changes nothing the player had: no previous
    // size to report (a start at another size than the default is no change).
    int64_t prevW = s.pending.pending ? s.pending.prevWidth : s.outsideKnown ? s.outsideWidth : 0;
    // A pending record keeps its first previous size: going from 1920x1080 to 1600x900 and then
    // 1280x720 before it is cleared still reports 1920x1080.
    int64_t prevH = s.pending.pending ? s.pending.prevHeight : s.outsideKnown ? s.outsideHeight : 0;
    s.outsideKnown = true;
    // Taken before RecalcLayout overwrites them, to tell whether the target sizes really moved.
    int64_t pw = s.physWidth, ph = s.physHeight, bpw = s.basePhysWidth, bph = s.basePhysHeight;
    RecalcLayout(w, h);
    if (!s.layoutDirty && pw == s.physWidth && ph == s.physHeight && bpw == s.basePhysWidth && bph == s.basePhysHeight)
        return;
    s.pending = {true, prevW, prevH, s.SSAARenderScale, s.renderResolutionScale};
    s.layoutDirty = true;
}

void refreshSafeAreaForCurrentLayout() {
    auto& s = Layout();
    if (s.screenClass == ScreenClassDesktop) {
        s.SafeInsetLeft = s.SafeInsetTop = s.SafeInsetRight = s.SafeInsetBottom = 0;
        s.nativeUIScale = 1;
        s.nativeScaleValid = true;
        s.nativePanels = true;
        s.fallbackSafeArea = false;
        return;
    }
    // No native safe-area record is ever filled in this build.
    applyFallbackSafeArea();
}

void applyFallbackSafeArea() {
    auto& s = Layout();
    s.fallbackSafeArea = true;
    if (s.screenClass != ScreenClassPhone) {
        s.SafeInsetLeft = s.SafeInsetTop = s.SafeInsetRight = 0;
        s.SafeInsetBottom = 24;
        return;
    }
    // On a 1600x720 canvas with offset 160, left and right are both 176, top is 16 and bottom is
    // 34, its minimum.
    s.SafeInsetLeft = s.contentOffsetX + 16;
    s.SafeInsetTop = s.contentOffsetY + 16;
    s.SafeInsetRight = std::max<int64_t>(16, s.ScreenWidth - (s.BaseScreenWidth + s.contentOffsetX) + 16);
    s.SafeInsetBottom = std::max<int64_t>(34, s.ScreenHeight - (s.BaseScreenHeight + s.contentOffsetY) + 16);
    // Insets that would leave no room are dropped. The bottom one then stays below the canvas
    // height, so a height of 20 gives 19.
    if (s.SafeInsetLeft + s.SafeInsetRight >= s.ScreenWidth || s.SafeInsetTop + s.SafeInsetBottom >= s.ScreenHeight) {
        s.SafeInsetLeft = s.SafeInsetTop = s.SafeInsetRight = 0;
        s.SafeInsetBottom = std::min<int64_t>(34, std::max<int64_t>(0, s.ScreenHeight - 1));
    }
}

// With fallback insets and no native panels, panels span the full width and only the top and
// bottom insets apply: the 1600x720 phone canvas gives x 0, y 16, width 1600, height 670.
UIRect PanelRect() {
    auto& s = Layout();
    double left = 0, right = 0;
    if (s.nativePanels && s.screenClass != ScreenClassDesktop) {
        left = static_cast<double>(s.panelAnchorLeft), right = static_cast<double>(s.panelAnchorRight);
    } else if (!s.fallbackSafeArea) {
        left = static_cast<double>(s.SafeInsetLeft), right = static_cast<double>(s.SafeInsetRight);
    }
    double w = static_cast<double>(s.ScreenWidth), h = static_cast<double>(s.ScreenHeight);
    return {left, static_cast<double>(s.SafeInsetTop), std::max(0.0, w - left - right),
            std::max(0.0, h - static_cast<double>(s.SafeInsetBottom + s.SafeInsetTop))};
}

// Applies all four insets, with sides clamped at zero so that oversized insets give an empty
// rectangle.
UIRect SafeRect() {
    auto& s = Layout();
    return {static_cast<double>(s.SafeInsetLeft), static_cast<double>(s.SafeInsetTop),
            static_cast<double>(std::max<int64_t>(0, s.ScreenWidth - s.SafeInsetLeft - s.SafeInsetRight)),
            static_cast<double>(std::max<int64_t>(0, s.ScreenHeight - s.SafeInsetTop - s.SafeInsetBottom))};
}

double SafeRightEdge() { return static_cast<double>(Layout().ScreenWidth - Layout().SafeInsetRight); }
double SafeBottomEdge() { return static_cast<double>(Layout().ScreenHeight - Layout().SafeInsetBottom); }
double PanelRightEdge() {
    auto p = PanelRect();
    return p.X + p.W;
}
std::pair<double, double> GameplayCanvasSize() {
    return {static_cast<double>(Layout().ScreenWidth), static_cast<double>(Layout().ScreenHeight)};
}

// Calling this can change state: when a value differs from the stored snapshot, the snapshot is
// replaced and its revision rises by one. Callers can compare revisions instead of fields.
UILayoutMetrics CurrentLayoutMetrics() {
    auto& s = Layout();
    UILayoutMetrics m;
    m.ScreenWidth = static_cast<double>(s.ScreenWidth);
    m.ScreenHeight = static_cast<double>(s.ScreenHeight);
    auto safe = SafeRect();
    m.SafeX = safe.X, m.SafeY = safe.Y, m.SafeWidth = safe.W, m.SafeHeight = safe.H;
    auto p = PanelRect();
    m.PanelX = p.X, m.PanelY = p.Y, m.PanelWidth = p.W, m.PanelHeight = p.H;
    m.TouchTarget = static_cast<double>(s.MinTouchSize);
    m.NativeScale = s.nativeUIScale;
    m.NativeScaleValid = s.nativeScaleValid;
    m.Class = s.screenClass;
    m.Revision = s.stored.Revision;
    // Leaves Revision out on purpose. A field added to UILayoutMetrics must be added here, or its
    // changes will not raise the revision.
    auto same = [](const UILayoutMetrics& a, const UILayoutMetrics& b) {
        return a.ScreenWidth == b.ScreenWidth && a.ScreenHeight == b.ScreenHeight && a.SafeX == b.SafeX &&
               a.SafeY == b.SafeY && a.SafeWidth == b.SafeWidth && a.SafeHeight == b.SafeHeight &&
               a.PanelX == b.PanelX && a.PanelY == b.PanelY && a.PanelWidth == b.PanelWidth &&
               a.PanelHeight == b.PanelHeight && a.TouchTarget == b.TouchTarget && a.NativeScale == b.NativeScale &&
               a.NativeScaleValid == b.NativeScaleValid && a.Class == b.Class;
    };
    if (!same(m, s.stored)) {
        m.Revision = s.stored.Revision + 1;
        s.stored = m;
    }
    return s.stored;
}

double LayoutScale() { return Layout().layoutScale; }

// Out-of-range values become 1, not the nearest bound: 1.5, 0, -1 and NaN all give 1.
double ClampRenderResolutionScale(double s) { return s > 0 && s <= 1 ? s : 1; }

void SetRenderResolutionScale(double s) {
    Layout().renderResolutionScale = s;
    // Without the flag, prepareLayoutResize would return early while the window size is unchanged.
    Layout().layoutDirty = true;
}
double RenderResolutionScale() { return Layout().renderResolutionScale; }
void SetSSAARenderScale(double s) { Layout().SSAARenderScale = s; }
double SSAARenderScale() { return Layout().SSAARenderScale; }
void MarkLayoutDirty() { Layout().layoutDirty = true; }

// Expects physical pixels: at a scale of 1.5, (960, 540) becomes (640, 360). A zero scale returns
// the position unchanged instead of dividing by it.
std::pair<double, double> InputPositionRef(double x, double y) {
    double sc = Layout().layoutScale;
    if (sc == 0) return {x, y};
    return {x / sc, y / sc};
}

std::pair<double, double> CursorPosRef() {
    auto [x, y] = drovik::CursorPosition();
    return InputPositionRef(static_cast<double>(x), static_cast<double>(y));
}

std::pair<double, double> LiveCursorPosRef() {
    auto [x, y] = drovik::engineForRootPackage().LiveCursorPosition();
    // Fractions are dropped before scaling, so 10.9 at a scale of 2 gives 5, not 5.45.
    return InputPositionRef(std::trunc(x), std::trunc(y));
}

std::pair<double, double> TouchPositionRef(int64_t touch) {
    auto [x, y] = drovik::TouchPosition(touch);
    return InputPositionRef(static_cast<double>(x), static_cast<double>(y));
}

std::pair<int64_t, int64_t> MobileRenderCapacity() { return {Layout().physWidth, Layout().physHeight}; }

}  // namespace hw::game
