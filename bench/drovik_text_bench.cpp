// Lays out 1,000 strings and draws their glyph images onto a 1920x1080
// screen through the public image API, the command queue and the atlas onto
// the recording driver (which records nothing here): once with every cache
// warm, once after emptying the text caches each round. Reports the median
// and 99th-percentile time per string (wall and CPU) and the allocations
// per frame.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/figures.hpp"
#include "fork/drovik/image.hpp"
#include "fork/drovik/internal/atlas/atlas.hpp"
#include "fork/drovik/internal/buffered/buffered.hpp"
#include "fork/drovik/internal/graphicsdriver/recorddriver/recorddriver.hpp"
#include "fork/drovik/text/v2/face.hpp"
#include "internal/core/assets.hpp"
#include "internal/core/testing/alloc_counter.hpp"

namespace {

hw::testing::AllocationCounter allocations(false);  // every thread

using namespace drovik;
using namespace drovik::text;

hw::Result<std::shared_ptr<shaderir::Program>> compile(std::string_view) {
    auto p = std::make_shared<shaderir::Program>();
    auto v2 = shaderir::MakeType(shaderir::BasicType::Vec2);
    p->UniformNames = {"a", "b", "c", "d", "e", "f", "g"};
    p->Uniforms = {v2, shaderir::MakeArray(v2, 4), v2, v2, shaderir::MakeArray(v2, 4), shaderir::MakeArray(v2, 4),
                   shaderir::MakeType(shaderir::BasicType::Mat4)};
    std::vector<std::uint32_t> f(46, 1);
    for (int i = 10; i < 30; ++i) f[i] = 0;
    p->uniformFactors = f;
    p->Unit = shaderir::UnitPixels;
    return p;
}

recorddriver::Graphics& driver() {
    static recorddriver::Graphics* g = [] {
        auto* g = new recorddriver::Graphics;
        g->Record = false;
        SetShaderCompiler(compile);
        SetBuiltinShaderSource([](int, int, bool) -> std::string_view { return "builtin"; });
        atlas::Init(compile, "nearest", "linear");
        buffered::Init();
        ui::Init();
        ui::SetGraphicsDriver(g);
        (void)atlas::BeginFrame(g);
        (void)atlas::EndFrame(g);
        (void)atlas::SwapBuffers(g);
        return g;
    }();
    return *g;
}

FlowTextFace makeFace() {
    auto bytes = hw::assets::Get("fonts/Orbitron-Regular.ttf");
    FlowTextFace f;
    f.Source = *NewFlowTextFaceSource({bytes.data(), bytes.size()});
    f.Size = 18;
    return f;
}

std::vector<std::string> texts() {
    std::vector<std::string> t;
    for (int i = 0; i < 1000; i++) t.push_back("WAVE " + std::to_string(i) + "  GOLD " + std::to_string(i * 37 % 991));
    return t;
}

// One frame: every string laid out and its glyphs drawn in a grid.
void drawAll(Image* screen, const std::vector<std::string>& t, FlowTextFace& f, std::vector<Glyph>& g) {
    auto& d = driver();
    (void)atlas::BeginFrame(&d);
    LayoutOptions o{24, AlignCenter, AlignStart};
    DrawImageOptions io;
    for (size_t i = 0; i < t.size(); i++) {
        g.clear();
        AppendGlyphs(g, t[i], f, &o);
        double ox = 200.0 + static_cast<double>(i % 5) * 380, oy = 20.0 + static_cast<double>(i / 5 % 40) * 26;
        for (const Glyph& gl : g) {
            if (!gl.Image) continue;
            io.GeoM.Reset();
            io.GeoM.Translate(ox + gl.X, oy + gl.Y);
            io.ColorScale.Set(1, 0.8f, 0.2f, 1);
            screen->DrawImage(gl.Image.get(), &io);
        }
    }
    (void)atlas::EndFrame(&d);
    (void)atlas::SwapBuffers(&d);
}

constexpr double stringsPerFrame = 1000;

// Times every frame; between frames, before() runs untimed.
template <class Before>
void run(benchmark::State& state, Image* screen, const std::vector<std::string>& t, FlowTextFace& f,
         std::vector<Glyph>& g, Before before) {
    hw::bench::Samples perString(1 << 14);
    auto allocs0 = allocations.Count();
    for (auto _ : state) {
        before();
        perString.Start();
        drawAll(screen, t, f, g);
        perString.Stop(1e6 / stringsPerFrame);
    }
    // Read before the counters map allocates its own entries.
    auto allocs = allocations.Count() - allocs0;
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(stringsPerFrame));
    perString.Report(state, "us_per_string");
    state.counters["allocations_per_frame"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
}

void BM_DrawCachedStrings(benchmark::State& state) {
    driver();
    auto screen = newImage(Rectangle::Rect(0, 0, 1920, 1080), atlas::ImageTypeScreen);
    FlowTextFace f = makeFace();
    auto t = texts();
    std::vector<Glyph> g;
    drawAll(screen.get(), t, f, g);  // fills the caches
    drawAll(screen.get(), t, f, g);
    run(state, screen.get(), t, f, g, [] {});
}
BENCHMARK(BM_DrawCachedStrings)->Unit(benchmark::kMillisecond);

// Shaping and glyph images anew every round (the allocations are the
// caches refilling).
void BM_DrawUncachedStrings(benchmark::State& state) {
    driver();
    auto screen = newImage(Rectangle::Rect(0, 0, 1920, 1080), atlas::ImageTypeScreen);
    FlowTextFace f = makeFace();
    auto t = texts();
    std::vector<Glyph> g;
    run(state, screen.get(), t, f, g, [&] { f.Source->trimMemory(); });
}
BENCHMARK(BM_DrawUncachedStrings)->Unit(benchmark::kMillisecond);

}  // namespace
