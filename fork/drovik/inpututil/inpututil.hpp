#pragma once

// Per-tick hold counts of standard gamepad buttons and touches, kept by a
// before-update hook.

#include <algorithm>
#include <map>
#include <shared_mutex>
#include <vector>

#include "fork/drovik/internal/gamepad/gamepad.hpp"
#include "fork/drovik/internal/inputstate/inputstate.hpp"
#include "internal/core/error.hpp"

namespace drovik::inpututil {

class Tracker {
public:
    Tracker(gamepad::Gamepads& pads, inputstate::State& input) : pads(pads), input(input) {
        gamepadIDs.reserve(16);
        touchIDs.reserve(16);
    }

    // Once per tick, after the snapshot and before the game's update.
    hw::Result<void> update();

    std::int64_t StandardGamepadButtonPressDuration(gamepad::ID id, int button);
    std::vector<ui::TouchID>& AppendJustPressedTouchIDs(std::vector<ui::TouchID>& ids);
    std::vector<ui::TouchID>& AppendJustReleasedTouchIDs(std::vector<ui::TouchID>& ids);
    std::int64_t TouchPressDuration(ui::TouchID id);
    std::pair<std::int64_t, std::int64_t> TouchPositionInPreviousTick(ui::TouchID id);

private:
    struct gamepadState {
        std::int64_t standardButtonDurations[17] = {};
    };
    struct touchState {
        std::int64_t duration = 0, x = 0, y = 0;
    };
    gamepad::Gamepads& pads;
    inputstate::State& input;
    std::shared_mutex m;
    std::map<gamepad::ID, gamepadState> gamepads;
    std::map<ui::TouchID, touchState> touches, prevTouches;
    std::vector<gamepad::ID> gamepadIDs;
    std::vector<ui::TouchID> touchIDs;
};

// The process's tracker; its hook is added at first use.
Tracker& Get();
// Installs the process tracker's before-update hook (start-up).
void Install();

inline bool IsKeyJustPressed(ui::Key key) { return inputstate::Get().IsKeyJustPressed(key); }

}  // namespace drovik::inpututil
