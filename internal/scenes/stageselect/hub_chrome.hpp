#pragma once

// The desktop hub's chrome beside the page: the footer's key hints and the
// sidebar's crystal count.

#include <cstdint>
#include <string>

#include "internal/scenes/stageselect/hub_tabs.hpp"

namespace drovik {
class Image;
}

namespace hw::stageselect {

class SaveManager;

// The footer's hints, made again only when what they depend on changes.
class hubFooter {
public:
    hubFooter() { text.reserve(160); }
    // grid: a landing grid shows; single: the group has one page; daily: D
    // opens DAILY; endless: E starts the selected stage's ENDLESS.
    const std::string& hints(bool grid, Tab tab, bool single, bool daily, bool endless);
    // The hints are made afresh on the next frame.
    void refresh() { key = -1; }

private:
    int key = -1;
    std::string text;
};

// The crystal count at the sidebar's top, counting toward the profile's.
class crystalCounter {
public:
    crystalCounter() { label.reserve(24); }
    // One frame's step toward the profile's count, drawn.
    void draw(drovik::Image* dst, SaveManager* m);
    // At the profile's count at once (golden pictures).
    void settle(SaveManager* m);
    double shown() const { return display; }

private:
    double display = 0;
    int64_t cached = -1;
    std::string label;
};

}  // namespace hw::stageselect
