#pragma once

// The input of the current tick, as the game reads it: a copy of the live
// input taken once per tick by the run loop.

#include <functional>
#include <mutex>
#include <vector>

#include "fork/drovik/internal/ui/input.hpp"

namespace drovik::inputstate {

class State {
public:
    // tick answers the engine's current tick counter.
    explicit State(std::function<std::int64_t()> tick) : tickFn(std::move(tick)) {}

    void Update(const std::function<void(ui::InputState&)>& fill);
    bool IsKeyPressed(ui::Key key);
    bool IsKeyJustPressed(ui::Key key);
    std::vector<ui::Key>& AppendJustPressedKeys(std::vector<ui::Key>& keys);
    std::vector<char32_t>& AppendInputChars(std::vector<char32_t>& runes);
    bool IsMouseButtonPressed(ui::MouseButton b);
    bool IsMouseButtonJustPressed(ui::MouseButton b);
    bool IsMouseButtonJustReleased(ui::MouseButton b);
    std::int64_t KeyPressDuration(ui::Key key);
    std::int64_t MouseButtonPressDuration(ui::MouseButton b);
    std::pair<double, double> CursorPosition();
    std::pair<double, double> Wheel();
    std::vector<ui::TouchID>& AppendTouchIDs(std::vector<ui::TouchID>& ids);
    std::pair<std::int64_t, std::int64_t> TouchPosition(ui::TouchID id);

private:
    std::function<std::int64_t()> tickFn;
    std::mutex m;
    ui::InputState state;
};

// The process's tick input, reading the process UserInterface's tick.
State& Get();

}  // namespace drovik::inputstate
