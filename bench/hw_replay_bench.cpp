// Replay recording, finalizing and parsing at the scene's capacities.

#include <benchmark/benchmark.h>

#include "internal/replay/recorder.hpp"

namespace {

using namespace hw::replay;

// A full recording: placements, upgrades, speed changes and waves in turn.
std::unique_ptr<Recorder> fullRecorder(int64_t actions) {
    Header h;
    h.GameVersion = "bench";
    auto r = NewRecorderWithCapacity(sceneActionCapacity, sceneTowerIDCapacity, h);
    // The index doubles as the tick, so ticks rise by one per action and each of the four kinds
    // gets a quarter: 1,000 actions give 250 of each.
    for (int64_t i = 0; i < actions; ++i) {
        switch (i % 4) {
            case 0:
                // The x position wraps at 1600, so action 1604 is placed at x = 4.
                r->RecordSentAction(uint32_t(i), Action{.Type = ActionPlace, .TowerDefID = "missile",
                                                        .PosX = double(i % 1600), .PosY = 400});
                break;
            case 1: r->RecordSentAction(uint32_t(i), Action{.Type = ActionUpgrade, .TowerID = uint32_t(i)}); break;
            // Reached at i = 2, 6, 10, 14, 18, which gives speeds 2, 1, 0, 4, 3 and then repeats;
            // two successive speeds are never equal.
            case 2: r->RecordSimSpeed(uint32_t(i), double(i % 5)); break;
            default: r->RecordSentAction(uint32_t(i), Action{.Type = ActionSendWave}); break;
        }
    }
    return r;
}

void BM_RecordSentAction(benchmark::State& state) {
    Action a{.Type = ActionPlace, .TowerDefID = "pulse", .PosX = 1, .PosY = 2};
    auto r = NewRecorderWithCapacity(sceneActionCapacity, sceneTowerIDCapacity, Header{});
    uint32_t tick = 0;
    for (auto _ : state) {
        // A full recorder is replaced with the timer paused, so the timing covers recording within
        // the reserved capacity and not the building of a new recorder.
        if (r->ActionCount() == sceneActionCapacity) {
            state.PauseTiming();
            r = NewRecorderWithCapacity(sceneActionCapacity, sceneTowerIDCapacity, Header{});
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(r->RecordSentAction(++tick, a));
    }
}
BENCHMARK(BM_RecordSentAction);

void BM_Finalize(benchmark::State& state) {
    // One recording is finalized over and over, so the timings are comparable only as long as
    // Finalize leaves the recorder's contents as they were.
    auto r = fullRecorder(state.range(0));
    for (auto _ : state) {
        auto file = r->Finalize(Summary{});
        benchmark::DoNotOptimize(file);
    }
}
BENCHMARK(BM_Finalize)->Arg(1000)->Arg(sceneActionCapacity)->Unit(benchmark::kMillisecond);

void BM_ParseReplay(benchmark::State& state) {
    // The temporary recorder is destroyed at the end of this statement, so the finalized file must
    // not depend on it afterwards.
    auto file = fullRecorder(state.range(0))->Finalize(Summary{});
    for (auto _ : state) {
        auto p = ParseReplay(*file);
        benchmark::DoNotOptimize(p);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file->size()));
}
BENCHMARK(BM_ParseReplay)->Arg(1000)->Arg(sceneActionCapacity)->Unit(benchmark::kMillisecond);

// Music that changes on every tick: one run per tick, the worst case.
MusicSample tickMusic(uint32_t t) { return {double(t % 97) / 97, 0.5, double(t % 13) / 13, 0, t % 30 == 0}; }

void BM_RecordMusic(benchmark::State& state) {
    // Only music is recorded here, so the action and tower capacities are kept at 1.
    auto r = NewRecorderWithCapacity(1, 1, Header{});
    r->EnableMusic(sceneMusicRunCapacity);
    uint32_t tick = 0;
    for (auto _ : state) {
        // The tick stands in for the number of runs, since every tick starts a new one. The test
        // is for equality, so tick must go back to 0 together with the new recorder or the limit
        // would not be met again.
        if (tick == uint32_t(sceneMusicRunCapacity)) {
            state.PauseTiming();
            r = NewRecorderWithCapacity(1, 1, Header{});
            r->EnableMusic(sceneMusicRunCapacity);
            tick = 0;
            state.ResumeTiming();
        }
        ++tick;
        // The first value steps with t % 97, so neighbouring ticks never carry equal samples: tick
        // 97 gives 0 and tick 98 gives 1/97.
        benchmark::DoNotOptimize(r->RecordMusic(tick, tickMusic(tick)));
    }
}
BENCHMARK(BM_RecordMusic);

// Finalizing and parsing a recording with state.range(0) ticks of music.
void BM_MusicFileRoundTrip(benchmark::State& state) {
    auto r = NewRecorderWithCapacity(1, 1, Header{});
    r->EnableMusic(sceneMusicRunCapacity);
    // Ticks start at 1 and include the last, so an argument of 36,000 records exactly 36,000
    // samples before timing starts.
    for (uint32_t t = 1; t <= uint32_t(state.range(0)); ++t) r->RecordMusic(t, tickMusic(t));
    size_t bytes = 0;
    for (auto _ : state) {
        auto file = r->Finalize(Summary{});
        // Saved outside the loop's scope, because the file itself is gone when the counter is
        // written.
        bytes = file->size();
        benchmark::DoNotOptimize(ParseReplay(*file));
    }
    state.counters["file_bytes"] = double(bytes);
}
BENCHMARK(BM_MusicFileRoundTrip)->Arg(60 * 60 * 10)->Arg(sceneMusicRunCapacity)->Unit(benchmark::kMillisecond);

}  // namespace
