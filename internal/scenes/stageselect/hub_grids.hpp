#pragma once

// The hub's tab groups in sidebar order, and the cards of its landing grids.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "internal/scenes/stageselect/hub_tabs.hpp"

namespace drovik {
class Image;
}

namespace hw::stageselect {

class Scene;

using TabGroup = int;
inline constexpr TabGroup GroupPlay = 0, GroupArsenal = 1, GroupCodex = 2, GroupMusic = 3, GroupExperimental = 4,
                          GroupOptions = 5, GroupCredits = 6;

struct tabEntry {
    Tab tab = 0;
    int sub = -1;
    const char* label = "";
};
struct tabGroupDef {
    const char* name = "";
    RGBA color;
    std::vector<tabEntry> entries;
};
const std::array<tabGroupDef, 7>& tabGroups();

// One card of a landing grid.
struct gridCardDef {
    int Tab = 0;  // the tab the card opens
    int SubIndex = -1;
    std::string Label, Description;
    std::function<std::string(Scene&)> StatusFunc;
    RGBA Color;
    void (*IconFunc)(drovik::Image*, double, double, double, double, RGBA) = nullptr;
};
struct gridCardRect {
    double x = 0, y = 0, w = 0, h = 0;
    bool contains(double px, double py) const { return px >= x && px <= x + w && py >= y && py <= y + h; }
};
const std::vector<gridCardDef>& playGridCards();
const std::vector<gridCardDef>& experimentalGridCards();
const std::vector<gridCardDef>& armoryGridCards();
const std::vector<gridCardDef>& codexGridCards();
const std::vector<gridCardDef>& glossaryGridCards();
const std::vector<gridCardDef>& optionsCards();

}  // namespace hw::stageselect
