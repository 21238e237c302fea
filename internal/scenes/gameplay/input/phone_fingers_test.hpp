#pragma once

// A scripted input view for the touch controls' tests: fingers frame by
// frame (a finger gone since the last frame counts as released in this one),
// the mouse, the wheel, named keys and input actions.

#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/scenes/gameplay/host/deps.hpp"
#include "internal/scenes/gameplay/input/phone_decision.hpp"

namespace hw::gameplay {

struct phoneFingers final : InputView {
    struct finger {
        int64_t id;
        double x, y;
        bool justDown;
    };
    std::vector<finger> down, previous;
    bool mouseHeld = false, mouseClick = false, rightClick = false;
    double mouseX = 0, mouseY = 0, wheel = 0;
    std::set<std::string, std::less<>> actions, keys;  // pressed this frame
    layoutMetrics layout;
    layoutMetrics Layout() override { return layout; }

    bool Focused() override { return true; }
    bool ActionPressed(std::string_view a) override { return actions.contains(a); }
    bool KeyJustPressed(std::string_view k) override { return keys.contains(k); }
    bool MouseJustPressed() override { return mouseClick; }
    bool MouseHeld() override { return mouseHeld; }
    bool RightMouseJustPressed() override { return rightClick; }
    std::pair<double, double> PointerPosition() override { return {mouseX, mouseY}; }
    double WheelY() override { return wheel; }
    int64_t TouchCount() override { return int64_t(down.size()); }
    void TouchIDs(std::vector<int64_t>& out) override {
        out.clear();
        for (const finger& f : down) out.push_back(f.id);
    }
    void JustPressedTouchIDs(std::vector<int64_t>& out) override {
        out.clear();
        for (const finger& f : down)
            if (f.justDown) out.push_back(f.id);
    }
    void JustReleasedTouchIDs(std::vector<int64_t>& out) override {
        out.clear();
        double x, y;
        for (const finger& f : previous)
            if (!find(down, f.id, x, y)) out.push_back(f.id);
    }
    bool TouchPosition(int64_t id, double& x, double& y) override { return find(down, id, x, y); }
    bool PreviousTouchPosition(int64_t id, double& x, double& y) override { return find(previous, id, x, y); }
    // The next frame: these fingers down, and no click, wheel, key or action yet.
    void tick(std::vector<finger> now) {
        previous = std::exchange(down, std::move(now));
        mouseClick = false;
        wheel = 0;
        actions.clear();
        keys.clear();
    }

private:
    static bool find(const std::vector<finger>& fs, int64_t id, double& x, double& y) {
        for (const finger& f : fs)
            if (f.id == id) return x = f.x, y = f.y, true;
        return false;
    }
};

// Where a laid-out sheet shows the card or button with this id; empty when none.
inline phoneControlRect phoneDecisionRectOf(const phoneDecisionLayout& l, std::string_view id) {
    phoneControlRect r{};
    for (const auto& rl : l.rowLayouts)
        if (rl.row.id == id) r = rl.rect;
    for (size_t i = 0; i < l.actions.size(); ++i)
        if (l.actions[i].id == id) r = l.actionRects[i];
    return r;
}

}  // namespace hw::gameplay
