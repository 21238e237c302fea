#pragma once

// The drawing benchmarks' fixture: frames recorded through the whole image
// pipeline onto the recording driver, with the allocations and draw calls
// of each measured frame.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

#include "bench/figures.hpp"
#include "fork/drovik/internal/atlas/atlas.hpp"
#include "fork/drovik/internal/graphicsdriver/recorddriver/recorddriver.hpp"
#include "fork/drovik/internal/uigraphics/uigraphics.hpp"
#include "internal/core/testing/alloc_counter.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/draw/shape_cache.hpp"

namespace hw::bench {

// One frame on the driver around draw.
template <class F>
void RecordFrame(drovik::recorddriver::Graphics& g, F&& draw) {
    (void)drovik::atlas::BeginFrame(&g);
    draw();
    (void)drovik::atlas::EndFrame(&g);
    (void)drovik::atlas::SwapBuffers(&g);
}

// The process's recording driver under the image layer, with the white
// texel and the shape cache made in its first frame; started once.
inline drovik::recorddriver::Graphics& RecordingDriver() {
    static drovik::recorddriver::Graphics g;
    static const bool started = [] {
        g.Record = false;
        drovik::uigraphics::InitImageLayer(nullptr);
        drovik::ui::SetGraphicsDriver(&g);
        RecordFrame(g, [] {
            hw::shapes::InitRuntimePrimitives();
            hw::shapes::InitShapeCacheWithQuality(2);
        });
        return true;
    }();
    (void)started;
    return g;
}

// Runs frame once per iteration and reports its median and 99th-percentile
// time (wall and CPU), allocations and draw calls.
template <class F>
void MeasureFrames(benchmark::State& state, drovik::recorddriver::Graphics& g,
                   hw::testing::AllocationCounter& allocations, F&& frame) {
    std::uint64_t frames = 0, allocs = 0;
    std::int64_t draws = 0;
    Samples times(1 << 16);
    for (auto _ : state) {
        const auto before = allocations.Count();
        const auto drawsBefore = g.DrawCalls;
        times.Start();
        frame();
        times.Stop(1e3);
        allocs += allocations.Count() - before;
        draws += g.DrawCalls - drawsBefore;
        frames++;
    }
    const double f = static_cast<double>(frames ? frames : 1);
    times.Report(state, "ms");
    state.counters["allocations_per_frame"] = static_cast<double>(allocs) / f;
    state.counters["draw_calls_per_frame"] = static_cast<double>(draws) / f;
}

// A digest of one frame as the driver receives it: how many calls it logs
// and the last vertices and indices handed to it, so two builds can show
// they record the same frame (the calls' image ids count up with every run
// of the benchmark, so they stay out). Allocates; taken after the timed
// frames.
template <class F>
std::uint32_t RecordedFrameDigest(drovik::recorddriver::Graphics& g, F&& frame) {
    const bool record = g.Record;
    g.Record = true;
    g.Calls.clear();
    frame();
    std::uint64_t h = 0xCBF29CE484222325ull;
    auto mix = [&h](const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; i++) h = (h ^ b[i]) * 0x100000001B3ull;
    };
    const size_t calls = g.Calls.size();
    mix(&calls, sizeof calls);
    mix(g.LastVertices.data(), g.LastVertices.size() * sizeof(float));
    mix(g.LastIndices.data(), g.LastIndices.size() * sizeof(std::uint32_t));
    g.Calls.clear();
    g.Record = record;
    return static_cast<std::uint32_t>(h ^ (h >> 32));
}

}  // namespace hw::bench
