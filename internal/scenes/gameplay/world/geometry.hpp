#pragma once

// The battlefield's small geometry, one copy for every phase.

#include <numbers>

#include "internal/geom/vec2.hpp"

namespace hw::gameplay {

inline constexpr double pi = std::numbers::pi;
inline constexpr double twoPi = 2 * std::numbers::pi;

// The squared distance, for range checks without a square root.
inline double dist2(geom::Vec2 a, geom::Vec2 b) { return a.DistanceSq(b); }

}  // namespace hw::gameplay
