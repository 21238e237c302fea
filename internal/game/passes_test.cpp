// The host's frame through its full-screen passes, on the real drawing stack.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "fork/drovik/internal/gltest/gltest.hpp"
#include "internal/game/fake_engine_test.hpp"
#include "internal/game/host.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/save/manager.hpp"
#include "internal/ui/crisp.hpp"

namespace hw::game {
namespace {

constexpr int W = 1920, H = 1080;

// A white square in the middle of a black frame, shaken on demand.
// With a second square drawn as readable content, on demand.
class squareScene final : public Scene, public ScreenShakeProvider {
public:
    std::pair<double, double> shake{0, 0};
    int draws = 0;
    bool readable = false;
    std::unique_ptr<drovik::Image> white;  // made in the first frame, once drawing has started
    void Draw(drovik::Image* dst) override {
        ++draws;
        shapes::DrawRect(dst, {255, 255, 255, 255}, 940, 520, 40, 40);
        if (!readable) return;
        if (!white) {
            white = drovik::NewImage(40, 40);
            white->Fill({0xffff, 0xffff, 0xffff, 0xffff});
        }
        drovik::DrawImageOptions o;
        o.GeoM.Translate(1340, 520);
        ui::DrawReadableImage(dst, white.get(), &o);
    }
    void OnEnter() override {}
    void OnExit() override {}
    Result<void> Update() override { return Ok(); }
    std::pair<double, double> ScreenShakeOffset() override { return shake; }
};

struct HostPasses : ::testing::Test {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("hw_game_passes_" + std::to_string(::getpid()));
    std::unique_ptr<Game> game;
    squareScene scene;
    std::unique_ptr<drovik::Image> screen;

