#pragma once

// The shared pieces every battlefield template draws its routes with. Routes
// and cores are in reference pixels of the 1920 by 1080 screen; the
// battlefield spans x 300 to 1900 and y 70 to 1060. The number and order of
// the draws is part of each function's contract: the run's generator goes on
// into the encounter's waves, so one draw more or less changes the fight.

#include <cstdint>
#include <optional>

#include "internal/data/levels.hpp"
#include "internal/data/random_source.hpp"

namespace hw::rogue::encounter {

inline constexpr double kCentreX = 1100, kCentreY = 565;

struct Point {
    double X = 0, Y = 0;
};

double clampX(double x);  // into [350, 1850]
double clampY(double y);  // into [100, 1030]

data::PathPoint plainPoint(double x, double y);
data::PathPoint curvedPoint(double x, double y, Point control);

// A control point beside the middle of A-B, 0.6 to 1.4 scale away on a side
// picked with even odds. Two draws (side, then distance); none when A and B
// coincide, which returns the middle.
Point perpOffset(data::RandomSource& rng, double x1, double y1, double x2, double y2, double scale);

// n curved segments along the straight line from (x0, y0) to (x1, y1), each
// bent to its own side by bend times its length. Points are clamped, control
// points come from the unclamped line. n below 1 counts as 1. 2n draws.
data::EnemyPath randomCurvedPath(data::RandomSource& rng, int64_t n, double x0, double y0, double x1, double y1,
                                 double bend);

// n curved segments along the circle about (cx, cy) from angle a0 to a1,
// controls on the tangents' meeting points, jittered by 5% of r with a
// generator (2n draws) and exact without one. Nothing is clamped.
data::EnemyPath bezierArc(data::RandomSource* rng, int64_t n, double cx, double cy, double r, double a0, double a1);

// A run of n points winding about a centre, closing in by shrink or keeping
// its radius, appended to route.
struct SpiralArm {
    double CX = kCentreX, CY = kCentreY;
    int64_t N = 0;
    double A0 = 0;
    double Turn = 1;
    double Sweep = 0;
    double Radius = 0;
    double Shrink = 0;
    double Squash = 1;
    double Cap = 1;
    std::optional<double> Guard = 0.1;   // none divides by the half-step cosine always
    std::optional<Point> Jitter;         // none makes no draws
    bool Exit = false;                   // an exit point at the final angle before the core
};

// 2N draws with jitter, none without; the core closes the route.
void appendSpiralArm(data::RandomSource& rng, data::EnemyPath& route, const SpiralArm& arm, Point core);

// All of a but its last point, then all of b.
data::EnemyPath joinRoutes(data::EnemyPath a, const data::EnemyPath& b);

// Makes the route's last point curved toward `to` by perpOffset with scale. Two draws.
void bendLastToward(data::RandomSource& rng, data::EnemyPath& route, Point to, double scale);

}  // namespace hw::rogue::encounter
