#pragma once

// An engine view for tests of the bridge and its hosts: a focused window at
// 60 frames a second that nobody touches.

#include <cstdint>
#include <utility>

#include "internal/game/host.hpp"

namespace hw::devbridge {

class stillEngine final : public game::EngineView {
public:
    bool IsFocused() override { return true; }
    bool IsFullscreen() override { return false; }
    void SetFullscreen(bool) override {}
    bool F11JustPressed() override { return false; }
    bool PrimaryJustPressed() override { return false; }
    std::pair<int, int> CursorPosition() override { return {0, 0}; }
    double ActualFPS() override { return 60; }
    void SetCursorMode(int64_t) override {}
    void SetCursorShape(int64_t) override {}
};

}  // namespace hw::devbridge
