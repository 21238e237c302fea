#pragma once

// The player's input once a modal overlay has taken the frame: the window's
// focus and layout as they are, and no press, hold, wheel or touch; the
// pointer lies on nothing.

#include <string_view>
#include <utility>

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
