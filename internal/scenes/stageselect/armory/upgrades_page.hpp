#pragma once

// The UPGRADES sections: the star tracks of TOWER BUFFS and ARIA ABILITIES
// (with ARIA's combat slots above its tracks) and the MASTERY PERKS rows,
// bought and refunded by pointer, keys or pad focus. The section grid, the
// ARIA picker, the evolution view and the tutorials are the hub's.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "fork/drovik/image.hpp"
#include "internal/game/layout.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/scenes/stageselect/armory/mastery_perks.hpp"
#include "internal/scenes/stageselect/armory/upgrades.hpp"

namespace hw::data {
struct MasteryPerkDef;
struct StarUpgradeDef;
}

namespace hw::game {
struct MCPUIState;
}

namespace hw::stageselect {

class hubServices;

class upgradesPage {
public:
    static starUpgradeStore* starStore(hubServices& hub);
    static masteryPerkStore* masteryStore(hubServices& hub);
    static upgradeSectionGeometry geometry(hubServices& hub);
    static masteryPanelLayout masteryLayout(hubServices& hub);
    // The ARIA section's loadout block above its tracks; 0 in the others.
    double loadoutBlockHeight(hubServices& hub) const;
    double scrollLimit(hubServices& hub) const;

    int section() const { return tab.subSection; }
    double scroll() const { return tab.scrollOffset; }
    void setScroll(double y) { tab.scrollOffset = y; }
    // Into a section from the grid: scroll and focus back at the start.
    void openSection(int section);
    // Another section, keeping scroll and focus.
    void showSection(int section) { tab.subSection = section; }
    // The notice under the combat slots, shown for eight seconds.
    void showEquipNotice(std::string text);

    void update(hubServices& hub);
    void draw(drovik::Image* dst, hubServices& hub);
    // Where a star upgrade's node of the section showing (TOWER BUFFS unless
    // ARIA ABILITIES) or a mastery perk's node is drawn at the current scroll.
    std::optional<game::UIRect> starNodeRect(hubServices& hub, std::string_view id) const;
    std::optional<game::UIRect> perkNodeRect(hubServices& hub, std::string_view id) const;
    // The section showing in the development server's UI report: its name,
    // the combat slots and the star nodes inside the well.
    void report(hubServices& hub, game::MCPUIState& s) const;

private:
    upgradeTapContext tapContext(hubServices& hub, starUpgradeStore& store);
    void trackTapAt(hubServices& hub, double x, double y);
    bool refundEnabled(hubServices& hub);
    bool refundAllCurrent(hubServices& hub);
    bool refundAt(hubServices& hub, double x, double y);
    // The key (or the pad's button, when the pad was used last) bound to the slot's ARIA action.
    std::string_view slotHotkeyLabel(hubServices& hub, int slot);
    void drawHeader(drovik::Image* dst, hubServices& hub, std::string_view title, int64_t spent, int64_t total,
                    int64_t available, bool refundEnabled, double x, double y, double w, shapes::RGBA accent,
                    shapes::RGBA availableColor);

    // Focus navigation and the pointer tests clipped to the well.
    static bool focusVisible(hubServices& hub);
    const upgradeTrack* focusTrack(hubServices& hub, int row) const;
    std::pair<int, bool> focusRowCount(hubServices& hub) const;
    int focusNodeCount(hubServices& hub, int row) const;
    const data::StarUpgradeDef* focusResolveStar(hubServices& hub) const;
    const data::MasteryPerkDef* focusResolvePerk() const;
    void panelNav(hubServices& hub);
    void activateAtCursor(hubServices& hub, double x, double y);
    void activateFocused(hubServices& hub);
    void ensureFocusVisible(hubServices& hub);
    static bool controlHovered(hubServices& hub, double x, double y, double w, double h, double clipTop,
                               double clipBottom);
    static bool controlPressed(hubServices& hub, bool hovered, double x, double y, double w, double h,
                               double clipTop, double clipBottom);

    // MASTERY PERKS.
    bool evolutionCapacityAllowsRefund(hubServices& hub, std::string_view perk);
    int toggleMasteryPerk(hubServices& hub, const data::MasteryPerkDef* perk);
    void masteryPerkTapAt(hubServices& hub, double x, double y);
    struct masteryNodeResult {
        bool hovered = false, unlocked = false, canUnlock = false;
    };
    masteryNodeResult drawMasteryPerkNode(drovik::Image* dst, hubServices& hub, const data::MasteryPerkDef* perk,
                                          bool focused, const game::UIRect& r, const masteryPanelLayout& l);
    void drawMasteryPerks(drovik::Image* dst, hubServices& hub);

    upgradesTabState tab;
    upgradeSectionGeometry tapGeometry;
    upgradeTrackMetrics tapMetrics;
    std::array<std::string, 4> keycaps;

    friend struct hubTestAccess;
};

// The target cut at a rectangle of reference pixels; the target itself when
// the rectangle leaves nothing of it.
drovik::Image* upgradeViewportTarget(drovik::Image* dst, const game::UIRect& r);

}  // namespace hw::stageselect
