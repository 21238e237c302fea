#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "fork/drovik/text/v2/face.hpp"
#include "internal/core/assets.hpp"

namespace {

using namespace drovik::text;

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

// Layout with glyph images of 1,000 strings whose shaping and images are cached.
void BM_LayoutCached(benchmark::State& state) {
    FlowTextFace f = makeFace();
    auto t = texts();
    std::vector<Glyph> g;
    LayoutOptions o{24, AlignCenter, AlignStart};
    for (const auto& s : t) AppendGlyphs(g, s, f, &o);
    for (auto _ : state) {
        for (const auto& s : t) {
            g.clear();
            AppendGlyphs(g, s, f, &o);
        }
        benchmark::DoNotOptimize(g.data());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_LayoutCached)->Unit(benchmark::kMillisecond);

// The same after every cache was emptied: shaping and rasterising each time.
void BM_LayoutUncached(benchmark::State& state) {
    FlowTextFace f = makeFace();
    auto t = texts();
    std::vector<Glyph> g;
    LayoutOptions o{24, AlignCenter, AlignStart};
    for (auto _ : state) {
        f.Source->trimMemory();
        for (const auto& s : t) {
            g.clear();
            AppendGlyphs(g, s, f, &o);
        }
        benchmark::DoNotOptimize(g.data());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_LayoutUncached)->Unit(benchmark::kMillisecond);

}  // namespace
