#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fork/drovik/internal/gltest/gltest.hpp"
#include "internal/core/testing/alloc_counter.hpp"
#include "internal/data/towers.hpp"
#include "internal/game/layout.hpp"
#include "internal/render/shapes/shape_cache.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/hud/delta_box.hpp"
#include "internal/scenes/gameplay/hud/hud.hpp"
#include "internal/scenes/gameplay/render/frame.hpp"
#include "internal/scenes/gameplay/tower.hpp"
#include "internal/scenes/gameplay/tower_commands.hpp"
#include "internal/ui/crisp.hpp"

// The HUD over a running level-1 frame at the desktop size, drawn on Mesa
// and compared with golden pictures; HW_UPDATE_GOLDEN=1 rewrites them.

namespace hw::gameplay::hud {
namespace {

constexpr int W = 1920, H = 1080;

std::string goldenPath(const std::string& name) { return std::string(HW_GOLDEN_DIR) + "/" + name + ".png"; }

bool writePNG(const std::string& path, const std::vector<std::uint8_t>& rgba) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = W, img.height = H, img.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&img, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

bool readPNG(const std::string& path, std::vector<std::uint8_t>& rgba) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
    img.format = PNG_FORMAT_RGBA;
    if (img.width != W || img.height != H) return false;
    rgba.resize(PNG_IMAGE_SIZE(img));
    return png_image_finish_read(&img, nullptr, rgba.data(), 0, nullptr) != 0;
}

// Compares a region of the frame (the part of the HUD a golden covers).
void expectGolden(const std::string& name, const std::vector<std::uint8_t>& px) {
    if (const char* u = std::getenv("HW_UPDATE_GOLDEN"); u && *u) {
        ASSERT_TRUE(writePNG(goldenPath(name), px));
        return;
    }
    std::vector<std::uint8_t> want;
    ASSERT_TRUE(readPNG(goldenPath(name), want)) << "missing golden " << goldenPath(name);
    size_t off = 0;
    for (size_t i = 0; i < size_t(W) * H; i++)
        for (int c = 0; c < 3; c++)
            if (std::abs(int(px[i * 4 + c]) - int(want[i * 4 + c])) > 4) {
                off++;
                break;
            }
    EXPECT_LE(off, size_t(W) * H / 500) << name << ": pixels off " << off;
    if (off > 0 && std::getenv("HW_GOLDEN_ACTUAL"))
        writePNG(std::string(std::getenv("HW_GOLDEN_ACTUAL")) + "/" + name + ".png", px);
}

class HudGolden : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        auto& s = drovik::testgl::start();
        if (!s.failure.empty()) return;
        shapes::InitRuntimePrimitives();
        if (!shapes::shapeCache()) shapes::InitShapeCacheWithQuality(2);
    }
    void SetUp() override {
        auto& s = drovik::testgl::start();
        if (!s.failure.empty()) GTEST_SKIP() << s.failure;
        scene = drovik::NewImage(W, H);
        layer = drovik::NewImage(W, H);
        finalImg = drovik::NewImage(W, H);
        ui::PrepareCrispUIResources(layer.get());
        enc.enterCampaign(1, 1, 1, 1);
        placeLevelOneTowers();
        for (int i = 0; i < 900; ++i) ASSERT_TRUE(enc.scene.Update().has_value());
        battlefield.prepareEncounter(enc.scene.world());
        hud.prepareEncounter();
        SceneDoor::modes(enc.scene).sel.cachedUnlocked = {"hero_overture", "pulse", "beam",  "rapid", "splash",
                                                          "missile",       "tesla", "tempo", "nexus"};
    }
    // The first four placements of simrun's level 1 script.
    void placeLevelOneTowers() {
        const auto* pulse = data::GetTower("pulse");
        ASSERT_NE(pulse, nullptr);
        const std::pair<double, double> at[] = {{670, 400}, {420, 440}, {1020, 500}, {1370, 500}};
        for (auto [x, y] : at)
            ASSERT_NE(placeTowerCore(enc.scene, pulse, enc.scene.modifiedTowerCost(pulse), x, y), nullptr);
    }
    // One host-like frame: battlefield and HUD inside a crisp frame, then its text.
    void frame(const hudInputs& in, const std::function<void()>& extra = {}) {
        ASSERT_TRUE(drovik::testgl::frame([&] {
            scene->Fill({0x0505, 0x0808, 0x1010, 0xffff});
            ui::BeginCrispUIFrame(scene.get(), layer.get());
            battlefield.drawProductionFrame(scene.get(), enc.scene.world(), enc.scene.presentation(), {});
            allocs.Reset();
            hud.drawUI(scene.get(), enc.scene, in);
            if (extra) extra();
            hudAllocs = allocs.Count();
            auto [regions, doReplay] = ui::FinishCrispUIFrameForDirectReplay(true);
            finalImg->Clear();
            finalImg->DrawImage(scene.get(), nullptr);
            if (doReplay) ui::ReplayCrispUICommands(finalImg.get());
            ui::CompositeCrispUIRegions(finalImg.get(), layer.get(), regions, nullptr);
        }));
    }
    std::vector<std::uint8_t> pixels() {
        auto px = drovik::testgl::pixels(finalImg.get());
        for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;  // the frame is opaque on screen
        return px;
    }

    headlessEncounter enc;
    render::battlefieldRenderer battlefield;
    gameplayHUD hud;
    std::unique_ptr<drovik::Image> scene, layer, finalImg;
    hw::testing::AllocationCounter allocs;
    uint64_t hudAllocs = 0;
};

