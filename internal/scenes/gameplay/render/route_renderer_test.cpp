#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "fork/drovik/internal/gltest/gltest.hpp"
#include "fork/drovik/vector/fill.hpp"
#include "internal/core/testing/alloc_counter.hpp"
#include "internal/data/data.hpp"
#include "internal/game/layout.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/scenes/gameplay/encounter/test_world.hpp"
#include "internal/scenes/gameplay/render/frame.hpp"
#include "internal/scenes/gameplay/render/layers.hpp"
#include "internal/scenes/gameplay/towers/open_maze_test.hpp"

namespace hw::gameplay::render {
namespace {

// The plan's capacity for routes and points: the displayed routes or the
// plan's extra ones, whichever is more; a maze holds a route through every cell.
TEST(RouteRenderCapacity, RoutesPointsAndTheRoundedFallback) {
    World w;
    w.paths = {std::vector<geom::Vec2>(30), std::vector<geom::Vec2>(60)};
    EXPECT_EQ(routeRenderCapacity(w).routes, 2);
    EXPECT_EQ(routeRenderCapacity(w).points, 60);
    EXPECT_EQ(routeRoundedFallbackCapacity(w), 1);  // the one route of more than 49 points
    w.capacityPlan.OmegaPaths = 4, w.capacityPlan.OmegaPathPoints = 160;
    EXPECT_EQ(routeRenderCapacity(w).routes, 4);
    EXPECT_EQ(routeRenderCapacity(w).points, 160);
    EXPECT_EQ(routeRoundedFallbackCapacity(w), 3);  // 160 / 50
    w.capacityPlan.OmegaPathPoints = 400;
    EXPECT_EQ(routeRoundedFallbackCapacity(w), 4);  // no more than the routes
    w.capacityPlan = {};
    w.paths = {std::vector<geom::Vec2>(1)};
    EXPECT_EQ(routeRenderCapacity(w).points, 2);
    EXPECT_EQ(routeRoundedFallbackCapacity(w), 0);
}

TEST(RouteStencilRegion, TheRootOrThePhoneCanvasWithItsMargin) {
    auto root = drovik::NewImage(64, 32);
    EXPECT_EQ(routeStencilRegion(root.get(), game::ScreenClassDesktop, 1920, 1080, 1), root->Bounds());
    EXPECT_EQ(routeStencilRegion(root.get(), game::ScreenClassTablet, 1920, 1080, 1), root->Bounds());
    EXPECT_EQ(routeStencilRegion(root.get(), game::ScreenClassPhone, 1280, 720, 1.5),
              drovik::Rectangle::Rect(-144, -144, 2064, 1224));
}

// A route-cache redraw in play (a boss shifting a route, a maze re-routing
// it longer or shorter, a second route spliced in) after the encounter's
// preparation allocates nothing, the fills of both route images included.
TEST(RouteRenderer, ARedrawInPlayAllocatesNothing) {
    data::Init();
    auto& gl = drovik::testgl::start();
    if (!gl.failure.empty()) GTEST_SKIP() << gl.failure;
    shapes::InitRuntimePrimitives();
    game::InitLayout();
    game::RecalcLayout(1920, 1080);
    testWorld field;
    field.enterOpenField();
    World& w = field.w;
    ASSERT_EQ(w.paths.size(), 1u);
    w.capacityPlan.OmegaPaths = 2, w.capacityPlan.OmegaPathPoints = 120;  // both may need the stroked layers
    ASSERT_TRUE(drovik::vector::PrepareShaders());  // as the game's start-up warm-up does
    auto screen = drovik::NewImage(1920, 1080);
    auto r = std::make_unique<battlefieldRenderer>();
    ASSERT_TRUE(drovik::testgl::frame([&] { r->prepareEncounter(w); }));
    ASSERT_TRUE(r->routeRenderer.prepared);
    ASSERT_NE(r->routeCache, nullptr);
    ASSERT_NE(r->routeDepth, nullptr);  // the plan's second route needs the depth image
    // The screen's own first draws, and the entry's route images shown once.
    ASSERT_TRUE(drovik::testgl::frame([&] {
        screen->DrawImage(r->routeCache, nullptr);
        screen->DrawImage(r->routeDepth, nullptr);
    }));
    const std::vector<geom::Vec2> first = w.paths[0];
    auto zigzag = [](size_t n, double y) {
        std::vector<geom::Vec2> p;
        for (size_t k = 0; k < n; ++k) p.push_back({320 + 1500.0 * double(k) / double(n - 1), y + (k % 2 ? 40 : -40)});
        return p;
    };
    struct step {
        const char* what;
        std::vector<std::vector<geom::Vec2>> paths;
    };
    auto line = [](size_t n, geom::Vec2 a, geom::Vec2 b) {
        std::vector<geom::Vec2> p;
        for (size_t k = 0; k < n; ++k) {
            const double t = double(k) / double(n - 1);
            p.push_back({a.X + (b.X - a.X) * t, a.Y + (b.Y - a.Y) * t});
        }
        return p;
    };
    std::vector<geom::Vec2> shifted = first;
    for (auto& p : shifted) p.Y += 30;
    const step steps[] = {
        {"a boss shifts the route", {shifted}},
        {"a maze re-routes it through 96 points", {zigzag(96, 500)}},
        {"and shorter again", {zigzag(12, 600)}},
        {"a second route spliced in, crossing the first",
         {line(40, {320, 400}, {1820, 400}), line(60, {1070, 100}, {1070, 900})}},
    };
    // The first round meets the engine's first use of each fill shader and
    // its uniform layout; the second, with every route moved, is play.
    for (const double shift : {0.0, 7.0}) {
        for (const step& s : steps) {
            SCOPED_TRACE(s.what);
            // The routes as the simulation changes them, in storage it already holds.
            w.paths.resize(s.paths.size());
            for (size_t i = 0; i < s.paths.size(); ++i) {
                w.paths[i].assign(s.paths[i].begin(), s.paths[i].end());
                for (auto& p : w.paths[i]) p.Y += shift;
            }
            const int64_t renders = r->routeCacheRenders;
            uint64_t allocs = 0;
            ASSERT_TRUE(drovik::testgl::frame([&] {
                hw::testing::AllocationCounter counter;
                r->refreshLayoutCaches(w);
                screen->DrawImage(r->routeCache, nullptr);  // the queued ribbons are filled here
                screen->DrawImage(r->routeDepth, nullptr);
                allocs = counter.Count();
            }));
            EXPECT_EQ(r->routeCacheRenders, renders + 1);
            if (shift > 0) {
                EXPECT_EQ(allocs, 0u);
            }
        }
    }
    // Where the second route crosses the first the depth image holds rank 2.
    const double scale = shapes::LayoutScale();
    std::array<uint8_t, 4> cross{}, alone{};
    ASSERT_TRUE(drovik::testgl::frame([&] {
        cross = r->routeDepth->At(int(1070 * scale), int(400 * scale));
        alone = r->routeDepth->At(int(500 * scale), int(400 * scale));
    }));
    EXPECT_EQ(cross[0] + 256 * cross[1], 2);
    EXPECT_EQ(alone[0] + 256 * alone[1], 1);
    r->releaseEncounter();
    EXPECT_FALSE(r->routeRenderer.prepared);
}

// A maze encounter's world: the open maze with one blocked cell.
void makeMazeWithOneWall(World& w) {
    w.gameMode = ModeMaze;
    w.enemySide.maze.grid = openMaze();
    w.enemySide.maze.grid->SetCell(2, 5, maze::CellBlocked);
}

// A maze's grid image and water mask go with its encounter: nothing of them
// holds graphics memory once the encounter is released.
TEST(RouteRenderer, ReleaseLetsTheMazeImagesGo) {
    data::Init();
    auto& gl = drovik::testgl::start();
    if (!gl.failure.empty()) GTEST_SKIP() << gl.failure;
    shapes::InitRuntimePrimitives();
    game::InitLayout();
    game::RecalcLayout(1920, 1080);
    World w;
    makeMazeWithOneWall(w);
    auto r = std::make_unique<battlefieldRenderer>();
    ASSERT_TRUE(drovik::testgl::frame([&] { ensureMazeGridCache(*r, w); }));
    ASSERT_NE(r->mazeGridCache, nullptr);
    r->releaseEncounter();
    EXPECT_EQ(r->mazeGridCache, nullptr);
    EXPECT_EQ(r->mazeWater, nullptr);
    // The next maze makes its image again.
    ASSERT_TRUE(drovik::testgl::frame([&] { ensureMazeGridCache(*r, w); }));
    EXPECT_NE(r->mazeGridCache, nullptr);
}

// The update makes a maze's grid image and water mask: a maze encounter's
// first frame finds them ready and draws without making them.
TEST(RouteRenderer, UpdateMakesTheMazeImagesBeforeTheFirstFrame) {
    data::Init();
    auto& gl = drovik::testgl::start();
    if (!gl.failure.empty()) GTEST_SKIP() << gl.failure;
    shapes::InitRuntimePrimitives();
    game::InitLayout();
    game::RecalcLayout(1920, 1080);
    World w;
    makeMazeWithOneWall(w);
    auto r = std::make_unique<battlefieldRenderer>();
    ASSERT_TRUE(drovik::testgl::frame([&] { r->prepareRouteCache(w); }));
    ASSERT_NE(r->mazeGridCache, nullptr);
    EXPECT_EQ(r->mazeWater != nullptr, shapes::waterGridProgram() != nullptr);
    // A later update with the same grid keeps them.
    const drovik::Image* grid = r->mazeGridCache.get();
    ASSERT_TRUE(drovik::testgl::frame([&] { r->prepareRouteCache(w); }));
    EXPECT_EQ(r->mazeGridCache.get(), grid);
    r->releaseEncounter();
}

}  // namespace
}  // namespace hw::gameplay::render
