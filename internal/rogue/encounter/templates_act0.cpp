/*
 * Generates the battlefields that join the base rows in the first act and assembles the full
 * catalogue from all groups. Each generator draws its corner points, links them with bent segments
 * and hands the routes to oneCore or manyCores together with the core positions. The sequence of
 * draws is part of the result: moving one changes every later value on the same tape. Many draws
 * therefore sit in named locals, since C++ leaves the evaluation order of function arguments open.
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

// One route of 3 or 4 steps from left to right, both ends asked for within 100 of y 565. The core
// is read back from the finished route, so the two cannot drift apart.
LevelDef genGentleBend(RandomSource& rng) {
    double u1 = rng.Float64();
    double u2 = rng.Float64();
    int64_t n = 3 + rng.Intn(2);
    EnemyPath r = randomCurvedPath(rng, n, 400, 565 + 200 * (u1 - 0.5), 1770, 565 + 200 * (u2 - 0.5), 0.5);
    return oneCore({r}, lastPoint(r));
}

LevelDef genZigzag(RandomSource& rng) {
    int64_t n = 4 + rng.Intn(2);
    // Odd corners lie at the right edge, x 1710 to 1790, and even ones at the left, x 410 to 490.
    auto edgeX = [](int64_t i, double u) { return i % 2 == 1 ? 1790 - 80 * u : 410 + 80 * u; };
    EnemyPath r;
    for (int64_t i = 0; i < n; ++i) {
        double y = 200 + 730 * double(i) / double(n);
        double x = edgeX(i, rng.Float64());
        if (i < n - 1) {
            // This x only aims the bend; the next pass draws its corner's x afresh. Dropping
            // either draw would shift the rest of the tape.
            double x2 = edgeX(i + 1, rng.Float64());
            double y2 = 200 + 730 * double(i + 1) / double(n);
            double uc = rng.Float64();
            Point c = perpOffset(rng, x, y, x2, y2, 80 + 60 * uc);
            r.Points.push_back(curvedPoint(clampX(x), clampY(y), c));
        } else {
            r.Points.push_back(plainPoint(clampX(x), clampY(y)));
        }
    }
    return oneCore({r}, lastPoint(r));
}

LevelDef genTwinRivers(RandomSource& rng) {
    // Half the gap, 60 to 100, so the rivers start 120 to 200 apart. Each end may move by up to
    // 50, which still leaves the upper end above the lower one.
    double g = (120 + 80 * rng.Float64()) * 0.5;
    double u2 = rng.Float64();
    EnemyPath r1 = randomCurvedPath(rng, 4, 400, 565 - g, 1770, 565 - g + 100 * (u2 - 0.5), 0.4);
    double u3 = rng.Float64();
    EnemyPath r2 = randomCurvedPath(rng, 4, 400, 565 + g, 1770, 565 + g + 100 * (u3 - 0.5), 0.4);
    std::vector<Point> cores = {lastPoint(r1), lastPoint(r2)};
    return manyCores({r1, r2}, cores);
}

LevelDef genHorseshoe(RandomSource& rng) {
    // The values are read from index 1 to 7. All seven are drawn before the first bend, so the
    // corners do not depend on how much perpOffset consumes.
    auto u = draws<7>(rng);
    Point p0{400, 180 + 80 * u[1]}, p1{500 + 100 * u[4], 950 - 60 * u[5]}, p2{1700 - 100 * u[6], 930 - 80 * u[7]};
    Point core{1770 - 60 * u[2], 200 + 80 * u[3]};
    EnemyPath r;
    r.Points.push_back(curvedPoint(p0.X, p0.Y, perpOffset(rng, p0.X, p0.Y, p1.X, p1.Y, 120)));
    r.Points.push_back(curvedPoint(p1.X, p1.Y, perpOffset(rng, p1.X, p1.Y, p2.X, p2.Y, 100)));
    r.Points.push_back(curvedPoint(p2.X, p2.Y, perpOffset(rng, p2.X, p2.Y, core.X, core.Y, 120)));
    r.Points.push_back(plainPoint(core.X, core.Y));
    return oneCore({r}, core);
}

// Two legs from start through an apex to the core, joined at the apex.
EnemyPath twoLegs(RandomSource& rng, Point start, Point apex, Point core, double bendIn, double bendOut) {
    EnemyPath a = randomCurvedPath(rng, 2, start.X, start.Y, apex.X, apex.Y, bendIn);
    // The second leg starts from the point the first one really ended on, which keeps the joint
    // closed.
    Point joint = lastPoint(a);
    EnemyPath b = randomCurvedPath(rng, 2, joint.X, joint.Y, core.X, core.Y, bendOut);
    return joinRoutes(std::move(a), b);
}

LevelDef genDiamond(RandomSource& rng) {
    Point c{1770 - 60 * rng.Float64(), 0};
    c.Y = 565 + 60 * (rng.Float64() - 0.5);
    Point t{1100 + 80 * (rng.Float64() - 0.5), 0};
    t.Y = 180 + 40 * rng.Float64();
    EnemyPath r1 = twoLegs(rng, {400, 565}, t, c, 0.4, 0.4);
    // The lower apex is drawn only after the whole upper route. Both routes share the start and
    // the core, and pass y 180 to 220 above or 910 to 950 below.
    Point v{1100 + 80 * (rng.Float64() - 0.5), 0};
    v.Y = 950 - 40 * rng.Float64();
    EnemyPath r2 = twoLegs(rng, {400, 565}, v, c, 0.4, 0.4);
    return oneCore({r1, r2}, c);
}

LevelDef genLazyLoop(RandomSource& rng) {
    SpiralArm arm;
    arm.Radius = 300 + 60 * rng.Float64();
    arm.Squash = 0.55 + 0.1 * rng.Float64();
    double s = 565 + 80 * (rng.Float64() - 0.5);
    // The point of the ellipse at angle pi, where the arm below begins: a radius of 330 gives
    // about (770, 565). The lead-in is bent toward it, so it has to use the same radius, squash
    // and angle as the arm.
    Point on{1100 + arm.Radius * pmath::Cos(pi), 565 + arm.Squash * arm.Radius * pmath::Sin(pi)};
    EnemyPath r;
    r.Points.push_back(curvedPoint(400, s, perpOffset(rng, 400, s, on.X, on.Y, 60)));
    arm.N = 6 + rng.Intn(2);
    arm.Sweep = (1.7 + 0.2 * rng.Float64()) * pi;
    Point core{1100 + 40 * (rng.Float64() - 0.5), 0};
    core.Y = 565 + 30 * (rng.Float64() - 0.5);
    arm.A0 = pi;
    arm.Cap = 1.6;
    arm.Exit = true;
    appendSpiralArm(rng, r, arm, core);
    return oneCore({r}, core);
}

// Both routes pass through (1100, 565) and swap sides there: the one from the top ends below m,
// the one from the bottom above it. The requested ends lie 120 to 200 apart.
LevelDef genCrossroads(RandomSource& rng) {
    double c = 1750 - 80 * rng.Float64();
    double m = 565 + 80 * (rng.Float64() - 0.5);
    double u3 = rng.Float64();
    EnemyPath a = randomCurvedPath(rng, 3, 400, 180 + 60 * u3, 1100, 565, 0.4);
    double u4 = rng.Float64();
    EnemyPath b = randomCurvedPath(rng, 2, 1100, 565, c, m + 60 + 40 * u4, 0.4);
    EnemyPath r1 = joinRoutes(std::move(a), b);
    double u5 = rng.Float64();
    EnemyPath p = randomCurvedPath(rng, 3, 400, 950 - 60 * u5, 1100, 565, 0.4);
    double u6 = rng.Float64();
    EnemyPath q = randomCurvedPath(rng, 2, 1100, 565, c, m - 60 - 40 * u6, 0.4);
    EnemyPath r2 = joinRoutes(std::move(p), q);
    std::vector<Point> cores = {lastPoint(r1), lastPoint(r2)};
    return manyCores({r1, r2}, cores);
}

LevelDef genWaterfall(RandomSource& rng) {
    int64_t n = 5 + rng.Intn(3);
    Point w{800 + 0.4 * (1500 * rng.Float64()), 0};
    w.Y = 160 + 30 * rng.Float64();
    EnemyPath r;
    for (int64_t i = 0; i < n; ++i) {
        double ua = rng.Float64();
        double x2 = i % 2 == 1 ? 1750 - 150 * ua : 450 + 150 * ua;
        double ub = rng.Float64();
        // Each step falls by 810 / n, for example 162 with five steps. The unclamped point is
        // carried on as the next start, so the bend is computed between the real neighbours and
        // clamping touches just the stored point.
        Point w2{x2, w.Y + 810 / double(n)};
        Point c = perpOffset(rng, w.X, w.Y, w2.X, w2.Y, 80 + 60 * ub);
        r.Points.push_back(curvedPoint(clampX(w.X), clampY(w.Y), c));
        w = w2;
    }
    r.Points.push_back(plainPoint(clampX(w.X), clampY(w.Y)));
    return oneCore({r}, lastPoint(r));
}

const std::vector<LevelTemplate>& act0Rows() {
    // The tag lists are empty because selection.cpp looks the tags up by name; a renamed row would
    // lose them. The path count must match what the generator returns, as it decides between
    // multi_path and single_lane.
    static const std::vector<LevelTemplate> rows = {
        {"gentle_bend", 1, 0, {}, genGentleBend}, {"zigzag", 1, 0, {}, genZigzag},
        {"twin_rivers", 2, 0, {}, genTwinRivers}, {"horseshoe", 1, 0, {}, genHorseshoe},
        {"diamond", 2, 0, {}, genDiamond},        {"lazy_loop", 1, 0, {}, genLazyLoop},
        {"crossroads", 2, 0, {}, genCrossroads},  {"waterfall", 1, 0, {}, genWaterfall},
    };
    return rows;
}

}  // namespace

std::span<const LevelTemplate> Act0Templates() { return act0Rows(); }

std::span<const LevelTemplate> LevelTemplates() {
    // Built on first use and kept for the program's life, so pointers to its rows stay valid. The
    // rows are copies, with addresses different from those in the group tables. Reordering the
    // groups changes which template a given draw picks.
    static const std::vector<LevelTemplate> all = [] {
        std::vector<LevelTemplate> v(BaseTemplates().begin(), BaseTemplates().end());
        for (auto group : {Act0Templates(), Act1Templates(), Act2Templates(), Act3Templates()}) v.insert(v.end(), group.begin(), group.end());
        return v;
    }();
    return all;
}

}  // namespace hw::rogue::encounter
