// The state frame at the caps: the host's build and compression each
// network tick, and the guest's decompression and decode into its lists.

#include <benchmark/benchmark.h>

#include "internal/core/testing/alloc_counter.hpp"
#include "internal/multiplayer/match/fullsync.hpp"
#include "internal/multiplayer/statesync.hpp"
#include "internal/multiplayer/statesync_fixture.hpp"

namespace {

using namespace hw::multiplayer;

// Runs one unchanging fixture through serialise and compress over and over. The builder and the
// output buffer live outside the loop, so an iteration shows the steady cost of a network tick,
// not the cost of setting up.
void BM_HostStateFrameAtCaps(benchmark::State& state) {
    const FrameFixture f = FrameFixture::AtCaps();
    FrameBuilder builder;
    std::vector<uint8_t> packed(MaxCompressedFrameBytes);
    size_t bytes = 0;
    auto build = [&] {
        builder.Reset();
        auto raw = SerializeFrame(builder, f.header, f.enemies, f.projectiles, f.towers, f.clouds, f.events);
        auto n = CompressFrame(packed, raw);
        // A compression that yields nothing is reported as 0 bytes, so a failure shows up in the
        // compressed_bytes counter.
        bytes = n ? *n : 0;
        benchmark::DoNotOptimize(bytes);
    };
    build();  // the builder grows once, as on the host's first network tick
    // Created after the first build, because its count is read below without subtracting a
    // baseline; the builder's initial growth would otherwise be spread over the iterations.
    hw::testing::AllocationCounter allocations;
    for (auto _ : state) build();
    state.counters["allocations_per_frame"] =
        static_cast<double>(allocations.Count()) / static_cast<double>(state.iterations());
    // The size left by the last build, which stands for them all since the input never changes.
    state.counters["compressed_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_HostStateFrameAtCaps);

// The frame is built and packed once up front, so the loop times the guest's half alone: unpacking
// into scratch, then decoding into lists that are reused from one call to the next.
void BM_GuestStateFrameDecodeAtCaps(benchmark::State& state) {
    const FrameFixture f = FrameFixture::AtCaps();
    FrameBuilder builder;
    std::vector<uint8_t> packed(MaxCompressedFrameBytes);
    auto raw = SerializeFrame(builder, f.header, f.enemies, f.projectiles, f.towers, f.clouds, f.events);
    // CompressFrame gets the buffer at its full capacity and finishes before resize runs, which
    // then trims it to the bytes written, so the decompressor sees no trailing padding.
    packed.resize(*CompressFrame(packed, raw));
    std::vector<uint8_t> scratch(MaxFrameBytes);
    DecodedFrame frame;
    auto decode = [&] {
        auto n = DecompressFrame(scratch, packed);
        // Only the unpacked prefix of scratch is decoded. When decompression yields nothing the
        // span is empty, and decode is still called with it.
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

// A full sync of a field at the tower cap: the host's seal and the guest's
// check of it. Reconnection only, so allocations are counted, not held to 0.
FullSyncPayload fullSyncOf2048Towers() {
    FullSyncPayload p;
    p.Start.ProtocolVersion = 8, p.Start.ContentHash = std::string(64, 'c'), p.Start.LevelID = 1;
    p.Start.MapMode = "campaign";
    p.TransferID = 1, p.ResumeEpoch = 2, p.SeatID = 1, p.StateFrame = 900;
    p.StateData.assign(40000, 0x5a);
    // One past the highest id handed out in the loop below.
    p.NextTowerID = 2049;
    auto& towers = p.Towers.emplace();
    // Each id gives a different mix of fields and its own grid cell, 64 columns wide by integer
    // division. Id 64 lands at x 300, y 100.25; id 2048, the last, at x 300, y 1038. Every third
    // tower, 682 in all, is a sentinel with a facing of 1.25.
    for (uint32_t id = 1; id <= 2048; ++id) {
        TowerSync t;
        t.ID = id, t.DefID = id % 3 == 0 ? "sentinel" : "pulse", t.OwnerID = uint8_t(id % 2);
        t.PosX = 300 + (id % 64) * 24.5, t.PosY = 70 + (id / 64) * 30.25, t.Level = id % 4, t.XPLevel = 1 + id % 5;
        t.XP = id * 7, t.AvailableModes = {"overdrive"}, t.TargetingMode = -1, t.SentinelFacing = id % 3 == 0 ? 1.25 : 0;
        towers.push_back(t);
    }
    p.ARIA.Revision = 3;
    p.ARIA.TargetingSlots = {-1, -1};
    return p;
}

// The payload is assembled before the counter exists, so allocations_per_seal covers the sealing
// and the release of its result, not the 2048 towers.
void BM_FullSyncSeal2048Towers(benchmark::State& state) {
    FullSyncPayload p = fullSyncOf2048Towers();
    hw::testing::AllocationCounter allocations;
    size_t bytes = 0;
    for (auto _ : state) {
        auto sealed = match::sealFullSyncPayload(p);
        bytes = sealed ? sealed->size() : 0;
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["sealed_bytes"] = static_cast<double>(bytes);
    state.counters["allocations_per_seal"] =
        static_cast<double>(allocations.Count()) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FullSyncSeal2048Towers)->Unit(benchmark::kMillisecond);

void BM_FullSyncCheck2048Towers(benchmark::State& state) {
    FullSyncPayload p = fullSyncOf2048Towers();
    // Sealed once outside the loop, so only the decode is timed.
    const std::string sealed = *match::sealFullSyncPayload(p);
    for (auto _ : state) {
        auto back = match::decodeSealedFullSync(sealed);
        benchmark::DoNotOptimize(back);
    }
}
BENCHMARK(BM_FullSyncCheck2048Towers)->Unit(benchmark::kMillisecond);

}  // namespace
