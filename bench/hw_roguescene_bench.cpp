// The roguelike run HUD over a mid-run build (act 2, six towers, act
// modifiers, rerolls and shields), recorded onto the recording driver at
// 1920x1080 inside a crisp UI frame as the host draws it. Reports the CPU
// time of a frame, its draw calls and its allocations after warm-up.
#include <benchmark/benchmark.h>

#include "bench/recording_fixture.hpp"
#include "fork/drovik/image.hpp"
#include "fork/drovik/internal/atlas/atlas.hpp"
#include "internal/core/testing/alloc_counter.hpp"
#include "internal/data/data.hpp"
#include "internal/scenes/rogue/hud.hpp"
#include "internal/scenes/rogue/phone_rig_test.hpp"
#include "internal/scenes/rogue/screens_rig_test.hpp"
#include "internal/ui/crisp.hpp"

namespace {

hw::testing::AllocationCounter allocations(false);  // every thread

// One recorded frame of the scene inside a crisp UI frame, after `before`.
template <class F>
void sceneFrame(drovik::recorddriver::Graphics& g, drovik::Image* screen, drovik::Image* layer,
                hw::roguescene::Scene& scene, F before) {
    hw::bench::RecordFrame(g, [&] {
        before();
        hw::ui::BeginCrispUIFrame(screen, layer);
        scene.Draw(screen);
        auto [regions, replay] = hw::ui::FinishCrispUIFrameForDirectReplay(true);
        (void)regions, (void)replay;
        hw::ui::ReplayCrispUICommands(screen);
    });
}

void BM_RunHUDFrame(benchmark::State& state) {
    hw::data::Init();
    auto& g = hw::bench::RecordingDriver();
    auto screen = drovik::newImage(drovik::Rectangle::Rect(0, 0, 1920, 1080), drovik::atlas::ImageTypeScreen);
    auto layer = drovik::NewImage(1920, 1080);
    hw::rogue::RunState run;
    run.Act = 2, run.Heat = 14, run.Lives = 11, run.Currency = 482, run.Score = 31870, run.Seed = 1234567890123;
    run.Towers = {"hero_overture", "pulse", "beam", "rapid", "tesla", "nexus"};
    run.EventMods.DamageMult = 1.15, run.EventMods.FireRateMult = 0.9;
    run.EventRerollsLeft = 2, run.EmergencyShieldCharges = 1;
    double t = 0;
    auto frame = [&] {
        hw::bench::RecordFrame(g, [&] {
            hw::ui::BeginCrispUIFrame(screen.get(), layer.get());
            hw::roguescene::drawRunHUD(screen.get(), run, t += 1.0 / 60);
            auto [regions, replay] = hw::ui::FinishCrispUIFrameForDirectReplay(true);
            (void)regions, (void)replay;
            hw::ui::ReplayCrispUICommands(screen.get());
        });
    };
    for (int i = 0; i < 60; i++) frame();  // warm-up: text runs, atlas pages, queues
    hw::bench::MeasureFrames(state, g, allocations, frame);
}
BENCHMARK(BM_RunHUDFrame)->Unit(benchmark::kMicrosecond);

// A whole run screen as the scene draws it (screen, floating numbers, HUD,
// banner, tooltip), 60 ticks in so the cards have dealt: 0 event, 1 event
// outcome, 2 shop, 3 results, 4 reward, 5 rest, 6 act card, 7 run end, 8 map.
void BM_RunScreenFrame(benchmark::State& state) {
    hw::data::Init();
    auto& g = hw::bench::RecordingDriver();
    auto screen = drovik::newImage(drovik::Rectangle::Rect(0, 0, 1920, 1080), drovik::atlas::ImageTypeScreen);
    auto layer = drovik::NewImage(1920, 1080);
    namespace rsc = hw::roguescene;
    rsc::screenstest::rig r;
    const int64_t which = state.range(0);
    auto eventScene = [&] {
        r.scene->OnEnter();
        (void)r.scene->LaunchRogueScenario("event", "overture");
        r.tick(30);
    };
    switch (which) {
        case 0: eventScene(); break;
        case 1:
            eventScene();
            r.press(r.k.digits[0]);
            break;
        case 2:
            r.onMap();
            r.scene->Run()->Currency = 260;
            rsc::screensTestDoor::openShop(*r.scene);
            break;
        case 3:
            r.onMap();
            r.fightWon();
            break;
        case 4: r.onReward(); break;
        case 5:
            r.onMap();
            rsc::screensTestDoor::openRest(*r.scene);
            break;
        case 6:
            r.onMap();
            rsc::screensTestDoor::openActCard(*r.scene, 0);
            break;
        case 7:
            r.onMap();
            rsc::screensTestDoor::finalize(*r.scene, false);
            break;
        default:
            r.onMap();
            r.tick(200);  // the intro scroll is over
            break;
    }
    r.tick(60);
    r.in.x = 800, r.in.y = 600;  // over a card where the screen has one
    r.tick();
    auto frame = [&] { sceneFrame(g, screen.get(), layer.get(), *r.scene, [] {}); };
    for (int i = 0; i < 60; i++) frame();  // warm-up
    hw::bench::MeasureFrames(state, g, allocations, frame);
}
BENCHMARK(BM_RunScreenFrame)->DenseRange(0, 8)->Unit(benchmark::kMicrosecond);

// A phone page (1280x720 with side insets) ticked and drawn every frame:
// 0 archetypes, 1 market, 2 map. The page is built once; a frame only
// measures from the cache and draws.
void BM_PhoneRunFrame(benchmark::State& state) {
    hw::data::Init();
    auto& g = hw::bench::RecordingDriver();
    namespace rsc = hw::roguescene;
    rsc::phonetest::rig r;
    auto screen = drovik::newImage(drovik::Rectangle::Rect(0, 0, 1280, 720), drovik::atlas::ImageTypeScreen);
    auto layer = drovik::NewImage(1280, 720);
    switch (state.range(0)) {
        case 0: r.scene->OnEnter(); break;
        case 1:
            r.onMap();
            rsc::screensTestDoor::openShop(*r.scene);
            break;
        default: r.onMap(); break;
    }
    rsc::phoneTestDoor::dialogue(*r.scene).clear();
    auto frame = [&] { sceneFrame(g, screen.get(), layer.get(), *r.scene, [&] { r.step(); }); };
    for (int i = 0; i < 60; i++) frame();  // warm-up
    hw::bench::MeasureFrames(state, g, allocations, frame);
}
BENCHMARK(BM_PhoneRunFrame)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

}  // namespace
