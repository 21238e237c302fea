/*
 * Counts for how many ticks gamepad buttons and touches have been held. The hook added by Install
 * runs update, which advances the counts under an exclusive lock; the queries read them under a
 * shared one. A count of one means just pressed, and a touch found in the previous tick's copy but
 * not in the current map was just released. Two updates in one tick would therefore hide presses
 * and releases.
 */
#include "fork/drovik/inpututil/inpututil.hpp"

#include "fork/drovik/internal/hook/hook.hpp"

namespace drovik::inpututil {

hw::Result<void> Tracker::update() {
    std::unique_lock l(m);
    gamepadIDs.clear();
    pads.appendGamepadIDs(gamepadIDs);
    for (gamepad::ID id : gamepadIDs) {
        auto g = pads.get(id);
        gamepadState& s = gamepads[id];
        for (int b = 0; b < 17; b++) {
            // A pad that get does not return counts as having no button pressed, so its counts
            // fall to zero.
            if (g && g->IsStandardButtonPressed(b)) {
                s.standardButtonDurations[b]++;
            } else {
                s.standardButtonDurations[b] = 0;
            }
        }
    }
    // Pads that are gone lose their entry, so an ID that comes back starts again from zero.
    for (auto it = gamepads.begin(); it != gamepads.end();) {
        if (std::find(gamepadIDs.begin(), gamepadIDs.end(), it->first) == gamepadIDs.end()) {
            it = gamepads.erase(it);
        } else {
            ++it;
        }
    }
    // Must come before touches changes, or the last positions and the released touches would be
    // lost.
    prevTouches = touches;
    touchIDs.clear();
    input.AppendTouchIDs(touchIDs);
    for (ui::TouchID id : touchIDs) {
        auto [x, y] = input.TouchPosition(id);
        // A new ID gets a zeroed entry here, so its count becomes 1 in the tick it appears.
        touchState& s = touches[id];
        s.duration++;
        s.x = x;
        s.y = y;
    }
    for (auto it = touches.begin(); it != touches.end();) {
        if (std::find(touchIDs.begin(), touchIDs.end(), it->first) == touchIDs.end()) {
            it = touches.erase(it);
        } else {
            ++it;
        }
    }
    return hw::Ok();
}

std::int64_t Tracker::StandardGamepadButtonPressDuration(gamepad::ID id, int button) {
    std::shared_lock l(m);
    auto it = gamepads.find(id);
    if (it == gamepads.end() || button < 0 || button > 16) return 0;
    return it->second.standardButtonDurations[button];
}

std::vector<ui::TouchID>& Tracker::AppendJustPressedTouchIDs(std::vector<ui::TouchID>& ids) {
    std::shared_lock l(m);
    size_t from = ids.size();
    for (auto& [id, s] : touches)
        if (s.duration == 1) ids.push_back(id);
    // Sorts just the IDs added by this call; what the caller already had keeps its place.
    std::sort(ids.begin() + static_cast<std::ptrdiff_t>(from), ids.end());
    return ids;
}

std::vector<ui::TouchID>& Tracker::AppendJustReleasedTouchIDs(std::vector<ui::TouchID>& ids) {
    std::shared_lock l(m);
    size_t from = ids.size();
    for (auto& [id, s] : prevTouches)
        if (s.duration != 0 && touches.find(id) == touches.end()) ids.push_back(id);
    std::sort(ids.begin() + static_cast<std::ptrdiff_t>(from), ids.end());
    return ids;
}

std::int64_t Tracker::TouchPressDuration(ui::TouchID id) {
    std::shared_lock l(m);
    auto it = touches.find(id);
    return it == touches.end() ? 0 : it->second.duration;
}

std::pair<std::int64_t, std::int64_t> Tracker::TouchPositionInPreviousTick(ui::TouchID id) {
    std::shared_lock l(m);
    auto it = prevTouches.find(id);
    // An unknown touch reads the same as one at (0, 0).
    if (it == prevTouches.end()) return {0, 0};
    return {it->second.x, it->second.y};
}

Tracker& Get() {
    static Tracker t(gamepad::Default(), inputstate::Get());
    return t;
}

void Install() {
    // Call it once, since each call appends a hook and a second one would advance the counts twice
    // a tick.
    hook::AppendHookOnBeforeUpdate([] { return Get().update(); });
}

}  // namespace drovik::inpututil
