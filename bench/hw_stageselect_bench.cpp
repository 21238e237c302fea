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
#include "internal/scenes/gameplay/world/rand_source.hpp"
#include "internal/scenes/stageselect/fakes_test.hpp"
#include "internal/ui/ui.hpp"

namespace {

using namespace hw::stageselect;
using namespace hw::stageselect::testing;

hw::testing::AllocationCounter allocations(false);  // every thread

void BM_HubCampaignFrame(benchmark::State& state) {
    auto& g = hw::bench::RecordingDriver();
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
BENCHMARK(BM_HubCampaignFrame)->Unit(benchmark::kMillisecond);

}  // namespace
