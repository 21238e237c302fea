/*
 * Turns key and pad state into per-action pressed and held flags and keeps the player's bindings.
 * The binding data is the source: each change to it is followed by Resolve, and Update reads only
 * the resolved form. Update samples keys and combinations first and plain pad bindings second, so
 * that a combination can hide them. The listening calls bypass the bindings and ask the engine
 * directly.
 */
#include "internal/input/actions.hpp"

#include "fork/drovik/internal/ui/input.hpp"
#include "internal/input/gamepad.hpp"

namespace hw::input {

Actions::Actions(Gamepad* pad, Engine& engine) : gamepad(pad), engine(engine) {
    justKeys.reserve(128);
    ResetToDefaults();
}

std::unique_ptr<Actions> NewActions(Gamepad* pad) {
    return NewActions(pad, pad ? pad->GetEngine() : ProcessEngine());
}
std::unique_ptr<Actions> NewActions(Gamepad* pad, Engine& engine) { return std::make_unique<Actions>(pad, engine); }

void Actions::LoadBindings(const BindingData& d) {
    data = MergeDefaults(d);
    bindings = Resolve(data);
}

void Actions::ResetToDefaults() {
    data = DefaultBindings();
    bindings = Resolve(data);
}

void Actions::SetBinding(GameAction a, const std::vector<int>& keys, StandardButton button, bool buttonValid) {
    ActionDef def = GetActionDef(a);
    // An empty name means the action is out of range, so this check must come before bindings is
    // indexed below.
    if (def.Name.empty()) return;
    BindingEntry e;
    std::vector<std::string> names;
    names.reserve(keys.size());
    for (int k : keys) names.emplace_back(drovik::ui::KeyPublicName(k));
    e.Keys = std::move(names);
    if (buttonValid) e.Button = ButtonBindingName(button);
    // A new button carries no modifier. A rebind that leaves the button as it
    // is (a key rebind or clear) keeps the combination whole: undo_tower's key
    // must not turn LB + B into a plain B that also cancels.
    const ResolvedBinding& cur = bindings[a];
    // cur still holds the binding from before this call, as Resolve runs last. A button without a
    // binding name gets no modifier either.
    if (cur.ModifierValid && buttonValid && cur.ButtonValid && cur.Button == button && !e.Button.empty())
        e.Modifier = ButtonBindingName(cur.Modifier);
    if (!data) data.emplace();
    (*data)[def.Name] = std::move(e);
    bindings = Resolve(data);
}

bool Actions::padActive() const { return gamepad && gamepad->Connected && gamepad->CursorActive; }

void Actions::Update() {
    // Buttons taken by a combination this tick, 0 to 16.
    bool consumedPressed[17] = {}, consumedHeld[17] = {};
    auto mark = [](bool* marks, StandardButton b) {
        if (b >= 0 && b <= 16) marks[b] = true;
    };
    auto marked = [](const bool* marks, StandardButton b) { return b >= 0 && b <= 16 && marks[b]; };
    bool active = padActive();

    for (int a = 0; a < ActionCount; a++) {
        keyPressed[a] = keyHeld[a] = false;
        for (int k : bindings[a].Keys) {
            if (engine.IsKeyJustPressed(k)) keyPressed[a] = true;
            if (engine.IsKeyPressed(k)) keyHeld[a] = true;
            // One key may be held while another of the same action goes down, so the search stops
            // only once both flags are set.
            if (keyPressed[a] && keyHeld[a]) break;
        }
        gpPressed[a] = gpHeld[a] = false;
        const ResolvedBinding& b = bindings[a];
        if (active && b.ButtonValid && b.ModifierValid && gamepad->IsButtonPressed(b.Modifier)) {
            if (gamepad->IsButtonPressed(b.Button)) {
                gpHeld[a] = true;
                mark(consumedHeld, b.Button);
                mark(consumedHeld, b.Modifier);
            }
            // Only the button's edge fires. If the button was already down when the modifier
            // joins, the action is held but not pressed.
            if (gamepad->IsButtonJustPressed(b.Button)) {
                gpPressed[a] = true;
                mark(consumedPressed, b.Button);
                mark(consumedPressed, b.Modifier);
            }
        }
    }
    // The loop above has already cleared the pad flags, so nothing stays held after the pad loses
    // the pointer.
    if (!active) return;
    // A combination that fires hides the plain bindings of both its buttons.
    for (int a = 0; a < ActionCount; a++) {
        const ResolvedBinding& b = bindings[a];
        if (!b.ButtonValid || b.ModifierValid) continue;
        if (!marked(consumedPressed, b.Button) && gamepad->IsButtonJustPressed(b.Button)) gpPressed[a] = true;
        if (!marked(consumedHeld, b.Button) && gamepad->IsButtonPressed(b.Button)) gpHeld[a] = true;
    }
}

std::pair<int, bool> Actions::ListenForKey() {
    justKeys.clear();
    engine.AppendJustPressedKeys(justKeys);
    if (justKeys.empty()) return {0, false};
    return {justKeys.front(), true};
}

// A press duration of 1 is the first tick down, so a button held longer is not offered again.
// Counting up from 0 makes the lowest button win.
std::pair<StandardButton, bool> Actions::ListenForButton(PadID pad) {
    // The centre button is never offered.
    for (StandardButton b = 0; b < 16; b++)
        if (engine.StandardGamepadButtonPressDuration(pad, b) == 1) return {b, true};
    return {0, false};
}

}  // namespace hw::input
