#pragma once

// Draw positions between ticks, what the game area can show, and what the
// pointer is over. Everything here reads the World; only the snapshot, which
// the tick runs before anything moves, writes it.

#include <chrono>
#include <cstdint>
#include <vector>

#include "internal/geom/vec2.hpp"

namespace hw::gameplay {
struct World;
struct Enemy;
struct Projectile;
struct SwarmDrone;
struct Drone;
}  // namespace hw::gameplay

namespace hw::gameplay::render {

using interpClockTime = std::chrono::steady_clock::time_point;

inline constexpr std::chrono::nanoseconds tickLength{16666666};

struct interpState {
    interpClockTime lastTickRealTime{};  // zero before the first tick
    double frameInterpAlpha = 1;
};

// Stores every moving object's previous-tick position; run at the start of a
// tick, before any step moves them.
void snapshotInterpolationState(World& w, interpState& st, interpClockTime now);
// The fraction of a tick that has passed since the last snapshot, 0 to 1.
double computeInterpAlpha(const interpState& st, interpClockTime now);

inline geom::Vec2 interpPos(geom::Vec2 pos, geom::Vec2 prev, bool hasPrev, double alpha) {
    if (!hasPrev) return pos;
    return {prev.X + (pos.X - prev.X) * alpha, prev.Y + (pos.Y - prev.Y) * alpha};
}
geom::Vec2 interpProjectilePos(const Projectile& p, double alpha);
geom::Vec2 interpSwarmDronePos(const SwarmDrone& d, double alpha);
geom::Vec2 interpDronePos(const Drone& d, double alpha);

// The game area's rectangle in reference pixels.
struct gameArea {
    double x = 0, y = 0, w = 0, h = 0;
};
gameArea currentGameArea();

inline bool gameplayCircleVisible(const gameArea& a, double x, double y, double r) {
    return x >= a.x - r && x <= a.x + a.w + r && y >= a.y - r && y <= a.y + a.h + r;
}
bool gameplaySegmentVisible(const gameArea& a, double x1, double y1, double x2, double y2, double margin);
bool gameplayCircleVisible(double x, double y, double radius);
bool gameplaySegmentVisible(double x1, double y1, double x2, double y2, double margin);

double enemyVisualRadius(const Enemy* e);
double projectileVisualRadius(const Projectile* p);
double scaleDist(const World& w, double d);
inline double snapGridDrawCoord(double v) { return v; }

// The pickers use the caller's query buffer, reserved before play.
const Enemy* findEnemyNearClick(const World& w, std::vector<int>& buf, double x, double y, double radius);
const Enemy* findSelectableEnemyAt(const World& w, std::vector<int>& buf, double alpha, double x, double y);

struct closestPathPoint {
    int64_t route = 0;
    geom::Vec2 point;
    double distance = 0;
};
closestPathPoint findClosestPathPoint(const World& w, double x, double y);

}  // namespace hw::gameplay::render
