/*
 * Checks the render helpers' arithmetic and edge cases on hand-built worlds, comparing results
 * with fixed numbers and drawing nothing. Capacity, layer, visibility and radius tests call pure
 * functions with boundary values. The interpolation and picking tests share a fixture whose two
 * enemies sit in a World: a test sets positions, then takes a snapshot or builds the grid, and
 * only then queries. That order matters, because both steps record the positions as they stand at
 * that moment.
 */
#include <gtest/gtest.h>

#include <limits>

#include "internal/data/enemies.hpp"
#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/render/enemy_reach.hpp"
#include "internal/scenes/gameplay/render/interp.hpp"
#include "internal/scenes/gameplay/render/resources.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/spatial/grid.hpp"

namespace hw::gameplay::render {
namespace {

// Negative counts must give the same capacities as an empty plan. The third row shows that a small
// plan raises only the third and fourth capacities, while the others stay at their minimum.
TEST(RenderCapacity, FromPlan) {
    struct tc {
        int64_t enemies, projectiles, towers;
        renderCapacity want;
    };
    const tc cases[] = {
        {0, 0, 0, {98304, 147456, 1024, 276480, 32768}},
        {-5, -1, -3, {98304, 147456, 1024, 276480, 32768}},
        {100, 200, 10, {98304, 147456, 1364, 341016, 32768}},
        {4000, 2000, 100, {211968, 317952, 7424, 1550592, 64000}},
    };
    for (const auto& c : cases) {
        EncounterCapacityPlan plan;
        plan.Enemies = c.enemies, plan.Projectiles = c.projectiles, plan.Towers = c.towers;
        EXPECT_EQ(renderCapacityForEncounter(plan), c.want) << c.enemies;
    }
}

// In a maze the larger of the spawn and omega counts decides: 3 and 4 give 4, 3 and 0 give 3. The
// five stored paths count only once the mode is campaign.
TEST(RouteLayers, MazeSpawnRoutesAndOmegaFloor) {
    World w;
    w.paths.resize(5);
    w.gameMode = ModeMaze;
    w.enemySide.maze.numSpawnPaths = 3;
    w.capacityPlan.OmegaPaths = 4;
    EXPECT_EQ(routeLayerCount(w), 4);
    w.capacityPlan.OmegaPaths = 0;
    EXPECT_EQ(routeLayerCount(w), 3);
    w.gameMode = ModeCampaign;
    EXPECT_EQ(routeLayerCount(w), 5);
}

// Batches must be built once, so the second ensure call has to return the same circle pointer. The
// grid batch stays null after that call and appears only when ensureGridBatch asks for it.
TEST(RenderResources, CreatedOnceAtFullSize) {
    renderResources r;
    r.ensureGameplayBatches();
    auto* circles = r.circleBatch.get();
    ASSERT_NE(circles, nullptr);
    EXPECT_EQ(circles->vertices.size(), 340000u);
    EXPECT_EQ(circles->indices.size(), 960000u);
    EXPECT_EQ(r.outlineBatch->vertices.size(), 28000u);
    EXPECT_EQ(r.routeLightBatch->Capacity(), 2048);
    EXPECT_EQ(r.gridBatch, nullptr);
    r.ensureGameplayBatches();
    EXPECT_EQ(r.circleBatch.get(), circles);
    EXPECT_EQ(r.ensureGridBatch().maxLines, 100);
}

// Alpha is the share of a tick elapsed since lastTickRealTime, held to 0..1: half a tick gives
// 0.5, two ticks give 1, and a clock 1 ms before the tick gives 0 instead of a negative blend.
TEST(Interp, AlphaFromClock) {
    interpState st;
    const interpClockTime t0{std::chrono::seconds(100)};
    EXPECT_EQ(computeInterpAlpha(st, t0), 1);  // no tick yet
    st.lastTickRealTime = t0;
    EXPECT_DOUBLE_EQ(computeInterpAlpha(st, t0 + tickLength / 2), 0.5);
    EXPECT_EQ(computeInterpAlpha(st, t0 + 2 * tickLength), 1);
    EXPECT_EQ(computeInterpAlpha(st, t0 - std::chrono::milliseconds(1)), 0);
}

// Both enemies share one definition of size 10, and the world holds plain pointers to the
// fixture's own members.
struct worldFixture : ::testing::Test {
    World w;
    data::EnemyDef def;
    Enemy a, b;
    std::vector<int> buf;

