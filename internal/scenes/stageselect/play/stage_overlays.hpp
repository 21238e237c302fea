#pragma once

// The geometry of the stage lists' previews: the desktop preview pane, and
// the phone's stage, card and gauntlet overlays.

#include <cstdint>
#include <string_view>
#include <utility>

#include "internal/game/layout.hpp"

namespace hw::stageselect {

using UIRect = game::UIRect;

// Layout of the desktop stage preview.
struct stagePreviewLayout {
    UIRect panel;
    double contentX = 0, contentY = 0, contentW = 0, gap = 20;
    UIRect progress, notes, enemies, map, stats, action;
    UIRect start, endless;  // the action buttons; endless empty when the level has none
};

// The phone stage overlay's geometry; it depends only on the content panel
// and the minimum touch size.
struct phoneStagePreviewLayout {
    bool stacked = false;
    UIRect panel;
    double contentX = 0, contentY = 0, contentW = 0, headerHeight = 0;
    UIRect column, progress, notes;
    double difficultyX = 0, difficultyY = 0, difficultyLabelWidth = 0, difficultyButtonWidth = 0,
           difficultyButtonHeight = 0, difficultyGap = 0;
    UIRect enemies, mapPreview, stats, actions;
    // How far the column scrolls.
    double scrollLimit() const;
};

// The control rectangles of a campaign card in the phone list; a narrow
// card has only its PREVIEW button, the other fields stay 0.
struct phoneStageCardControls {
    double textX = 0, textWidth = 0;
    UIRect preview, start, endless;
    double difficultyX = 0, difficultyY = 0, difficultyButtonWidth = 0, difficultyButtonHeight = 0,
           difficultyGap = 0, difficultyTextSize = 0;
    UIRect previewFocus, difficultyFocus, actionsFocus;
};
phoneStageCardControls phoneStageCardControlBounds(double x, double y, double w, double h);

struct phoneStageActionButtons {
    bool hasSecondary = false;
    UIRect primary, secondary;
};

struct LevelInfo;
// The stage overlay over the content panel; a difficulty button of a level
// (none for a locked level), unscrolled; the START and ENDLESS buttons.
phoneStagePreviewLayout phoneStagePreviewIn(const UIRect& panel);
std::pair<bool, UIRect> phoneStageDifficultyButton(const phoneStagePreviewLayout& o, int tier, const LevelInfo& l);
phoneStageActionButtons phoneStageActions(const phoneStagePreviewLayout& o, const LevelInfo& l);

// The phone gauntlet overlay's geometry.
struct phoneGauntletPreviewLayout {
    double contentX = 0, contentW = 0, nameY = 0, rewardY = 0, descriptionY = 0, modifiersY = 0, towersY = 0,
           dividerY = 0, gridTop = 0, gridBottom = 0;
    std::string_view modifiersText, towersText;  // empty when absent
    int64_t stageCount = 0, columns = 0, rows = 0;
    double gap = 0, cellWidth = 0, cellHeight = 0, labelHeight = 0;
};
// The stage grid of the gauntlet overlay from its stage count, content width
// and grid span.
void layoutPhoneGauntletGrid(phoneGauntletPreviewLayout& o);

}  // namespace hw::stageselect
