#pragma once

// The missile tutorial of level 8: after the Reprise introduction the
// battlefield stops until Missile Launchers cover up to six markers. Its
// marker search is also the scene's way to find a free build spot near a
// point.

#include <optional>
#include <span>

#include "internal/geom/vec2.hpp"
#include "internal/scenes/gameplay/parts/showcase_state.hpp"
#include "internal/scenes/gameplay/aria/room.hpp"

namespace hw::gameplay {

class Scene;

void initMissileTutorial(ariaRoom s);
void updateMissileTutorial(ariaRoom s, double dt);
bool missileTutorialBlocksPlacement(ariaRoomView s, double x, double y);
// The next wave waits while the markers are shown and placed.
bool missileTutorialHoldsWave(ariaRoomView s);
bool missileTutorialActive(ariaRoomView s);
// A launcher stands on a marker the lesson has not counted yet: its next tick takes it.
bool missileTutorialHasUncountedLauncher(ariaRoomView s);

struct playableBounds {
    double X = 0, Y = 0, W = 0, H = 0;
};
playableBounds tutorialPlayableBounds(ariaRoomView s);
// Up to six markers, in the order found.
int64_t findMissileTutorialPositions(ariaRoom s, std::array<geom::Vec2, 6>& out);
std::optional<geom::Vec2> findValidPositionNear(ariaRoom s, std::span<const geom::Vec2> found, double x, double y,
                                                double radius, double ringStep, double spacing);
bool isValidMissilePosition(ariaRoom s, std::span<const geom::Vec2> found, double x, double y, double spacing);
bool positionObscuredByOverlay(ariaRoomView s, double x, double y);

// The marker panel's text: "Place a Missile Launcher at this marker (2 of 6)"
// or "One more position to cover (5/6)".
void missileTutorialPanelText(const missileTutorialState& m, std::string& out);

}  // namespace hw::gameplay
