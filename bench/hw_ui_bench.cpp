// A typical menu screen of UI at 1920x1080, recorded through the whole image
// pipeline onto the recording driver: panels, buttons, bars, a heading and a
// few hundred text runs queued in the crisp layer and replayed.
// Reports the CPU time per frame, its draw calls and allocations.
#include <benchmark/benchmark.h>

#include "fork/drovik/image.hpp"
#include "fork/drovik/internal/atlas/atlas.hpp"
#include "fork/drovik/internal/graphicsdriver/recorddriver/recorddriver.hpp"
#include "fork/drovik/internal/uigraphics/uigraphics.hpp"
#include "internal/core/testing/alloc_counter.hpp"
#include "internal/render/shapes/primitives.hpp"
#include "internal/render/shapes/shape_cache.hpp"
#include "internal/ui/sample_screen.hpp"

namespace {

hw::testing::AllocationCounter allocations(false);  // every thread

void BM_MenuScreen(benchmark::State& state) {
    static drovik::recorddriver::Graphics g;
    static const bool started = [] {
        g.Record = false;
        drovik::uigraphics::InitImageLayer(nullptr);
        drovik::ui::SetGraphicsDriver(&g);
        (void)drovik::atlas::BeginFrame(&g);
        hw::shapes::InitRuntimePrimitives();
        hw::shapes::InitShapeCacheWithQuality(2);
        (void)drovik::atlas::EndFrame(&g);
        (void)drovik::atlas::SwapBuffers(&g);
        return true;
    }();
    (void)started;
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
        (void)drovik::atlas::BeginFrame(&g);
        scene->Clear();
        hw::ui::BeginCrispUIFrame(scene.get(), layer.get());
        hw::ui::sample::DrawScreen(scene.get(), toasts, runs, n / 60.0);
        auto [regions, replay] = hw::ui::FinishCrispUIFrameForDirectReplay(true);
        post->DrawImage(scene.get(), nullptr);
        if (replay) hw::ui::ReplayCrispUICommands(post.get());
        hw::ui::CompositeCrispUIRegions(post.get(), layer.get(), regions, nullptr);
        (void)drovik::atlas::EndFrame(&g);
        (void)drovik::atlas::SwapBuffers(&g);
    };
    for (int i = 0; i < 8; i++) frame(i);
    std::uint64_t frames = 0, allocs = 0;
    std::int64_t draws = 0;
    int n = 0;
    for (auto _ : state) {
        auto before = allocations.Count();
        auto drawsBefore = g.DrawCalls;
        frame(n++);
        allocs += allocations.Count() - before;
        draws += g.DrawCalls - drawsBefore;
        frames++;
    }
    double f = static_cast<double>(frames ? frames : 1);
    state.counters["allocations_per_frame"] = static_cast<double>(allocs) / f;
    state.counters["draw_calls_per_frame"] = static_cast<double>(draws) / f;
    hw::shapes::SetLayoutScaleSource(nullptr);
}
BENCHMARK(BM_MenuScreen)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace
