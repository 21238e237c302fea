#pragma once

// The key bindings panel of the OPTIONS pages: every game action with its
// keys and pad button, rebinding, clearing, the pad's cursor speed and a
// confirmed reset to the defaults.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "internal/save/records.hpp"

namespace drovik {
class Image;
}

namespace hw::input {
class Actions;
}

namespace hw::stageselect {

class hubServices;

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

// The panel over the OPTIONS pages. It edits the live actions the hub hands
// it and reaches the rest of the hub through its services.
class bindingsPanel {
public:
    void open() { st = bindingsPanelState{.showBindingsPanel = true}; }
    void close() { st.showBindingsPanel = st.bindingsListenMode = st.bindingsResetConfirm = false; }
    bool shown() const { return st.showBindingsPanel; }
    void update(hubServices& hub);
    void draw(drovik::Image* dst, hubServices& hub);

    const bindingsPanelState& state() const { return st; }

private:
    friend struct bindingsTestAccess;
    const std::vector<int>& rows();
    void save(hubServices& hub);
    void adjustCursorSpeed(hubServices& hub, int delta);
    void setSection(int section);
    void revealSelection();
    // Rows sharing a key, and rows sharing a pad button; none without actions.
    static std::pair<std::vector<bool>, std::vector<bool>> conflicts(const input::Actions* live,
                                                                     const std::vector<int>& rows);
    void handleClick(hubServices& hub, int x, int y);
    void updateResetConfirm(hubServices& hub);
    void reset(hubServices& hub);
    void drawResetConfirm(drovik::Image* dst, hubServices& hub);

    bindingsPanelState st;
    std::vector<int> rowsBuf;
};

}  // namespace hw::stageselect
