#pragma once

// The rules every generated battlefield keeps: the template's number of
// routes, each ending on a plain point on a core, every route point inside
// the box x 350 to 1850, y 100 to 1030, the cores inside the battlefield, and
// room left to place towers. The curves between points are
// not held to the battlefield: their control points are free, so a curve
// near an edge may bulge past it (CurveOverhang measures by how much).

#include <cstdint>
#include <optional>
#include <string>

#include "internal/data/levels.hpp"

namespace hw::rogue::encounter {

// Towers need this much clearance from a route's centre line.
inline constexpr double kTowerClearance = 40;
// Free tower spots, on a 40 px grid, that a battlefield must leave at least.
inline constexpr int64_t kMinTowerSpots = 60;

// The first broken rule, or nothing.
std::optional<std::string> CheckLevel(const data::LevelDef& l, int64_t numPaths);

// Grid spots far enough from every route and core to hold a tower.
int64_t CountTowerSpots(const data::LevelDef& l);

// How far, in pixels, the routes' curves reach past the battlefield's edges
// at most; 0 when they stay inside.
double CurveOverhang(const data::LevelDef& l);

}  // namespace hw::rogue::encounter
