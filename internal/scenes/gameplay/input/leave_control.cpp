/*
 * Remembers the rectangle the last frame drew for leaving a match and tests the next input against
 * it. A click is tried first, then the new touches. A hit shuts the peer connection down, clears
 * the rectangle and asks the host for another scene, so the update has to stop once the handler
 * returns true.
 */
#include "internal/scenes/gameplay/input/leave_control.hpp"

#include "internal/scenes/gameplay/net/net.hpp"
#include "internal/scenes/gameplay/handles/input_room.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"

namespace hw::gameplay {

namespace {
constexpr SceneID hubScene = 2;
}  // namespace

void keepLeaveControl(inputRoom s, double x, double y, double w, double h) {
    multiplayerState& mp = s.modes().mp;
    mp.leaveBtnX = x, mp.leaveBtnY = y, mp.leaveBtnW = w, mp.leaveBtnH = h;
}

bool leaveControlHit(const multiplayerState& mp, double x, double y) {
    return mp.leaveBtnW > 0 && x >= mp.leaveBtnX && x <= mp.leaveBtnX + mp.leaveBtnW && y >= mp.leaveBtnY &&
           y <= mp.leaveBtnY + mp.leaveBtnH;
}

bool handleLeaveControlInput(inputRoom s, InputView* in) {
    sceneModeStates& modes = s.modes();
    const multiplayerState& mp = modes.mp;
    if (in == nullptr || mp.conn == nullptr || mp.leaveBtnW <= 0) return false;
    bool hit = false;
    if (in->MouseJustPressed()) {
        const auto [x, y] = in->PointerPosition();
        hit = leaveControlHit(mp, x, y);
    }
    // Touches are read only when no click hit, so one update leaves the match at most once.
    if (!hit) {
        std::vector<int64_t>& fresh = s.run().sel.touchIDBuf;
        in->JustPressedTouchIDs(fresh);
        double x = 0, y = 0;
        for (int64_t id : fresh)
            if (in->TouchPosition(id, x, y) && leaveControlHit(mp, x, y)) hit = true;
    }
    if (!hit) return false;
    leaveMultiplayerGame(s);
    return true;
}

void leaveMultiplayerGame(inputRoom s) {
    sceneModeStates& modes = s.modes();
    shutdownMultiplayerConnection(s.net());
    modes.mp.preserveConnection = false;
    // A width of 0 makes both hit checks fail until a later frame hands over a new rectangle.
    keepLeaveControl(s, 0, 0, 0, 0);
    if (SceneSetter* game = s.host().game) game->SetScene(hubScene);
}

}  // namespace hw::gameplay
