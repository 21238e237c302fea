// The card row of the run screens and the reset on a layout change.

#include "internal/scenes/rogue/layout.hpp"

#include <algorithm>

#include "internal/game/layout.hpp"
#include "internal/scenes/rogue/scene.hpp"

namespace hw::roguescene {

cardRow scaledCardRow(int64_t n, double cardWidth, double gap, double margin, double safeLeft, double safeWidth) {
    n = std::max<int64_t>(n, 1);
    const double sw = std::max(0.0, safeWidth);
    const double count = double(n);
    double row = count * cardWidth + (count - 1) * gap;
    const double avail = std::max(0.0, sw - 2 * margin);
    if (row > avail && row > 0) {
        const double f = avail / row;
        cardWidth *= f;
        gap *= f;
        row = count * cardWidth + (count - 1) * gap;
    }
    return {cardWidth, gap, safeLeft + (sw - row) / 2};
}

cardRow scaledCardRow(int64_t n, double cardWidth, double gap, double margin) {
    const game::UILayoutMetrics m = game::CurrentLayoutMetrics();
    return scaledCardRow(n, cardWidth, gap, margin, m.SafeX, m.SafeWidth);
}

rogueScreen currentRogueScreen() {
    const game::LayoutState& l = game::Layout();
    rogueScreen s;
    s.cls = game::IsPhone()    ? roguescreens::ScreenClass::Phone
            : game::IsTablet() ? roguescreens::ScreenClass::Tablet
                               : roguescreens::ScreenClass::Desktop;
    if (l.ScreenWidth > 0 && l.ScreenHeight > 0) s.W = double(l.ScreenWidth), s.H = double(l.ScreenHeight);
    s.L = double(std::max<int64_t>(0, l.SafeInsetLeft)), s.T = double(std::max<int64_t>(0, l.SafeInsetTop));
    s.R = double(std::max<int64_t>(0, l.SafeInsetRight)), s.B = double(std::max<int64_t>(0, l.SafeInsetBottom));
    s.touch = double(l.MinTouchSize);
    return s;
}

void Scene::LayoutChanged() {
    const game::UILayoutMetrics m = game::CurrentLayoutMetrics();
    const std::array<int64_t, 2> size = {int64_t(m.ScreenWidth), int64_t(m.ScreenHeight)};
    if (m.Revision == layoutRevision && size == layoutTargetSize) return;
    layoutRevision = m.Revision;
    layoutTargetSize = size;
    // A pointer gesture begun on the old layout would land on the wrong card.
    tapTracked = isDragging = false;
    scrollVelocity = 0;
    // The arrows and the tooltips sit where the old layout drew them; they
    // come back when the screen is drawn again.
    ascLeftBtnRect = ascRightBtnRect = {};
    resetTooltipHitRects();
    phone.geometryValid = false;
    phone.gesture = {};
    // A lifted finger must not count as a click on the new layout.
    if (phoneInput.touchTracked) {
        phoneInput.touchTracked = false;
        phoneInput.suppressMouse = true;
    }
    updateTooltipState(0);
}

}  // namespace hw::roguescene
