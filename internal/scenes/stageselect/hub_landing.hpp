#pragma once

// The hub's landing grids: a group's pages, or the sections of UPGRADES and
// GLOSSARY, as cards to open. Each grid remembers whether it shows and the
// card under focus; opening a card, or going back to the grid, runs through
// one shared fade.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "internal/scenes/stageselect/hub_grids.hpp"

namespace drovik {
class Image;
}

namespace hw::stageselect {

class hubServices;

enum class landing : uint8_t { play, armory, codex, experimental, options, upgrade, glossary };

class landingGrids {
public:
    landingGrids() { rects.reserve(16); }

    // Whether the grid shows in place of its pages; each does at first.
    bool shown(landing g) const { return grids[size_t(g)].shown; }
    void setShown(landing g, bool shown) { grids[size_t(g)].shown = shown; }
    // The grid shows with no card under focus.
    void show(landing g) { grids[size_t(g)] = {true, -1}; }
    void showAll() { grids.fill({true, -1}); }
    // A group's own grid; none for a group of one page.
    static std::optional<landing> ofGroup(TabGroup g);

    // A tick of a group's grid: a picked card drills into its page.
    // hub: the hub's kept services, which outlive the fade.
    void update(landing g, hubServices& hub);
    // A tick of a section grid (UPGRADES or GLOSSARY): a picked card drills
    // into the section open is handed.
    void updateSections(landing g, hubServices& hub, std::function<void(int)> open);
    void draw(landing g, drovik::Image* dst, hubServices& hub);
    // Into the page of a group grid's card once the fade ends; nothing for a
    // card out of range.
    void drillIn(landing g, hubServices& hub, int card);
    // Back to the grid once the fade ends, with the cancel sound or without.
    void drillOut(landing g, hubServices& hub, bool sound = true);
    gridDrill& drill() { return fade; }
    const gridDrill& drill() const { return fade; }

    // The cards' rectangles in the page's panel, in cols columns; gives the title's y.
    static double layout(hubServices& hub, std::vector<gridCardRect>& rects, const std::vector<gridCardDef>& cards,
                         int cols);
    // The grid's cards laid out as drawn, for the UI report.
    const std::vector<gridCardRect>& laidOut(hubServices& hub, const std::vector<gridCardDef>& cards);
    // A tick of the pointer, the digits, the arrows and confirm over the
    // cards: the open card picked, else -1. hover follows the focus.
    static int pick(hubServices& hub, const std::vector<gridCardDef>& cards, const std::vector<gridCardRect>& rects,
                    int& hover);
    // The line under a card; empty without a profile or a line.
    const std::string& status(hubServices& hub, Tab tab, int sub, const gridCardDef& card);
    void forgetStatus() { statusLines.clear(); }
    // The PLAY grid's texts measured ahead of its first frame.
    void prewarm(hubServices& hub);

    // The PLAY entry last opened from its grid or by the sub-tab keys.
    struct entry {
        Tab tab = TabStages;
        int sub = 0;
    };
    const entry& playDrilled() const { return drilled; }
    void setPlayDrilled(Tab tab, int sub) { drilled = {tab, sub}; }

private:
    friend struct hubTestAccess;
    friend struct codexTestAccess;
    struct grid {
        bool shown = true;
        int hover = -1;
    };
    void drawCards(drovik::Image* dst, hubServices& hub, std::string_view title, RGBA titleColor, int hover,
                   double titleY, const std::vector<gridCardDef>& cards);
    std::array<grid, 7> grids;
    gridDrill fade;
    std::vector<gridCardRect> rects;
    gridStatusLines statusLines;
    entry drilled;
};

}  // namespace hw::stageselect
