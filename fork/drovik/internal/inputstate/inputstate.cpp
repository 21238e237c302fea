/*
 * Answers the game's input queries from one stored snapshot, which Update fills. Each access takes
 * the same mutex, and queries about presses and releases pass the current tick to the snapshot,
 * which compares it with its recorded times. The answers therefore change with the tick even when
 * the snapshot does not.
 */
#include "fork/drovik/internal/inputstate/inputstate.hpp"

#include "fork/drovik/internal/ui/ui.hpp"

namespace drovik::inputstate {

void State::Update(const std::function<void(ui::InputState&)>& fill) {
    std::lock_guard l(m);
    // Runs under the lock, which is not recursive, so fill must not call back into this State.
    fill(state);
}

bool State::IsKeyPressed(ui::Key key) {
    std::lock_guard l(m);
    return state.IsKeyPressed(key, tickFn());
}

bool State::IsKeyJustPressed(ui::Key key) {
    std::lock_guard l(m);
    return state.IsKeyJustPressed(key, tickFn());
}

std::vector<ui::Key>& State::AppendJustPressedKeys(std::vector<ui::Key>& keys) {
    std::lock_guard l(m);
    // Read once, so all keys are judged against the same tick. Keys come out in ascending order,
    // not in the order pressed.
    std::int64_t t = tickFn();
    for (ui::Key k = 0; k < ui::KeyCount; k++) {
        if (state.IsKeyJustPressed(k, t)) keys.push_back(k);
    }
    return keys;
}

std::vector<char32_t>& State::AppendInputChars(std::vector<char32_t>& runes) {
    std::lock_guard l(m);
    // Appends after whatever the caller's vector already holds.
    runes.insert(runes.end(), state.Runes.begin(), state.Runes.end());
    return runes;
}

bool State::IsMouseButtonPressed(ui::MouseButton b) {
    std::lock_guard l(m);
    return state.IsMouseButtonPressed(b, tickFn());
}

bool State::IsMouseButtonJustPressed(ui::MouseButton b) {
    std::lock_guard l(m);
    return state.IsMouseButtonJustPressed(b, tickFn());
}

bool State::IsMouseButtonJustReleased(ui::MouseButton b) {
    std::lock_guard l(m);
    return state.IsMouseButtonJustReleased(b, tickFn());
}

std::int64_t State::KeyPressDuration(ui::Key key) {
    std::lock_guard l(m);
    return state.KeyPressDuration(key, tickFn());
}

std::int64_t State::MouseButtonPressDuration(ui::MouseButton b) {
    std::lock_guard l(m);
    return state.MouseButtonPressDuration(b, tickFn());
}

std::pair<double, double> State::CursorPosition() {
    std::lock_guard l(m);
    return {state.CursorX, state.CursorY};
}

std::pair<double, double> State::Wheel() {
    std::lock_guard l(m);
    return {state.WheelX, state.WheelY};
}

std::vector<ui::TouchID>& State::AppendTouchIDs(std::vector<ui::TouchID>& ids) {
    std::lock_guard l(m);
    for (const auto& t : state.Touches) ids.push_back(t.ID);
    return ids;
}

std::pair<std::int64_t, std::int64_t> State::TouchPosition(ui::TouchID id) {
    std::lock_guard l(m);
    for (const auto& t : state.Touches) {
        if (t.ID == id) return {t.X, t.Y};
    }
    // An unknown id gives the same answer as a touch at the origin; AppendTouchIDs tells which ids
    // exist.
    return {0, 0};
}

State& Get() {
    // Built on first use; the tick is fetched anew at each query.
    static State s([] { return ui::Get().Tick(); });
    return s;
}

}  // namespace drovik::inputstate
