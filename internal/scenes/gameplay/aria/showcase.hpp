#pragma once

// Tower showcases: a stage that unlocks towers first demonstrates each of
// them in one scripted wave, with ARIA's texts in the spotlight. Also the
// geometry that places the showcased towers beside the routes.

#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "internal/data/tower_showcase.hpp"
#include "internal/geom/vec2.hpp"
#include "internal/scenes/gameplay/parts/showcase_state.hpp"
#include "internal/scenes/gameplay/aria/room.hpp"

namespace hw::gameplay {

class Scene;

// Resets the guided-play records at entry, then starts a forced showcase or
// the level's unseen ones. True when a showcase runs: the level's own
// briefing waits for its end. beforeTowerShowcase runs after the hero
// showcase's start, before the tower showcase's.
bool enterGuidedPlay(ariaRoom s, const std::function<void()>& beforeTowerShowcase = {});
// The spotlight panel's colour on a tick: the hero tower's, else the selected
// hero's where it is known; with neither the colour stands.
void updateSpotlightPanelColor(ariaRoom s);

void initTowerShowcase(ariaRoom s, int64_t index);
// min(9, max(4.5, 3 + 0.35 × words)) seconds.
double showcaseReadTime(std::string_view text);
void updateTowerShowcase(ariaRoom s, double dt);
void completeTowerShowcase(ariaRoom s);
void clearShowcaseTowersAndEffects(ariaRoom s);
void startLevelAfterShowcase(ariaRoom s);
bool towerShowcaseRunning(ariaRoomView s);
// The tower sidebar offers nothing and no tower may be placed meanwhile.
bool towerShowcaseBlocksPlacement(ariaRoomView s);
// The next wave starts by itself only in step 3 before the scripted wave.
bool towerShowcaseHoldsWave(ariaRoomView s);
// The encounter starts over with this currency and lives: the HUD's shown
// figures, the match's start currency and the income tracker follow.
void resetGuidedEconomy(ariaRoom s, int64_t currency, int64_t lives);
void setShowcaseOverrideSource(ariaRoom s, showcaseOverrideSource* src);
// The showcase the next entry starts, whatever the level (development tools).
void forceTowerShowcase(ariaRoom s, data::TowerShowcaseDef def);
// Starts one showcase by itself, as a specialist training lesson does.
void startSingleTowerShowcase(ariaRoom s, data::TowerShowcaseDef def);

// --- placement ---

struct showcasePoint {
    geom::Vec2 p;
    geom::Vec2 dir;  // the route's unit direction there (base points only)
};

std::optional<showcasePoint> showcaseBasePoint(std::span<const geom::Vec2> route, int64_t seg, double t);
std::optional<showcasePoint> showcasePointAlongPath(std::span<const geom::Vec2> route, double f);
std::optional<geom::Vec2> chooseShowcasePosition(ariaRoom s, geom::Vec2 point, geom::Vec2 dir, double d);
std::optional<geom::Vec2> resolveShowcaseAnchor(ariaRoom s, const data::ShowcaseAnchor* a, std::string_view tower);
std::optional<geom::Vec2> defaultShowcaseTurnPosition(ariaRoom s, std::span<const geom::Vec2> route, double f,
                                                      double d);
geom::Vec2 defaultShowcasePosition(ariaRoom s, std::string_view tower);
struct showcaseLane {
    geom::Vec2 closest, t, n;
    double side = 1;
};
std::optional<showcaseLane> showcaseLaneFrame(ariaRoomView s, geom::Vec2 p);
geom::Vec2 defaultShowcaseSupportPosition(ariaRoom s, int64_t i, int64_t k, geom::Vec2 primary);
Tower* prePlaceShowcaseTowerAt(ariaRoom s, std::string_view tower, geom::Vec2 q);
double showcaseFacingAngle(ariaRoomView s, geom::Vec2 p);
double showcaseOffset(std::string_view tower);
double showcaseRouteFraction(std::string_view tower);

// The point passes the placement test of the active seat.
bool showcasePlaceable(ariaRoom s, geom::Vec2 p);

}  // namespace hw::gameplay
