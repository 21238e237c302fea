// A deck view's worth of card icons (40 cards, 96 px) recorded through the
// whole image pipeline onto the recording driver. Reports the CPU time per
// frame, its draw calls and allocations.
#include <benchmark/benchmark.h>

#include "fork/drovik/image.hpp"
#include "fork/drovik/internal/atlas/atlas.hpp"
#include "fork/drovik/internal/graphicsdriver/recorddriver/recorddriver.hpp"
#include "fork/drovik/internal/uigraphics/uigraphics.hpp"
#include "internal/core/testing/alloc_counter.hpp"
#include "internal/render/rogueicons/rogueicons.hpp"
#include "internal/draw/primitives.hpp"

namespace {

hw::testing::AllocationCounter allocations(false);  // every thread

// Draws the same 40 icons each frame and sums allocations and draw calls around the frame itself,
// leaving the benchmark loop's own work out of the counters.
void BM_CardIconFrame(benchmark::State& state) {
    // Static because its address is handed to the image layer below and must stay valid when the
    // benchmark function is entered again; the one-time setup then runs only on the first entry.
    static drovik::recorddriver::Graphics g;
    static const bool started = [] {
        g.Record = false;
        drovik::uigraphics::InitImageLayer(nullptr);
        drovik::ui::SetGraphicsDriver(&g);
        (void)drovik::atlas::BeginFrame(&g);
        // Made inside a begun frame of its own, before the first icon is drawn.
        hw::shapes::InitRuntimePrimitives();
        (void)drovik::atlas::EndFrame(&g);
        (void)drovik::atlas::SwapBuffers(&g);
        return true;
    }();
    (void)started;

    auto screen = drovik::newImage(drovik::Rectangle::Rect(0, 0, 1920, 1080), drovik::atlas::ImageTypeScreen);
    const auto cards = hw::rogue::AllCards();
    auto frame = [&] {
        (void)drovik::atlas::BeginFrame(&g);
        // Ten icons to a row, four rows, taking every fifth card and wrapping round the catalogue.
        // Icon 23 is at x 580, y 460; the last, 39, at x 1660, y 660, so all of them fit on the
        // screen.
        for (int i = 0; i < 40; i++)
            hw::rogueicons::DrawCardIcon(screen.get(), &cards[size_t(i * 5) % cards.size()], {235, 245, 255, 255},
                                         40 + (i % 10) * 180, 60 + (i / 10) * 200, 96, 96, 1, 0xffffc800);
        (void)drovik::atlas::EndFrame(&g);
        (void)drovik::atlas::SwapBuffers(&g);
    };
    // Unmeasured frames first, so that work done only on first use stays out of the averages.
    for (int i = 0; i < 8; i++) frame();
    std::uint64_t frames = 0, allocs = 0;
    std::int64_t draws = 0;
    for (auto _ : state) {
        auto before = allocations.Count();
        auto drawsBefore = g.DrawCalls;
        frame();
        allocs += allocations.Count() - before;
        draws += g.DrawCalls - drawsBefore;
        frames++;
    }
    // Divides by 1 when no frame ran, so the counters come out as 0 instead of NaN.
    double f = static_cast<double>(frames ? frames : 1);
    state.counters["allocations_per_frame"] = static_cast<double>(allocs) / f;
    state.counters["draw_calls_per_frame"] = static_cast<double>(draws) / f;
}
BENCHMARK(BM_CardIconFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
