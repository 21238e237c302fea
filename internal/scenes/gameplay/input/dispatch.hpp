#pragma once

// The gameplay scene's per-tick dispatcher of player input: one snapshot of
// the tick's input in; build-list changes, selections, tower commands,
// placements and wave starts out.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "internal/scenes/gameplay/host/deps.hpp"
#include "internal/scenes/gameplay/handles/input_room.hpp"
#include "internal/scenes/gameplay/input/commands.hpp"

namespace hw::gameplay {

// The game actions the dispatcher reads, resolved from keyboard and gamepad.
enum class gameAction : uint8_t {
    pause,
    startWave,
    upgrade,
    sell,
    ultimate,
    undoTower,
    cycleMode,
    nextTower,
    prevTower,
    selectSame,
    targetMode,
    confirm,
    cancel,
    aria1,
    aria2,
    aria3,
    aria4,
    reprise,
    count
};

struct inputSnapshot {
    std::array<bool, size_t(gameAction::count)> actions{};
    std::array<bool, 3> coopCommands{};  // coop_ping, coop_transfer, coop_unison
    towerHotkeys hotkeys;
    bool lockKey = false;  // L: lock or unlock the selected tower
    bool profilingKey = false;  // F3: the profiling overlay
    bool statsKey = false;      // Tab: the run telemetry page (not on phones)
    // Left button (or the virtual cursor's confirm) and right button (or its cancel).
    bool primaryPress = false, secondaryPress = false, leftRelease = false, rightRelease = false;
    bool virtualConfirm = false;  // the virtual cursor's confirm: a press that also releases
    double x = 0, y = 0;      // the pointer in the scene's local coordinates
    bool usable = true;       // false while the layout blocks the pointer
    double wheelY = 0;        // NaN counts as a turn
    int64_t touches = 0;
    layoutMetrics layout;

    bool pressed(gameAction a) const { return actions[size_t(a)]; }
};

// Leaves placing: no tower type stays armed, so no ghost follows the pointer.
// Guided play keeps the type its step armed.
void leavePlacing(inputRoom s);

// The wave button and key: refused in the hero showcase and where the
// tutorial holds waves; the slots-full message when no wave may start.
void startWaveFromLocalInput(inputRoom s);
// The AUTO button: without effect in co-op, versus, the hero showcase and
// the tutorial before its auto-send lesson.
void toggleAutoSendFromLocalInput(inputRoom s);
bool autoSendLocked(inputRoomView s);

struct selectionState;
// Ends a pointer drag without resolving it; an aimed sentinel gets its facing back.
void cancelPointerDrag(selectionState& sel);

// The gamepad's button for an action in brackets ("[A]"), written into out,
// or the fallback when the scene has no pad or the action no pad button. The
// pad need not be connected. The result views out or the fallback.
std::string_view gpButtonLabel(inputRoomView s, std::string_view action, std::string_view fallback, std::string& out);

// The dispatcher's step while the Reprise introduction's prompt is up: a
// Reprise or confirm press or a left click answers it. True while the prompt
// held the input (nothing else is dispatched then).
bool answerReprisePrompt(inputRoom s, bool reprisePressed, bool confirmPressed, bool leftPressed);

// The tick's snapshot from the host's input view; an empty one without a view.
inputSnapshot readInputSnapshot(inputRoom s, InputView* in);
// Applies one tick of player input to the scene.
void dispatchPlayerInput(inputRoom s, const inputSnapshot& in);

}  // namespace hw::gameplay
