/*
 * Builds the twelve base level layouts. Some generators list their points by hand and vary them
 * with draws taken up front, some wind SpiralArm routes round the middle at (1100, 565), and
 * others walk from point to point, as genPinball does with its bounces. Coordinates centre on that
 * middle, so many ranges come in mirrored pairs. Finished routes go with their core to oneCore, or
 * with several cores to manyCores, and BaseTemplates exposes the table of generators.
 */
#include <algorithm>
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

LevelDef genFlowingRiver(RandomSource& rng) {
    int64_t m = 3 + rng.Intn(2);
    double ys = 565 + 200 * (rng.Float64() - 0.5);
    EnemyPath r;
    for (int64_t i = 0; i < m; ++i) {
        double x = 350 + 1500 * double(i) / double(m);
        double x2 = 350 + 1500 * double(i + 1) / double(m);
        double b = (150 + 150 * rng.Float64()) * 0.5;
        double ub = rng.Float64();
        double uc = rng.Float64();
        double y, y2;
        // Odd and even legs start on opposite sides of 565. y2 only shapes the bend: the next pass
        // draws its own y on that same side, so the curve aims near the next point, not exactly at
        // it.
        if (i % 2 == 1) {
            y = 565 + b + 50 * (ub - 0.5);
            y2 = 565 - b + 50 * (uc - 0.5);
        } else {
            y = 565 - b + 50 * (ub - 0.5);
            y2 = 565 + b + 50 * (uc - 0.5);
        }
        // The override comes after ub is drawn, so the first leg consumes as many values as the
        // others.
        if (i == 0) y = ys;
        double len = pmath::Sqrt((x2 - x) * (x2 - x) + (y2 - y) * (y2 - y));
        Point c = perpOffset(rng, x, y, x2, y2, 0.5 * len);
        r.Points.push_back(curvedPoint(clampX(x), clampY(y), c));
    }
    Point core{1800, clampY(300 + 530 * rng.Float64())};
    r.Points.push_back(plainPoint(core.X, core.Y));
    // Only the stored start moves to 400; the first bend was computed from x = 350.
    r.Points.front().X = 400;
    return oneCore({r}, core);
}

LevelDef genSwitchbackTrail(RandomSource& rng) {
    // All ten values are fetched before the list is built, so the order in which points use them
    // has no effect on the draws.
    auto u = draws<10>(rng);
    Point core{1770 - 60 * u[8], 565 + 100 * (u[9] - 0.5)};
    EnemyPath r{{
        curvedPoint(400, 379 + 60 * u[1], {950, 150 + 60 * u[3]}),
        curvedPoint(1400, 239.5 + 60 * u[2], {1550, 515 + 100 * u[5]}),
        curvedPoint(650, 565 + 40 * u[4], {800, 797.5 + 60 * u[7]}),
        curvedPoint(1475, 844 - 60 * u[6], {1250, 950 - 80 * u[10]}),
        plainPoint(core.X, core.Y),
    }};
    return oneCore({r}, core);
}

LevelDef genConvergingArcs(RandomSource& rng) {
    auto u = draws<16>(rng);
    Point core{1100 + 200 * (u[1] - 0.5), 565 + 100 * (u[2] - 0.5)};
    EnemyPath r1{{
        curvedPoint(400, 180 + 80 * u[3], {450 + 100 * u[4], 930 - 100 * u[5]}),
        curvedPoint(1000 + 200 * u[6], 930 - 80 * u[7], {1650 - 200 * u[8], 950 - 100 * u[9]}),
        plainPoint(core.X, core.Y),
    }};
    // These ranges are r1's turned half round (1100, 565): x values add up to 2200 and y values to
    // 1130, as with 400 and 1800 or 180 and 950. The draws are separate, so the routes mirror only
    // roughly. Change both lists together to keep the balance.
    EnemyPath r2{{
        curvedPoint(1800, 950 - 80 * u[10], {1750 - 100 * u[11], 200 + 100 * u[12]}),
        curvedPoint(1200 - 200 * u[13], 200 + 80 * u[14], {550 + 200 * u[15], 180 + 100 * u[16]}),
        plainPoint(core.X, core.Y),
    }};
    return oneCore({r1, r2}, core);
}

