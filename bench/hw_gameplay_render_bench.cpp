// A full-capacity battlefield frame (bench/full_field.hpp) recorded through
// the whole image pipeline onto the recording driver at 1920x1080.
// Reports the CPU time to record one frame, its draw calls and allocations;
// hw_gameplay_render_mesa_bench times the same frame drawn by Mesa.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "bench/full_field.hpp"
#include "bench/recording_fixture.hpp"
#include "fork/drovik/image.hpp"
#include "fork/drovik/internal/atlas/atlas.hpp"
#include "fork/drovik/internal/graphicsdriver/recorddriver/recorddriver.hpp"
#include "fork/drovik/internal/uigraphics/uigraphics.hpp"
#include "internal/core/testing/alloc_counter.hpp"
#include "internal/data/data.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/draw/shape_cache.hpp"
#include "internal/scenes/gameplay/render/frame.hpp"
#include "internal/scenes/gameplay/parts/presentation.hpp"

namespace {

hw::testing::AllocationCounter allocations(false);  // every thread

using namespace hw::gameplay;

void BM_FullCapacityFrame(benchmark::State& state) {
    auto& g = hw::bench::RecordingDriver();
    static const bool started = [] {
        hw::data::Init();
        return true;
    }();
    (void)started;

    auto screen = drovik::newImage(drovik::Rectangle::Rect(0, 0, 1920, 1080), drovik::atlas::ImageTypeScreen);
    static hw::bench::fullField field;
    render::battlefieldRenderer r;
    r.useWorkers(int(state.range(0)));  // threads the frame's per-enemy passes spread over
    render::frameInputs in = hw::bench::fullFieldFrameInputs();
    hw::bench::RecordFrame(g, [&] { r.prepareEncounter(field.w); });

    auto frame = [&] {
        hw::bench::RecordFrame(g, [&] {
            r.drawProductionFrame(screen.get(), field.w, field.look, in);
        });
    };
    for (int i = 0; i < 120; i++) frame();  // warm-up: text runs, atlas pages, queues
    hw::bench::MeasureFrames(state, g, allocations, frame);
    state.counters["batch_flushes_per_frame"] =
        static_cast<double>(r.stats.batchFlushes) / static_cast<double>(state.iterations() + 120);
    state.counters["frame_digest"] = static_cast<double>(hw::bench::RecordedFrameDigest(g, frame));
    // What the frame hands the driver: its writing is bound by these bytes.
    state.counters["vertex_bytes_per_frame"] = static_cast<double>(g.LastVertexBytes);
    state.counters["index_bytes_per_frame"] = static_cast<double>(g.LastIndices.size() * sizeof(std::uint32_t));
    state.counters["set_vertices_per_frame"] = static_cast<double>(g.SetVerticesCalls) / static_cast<double>(g.Frames);
}
BENCHMARK(BM_FullCapacityFrame)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace
