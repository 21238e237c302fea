#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "internal/data/enemies.hpp"
#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/render/layers.hpp"
#include "internal/scenes/gameplay/enemies/enemy.hpp"
#include "internal/scenes/gameplay/parts/presentation.hpp"
#include "internal/scenes/gameplay/towers/open_maze_test.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay::render {
namespace {

TEST(Backdrop, DepthWashesAndPhotosensitiveAlpha) {
    auto d = battlefieldDepthWashes(false, 300, 70, 1600, 990);
    EXPECT_DOUBLE_EQ(d.first.X, 300 + 0.48 * 1600);
    EXPECT_DOUBLE_EQ(d.second.RadiusY, 0.38 * 990);
    EXPECT_EQ(d.first.Color, (RGBA{5, 30, 48, 104}));
    d = battlefieldDepthWashes(true, 300, 70, 1600, 990);
    EXPECT_EQ(d.first.Color.A, 74);
    EXPECT_EQ(d.second.Color.A, 37);
}

// A channel computed past either end stays at that end.
TEST(Paint, ByteOfTruncatesAndClamps) {
    const struct {
        double v;
        int want;
    } cases[] = {{0, 0},     {99.9, 99}, {254.99, 254}, {255, 255},   {256, 255},
                 {511.5, 255}, {-0.5, 0}, {-1, 0},       {std::nan(""), 0}, {std::numeric_limits<double>::infinity(), 255}};
    for (auto c : cases) EXPECT_EQ(int(byteOf(c.v)), c.want) << c.v;
}

// Halves go away from zero, and every value rounds as the library rounds it,
// next to the halves and past the exact whole numbers too.
TEST(Paint, RoundHalfAwayIsTheLibrarysRounding) {
    const double big = 0x1p52;
    const double values[] = {0,     -0.0,  0.5,    -0.5,  1.5,       -1.5,        2.5,          -2.5,
                             0.49999999999999994, -0.49999999999999994, 1 - 0x1p-53, 11.999999, 12,
                             5e-324, big - 0.5,   -(big - 0.5), big,    big + 1,   -(big + 3), 1e17 + 8};
    for (double v : values) EXPECT_EQ(roundHalfAway(v), static_cast<int64_t>(std::round(v))) << v;
    EXPECT_EQ(roundHalfAway(2.5), 3);
    EXPECT_EQ(roundHalfAway(-2.5), -3);
    EXPECT_EQ(roundHalfAway(0.49999999999999994), 0);
}

TEST(Backdrop, GridLinesOnDesktop) {
    std::array<double, 64> xs{}, ys{};
    int nx = 0, ny = 0;
    gridLines(1920, 1080, 0, xs, ys, nx, ny);
    EXPECT_EQ(nx, 25);
    EXPECT_EQ(ny, 15);
    gridLines(1920, 1080, 130, xs, ys, nx, ny);  // offset 50 after the wrap at 80
    EXPECT_EQ(ny, 16);
    EXPECT_EQ(ys[0], -50);
    EXPECT_EQ(xs[1], 80);  // the offset does not move the vertical lines
}

TEST(Routes, StylesColoursAndLayers) {
    EXPECT_FALSE(battlefieldReadabilityStyleForPreset(1).enemyGlow);
    EXPECT_EQ(battlefieldReadabilityStyleForPreset(2).haloAlpha, 68);
    EXPECT_EQ(battlefieldReadabilityStyleForPreset(7).laneAlpha, 218);
    EXPECT_EQ(routeColor(7), (RGBA{255, 0, 200, 255}));
    const auto layers = routeRibbonLayers({0, 200, 255, 255}, battlefieldReadabilityStyleForPreset(0));
    EXPECT_EQ(layers[0].color, (RGBA{0, 100, 127, 50}));
    EXPECT_EQ(layers[2].color, (RGBA{9, 28, 44, 248}));
    EXPECT_EQ(layers[4].width, 38);
    EXPECT_EQ(layers[6].color, (RGBA{10, 27, 41, 246}));
}

TEST(Routes, DistanceTablesAngles) {
    std::vector<double> table;
    table.reserve(8);
    const double* storage = table.data();
    const std::vector<geom::Vec2> one{{5, 5}};
    buildRouteDistanceTable(table, one);
    EXPECT_EQ(table, std::vector<double>{0});
    const std::vector<geom::Vec2> route{{0, 0}, {3, 4}, {3, 4}, {3, 14}};
    buildRouteDistanceTable(table, route);
    EXPECT_EQ(table, (std::vector<double>{0, 5, 5, 15}));
    EXPECT_EQ(table.data(), storage);  // reused
    EXPECT_EQ(routeLength(route), 15);
    EXPECT_DOUBLE_EQ(routeStartAngle(route), std::atan2(4, 3));
    EXPECT_DOUBLE_EQ(routeEndAngle(route), pi / 2);
    EXPECT_EQ(routeEndAngle(one), 0);
}

TEST(Routes, CorePadsOncePerEnd) {
    World w;
    w.paths = {{{0, 0}, {100, 100}}, {{0, 50}, {108, 108}}, {{0, 90}, {200, 100}}};
    EXPECT_FALSE(routeCoreAppearedEarlier(w, 0));
    EXPECT_TRUE(routeCoreAppearedEarlier(w, 1));  // 8 by 8 from the first route's end
    EXPECT_FALSE(routeCoreAppearedEarlier(w, 2));
    const uint64_t before = routeFingerprintOf(w);
    w.paths[2][1].X = 201;
    EXPECT_NE(routeFingerprintOf(w), before);
}

TEST(Placement, VisualByCode) {
    const RGBA c{10, 20, 30, 255}, g{40, 50, 60, 255};
    auto v = placementPreviewVisualState(0, c, g);
    EXPECT_EQ(v.ghost, (RGBA{10, 20, 30, 100}));
    EXPECT_FALSE(v.blocked);
    v = placementPreviewVisualState(1, c, g);
    EXPECT_TRUE(v.selectOnly);
    EXPECT_EQ(v.ghost.A, 0);
    v = placementPreviewVisualState(9, c, g);
    EXPECT_EQ(v.marker, (RGBA{255, 255, 0, 220}));
    v = placementPreviewVisualState(4, c, g);
    EXPECT_EQ(v.rangeFill, (RGBA{255, 50, 50, 12}));
    EXPECT_TRUE(v.blocked);
    EXPECT_EQ(placementBlockerLabel(9), "INSUFFICIENT CREDITS");
    EXPECT_EQ(placementBlockerLabel(0), "");
}

TEST(Placement, CornerBrackets) {
    const auto s = cornerBracketSegments(100, 100, 10, 30);  // the arm is held to the half size
    EXPECT_EQ(s[0].x1, 90);
    EXPECT_EQ(s[0].x2, 100);
    EXPECT_EQ(s[1].y2, 100);
    EXPECT_EQ(s[7].x1, 110);
    EXPECT_EQ(s[7].y2, 100);
}

TEST(Placement, Codes) {
    data::TowerDef def, other;
    def.Size = other.Size = 20;
    World w;
    w.worldScale = 1;
    w.currency = 100;
    w.paths = {{{300, 200}, {1900, 200}}};
    Tower t;
    t.Def = &other;
    t.Pos = {800, 600};
    w.towers = {&t};
    const gameArea a{300, 70, 1600, 990};
    struct tc {
        const char* name;
        double x, y;
        int64_t cost, want;
    };
    const tc cases[] = {
        {"on the tower selects it", 805, 600, 0, 1},
        {"outside the area", 299, 600, 0, 2},
        {"on the route", 600, 240, 0, 3},
        {"just inside the tower gap", 839.9, 600, 0, 4},
        {"exactly at the tower gap", 840, 600, 0, 0},
        {"on the area edge, too poor", 300, 600, 101, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(placementPreviewInfo(w, a, &def, c.cost, c.x, c.y).code, c.want);
    }
    EXPECT_EQ(placementPreviewInfo(w, a, nullptr, 0, 600, 600).code, 10);
    EXPECT_EQ(placementPreviewInfo(w, a, &def, 0, 839, 600).tower, &t);
    // While something is being aimed, or in two-seat play over the other seat's
    // tower, a click there would not select it: the tower only crowds the spot.
    EXPECT_EQ(placementPreviewInfo(w, a, &def, 0, 805, 600, 0, {true, false}).code, 4);
    t.OwnerID = 1;
    EXPECT_EQ(placementPreviewInfo(w, a, &def, 0, 805, 600, 0, {false, true}).code, 4);
    EXPECT_EQ(placementPreviewInfo(w, a, &def, 0, 805, 600, 1, {false, true}).code, 1);
}

// The preview asks the seat's own check: a versus seat at its tower cap, and
// a seat beyond the two, see the point blocked where the other seat may build.
TEST(Placement, VersusSeatAtItsCapIsBlocked) {
    data::TowerDef def;
    def.Size = 20;
    World w;
    w.worldScale = 1;
    w.currency = 100;
    w.gameMode = ModeVersus;
    w.rules.versusTowersPerSeat = 1;
    Tower t;
    t.Def = &def;
    t.Pos = {800, 600};
    t.OwnerID = 0;
    w.towers = {&t};
    const gameArea a{300, 70, 1600, 990};
    EXPECT_EQ(placementPreviewInfo(w, a, &def, 0, 1200, 600, 0).code, 10);
    EXPECT_EQ(placementPreviewInfo(w, a, &def, 0, 1200, 600, 1).code, 0);
    EXPECT_EQ(placementPreviewInfo(w, a, &def, 101, 1200, 600, 1).code, 9);
    EXPECT_EQ(placementPreviewInfo(w, a, &def, 0, 1200, 600, 2).code, 10);
    w.gameMode = ModeCampaign;
    EXPECT_EQ(placementPreviewInfo(w, a, &def, 0, 1200, 600, 0).code, 0);
}

// In the maze the cell decides: a taken cell reads "ROUTE MUST STAY OPEN",
// and the routes' clearance of the open field does not apply.
TEST(Placement, MazeCellsDecide) {
    data::TowerDef def;
    def.Size = 20;
    World w;
    w.worldScale = 1;
    w.currency = 100;
    w.gameMode = ModeMaze;
    w.enemySide.maze.grid = openMaze();  // cells of 100 from (400, 100)
    w.paths = {{{400, 650}, {1400, 650}}};
    const gameArea a{300, 70, 1600, 990};
    EXPECT_EQ(placementPreviewInfo(w, a, &def, 0, 650, 650).code, 0) << "a free cell on a route is no route block";
    w.enemySide.maze.grid->SetCell(2, 5, maze::CellBlocked);
    EXPECT_EQ(placementPreviewInfo(w, a, &def, 0, 650, 650).code, 5);
    EXPECT_EQ(placementBlockerLabel(5), "ROUTE MUST STAY OPEN");
    EXPECT_EQ(placementPreviewInfo(w, a, &def, 101, 750, 650).code, 9);
    // A tower in that cell is selected only with the pointer on it, not
    // from anywhere in the cell the placement snaps to.
    Tower t;
    t.Def = &def;
    t.Pos = {650, 650};
    w.towers = {&t};
    EXPECT_EQ(placementPreviewInfo(w, a, &def, 0, 650, 650, 0, {}, geom::Vec2{690, 690}).code, 5);
    EXPECT_EQ(placementPreviewInfo(w, a, &def, 0, 650, 650, 0, {}, geom::Vec2{660, 655}).code, 1);
    // The maze's own check decides, not the open field's area.
    EXPECT_EQ(placementPreviewInfo(w, gameArea{300, 70, 200, 200}, &def, 0, 750, 650).code, 0);
    w.enemySide.maze.grid = nullptr;
}

TEST(Placement, CoopZonesAndHeroesArePerSeat) {
    // Seat 0 builds left of x 1000, seat 1 right of it.
    struct halves final : towerCoopLinks {
        void ApplyLinks(World&) override {}
        bool InsideBuildZone(uint8_t seat, double x, double) const override { return seat == 0 ? x <= 1000 : x > 1000; }
    } zones;
    data::TowerDef def, hero;
    def.Size = hero.Size = 20;
    hero.IsHero = true;
    World w;
    w.worldScale = 1;
    w.currency = 100;
    w.gameMode = ModeCoop;
    w.towerSide.coopLinks = &zones;
    Tower placed;
    w.coopHeroTowers[1] = &placed;
    const gameArea a{300, 70, 1600, 990};
    EXPECT_EQ(placementPreviewInfo(w, a, &def, 0, 900, 600, 0).code, 0);
    EXPECT_EQ(placementPreviewInfo(w, a, &def, 0, 900, 600, 1).code, 10);
    EXPECT_EQ(placementBlockerLabel(10), "POSITION BLOCKED");
    EXPECT_EQ(placementPreviewInfo(w, a, &def, 0, 1100, 600, 1).code, 0);
    EXPECT_EQ(placementPreviewInfo(w, a, &def, 101, 1100, 600, 1).code, 9);
    // Only seat 1's hero stands: seat 0 may still deploy its own.
    EXPECT_EQ(placementPreviewInfo(w, a, &hero, 0, 900, 600, 0).code, 0);
    EXPECT_EQ(placementPreviewInfo(w, a, &hero, 0, 1100, 600, 1).code, 6);
}

TEST(Towers, TempoBeatAndHover) {
    EXPECT_EQ(tempoBeatColor({200, 100, 50, 255}, 1), (RGBA{255, 180, 130, 255}));
    data::TowerDef def;
    def.Size = 10;
    Tower a, b;
    a.Def = b.Def = &def;
    a.Pos = {0, 0}, b.Pos = {5, 0};
    World w;
    w.towers = {nullptr, &a, &b};
    EXPECT_EQ(hoveredTowerAt(w, 4, 0), &a);  // first in list order
    EXPECT_EQ(hoveredTowerAt(w, -10, 0), nullptr);  // strictly inside the body
}

TEST(Enemies, BodyColourAndAlpha) {
    data::EnemyDef d;
    d.Color = {220, 240, 30, 255};
    d.GlowColor = {100, 100, 100, 200};
    d.PhaseInterval = 2;
    Enemy e;
    e.Def = &d;
    e.VulnerabilityTimer = 1;
    e.PhaseTimer = 5;
    EXPECT_EQ(enemyBodyLook(e, 0).body, (RGBA{255, 255, 0, 255}));
    e.VulnerabilityTimer = 0;
    e.Phased = true;
    EXPECT_EQ(enemyBodyLook(e, 0).body.A, 40);
    e.Blinking = true;  // overrides the phase alpha
    EXPECT_EQ(enemyBodyLook(e, 0).body.A, 30);
    EXPECT_EQ(enemyBodyLook(e, 0).glow.A, 30);
    e.Phased = e.Blinking = false;
    e.GravitySlowed = true, e.SlowTimer = 1;
    EXPECT_EQ(enemyBodyLook(e, 0).glow, (RGBA{65, 65, 65, 200}));
}

TEST(Enemies, BossBodyRadius) {
    data::EnemyDef d;
    d.IsBoss = true, d.ID = "boss_nexusprime", d.Size = 150;
    Enemy e;
    e.Def = &d;
    EXPECT_EQ(enemyBodyReadabilityRadius(&e), 150);
    d.Size = 40;
    EXPECT_EQ(enemyBodyReadabilityRadius(&e), 70);
    d.Boss3DShaderID = "boss_omegacore";  // the shader key wins over the identifier
    EXPECT_EQ(enemyBodyReadabilityRadius(&e), 145);
    d.IsBoss = false;
    EXPECT_EQ(enemyBodyReadabilityRadius(&e), 40);
    EXPECT_EQ(enemyBodyReadabilityRadius(nullptr), 0);
}

TEST(HealthBars, ColourAndGuardedFraction) {
    EXPECT_EQ(healthBarColor(0.3), (RGBA{255, 200, 0, 255}));
    EXPECT_EQ(healthBarColor(0.29), (RGBA{255, 50, 50, 255}));
    EXPECT_EQ(healthBarColor(0.6), (RGBA{0, 255, 100, 255}));
    EXPECT_EQ(healthBarColor(0.59), (RGBA{255, 200, 0, 255}));
    EXPECT_EQ(healthBarColor(std::nan("")), (RGBA{0, 255, 100, 255}));  // below neither bound
    EXPECT_EQ(guardedFraction(5, 0), 0);
    EXPECT_EQ(guardedFraction(std::nan(""), 10), 0);
    EXPECT_EQ(guardedFraction(5, std::nan("")), 0);
    EXPECT_EQ(guardedFraction(20, 10), 1);
}

TEST(DamageNumbers, TextAndSize) {
    struct tc {
        bool armor;
        double amount;
        std::string want;
    };
    const tc cases[] = {
        {false, 999.5, "1000"}, {false, 1000, "1.0K"}, {false, 1250, "1.2K"}, {false, 12345, "12.3K"},
        {false, 2.5, "2"},      {true, 5, "\xE2\x9B\xA8" "5"},               {false, std::nan(""), "?"},
        {false, std::numeric_limits<double>::infinity(), "INF"},
    };
    std::array<char, 48> buf{};
    for (const auto& c : cases) EXPECT_EQ(appendFormattedDamage(buf, c.armor, c.amount), c.want) << c.amount;
    // Far too long for the record's storage: cut, terminated, never overrun.
    std::array<char, 8> small{};
    small.fill('x');
    EXPECT_EQ(appendFormattedDamage(std::span(small).first(6), true, 1e300).size(), 5u);
    EXPECT_EQ(small[6], 'x');
    const std::pair<double, int64_t> sizes[] = {{24, 10}, {25, 11}, {75, 12}, {125, 13}, {175, 14}, {1e9, 14}};
    for (auto [amount, size] : sizes) EXPECT_EQ(damageNumberTextSize(amount), size) << amount;
}

// The first style that applies, at half opacity (f = 0.85 of its life);
// records within 120 px of the game area are drawn, beyond it they are not.
TEST(DamageNumbers, StylesFadeAndMargin) {
    struct tc {
        const char* name;
        bool text, status, dot, crit, armor;
        RGBA color;
        double thickness;
        int glowAlpha, shadowAlpha;  // -1: none
    };
    const tc cases[] = {
        {"label", true, true, false, true, true, {100, 150, 200, 127}, 2, 75, -1},
        {"status word", false, true, true, true, false, {100, 150, 200, 100}, 1.5, -1, 60},
        {"damage over time", false, false, true, true, true, {100, 150, 200, 100}, 1, -1, -1},
        {"critical", false, false, false, true, true, {100, 150, 200, 100}, 3.5, 90, -1},
        {"armour-reduced", false, false, false, false, true, {114, 139, 170, 127}, 1.5, -1, -1},
        {"plain", false, false, false, false, false, {100, 150, 200, 127}, 1.5, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DamageNumber d;
        d.IsText = c.text, d.IsStatus = c.status, d.IsDoT = c.dot, d.IsCrit = c.crit, d.ArmorReduced = c.armor;
        d.Color = {100, 150, 200, 200};
        d.MaxTime = 1, d.Timer = 0.85;
        EXPECT_NEAR(damageNumberOpacity(d), 0.5, 1e-12);
        const damageNumberStyle st = damageNumberStyleOf(d, 0.5);
        EXPECT_EQ(st.color, c.color);
        EXPECT_EQ(st.thickness, c.thickness);
        EXPECT_EQ(st.hasGlow ? int(st.glow.A) : -1, c.glowAlpha);
        EXPECT_EQ(st.hasShadow ? int(st.shadow.A) : -1, c.shadowAlpha);
        if (st.hasShadow) { EXPECT_EQ(st.shadow, (RGBA{0, 0, 0, 60})); }
    }
    DamageNumber d;
    d.MaxTime = 1, d.Timer = 0.7;
    EXPECT_EQ(damageNumberOpacity(d), 1);

    const gameArea area{300, 70, 1600, 990};
    const std::pair<geom::Vec2, bool> at[] = {
        {{180, 500}, true}, {{179, 500}, false}, {{2020, 500}, true}, {{2021, 500}, false},
        {{900, -50}, true}, {{900, -51}, false}, {{std::nan(""), 500}, false},
    };
    for (auto [pos, shown] : at) {
        d.Pos = pos;
        EXPECT_EQ(damageNumberInView(d, area), shown) << pos.X << ", " << pos.Y;
    }
}

TEST(ScreenShake, ShownOnlyWhenTheSettingsAllow) {
    // Offsets are what the simulation drew; the renderer only decides whether they show.
    scenePresentation p;
    p.shownShake.OffsetX = 3;
    battlefieldRenderer r;
    EXPECT_EQ(r.screenShakeOffset(p).first, 3);
    r.settings.screenShake = false;
    EXPECT_EQ(r.screenShakeOffset(p).first, 0);
    r.settings.screenShake = true, r.settings.photosensitive = true;
    EXPECT_EQ(r.screenShakeOffset(p).first, 0);
}

TEST(LevelEnd, ProgressAndAccessibleFills) {
    EXPECT_DOUBLE_EQ(levelEndProgress(3), 0.5);
    EXPECT_DOUBLE_EQ(levelEndProgress(4), 0);
    EXPECT_DOUBLE_EQ(levelEndProgress(5), 0);
    EXPECT_DOUBLE_EQ(levelEndProgress(1), 1);
    struct tc {
        bool victory;
        double timer;
        RGBA want;
    };
    const tc cases[] = {
        {true, 3.5, {40, 120, 80, 40}},  // the tint faint over the dark fill
        {true, 2.25, {22, 62, 45, 255}},  // halfway from dark to tint
        {true, 1, {40, 120, 80, 255}},
        {false, 1, {90, 30, 40, 255}},
        {true, 9, {40, 120, 80, 0}},  // clamped to 4
    };
    for (const auto& c : cases) {
        std::uint8_t a = 0;
        RGBA got = levelEndAccessibleColor(c.victory, c.timer, a);
        got.A = a;
        EXPECT_EQ(got, c.want) << c.timer;
    }
}

TEST(ScreenShake, TacticalSoftensLightShakesWhenShown) {
    // A shake of 6 for 0.5 s shows as 3.3 for 0.36 s: the offset drawn
    // against the full bound is rescaled to the softened one.
    struct tc {
        const char* name;
        double magnitude, timer;
        int64_t preset;
        double want;  // the shown share of the drawn offset
    };
    const tc cases[] = {
        {"at the start", 6, 0.5, 1, 0.55},
        {"0.1 s in", 6, 0.4, 1, (0.26 / 0.36 * 3.3) / (0.4 / 0.5 * 6)},
        {"past the softened end", 6, 0.1, 1, 0},
        {"a shake of 8 is not softened", 8, 0.3, 1, 1},
        {"other presets show it whole", 6, 0.3, 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vfx::ScreenShake s;
        s.Magnitude = c.magnitude, s.Duration = 0.5, s.Timer = c.timer, s.OffsetX = 2, s.OffsetY = -1;
        const auto [x, y] = shownShakeOffset(s, c.preset);
        EXPECT_NEAR(x, 2 * c.want, 1e-12);
        EXPECT_NEAR(y, -c.want, 1e-12);
    }
}

}  // namespace
}  // namespace hw::gameplay::render

namespace hw::gameplay::render {
namespace {

TEST(RouteLights, TrainGrowsAndLeaves) {
    std::array<routeLight, 36> out{};
    // Length 880: a wave every 2 s, 440 px apart.
    EXPECT_EQ(routeLightTrain(out, 880, 0), 1);  // one wave, its head at the start
    EXPECT_EQ(out[0].head, 0);
    EXPECT_EQ(out[0].weight, 1);
    // At 6.5 s the heads are 110, 550, 990 and 1430: the last has left with its tail, the
    // third keeps its two trailing lights, the first has only its head on the route.
    EXPECT_EQ(routeLightTrain(out, 880, 6.5), 6);
    EXPECT_EQ(out[0].head, 110);
    EXPECT_EQ(out[4].head, 852);
    EXPECT_EQ(out[4].weight, 0.68);
    EXPECT_EQ(routeLightTrain(out, 0, 3), 0);
    EXPECT_EQ(routeLightTrain(out, 880, std::nan("")), 0);
    EXPECT_LE(routeLightTrain(out, 100000, 1e6), 36);
}

TEST(RouteLights, AlphaFalloffAndMiter) {
    EXPECT_EQ(routeLightWaveAlpha(0, 10, 10), 0);
    EXPECT_EQ(routeLightWaveAlpha(200, 10, 10), 200);
    EXPECT_EQ(routeLightWaveAlpha(200, -25, 10), 100);  // halfway down the 70 px tail
    EXPECT_EQ(routeLightWaveAlpha(200, 32, 10), 0);     // the 22 px front has ended
    const std::vector<geom::Vec2> bend{{0, 0}, {100, 0}, {100, 100}};
    const auto m = routeLightJoinOffset(bend, 1, 10, 100, 0);
    EXPECT_NEAR(std::hypot(m.X, m.Y), 10 * std::sqrt(2.0), 1e-9);
    const auto end = routeLightJoinOffset(bend, 2, 10, 0, 100);  // not interior: the left normal
    EXPECT_NEAR(end.X, -10, 1e-12);
    EXPECT_EQ(routeLightJoinOffset(bend, 1, 10, 0, 0).X, 0);
}

TEST(RouteLights, ZiziduAndDepthEncoding) {
    EXPECT_EQ(routeZiziduOcclusionAlpha(190), 255);
    EXPECT_EQ(routeZiziduOcclusionAlpha(0), 0);
    EXPECT_EQ(routeZiziduVariant(42, 1), routeZiziduVariant(42, 1));
    EXPECT_NE(routeZiziduVariant(42, 0), routeZiziduVariant(42, 1));
    EXPECT_EQ(routeDepthRankColor(1), (RGBA{1, 0, 0, 255}));
    EXPECT_EQ(routeDepthRankColor(258), (RGBA{2, 1, 0, 255}));
    EXPECT_EQ(routeDepthRankColor(70000), (RGBA{255, 255, 0, 255}));
}

}  // namespace
}  // namespace hw::gameplay::render

namespace hw::gameplay::render {
namespace {

TEST(FlyingCues, AltitudeStateAndGeometry) {
    struct tc {
        int64_t quality, preset;
        bool photosensitive, lines, wake;
        std::uint8_t shadow;
    };
    const tc cases[] = {
        {0, 0, false, true, true, 162}, {2, 0, false, true, false, 162}, {3, 0, false, false, false, 162},
        {0, 1, false, true, false, 178}, {0, 1, true, true, false, 162},  {0, 2, false, true, true, 148},
    };
    for (const auto& c : cases) {
        const auto v = flyingAltitudeVisualState(c.quality, c.preset, c.photosensitive);
        EXPECT_EQ(v.lines, c.lines) << c.quality << " " << c.preset;
        EXPECT_EQ(v.wake, c.wake) << c.quality << " " << c.preset;
        EXPECT_EQ(v.shadowAlpha, c.shadow) << c.quality << " " << c.preset;
    }
    const auto v = flyingAltitudeVisualState(0, 0, false);
    auto g = flyingAltitudeGeometryFor(100, 100, 0, 10, v);  // 23 is below the least altitude
    EXPECT_NEAR(std::hypot(g.shadow.X - 100, g.shadow.Y - 100), 32, 1e-6);
    g = flyingAltitudeGeometryFor(100, 100, 0, 40, v);  // 92 is above the greatest
    EXPECT_NEAR(std::hypot(g.shadow.X - 100, g.shadow.Y - 100), 72, 1e-6);
    EXPECT_NEAR(g.wakeStart.X, 100 - 0.62 * 30, 1e-9);
}

TEST(SelectedEnemyMarker, SlideAndPreset) {
    auto m = selectedEnemyMarkerVisualState(0, 0, true, 1, 20, 0);
    EXPECT_EQ(m.ringAlpha, 0);
    EXPECT_EQ(m.bracketAlpha, 0);
    EXPECT_EQ(m.radius, 30);  // photosensitive: no breathing
    m = selectedEnemyMarkerVisualState(0, 1, false, 1, 20, 1);
    EXPECT_EQ(m.bracketAlpha, 245);
    EXPECT_EQ(m.ringAlpha, 105);
    EXPECT_EQ(m.bracketArm, 0.32 * 30);
}

}  // namespace
}  // namespace hw::gameplay::render
