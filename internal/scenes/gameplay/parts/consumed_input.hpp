#pragma once

// The player's input as the rest of a frame sees it once something took it:
// a modal overlay (consumedInput), or the frame's first update (repeatedFrameInput).

// consumedInput: the window's focus and layout as they are, and no press,
// hold, wheel or touch; the pointer lies on nothing.

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/scenes/gameplay/host/deps.hpp"

namespace hw::gameplay {

class consumedInput final : public InputView {
public:
    InputView* inner = nullptr;  // the input the overlay took; its focus and layout still hold

    bool Focused() override { return inner == nullptr || inner->Focused(); }
    bool ActionPressed(std::string_view) override { return false; }
    std::pair<double, double> PointerPosition() override { return {-1e9, -1e9}; }
    layoutMetrics Layout() override { return inner != nullptr ? inner->Layout() : layoutMetrics{}; }
};

// The frame's input as a later update of the same frame sees it: the focus,
// holds, pointer and fingers as they are, and no press, release, wheel or
// stick step, which the frame's first update has taken.
class repeatedFrameInput final : public InputView {
public:
    InputView* inner = nullptr;

    bool Focused() override { return inner == nullptr || inner->Focused(); }
    bool ActionPressed(std::string_view) override { return false; }
    bool ActionHeld(std::string_view a) override { return inner != nullptr && inner->ActionHeld(a); }
    bool GamepadActionHeld(std::string_view a) override { return inner != nullptr && inner->GamepadActionHeld(a); }
    bool MouseHeld() override { return inner != nullptr && inner->MouseHeld(); }
    bool RightMouseHeld() override { return inner != nullptr && inner->RightMouseHeld(); }
    bool CtrlHeld() override { return inner != nullptr && inner->CtrlHeld(); }
    bool KeyHeld(std::string_view k) override { return inner != nullptr && inner->KeyHeld(k); }
    std::pair<double, double> PointerPosition() override { return inner != nullptr ? inner->PointerPosition() : std::pair{0.0, 0.0}; }
    std::pair<double, double> MousePosition() override { return inner != nullptr ? inner->MousePosition() : std::pair{0.0, 0.0}; }
    bool VirtualCursorActive() override { return inner != nullptr && inner->VirtualCursorActive(); }
    int PadFamily() override { return inner != nullptr ? inner->PadFamily() : 0; }
    int64_t TouchCount() override { return inner != nullptr ? inner->TouchCount() : 0; }
    void TouchIDs(std::vector<int64_t>& out) override {
        if (inner != nullptr) inner->TouchIDs(out);
        else out.clear();
    }
    bool TouchPosition(int64_t id, double& x, double& y) override { return inner != nullptr && inner->TouchPosition(id, x, y); }
    // The finger has not moved since the first update.
    bool PreviousTouchPosition(int64_t id, double& x, double& y) override { return TouchPosition(id, x, y); }
    layoutMetrics Layout() override { return inner != nullptr ? inner->Layout() : layoutMetrics{}; }
};

// Swaps a slot's input for the consumed one until the scope ends.
class consumeInputFor {
public:
    consumeInputFor(InputView*& slot, consumedInput& consumed) : slot(slot), was(slot) {
        if (slot == nullptr || slot == &consumed) return;
        consumed.inner = slot;
        slot = &consumed;
    }
    ~consumeInputFor() { slot = was; }
    consumeInputFor(const consumeInputFor&) = delete;
    consumeInputFor& operator=(const consumeInputFor&) = delete;

private:
    InputView*& slot;
    InputView* was;
};

}  // namespace hw::gameplay
