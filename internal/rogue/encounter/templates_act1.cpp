/*
 * Generates the battlefields that become available in the second act: spirals, fans, crossings,
 * waves and winding single lanes. Each generator fixes its cores and key points from random draws,
 * builds one to three routes toward them and returns everything through oneCore or manyCores. All
 * of them read one shared random sequence, so the number and order of draws, including those made
 * inside the route helpers, determine every later value.
 */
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

// Two arms wind into one core with a common radius and squash. They start at opposite angles, 0
// and pi, and turn in opposite directions. Size and sweep are drawn per arm, and the first arm is
// finished before the second draws anything.
LevelDef genDoubleSpiral(RandomSource& rng) {
    Point core{1100 + 40 * (rng.Float64() - 0.5), 0};
    core.Y = 565 + 30 * (rng.Float64() - 0.5);
    double radius = 370 + 40 * rng.Float64();
    double q = 0.6 + 0.1 * rng.Float64();
    std::vector<EnemyPath> routes(2);
    for (int i = 0; i < 2; ++i) {
        SpiralArm arm;
        arm.N = 7 + rng.Intn(3);
        arm.Sweep = (1.8 + 0.4 * rng.Float64()) * pi;
        arm.A0 = pi * i;
        arm.Turn = i == 0 ? 1 : -1;
        arm.Radius = radius;
        arm.Shrink = 0.88;
        arm.Squash = q;
        arm.Cap = 1.6;
        arm.Jitter = Point{20, 15};
        appendSpiralArm(rng, routes[size_t(i)], arm, core);
    }
    return oneCore(std::move(routes), core);
}

LevelDef genTrident(RandomSource& rng) {
    Point c{1770 - 60 * rng.Float64(), 0};
    c.Y = 565 + 60 * (rng.Float64() - 0.5);
    // The three start heights stay in separate bands, 200 to 260, 545 to 585 and 870 to 930, and
    // are fixed before any route is drawn. The routes differ in step count, 4 or 5, and bend a
    // little more from top to bottom.
    double h[3];
    h[0] = 200 + 60 * rng.Float64();
    h[1] = 565 + 40 * (rng.Float64() - 0.5);
    h[2] = 930 - 60 * rng.Float64();
    std::vector<EnemyPath> routes;
    for (int i = 0; i < 3; ++i) {
        int64_t n = 4 + rng.Intn(2);
        routes.push_back(randomCurvedPath(rng, n, 400, h[i], c.X, c.Y, 0.45 + 0.05 * i));
    }
    return oneCore(std::move(routes), c);
}

// A route from start to a wing point and on to the core, two segments each.
EnemyPath winged(RandomSource& rng, Point start, Point wing, Point core) {
    EnemyPath a = randomCurvedPath(rng, 2, start.X, start.Y, wing.X, wing.Y, 0.5);
    EnemyPath b = randomCurvedPath(rng, 2, wing.X, wing.Y, core.X, core.Y, 0.4);
    return joinRoutes(std::move(a), b);
}

LevelDef genButterfly(RandomSource& rng) {
    Point c{1770 - 60 * rng.Float64(), 0};
    c.Y = 565 + 40 * (rng.Float64() - 0.5);
    auto u = draws<3>(rng);
    EnemyPath r1 = winged(rng, {400, 565 - 30 * u[1]}, {1100 + 100 * u[2], 180 + 40 * u[3]}, c);
    // Refilled only after the first route is complete, so the second wing's values come later on
    // the tape. The first wing reaches up to y 180 to 220, the second down to 910 to 950.
    u = draws<3>(rng);
    EnemyPath r2 = winged(rng, {400, 565 + 30 * u[1]}, {1100 + 100 * u[2], 950 - 40 * u[3]}, c);
    return oneCore({r1, r2}, c);
}

