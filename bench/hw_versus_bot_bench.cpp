#include <benchmark/benchmark.h>

#include <cmath>

#include "internal/core/testing/alloc_counter.hpp"
#include "internal/data/data.hpp"
#include "internal/multiplayer/payloads.hpp"
#include "internal/multiplayer/statesync.hpp"
#include "internal/versus/bot/bot.hpp"
#include "internal/versus/bot/guest.hpp"
#include "internal/versus/bot/headless.hpp"
#include "internal/versus/dualstate.hpp"

namespace {

using namespace hw;
using namespace hw::versus;

// A bot mid-match: twelve towers of its own on the versus arena, a wave
// running, money to spend; every iteration is one due decision.
versusBot midMatch(uint8_t difficulty, int32_t currency) {
    data::Init();
    versusBot b = newVersusBot(difficulty, 2024);
    const char* kinds[] = {"pulse", "splash", "slowing", "missile", "beam", "rapid"};
    uint32_t id = 0;
    for (const auto& c : b.candidates) {
        if (id == 12) break;
        if (!b.validPlacement(c.x, c.y) || std::fmod(c.x + c.y, 96) != 0) continue;
        ++id;
        b.replica.towers[id] = {id, 1, kinds[id % 6], c.x, c.y, uint8_t(id % 3), 0, 0, 0, true};
        multiplayer::TowerVisWire v;
        v.TowerID = id;
        v.Level = uint8_t(id % 3);
        b.replica.towerVisuals.push_back(v);
    }
    b.replica.nextTowerID = id;
    b.replica.hasState = true;
    b.replica.header.WaveNumber = 6;
    b.replica.header.Lives = 20;
    b.replica.header.EnemyCount = 12;
    b.replica.header.P1Currency = currency;
    b.profile.mistakeBPS = 0;
    return b;
}

void BM_VersusBotDecision(benchmark::State& state) {
    versusBot b = midMatch(uint8_t(state.range(0)), int32_t(state.range(1)));
    multiplayer::ActionPayload a;
    uint32_t frame = 1000;
    for (int i = 0; i < 50; ++i) {  // warm: caches filled, scratch at its working size
        b.replica.header.FrameNumber = frame += 100;
        (void)b.proposalForLatestFrame(a);
    }
    testing::AllocationCounter allocs;
    uint64_t decisions = 0;
    for (auto _ : state) {
        b.replica.header.FrameNumber = frame += 100;
        benchmark::DoNotOptimize(b.proposalForLatestFrame(a));
        ++decisions;
    }
    state.counters["allocs_per_decision"] = decisions ? double(allocs.Count()) / double(decisions) : 0;
}
// Difficulty, and the currency the bot holds (little: it may hold or cycle
// modes; much: it scores placements for every tower kind it may buy).
BENCHMARK(BM_VersusBotDecision)
    ->ArgsProduct({{1, 3, 5}, {400, 5000}})
    ->Unit(benchmark::kMicrosecond);

// One state frame through the guest loop: the dual frame decoded into both
// replicas, the convergence check, the decision and, when it proposes, the
// proposal encoded and sent and the host's echo read back. The frames carry
// the bot's twelve towers at their levels; every proposal is echoed as
// refused, so the bot keeps its towers and keeps deciding. Allocations are
// counted inside the guest's step only (the host's frame building is not),
// for all frames and for the quiet ones that neither read an echo nor sent
// anything (the proposals and echoes are JSON on the wire).
void BM_VersusBotGuestFrame(benchmark::State& state) {
    versusBot b = midMatch(uint8_t(state.range(0)), int32_t(state.range(1)));
    multiplayer::FrameHeader h = b.replica.header;
    const auto visuals = b.replica.towerVisuals;
    versusBotInProcessLink link;
    versusBotGuest guest(link, std::move(b));
    multiplayer::FrameBuilder builder;
    std::vector<uint8_t> raw(1 << 16);
    auto frame = [&](uint32_t n, bool own) {
        h.FrameNumber = n;
        builder.Reset();
        auto bytes = multiplayer::SerializeFrame(builder, h, {}, {}, own ? std::span(visuals) : std::span<const multiplayer::TowerVisWire>(), {}, {});
        auto k = multiplayer::CompressFrame(raw, bytes);
        return std::vector<uint8_t>(raw.begin(), raw.begin() + std::ptrdiff_t(k ? *k : 0));
    };
    uint32_t n = 1000;
    testing::AllocationCounter allocs;
    uint64_t counted = 0, frames = 0, proposals = 0, quietAllocs = 0, quietFrames = 0;
    auto step = [&](bool measure) {
        ++n;
        bool echoed = false;
        auto dual = *encodeVersusDualState(frame(n, false), frame(n, true));
        link.state.TryPush(multiplayer::Message{multiplayer::MsgType::State, 0, std::move(dual)});
        for (auto& m : link.sent) {
            if (m.Type != multiplayer::MsgType::Action) continue;
            ++proposals;
            auto p = *multiplayer::DecodePayload<multiplayer::ActionPayload>(
                std::string_view(reinterpret_cast<const char*>(m.Payload.data()), m.Payload.size()));
            p.Rejected = true;
            echoed = true;
            auto echo = *multiplayer::EncodePayload(p);
            link.control.TryPush(multiplayer::Message{multiplayer::MsgType::Action, 1, {echo.begin(), echo.end()}});
        }
        link.sent.clear();
        if (measure) state.ResumeTiming();
        const uint64_t before = allocs.Count();
        benchmark::DoNotOptimize(guest.pump(uint64_t(n) * 50));
        const uint64_t after = allocs.Count();
        if (measure) {
            state.PauseTiming();
            counted += after - before;
            ++frames;
            // No echo read and nothing sent: a frame of decoding and deciding alone.
            if (!echoed && link.sent.empty()) quietAllocs += after - before, ++quietFrames;
        }
    };
    for (int i = 0; i < 200; ++i) step(false);  // warm: replicas, caches and queues at size
    proposals = 0;
    for (auto _ : state) {
        state.PauseTiming();
        step(true);
        state.ResumeTiming();
    }
    state.counters["allocs_per_frame"] = frames ? double(counted) / double(frames) : 0;
    state.counters["proposals_per_frame"] = frames ? double(proposals) / double(frames) : 0;
    state.counters["allocs_per_quiet_frame"] = quietFrames ? double(quietAllocs) / double(quietFrames) : 0;
}
// Difficulty and currency as above.
BENCHMARK(BM_VersusBotGuestFrame)
    ->ArgsProduct({{1, 3, 5}, {400, 5000}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
