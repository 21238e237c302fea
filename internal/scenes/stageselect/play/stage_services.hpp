#pragma once

// What the pages that list or start campaign levels (DAILY, GAUNTLET,
// ESCALATION) may ask of the hub's stage list, beside the hub's services.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "internal/game/layout.hpp"
#include "internal/scenes/stageselect/play/level_rows.hpp"

namespace drovik {
class Image;
}

namespace hw::stageselect {

class stageServices {
public:
    virtual ~stageServices() = default;
    // The campaign's levels in order, and what the hub draws of the one at an index.
    virtual const std::vector<LevelInfo>& levels() = 0;
    virtual const levelPresentation& presentation(size_t index) = 0;
    // The same, or null past the presentations kept.
    virtual const levelPresentation* presentationAt(int index) = 0;
    // The row the level lists share; -1 when none. Selecting does not scroll.
    virtual int selectedLevel() = 0;
    virtual void selectLevel(int index) = 0;
    // The challenge chosen beside the levels (empty when none), and its forgetting.
    virtual std::string_view challenge() = 0;
    virtual void clearChallenge() = 0;
    // Scrolls the list until the selected row shows whole.
    virtual void revealSelectedLevel() = 0;
    // Keeps the list's scroll within the content of the list showing.
    virtual void clampListScroll() = 0;
    // The level list's rectangle and its height under the header.
    virtual game::UIRect listBounds() = 0;
    virtual double listHeight() = 0;
    // A level card's left edge, its height, and its width for a level.
    virtual double cardX() = 0;
    virtual double cardHeight() = 0;
    virtual double cardWidth(const LevelInfo& l) = 0;
    // The desktop page's left edge beside the sidebar.
    virtual double contentMargin() = 0;
    // Starts a level in a mode: the campaign at its chosen difficulty, any
    // other mode at the normal one. Back from it, the hub selects the same row.
    virtual void startLevel(int64_t level, int64_t mode) = 0;
    // The difficulty the player chose for a level (NORMAL until chosen), and the choice.
    virtual int64_t chosenDifficulty(int64_t level) = 0;
    virtual void chooseDifficulty(int64_t level, int64_t tier) = 0;
    // A level's routes and cores fitted into a rectangle; and drawn at scale
    // s with the map's corner at (ox, oy), the cores turning at coreSpin.
    virtual void drawMiniMap(drovik::Image* dst, const levelPresentation& p, const game::UIRect& r) = 0;
    virtual void drawRoutes(drovik::Image* dst, const levelPresentation& p, double ox, double oy, double s,
                            double lineW, double spawnR, double coreR, double coreSpin) = 0;
    // The phone's stage overlay of the selected level, scrolled to its top.
    virtual void openStagePreview() = 0;
    // The phone overlays' body scroll and its limit, and their closing back
    // to the list (the press that closed them makes no tap when released).
    virtual double& overlayScroll() = 0;
    virtual double& overlayScrollLimit() = 0;
    virtual void closeOverlays() = 0;
    // The phone's gauntlet overlay, opened over the list on a gauntlet.
    virtual void openGauntletPreview(int gauntlet) = 0;
    virtual bool gauntletPreviewOpen() = 0;
    // The phone's gauntlet page shows the selected gauntlet's detail; its
    // scroll and drag stay as they are.
    virtual void showGauntletDetail() = 0;
};

}  // namespace hw::stageselect
