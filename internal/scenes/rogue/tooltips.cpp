#include <algorithm>

#include "internal/game/layout.hpp"
#include "internal/render/shapes/primitives.hpp"
#include "internal/scenes/rogue/scene.hpp"

namespace hw::roguescene {

// An empty rectangle gives the whole target: what is drawn through it is
// then not clipped at all.
drovik::Image* Scene::inventoryClipImage(drovik::Image* target, double x, double y, double w, double h) {
    if (target == nullptr) return nullptr;
    drovik::Image* view = clipView.Clip(target, x, y, w, h, shapes::LayoutScale());
    return view != nullptr ? view : target;
}

void Scene::updateTooltipState(double) {
    tooltipLongPressTimer = 0;
    tooltipLongPressActive = false;
    tooltipLongPressID.clear();
}

void Scene::drawHoverTooltip(drovik::Image* dst) {
    const game::UIRect safe = game::SafeRect();
    const auto cls = game::IsPhone()    ? roguescreens::ScreenClass::Phone
                     : game::IsTablet() ? roguescreens::ScreenClass::Tablet
                                        : roguescreens::ScreenClass::Desktop;
    const auto [hx, hy] = hoverPos();
    roguescreens::DrawHoverTooltip(dst, pointer, tooltipHitRects, hx, hy, safe.X, safe.Y, safe.W, safe.H, cls);
}

}  // namespace hw::roguescene