    void SetUp() override {
        auto& s = drovik::testgl::start();
        if (!s.failure.empty()) GTEST_SKIP() << s.failure;
        std::filesystem::create_directories(dir);
        InitScreenClass(ScreenClassDesktop);
        InitLayout();
        GameOptions o;
        o.Save = std::shared_ptr<save::Manager>(save::Manager::NewHermeticManagerWithDir(dir.string()));
        o.Engine = std::make_unique<fakeEngine>();
        game = std::make_unique<Game>(std::move(o));
        game->EnablePostProcessing();
        game->RegisterScene(SceneMainMenu, &scene);
        screen = drovik::NewImage(W, H);
        // The passes compile in the background: frames wait for them, then
        // the switch runs its sixteen ticks.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (scene.draws == 0 && std::chrono::steady_clock::now() < deadline) {
            drawFrame();
            if (game->CurrentSceneID() != SceneMainMenu) {
                game->SetScene(SceneMainMenu);
                for (int i = 0; i < 32; ++i) (void)game->Update();
            }
        }
        ASSERT_GT(scene.draws, 0) << "the passes never became ready";
        for (int i = 0; i < 32; ++i) (void)game->Update();  // past the fade-in
    }
    void TearDown() override {
        game.reset();
        std::filesystem::remove_all(dir);
    }
    void drawFrame() {
        ASSERT_TRUE(drovik::testgl::frame([&] { game->Draw(screen.get()); }));
    }
    // The red channel at (x, y) of the last frame.
    int red(int x, int y) {
        const auto px = drovik::testgl::pixels(screen.get());
        return px[(size_t(y) * W + x) * 4];
    }
};

TEST_F(HostPasses, BloomGlowsAroundBrightPixels) {
    game->SetAAMode(0);  // bloom alone
    game->SetBloomEnabled(true);
    drawFrame();
    EXPECT_EQ(red(960, 540), 255);
    const int glow = red(990, 540);  // ten pixels off the square's edge
    game->SetBloomEnabled(false);
    drawFrame();
    const int plain = red(990, 540);
    EXPECT_EQ(red(960, 540), 255);
    EXPECT_GT(glow, plain + 8);
}

// Readable content is kept out of the passes: the bloom that glows around
// the scene's square leaves the readable one sharp, and the scan lines that
// darken the scene's rows pass over it. It still moves with the shake.
TEST_F(HostPasses, ReadableContentSkipsThePasses) {
    scene.readable = true;
    game->SetAAMode(0);
    game->SetBloomEnabled(true);
    drawFrame();
    EXPECT_EQ(red(1360, 540), 255);
    EXPECT_GT(red(990, 540), red(1390, 540) + 8);
    game->SetBloomEnabled(false);
    game->SetScanlinesEnabled(true);
    drawFrame();
    int sceneLow = 255, readableLow = 255;
    for (int y = 525; y < 555; ++y) sceneLow = std::min(sceneLow, red(960, y)), readableLow = std::min(readableLow, red(1360, y));
    EXPECT_LT(sceneLow, 250);
    EXPECT_EQ(readableLow, 255);
    game->SetScanlinesEnabled(false);
    scene.shake = {100, 0};
    drawFrame();
    EXPECT_EQ(red(1460, 540), 255);
    EXPECT_LT(red(1345, 540), 40);
    EXPECT_FALSE(ui::crispFrameOpen());
}

TEST_F(HostPasses, ShakeMovesThePresentedFrame) {
    game->SetAAMode(0);
    game->SetBloomEnabled(false);
    scene.shake = {100, 0};
    drawFrame();
    EXPECT_EQ(red(1060, 540), 255);
    EXPECT_LT(red(945, 540), 40);
    scene.shake = {0, 0};
    drawFrame();
    EXPECT_EQ(red(960, 540), 255);
}

TEST_F(HostPasses, PostEffectsKeepTheFrame) {
    game->SetAAMode(1);  // FXAA through the post-effects pass
    game->SetBloomEnabled(false);
    game->SetScanlinesEnabled(true);
    EXPECT_TRUE(game->IsScanlinesEnabled());
    drawFrame();
    EXPECT_GT(red(960, 541), 128);
    EXPECT_LT(red(100, 100), 40);
}

// While the entry gate holds a switch at full fade the scene is not drawn
// (the frame is black anyway); the frame overlays, where the work the gate
// waits for runs, still are. Once the switch is made the scene draws again.
TEST_F(HostPasses, AHeldSwitchDrawsOnlyTheOverlays) {
    struct countingOverlay final : FrameOverlay {
        int draws = 0;
        void Draw(drovik::Image*) override { ++draws; }
    } overlay;
    game->AddFrameOverlay(&overlay);
    bool open = false;
    game->SetSceneEntryGate([&](SceneID) { return open; });
    game->SetScene(SceneMainMenu);
    for (int i = 0; i < 16; ++i) ASSERT_TRUE(game->Update());
    ASSERT_EQ(game->SceneFadeAlpha(), 1);
    const int sceneDraws = scene.draws;
    for (int i = 0; i < 3; ++i) drawFrame();
    EXPECT_EQ(scene.draws, sceneDraws);
    EXPECT_EQ(overlay.draws, 3);
    EXPECT_EQ(red(960, 540), 0);
    open = true;
    ASSERT_TRUE(game->Update());
    drawFrame();
    EXPECT_EQ(scene.draws, sceneDraws + 1);
}

// EASU and NIS resample the frame at its own size: the square stays where it
// was, with its inside bright and the far background dark.
TEST_F(HostPasses, UpscalersKeepTheFrame) {
    game->SetBloomEnabled(false);
    for (int64_t mode : {2, 3}) {
        SCOPED_TRACE(mode);
        game->SetAAMode(mode);
        drawFrame();
        EXPECT_GT(red(960, 540), 200);
        EXPECT_LT(red(900, 540), 40);
        EXPECT_LT(red(100, 100), 40);
    }
}

// The memory estimate counts every target the frame has drawn through at its
// grown size: the frame, its text layer, the bloom composite and the post
// effects (2048 by 2048 each for this screen), the bloom's own buffers and the surface behind
// the frame. An upscaler's target adds exactly its own, once.
TEST_F(HostPasses, TheMemoryEstimateCountsTheFrameTargets) {
    constexpr double targetMB = 2048.0 * 2048 * 4 / (1024 * 1024);
    game->SetAAMode(1);
    game->SetBloomEnabled(true);
    drawFrame();
    const double before = game->EstimateVRAMUsageMB();
    const uint64_t allocations = game->RenderTargetAllocations();
    // The frame, its readable-text layer, the bloom's composite and the post
    // effects' target, and the surface behind the frame.
    EXPECT_GE(before, 5 * targetMB);
    game->SetAAMode(2);
    drawFrame();
    EXPECT_DOUBLE_EQ(game->EstimateVRAMUsageMB() - before, targetMB);
    EXPECT_EQ(game->RenderTargetAllocations(), allocations + 1);
    drawFrame();
    EXPECT_EQ(game->RenderTargetAllocations(), allocations + 1);
}

// A committed resize reserves and binds every target the renderers need at
// once, so switching the upscaler or the anti-aliasing later allocates nothing
// in the middle of play.
TEST_F(HostPasses, AResizeReservesEveryTargetUpFront) {
    (void)game->Layout(1600, 900);
    ASSERT_TRUE(game->Update());
    (void)game->Layout(W, H);
    ASSERT_TRUE(game->Update());
    const uint64_t reserved = game->RenderTargetAllocations();
    const double mb = game->EstimateVRAMUsageMB();
    for (int aa : {1, 2, 3, 0}) {
        game->SetAAMode(aa);
        drawFrame();
    }
    EXPECT_EQ(game->RenderTargetAllocations(), reserved);
    EXPECT_DOUBLE_EQ(game->EstimateVRAMUsageMB(), mb);
}

}  // namespace
}  // namespace hw::game
