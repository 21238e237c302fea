#pragma once

// Shared by the template files only.

#include <array>
#include <cmath>
#include <vector>

#include "internal/data/levels.hpp"
#include "internal/data/random_source.hpp"
#include "internal/rogue/encounter/geometry.hpp"

namespace hw::rogue::encounter {

// n floats drawn in order, numbered from 1 as the recipes number them.
template <size_t N>
std::array<double, N + 1> draws(data::RandomSource& rng) {
    std::array<double, N + 1> u{};
    for (size_t i = 1; i <= N; ++i) u[i] = rng.Float64();
    return u;
}

inline double distance(Point a, Point b) { return std::sqrt((b.X - a.X) * (b.X - a.X) + (b.Y - a.Y) * (b.Y - a.Y)); }

inline Point lastPoint(const data::EnemyPath& r) { return Point{r.Points.back().X, r.Points.back().Y}; }

inline data::LevelDef oneCore(std::vector<data::EnemyPath> routes, Point core) {
    data::LevelDef l;
    l.Paths = std::move(routes);
    l.CorePosition = plainPoint(core.X, core.Y);
    return l;
}

inline data::LevelDef manyCores(std::vector<data::EnemyPath> routes, const std::vector<Point>& cores) {
    data::LevelDef l;
    l.Paths = std::move(routes);
    for (Point c : cores) l.CorePositions.push_back(plainPoint(c.X, c.Y));
    return l;
}

}  // namespace hw::rogue::encounter
