/*
 * Generates the boss arenas, one layout per archetype. Each generator places a core, leads one or
 * more routes to it and wraps both into a level with a single core. A static table ties archetypes
 * to generators, and callers reach it as a span or by lookup. Positions, counts and bends come
 * from the random source, so changing the order or number of draws changes the arena a given seed
 * produces.
 */
#include <algorithm>
#include <numbers>
#include <utility>

#include "internal/rogue/encounter/geometry.hpp"
#include "internal/rogue/encounter/templates.hpp"
#include "internal/rogue/encounter/templates_detail.hpp"

namespace hw::rogue::encounter {
namespace {

using data::EnemyPath;
using data::LevelDef;
using data::RandomSource;
constexpr double pi = std::numbers::pi;

LevelDef genBossOvertureAssault(RandomSource& rng) {
    // The five draws are read as u[1] to u[5]. For draws between 0 and 1 the core lies within 40
    // of x 1100 and 30 of y 565, with starts to the left, above and to the right.
    auto u = draws<5>(rng);
    Point core{1100 + 80 * (u[1] - 0.5), 565 + 60 * (u[2] - 0.5)};
    std::vector<Point> starts = {{400, 565 + 200 * (u[3] - 0.5)}, {1100 + 200 * (u[4] - 0.5), 150},
                                 {1800, 565 + 200 * (u[5] - 0.5)}};
    return oneCore(raysToCore(rng, starts, core, 3, 2, [](RandomSource& g, int) { return 0.2 + 0.1 * g.Float64(); }), core);
}

LevelDef genBossAdagioLabyrinth(RandomSource& rng) {
    Point core{1100 + 20 * (rng.Float64() - 0.5), 0};
    core.Y = 565 + 15 * (rng.Float64() - 0.5);
    SpiralArm arm;
    arm.Radius = 400 + 30 * rng.Float64();
    // Between three and a half and four full turns.
    arm.Sweep = 2 * pi * (3.5 + 0.5 * rng.Float64());
    arm.N = 16 + rng.Intn(4);
    arm.A0 = 2 * pi * rng.Float64();
    arm.Shrink = 0.93;
    arm.Squash = 0.6;
    arm.Cap = 1.8;
    arm.Jitter = Point{15, 10};
    EnemyPath r;
    appendSpiralArm(rng, r, arm, core);
    return oneCore({r}, core);
}

LevelDef genBossStaccatoJagged(RandomSource& rng) {
    Point core{1770 - 60 * rng.Float64(), 0};
    core.Y = 565 + 40 * (rng.Float64() - 0.5);
    std::vector<EnemyPath> routes(2);
    for (int i = 0; i < 2; ++i) {
        int64_t m = 8 + rng.Intn(3);
        // The two routes start at y 465 and 665, 100 either side of the middle line at 565.
        double sy = 465 + 200 * i;
        Point prev{400, sy};
        EnemyPath& r = routes[size_t(i)];
        for (int64_t p = 0; p < m; ++p) {
            double t = double(p + 1) / double(m);
            // Point on the straight line from start to core. With m = 8 and p = 3, t is 0.5, so a
            // core at x 1740 gives x 1070.
            Point base{400 + t * (core.X - 400), sy + t * (core.Y - sy)};
            double ua = rng.Float64();
            double ub = rng.Float64();
            // The last step lands exactly on the core, without jitter. ua and ub are drawn for it
            // all the same, so each step takes the same draws here.
            Point next = p == m - 1 ? core : Point{clampX(base.X + 200 * (ua - 0.5)), clampY(base.Y + 100 * (ub - 0.5))};
            double uc = rng.Float64();
            // Each pass stores the start of its segment, bent towards next; the core itself is
            // added after the loop, giving m + 1 points.
            r.Points.push_back(curvedPoint(prev.X, prev.Y, perpOffset(rng, prev.X, prev.Y, next.X, next.Y, 30 + 20 * uc)));
            prev = next;
        }
        r.Points.push_back(plainPoint(core.X, core.Y));
    }
    return oneCore(std::move(routes), core);
}

LevelDef genBossCrescendoExpansion(RandomSource& rng) {
    Point core{1750 - 60 * rng.Float64(), 0};
    core.Y = 565 + 40 * (rng.Float64() - 0.5);
    std::vector<EnemyPath> routes(2);
    for (int i = 0; i < 2; ++i) {
        double sx = 410 + 40 * rng.Float64();
        // The routes start around y 445 and 685, each shifted by up to 20.
        double sy = 240 * i - 120 + 565 + 40 * (rng.Float64() - 0.5);
        int64_t n = 7 + rng.Intn(3);
        auto at = [&](int64_t j) {
            double t = double(j) / double(n);
            return Point{sx + (core.X - sx) * t, sy + (core.Y - sy) * t};
        };
        EnemyPath& r = routes[size_t(i)];
        for (int64_t j = 0; j < n; ++j) {
            Point p = at(j), q = at(j + 1);
            // The bend widens by 40 per segment but stays within 80% of its length. For segments
            // of length 160 the first three scales are 50, 90 and 128.
            double scale = std::min(50 + 40 * double(j), 0.8 * distance(p, q));
            r.Points.push_back(curvedPoint(clampX(p.X), clampY(p.Y), perpOffset(rng, p.X, p.Y, q.X, q.Y, scale)));
        }
        r.Points.push_back(plainPoint(core.X, core.Y));
    }
    return oneCore(std::move(routes), core);
}

LevelDef genBossCacophonyChaos(RandomSource& rng) {
    auto u = draws<5>(rng);
    Point core{1100 + 200 * (u[1] - 0.5), 565 + 120 * (u[2] - 0.5)};
    std::vector<Point> starts = {{400, 150 + 150 * u[3]}, {1800, 980 - 150 * u[4]}, {400 + 1400 * u[5], 150}};
    // The callback gives 1.5 to 4, against 0.2 to 0.3 in the OVERTURE arena.
    return oneCore(raysToCore(rng, starts, core, 5, 8, [](RandomSource& g, int) { return 1.5 + 2.5 * g.Float64(); }), core);
}

const std::vector<std::pair<ArchetypeID, LevelTemplate>>& arenaRows() {
    // Built on the first call and kept until the program ends, so spans and pointers into it stay
    // valid. The number after each name matches the starts or routes its generator uses.
    static const std::vector<std::pair<ArchetypeID, LevelTemplate>> rows = {
        {ArchetypeID::OVERTURE, {"boss_overture_assault", 3, 0, {}, genBossOvertureAssault}},
        {ArchetypeID::ADAGIO, {"boss_adagio_labyrinth", 1, 0, {}, genBossAdagioLabyrinth}},
        {ArchetypeID::CRESCENDO, {"boss_crescendo_expansion", 2, 0, {}, genBossCrescendoExpansion}},
        {ArchetypeID::STACCATO, {"boss_staccato_jagged", 2, 0, {}, genBossStaccatoJagged}},
        {ArchetypeID::CACOPHONY, {"boss_cacophony_chaos", 3, 0, {}, genBossCacophonyChaos}},
    };
    return rows;
}

}  // namespace

std::span<const std::pair<ArchetypeID, LevelTemplate>> BossArenaTemplates() { return arenaRows(); }

const LevelTemplate* FindBossArena(ArchetypeID a) {
    // Binding by reference matters: the returned address must be that of the table row, not of a
    // loop copy.
    for (const auto& [id, t] : arenaRows())
        if (id == a) return &t;
    return nullptr;
}

}  // namespace hw::rogue::encounter
