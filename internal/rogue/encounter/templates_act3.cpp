/*
 * Builds the ten level layouts of act 3, mostly denser or more random versions of spirals, rays
 * and waypoint routes. Generators take their randomness from the RandomSource passed in and return
 * a LevelDef with one core, except genSplitHelix, which sends its three routes to three cores.
 * genDoubleHelix, genAuroraBraid and genPressureWell compute their path points themselves, step by
 * step, then append the core as the last point. Act3Templates exposes the table of names and
 * generators.
 */
#include <cmath>
#include <numbers>

#include "internal/pmath/pmath.hpp"
#include "internal/rogue/encounter/geometry.hpp"
#include "internal/rogue/encounter/templates.hpp"
#include "internal/rogue/encounter/templates_detail.hpp"

namespace hw::rogue::encounter {
namespace {

using data::EnemyPath;
using data::LevelDef;
using data::RandomSource;
constexpr double pi = std::numbers::pi;

LevelDef genMaelstrom(RandomSource& rng) {
    Point core{1100 + 30 * (rng.Float64() - 0.5), 0};
    core.Y = 565 + 20 * (rng.Float64() - 0.5);
    std::vector<EnemyPath> routes(3);
    // Start angle, radius, sweep and direction are drawn separately for each arm, so nothing
    // spaces the arms apart, unlike the third-of-a-turn offsets in genVortex.
    for (auto& r : routes) {
        SpiralArm arm;
        arm.A0 = 2 * pi * rng.Float64();
        arm.Radius = 360 + 60 * rng.Float64();
        arm.N = 6 + rng.Intn(3);
        arm.Sweep = (1.5 + rng.Float64()) * pi;
        arm.Turn = rng.Float64() < 0.5 ? -1 : 1;
        arm.Squash = 0.55 + 0.15 * rng.Float64();
        arm.Shrink = 0.9;
        arm.Cap = 1.6;
        arm.Jitter = Point{30, 22};
        appendSpiralArm(rng, r, arm, core);
    }
    return oneCore(std::move(routes), core);
}

LevelDef genShattered(RandomSource& rng) {
    auto u = draws<4>(rng);
    Point core{1770 - 60 * u[1], 565 + 60 * (u[2] - 0.5)};
    std::vector<Point> starts = {{400, 180 + 80 * u[3]}, {400, 565}, {400, 950 - 80 * u[4]}};
    // The callback mixes a draw with its index: i = 2 and a draw of 0.5 give 0.7 + 0.15 + 0.2 =
    // 1.05.
    return oneCore(raysToCore(rng, starts, core, 5, 3,
                                  [](RandomSource& g, int i) { return 0.7 + 0.3 * g.Float64() + 0.1 * i; }), core);
}

LevelDef genDoubleHelix(RandomSource& rng) {
    Point core{1770 - 60 * rng.Float64(), 565};
    int64_t n = 8 + rng.Intn(3);
    double w = 100 + 60 * rng.Float64();
    double f = 2 + rng.Float64();
    std::vector<EnemyPath> routes(2);
    for (int i = 0; i < 2; ++i) {
        // Places step j on a sine round y = 565. The pi * i term mirrors the second route, so
        // where one is 40 above the line the other is 40 below, and both start at (400, 565). t =
        // 1 falls on core.X, but the sine need not be zero there, so the core is pushed separately
        // after the loop.
        auto at = [&](int64_t j) {
            double t = double(j) / double(n);
            return Point{400 + t * (core.X - 350 - 50), 565 + pmath::Sin(2 * pi * f * t + pi * i) * w * 0.5};
        };
        EnemyPath& r = routes[size_t(i)];
        for (int64_t j = 0; j < n; ++j) {
            Point p = at(j);
            if (j < n - 1) {
                Point q = at(j + 1);
                double ua = rng.Float64();
                r.Points.push_back(curvedPoint(clampX(p.X), clampY(p.Y), perpOffset(rng, p.X, p.Y, q.X, q.Y, 50 + 30 * ua)));
            } else {
                r.Points.push_back(plainPoint(clampX(p.X), clampY(p.Y)));
            }
        }
        r.Points.push_back(plainPoint(core.X, core.Y));
    }
    return oneCore(std::move(routes), core);
}

LevelDef genVortex(RandomSource& rng) {
    Point core{1100 + 20 * (rng.Float64() - 0.5), 0};
    core.Y = 565 + 15 * (rng.Float64() - 0.5);
    double phase = rng.Float64();
    std::vector<EnemyPath> routes(3);
    for (int i = 0; i < 3; ++i) {
        SpiralArm arm;
        arm.Radius = 400 + 30 * rng.Float64();
        arm.N = 7 + rng.Intn(3);
        arm.Sweep = (2.5 + 0.5 * rng.Float64()) * pi;
        arm.A0 = 2 * pi * i / 3 + 2 * pi * phase;
        arm.Shrink = 0.93;
        arm.Squash = 0.6;
        arm.Cap = 1.6;
        arm.Jitter = Point{20, 14};
        appendSpiralArm(rng, routes[size_t(i)], arm, core);
    }
    return oneCore(std::move(routes), core);
}

LevelDef genGauntlet(RandomSource& rng) {
    int64_t m = 15 + rng.Intn(4);
    std::vector<Point> w;
    for (int64_t i = 0; i <= m; ++i) {
        double ua = rng.Float64();
        // The columns cycle left, middle, right and then jump straight back to the left, while y
        // grows at each step: 810 / 15 = 54 for m = 15. Draws move the outer columns only inward,
        // to 430..530 and 1670..1770.
        double base = i % 3 == 0 ? 430 + 100 * ua : (i % 3 == 1 ? 1100 + 200 * (ua - 0.5) : 1770 - 100 * ua);
        double x = clampX(base + 60 * (rng.Float64() - 0.5));
        double y = clampY(160 + 810 * double(i) / double(m) + 30 * (rng.Float64() - 0.5));
        w.push_back({x, y});
    }
    EnemyPath r = throughWaypoints(rng, w, [](RandomSource&, Point a, Point b) { return 0.4 * distance(a, b); });
    return oneCore({r}, w.back());
}

LevelDef genSplitHelix(RandomSource& rng) {
    auto u = draws<7>(rng);
    // One radius serves all three arms, because the tail's start point below is computed from it
    // as well.
    double radius = 380 + 40 * u[2];
    std::vector<Point> cores = {{1770 - 60 * u[3], 220 + 80 * u[4]}, {1100, 950 - 40 * u[5]},
                                {1770 - 60 * u[6], 910 - 80 * u[7]}};
    std::vector<EnemyPath> routes(3);
    for (int i = 0; i < 3; ++i) {
        SpiralArm arm;
        arm.N = 4 + rng.Intn(2);
        arm.Sweep = (1 + 0.5 * rng.Float64()) * pi;
        arm.A0 = 2 * pi * i / 3 + 2 * pi * u[1];
        arm.Radius = radius;
        arm.Shrink = 0.5;
        arm.Squash = 0.6;
        arm.Cap = 1.5;
        arm.Jitter = Point{20, 14};
        EnemyPath& r = routes[size_t(i)];
        // No real core is given, since the final point the arm appends is popped on the next line.
        appendSpiralArm(rng, r, arm, {});
        r.Points.pop_back();  // the arm hands over to its tail, not to a core
        double a = arm.A0 + arm.Sweep;
        // The tail starts at the arm's end angle. The factors 0.5 and 0.6 repeat arm.Shrink and
        // arm.Squash, so a change to either has to be made here too. With radius 400 the offset is
        // 200 along x and 120 along y at most.
        Point e{clampX(1100 + 0.5 * radius * pmath::Cos(a)), clampY(565 + 0.5 * radius * pmath::Sin(a) * 0.6)};
        const Point& c = cores[size_t(i)];
        EnemyPath tail = randomCurvedPath(rng, 3, e.X, e.Y, c.X, c.Y, 0.45);
        r.Points.insert(r.Points.end(), tail.Points.begin(), tail.Points.end());
    }
    return manyCores(std::move(routes), cores);
}

LevelDef genChaosWeb(RandomSource& rng) {
    auto u = draws<5>(rng);
    Point core{1100 + 200 * (u[1] - 0.5), 565 + 100 * (u[2] - 0.5)};
    std::vector<Point> starts = {{400, 150 + 100 * u[3]}, {1800, 150 + 100 * u[4]}, {400 + 1400 * u[5], 980}};
    return oneCore(raysToCore(rng, starts, core, 5, 8, [](RandomSource& g, int) { return 1.5 + 1.5 * g.Float64(); }), core);
}

// Pairs a wide spiral with a tight one that starts half a turn away and shares its squash. The
// wide arm is appended before the tight one is drawn, so its use of rng shifts the tight arm's
// values.
LevelDef genResonance(RandomSource& rng) {
    Point core{1100 + 20 * (rng.Float64() - 0.5), 0};
    core.Y = 565 + 15 * (rng.Float64() - 0.5);
    double q = 0.6 + 0.1 * rng.Float64();
    SpiralArm wide;
    wide.Radius = 400 + 30 * rng.Float64();
    wide.N = 8 + rng.Intn(3);
    wide.Sweep = (2 + 0.5 * rng.Float64()) * pi;
    wide.A0 = 2 * pi * rng.Float64();
    wide.Shrink = 0.85;
    wide.Squash = q;
    wide.Cap = 1.6;
    wide.Jitter = Point{20, 15};
    std::vector<EnemyPath> routes(2);
    appendSpiralArm(rng, routes[0], wide, core);
    SpiralArm tight;
    tight.Radius = 200 + 30 * rng.Float64();
    tight.N = 10 + rng.Intn(3);
    tight.Sweep = (3 + 0.5 * rng.Float64()) * pi;
    tight.A0 = wide.A0 + pi;
    tight.Shrink = 0.92;
    tight.Squash = q;
    tight.Cap = 1.8;
    tight.Jitter = Point{15, 10};
    appendSpiralArm(rng, routes[1], tight, core);
    return oneCore(std::move(routes), core);
}

LevelDef genAuroraBraid(RandomSource& rng) {
    Point core{1730 - 80 * rng.Float64(), 0};
    core.Y = 565 + 60 * (rng.Float64() - 0.5);
    int64_t n = 9 + rng.Intn(3);
    double e = 260 + 80 * rng.Float64();
    std::vector<EnemyPath> routes(4);
    for (int i = 0; i < 4; ++i) {
        // Strands are a quarter turn apart in phase, plus at most 0.25 radians, so they keep their
        // order round the wave.
        double p = 0.25 * rng.Float64() + (pi / 2) * i;
        auto x = [&](double t) { return 405 + t * (core.X - 350 - 55); };
        // The swing fades to 45 percent of e at t = 1, and 3 pi gives one and a half waves over
        // the route. With e = 300 the limit drops from 300 to 135.
        auto wave = [&](double t) { return core.Y + (1 - 0.55 * t) * (e * pmath::Sin(3 * pi * t + p)); };
        EnemyPath& r = routes[size_t(i)];
        for (int64_t j = 0; j < n; ++j) {
            double t = double(j) / double(n);
            // The first point uses 0.65 of the swing, not the full wave: for e = 300 and p = pi /
            // 2 it lies 195 from core.Y, where wave(0) would give 300.
            Point pt{x(t), j == 0 ? core.Y + 0.65 * e * pmath::Sin(p) : wave(t)};
            double t2 = double(j + 1) / double(n);
            // The last leg aims at the core itself, because wave(1) usually misses core.Y and the
            // bend would then be computed for the wrong end point.
            Point target = j == n - 1 ? core : Point{x(t2), wave(t2)};
            double ub = rng.Float64();
            r.Points.push_back(
                curvedPoint(clampX(pt.X), clampY(pt.Y), perpOffset(rng, pt.X, pt.Y, target.X, target.Y, 60 + 65 * ub)));
        }
        r.Points.push_back(plainPoint(core.X, core.Y));
    }
    return oneCore(std::move(routes), core);
}

LevelDef genPressureWell(RandomSource& rng) {
    Point core{1100 + 30 * (rng.Float64() - 0.5), 0};
    core.Y = 565 + 25 * (rng.Float64() - 0.5);
    double f = 2 * pi * rng.Float64();
    std::vector<EnemyPath> routes(3);
    for (int i = 0; i < 3; ++i) {
        double a0 = 2 * pi * i / 3 + f;
        // The middle route turns against the other two.
        double d = i == 1 ? -1 : 1;
        double ro = 450 + 35 * rng.Float64();
        double ri = 170 + 35 * rng.Float64();
        int64_t n = 9 + rng.Intn(3);
        double s = (2.15 + 0.45 * rng.Float64()) * pi;
        double q = 0.58 + 0.08 * rng.Float64();
        EnemyPath& r = routes[size_t(i)];
        for (int64_t j = 0; j < n; ++j) {
            double t = double(j) / double(n), t2 = double(j + 1) / double(n);
            double a = a0 + d * t * s, a2 = a0 + d * t2 * s;
            // The radius falls evenly from ro toward ri. t stops at (n - 1) / n, so the route
            // leaves for the core just before it reaches ri.
            double rad = t * ri + (1 - t) * ro;
            Point pt{1100 + rad * pmath::Cos(a), 565 + rad * pmath::Sin(a) * q};
            double m = (a + a2) / 2;
            double tm = (t + t2) / 2;
            double rc = tm * ri + (1 - tm) * ro;
            // Tangents at both ends of a circular arc meet at the middle angle, at the radius
            // divided by the cosine of half the step, so this puts the control point about there.
            // With s = 2.4 pi and n = 10 the half step is 21.6 degrees and rc grows by about 1.08.
            // The test on h avoids dividing by nearly zero.
            double h = pmath::Cos(std::abs(a2 - a) / 2);
            if (h > 0.12) rc = rc / h;
            if (rc > 1.55 * ro) rc = 1.55 * ro;
            double ux = rng.Float64();
            double uy = rng.Float64();
            // Only the path point is clamped; this control point may lie further out.
            Point c{1100 + rc * pmath::Cos(m) + 25 * (ux - 0.5), 565 + rc * pmath::Sin(m) * q + 18 * (uy - 0.5)};
            r.Points.push_back(curvedPoint(clampX(pt.X), clampY(pt.Y), c));
        }
        r.Points.push_back(plainPoint(core.X, core.Y));
    }
    return oneCore(std::move(routes), core);
}

// The first number in a row equals the number of routes its generator produces, such as 4 for
// genAuroraBraid.
const std::vector<LevelTemplate>& act3Rows() {
    static const std::vector<LevelTemplate> rows = {
        {"maelstrom", 3, 3, {}, genMaelstrom},     {"shattered", 3, 3, {}, genShattered},
        {"double_helix", 2, 3, {}, genDoubleHelix}, {"vortex", 3, 3, {}, genVortex},
        {"gauntlet", 1, 3, {}, genGauntlet},       {"split_helix", 3, 3, {}, genSplitHelix},
        {"chaos_web", 3, 3, {}, genChaosWeb},      {"resonance", 2, 3, {}, genResonance},
        {"aurora_braid", 4, 3, {}, genAuroraBraid}, {"pressure_well", 3, 3, {}, genPressureWell},
    };
    return rows;
}

}  // namespace

std::span<const LevelTemplate> Act3Templates() { return act3Rows(); }

}  // namespace hw::rogue::encounter