    void SetUp() override {
        def.Size = 10;
        a.Def = b.Def = &def;
        w.enemies = {&a, &b};
        buf.reserve(64);
    }
    // Call this after setting positions: the grid receives coordinates, not enemies, so later
    // moves do not reach it. Insertion follows the order of w.enemies.
    void index() {
        w.enemyGrid = std::make_unique<spatial::SpatialGrid>(spatial::NewSpatialGrid(2000, 2000, 100));
        for (Enemy* e : w.enemies) w.enemyGrid->Insert(e->Pos.X, e->Pos.Y);
    }
};

TEST_F(worldFixture, SnapshotThenBlend) {
    a.Pos = {100, 100};
    a.HasMotionFacing = true, a.MotionFacingAngle = 1.5;
    interpState st;
    const interpClockTime now{std::chrono::seconds(5)};
    snapshotInterpolationState(w, st, now);
    EXPECT_EQ(st.lastTickRealTime, now);
    EXPECT_TRUE(a.HasPrevPos);
    EXPECT_EQ(a.PrevMotionFacingAngle, 1.5);
    a.Pos = {110, 80};
    // A quarter of the way from (100, 100) to (110, 80): X is 100 + 10 * 0.25 = 102.5 and Y is 100
    // - 20 * 0.25 = 95.
    const auto p = interpEnemyPos(a, 0.25);
    EXPECT_DOUBLE_EQ(p.X, 102.5);
    EXPECT_DOUBLE_EQ(p.Y, 95);
    // Spawned after the snapshot: drawn where it is.
    Enemy fresh;
    fresh.Pos = {7, 9};
    EXPECT_EQ(interpEnemyPos(fresh, 0.25).X, 7);
}

// The overture hero's orbitals keep their last position too, so a launched
// one is drawn between ticks.
TEST_F(worldFixture, SnapshotKeepsOrbitals) {
    Tower hero;
    OrbitalProjectile flying, gone;
    flying.Pos = {40, 50}, gone.Dead = true;
    std::vector<OrbitalProjectile*> list{&flying, &gone};
    hero.HeroOrbitProjectiles = &list;
    w.towers = {&hero};
    interpState st;
    snapshotInterpolationState(w, st, interpClockTime{std::chrono::seconds(1)});
    EXPECT_TRUE(flying.HasPrevPos);
    EXPECT_EQ(flying.PrevPos.X, 40);
    EXPECT_FALSE(gone.HasPrevPos);
    // The fixture's world outlives this test body, so the pointers to the local hero and list are
    // dropped before those locals are destroyed.
    hero.HeroOrbitProjectiles = nullptr;
    w.towers.clear();
}

// The area spans x 300 to 1900 and y 70 to 1060, and touching an edge counts as visible. The
// circle at (1910, 1070) with radius 10 passes although the corner is about 14 away, so the check
// works on bounding boxes. The segment ending at (290, 60) reaches exactly (300, 70) with its
// margin of 10; ending at 289 it falls one short.
TEST(Visibility, BoundsIncluded) {
    const gameArea a{300, 70, 1600, 990};
    EXPECT_TRUE(gameplayCircleVisible(a, 300 - 360, 500, 360));
    EXPECT_FALSE(gameplayCircleVisible(a, 300 - 360.5, 500, 360));
    EXPECT_TRUE(gameplayCircleVisible(a, 1900 + 10, 1060 + 10, 10));
    EXPECT_TRUE(gameplaySegmentVisible(a, 0, 0, 290, 60, 10));
    EXPECT_FALSE(gameplaySegmentVisible(a, 0, 0, 289, 60, 10));
    EXPECT_FALSE(gameplaySegmentVisible(a, 500, 1071, 600, 1200, 10));
}

// The portal flag must not shrink the radius an aura already gives, so 136 stays. Null pointers
// are accepted: an enemy yields 0, a projectile yields 24.
TEST(VisualRadius, Rules) {
    data::EnemyDef boss;
    boss.Size = 30, boss.IsBoss = true;
    Enemy e;
    e.Def = &boss;
    EXPECT_EQ(enemyVisualRadius(&e), 360);
    data::EnemyDef aura;
    aura.Size = 10, aura.AuraRadius = 100;
    e.Def = &aura;
    EXPECT_EQ(enemyVisualRadius(&e), 136);
    e.IsPortal = true;
    EXPECT_EQ(enemyVisualRadius(&e), 136);
    EXPECT_EQ(enemyVisualRadius(nullptr), 0);

    data::TowerDef td;
    Projectile p;
    p.TowerDef = &td;
    struct tc {
        double size;
        bool spray, missile, gravity;
        double gravityScale, want;
    };
    // A plain projectile of size 10 gives 34, which is 10 above the null result. With spray and
    // missile both set the result is 126, so the spray value of 49 does not win.
    const tc cases[] = {
        {4, false, true, false, 0, 84},   {10, true, false, false, 0, 49},  {10, false, false, false, 0, 34},
        {10, false, false, true, 2, 96},  {10, false, false, true, 0.5, 66}, {10, true, true, false, 0, 126},
    };
    for (const auto& c : cases) {
        td.ProjectileSize = c.size;
        p.IsSpray = c.spray, p.IsMissile = c.missile, p.IsGravitySingularity = c.gravity;
        p.GravityScale = c.gravityScale;
        EXPECT_EQ(projectileVisualRadius(&p), c.want) << c.size << c.spray << c.missile << c.gravity;
    }
    EXPECT_EQ(projectileVisualRadius(nullptr), 24);
}

TEST_F(worldFixture, PickEdges) {
    a.Pos = {500, 500};
    b.Pos = {1000, 1000};
    index();
    // Pick radius max(10 + 8, 30) = 30: exactly on it selects.
    EXPECT_EQ(findSelectableEnemyAt(w, buf, 1, 530, 500), &a);
    // A hundredth beyond the radius of 30 already misses, so the limit is inclusive but has no
    // slack.
    EXPECT_EQ(findSelectableEnemyAt(w, buf, 1, 530.01, 500), nullptr);
    // The click radius is strict.
    EXPECT_EQ(findEnemyNearClick(w, buf, 540, 500, 40), nullptr);
    // At 539 the distance is 39, below 40; the click at 540 above is exactly 40 away and misses.
    EXPECT_EQ(findEnemyNearClick(w, buf, 539, 500, 40), &a);
    // The grid is not rebuilt here and still holds this enemy, so both lookups must reject dead
    // enemies themselves.
    a.Dead = true;
    EXPECT_EQ(findEnemyNearClick(w, buf, 500, 500, 40), nullptr);
    EXPECT_EQ(findSelectableEnemyAt(w, buf, 1, 500, 500), nullptr);
}

TEST_F(worldFixture, SelectableUsesDrawnPositionAndNearest) {
    a.Pos = {500, 500}, a.PrevPos = {400, 500}, a.HasPrevPos = true;
    b.Pos = {470, 500};
    index();
    // At alpha 0 a is drawn at 400, so b is the one under 460.
    EXPECT_EQ(findSelectableEnemyAt(w, buf, 0, 460, 500), &b);
    // At alpha 1 both enemies are within the pick radius, a at distance 5 and b at 25, so the
    // nearest one must win.
    EXPECT_EQ(findSelectableEnemyAt(w, buf, 1, 495, 500), &a);
}

// With no paths the route is still 0, so only the huge distance tells a caller that nothing was
// found. Routes 0 and 2 are identical, and the tie must stay with the first. At (50, 6) route 1 is
// nearest at distance 4, but a maze with one spawn route must answer 0.
TEST(ClosestPathPoint, FirstStrictlySmallestAndEmpty) {
    World w;
    auto none = findClosestPathPoint(w, 5, 5);
    EXPECT_EQ(none.route, 0);
    EXPECT_EQ(none.distance, std::numeric_limits<double>::max());
    w.paths = {{{0, 0}, {100, 0}}, {{0, 10}, {100, 10}}, {{0, 0}, {100, 0}}};
    auto hit = findClosestPathPoint(w, 50, 4);
    EXPECT_EQ(hit.route, 0);
    EXPECT_DOUBLE_EQ(hit.point.X, 50);
    EXPECT_DOUBLE_EQ(hit.distance, 4);
    hit = findClosestPathPoint(w, 50, 6);
    EXPECT_EQ(hit.route, 1);
    // A maze considers only its spawn routes.
    w.gameMode = ModeMaze;
    w.enemySide.maze.numSpawnPaths = 1;
    EXPECT_EQ(findClosestPathPoint(w, 50, 6).route, 0);
}

}  // namespace
}  // namespace hw::gameplay::render
