/*
 * Checks that the route image is rendered again only when the screen shape changes, by counting
 * renders around calls to refreshLayoutCaches. The layout is global, so the test sets it before
 * building the field.
 */
#include <gtest/gtest.h>

#include <utility>

#include "fork/drovik/internal/gltest/gltest.hpp"
#include "internal/data/data.hpp"
#include "internal/game/layout.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/scenes/gameplay/encounter/test_world.hpp"
#include "internal/scenes/gameplay/render/frame.hpp"

namespace hw::gameplay::render {
namespace {

// A new screen shape remakes the route image at once; the same screen leaves it be.
TEST(LayoutCaches, RouteImageFollowsTheScreen) {
    data::Init();
    auto& gl = drovik::testgl::start();
    if (!gl.failure.empty()) GTEST_SKIP() << gl.failure;
    shapes::InitRuntimePrimitives();
    game::InitLayout();
    game::RecalcLayout(1920, 1080);
    testWorld field;
    field.enterOpenField();
    const World& w = field.w;
    battlefieldRenderer r;
    r.prepareEncounter(w);
    // refreshLayoutCaches skips a missing route cache, so without this image the counts below
    // would prove nothing.
    ASSERT_TRUE(r.routeCache);
    const int64_t renders = r.routeCacheRenders;

    r.refreshLayoutCaches(w);
    EXPECT_EQ(r.routeCacheRenders, renders);

    game::RecalcLayout(1440, 1080);  // 4:3: the reference screen grows taller
    r.refreshLayoutCaches(w);
    // 1440x1080 widened to 1920 scales by 4/3, so the height becomes 1080 * 4/3 = 1440.
    EXPECT_EQ(r.routeCache->Size(), (std::pair<int, int>{1920, 1440}));
    EXPECT_EQ(r.routeCacheRenders, renders + 1);
    r.refreshLayoutCaches(w);
    EXPECT_EQ(r.routeCacheRenders, renders + 1);
    // Puts the shared layout back to 16:9 for whatever runs next in this process.
    game::RecalcLayout(1920, 1080);
}

}  // namespace
}  // namespace hw::gameplay::render
