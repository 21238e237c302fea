#pragma once

// ARIA's HUD deck: where its cards sit for the screen class, and which card a
// point hits. Pure functions of the frame's inputs; nothing is cached.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "internal/scenes/gameplay/parts/aria_state.hpp"
#include "internal/scenes/gameplay/host/deps.hpp"
#include "internal/scenes/gameplay/aria/room.hpp"

namespace hw::gameplay {

class Scene;
struct selectionState;

struct ariaDeckLayout {
    double X = 0, Y = 0, W = 0, H = 0;
    double Slot = 0;
    double Gap = 8;
    int64_t Count = 4;
    bool HasReprise = false;
    bool Vertical = false;

    // Top-left corner of card i (0 to 3 the slots, 4 the Reprise card).
    std::pair<double, double> slotOrigin(int64_t i) const {
        const double step = double(i) * (Slot + Gap);
        return Vertical ? std::pair{X, Y + step} : std::pair{X + step, Y};
    }
};

// upgradePanelLeft: on the tablet class the left edge of a placed tower's
// upgrade panel while it shows, else below 0 (ariaDeckPanelLeft gives it).
ariaDeckLayout ariaHUDLayout(const layoutMetrics& m, bool hasReprise, double upgradePanelLeft = -1);
double ariaDeckPanelLeft(const layoutMetrics& m, const selectionState& sel);
// 0 to 3 a filled slot, 4 the Reprise card, -1 none.
int64_t hitTestARIAHUD(const ariaState& a, const layoutMetrics& m, bool hasReprise, double x, double y,
                       double upgradePanelLeft = -1);
// The surface state of one card: 5 disabled, 3 pressed, 2 active, 1 hovered, 0 idle.
uint8_t ariaDeckSurfaceState(bool ready, bool active, bool pressed, bool hovered, bool mouseHeld);
// The hint panel's (title, text) for this frame: how to aim the armed slot,
// else the after-use hint; both empty for no panel. With a pad's virtual
// cursor in use the aiming text names the confirm button in place of the
// word "Click"; that text is built in buf, which the caller keeps for the frame.
std::pair<std::string_view, std::string_view> ariaHintPanelCopy(ariaRoomView s, int64_t screenClass,
                                                                std::string& buf);

// The deck is drawn: not on the phone, with a footer, once shown, with something in it.
bool ariaDeckShown(const ariaState& a, const layoutMetrics& m, bool hasReprise);

}  // namespace hw::gameplay
