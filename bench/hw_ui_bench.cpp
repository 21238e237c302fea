// A typical menu screen of UI at 1920x1080, recorded through the whole image
// pipeline onto the recording driver: panels, buttons, bars, a heading and a
// few hundred text runs queued in the crisp layer and replayed.
// Reports the CPU time per frame, its draw calls and allocations.
#include <benchmark/benchmark.h>

#include "bench/recording_fixture.hpp"
#include "fork/drovik/image.hpp"
#include "fork/drovik/internal/atlas/atlas.hpp"
#include "fork/drovik/internal/graphicsdriver/recorddriver/recorddriver.hpp"
#include "fork/drovik/internal/uigraphics/uigraphics.hpp"
#include "internal/core/testing/alloc_counter.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/draw/shape_cache.hpp"
#include "internal/ui/sample_screen.hpp"

namespace {

hw::testing::AllocationCounter allocations(false);  // every thread

void BM_MenuScreen(benchmark::State& state) {
    auto& g = hw::bench::RecordingDriver();
    static double scale = 3;  // 640x360 reference pixels on a 1920x1080 target
    hw::shapes::SetLayoutScaleSource(&scale);

    const int runs = int(state.range(0));
    auto scene = drovik::NewImage(1920, 1080);
    auto layer = drovik::NewImage(1920, 1080);
    auto post = drovik::newImage(drovik::Rectangle::Rect(0, 0, 1920, 1080), drovik::atlas::ImageTypeScreen);
    hw::ui::PrepareCrispUIResources(layer.get());
    auto toasts = hw::ui::NewToastDisplay();
    toasts.Push("ACHIEVEMENT UNLOCKED", "First Light", "Place your first tower");
    toasts.Update(1);

    auto frame = [&](int n) {
        hw::bench::RecordFrame(g, [&] {
            scene->Clear();
            hw::ui::BeginCrispUIFrame(scene.get(), layer.get());
            hw::ui::sample::DrawScreen(scene.get(), toasts, runs, n / 60.0);
            auto [regions, replay] = hw::ui::FinishCrispUIFrameForDirectReplay(true);
            post->DrawImage(scene.get(), nullptr);
            if (replay) hw::ui::ReplayCrispUICommands(post.get());
            hw::ui::CompositeCrispUIRegions(post.get(), layer.get(), regions, nullptr);
        });
    };
    for (int i = 0; i < 8; i++) frame(i);
    int n = 0;
    hw::bench::MeasureFrames(state, g, allocations, [&] { frame(n++); });
    hw::shapes::SetLayoutScaleSource(nullptr);
}
BENCHMARK(BM_MenuScreen)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace
