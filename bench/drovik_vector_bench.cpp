// Route outlines as the game draws them: polylines stroked into kept outline
// paths and filled anti-aliased through one prepared FillContext onto a
// 1920x1080 screen, recorded through the whole image pipeline onto the
// recording driver. Reports the time and the allocations per frame.
#include <benchmark/benchmark.h>

#include "internal/core/testing/alloc_counter.hpp"

#include <vector>

#include "fork/drovik/image.hpp"
#include "fork/drovik/internal/atlas/atlas.hpp"
#include "fork/drovik/internal/uigraphics/uigraphics.hpp"
#include "fork/drovik/internal/graphicsdriver/recorddriver/recorddriver.hpp"
#include "fork/drovik/vector/fill.hpp"

namespace {
hw::testing::AllocationCounter allocations(false);  // every thread
}  // namespace

namespace {

using namespace drovik;

void BM_RouteOutlinesFrame(benchmark::State& state) {
    static recorddriver::Graphics g;
    // Google Benchmark may call this function several times while it settles the iteration count,
    // so the static initialiser makes the driver setup and the empty first frame happen once per
    // process, before the first image is made.
    static const bool started = [] {
        g.Record = false;
        uigraphics::InitImageLayer(nullptr);
        ui::SetGraphicsDriver(&g);
        (void)atlas::BeginFrame(&g);
        (void)atlas::EndFrame(&g);
        (void)atlas::SwapBuffers(&g);
        return true;
    }();
    (void)started;

    auto screen = newImage(Rectangle::Rect(0, 0, 1920, 1080), atlas::ImageTypeScreen);
    constexpr int kRoutes = 20, kPoints = 30;
    vector::FillContext ctx;
    // Here 4 * 30 + 16 = 136, the same figure that each outline path reserves below; change them
    // together.
    ctx.PrepareShared(screen.get(), kRoutes, 2, 4 * kPoints + 16);
    vector::PrepareSharedAtlasRegion(screen.get(), Rectangle::Rect(0, 0, 400, 600), kRoutes, true);
    (void)vector::PrepareShaders();
    std::vector<vector::Path> polylines(kRoutes), outlines(kRoutes);
    for (auto& p : polylines) p.Reserve(1, kPoints + 1);
    for (auto& o : outlines) o.Reserve(2, 4 * kPoints + 16);
    vector::DrawPathOptions d;
    d.FillContext = &ctx;
    d.AntiAlias = true;
    vector::AddStrokeOptions so{{6, vector::LineCapButt, vector::LineJoinMiter, 2.5f}, {}};

    std::uint64_t frames = 0, allocs = 0;
    auto frame = [&](int n) {
        (void)atlas::BeginFrame(&g);
        for (int r = 0; r < kRoutes; r++) {
            vector::Path& p = polylines[r];
            p.Reset();
            // Routes stand in five columns and four rows; r / 5 is an integer division, giving the
            // row. Route 19 starts at (1560, 790) and its points reach at most x = 1879 and y =
            // 940, so the whole grid stays on the screen.
            float x0 = 40.f + static_cast<float>(r % 5) * 380, y0 = 40.f + static_cast<float>(r / 5) * 250;
            p.MoveTo(x0, y0);
            // MoveTo has already placed point 0, so k starts at 1. Adding n shifts the zigzag each
            // frame, and the shape repeats after seven frames.
            for (int k = 1; k < kPoints; k++)
                p.LineTo(x0 + static_cast<float>(k) * 11, y0 + static_cast<float>((k + n) % 7) * 25);
            outlines[r].Reset();
            outlines[r].AddStroke(p, &so);
            d.ColorScale.Set(0.9f, 0.6f, 0.2f, 1);
            vector::FillPath(screen.get(), &outlines[r], nullptr, &d);
        }
        // Must stay after the last FillPath of the frame and before EndFrame, as every route goes
        // through this one context.
        ctx.Flush();
        (void)atlas::EndFrame(&g);
        (void)atlas::SwapBuffers(&g);
    };
    // Eight warm-up frames cover all seven zigzag shifts, so buffers that grow on first use do so
    // before allocations are counted.
    for (int i = 0; i < 8; i++) frame(i);
    int n = 0;
    for (auto _ : state) {
        auto before = allocations.Count();
        frame(n++);
        allocs += allocations.Count() - before;
        frames++;
    }
    state.counters["allocations_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames ? frames : 1);
    state.counters["routes_per_frame"] = kRoutes;
}
BENCHMARK(BM_RouteOutlinesFrame)->Unit(benchmark::kMillisecond);

}  // namespace
