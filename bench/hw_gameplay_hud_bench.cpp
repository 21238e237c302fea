// The full desktop HUD (and the phone's) over a running level-1 encounter (simrun's level-1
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
#include "internal/draw/primitives.hpp"
#include "internal/draw/shape_cache.hpp"
#include "internal/game/layout.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/hud/hud.hpp"
#include "internal/scenes/gameplay/input/phone_layout.hpp"
#include "internal/scenes/gameplay/input/selection.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/ui/crisp.hpp"

namespace {

hw::testing::AllocationCounter allocations(false);  // every thread

using namespace hw::gameplay;

// Level 1 with simrun's first four placements, 900 ticks in; entered once.
headlessEncounter& levelOneRunning() {
    static headlessEncounter* enc = [] {
        hw::data::Init();
        auto* e = new headlessEncounter;
        e->scene.SkipNextTowerShowcase();
        e->scene.SetSkipBriefing(true);
        e->enterCampaign(1, 1, 1, 1);
        const auto* pulse = hw::data::GetTower("pulse");
        const std::pair<double, double> at[] = {{670, 400}, {420, 440}, {1020, 500}, {1370, 500}};
        for (auto [x, y] : at) (void)placeTowerCore(e->scene, pulse, e->scene.modifiedTowerCost(pulse), x, y);
        for (int i = 0; i < 900; ++i) (void)e->scene.Update();
        return e;
    }();
    return *enc;
}

// One frame recorded as the host draws it: inside a crisp UI frame whose
// queued text is replayed onto the screen.
template <class F>
void recordHUDFrame(auto& g, drovik::Image* screen, drovik::Image* layer, F&& draw) {
    hw::bench::RecordFrame(g, [&] {
        hw::ui::BeginCrispUIFrame(screen, layer);
        draw();
        auto [regions, replay] = hw::ui::FinishCrispUIFrameForDirectReplay(true);
        (void)replay;
        hw::ui::ReplayCrispUICommands(screen);
    });
}

void BM_FullHUDFrame(benchmark::State& state) {
    auto& g = hw::bench::RecordingDriver();
    auto screen = drovik::newImage(drovik::Rectangle::Rect(0, 0, 1920, 1080), drovik::atlas::ImageTypeScreen);
    auto layer = drovik::NewImage(1920, 1080);
    headlessEncounter& enc = levelOneRunning();
    enc.scene.SetBuildList({"hero_overture", "pulse", "beam", "rapid", "splash", "missile", "tesla", "tempo", "nexus"});
    enc.scene.SetBuildTower("pulse");
    hud::gameplayHUD hud;
    hud.prepareEncounter();
    hud::hudInputs in;
    in.showFPS = true, in.fps = 60;
    in.cursorX = 200, in.cursorY = 220;  // the tooltip of a build cell is open

    auto frame = [&] {
        recordHUDFrame(g, screen.get(), layer.get(), [&] {
            hud.refreshWavePreviewEntries(enc.scene);
            hud.drawUI(screen.get(), enc.scene, in);
            hud.drawSingleUpgradeUI(screen.get(), enc.scene, in, *enc.scene.world().towers[2], 1);
        });
    };
    for (int i = 0; i < 60; i++) frame();  // warm-up: text runs, atlas pages, queues
    hw::bench::MeasureFrames(state, g, allocations, frame);
}
BENCHMARK(BM_FullHUDFrame)->Unit(benchmark::kMicrosecond);

// The same encounter on the phone class at 1280x720: the band with its FPS
// readout, the rail's drawer, a placed tower's docked panel with its chips
// and the threat roster.
void BM_FullPhoneHUDFrame(benchmark::State& state) {
    auto& g = hw::bench::RecordingDriver();
    headlessEncounter& enc = levelOneRunning();
    hw::game::InitScreenClass(hw::game::ScreenClassPhone);
    hw::game::InitLayout();
    const auto m = hud::currentHUDMetrics();
    enc.scene.SetBuildList({"pulse", "beam", "rapid", "splash", "missile", "tesla", "tempo", "nexus"});
    refreshPhoneControlLayout(enc.scene, m);
    selectTower(enc.scene, enc.scene.world().towers[2]);
    enc.scene.OpenUpgradePanel();

    auto screen = drovik::newImage(drovik::Rectangle::Rect(0, 0, 1280, 720), drovik::atlas::ImageTypeScreen);
    auto layer = drovik::NewImage(1280, 720);
    hud::gameplayHUD hud;
    hud.prepareEncounter();
    hud::hudInputs in;
    in.showFPS = true;
    auto frame = [&] {
        recordHUDFrame(g, screen.get(), layer.get(), [&] {
            hud.refreshWavePreviewEntries(enc.scene);
            hud.drawUI(screen.get(), enc.scene, in);
        });
    };
    for (int i = 0; i < 60; i++) frame();
    hw::bench::MeasureFrames(state, g, allocations, frame);
    clearSelection(enc.scene);
    hw::game::InitScreenClass(hw::game::ScreenClassDesktop);
    hw::game::InitLayout();
}
BENCHMARK(BM_FullPhoneHUDFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