LevelDef genSerpentine(RandomSource& rng) {
    int64_t n = 6 + rng.Intn(3);
    // The drop per row; seven rows fall 110 each, and n rows together make 770.
    double c = 770 / double(n);
    Point w{400, 180 + 60 * rng.Float64()};
    EnemyPath r;
    for (int64_t i = 0; i < n; ++i) {
        double ua = rng.Float64();
        double x2 = i % 2 == 1 ? 410 + 40 * ua : 1790 - 40 * ua;
        double ub = rng.Float64();
        double uc = rng.Float64();
        // The control point moves up to 210 sideways from the middle, but its height stays between
        // 0.35 and 0.65 of the drop. It therefore lies strictly between the two rows, and
        // neighbouring rows do not bulge into each other.
        Point control{(w.X + x2) / 2 + 0.3 * (1400 * (ub - 0.5)), w.Y + 0.5 * c + 0.3 * c * (uc - 0.5)};
        r.Points.push_back(curvedPoint(clampX(w.X), clampY(w.Y), control));
        w = Point{x2, w.Y + c};
    }
    r.Points.push_back(plainPoint(clampX(w.X), clampY(w.Y)));
    return oneCore({r}, lastPoint(r));
}

// Two routes start far apart, near the top and the bottom, and close in on m. The requested ends
// lie 20 to 50 to either side of it, so the cores are 40 to 100 apart and the upper route keeps
// the upper core.
LevelDef genFunnel(RandomSource& rng) {
    double c = 1770 - 60 * rng.Float64();
    double m = 565 + 40 * (rng.Float64() - 0.5);
    auto u = draws<2>(rng);
    EnemyPath r1 = randomCurvedPath(rng, 5, 400, 180 + 40 * u[1], c, m - 20 - 30 * u[2], 0.5);
    u = draws<2>(rng);
    EnemyPath r2 = randomCurvedPath(rng, 5, 400, 950 - 40 * u[1], c, m + 20 + 30 * u[2], 0.5);
    std::vector<Point> cores = {lastPoint(r1), lastPoint(r2)};
    return manyCores({r1, r2}, cores);
}

LevelDef genInfinity(RandomSource& rng) {
    double s = 565 + 60 * (rng.Float64() - 0.5);
    EnemyPath r;
    r.Points.push_back(curvedPoint(400, s, perpOffset(rng, 400, s, 1100, 565, 80)));
    // Two full turns in opposite directions around centres 330 to either side of x 1100. Radius
    // 279 leaves a gap of 102 between the circles, which the route crosses between the arcs.
    EnemyPath a = bezierArc(&rng, 4, 1430, 565, 279, -pi / 2, 3 * pi / 2);
    EnemyPath b = bezierArc(&rng, 4, 770, 565, 279, pi / 2, -3 * pi / 2);
    Point core{1770 - 60 * rng.Float64(), 0};
    core.Y = 565 + 80 * (rng.Float64() - 0.5);
    r.Points.insert(r.Points.end(), a.Points.begin(), a.Points.end());
    r.Points.insert(r.Points.end(), b.Points.begin(), b.Points.end());
    // Has to run once the arcs are in and before the core is appended, because it bends the
    // route's last point at that moment.
    bendLastToward(rng, r, core, 100);
    r.Points.push_back(plainPoint(core.X, core.Y));
    return oneCore({r}, core);
}

LevelDef genDelta(RandomSource& rng) {
    Point s{400, 565 + 80 * (rng.Float64() - 0.5)};
    auto u = draws<5>(rng);
    // The outer cores vary in both directions, y 220 to 280 and 850 to 910, while the middle one
    // stays at y 565 and moves only in x. Route i is aimed at core i.
    std::vector<Point> cores = {{1770 - 60 * u[1], 220 + 60 * u[2]}, {1770 - 60 * u[3], 565},
                                {1770 - 60 * u[4], 910 - 60 * u[5]}};
    std::vector<EnemyPath> routes;
    for (int i = 0; i < 3; ++i) {
        int64_t n = 3 + rng.Intn(2);
        const Point& c = cores[size_t(i)];
        routes.push_back(randomCurvedPath(rng, n, s.X, s.Y, c.X, c.Y, 0.4 + 0.05 * i));
    }
    return manyCores(std::move(routes), cores);
}

LevelDef genBowtie(RandomSource& rng) {
    auto u = draws<4>(rng);
    Point x{1100 + 80 * (u[1] - 0.5), 565 + 40 * (u[2] - 0.5)};
    double c = 1770 - 60 * u[3];
    double m = 565 + 60 * (u[4] - 0.5);
    // Runs one route through the shared knot. The start height is drawn as an argument, so before
    // the route's own draws. Unlike genCrossroads the routes do not swap sides: the upper start
    // leads to m - 40, the lower one to m + 40.
    auto half = [&](double startY, double endY) {
        EnemyPath a = randomCurvedPath(rng, 3, 400, startY, x.X, x.Y, 0.5);
        EnemyPath b = randomCurvedPath(rng, 2, x.X, x.Y, c, endY, 0.4);
        return joinRoutes(std::move(a), b);
    };
    EnemyPath r1 = half(180 + 60 * rng.Float64(), m - 40);
    EnemyPath r2 = half(950 - 60 * rng.Float64(), m + 40);
    std::vector<Point> cores = {lastPoint(r1), lastPoint(r2)};
    return manyCores({r1, r2}, cores);
}

