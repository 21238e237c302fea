/*
 * Sizes the screen's canvas from the current layout and scale on each call; each side rounds up,
 * so a fractional product still has room for its last pixel.
 */
#include "internal/scenes/gameplay/render/route_ports.hpp"

#include <cmath>

#include "internal/draw/primitives.hpp"
#include "internal/game/layout.hpp"

namespace hw::gameplay::render {

std::pair<int64_t, int64_t> screenCanvasPort::CanvasSize() {
    const auto& l = game::Layout();
    const double scale = shapes::LayoutScale();
    return {int64_t(std::ceil(double(l.ScreenWidth) * scale)), int64_t(std::ceil(double(l.ScreenHeight) * scale))};
}

std::pair<int64_t, int64_t> screenCanvasPort::RenderCapacity() { return game::MobileRenderCapacity(); }

}  // namespace hw::gameplay::render
