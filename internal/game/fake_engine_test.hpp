#pragma once

// The engine as the host's tests drive it: focus, fullscreen and F11 set by
// the test, the cursor calls recorded.

#include "internal/game/host.hpp"

namespace hw::game {

class fakeEngine final : public EngineView {
public:
    bool focused = true, fullscreen = false, f11 = false;
    bool IsFocused() override { return focused; }
    bool IsFullscreen() override { return fullscreen; }
    void SetFullscreen(bool on) override { fullscreen = on; }
    bool F11JustPressed() override { return f11; }
    bool PrimaryJustPressed() override { return false; }
    std::pair<int, int> CursorPosition() override { return {0, 0}; }
    double ActualFPS() override { return 60; }
    void SetCursorMode(int64_t m) override { cursorMode = m; }
    void SetCursorShape(int64_t s) override { cursorShape = s; }
    int64_t cursorMode = -1, cursorShape = -1;
};

}  // namespace hw::game
