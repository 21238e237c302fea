#pragma once

// The ARIA ability picker: which unlocked combat ability goes into one of
// the four combat slots.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "internal/game/layout.hpp"

namespace hw::stageselect {

struct ariaPickerState {
    bool open = false;
    int slot = 0;
    int selected = -1;
    int focus = 0;  // 0 the list, 1 CLEAR, 2 PRACTICE, 3 the equip control
    double scroll = 0;
};

struct ariaPickerRow {
    game::UIRect rect, title, description, status;
    int64_t ability = 0;
    std::string titleText, descriptionText, statusText;
    bool available = true;
};

struct ariaPickerLayout {
    game::UIRect panel, back, title, hint, list, clear, equip, practice;
    std::vector<ariaPickerRow> rows;
    std::string titleLine;
    std::string_view hintLine, equipLabel = "EQUIP";
    double unit = 1, titleSize = 18, bodySize = 15, smallSize = 12, controlSize = 15, controlH = 44;
    double maxScroll = 0;
    bool canEquip = false, canClear = false;
};

// The combat abilities in row order; Reprise is never listed.
inline constexpr int64_t ariaPickerAbilities[] = {1, 2, 3, 5, 6};
// One line on how an ability is cast; empty for any other type.
std::string_view ariaCastingHint(int64_t ability);

}  // namespace hw::stageselect
