#pragma once

// The view controls' mouse and gamepad-cursor half: presses on the view
// buttons change the view state, a drag moves the picture-in-picture window,
// and a press the controls took stays theirs until it is released.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "internal/versus/present/view.hpp"

namespace hw::versus::present {

// The pointer state the view controls own in the live match record.
struct versusMouseViewPointer {
    bool peekMouseActive = false;
    bool mouseViewOwned = false;
    bool mouseViewGamepad = false;
    versusPIPDragGesture pipMouseDrag;
};

struct versusPointerSample {
    bool Held = false, JustPressed = false;
    double X = 0, Y = 0;  // reference pixels
};

// One tick's input as the controls read it; sample(true) is the gamepad's
// "confirm" and virtual cursor, sample(false) the left button and the cursor.
struct versusMouseViewInput {
    versusPresentationMetrics Metrics;  // the screen's, without the anchor
    ArenaID Local = 0;
    bool MousePressed = false;    // left button just pressed
    bool GamepadPressed = false;  // a connected pad with an active cursor just pressed "confirm"
    bool TouchActive = false;
    std::optional<ArenaViewportRect> HUDPanel;  // shown director HUD
    std::function<versusPointerSample(bool gamepad)> Sample;
};

struct versusViewControlAnswer {
    bool Peek = false, ToggleSplit = false, Consumed = false;
    bool operator==(const versusViewControlAnswer&) const = default;
};

versusViewControlAnswer updateVersusMouseViewControls(versusViewState& v, versusMouseViewPointer& p,
                                                      const versusMouseViewInput& in);

// The picture-in-picture hint under the panes, with the keys bound to focus
// ("opponent_peek") and hide ("toggle_opponent_pip"); empty labels read V and H.
std::string versusPIPHint(bool phone, std::string_view focusKey, std::string_view hideKey);

}  // namespace hw::versus::present