LevelDef genWavePool(RandomSource& rng) {
    double c = 1770 - 60 * rng.Float64();
    std::vector<EnemyPath> routes(2);
    std::vector<Point> cores;
    for (int i = 0; i < 2; ++i) {
        // The centre lines are y 485 and 645. The factor g counts half waves, so 2 is one full
        // wave across the field and the second route swings more often. Swings of 120 to 200 can
        // carry the routes across each other.
        double e = 565 - 80 + 160 * i;
        double g = 2 + 1.5 * i + 0.5 * rng.Float64();
        double amp = 120 + 80 * rng.Float64();
        int64_t n = 5 + rng.Intn(2);
        // Draws nothing, so calling it for j and again for j + 1 gives the same corner both times.
        auto wave = [&](int64_t j) {
            double h = double(j) / double(n);
            return Point{400 + (c - 400) * h, e + amp * pmath::Sin(h * g * pi)};
        };
        EnemyPath& r = routes[size_t(i)];
        for (int64_t j = 0; j < n; ++j) {
            Point p = wave(j);
            if (j < n - 1) {
                Point q = wave(j + 1);
                double ud = rng.Float64();
                Point control = perpOffset(rng, p.X, p.Y, q.X, q.Y, 60 + 40 * ud);
                r.Points.push_back(curvedPoint(clampX(p.X), clampY(p.Y), control));
            } else {
                // The samples stop at (n - 1) / n of the width, 0.8 for five points. A plain point
                // here lets the last stretch run straight to the core appended below.
                r.Points.push_back(plainPoint(clampX(p.X), clampY(p.Y)));
            }
        }
        Point core{c, clampY(e + 40 * (rng.Float64() - 0.5))};
        r.Points.push_back(plainPoint(core.X, core.Y));
        cores.push_back(core);
    }
    return manyCores(std::move(routes), cores);
}

LevelDef genCorkscrew(RandomSource& rng) {
    double a = 1100 + 100 * (rng.Float64() - 0.5);
    // The core is placed relative to the drawn centre, at most 15 to the side, so it moves along
    // with the spiral.
    Point core{a + 30 * (rng.Float64() - 0.5), 0};
    core.Y = 565 + 20 * (rng.Float64() - 0.5);
    SpiralArm arm;
    arm.CX = a;
    arm.Radius = 350 + 50 * rng.Float64();
    // Three to three and a half full turns; with N from 14 to 17 that is roughly four to six steps
    // per turn.
    arm.Sweep = (3 + 0.5 * rng.Float64()) * 2 * pi;
    arm.N = 14 + rng.Intn(4);
    arm.A0 = pi;
    arm.Shrink = 0.92;
    arm.Squash = 0.6;
    arm.Cap = 1.8;
    arm.Jitter = Point{15, 10};
    EnemyPath r;
    appendSpiralArm(rng, r, arm, core);
    return oneCore({r}, core);
}

const std::vector<LevelTemplate>& act1Rows() {
    // MinAct 1 keeps these rows out of picks in act 0. The path counts have to agree with the
    // generators: trident and delta build three routes, and the count alone decides the template's
    // first tag.
    static const std::vector<LevelTemplate> rows = {
        {"double_spiral", 2, 1, {}, genDoubleSpiral}, {"trident", 3, 1, {}, genTrident},
        {"butterfly", 2, 1, {}, genButterfly},        {"serpentine", 1, 1, {}, genSerpentine},
        {"funnel", 2, 1, {}, genFunnel},              {"infinity", 1, 1, {}, genInfinity},
        {"delta", 3, 1, {}, genDelta},                {"bowtie", 2, 1, {}, genBowtie},
        {"wave_pool", 2, 1, {}, genWavePool},         {"corkscrew", 1, 1, {}, genCorkscrew},
    };
    return rows;
}

}  // namespace

std::span<const LevelTemplate> Act1Templates() { return act1Rows(); }

}  // namespace hw::rogue::encounter
