/*
 * Builds the twelve level layouts of act 2. A generator draws numbers from the RandomSource it is
 * given, places the core, lays enemy routes to it and wraps both in a LevelDef; only genFracture
 * uses several cores. Spiral layouts fill a SpiralArm per route, while the others go through
 * waypoints, rays or points computed in place. The random source is consumed in statement order,
 * so adding or moving a draw changes the values later lines get. Act2Templates exposes the table
 * that ties names to generators.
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

LevelDef genTripleCross(RandomSource& rng) {
    // Draw arrays are read from index 1: draws<6> supplies u[1] to u[6], so using one more value
    // means raising the template argument.
    auto u = draws<6>(rng);
    Point core{1770 - 60 * u[1], 565 + 60 * (u[2] - 0.5)};
    std::vector<Point> starts = {{400, 180 + 60 * u[3]}, {400, 950 - 60 * u[4]}, {1100 + 80 * u[5], 150 + 30 * u[6]}};
    return oneCore(raysToCore(rng, starts, core, 5, 2, [](RandomSource&, int i) { return 0.5 + 0.05 * i; }), core);
}

LevelDef genLabyrinth(RandomSource& rng) {
    // The loop below runs to i <= m and makes m + 1 waypoints. With m = 12 there are 13 points and
    // 5 rows; the last has r = 4 and y = 180 + 770 * 4 / 5 = 796 before its shift.
    int64_t m = 12 + rng.Intn(4);
    int64_t rows = m / 3 + 1;
    std::vector<Point> w;
    for (int64_t i = 0; i <= m; ++i) {
        int64_t r = i / 3, c = i % 3;
        double base = 1340 * double(c) / 2;
        // Odd rows run backwards, so the route snakes: 430, 1100, 1770, then 1770, 1100, 430
        // before the shift. Points 2 and 3 share a side, which keeps the change of row short.
        double x = r % 2 == 0 ? 430 + base : 1770 - base;
        x = clampX(x + 120 * (rng.Float64() - 0.5));
        double y = clampY(180 + 770 * double(r) / double(rows) + 60 * (rng.Float64() - 0.5));
        w.push_back({x, y});
    }
    EnemyPath route = throughWaypoints(rng, w, [](RandomSource&, Point a, Point b) { return 0.35 * distance(a, b); });
    return oneCore({route}, w.back());
}

LevelDef genHurricane(RandomSource& rng) {
    Point core{1100 + 40 * (rng.Float64() - 0.5), 0};
    core.Y = 565 + 30 * (rng.Float64() - 0.5);
    double phase = rng.Float64();
    std::vector<EnemyPath> routes(3);
    for (int i = 0; i < 3; ++i) {
        SpiralArm arm;
        arm.Radius = 380 + 40 * rng.Float64() - 20 * i;
        // k is drawn between radius and sweep although only N needs it; moving it past the sweep
        // would change the random values both receive.
        int64_t k = rng.Intn(2);
        arm.Sweep = (1.5 + 0.3 * i + 0.3 * rng.Float64()) * pi;
        arm.N = 5 + i + k;
        // The common phase turns the three arms together and keeps them a third of a turn apart.
        // At phase 0.25, arm 1 starts at 120 + 90 = 210 degrees.
        arm.A0 = 2 * pi * i / 3 + 2 * pi * phase;
        arm.Shrink = 0.88;
        arm.Squash = 0.65;
        arm.Cap = 1.5;
        arm.Jitter = Point{25, 18};
        appendSpiralArm(rng, routes[size_t(i)], arm, core);
    }
    return oneCore(std::move(routes), core);
}

LevelDef genConstellation(RandomSource& rng) {
    auto u = draws<4>(rng);
    Point core{1100 + 100 * (u[1] - 0.5), 565 + 60 * (u[2] - 0.5)};
    double p = 350 + 40 * u[3];
    double f = 2 * pi * u[4];
    Point star[5];
    for (int j = 0; j < 5; ++j) {
        double a = f + 2 * pi * j / 5;
        star[j] = Point{clampX(1100 + p * pmath::Cos(a)), clampY(565 + p * pmath::Sin(a) * 0.6)};
    }
    std::vector<EnemyPath> routes;
    for (int i = 0; i < 3; ++i) {
        // Stepping by two follows the long chords of the star: 0 to 2, 1 to 3, 2 to 4. A fourth
        // route would read star[5], past the end of the array.
        Point a = star[i], b = star[i + 2];
        EnemyPath first = randomCurvedPath(rng, 3, a.X, a.Y, b.X, b.Y, 0.4);
        EnemyPath second = randomCurvedPath(rng, 2, b.X, b.Y, core.X, core.Y, 0.35);
        routes.push_back(joinRoutes(std::move(first), second));
    }
    return oneCore(std::move(routes), core);
}

LevelDef genWhirlpool(RandomSource& rng) {
    auto u = draws<4>(rng);
    Point core{1100 + 30 * (u[1] - 0.5), 565 + 20 * (u[2] - 0.5)};
    std::vector<EnemyPath> routes(2);
    for (int i = 0; i < 2; ++i) {
        SpiralArm arm;
        arm.N = 7 + rng.Intn(2);
        arm.Sweep = (2 + 0.5 * rng.Float64()) * pi;
        arm.A0 = pi * i;
        // u[3] and u[4] come from outside the loop, so both arms share radius and squash; N and
        // the sweep are drawn per arm.
        arm.Radius = 380 + 40 * u[3];
        arm.Shrink = 0.88;
        arm.Squash = 0.6 + 0.1 * u[4];
        arm.Cap = 1.6;
        arm.Jitter = Point{20, 15};
        appendSpiralArm(rng, routes[size_t(i)], arm, core);
    }
    return oneCore(std::move(routes), core);
}

LevelDef genFracture(RandomSource& rng) {
    auto u = draws<10>(rng);
    Point s{400, 565 + 60 * (u[1] - 0.5)};
    Point f{800 + 60 * u[2], s.Y + 80 * (u[3] - 0.5)};
    Point b{1175 + 60 * u[4], 379 + 40 * u[5]};
    std::vector<Point> cores = {{1770 - 60 * u[6], 200 + 60 * u[7]}, {1770 - 60 * u[8], 565},
                                {1770 - 60 * u[9], 930 - 60 * u[10]}};
    // rng is captured by reference and passed on at each call, so the leg from s to f is generated
    // anew for each route. The routes share the fork points, not necessarily the curves between
    // them.
    auto piece = [&](int64_t n, Point from, Point to, double bend) {
        return randomCurvedPath(rng, n, from.X, from.Y, to.X, to.Y, bend);
    };
    std::vector<EnemyPath> routes;
    for (int i = 0; i < 2; ++i) {
        EnemyPath r = piece(2, s, f, 0.35);
        r = joinRoutes(std::move(r), piece(2, f, b, 0.4));
        routes.push_back(joinRoutes(std::move(r), piece(2, b, cores[size_t(i)], 0.4)));
    }
    EnemyPath r3 = piece(2, s, f, 0.35);
    routes.push_back(joinRoutes(std::move(r3), piece(3, f, cores[2], 0.45)));
    return manyCores(std::move(routes), cores);
}

LevelDef genOrbitDecay(RandomSource& rng) {
    Point core{1100 + 30 * (rng.Float64() - 0.5), 0};
    core.Y = 565 + 20 * (rng.Float64() - 0.5);
    std::vector<EnemyPath> routes(2);
    for (int i = 0; i < 2; ++i) {
        SpiralArm arm;
        // The step of 80 exceeds the random 30, so the arms start in separate bands, 350 to 380
        // and 430 to 460.
        arm.Radius = 350 + 80 * i + 30 * rng.Float64();
        arm.N = 8 + rng.Intn(3);
        arm.Sweep = (1.8 + 0.4 * rng.Float64()) * pi;
        arm.A0 = 2 * pi * rng.Float64();
        arm.Squash = 0.55 + 0.15 * rng.Float64();
        arm.Turn = i == 0 ? 1 : -1;
        arm.Shrink = 0.85;
        arm.Cap = 1.5;
        arm.Jitter = Point{20, 15};
        appendSpiralArm(rng, routes[size_t(i)], arm, core);
    }
    return oneCore(std::move(routes), core);
}

// Joins an entry point, a full outer turn, a full inner turn and the core into one route. A bend
// needs its target first: the entry aims at the first outer point, and the outer arc's end can be
// re-aimed only once the inner arc exists.
LevelDef genNestedLoops(RandomSource& rng) {
    double y0 = 565 + 80 * (rng.Float64() - 0.5);
    double outer = 370 + 30 * rng.Float64();
    int64_t n1 = 6 + rng.Intn(2);
    EnemyPath o = bezierArc(&rng, n1, 1100, 565, outer, pi, 3 * pi);
    EnemyPath r;
    Point first = Point{o.Points.front().X, o.Points.front().Y};
    r.Points.push_back(curvedPoint(400, y0, perpOffset(rng, 400, y0, first.X, first.Y, 60)));
    double inner = 150 + 40 * rng.Float64();
    int64_t n2 = 4 + rng.Intn(2);
    EnemyPath in = bezierArc(&rng, n2, 1100, 565, inner, pi, 3 * pi);
    bendLastToward(rng, o, {in.Points.front().X, in.Points.front().Y}, 60);
    Point core{1100 + 20 * (rng.Float64() - 0.5), 0};
    core.Y = 565 + 15 * (rng.Float64() - 0.5);
    bendLastToward(rng, in, core, 40);
    // insert copies the points, so both bendLastToward calls must come first; bending o or in
    // after this would not reach r.
    r.Points.insert(r.Points.end(), o.Points.begin(), o.Points.end());
    r.Points.insert(r.Points.end(), in.Points.begin(), in.Points.end());
    r.Points.push_back(plainPoint(core.X, core.Y));
    return oneCore({r}, core);
}

LevelDef genBraided(RandomSource& rng) {
    int64_t n = 4 + rng.Intn(2);
    Point core{1770 - 60 * rng.Float64(), 565};
    double h = 0.5 * (120 + 60 * rng.Float64());
    // 350 + 50 is the left start of 400, so j = n would land on core.X. For core.X = 1740 and n =
    // 4 the points stand at 400, 735, 1070 and 1405.
    auto xAt = [&](int64_t j) { return 400 + (double(j) / double(n)) * (core.X - 350 - 50); };
    std::vector<EnemyPath> routes(2);
    for (int64_t i = 0; i < 2; ++i) {
        EnemyPath& r = routes[size_t(i)];
        for (int64_t j = 0; j < n; ++j) {
            double x = xAt(j);
            double ua = rng.Float64();
            // The parity of i + j picks the side, so at the same j the two routes lie on opposite
            // sides of y = 565 and trade places at the next j. The draw only pulls a point inward.
            double y = (i + j) % 2 == 1 ? 565 + h - 20 * ua : 565 - h + 20 * ua;
            if (j < n - 1) {
                double ub = rng.Float64();
                // The next point's own shift is not drawn yet, so the bend aims at the unshifted
                // side.
                double y2 = (i + j + 1) % 2 == 1 ? 565 + h : 565 - h;
                r.Points.push_back(curvedPoint(clampX(x), clampY(y), perpOffset(rng, x, y, xAt(j + 1), y2, 60 + 40 * ub)));
            } else {
                r.Points.push_back(plainPoint(clampX(x), clampY(y)));
            }
        }
        r.Points.push_back(plainPoint(core.X, core.Y));
    }
    return oneCore(std::move(routes), core);
}

LevelDef genStarburst(RandomSource& rng) {
    auto u = draws<6>(rng);
    Point core{1100 + 60 * (u[1] - 0.5), 565 + 40 * (u[2] - 0.5)};
    std::vector<Point> starts = {{400, 180 + 60 * u[3]}, {1800, 180 + 60 * u[4]}, {400 + 1400 * u[5], 980 - 30 * u[6]}};
    return oneCore(raysToCore(rng, starts, core, 5, 3, [](RandomSource&, int i) { return 0.6 + 0.05 * i; }), core);
}

LevelDef genGrandConcourse(RandomSource& rng) {
    auto u = draws<6>(rng);
    Point core{1100 + 70 * (u[1] - 0.5), 565 + 45 * (u[2] - 0.5)};
    Point starts[4] = {{395, 190 + 160 * u[3]}, {395, 940 - 160 * u[4]}, {1805, 210 + 180 * u[5]}, {1805, 920 - 180 * u[6]}};
    std::vector<EnemyPath> routes;
    for (int i = 0; i < 4; ++i) {
        auto w = draws<6>(rng);  // the first and the third are drawn and not used
        // Routes 0 and 1 start on the left and even routes at the smaller y; the first waypoint
        // stays in that same quarter, and the second lies near the middle.
        double x1 = i < 2 ? 920 - 120 * w[2] : 1280 + 120 * w[2];
        double y1 = i % 2 == 0 ? 310 + 150 * w[4] : 820 - 150 * w[4];
        double x2 = 1100 + 160 * (w[5] - 0.5);
        double y2 = 565 + 260 * (w[6] - 0.5);
        std::vector<Point> way = {starts[i], {clampX(x1), clampY(y1)}, {clampX(x2), clampY(y2)}, core};
        routes.push_back(throughWaypoints(rng, way, [](RandomSource& g, Point, Point) { return 95 + 90 * g.Float64(); }));
    }
    return oneCore(std::move(routes), core);
}

LevelDef genOverflowGrid(RandomSource& rng) {
    auto u = draws<5>(rng);
    Point core{1700 - 90 * u[1], 565 + 80 * (u[2] - 0.5)};
    double y0[3] = {180 + 80 * u[3], 565 + 90 * (u[4] - 0.5), 950 - 80 * u[5]};
    std::vector<EnemyPath> routes;
    for (int i = 0; i < 3; ++i) {
        auto w = draws<5>(rng);
        Point w1{740 + 70 * w[1], clampY(y0[i] + 0.35 * (190 * (i - 1)))};
        // The lane order flips here: base y is 885, 765 and 645, although lane 0 started at the
        // smallest y. w3 restores it with 245, 390 and 535, so the lanes cross on the way in and
        // again on the way out.
        Point w2{1100 + 90 * (w[2] - 0.5), clampY(885 - 120 * i + 80 * w[3])};
        Point w3{1430 + 80 * (w[4] - 0.5), clampY(245 + 145 * i + 70 * w[5])};
        std::vector<Point> way = {{405, y0[i]}, w1, w2, w3, core};
        routes.push_back(throughWaypoints(rng, way, [](RandomSource& g, Point, Point) { return 85 + 95 * g.Float64(); }));
    }
    return oneCore(std::move(routes), core);
}

// The table is built on the first call and kept. The first number in a row matches the routes or
// starts its generator lays out, such as 4 for genGrandConcourse, so change them together.
const std::vector<LevelTemplate>& act2Rows() {
    static const std::vector<LevelTemplate> rows = {
        {"triple_cross", 3, 2, {}, genTripleCross},       {"labyrinth", 1, 2, {}, genLabyrinth},
        {"hurricane", 3, 2, {}, genHurricane},            {"constellation", 3, 2, {}, genConstellation},
        {"whirlpool", 2, 2, {}, genWhirlpool},            {"fracture", 3, 2, {}, genFracture},
        {"orbit_decay", 2, 2, {}, genOrbitDecay},         {"nested_loops", 1, 2, {}, genNestedLoops},
        {"braided", 2, 2, {}, genBraided},                {"starburst", 3, 2, {}, genStarburst},
        {"grand_concourse", 4, 2, {}, genGrandConcourse}, {"overflow_grid", 3, 2, {}, genOverflowGrid},
    };
    return rows;
}

}  // namespace

// The span views the static table without copying or owning it.
std::span<const LevelTemplate> Act2Templates() { return act2Rows(); }

}  // namespace hw::rogue::encounter
