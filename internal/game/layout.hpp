#pragma once

// The layout: every interface and battlefield coordinate is in reference
// pixels of a design canvas (1920 by 1080 on the desktop); this maps them to
// the window. The state is process-wide: written on the main thread during
// start-up, afterwards only on the game-loop thread.

#include <cstdint>
#include <utility>

#include "internal/game/screen_class.hpp"

namespace hw::game {

struct UIRect {
    double X = 0, Y = 0, W = 0, H = 0;
    double Right() const { return X + W; }
    double Bottom() const { return Y + H; }
    // Half-open; empty when a side is not positive.
    bool Contains(double x, double y) const { return W > 0 && H > 0 && X <= x && x < X + W && Y <= y && y < Y + H; }
};

struct UILayoutMetrics {
    uint64_t Revision = 0;
    double ScreenWidth = 0, ScreenHeight = 0;
    double SafeX = 0, SafeY = 0, SafeWidth = 0, SafeHeight = 0;
    double PanelX = 0, PanelY = 0, PanelWidth = 0, PanelHeight = 0;
    double TouchTarget = 0;
    double NativeScale = 0;
    bool NativeScaleValid = false;
    ScreenClass Class = 0;
};

struct pendingLayoutResize {
    bool pending = false;
    int64_t prevWidth = 0, prevHeight = 0;
    double ssaa = 1, renderScale = 1;
};

struct renderTargetLayout {
    int64_t baseWidth = 0, baseHeight = 0;
    int64_t scaledWidth = 0, scaledHeight = 0;
    int64_t physWidth = 0, physHeight = 0;
    bool valid = false;
    double scale = 0, ssaa = 1, renderScale = 1;
};

// The process-wide layout state.
struct LayoutState {
    ScreenClass screenClass = ScreenClassDesktop;
    int64_t ScreenWidth = 1920, ScreenHeight = 1080;
    int64_t BaseScreenWidth = 1920, BaseScreenHeight = 1080;
    int64_t GameAreaX = 300, GameAreaY = 70, GameAreaW = 1600, GameAreaH = 990;
    int64_t gameAreaWidthBase = 1600, gameAreaHeightBase = 990;
    int64_t TopBarHeight = 60, FooterHeight = 72, MinTouchSize = 42;
    int64_t physWidth = 1920, physHeight = 1080;
    int64_t basePhysWidth = 1920, basePhysHeight = 1080;
    int64_t outsideWidth = 1920, outsideHeight = 1080;
    // Whether the outside size is one the window had, not the screen class's
    // default that stands in for it until the first layout.
    bool outsideKnown = false;
    double layoutScale = 1;
    // The window's pixels per reference pixel (layoutScale before the render
    // resolution and SSAA factors).
    double windowScale = 1;
    double SSAARenderScale = 1;
    double renderResolutionScale = 1;
    bool layoutDirty = false;
    pendingLayoutResize pending;
    int64_t contentOffsetX = 0, contentOffsetY = 0;
    int64_t SafeInsetLeft = 0, SafeInsetTop = 0, SafeInsetRight = 0, SafeInsetBottom = 0;
    int64_t panelAnchorLeft = 0, panelAnchorRight = 0;
    bool nativePanels = false, fallbackSafeArea = false, nativeScaleValid = true;
    double nativeUIScale = 1;
    UILayoutMetrics stored;
};

// The one instance; scenes read it, the host writes it.
LayoutState& Layout();

void InitScreenClass(ScreenClass c);
bool IsDesktop();
bool IsTablet();
bool IsPhone();
// Sets the class values and resets the state; logs the class.
void InitLayout();
// Recomputes the state for a window size in layout pixels (ignored when not positive).
void RecalcLayout(int64_t w, int64_t h);
// The phone canvas: the window's aspect with the design size fitting inside
// (the design size itself for a size that is not positive and finite).
std::pair<double, double> fittedPhoneCanvasSize(double designW, double designH, double w, double h);
std::pair<double, double> phoneCanvasSize(double w, double h);
renderTargetLayout calculateRenderTargetLayout(int64_t w, int64_t h, int64_t refW, int64_t refH, double renderScale,
                                               double ssaa);
// Records a pending resize when the size or the scales changed.
void prepareLayoutResize(int64_t w, int64_t h);
void refreshSafeAreaForCurrentLayout();
void applyFallbackSafeArea();

UILayoutMetrics CurrentLayoutMetrics();
UIRect PanelRect();
UIRect SafeRect();
double SafeRightEdge();
double SafeBottomEdge();
double PanelRightEdge();
std::pair<double, double> GameplayCanvasSize();

// Physical pixels per reference pixel; the drawing helpers multiply by it.
double LayoutScale();
double ClampRenderResolutionScale(double s);
void SetRenderResolutionScale(double s);
double RenderResolutionScale();
void SetSSAARenderScale(double s);
double SSAARenderScale();
void MarkLayoutDirty();

// Reference-pixel conversions of input positions.
std::pair<double, double> InputPositionRef(double x, double y);
std::pair<double, double> CursorPosRef();
std::pair<double, double> LiveCursorPosRef();
std::pair<double, double> TouchPositionRef(int64_t touch);

std::pair<int64_t, int64_t> MobileRenderCapacity();

}  // namespace hw::game
