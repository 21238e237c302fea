#include <algorithm>

#include "internal/game/layout.hpp"
#include "internal/draw/primitives.hpp"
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
    double bx = safe.X, bw = safe.W;
    // A side card's tooltip, as wide as the card, would reach over the side
    // button a small window or a larger text scale widens under the card: it
    // keeps to the card's side of the button (the tooltip keeps 10 inside).
    if (const roguescreens::rogueTooltipRect* r = tooltipHitRects.HitAt(hx, hy);
        r && state == StateArchetypeSelect && r->id.starts_with("arch-")) {
        if (r->x + r->w / 2 < archPrevBtnRect.x) bw = std::min(bw, archPrevBtnRect.x + 6 - bx);
        else if (r->x + r->w / 2 > archNextBtnRect.x + archNextBtnRect.w) {
            const double right = bx + bw;
            bx = std::max(bx, archNextBtnRect.x + archNextBtnRect.w - 6);
            bw = right - bx;
        }
    }
    roguescreens::DrawHoverTooltip(dst, pointer, tooltipHitRects, hx, hy, bx, safe.Y, bw, safe.H, cls);
}

}  // namespace hw::roguescene
