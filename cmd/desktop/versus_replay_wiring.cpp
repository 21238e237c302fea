/*
 * Gathers the host's keys, actions, pad, mouse and touches into the plain values the replay viewer
 * works from. Read fills the input for a tick and Frame the facts for drawing. Both take the
 * cursor from pointer() and the metrics from currentVersusScreenMetrics(), so presses are tested
 * against the same position and layout that the drawing uses.
 */
#include "cmd/desktop/versus_replay_wiring.hpp"

#include "cmd/desktop/versus_pair_draw.hpp"
#include "fork/drovik/input.hpp"
#include "fork/drovik/inpututil/inpututil.hpp"
#include "fork/drovik/internal/inputstate/inputstate.hpp"
#include "fork/drovik/keys.hpp"
#include "internal/game/layout.hpp"
#include "internal/versus/present/controls.hpp"

namespace desktop {

namespace present = hw::versus::present;

namespace {

drovik::inputstate::State& keys() { return drovik::inputstate::Get(); }

}  // namespace

std::pair<double, double> versusReplayInput::pointer() const {
    // The pad's cursor replaces the mouse only while both flags hold, so a disconnected pad's
    // coordinates are not used even if CursorActive is still set.
    if (pad.Connected && pad.CursorActive) return {pad.CursorX, pad.CursorY};
    return hw::game::CursorPosRef();
}

present::versusReplayInput versusReplayInput::Read() {
    namespace in = hw::input;
    present::versusReplayInput r;
    const auto& l = hw::game::Layout();
    r.Metrics = currentVersusScreenMetrics();
    r.ScreenW = double(l.ScreenWidth), r.ScreenH = double(l.ScreenHeight);
    auto& k = keys();
    r.Escape = k.IsKeyJustPressed(drovik::KeyEscape);
    r.Cancel = actions.JustPressed(in::ActionCancel);
    r.Restart = k.IsKeyJustPressed(drovik::KeyR) || k.IsKeyJustPressed(drovik::KeyHome);
    r.Pause = k.IsKeyJustPressed(drovik::KeySpace) || actions.JustPressed(in::ActionPause);
    // Relies on the digit keys having consecutive codes: i = 2 reads KeyDigit3 into Digit[2].
    for (int i = 0; i < 4; ++i) r.Digit[size_t(i)] = k.IsKeyJustPressed(drovik::Key(int(drovik::KeyDigit1) + i));
    r.SpeedUp = actions.JustPressed(in::ActionSpeedUp);
    r.SpeedDown = actions.JustPressed(in::ActionSpeedDown);
    // The same test as in pointer(): the pad's confirm counts as a click only while its cursor
    // supplies the position.
    const bool cursor = pad.Connected && pad.CursorActive;
    r.PointerPressed = k.IsMouseButtonJustPressed(drovik::MouseButtonLeft) ||
                       (cursor && actions.GamepadJustPressed(in::ActionConfirm));
    std::tie(r.PointerX, r.PointerY) = pointer();
    touchIDs.clear();
    drovik::inpututil::Get().AppendJustPressedTouchIDs(touchIDs);
    for (int64_t id : touchIDs) {
        auto [x, y] = hw::game::TouchPositionRef(id);
        r.TouchesStarted.push_back({uint64_t(id), x, y});
    }
    // The list is filled by appending, so without this second clear the touches just started would
    // be reported again among the active ones.
    touchIDs.clear();
    k.AppendTouchIDs(touchIDs);
    for (int64_t id : touchIDs) {
        auto [x, y] = hw::game::TouchPositionRef(id);
        r.TouchesActive.push_back({uint64_t(id), x, y});
    }
    r.PeekHeld = actions.Held(in::ActionOpponentPeek);
    r.ToggleSplit = actions.JustPressed(in::ActionToggleSplitView);
    r.TogglePIP = actions.JustPressed(in::ActionToggleOpponentPip);
    return r;
}

present::versusReplayDrawFrame versusReplayInput::Frame() {
    present::versusReplayDrawFrame f;
    const auto& l = hw::game::Layout();
    f.Metrics = currentVersusScreenMetrics();
    f.Modal.Screen.W = double(l.ScreenWidth), f.Modal.Screen.H = double(l.ScreenHeight);
    // Only the left mouse button counts as held; the pad's confirm makes a press in Read but no
    // hold here.
    f.MouseHeld = f.Modal.Screen.MouseHeld = keys().IsMouseButtonPressed(drovik::MouseButtonLeft);
    std::tie(f.PointerX, f.PointerY) = pointer();
    f.PIPHint = present::versusPIPHint(l.screenClass == hw::game::ScreenClassPhone,
                                       actions.ActionKeyLabel(hw::input::ActionOpponentPeek),
                                       actions.ActionKeyLabel(hw::input::ActionToggleOpponentPip));
    return f;
}

}  // namespace desktop
