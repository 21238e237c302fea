#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "cmd/desktop/gameplay_host.hpp"
#include "fork/drovik/internal/gltest/gltest.hpp"
#include "internal/render/shapes/shape_cache.hpp"
#include "internal/scenes/gameplay/hud/golden_test.hpp"
#include "internal/ui/crisp.hpp"

// The gameplay scene's entry in the host's table draws a whole frame of a
// running level: the battlefield, then the HUD with its text on the crisp
// layer. Drawn on Mesa offscreen and compared with a golden picture.

namespace desktop {
namespace {

constexpr int W = 1920, H = 1080;

class GameplayHostFrame : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        auto& s = drovik::testgl::start();
        if (!s.failure.empty()) return;
        hw::shapes::InitRuntimePrimitives();
        if (!hw::shapes::shapeCache()) hw::shapes::InitShapeCacheWithQuality(2);
    }
    void SetUp() override {
        auto& s = drovik::testgl::start();
        if (!s.failure.empty()) GTEST_SKIP() << s.failure;
        screen = drovik::NewImage(W, H);
        hw::gameplay::hud::golden::enterLevelOneRunning(enc);
        if (HasFatalFailure()) return;
        entry.prepareFrame();
        entry.cursorSource = [] { return std::pair<double, double>{400, 30}; };  // over the wave telemetry
    }
    void draw() {
        ASSERT_TRUE(drovik::testgl::frame([&] {
            screen->Fill({0x0505, 0x0505, 0x0c0c, 0xffff});  // the host's clear colour
            entry.Draw(screen.get());
        }));
    }

    hw::gameplay::headlessEncounter enc;
    gameplayScene entry{enc.scene};
    std::unique_ptr<drovik::Image> screen;
};

TEST_F(GameplayHostFrame, LevelOneBattlefieldAndHUD) {
    draw();
    EXPECT_FALSE(hw::ui::crispFrameOpen());  // the frame's text was drawn and the frame closed
    EXPECT_GT(entry.hud.autoSendBtn.W, 0);   // the HUD ran
    EXPECT_FALSE(entry.hud.preview.nextWaveComp().empty());  // and listed the next wave under the pointer
    auto px = drovik::testgl::pixels(screen.get());
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    hw::gameplay::hud::golden::expectGolden(HW_GOLDEN_DIR, "gameplay_frame_level1", px, W, H);
}

TEST_F(GameplayHostFrame, SettingsWithoutSaveManagerAreTheDefaults) {
    const auto f = readFrameSettings(nullptr);
    EXPECT_FALSE(f.showFPS);
    EXPECT_FALSE(f.groupedBars);
    EXPECT_TRUE(f.display.screenShake);
    EXPECT_TRUE(f.display.showDamageNumbers);
    EXPECT_EQ(f.display.presentationPreset, 0);
}

TEST_F(GameplayHostFrame, BuildChoiceReachesThePlacementPreview) {
    hw::gameplay::SceneDoor::modes(enc.scene).sel.tower = "beam";
    draw();
    ASSERT_NE(entry.frameIn.placing, nullptr);
    EXPECT_EQ(entry.frameIn.placing->ID, "beam");
    EXPECT_EQ(entry.frameIn.placingCost, enc.scene.modifiedTowerCost(entry.frameIn.placing));
}

class fakeMusic final : public gameplayMusicSource {
public:
    bool beat = false;
    bool BeatDetected() override { return beat; }
    double BeatPhase() override { return 0.25; }
};

TEST_F(GameplayHostFrame, SceneStateReachesTheFrame) {
    // The music's beat: a beat opens the window, the ticks close it.
    fakeMusic music;
    entry.SetMusicSource(&music);
    music.beat = true;
    (void)entry.Update();
    music.beat = false;
    // The boss death sequence as the scene plays it.
    auto& p = hw::gameplay::SceneDoor::presentation(enc.scene);
    p.bossDeathAnimation = true;
    p.bossDeathTimer = 1.2, p.bossDeathX = 700, p.bossDeathGlowColor = {10, 20, 30, 255};
    p.bossDeathName = "THE WARDEN";
    hw::gameplay::SceneDoor::world(enc.scene).perf.showProfiling = true;
    draw();
    const auto& b = entry.frameIn.boss;
    EXPECT_TRUE(b.deathActive);
    EXPECT_EQ(b.deathTimer, 1.2);
    EXPECT_EQ(b.deathX, 700);
    EXPECT_EQ(b.deathGlowColor.G, 20);
    EXPECT_EQ(b.deathName, "THE WARDEN");
    EXPECT_FALSE(b.entranceActive);
    EXPECT_DOUBLE_EQ(entry.frameIn.beatWindow, 0.15);
    EXPECT_EQ(entry.frameIn.beatPhase, 0.25);
    EXPECT_TRUE(entry.frameIn.showProfiling);
    EXPECT_GT(entry.renderer.stats.timings.terrain.count(), 0);  // sections were timed for the overlay
    EXPECT_FALSE(entry.frameIn.multiplayer);
    p.bossDeathAnimation = false;
    for (int i = 0; i < 10; ++i) (void)entry.Update();
    draw();
    EXPECT_LE(entry.frameIn.beatWindow, 0);
    entry.SetMusicSource(nullptr);
}

}  // namespace
}  // namespace desktop
