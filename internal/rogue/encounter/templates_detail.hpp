#pragma once

// Shared by the template files only.

#include <array>
#include <cmath>
#include <vector>

#include "internal/data/levels.hpp"
#include "internal/data/random_source.hpp"
#include "internal/rogue/encounter/geometry.hpp"
#include "internal/pmath/pmath.hpp"

namespace hw::rogue::encounter {

// n floats drawn in order, numbered from 1 as the recipes number them.
template <size_t N>
std::array<double, N + 1> draws(data::RandomSource& rng) {
    std::array<double, N + 1> u{};
    for (size_t i = 1; i <= N; ++i) u[i] = rng.Float64();
    return u;
}

inline double distance(Point a, Point b) { return pmath::Sqrt((b.X - a.X) * (b.X - a.X) + (b.Y - a.Y) * (b.Y - a.Y)); }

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

// One route from each start to the core, in order: base + int[0, spread)
// curved segments, then bend(rng, i) for its bend (which may draw too).
template <class Bend>
std::vector<data::EnemyPath> raysToCore(data::RandomSource& rng, const std::vector<Point>& starts, Point core,
                                        int64_t base, int64_t spread, Bend bend) {
    std::vector<data::EnemyPath> routes;
    for (size_t i = 0; i < starts.size(); ++i) {
        int64_t n = base + rng.Intn(spread);
        double b = bend(rng, int(i));
        routes.push_back(randomCurvedPath(rng, n, starts[i].X, starts[i].Y, core.X, core.Y, b));
    }
    return routes;
}

// A route through the waypoints in order, each curved toward the next by
// perpOffset with scale(rng, from, to) (which may draw first), the last plain.
template <class Scale>
data::EnemyPath throughWaypoints(data::RandomSource& rng, const std::vector<Point>& w, Scale scale) {
    data::EnemyPath r;
    for (size_t j = 0; j + 1 < w.size(); ++j) {
        double s = scale(rng, w[j], w[j + 1]);
        r.Points.push_back(curvedPoint(w[j].X, w[j].Y, perpOffset(rng, w[j].X, w[j].Y, w[j + 1].X, w[j + 1].Y, s)));
    }
    r.Points.push_back(plainPoint(w.back().X, w.back().Y));
    return r;
}

}  // namespace hw::rogue::encounter
