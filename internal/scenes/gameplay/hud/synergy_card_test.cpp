#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "fork/drovik/internal/gltest/gltest.hpp"
#include "internal/core/testing/alloc_counter.hpp"
#include "internal/data/synergies.hpp"
#include "internal/render/shapes/shape_cache.hpp"
#include "internal/render/testing/crisp_frame.hpp"
#include "internal/scenes/gameplay/hud/golden_test.hpp"
#include "internal/scenes/gameplay/hud/synergy_card.hpp"
#include "internal/scenes/gameplay/render/frame.hpp"
#include "internal/ui/crisp.hpp"

// The synergy discovery card over a running level-1 frame, drawn on Mesa and
// compared with its golden picture; HW_UPDATE_GOLDEN=1 rewrites it.

namespace hw::gameplay::hud {
namespace {

constexpr int W = 1920, H = 1080;

TEST(SynergyCardGolden, KillzoneCardWaitsForThePlayer) {
    auto& gl = drovik::testgl::start();
    if (!gl.failure.empty()) GTEST_SKIP() << gl.failure;
    shapes::InitRuntimePrimitives();
    if (!shapes::shapeCache()) shapes::InitShapeCacheWithQuality(2);
    auto scene = drovik::NewImage(W, H), layer = drovik::NewImage(W, H), finalImg = drovik::NewImage(W, H);
    ui::PrepareCrispUIResources(layer.get());
    headlessEncounter enc;
    golden::enterLevelOneRunning(enc);
    if (HasFatalFailure()) return;
    Tower* rapid = placeTowerCore(enc.scene, data::GetTower("rapid"), 0, 800, 640);
    Tower* slowing = placeTowerCore(enc.scene, data::GetTower("slowing"), 0, 880, 640);
    ASSERT_TRUE(rapid != nullptr && slowing != nullptr);

    // The card as the tick leaves it once the player is asked to go on.
    synergyBadgeState& b = SceneDoor::world(enc.scene).towerSide.synergy.badge;
    b.active = true;
    b.synergy = data::GetSynergyByID("killzone");
    b.towers.assign({rapid, slowing});
    b.timer = 0.8;

    render::battlefieldRenderer battlefield;
    battlefield.prepareEncounter(enc.scene.world());
    synergyDiscoveryCard card;
    hw::testing::AllocationCounter allocs;
    uint64_t cardAllocs = 0;
    auto frame = [&] {
        ASSERT_TRUE(drovik::testgl::frame([&] {
            rendertesting::composeCrispFrame(scene.get(), layer.get(), finalImg.get(), {0x0505, 0x0808, 0x1010, 0xffff}, [&] {
                battlefield.drawProductionFrame(scene.get(), enc.scene.world(), enc.scene.presentation(), {});
                allocs.Reset();
                card.draw(scene.get(), enc.scene, {});
                cardAllocs = allocs.Count();
            });
        }));
    };
    frame();
    frame();
    EXPECT_EQ(cardAllocs, 0u) << "after the first frame the card allocates nothing";
    auto px = drovik::testgl::pixels(finalImg.get());
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    golden::expectGolden(HW_GOLDEN_DIR, "synergy_card", px, W, H);
    b.active = false;
    b.towers.clear();
}

}  // namespace
}  // namespace hw::gameplay::hud
