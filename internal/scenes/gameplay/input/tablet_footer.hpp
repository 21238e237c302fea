#pragma once

// The tablet's four footer touch controls at the footer's right end: WAVE,
// the AUTO toggle, PLAY/PAUSE and the speed readout (MENU while paused); and
// the touch overlay's bottom button. Layout and looks are pure functions of
// the screen values and the scene's state, so drawing and taps agree.

#include <cstdint>
#include <span>
#include <string_view>

#include "internal/data/ids.hpp"
#include "internal/geom/vec2.hpp"
#include "internal/scenes/gameplay/host/deps.hpp"
#include "internal/scenes/gameplay/handles/input_room.hpp"
#include "internal/scenes/gameplay/input/control_layout.hpp"

namespace hw::gameplay {

struct tabletFooterControls {
    phoneControlRect autoToggle, wave, playPause, speedMenu;
    bool ok = false;  // the footer has room; all zero otherwise
};

// The tablet footer's right end: the help button's column, then the
// controls area (the status section). The footer lays itself out with it.
struct tabletFooterStrip {
    double helpX = 0, helpW = 0;
    phoneControlRect controls;
};
tabletFooterStrip tabletFooterStripLayout(const layoutMetrics& m);
phoneControlRect tabletFooterControlsArea(const layoutMetrics& m);
tabletFooterControls tabletFooterControlsRects(const layoutMetrics& m);
phoneControlRect tabletFooterControlVisualRect(bool grouped, const phoneControlRect& r);

// How one control looks this frame. The label is empty for the speed
// readout, which the drawing composes from the game speed.
struct tabletFooterControlLook {
    std::string_view label;
    double size = 16;
    data::Color color;
    uint8_t state = 0;       // 0 idle, 4 active, 5 disabled
    bool pulseToGreen = false;  // WAVE: from white to green with the pulse
    bool pulseAlpha = false;    // MENU: alpha 196..255 with the pulse
    bool speedText = false;
};
struct tabletFooterLooks {
    tabletFooterControlLook wave, autoToggle, playPause, speedMenu;
};
tabletFooterLooks tabletFooterControlLooks(inputRoomView s);

// What presses a control besides its base state.
struct tabletPointer {
    bool hoverSuppressed = false;
    bool inputBlocked = false;  // the scene blocks versus input
    double mouseX = -1e9, mouseY = -1e9;
    bool leftHeld = false;
    std::span<const geom::Vec2> touches;  // the fingers down, local reference pixels
};
uint8_t tabletFooterControlSurfaceState(uint8_t base, const tabletPointer& p, const phoneControlRect& r);

// A tap on WAVE, PLAY/PAUSE or the speed control; AUTO goes through the
// dispatcher's automatic-wave button. True when taken.
bool handleTabletFooterControlsInput(inputRoom s, const layoutMetrics& m, double x, double y);

// The touch overlay's bottom button, centred at the bottom of the safe area.
phoneControlRect tabletOverlayBottomButtonRect(const layoutMetrics& m);

// Which buttons the touch overlay has and what their action identifiers mean
// is its owner's; the layout only places the bottom one.
inline constexpr int64_t overlayBottomButtonAction = 7;
// Every overlay button of action 7 goes to the bottom button's place; the
// others keep theirs. Nothing without an overlay.
void repositionTabletOverlay(inputRoom s, const layoutMetrics& m);

}  // namespace hw::gameplay
