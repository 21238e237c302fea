#pragma once

// The director's panel over a live pair: whether it shows this tick, what
// its two buttons say, and its presses (the command keys, the mouse and pad
// cursor, touches), which neither the arena nor the view controls see.

#include <cstdint>

#include "internal/multiplayer/versuswire.hpp"
#include "internal/scenes/gameplay/versus/room.hpp"
#include "internal/versus/present/hud.hpp"
#include "internal/versus/present/layout.hpp"

namespace hw::gameplay {

struct versusDirectorHUDView {
    versus::present::versusDirectorHUDLayout layout;
    multiplayer::VersusDirectorSnapshotPayload snapshot;
    uint8_t seat = 0;  // the local arena
    uint64_t now = 0;  // director ticks
    versus::present::versusDirectorCommandHUDState rush, fermata;
    bool ok = false;  // false: nothing of the panel is drawn or pressed
};

// Built afresh from the director on every call: hidden outside a composed
// live pair, while the development tools capture clean frames, when the
// panel does not fit or the director's snapshot does not validate.
versusDirectorHUDView versusDirectorHUDData(versusRoom room);
// One tick of the panel's presses, after the view controls: a key or a
// press on an enabled button asks for its command once; any press on the
// panel keeps the pointer from the arena this tick, and a touch that starts
// there stays the view controls' own until it lifts.
void updateVersusDirectorHUDControls(versusRoom room);

}  // namespace hw::gameplay
