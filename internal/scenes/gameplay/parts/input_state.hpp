#pragma once

// Player input's records: the selection and build choice, the touch
// controls' state and the long press. The input room writes them, the
// commands change the selection as they apply, the rest of the encounter
// reads them.

#include <cstdint>
#include <string>
#include <vector>

#include "internal/geom/vec2.hpp"
#include "internal/scenes/gameplay/parts/phone_state.hpp"
#include "internal/scenes/gameplay/world/entities.hpp"
#include "internal/scenes/gameplay/world/tower_ref.hpp"

namespace hw::gameplay {

// The player's selection and build choice. The HUD reads it through
// inputView().sel: towers (the selected towers, one or more), placed (the
// single selection whose upgrade panel shows), showingUpgradeUI, the two-click
// sale (sellArmedTower, sellArmedAt, sellAllArmed), selectedEnemy and
// panelScroll; it writes back only through the scene's operations.
struct selectionState {
    std::string tower;  // the tower type to build next; empty for none
    double towerTime = 0;
    towerRef placed;
    std::vector<towerRef> towers;  // reserved for the encounter's towers
    bool showingUpgradeUI = false;
    std::vector<std::string> cachedUnlocked;
    std::vector<std::string> unlockedTowerSourceScratch;  // the roster's source list
    double panelScroll = 0;
    geom::Vec2 preview;
    bool previewActive = false;
    bool isDragging = false;
    geom::Vec2 dragStart, dragCurrent;
    towerRef sentinelAimTower;
    bool sentinelAimDragging = false;
    double sentinelAimOriginalFacing = 0;
    bool sentinelAimOriginalAiming = false;
    EnemyRef selectedEnemy;
    double enemyInfoSlide = 0;
    double enemyInfoPanelRect[4] = {};  // X, Y, W, H where the enemy panel was last drawn
    towerRef hoveredTower;
    std::string hoveredPanelTower;
    double hoveredPanelY = 0;
    towerRef sellArmedTower;
    double sellArmedAt = 0;
    bool sellAllArmed = false;
    towerRef targetingTower;  // the targeting modal's tower, kept while it closes
    bool targetingModal = false;
    double cursorLastX = 0, cursorLastY = 0, cursorVelX = 0, cursorVelY = 0;
    int64_t cursorReversals = 0;
    double cursorReverseDecay = 0, cursorShakeScale = 0;
    // The tablet build panel's touch: tracked from a press in the panel,
    // a drag once it moves or a second finger lands.
    struct {
        bool touchActive = false, dragging = false;
        int64_t touchID = 0;
        double pressX = 0, dragStartY = 0, dragStartOff = 0, holdTimer = 0;
    } panelTouch;
    std::vector<int64_t> activeTouchBuf, touchIDBuf;  // reserved before play
};

struct sceneInputState {
    selectionState sel;
    phoneUIState phone;
    longPressState longPress;
};

}  // namespace hw::gameplay
