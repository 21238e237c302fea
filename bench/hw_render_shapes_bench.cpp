// A busy battlefield frame recorded through the whole image pipeline onto the
// recording driver at 1920x1080: 3,000 glow sprites, 20,000 batched circles,
// 1,000 live particles, a line batch and a rectangle.
// Reports the CPU time per frame, its draw calls and allocations.
#include <benchmark/benchmark.h>

#include "fork/drovik/image.hpp"
#include "fork/drovik/internal/atlas/atlas.hpp"
#include "fork/drovik/internal/graphicsdriver/recorddriver/recorddriver.hpp"
#include "fork/drovik/internal/uigraphics/uigraphics.hpp"
#include "internal/core/testing/alloc_counter.hpp"
#include "internal/render/particles/particles.hpp"
#include "internal/draw/catalogue.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/draw/shape_cache.hpp"

namespace {

// Process-wide counter that BM_BusyFrame reads before and after a frame; only differences between
// two readings are used, so allocations made during set-up do not reach the result.
hw::testing::AllocationCounter allocations(false);  // every thread

using namespace hw::shapes;

void BM_BusyFrame(benchmark::State& state) {
    // The benchmark library may call this function several times while it settles on an iteration
    // count. The statics keep one driver and run the set-up below only on the first call.
    static drovik::recorddriver::Graphics g;
    static const bool started = [] {
        g.Record = false;
        drovik::uigraphics::InitImageLayer(nullptr);
        drovik::ui::SetGraphicsDriver(&g);
        (void)drovik::atlas::BeginFrame(&g);
        // The shared primitives and shape cache are built between BeginFrame and EndFrame, after
        // the driver has been registered with the ui layer.
        InitRuntimePrimitives();
        InitShapeCacheWithQuality(2);
        (void)drovik::atlas::EndFrame(&g);
        (void)drovik::atlas::SwapBuffers(&g);
        return true;
    }();
    (void)started;

    auto screen = drovik::newImage(drovik::Rectangle::Rect(0, 0, 1920, 1080), drovik::atlas::ImageTypeScreen);
    auto sprites = NewSpriteBatch(3000);
    auto sparks = NewSpriteBatch(1000);
    hw::particles::System particles(1000);
    CircleBatch circles = NewCircleBatch(20000);
    LineBatch lines = NewLineBatch(400);
    const RGBA colours[] = {{255, 80, 80, 255}, {80, 255, 160, 200}, {90, 160, 255, 255}, {255, 220, 60, 180}};

    // One full frame. The offset n slides the sprites, circles and explosions sideways so that
    // successive frames differ: sprite 100 at n = 3 lands on x = (3700 + 3) % 1920 = 1783.
    auto frame = [&](int n) {
        (void)drovik::atlas::BeginFrame(&g);
        sprites->Reset();
        sprites->SetTarget(screen.get());
        circles.Reset();
        lines.Reset();
        for (int i = 0; i < 3000; i++) {
            sprites->AddGlowSprite(i % 28, (i * 37 + n) % 1920, (i * 53) % 1080, 12, i * 0.01, colours[i % 4]);
        }
        for (int i = 0; i < 20000; i++) circles.Add(colours[i % 4], (i * 17 + n) % 1920, (i * 29) % 1080, 3);
        // Keep the pool full: 1,000 live particles a frame.
        for (int i = 0; particles.Count() < 1000 && i < 200; i++) {
            // The loop's limit of 200 explosions ends the top-up even if the pool is still short
            // of 1,000.
            particles.SpawnExplosion((i * 41 + n) % 1920, (i * 23) % 1080, colours[i % 4], 8);
        }
        // A fixed step, not measured time, so the simulation advances with the number of frames
        // and not with the speed of the machine.
        particles.Update(1 / 60.0);
        sparks->Reset();
        particles.DrawBatched(*sparks);
        // Slanted lines over the full height: the last, i = 299, runs from x = 1794 to 1834. The
        // 300 lines stay within the 400 the batch was created for.
        for (int i = 0; i < 300; i++) lines.Add(colours[i % 4], i * 6, 0, i * 6 + 40, 1080, 1.5);
        DrawRect(screen.get(), colours[0], 10, 10, 300, 40);
        sprites->Draw(screen.get());
        sparks->Draw(screen.get());
        circles.Draw(screen.get());
        lines.Draw(screen.get());
        (void)drovik::atlas::EndFrame(&g);
        (void)drovik::atlas::SwapBuffers(&g);
    };
    // Untimed frames that fill the particle pool and let first-use work happen before anything is
    // counted.
    for (int i = 0; i < 8; i++) frame(i);
    std::uint64_t frames = 0, allocs = 0;
    std::int64_t draws = 0;
    int n = 0;
    for (auto _ : state) {
        auto before = allocations.Count();
        // DrawCalls keeps running across frames, warm-up included, so each frame's share is taken
        // as a difference.
        auto drawsBefore = g.DrawCalls;
        frame(n++);
        allocs += allocations.Count() - before;
        draws += g.DrawCalls - drawsBefore;
        frames++;
    }
    // Keeps the division defined when the loop ran no iterations.
    double f = static_cast<double>(frames ? frames : 1);
    state.counters["allocations_per_frame"] = static_cast<double>(allocs) / f;
    state.counters["draw_calls_per_frame"] = static_cast<double>(draws) / f;
}
BENCHMARK(BM_BusyFrame)->Unit(benchmark::kMillisecond);

}  // namespace
