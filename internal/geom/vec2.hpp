#pragma once

// The battlefield's 2-D vector, used by the simulation and everything that places things on it.

#include <cmath>

#include "internal/pmath/pmath.hpp"

namespace hw::geom {

// A point, velocity or direction on the battlefield, in reference pixels.
struct Vec2 {
    double X = 0, Y = 0;

    Vec2 Add(Vec2 b) const { return {X + b.X, Y + b.Y}; }
    Vec2 Sub(Vec2 b) const { return {X - b.X, Y - b.Y}; }
    Vec2 Scale(double s) const { return {X * s, Y * s}; }
    double LengthSq() const { return X * X + Y * Y; }
    double Length() const { return pmath::Sqrt(X * X + Y * Y); }
    // The zero vector stays (0, 0).
    Vec2 Normalize() const {
        double len = Length();
        if (len == 0) return {0, 0};
        return {X / len, Y / len};
    }
    double Distance(Vec2 b) const {
        double dx = X - b.X, dy = Y - b.Y;
        return pmath::Sqrt(dx * dx + dy * dy);
    }
    double DistanceSq(Vec2 b) const {
        double dx = X - b.X, dy = Y - b.Y;
        return dx * dx + dy * dy;
    }
    // t is not clamped.
    Vec2 Lerp(Vec2 b, double t) const { return {X + (b.X - X) * t, Y + (b.Y - Y) * t}; }

    bool operator==(const Vec2&) const = default;
};

}  // namespace hw::geom
