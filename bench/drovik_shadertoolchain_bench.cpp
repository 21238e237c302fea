// Compiles the engine's built-in image shaders, through the front end with
// the prelude and both back ends; the time is per shader.

#include <benchmark/benchmark.h>

#include "fork/drovik/internal/builtinshader/builtinshader.hpp"
#include "fork/drovik/internal/graphics/shader.hpp"
#include "fork/drovik/internal/shaderir/glsl/glsl.hpp"
#include "fork/drovik/internal/shaderir/hlsl/hlsl.hpp"

namespace {

namespace bs = drovik::builtinshader;

// Every combination of three filters, three address modes and the boolean flag: 3 * 3 * 2 = 18
// sources. A new filter or address value is covered only if its loop bound grows.
std::vector<std::string_view> builtinSources() {
    std::vector<std::string_view> out;
    for (int f = 0; f < 3; ++f) {
        for (int a = 0; a < 3; ++a) {
            for (bool m : {false, true}) {
                out.push_back(bs::ShaderSource(static_cast<bs::Filter>(f), static_cast<bs::Address>(a), m));
            }
        }
    }
    return out;
}

void BM_CompileShader(benchmark::State& state) {
    auto sources = builtinSources();
    for (auto _ : state) {
        for (auto src : sources) benchmark::DoNotOptimize(drovik::graphics::CompileShader(src));
    }
    // Counts shaders rather than passes: 10 iterations over the 18 sources make 180 items.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(sources.size()));
}
BENCHMARK(BM_CompileShader);

// One front-end result feeds both back ends, so the gap to BM_CompileShader is the cost of
// generating HLSL and GLSL.
void BM_CompileShaderAndBackEnds(benchmark::State& state) {
    auto sources = builtinSources();
    for (auto _ : state) {
        for (auto src : sources) {
            auto p = drovik::graphics::CompileShader(src);
            // The first dereference opens the result, the second the program it points to.
            benchmark::DoNotOptimize(drovik::shaderir::hlsl::Compile(**p));
            benchmark::DoNotOptimize(drovik::shaderir::glsl::Compile(**p, drovik::shaderir::glsl::GLSLVersion::Default));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(sources.size()));
}
BENCHMARK(BM_CompileShaderAndBackEnds);

}  // namespace
