#pragma once

// The hub's tab groups in sidebar order, and the cards of its landing grids.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "internal/scenes/stageselect/hub_tabs.hpp"

namespace drovik {
class Image;
}

namespace hw::stageselect {

class SaveManager;

struct tabEntry {
    Tab tab = TabStages;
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
    stageselect::Tab Tab = TabStages;  // the tab the card opens
    int SubIndex = -1;
    std::string Label, Description;
    std::function<std::string(SaveManager&)> StatusFunc;  // the line under the card; null for none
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
// The UPGRADES page's section grid.
const std::vector<gridCardDef>& upgradeCards();

// The 0.2 s fade from a landing grid into a card's page, or back to the
// grid; the move itself runs in the tick the fade ends.
class gridDrill {
public:
    void arm(std::function<void()> move);
    // One tick of the fade; true while it runs, the hub's other input waiting.
    bool tick();
    // The fade's veil over the page right of left.
    void draw(drovik::Image* dst, double left) const;
    double remaining() const { return timer; }

private:
    double timer = 0;
    std::function<void()> pending;
};

// The status lines under the grids' cards, kept by the profile's
// presentation revision where the profile counts one.
class gridStatusLines {
public:
    gridStatusLines() { scratch.reserve(32); }
    // make builds the card's line; without a revision it runs every frame.
    const std::string& line(Tab tab, int sub, std::optional<uint64_t> revision,
                            const std::function<std::string()>& make);
    void clear() { lines.clear(); }

private:
    struct entry {
        uint64_t revision = 0;
        std::string text;
        bool valid = false;
    };
    std::map<std::pair<Tab, int>, entry> lines;
    std::string scratch;
};

}  // namespace hw::stageselect
