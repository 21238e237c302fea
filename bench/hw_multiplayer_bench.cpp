// The state frame at the caps: the host's build and compression each
// network tick, and the guest's decompression and decode into its lists.

#include <benchmark/benchmark.h>

#include "internal/core/testing/alloc_counter.hpp"
#include "internal/multiplayer/statesync.hpp"
#include "internal/multiplayer/statesync_fixture.hpp"

namespace {

using namespace hw::multiplayer;

void BM_HostStateFrameAtCaps(benchmark::State& state) {
    const FrameFixture f = FrameFixture::AtCaps();
    FrameBuilder builder;
    std::vector<uint8_t> packed(MaxCompressedFrameBytes);
    hw::testing::AllocationCounter allocations;
    size_t bytes = 0;
    for (auto _ : state) {
        builder.Reset();
        auto raw = SerializeFrame(builder, f.header, f.enemies, f.projectiles, f.towers, f.clouds, f.events);
        auto n = CompressFrame(packed, raw);
        bytes = n ? *n : 0;
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["allocations_per_frame"] =
        static_cast<double>(allocations.Count()) / static_cast<double>(state.iterations());
    state.counters["compressed_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_HostStateFrameAtCaps);

void BM_GuestStateFrameDecodeAtCaps(benchmark::State& state) {
    const FrameFixture f = FrameFixture::AtCaps();
    FrameBuilder builder;
    std::vector<uint8_t> packed(MaxCompressedFrameBytes);
    auto raw = SerializeFrame(builder, f.header, f.enemies, f.projectiles, f.towers, f.clouds, f.events);
    packed.resize(*CompressFrame(packed, raw));
    std::vector<uint8_t> scratch(MaxFrameBytes);
    DecodedFrame frame;
    auto decode = [&] {
        auto n = DecompressFrame(scratch, packed);
        auto r = frame.decode(std::span<const uint8_t>(scratch).first(n ? *n : 0));
        benchmark::DoNotOptimize(r);
    };
    decode();  // the lists grow once
    hw::testing::AllocationCounter allocations;
    for (auto _ : state) decode();
    state.counters["allocations_per_frame"] =
        static_cast<double>(allocations.Count()) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_GuestStateFrameDecodeAtCaps);

}  // namespace
