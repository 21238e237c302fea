// The hub's campaign page with its stage preview at 1920x1080, recorded
// through the whole image pipeline onto the recording driver. Reports the
// CPU time of recording one frame, its draw calls and allocations.
#include <benchmark/benchmark.h>

#include "bench/recording_fixture.hpp"
#include "fork/drovik/image.hpp"
#include "fork/drovik/internal/atlas/atlas.hpp"
#include "fork/drovik/internal/graphicsdriver/recorddriver/recorddriver.hpp"
#include "fork/drovik/internal/uigraphics/uigraphics.hpp"
#include "internal/core/testing/alloc_counter.hpp"
#include "internal/data/data.hpp"
#include "internal/game/layout.hpp"
#include "internal/render/shapes/primitives.hpp"
#include "internal/render/shapes/shape_cache.hpp"
#include "internal/save/ledger.hpp"
#include "internal/scenes/gameplay/world/rand_source.hpp"
#include "internal/scenes/stageselect/fakes_test.hpp"
#include "internal/scenes/stageselect/wiring.hpp"
#include "internal/ui/ui.hpp"

namespace {

using namespace hw::stageselect;
using namespace hw::stageselect::testing;

hw::testing::AllocationCounter allocations(false);  // every thread

// The content, the package and a desktop layout at scale 1.
void startHub() {
    static const bool started = [] {
        hw::data::Init();
        hw::gameplay::InstallSimulationRandom();
        InitPackage();
        return true;
    }();
    (void)started;
    static double scale = 1;
    hw::shapes::SetLayoutScaleSource(&scale);
    hw::game::InitScreenClass(hw::game::ScreenClassDesktop);
    hw::game::InitLayout();
}

// Records the hub's frames, composed as the host composes them, after eight
// to warm up.
void measureHubFrames(benchmark::State& state, Scene& hub) {
    auto& g = hw::bench::RecordingDriver();
    auto scene = drovik::NewImage(1920, 1080);
    auto layer = drovik::NewImage(1920, 1080);
    auto post = drovik::newImage(drovik::Rectangle::Rect(0, 0, 1920, 1080), drovik::atlas::ImageTypeScreen);
    hw::ui::PrepareCrispUIResources(layer.get());
    auto frame = [&] {
        hw::bench::RecordFrame(g, [&] {
            scene->Clear();
            hw::ui::BeginCrispUIFrame(scene.get(), layer.get());
            hub.Draw(scene.get());
            auto [regions, replay] = hw::ui::FinishCrispUIFrameForDirectReplay(true);
            post->DrawImage(scene.get(), nullptr);
            if (replay) hw::ui::ReplayCrispUICommands(post.get());
            hw::ui::CompositeCrispUIRegions(post.get(), layer.get(), regions, nullptr);
        });
    };
    for (int i = 0; i < 8; i++) frame();
    hw::bench::MeasureFrames(state, g, allocations, frame);
    hw::shapes::SetLayoutScaleSource(nullptr);
}

void BM_HubCampaignFrame(benchmark::State& state) {
    startHub();

    fakeSetter setter;
    fakeLevelSetter level;
    fakeSave save;
    save.complete(3);
    save.crystals = 1250;
    fakeAudio audio;
    fakeActions actions;
    scriptedInput input;
    Scene hub(&setter, &level, &input);
    hub.SetSaveManager(&save);
    hub.SetAudioManager(&audio);
    hub.SetActions(&actions);
    hub.OnEnter();
    input.pressed = {44};  // into CAMPAIGN
    for (int i = 0; i < 16; ++i) {
        (void)hub.Update();
        input.clearEdges();
    }

    measureHubFrames(state, hub);
}
BENCHMARK(BM_HubCampaignFrame)->Unit(benchmark::kMillisecond);

// A hub over a real profile in memory, on the TOWERS page with the beam
// selected and its demo run for 120 ticks; skills: with pulse's tree open over
// it, two modes owned.
void hubProgressionFrame(benchmark::State& state, bool skills) {
    startHub();
    hw::save::Manager::Options o;
    o.Ledgers = hw::save::NewContentLedgerNormalizers();
    std::shared_ptr<hw::save::Manager> profile = hw::save::Manager::newManagerWithDir("", true, o);
    profile->LoadProfileFixture(hw::save::defaultPlayerData());
    for (int64_t l = 1; l <= 4; ++l) profile->CompleteLevel(l, 1000);
    profile->AddCrystals(5000);
    profile->UnlockTower("pulse");
    for (auto id : {"pulse_util_1", "pulse_util_2", "pulse_util_3", "pulse_util_4", "pulse_spd_1", "pulse_spd_2",
                    "pulse_spd_3", "pulse_spd_4"})
        profile->UnlockSkill("pulse", id);
    saveView view(profile);
    fakeSetter setter;
    fakeLevelSetter level;
    fakeAudio audio;
    fakeActions actions;
    scriptedInput input;
    Scene hub(&setter, &level, &input);
    hub.SetSaveManager(&view);
    hub.SetAudioManager(&audio);
    hub.SetActions(&actions);
    hub.towerDemoClock = [] { return int64_t(1234567); };
    hub.OnEnter();
    hub.activateSidebarGroup(GroupArsenal);
    auto tick = [&] {
        (void)hub.Update();
        input.clearEdges();
        actions.pressed.clear();
    };
    input.pressed = {44};  // into TOWERS
    tick();
    for (int i = 0; i < 15; ++i) tick();
    actions.pressed = {ActionNavDown};
    tick();
    actions.pressed = {ActionNavDown};
    tick();
    for (int i = 0; i < 120; ++i) tick();
    if (skills) hub.openSkillsPanel("pulse");

    measureHubFrames(state, hub);
}

void BM_HubTowersFrame(benchmark::State& state) { hubProgressionFrame(state, false); }
BENCHMARK(BM_HubTowersFrame)->Unit(benchmark::kMillisecond);

void BM_HubSkillsPanelFrame(benchmark::State& state) { hubProgressionFrame(state, true); }
BENCHMARK(BM_HubSkillsPanelFrame)->Unit(benchmark::kMillisecond);

}  // namespace
