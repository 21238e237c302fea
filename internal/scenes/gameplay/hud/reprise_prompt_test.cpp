#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "fork/drovik/internal/gltest/gltest.hpp"
#include "internal/core/testing/alloc_counter.hpp"
#include "internal/render/shapes/shape_cache.hpp"
#include "internal/render/testing/crisp_frame.hpp"
#include "internal/scenes/gameplay/hud/golden_test.hpp"
#include "internal/scenes/gameplay/hud/reprise_prompt.hpp"
#include "internal/scenes/gameplay/render/frame.hpp"
#include "internal/ui/crisp.hpp"

namespace hw::gameplay::hud {
namespace {

constexpr int W = 1920, H = 1080;

TEST(ReprisePromptGolden, DimsTheFieldUnderTheCard) {
    auto& gl = drovik::testgl::start();
    if (!gl.failure.empty()) GTEST_SKIP() << gl.failure;
    shapes::InitRuntimePrimitives();
    if (!shapes::shapeCache()) shapes::InitShapeCacheWithQuality(2);
    auto scene = drovik::NewImage(W, H), layer = drovik::NewImage(W, H), finalImg = drovik::NewImage(W, H);
    ui::PrepareCrispUIResources(layer.get());
    headlessEncounter enc;
    golden::enterLevelOneRunning(enc);
    if (HasFatalFailure()) return;
    render::battlefieldRenderer battlefield;
    battlefield.prepareEncounter(enc.scene.world());
    const hudMetrics m = currentHUDMetrics();

    hw::testing::AllocationCounter allocs;
    uint64_t promptAllocs = 0;
    auto frame = [&] {
        ASSERT_TRUE(drovik::testgl::frame([&] {
            rendertesting::composeCrispFrame(scene.get(), layer.get(), finalImg.get(), {0x0505, 0x0808, 0x1010, 0xffff},
                                             [&] {
                                                 battlefield.drawProductionFrame(scene.get(), enc.scene.world(),
                                                                                 enc.scene.presentation(), {});
                                                 allocs.Reset();
                                                 drawReprisePrompt(scene.get(), enc.scene, m, {});
                                                 promptAllocs = allocs.Count();
                                             });
        }));
    };
    SceneDoor::shell(enc.scene).repriseRun.reprisePromptActive = true;
    frame();  // warm-up
    frame();
    EXPECT_EQ(promptAllocs, 0u);
    auto px = drovik::testgl::pixels(finalImg.get());
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;  // the frame is opaque on screen
    golden::expectGolden(HW_GOLDEN_DIR, "reprise_prompt", px, W, H);
}

}  // namespace
}  // namespace hw::gameplay::hud
