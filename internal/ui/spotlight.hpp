/*
 * Declares the highlighter's state and its drawing entry points, plus two geometry helpers. An
 * owner writes Time, calls SetHighlight, sets NoDim or AvoidRects if wanted, then draws in one go
 * or in separate passes. The panel fields are results of computePanelLayout, valid while
 * panelReady is true.
 */
#pragma once

// The guided-play highlighter: dims everything but the highlighted
// rectangles, frames them, places a text panel clear of them and connects the
// panel to the nearest one. Owners hold one by value and write its clock.

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fork/drovik/image.hpp"
#include "internal/ui/vave2/rgba.hpp"

namespace hw::ui {

struct SpotlightRect {
    double X = 0, Y = 0, W = 0, H = 0;
    RGBA BorderColor;
    bool NoPulseCircle = false;
    bool NoBorderRect = false;
    // Exact comparison, used for the native bounds; spotlightRectsEqual is the tolerant one.
    bool operator==(const SpotlightRect&) const = default;
};

struct Spotlight {
    bool Active = false;
    std::vector<SpotlightRect> Rects;
    std::string Text;
    int Emotion = 0;
    double Time = 0;
    // Also changes where the panel prefers to stand.
    bool NoDim = false;
    // Alpha 0 selects the default cyan.
    RGBA PanelColor;
    // Places the panel should keep clear of, without a frame or a hole in the dim.
    std::vector<SpotlightRect> AvoidRects;
    double enterAt = 0;
    double panelX = 0, panelY = 0, panelW = 0, panelH = 0;
    bool panelReady = false;
    SpotlightRect nativeBounds;
    // Scales padding and text size; 0 means no native layout.
    double nativeUnit = 0;
    double panelTextPad = 0, panelTextW = 0, panelTextSize = 0, panelTextH = 0, panelPortraitSection = 0;
    // Receives the portrait's top left corner; called only while PortraitW is above 0.
    std::function<void(drovik::Image*, double, double)> DrawPortraitFunc;
    double PortraitW = 0, PortraitH = 0;

    void SetHighlight(std::span<const SpotlightRect> rects, std::string_view text);
    void SetNativeLayout(SpotlightRect bounds, double unit);
    void Clear();
    void Draw(drovik::Image* dst, double sw, double sh);
    void DrawDimOnly(drovik::Image* dst, double sw, double sh);
    void DrawPanelOnly(drovik::Image* dst, double sw, double sh);
    void DrawBordersOnly(drovik::Image* dst);
    void DrawDimBackground(drovik::Image* dst, double sw, double sh);

    // Package-internal, exposed for tests.
    double enterProgress() const;
    // i must be a valid index once there are two or more rectangles.
    double nearestNeighborGap(size_t i) const;
    void computePanelLayout(double sw, double sh);
    std::pair<double, double> bestPosition(double pw, double ph, double sw, double sh) const;
    std::pair<double, double> nativePanelPosition(double pw, double ph) const;
    const SpotlightRect* connectorTarget() const;

private:
    void drawHighlights(drovik::Image* dst);
    void drawHighlightRect(drovik::Image* dst, const SpotlightRect& r, double p, double e, double g);
    void renderPanel(drovik::Image* dst);
    void drawConnector(drovik::Image* dst);
};

std::pair<double, double> ClosestPointOnRect(double px, double py, double x, double y, double w, double h);
bool spotlightRectsEqual(std::span<const SpotlightRect> a, std::span<const SpotlightRect> b);

}  // namespace hw::ui
