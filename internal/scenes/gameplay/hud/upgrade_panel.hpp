#pragma once

// Geometry and labels of the single-tower upgrade panel: the damage-and-kills
// line, the panel's size and its place under (or above) the tower, and the
// starred display name.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "internal/scenes/gameplay/hud/frame_text.hpp"
#include "internal/scenes/gameplay/hud/layout.hpp"

namespace hw::gameplay {
struct Tower;
}

namespace hw::gameplay::hud {

// The panel's stat line, by tower type: "DMG:24.0  RNG:150", "DPS:40.0  RNG:200",
// "BUFF: DMG+10% SPD+5%  RNG:150", ...
void appendUpgradePanelStatLine(std::string& out, std::string_view id, const Tower& t);

// "12.5K", "1.0M" or the whole value: fixed decimals, halves to even.
void appendShortDamage(std::string& out, double v);

struct upgradePanelLayout {
    ui::FrameText dealt;  // "Dealt:12.5K  Kills:130"
    double x = 0, y = 0, w = 0, h = 0;
    double buttonH = 0;
    double upgradeTop = 0;
    bool modeRow = false, targetingRow = false;
    double chipsHeight = 0;
};
// What the layout reads of the tower.
struct upgradePanelTowerView {
    double posX = 0, posY = 0, size = 0;
    double totalDamage = 0;
    int64_t totalKills = 0;
    bool modeRow = false, targetingRow = false;
    double chipsHeight = 0;
    // A panel drawn over the field that takes its presses (a live versus
    // pair's director panel): where the two share columns the upgrade panel
    // ends above it. Empty for none.
    UIRect cover{};
};
upgradePanelLayout desktopUpgradePanelLayout(const hudMetrics& m, frameTextBuilder& text,
                                             const upgradePanelTowerView& t);

// Display names with level stars: one star more than the 0-based level, at
// most four. Filled once per (name, level); a hit allocates nothing.
class towerNameCache {
public:
    std::string_view displayName(std::string_view name, int64_t level);
    size_t size() const { return entries.size(); }

private:
    struct entry {
        std::string name;
        int level = 0;
        std::string display;
    };
    std::vector<entry> entries;
};

}  // namespace hw::gameplay::hud
