#pragma once

// The MASTERY PERKS section of the UPGRADES tab: its store, geometry and
// the texts of a perk node.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "internal/game/layout.hpp"
#include "internal/draw/primitives.hpp"

namespace hw::data {
struct MasteryPerkDef;
}

namespace hw::stageselect {

// Optional on the hub's SaveManager: the mastery stars and perks.
class masteryPerkStore {
public:
    virtual ~masteryPerkStore() = default;
    virtual bool CanUnlockMasteryPerk(std::string_view id) = 0;
    virtual bool IsMasteryPerkUnlocked(std::string_view id) = 0;
    virtual bool RefundMasteryPerk(std::string_view id) = 0;
    virtual bool UnlockMasteryPerk(std::string_view id) = 0;
    virtual void RefundAllMasteryPerks() = 0;
    virtual int64_t GetTotalMasteryStars() = 0;
    virtual int64_t GetAvailableMasteryStars() = 0;
    virtual int64_t GetSpentMasteryStars() = 0;
};

// The six categories in display order.
inline constexpr std::array<std::string_view, 6> masteryCategories = {"economy", "combat", "synergy",
                                                                      "xp",      "aria",   "defense"};

struct masteryPanelLayout {
    double panelX = 0, panelY = 0, panelW = 0, panelH = 0, contentX = 0, contentY = 0, contentW = 0, contentH = 0;
};
masteryPanelLayout masteryPanelLayoutFor(double margin, double contentTop, double screenW, double gap, double listHeight);

double masteryCategoryHeaderHeight();
double masteryNodeHeight();
double masteryCategoryStride();
double masteryCategoryTrackY(int i, const masteryPanelLayout& l, double scroll);
game::UIRect masteryNodeBounds(int i, int j, int n, const masteryPanelLayout& l, double scroll);
double masteryDescriptionY(double nameSize, double costSize);

struct masteryNodeColors {
    shapes::RGBA fill, accent, text;
};
masteryNodeColors masteryNodeColorsFor(bool unlocked, bool canUnlock, double pulse);

// The cost and a space and the star sign; empty for no perk.
void masteryPerkCostLabel(const data::MasteryPerkDef* perk, std::string& buf);
// The tooltip's last line: what selecting the node would do.
void masteryPerkTooltipFooter(const data::MasteryPerkDef* perk, bool unlocked, bool canUnlock, std::string& buf);

// 0 nothing changed, 1 unlocked, 2 refunded.
int toggleMasteryPerkStore(masteryPerkStore* store, const data::MasteryPerkDef* perk);

}  // namespace hw::stageselect
