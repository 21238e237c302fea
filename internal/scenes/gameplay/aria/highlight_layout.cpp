/*
 * Measures guided play's screen areas from one layout, where a scene without an input view falls
 * back to a default layoutMetrics.
 */
#include "internal/scenes/gameplay/aria/highlight_layout.hpp"

#include <algorithm>

#include "internal/scenes/gameplay/handles/input_room.hpp"
#include "internal/scenes/gameplay/aria/room.hpp"
#include "internal/scenes/gameplay/parts/host_services.hpp"

namespace hw::gameplay {

layoutMetrics guidedMetrics(ariaRoomView s) {
    InputView* in = s.host().input;
    return in != nullptr ? in->Layout() : layoutMetrics{};
}

guidedArea guidedGameArea(const layoutMetrics& m) {
    // The phone is asked first, so a layout that answers yes to both questions gets the phone's
    // area.
    if (m.phone()) return {120, 90, 1160, 596};
    if (m.tablet()) return {280, 64, 1620, 986};
    return {300, 70, 1600, 990};
}

guidedRect phoneUpgradePanelBounds(const layoutMetrics& m) {
    const phoneControlRect p = phoneUpgradePanelRect(m);
    guidedRect r;
    r.X = p.X, r.Y = p.Y, r.W = p.W, r.H = p.H;
    return r;
}

}  // namespace hw::gameplay
