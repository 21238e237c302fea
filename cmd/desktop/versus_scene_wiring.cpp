#include "cmd/desktop/versus_bot_wiring.hpp"

#include "cmd/desktop/versus_pair_draw.hpp"
#include "fork/drovik/input.hpp"
#include "fork/drovik/internal/inputstate/inputstate.hpp"
#include "fork/drovik/keys.hpp"
#include "internal/game/layout.hpp"
#include "internal/versus/present/controls.hpp"

namespace desktop {

namespace present = hw::versus::present;

std::pair<double, double> versusBotInput::pointer() const {
    if (pad.Connected && pad.CursorActive) return {pad.CursorX, pad.CursorY};
    return hw::game::CursorPosRef();
}

hw::versusbot::Input versusBotInput::Read() {
    namespace in = hw::input;
    hw::versusbot::Input r;
    const auto& l = hw::game::Layout();
    r.Metrics = currentVersusScreenMetrics();
    r.ScreenW = double(l.ScreenWidth), r.ScreenH = double(l.ScreenHeight);
    auto& k = drovik::inputstate::Get();
    const auto just = [&](drovik::Key key) { return k.IsKeyJustPressed(key); };
    r.Escape = just(drovik::KeyEscape) || actions.JustPressed(in::ActionCancel);
    r.Pause = just(drovik::KeyP) || actions.JustPressed(in::ActionPause);
    r.Confirm = just(drovik::KeyEnter) || just(drovik::KeyNumpadEnter) || actions.GamepadJustPressed(in::ActionConfirm);
    r.Up = just(drovik::KeyArrowUp) || actions.GamepadJustPressed(in::ActionNavUp);
    r.Down = just(drovik::KeyArrowDown) || actions.GamepadJustPressed(in::ActionNavDown);
    for (int i = 0; i < 8; ++i) r.Digit[size_t(i)] = just(drovik::Key(int(drovik::KeyDigit1) + i));
    r.Upgrade = just(drovik::KeyU), r.Sell = just(drovik::KeyS), r.Target = just(drovik::KeyY);
    r.Filter = just(drovik::KeyM), r.Undo = just(drovik::KeyZ);
    const bool cursor = pad.Connected && pad.CursorActive;
    r.PointerPressed = k.IsMouseButtonJustPressed(drovik::MouseButtonLeft) ||
                       (cursor && actions.GamepadJustPressed(in::ActionConfirm));
    if (r.PointerPressed && cursor) r.Confirm = false;  // the pad's press is the cursor's
    std::tie(r.PointerX, r.PointerY) = pointer();
    r.PeekHeld = actions.Held(in::ActionOpponentPeek);
    r.ToggleSplit = actions.JustPressed(in::ActionToggleSplitView);
    r.TogglePIP = actions.JustPressed(in::ActionToggleOpponentPip);
    return r;
}

hw::versusbot::DrawFrame versusBotInput::Frame() {
    hw::versusbot::DrawFrame f;
    const auto& l = hw::game::Layout();
    f.Metrics = currentVersusScreenMetrics();
    f.Modal.Screen.W = double(l.ScreenWidth), f.Modal.Screen.H = double(l.ScreenHeight);
    f.Modal.Screen.MouseHeld = drovik::inputstate::Get().IsMouseButtonPressed(drovik::MouseButtonLeft);
    std::tie(f.PointerX, f.PointerY) = pointer();
    f.PIPHint = present::versusPIPHint(l.screenClass == hw::game::ScreenClassPhone,
                                       actions.ActionKeyLabel(hw::input::ActionOpponentPeek),
                                       actions.ActionKeyLabel(hw::input::ActionToggleOpponentPip));
    return f;
}

}  // namespace desktop
