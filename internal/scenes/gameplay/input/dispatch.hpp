#pragma once

// The gameplay scene's per-tick dispatcher of player input: one snapshot of
// the tick's input in, build-list changes, placements, undo and wave starts out.

#include <array>
#include <cstdint>

#include "internal/scenes/gameplay/input/commands.hpp"

namespace hw::gameplay {

class Scene;
class InputView;

// The game actions the dispatcher reads, resolved from keyboard and gamepad.
enum class gameAction : uint8_t { startWave, undoTower, nextTower, prevTower, count };

struct inputSnapshot {
    std::array<bool, size_t(gameAction::count)> actions{};
    towerHotkeys hotkeys;
    bool primaryPress = false, secondaryPress = false, leftRelease = false, rightRelease = false;
    double x = 0, y = 0;  // the pointer in the scene's local coordinates
    bool usable = true;   // false while the layout blocks the pointer
    int64_t screenClass = 0;  // 0 desktop, 1 tablet, 2 phone
    int64_t touches = 0;

    bool pressed(gameAction a) const { return actions[size_t(a)]; }
};

// The tick's snapshot from the host's input view; an empty one without a view.
inputSnapshot readInputSnapshot(Scene& s, InputView* in);
// Applies one tick of player input to the scene.
void dispatchPlayerInput(Scene& s, const inputSnapshot& in);

}  // namespace hw::gameplay
