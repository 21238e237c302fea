#pragma once

// The key bindings panel of the OPTIONS pages: every game action with its
// keys and pad button, rebinding, clearing, the pad's cursor speed and a
// confirmed reset to the defaults.

#include <cstdint>
#include <string>
#include <vector>

#include "internal/save/records.hpp"

namespace hw::stageselect {

// Optional on the hub's SaveManager: where the panel's changes go.
class bindingsStore {
public:
    virtual ~bindingsStore() = default;
    // The manager copies what it is handed.
    virtual void SetInputBindings(const save::BindingData& b) = 0;
    virtual void SetGamepadCursorSpeed(int64_t v) = 0;
};

struct bindingsPanelState {
    bool showBindingsPanel = false;
    int bindingsSection = 0;  // 0 GAMEPLAY, 1 NAVIGATION
    int bindingsSelected = 0;
    bool bindingsListenMode = false;
    int bindingsListenTarget = 0;  // 0 a key, 1 a pad button
    double bindingsScrollOffset = 0;
    bool bindingsResetConfirm = false;
    uint8_t bindingsResetChoice = 0;  // 1 YES, 0 NO
};

// "VERY SLOW" ... "VERY FAST" for 0..4, the number otherwise.
std::string speedLabel(int64_t v);

struct bindingsResetConfirmLayout {
    double x = 0, y = 0, w = 0, h = 0, lineH = 0, titleY = 0, subtitleY = 0, buttonH = 0, yesX = 0, yesY = 0,
           noX = 0, noY = 0;
    static constexpr double buttonW = 120;
};
bindingsResetConfirmLayout computeBindingsResetConfirmLayout();

}  // namespace hw::stageselect
