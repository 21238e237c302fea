#include "internal/scenes/gameplay/aria/highlight_layout.hpp"

#include <algorithm>

#include "internal/scenes/gameplay/scene.hpp"

namespace hw::gameplay {

layoutMetrics guidedMetrics(const Scene& s) {
    InputView* in = SceneDoor::host(s).input;
    return in != nullptr ? in->Layout() : layoutMetrics{};
}

guidedArea guidedGameArea(const layoutMetrics& m) {
    if (m.phone()) return {120, 90, 1160, 596};
    if (m.tablet()) return {280, 64, 1620, 986};
    return {300, 70, 1600, 990};
}

guidedRect phoneUpgradePanelBounds(const layoutMetrics& m) {
    // A column against the right safe edge, under the top bar, clear of the footer.
    const double w = std::max(300.0, 6 * m.minTouchTarget);
    const double top = m.top() + m.barHeight() + 8;
    const double bottom = m.screenH - m.insetBottom - std::max(m.footerHeight, m.minTouchTarget) - 8;
    guidedRect r;
    r.X = m.rightEdge() - w - 8;
    r.Y = top;
    r.W = w;
    r.H = std::max(0.0, bottom - top);
    return r;
}

}  // namespace hw::gameplay
