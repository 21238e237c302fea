#pragma once

// The player's selection (the scene's sel) and the commands that act on it:
// selecting one tower, a rectangle or all towers of a type, the clicks of the
// build panel, the single-tower and multi-selection panels with the two-click
// sale, and the group commands upgrade all, sell all and ultimate all. Every
// click handler reports whether it consumed the click.

#include <cstdint>

#include "internal/scenes/gameplay/host/deps.hpp"
#include "internal/scenes/gameplay/handles/input_room.hpp"
#include "internal/scenes/gameplay/input/control_layout.hpp"
#include "internal/scenes/gameplay/parts/presentation_controls.hpp"

namespace hw::gameplay {

struct World;
struct Tower;
struct Enemy;
struct selectionState;

// Host or single player: commands apply here. A networked guest only asks the host.
bool appliesLocally(inputRoomView s);
// In two-seat play a player acts on own towers only.
bool ownTower(inputRoomView s, const Tower* t);
// Has a definition, and the mode allows choosing targets or the tower unlocked it.
bool targetingCapable(const World& w, const Tower* t);

// The frame's hand-over of the enemy panel it drew (zero size when none): the
// next update's clicks inside it stay with the panel.
void keepEnemyInfoPanel(inputRoom s, double x, double y, double w, double h);

// Drops every reference the selection holds to a tower leaving the field.
void forgetTower(selectionState& sel, const Tower* t);
// Every field back to its zero value; the tower and touch lists are emptied
// with their storage kept.
void zeroSelectionKeepingStorage(selectionState& sel);

void selectTower(inputRoom s, Tower* t);
void selectTowersInRect(inputRoom s, double x1, double y1, double x2, double y2);
void selectAllSameType(inputRoom s, Tower* t);

// The build grid.
void selectTowerGridIndex(inputRoom s, int64_t index);
void clampTowerPanelScroll(inputRoom s, const layoutMetrics& m);
bool handlePanelClick(inputRoom s, const layoutMetrics& m, double x, double y);
// The tablet's taps and drags on the build panel, once per update; true
// when they took this tick's touches (the dispatcher then does not run).
bool updateTabletTowerPanelTouch(inputRoom s, InputView* in, const layoutMetrics& m);

// The single-tower panel of the placed tower: rows laid out from the panel's
// place and its button height.
bool handleUpgradeClick(inputRoom s, double x, double y);
bool handleUpgradeClickAt(inputRoom s, double x, double y, const upgradePanelGeometry& p);
bool handleMultiUpgradeClick(inputRoom s, const layoutMetrics& m, double x, double y);
// The targeting modal of the placed tower: a row sets the mode or the class
// of the selected towers and closes it.
bool handleTargetingModalClick(inputRoom s, const layoutMetrics& m, double x, double y);

// One upgrade of the tower as the panel's row does it, through the upgrade
// command; true when it was taken here (a networked guest only sends it).
bool upgradeTowerForPlayer(inputRoom s, Tower* t);
// Below the top level, not corrupted, and within the custom game's cap.
bool towerUpgradeAllowed(inputRoomView s, const Tower* t);
void submitTowerTargetingChoice(inputRoom s, Tower* t, int64_t mode, int64_t targetClass);
// The panels' ultimate and (confirmed) sale of one tower, and the group
// commands, through the tower commands: the host fires or sells, a networked
// guest only sends. The sale clears the selection.
void fireTowerUltimateForPlayer(inputRoom s, Tower* t);
void sellTowerForPlayer(inputRoom s, Tower* t);
bool upgradeAllSelected(inputRoom s);
void sellAllSelected(inputRoom s);
bool ultimateAllSelected(inputRoom s);

// Game speed asked for by the player: never past 2.5x (index 4), never the
// current index, only where the tutorial allows it and not during the missile
// tutorial; the tablet's speed control cycles through exactly those. A change
// in the tutorial's speed step counts as its practice.
bool requestGameSpeedFromLocalInput(inputRoom s, int64_t index);
int64_t nextSpeedCycleIndex(inputRoomView s);

}  // namespace hw::gameplay
