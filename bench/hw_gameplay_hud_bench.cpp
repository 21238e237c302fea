// The full desktop HUD over a running level-1 encounter (simrun's level-1
// placements, 900 ticks in), recorded onto the recording driver at
// 1920x1080 inside a crisp UI frame, the wave preview's lists refreshed as
// the host does each frame. Reports the CPU time to record one HUD
// frame (with the upgrade panel of a placed tower open), its draw calls and
// its allocations after warm-up.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/recording_fixture.hpp"
#include "fork/drovik/image.hpp"
#include "fork/drovik/internal/atlas/atlas.hpp"
#include "fork/drovik/internal/graphicsdriver/recorddriver/recorddriver.hpp"
#include "fork/drovik/internal/uigraphics/uigraphics.hpp"
#include "internal/core/testing/alloc_counter.hpp"
#include "internal/data/data.hpp"
#include "internal/data/towers.hpp"
#include "internal/render/shapes/primitives.hpp"
#include "internal/render/shapes/shape_cache.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/hud/hud.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/tower.hpp"
#include "internal/ui/crisp.hpp"

namespace {

hw::testing::AllocationCounter allocations(false);  // every thread

using namespace hw::gameplay;

void BM_FullHUDFrame(benchmark::State& state) {
    auto& g = hw::bench::RecordingDriver();
    static const bool started = [] {
        hw::data::Init();
        return true;
    }();
    (void)started;

    auto screen = drovik::newImage(drovik::Rectangle::Rect(0, 0, 1920, 1080), drovik::atlas::ImageTypeScreen);
    auto layer = drovik::NewImage(1920, 1080);
    static headlessEncounter enc;
    static const bool entered = [] {
        SceneDoor::dev(enc.scene).skipTowerShowcase = SceneDoor::modes(enc.scene).aria.mcpSkipBriefing = true;
        enc.enterCampaign(1, 1, 1, 1);
        const auto* pulse = hw::data::GetTower("pulse");
        const std::pair<double, double> at[] = {{670, 400}, {420, 440}, {1020, 500}, {1370, 500}};
        for (auto [x, y] : at) (void)placeTowerCore(enc.scene, pulse, enc.scene.modifiedTowerCost(pulse), x, y);
        for (int i = 0; i < 900; ++i) (void)enc.scene.Update();
        SceneDoor::modes(enc.scene).sel.cachedUnlocked = {"hero_overture", "pulse", "beam",  "rapid", "splash",
                                                          "missile",       "tesla", "tempo", "nexus"};
        SceneDoor::modes(enc.scene).sel.tower = "pulse";
        return true;
    }();
    (void)entered;
    hud::gameplayHUD hud;
    hud.prepareEncounter();
    hud::hudInputs in;
    in.showFPS = true, in.fps = 60;
    in.cursorX = 200, in.cursorY = 220;  // the tooltip of a build cell is open

    auto frame = [&] {
        hw::bench::RecordFrame(g, [&] {
            hw::ui::BeginCrispUIFrame(screen.get(), layer.get());
            hud.refreshWavePreviewEntries(enc.scene);
            hud.drawUI(screen.get(), enc.scene, in);
            hud.drawSingleUpgradeUI(screen.get(), enc.scene, in, *enc.scene.world().towers[2], 1);
            auto [regions, replay] = hw::ui::FinishCrispUIFrameForDirectReplay(true);
            (void)replay;
            hw::ui::ReplayCrispUICommands(screen.get());
        });
    };
    for (int i = 0; i < 60; i++) frame();  // warm-up: text runs, atlas pages, queues
    hw::bench::MeasureFrames(state, g, allocations, frame);
}
BENCHMARK(BM_FullHUDFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
