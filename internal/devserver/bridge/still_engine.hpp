#pragma once

// An engine view for tests of the bridge and its hosts: a focused window at
// 60 frames a second that nobody touches.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "internal/game/host.hpp"
#include "internal/game/layout.hpp"
#include "internal/save/manager.hpp"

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

// A desktop-laid-out game on that engine with a hermetic profile in a folder.
inline game::GameOptions stillGameOptions(const std::string& saveDir) {
    game::InitScreenClass(game::ScreenClassDesktop);
    game::InitLayout();
    game::GameOptions o;
    o.Save = std::shared_ptr<save::Manager>(save::Manager::NewHermeticManagerWithDir(saveDir));
    o.Engine = std::make_unique<stillEngine>();
    return o;
}

}  // namespace hw::devbridge
