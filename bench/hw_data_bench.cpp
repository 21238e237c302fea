/*
 * Times the generation of enemy waves, for campaign levels and for endless play. Both benchmarks
 * call Init before the timed loop, count the waves they generate and turn that count into a time
 * per wave. The campaign one takes a new result from each call, while the endless one refills a
 * single WaveDef.
 */
#include <benchmark/benchmark.h>

#include "internal/data/data.hpp"
#include "internal/data/endless.hpp"
#include "internal/data/waves.hpp"

namespace {

using namespace hw::data;

// Every generated wave of levels 9 to 75, built afresh (the plan cache is bypassed).
void BM_CampaignWavePlans9To75(benchmark::State& state) {
    Init();
    int64_t waves = 0;
    for (auto _ : state) {
        for (int64_t l = 9; l <= 75; ++l) {
            const int64_t c = generatedWaveCount(l);
            for (int64_t i = 0; i < c; ++i) {
                // The first factor grows with the level, the second with the wave's place in it:
                // level 9 runs from 0.6 to 1.4, level 75 from 2.976 to 6.944.
                const double x = ((static_cast<double>(l - 9) * 0.06) + 1) *
                                 (static_cast<double>(i) / static_cast<double>(c - 1) * 0.8 + 0.6);
                benchmark::DoNotOptimize(generateWaveSpawns(l, i + 1, c, x));
                ++waves;
            }
        }
    }
    // An inverted rate is seconds per wave: 1,000 waves in 2 seconds give 0.002.
    state.counters["per_wave"] = benchmark::Counter(static_cast<double>(waves),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CampaignWavePlans9To75)->Unit(benchmark::kMillisecond);

// 1,000 endless waves into one prepared storage.
void BM_EndlessWaves1000(benchmark::State& state) {
    Init();
    WaveDef wave;
    wave.Spawns.reserve(EndlessWaveSpawnCapacity);
    EnemyDef boss;
    boss.ID = "rogue_bench_boss";
    int64_t waves = 0;
    for (auto _ : state) {
        for (int64_t w = 1; w <= 1000; ++w) {
            benchmark::DoNotOptimize(GenerateEndlessWaveInto(wave, w, 20, 987654321, &boss));
            ++waves;
        }
    }
    state.counters["per_wave"] = benchmark::Counter(static_cast<double>(waves),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EndlessWaves1000)->Unit(benchmark::kMicrosecond);

}  // namespace
