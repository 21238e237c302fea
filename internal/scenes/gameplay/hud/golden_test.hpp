#pragma once

// Golden pictures of whole gameplay frames (the shared comparison, at most
// one pixel in 500 off) and the running level they show.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fork/drovik/internal/gltest/gltest.hpp"
#include "internal/core/testing/alloc_counter.hpp"
#include "internal/data/towers.hpp"
#include "internal/draw/shape_cache.hpp"
#include "internal/render/testing/crisp_frame.hpp"
#include "internal/render/testing/golden.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/render/frame.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/ui/crisp.hpp"

namespace hw::gameplay::hud::golden {

using rendertesting::golden::expectGolden;

// Level 1 fifteen seconds in, with the first four placements of simrun's
// level-1 script and the roster of a profile that has unlocked every tower.
// The stage briefing and the tower showcase are skipped, as a development run does.
inline void enterLevelOneRunning(headlessEncounter& enc) {
    SceneDoor::dev(enc.scene).skipTowerShowcase = SceneDoor::ariaRun(enc.scene).aria.mcpSkipBriefing = true;
    enc.enterCampaign(1, 1, 1, 1);
    const auto* pulse = data::GetTower("pulse");
    ASSERT_NE(pulse, nullptr);
    const std::pair<double, double> at[] = {{670, 400}, {420, 440}, {1020, 500}, {1370, 500}};
    for (auto [x, y] : at)
        ASSERT_NE(placeTowerCore(enc.scene, pulse, enc.scene.modifiedTowerCost(pulse), x, y), nullptr);
    for (int i = 0; i < 900; ++i) ASSERT_TRUE(enc.scene.Update().has_value());
    SceneDoor::inputRun(enc.scene).sel.cachedUnlocked = {"hero_overture", "pulse", "beam",  "rapid", "splash",
                                                      "missile",       "tesla", "tempo", "nexus"};
}

// A desktop-sized frame on Mesa: the battlefield image, the crisp UI layer
// and the composed picture, with the shape runtime made once a suite.
class desktopFrameTest : public ::testing::Test {
public:
    static constexpr int W = 1920, H = 1080;
    static void SetUpTestSuite() {
        if (!drovik::testgl::start().failure.empty()) return;
        shapes::InitRuntimePrimitives();
        if (!shapes::shapeCache()) shapes::InitShapeCacheWithQuality(2);
    }
    void SetUp() override {
        auto& gl = drovik::testgl::start();
        if (!gl.failure.empty()) GTEST_SKIP() << gl.failure;
        scene = drovik::NewImage(W, H);
        layer = drovik::NewImage(W, H);
        finalImg = drovik::NewImage(W, H);
        ui::PrepareCrispUIResources(layer.get());
    }

protected:
    std::unique_ptr<drovik::Image> scene, layer, finalImg;
};

// The running level drawn on Mesa at the desktop size: each frame is the
// battlefield, then what the test draws over it, inside a crisp UI frame.
class levelOneFrame : public desktopFrameTest {
public:
    void SetUp() override {
        desktopFrameTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        enterLevelOneRunning(enc);
        if (HasFatalFailure()) return;
        battlefield.prepareEncounter(enc.scene.world());
    }
    // One host-like frame; what `over` allocates is left in overAllocs.
    void drawFrame(const std::function<void()>& over) {
        ASSERT_TRUE(drovik::testgl::frame([&] {
            rendertesting::composeCrispFrame(scene.get(), layer.get(), finalImg.get(), {0x0505, 0x0808, 0x1010, 0xffff},
                                             [&] {
                                                 battlefield.drawProductionFrame(scene.get(), enc.scene.world(),
                                                                                 enc.scene.presentation(), {});
                                                 allocs.Reset();
                                                 over();
                                                 overAllocs = allocs.Count();
                                             });
        }));
    }
    std::vector<std::uint8_t> pixels() {
        auto px = drovik::testgl::pixels(finalImg.get());
        for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;  // the frame is opaque on screen
        return px;
    }
    void expectFrameGolden(const std::string& name) { expectGolden(HW_GOLDEN_DIR, name, pixels(), W, H); }

    headlessEncounter enc;
    render::battlefieldRenderer battlefield;
    hw::testing::AllocationCounter allocs;
    uint64_t overAllocs = 0;
};

}  // namespace hw::gameplay::hud::golden