TEST_F(HudGolden, LevelOneRunning) {
    hudInputs in;
    in.showFPS = true, in.fps = 58;
    in.cursorX = 400, in.cursorY = 30;  // over the telemetry zone
    // The upgrade panel of the third tower, with its preview beside it.
    const Tower* t = enc.scene.world().towers[2];
    frame(in, [&] { hud.drawSingleUpgradeUI(scene.get(), enc.scene, in, *t, 1); });
    EXPECT_GT(hud.autoSendBtn.W, 0);
    expectGolden("level1_hud", pixels());
}

TEST_F(HudGolden, GroupedBarsPaused) {
    SceneDoor::shell(enc.scene).state = StatePaused;
    SceneDoor::modes(enc.scene).sel.tower = "pulse";
    hudInputs in;
    in.groupedBars = true;
    in.cursorX = 200, in.cursorY = 220;  // over the beam cell: its tooltip opens
    frame(in);
    EXPECT_EQ(hud.hoveredPanelIndex, 2);
    expectGolden("level1_hud_grouped_paused", pixels());
}

TEST_F(HudGolden, TabletLeavesAutoRectEmptyAndPhoneDrawsNothing) {
    auto& l = game::Layout();
    const auto saved = l.screenClass;
    l.screenClass = game::ScreenClassTablet;
    frame(hudInputs{});
    EXPECT_EQ(hud.autoSendBtn.W, 0);
    l.screenClass = game::ScreenClassPhone;
    hud.hoveredPanelIndex = 5;
    frame(hudInputs{});
    EXPECT_EQ(hud.hoveredPanelIndex, 5);  // the desktop HUD did not run
    l.screenClass = saved;
}

TEST_F(HudGolden, WaveRulesByMode) {
    auto& mode = SceneDoor::world(enc.scene).gameMode;
    auto& step = SceneDoor::modes(enc.scene).tutorial.step;
    struct Case {
        const char* name;
        GameMode mode;
        int64_t step;
        bool blocksWave, blocksAuto;
    };
    const Case cases[] = {
        {"campaign", ModeCampaign, 0, false, false},  {"tutorial 10", ModeTutorial, 10, true, true},
        {"tutorial 11", ModeTutorial, 11, false, true}, {"tutorial 12", ModeTutorial, 12, true, false},
        {"tutorial 14", ModeTutorial, 14, false, false}, {"showcase", ModeHeroShowcase, 0, true, true},
        {"versus", ModeVersus, 0, false, true},       {"co-op", ModeCoop, 0, false, true},
    };
    const auto savedMode = mode;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mode = c.mode, step = c.step;
        EXPECT_EQ(isTutorialBlockingEarlyWave(enc.scene), c.blocksWave);
        EXPECT_EQ(isAutoSendBlocked(enc.scene), c.blocksAuto);
    }
    mode = savedMode, step = 0;
}

TEST_F(HudGolden, FrameAllocatesNothingAfterWarmUp) {
    hudInputs in;
    in.showFPS = true, in.fps = 60;
    SceneDoor::modes(enc.scene).sel.tower = "pulse";
    in.cursorX = 200, in.cursorY = 220;  // a build cell's tooltip is open
    const Tower* t = enc.scene.world().towers[2];
    auto panel = [&] { hud.drawSingleUpgradeUI(scene.get(), enc.scene, in, *t, 1); };
    frame(in, panel);
    frame(in, panel);
    frame(in, panel);
    EXPECT_EQ(hudAllocs, 0u);
}

}  // namespace
}  // namespace hw::gameplay::hud
