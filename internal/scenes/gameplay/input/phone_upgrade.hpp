#pragma once

// The selected tower's upgrade panel on the phone and tablet classes: a
// column docked against the right edge under the HUD band, its buttons
// stacked at the bottom and the information chips scrolling above them.
// Layouts are values computed on every call; only the scroll is kept.

#include <array>
#include <cstdint>
#include <optional>

#include "internal/scenes/gameplay/host/deps.hpp"
#include "internal/scenes/gameplay/handles/input_room.hpp"
#include "internal/scenes/gameplay/input/control_layout.hpp"

namespace hw::gameplay {

struct Tower;

enum class phoneUpgradeActionKind : uint8_t { upgrade = 0, mode = 1, targeting = 2, ultimate = 3, sell = 4 };

struct phoneUpgradePanelLayout {
    std::array<phoneUpgradeActionKind, 5> actions{};  // top to bottom
    std::array<phoneControlRect, 5> actionRects{};
    int64_t actionCount = 0;  // 0 without a tower, else 3 to 5
    phoneControlRect content;  // where the chips scroll
    phoneControlRect close;
};

phoneUpgradePanelLayout phoneUpgradeLayout(inputRoomView s, const Tower* t, const phoneControlRect& panel);
// The first button of that kind at the docked rectangle; none when the tower has none.
std::optional<phoneControlRect> phoneUpgradeActionRect(inputRoomView s, const layoutMetrics& m, const Tower* t,
                                                       phoneUpgradeActionKind kind);
// Binds the scroll to the tower (another tower starts at the top) and
// recomputes the largest scroll for the content area's size.
void syncPhoneUpgradePanelState(inputRoom s, const Tower& t, double contentW, double contentH);
// One step of the one-finger drag of the content, once per frame.
void updatePhoneUpgradePanelScroll(inputRoom s, InputView* in, const layoutMetrics& m);
// A new tap at a local point; true when the panel took it.
bool handlePhoneUpgradePanelInput(inputRoom s, const layoutMetrics& m, double x, double y);
// The docked panel is open for a single placed tower (whatever it draws).
const Tower* phoneUpgradePanelTower(inputRoomView s);

}  // namespace hw::gameplay
