// The full-capacity battlefield frame (bench/full_field.hpp) drawn at
// 1920x1080 on the OpenGL driver over whatever GL the offscreen window layer
// finds (Mesa's llvmpipe here). Each frame is timed in parts: recording it
// (the renderer and the image pipeline, as the recording bench measures),
// handing its commands to GL (gl_submit_), and everything from the end of the
// recording until Mesa has drawn the frame, waited for by reading back one
// pixel (mesa_draw_). Mesa rasterises on threads of its own, so the wall-clock
// figures are the ones to read there.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/figures.hpp"
#include "bench/full_field.hpp"
#include "fork/drovik/image.hpp"
#include "fork/drovik/internal/atlas/atlas.hpp"
#include "fork/drovik/internal/gltest/gltest.hpp"
#include "internal/data/data.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/draw/shape_cache.hpp"
#include "internal/scenes/gameplay/render/frame.hpp"
#include "internal/scenes/gameplay/parts/presentation.hpp"

namespace {

using namespace hw::gameplay;

void BM_FullCapacityFrameOnMesa(benchmark::State& state) {
    auto& gl = drovik::testgl::start();
    if (!gl.failure.empty()) {
        state.SkipWithError(gl.failure.c_str());
        return;
    }
    auto* g = gl.g.get();
    static const bool started = [] {
        hw::data::Init();
        return drovik::testgl::frame([] {
            hw::shapes::InitRuntimePrimitives();
            if (!hw::shapes::shapeCache()) hw::shapes::InitShapeCacheWithQuality(2);
        });
    }();
    if (!started) {
        state.SkipWithError("the first GL frame failed");
        return;
    }

    auto screen = drovik::NewImage(1920, 1080);
    static hw::bench::fullField field;
    render::battlefieldRenderer r;
    r.useWorkers(int(state.range(0)));  // threads the frame's per-enemy passes spread over
    render::frameInputs in = hw::bench::fullFieldFrameInputs();
    (void)drovik::testgl::frame([&] { r.prepareEncounter(field.w); });

    hw::bench::Samples record(1 << 12), submit(1 << 12), raster(1 << 12);
    bool failed = false;
    auto frame = [&](bool measured) {
        if (!drovik::atlas::BeginFrame(g)) return false;
        if (measured) record.Start();
        r.drawProductionFrame(screen.get(), field.w, field.look, in);
        if (measured) record.Stop(1e3), submit.Start(), raster.Start();
        const bool ended = drovik::atlas::EndFrame(g) && drovik::atlas::SwapBuffers(g);
        if (measured) submit.Stop(1e3);
        (void)screen->At(0, 0);  // waits for every draw of the frame
        if (measured) raster.Stop(1e3);
        return ended;
    };
    for (int i = 0; i < 30 && !failed; i++) failed = !frame(false);  // warm-up: programs, atlas pages, text runs
    for (auto _ : state) {
        if (!failed) failed = !frame(true);
    }
    if (failed) {
        state.SkipWithError("a GL frame failed");
        return;
    }
    record.Report(state, "ms", "record_");
    submit.Report(state, "ms", "gl_submit_");
    raster.Report(state, "ms", "mesa_draw_");
}
BENCHMARK(BM_FullCapacityFrameOnMesa)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace
