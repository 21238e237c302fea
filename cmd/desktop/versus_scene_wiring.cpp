/*
 * Turns the host's devices into the input and draw values of two scenes, bot training and the
 * replay viewer. The screen, pointer and view controls come from one shared reading, which
 * readView and frameView copy into each scene's own structs. Each Read then adds the keys and
 * actions of its scene, so a change to the shared reading reaches both scenes.
 */
#include "cmd/desktop/versus_scene_wiring.hpp"

#include "cmd/desktop/versus_pair_draw.hpp"
#include "fork/drovik/input.hpp"
#include "fork/drovik/inpututil/inpututil.hpp"
#include "fork/drovik/internal/inputstate/inputstate.hpp"
#include "fork/drovik/keys.hpp"
#include "internal/game/layout.hpp"
#include "internal/versus/present/controls.hpp"

namespace desktop {

namespace present = hw::versus::present;
namespace in = hw::input;

namespace {

drovik::inputstate::State& keys() { return drovik::inputstate::Get(); }
bool just(drovik::Key key) { return keys().IsKeyJustPressed(key); }

}  // namespace

versusViewInput::facts versusViewInput::read() const {
    facts f;
    const auto& l = hw::game::Layout();
    f.Metrics = currentVersusScreenMetrics();
    f.ScreenW = double(l.ScreenWidth), f.ScreenH = double(l.ScreenHeight);
    // Decided once for both the press and the position, so a pad confirm counts as a click only
    // when the click lands at the pad's cursor.
    const bool cursor = pad.Connected && pad.CursorActive;
    f.PointerPressed = keys().IsMouseButtonJustPressed(drovik::MouseButtonLeft) ||
                       (cursor && actions.GamepadJustPressed(in::ActionConfirm));
    std::tie(f.PointerX, f.PointerY) = cursor ? std::pair{pad.CursorX, pad.CursorY} : hw::game::CursorPosRef();
    f.MouseHeld = keys().IsMouseButtonPressed(drovik::MouseButtonLeft);
    f.PeekHeld = actions.Held(in::ActionOpponentPeek);
    f.ToggleSplit = actions.JustPressed(in::ActionToggleSplitView);
    f.TogglePIP = actions.JustPressed(in::ActionToggleOpponentPip);
    return f;
}

std::string versusViewInput::pipHint() const {
    return present::versusPIPHint(hw::game::Layout().screenClass == hw::game::ScreenClassPhone,
                                  actions.ActionKeyLabel(in::ActionOpponentPeek),
                                  actions.ActionKeyLabel(in::ActionToggleOpponentPip));
}

hw::versusbot::Input versusBotInput::Read() {
    hw::versusbot::Input r;
    // Must run before Confirm is settled, because PointerPressed is tested below.
    readView(r);
    // Escape and the cancel action are one signal here, while the replay's Read keeps them apart.
    r.Escape = just(drovik::KeyEscape) || actions.JustPressed(in::ActionCancel);
    r.Pause = just(drovik::KeyP) || actions.JustPressed(in::ActionPause);
    r.Confirm = just(drovik::KeyEnter) || just(drovik::KeyNumpadEnter) || actions.GamepadJustPressed(in::ActionConfirm);
    // With the pad's cursor active, one confirm press sets both PointerPressed and Confirm;
    // clearing Confirm keeps it from acting twice. An Enter pressed in the same tick is dropped
    // with it. Without an active cursor, a mouse click leaves Confirm as it is.
    if (r.PointerPressed && pad.Connected && pad.CursorActive) r.Confirm = false;  // the pad's press is the cursor's
    // Asks the pad alone for the navigation action, so on the keyboard only the arrow keys move up
    // and down.
    r.Up = just(drovik::KeyArrowUp) || actions.GamepadJustPressed(in::ActionNavUp);
    r.Down = just(drovik::KeyArrowDown) || actions.GamepadJustPressed(in::ActionNavDown);
    for (int i = 0; i < 8; ++i) r.Digit[size_t(i)] = just(drovik::Key(int(drovik::KeyDigit1) + i));
    r.Upgrade = just(drovik::KeyU), r.Sell = just(drovik::KeyS), r.Target = just(drovik::KeyY);
    r.Filter = just(drovik::KeyM), r.Undo = just(drovik::KeyZ);
    return r;
}

hw::versusbot::DrawFrame versusBotInput::Frame() {
    hw::versusbot::DrawFrame f;
    frameView(f);
    return f;
}

present::versusReplayInput versusReplayInput::Read() {
    present::versusReplayInput r;
    readView(r);
    r.Escape = just(drovik::KeyEscape);
    r.Cancel = actions.JustPressed(in::ActionCancel);
    r.Restart = just(drovik::KeyR) || just(drovik::KeyHome);
    r.Pause = just(drovik::KeySpace) || actions.JustPressed(in::ActionPause);
    for (int i = 0; i < 4; ++i) r.Digit[size_t(i)] = just(drovik::Key(int(drovik::KeyDigit1) + i));
    r.SpeedUp = actions.JustPressed(in::ActionSpeedUp);
    r.SpeedDown = actions.JustPressed(in::ActionSpeedDown);
    touchIDs.clear();
    drovik::inpututil::Get().AppendJustPressedTouchIDs(touchIDs);
    for (int64_t id : touchIDs) {
        auto [x, y] = hw::game::TouchPositionRef(id);
        r.TouchesStarted.push_back({uint64_t(id), x, y});
    }
    // Appending keeps what is already there, so the started touches are cleared out before the
    // active ones are collected.
    touchIDs.clear();
    keys().AppendTouchIDs(touchIDs);
    for (int64_t id : touchIDs) {
        auto [x, y] = hw::game::TouchPositionRef(id);
        r.TouchesActive.push_back({uint64_t(id), x, y});
    }
    return r;
}

present::versusReplayDrawFrame versusReplayInput::Frame() {
    present::versusReplayDrawFrame f;
    frameView(f);
    // frameView writes the held button only into Modal.Screen, so this copy has to come after it.
    f.MouseHeld = f.Modal.Screen.MouseHeld;
    return f;
}

}  // namespace desktop
