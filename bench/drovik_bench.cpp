// A synthetic 1920x1080 frame: 3,000 sprites, 20,000 circles and text quads,
// recorded through the public image API onto the recording driver. Reports
// the median and 99th-percentile frame time (wall and CPU) and the
// allocations per frame.
#include <benchmark/benchmark.h>

#include "bench/figures.hpp"
#include "internal/core/testing/alloc_counter.hpp"

#include "fork/drovik/image.hpp"
#include "fork/drovik/internal/atlas/atlas.hpp"
#include "fork/drovik/internal/buffered/buffered.hpp"
#include "fork/drovik/internal/graphicsdriver/recorddriver/recorddriver.hpp"

namespace {
hw::testing::AllocationCounter allocations(false);  // every thread
}  // namespace

namespace {

using namespace drovik;

// Ignores the source and hands back the same uniform layout for every shader, so no real shader
// compilation enters the figures. UniformNames and Uniforms run in parallel, seven of each.
hw::Result<std::shared_ptr<shaderir::Program>> compile(std::string_view src) {
    auto p = std::make_shared<shaderir::Program>();
    auto v2 = shaderir::MakeType(shaderir::BasicType::Vec2);
    p->UniformNames = {"a", "b", "c", "d", "e", "f", "g"};
    p->Uniforms = {v2, shaderir::MakeArray(v2, 4), v2, v2, shaderir::MakeArray(v2, 4), shaderir::MakeArray(v2, 4),
                   shaderir::MakeType(shaderir::BasicType::Mat4)};
    // One factor for each 32-bit word of the uniforms above: 2 + 8 + 2 + 2 + 8 + 8 + 16 = 46.
    // Changing a uniform's type changes this count.
    std::vector<std::uint32_t> f(46, 1);
    // Words 10 to 29 belong to the uniforms c, d, e and f (2 + 2 + 8 + 8 words); a, b and the
    // matrix keep factor 1.
    for (int i = 10; i < 30; ++i) f[i] = 0;
    p->uniformFactors = f;
    p->Unit = shaderir::UnitPixels;
    (void)src;
    return p;
}

void BM_SyntheticFrame(benchmark::State& state) {
    static recorddriver::Graphics g;
    static bool once = false;
    // The library may call this function several times while it settles on an iteration count, but
    // the image layers are process-wide, so they are set up on the first call only. The driver is
    // static for the same reason: the layers keep using it on later calls.
    if (!once) {
        once = true;
        SetShaderCompiler(compile);
        SetBuiltinShaderSource([](int, int, bool) -> std::string_view { return "builtin"; });
        atlas::Init(compile, "nearest", "linear");
        buffered::Init();
        ui::Init();
        ui::SetGraphicsDriver(&g);
        (void)atlas::BeginFrame(&g);
        (void)atlas::EndFrame(&g);
        (void)atlas::SwapBuffers(&g);
    }
    g.Record = false;
    auto screen = newImage(Rectangle::Rect(0, 0, 1920, 1080), atlas::ImageTypeScreen);
    std::vector<std::unique_ptr<Image>> sprites;
    for (int i = 0; i < 16; ++i) {
        sprites.push_back(NewImage(48 + i, 48));
        std::vector<std::uint8_t> px(static_cast<size_t>(48 + i) * 48 * 4, 255);
        sprites.back()->WritePixels(px);
    }
    auto circle = NewImage(32, 32);
    auto glyphs = NewImage(512, 512);
    std::vector<Vertex> cv(4);
    // Two triangles, 0-1-2 and 1-2-3, share the diagonal from the top right to the bottom left
    // corner.
    const std::uint32_t idx[6] = {0, 1, 2, 1, 2, 3};
    DrawImageOptions o;
    DrawTrianglesOptions to;
    // Draws a square of side s at (x, y), sampling a square of the same size at (sx, sy) in src.
    // It rewrites the one vertex buffer on each call, so a quad costs the benchmark itself no
    // allocation.
    auto quad = [&](Image* src, float x, float y, float s, float sx, float sy) {
        cv[0] = {x, y, sx, sy, 1, 1, 1, 1};
        cv[1] = {x + s, y, sx + s, sy, 1, 1, 1, 1};
        cv[2] = {x, y + s, sx, sy + s, 1, 1, 1, 1};
        cv[3] = {x + s, y + s, sx + s, sy + s, 1, 1, 1, 1};
        screen->DrawTriangles32(cv, idx, src, &to);
    };
    auto frame = [&] {
        (void)atlas::BeginFrame(&g);
        for (int i = 0; i < 3000; ++i) {
            o.GeoM.Reset();
            // Integer division picks the row of a 40-wide grid: sprite 41 lands at (48, 14) and
            // the last, 2999, at (1872, 1036). Rows are 14 pixels apart but sprites 48 high, so
            // they overlap heavily.
            o.GeoM.Translate(i % 40 * 48, i / 40 * 14);
            screen->DrawImage(sprites[i % sprites.size()].get(), &o);
        }
        // The last circle starts at (1910.4, 1069.2), so with side 8 the whole grid stays on the
        // screen.
        for (int i = 0; i < 20000; ++i) quad(circle.get(), i % 200 * 9.6f, i / 200 * 10.8f, 8, 0, 0);
        for (int i = 0; i < 4000; ++i) quad(glyphs.get(), i % 160 * 12.0f, i / 160 * 40.0f, 12, i % 40 * 12, 0);
        (void)atlas::EndFrame(&g);
        (void)atlas::SwapBuffers(&g);
    };
    // Untimed frames first, so that one-off work of the early frames stays out of the samples and
    // of both counts, whose starting values are read afterwards.
    for (int i = 0; i < 20; ++i) frame();
    hw::bench::Samples times(1 << 16);
    auto draws0 = g.DrawCalls;
    auto allocs0 = allocations.Count();
    for (auto _ : state) {
        times.Start();
        frame();
        times.Stop(1e3);
    }
    // Read both before the counters map allocates its own entries.
    auto allocs = allocations.Count() - allocs0;
    auto draws = g.DrawCalls - draws0;
    auto frames = static_cast<double>(state.iterations());
    times.Report(state, "ms");
    state.counters["draw_calls_per_frame"] = static_cast<double>(draws) / frames;
    state.counters["allocations_per_frame"] = static_cast<double>(allocs) / frames;
}
BENCHMARK(BM_SyntheticFrame)->Unit(benchmark::kMillisecond);

}  // namespace