LevelDef genSplitStream(RandomSource& rng) {
    auto u = draws<14>(rng);
    double y0 = 565 + 100 * (u[1] - 0.5);
    Point c1{1770 - 60 * u[2], 250 + 80 * u[3]};
    Point c2{1770 - 60 * u[4], 880 - 80 * u[5]};
    // Both routes run straight along y0 to this x and fork there. The next point lies 60 percent
    // of the way to the core: s = 775 and c1.X = 1740 give 1354.
    double s = 725 + 100 * u[6];
    EnemyPath r1{{
        plainPoint(400, y0),
        curvedPoint(s, y0, {(s + c1.X) / 2, 130 + 40 * u[7]}),
        curvedPoint(s + 0.6 * (c1.X - s), 220 + 60 * u[8], {c1.X - 100 + 60 * u[9], 160 + 60 * u[10]}),
        plainPoint(c1.X, c1.Y),
    }};
    EnemyPath r2{{
        plainPoint(400, y0),
        curvedPoint(s, y0, {(s + c2.X) / 2, 1000 - 40 * u[11]}),
        curvedPoint(s + 0.6 * (c2.X - s), 910 - 60 * u[12], {c2.X - 100 + 60 * u[13], 970 - 60 * u[14]}),
        plainPoint(c2.X, c2.Y),
    }};
    return manyCores({r1, r2}, {c1, c2});
}

LevelDef genTripleHelix(RandomSource& rng) {
    Point core{1100 + 60 * (rng.Float64() - 0.5), 0};
    core.Y = 565 + 40 * (rng.Float64() - 0.5);
    double f = 2 * pi * rng.Float64();
    double l = 400 + 50 * rng.Float64();
    std::vector<EnemyPath> routes(3);
    for (int i = 0; i < 3; ++i) {
        SpiralArm arm;
        arm.N = 4 + rng.Intn(2);
        arm.A0 = 2 * pi * i / 3 + f;
        arm.Sweep = 2.5 * pi;
        arm.Radius = l;
        arm.Shrink = 0.85;
        arm.Squash = 0.65;
        arm.Cap = 1.5;
        // The other arms in these layouts leave Guard at its default; here it is cleared.
        arm.Guard.reset();
        arm.Jitter = Point{30, 20};
        appendSpiralArm(rng, routes[size_t(i)], arm, core);
    }
    return oneCore(std::move(routes), core);
}

LevelDef genCoiledSpring(RandomSource& rng) {
    Point core{1100 + 40 * (rng.Float64() - 0.5), 0};
    core.Y = 565 + 30 * (rng.Float64() - 0.5);
    SpiralArm arm;
    arm.Radius = 380 + 40 * rng.Float64();
    // The extra factor 2 makes this two to two and a half full turns, about twice the sweep of
    // most arms, which goes with the higher N.
    arm.Sweep = (2 + 0.5 * rng.Float64()) * 2 * pi;
    arm.N = 10 + rng.Intn(4);
    arm.A0 = 2 * pi * rng.Float64();
    arm.Shrink = 0.9;
    arm.Squash = 0.6;
    arm.Cap = 1.8;
    arm.Jitter = Point{20, 15};
    EnemyPath r;
    appendSpiralArm(rng, r, arm, core);
    return oneCore({r}, core);
}

LevelDef genPinchPoints(RandomSource& rng) {
    auto u = draws<16>(rng);
    Point p{1100 + 100 * (u[1] - 0.5), 565 + 60 * (u[2] - 0.5)};
    Point c1{1770 - 60 * u[3], 250 + 80 * u[4]};
    Point c2{1770 - 60 * u[5], 880 - 80 * u[6]};
    // Both routes pass exactly through p. r1 comes in from a control point at smaller y and leaves
    // toward larger y, and r2 does the reverse, so they cross there.
    EnemyPath r1{{
        curvedPoint(400, 180 + 80 * u[7], {450 + 80 * u[8], p.Y - 100 - 80 * u[9]}),
        curvedPoint(p.X, p.Y, {1650 - 100 * u[10], p.Y + 100 + 80 * u[11]}),
        plainPoint(c2.X, c2.Y),
    }};
    EnemyPath r2{{
        curvedPoint(400, 950 - 80 * u[12], {450 + 80 * u[13], p.Y + 100 + 80 * u[14]}),
        curvedPoint(p.X, p.Y, {1650 - 100 * u[15], p.Y - 100 - 80 * u[16]}),
        plainPoint(c1.X, c1.Y),
    }};
    // Routes and cores are not in matching order: r1 ends on c2 and r2 on c1.
    return manyCores({r1, r2}, {c1, c2});
}

