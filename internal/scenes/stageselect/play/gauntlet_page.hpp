#pragma once

// The GAUNTLET page: a list of gauntlets (campaign stages played back to back
// under one set of rules), each opened by completing the one before, beside
// a preview of the selected one. The phone's overlay over it is the hub's.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "fork/drovik/image.hpp"
#include "internal/game/layout.hpp"
#include "internal/scenes/stageselect/play/level_rows.hpp"

namespace hw::data {
struct GauntletDef;
struct TowerDef;
}

namespace hw::stageselect {

class hubServices;
class stageServices;
class SaveManager;

// The texts and tables of one playable gauntlet, built once a visit.
struct gauntletPresentation {
    std::string stars, starsLine, stageCount, modCount, towerCount, stages, mods, towers;
    // The phone overlay's lines; its reward line when completed, unlocked, locked.
    std::string phoneModifiers, phoneTowers;
    std::array<std::string, 3> phoneReward;
    std::vector<const data::TowerDef*> towerDefs;
    std::vector<std::string> unlockLevels, stageTitles;
    std::vector<size_t> stageIndex;  // into the level rows
};

class gauntletPage {
public:
    struct layout {
        game::UIRect panel, summary, modifiers, towerRules, stages, stats, status, start;
        double contentX = 0, contentW = 0;
    };
    // Builds the texts against this visit's level rows.
    void rebuild(const std::vector<LevelInfo>& levels);
    // A tap on the list or the preview's START; true when it took the tick.
    bool tap(hubServices& hub, stageServices& stages, int x, int y, bool phone);
    void drawList(drovik::Image* dst, hubServices& hub, stageServices& stages);
    // The desktop preview of the selected gauntlet.
    void drawPreview(drovik::Image* dst, hubServices& hub, stageServices& stages);
    layout previewLayout(hubServices& hub, const data::GauntletDef& g) const;
    void launch(hubServices& hub, stageServices& stages, size_t i);

    // The first is always open; each other one opens once the one before is completed.
    static bool unlocked(SaveManager* save, size_t i);
    static bool completed(SaveManager* save, size_t i);
    // A list row grows with the UI scale.
    static double rowHeight();
    game::UIRect row(hubServices& hub, stageServices& stages, size_t i) const;
    static game::UIRect rowStart(const game::UIRect& row);

    int selected() const { return selectedRow; }
    void select(int i) { selectedRow = i; }
    const std::vector<gauntletPresentation>& presentations() const { return texts; }

private:
    // True when the row's START launched.
    bool handleClicks(hubServices& hub, stageServices& stages, int x, int y);
    static double modifiersHeight(const data::GauntletDef& g, double w);

    int selectedRow = 0;
    std::vector<gauntletPresentation> texts;
    drovik::ImageView listView;
};

}  // namespace hw::stageselect
