#pragma once

// The multiplayer leave control. The frame draws it (the phone's pause
// overlay, the disconnect overlay or the phone's disconnect dialog) and hands
// over the rectangle it drew, or none; the next update leaves the match when
// a left click or a new touch lands inside it.

#include "internal/scenes/gameplay/host/deps.hpp"
#include "internal/scenes/gameplay/handles/input_room.hpp"

namespace hw::gameplay {

struct multiplayerState;

// The frame's hand-over: the rectangle drawn this frame; a width of 0 when none was.
void keepLeaveControl(inputRoom s, double x, double y, double w, double h);
// Inside the kept rectangle, edges included, while one is kept.
bool leaveControlHit(const multiplayerState& mp, double x, double y);
// With a peer: a left click or a new touch on the control leaves the match.
// True when it did (the update ends there).
bool handleLeaveControlInput(inputRoom s, InputView* in);
// Lets the peer go and asks the host for the hub.
void leaveMultiplayerGame(inputRoom s);

}  // namespace hw::gameplay