LevelDef genScenicRoute(RandomSource& rng) {
    constexpr Point base[12] = {{400, 379},  {800, 180},   {1250, 286},  {1750, 200},  {1770, 518.5}, {1250, 565},
                                {800, 472},  {450, 658},   {725, 910},   {1175, 950},  {1700, 910},   {1770, 704.5}};
    std::vector<Point> w(12);
    // The 12 here, in base and in w must agree. The last shifted waypoint also becomes the core.
    for (int i = 0; i < 12; ++i) {
        w[size_t(i)].X = clampX(base[i].X + 80 * (rng.Float64() - 0.5));
        w[size_t(i)].Y = clampY(base[i].Y + 60 * (rng.Float64() - 0.5));
    }
    EnemyPath r = throughWaypoints(rng, w, [](RandomSource&, Point a, Point b) { return 0.4 * distance(a, b); });
    return oneCore({r}, w.back());
}

LevelDef genFigureEight(RandomSource& rng) {
    double t = 0.3 * (rng.Float64() - 0.5);
    double ct = pmath::Cos(t), st = pmath::Sin(t);
    // Takes an offset from the middle and tilts it by t, at most 0.15 radians either way, so the
    // whole figure leans as one.
    auto rot = [&](double dx, double dy) { return Point{1100 + dx * ct - dy * st, 565 + dx * st + dy * ct}; };
    auto clampP = [](Point p) { return Point{clampX(p.X), clampY(p.Y)}; };
    double s = 565 + 80 * (rng.Float64() - 0.5);
    constexpr double lx = 363.00000000000006, ly = 325.5, cx = 561, cy = 260.40000000000003;
    constexpr double ix = 145.20000000000002, iy = 97.64999999999999;
    EnemyPath r;
    // The route goes from the entry to the middle, round the right loop, through the middle again,
    // round the left loop and from its last corner to the core. Both passes use the exact point
    // (1100, 565).
    r.Points.push_back(curvedPoint(400, s, perpOffset(rng, 400, s, 1100, 565, 100)));
    r.Points.push_back(curvedPoint(1100, 565, rot(cx, -cy)));
    // The loop corners are clamped but the control points are not. With t = 0, p2 is (1463, 239.5)
    // and p3 is (1463, 890.5) before clamping.
    Point p2 = clampP(rot(lx, -ly)), p3 = clampP(rot(lx, ly));
    Point p5 = clampP(rot(-lx, ly)), p6 = clampP(rot(-lx, -ly));
    r.Points.push_back(curvedPoint(p2.X, p2.Y, rot(cx, cy)));
    r.Points.push_back(curvedPoint(p3.X, p3.Y, rot(ix, iy)));
    r.Points.push_back(curvedPoint(1100, 565, rot(-cx, cy)));
    r.Points.push_back(curvedPoint(p5.X, p5.Y, rot(-cx, -cy)));
    double u3 = rng.Float64();
    double u4 = rng.Float64();
    Point core{1770 - 60 * u3, 565 + 100 * (u4 - 0.5)};
    r.Points.push_back(curvedPoint(p6.X, p6.Y, perpOffset(rng, p6.X, p6.Y, core.X, core.Y, 120)));
    r.Points.push_back(plainPoint(core.X, core.Y));
    return oneCore({r}, core);
}

LevelDef genCascadeFalls(RandomSource& rng) {
    std::vector<Point> cores(3);
    for (int i = 0; i < 3; ++i) {
        // i + 0.5 centres each core in its third of the width: 600, 1100 and 1600 before the
        // shift. The starts below use the same centres, so routes run mostly down their own
        // column.
        cores[size_t(i)].X = clampX(350 + 1500 * (i + 0.5) / 3 + 60 * (rng.Float64() - 0.5));
        cores[size_t(i)].Y = 970 - 40 * rng.Float64();
    }
    std::vector<EnemyPath> routes;
    for (int i = 0; i < 3; ++i) {
        double sx = clampX(350 + 1500 * (i + 0.5) / 3 + 80 * (rng.Float64() - 0.5));
        double sy = 150 + 30 * rng.Float64();
        int64_t n = 3 + rng.Intn(2);
        const Point& c = cores[size_t(i)];
        routes.push_back(randomCurvedPath(rng, n, sx, sy, c.X, c.Y, 0.5));
    }
    return manyCores(std::move(routes), std::move(cores));
}

// One orbital route: entry, the curve onto the orbit at a0, the orbit and its exit.
EnemyPath orbitRoute(RandomSource& rng, double entryX, double entryBase, double entrySign, double a0, double turn,
                     double radius, double squash, Point core) {
    Point e{entryX, entryBase + entrySign * 100 * rng.Float64()};
    SpiralArm arm;
    arm.N = 6 + rng.Intn(2);
    arm.Sweep = (1.5 + 0.5 * rng.Float64()) * pi;
    arm.A0 = a0;
    arm.Turn = turn;
    arm.Radius = radius;
    arm.Squash = squash;
    arm.Cap = 1.6;
    arm.Exit = true;
    EnemyPath r;
    // Repeats the orbit's own angle, radius and squash to find where it begins, so the entry curve
    // aims at that spot. The entry must be pushed before the arm is appended behind it.
    Point on{1100 + radius * pmath::Cos(a0), 565 + squash * radius * pmath::Sin(a0)};
    r.Points.push_back(curvedPoint(e.X, e.Y, perpOffset(rng, e.X, e.Y, on.X, on.Y, 80)));
    appendSpiralArm(rng, r, arm, core);
    return r;
}

LevelDef genOrbital(RandomSource& rng) {
    Point core{1100 + 40 * (rng.Float64() - 0.5), 0};
    core.Y = 565 + 30 * (rng.Float64() - 0.5);
    double radius = 300 + 60 * rng.Float64();
    double q = 0.6 + 0.1 * rng.Float64();
    // The routes share one ellipse but join it at opposite ends, angles pi and 0, and turn in
    // opposite directions. Both entries fall between y 515 and 615.
    EnemyPath r1 = orbitRoute(rng, 400, 515, +1, pi, -1, radius, q, core);
    EnemyPath r2 = orbitRoute(rng, 1800, 615, -1, 0, +1, radius, q, core);
    return oneCore({r1, r2}, core);
}

LevelDef genPinball(RandomSource& rng) {
    Point b{400, 180 + 770 * rng.Float64()};
    double h = 250 + 150 * rng.Float64();
    double v = 200 + 150 * rng.Float64();
    if (rng.Float64() < 0.5) v = -v;
    int64_t m = 6 + rng.Intn(3);
    EnemyPath r;
    for (int64_t i = 0; i < m; ++i) {
        // tx and ty are the multiples of (h, v) needed to reach a side and a top or bottom edge;
        // the smaller is hit first and flips its component. From (400, 500) with h = 300 and v =
        // 200, tx is 4.57 and ty 2.25, so the bounce is at (1075, 950). h and v start at 200 or
        // more in size and are only scaled, so neither divisor is zero.
        double tx = h > 0 ? (1770 - b.X) / h : (430 - b.X) / h;
        double ty = v > 0 ? (950 - b.Y) / v : (180 - b.Y) / v;
        Point nb;
        if (ty <= tx) {
            nb = Point{b.X + ty * h, b.Y + ty * v};
            v = -v;
        } else {
            nb = Point{b.X + tx * h, b.Y + tx * v};
            h = -h;
        }
        nb = Point{clampX(nb.X), clampY(nb.Y)};
        double ua = rng.Float64();
        Point c = perpOffset(rng, b.X, b.Y, nb.X, nb.Y, 80 + 60 * ua);
        r.Points.push_back(curvedPoint(clampX(b.X), clampY(b.Y), c));
        // Scaling by 0.9 to 1.1 varies the angle of the next leg and keeps the sign set by the
        // bounce.
        h = h * (0.9 + 0.2 * rng.Float64());
        v = v * (0.9 + 0.2 * rng.Float64());
        b = nb;
    }
    Point core{clampX(std::max(b.X, 1250.0) + 60 * rng.Float64()), clampY(b.Y)};
    // The last stored point still bends toward b, which is not pushed. It has to be re-aimed at
    // the core before the core becomes the last point.
    bendLastToward(rng, r, core, 60);
    r.Points.push_back(plainPoint(core.X, core.Y));
    return oneCore({r}, core);
}

// The second number is 0 in all of these rows, where the act tables carry 2 or 3.
const std::vector<LevelTemplate>& baseRows() {
    static const std::vector<LevelTemplate> rows = {
        {"flowing_river", 1, 0, {}, genFlowingRiver},   {"switchback_trail", 1, 0, {}, genSwitchbackTrail},
        {"converging_arcs", 2, 0, {}, genConvergingArcs}, {"split_stream", 2, 0, {}, genSplitStream},
        {"triple_helix", 3, 0, {}, genTripleHelix},     {"coiled_spring", 1, 0, {}, genCoiledSpring},
        {"pinch_points", 2, 0, {}, genPinchPoints},     {"scenic_route", 1, 0, {}, genScenicRoute},
        {"figure_eight", 1, 0, {}, genFigureEight},     {"cascade_falls", 3, 0, {}, genCascadeFalls},
        {"orbital", 2, 0, {}, genOrbital},              {"pinball", 1, 0, {}, genPinball},
    };
    return rows;
}

}  // namespace

// Callers get a read-only view of the table, which stays in place after its first use.
std::span<const LevelTemplate> BaseTemplates() { return baseRows(); }

}  // namespace hw::rogue::encounter
