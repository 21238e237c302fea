// A player's song of three minutes through the whole analysis (decoding a
// WAV, 10,800 analyser steps, the key's transforms), and how long a
// cancellation takes to be answered.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "internal/audio/synesthesia/analyze.hpp"

namespace {

using namespace hw;

// Builds a 16-bit stereo file at 48 kHz: a 44-byte header, then four bytes per frame. For 180
// seconds that is 8,640,000 frames and 34,560,044 bytes. The header holds sizes in 32 bits, which
// limits a song to about 22,369 seconds.
std::vector<std::byte> wavSong(int seconds) {
    const size_t frames = size_t(seconds) * 48000;
    std::vector<std::byte> out(44 + frames * 4);
    // Writes the low n bytes of v, least significant first, as WAV requires: 48000 in four bytes
    // becomes 80 BB 00 00.
    auto put = [&](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) out[at + size_t(i)] = std::byte(uint8_t(v >> (8 * i)));
    };
    std::memcpy(out.data(), "RIFF", 4);
    // The RIFF size leaves out its own first eight bytes, hence 36 rather than 44.
    put(4, uint32_t(36 + frames * 4), 4);
    std::memcpy(out.data() + 8, "WAVEfmt ", 8);
    // The byte rate and frame size follow from the other fields: 2 channels of 2 bytes make 4, and
    // 48000 * 4 = 192000. Change them together.
    put(16, 16, 4), put(20, 1, 2), put(22, 2, 2), put(24, 48000, 4), put(28, 192000, 4), put(32, 4, 2), put(34, 16, 2);
    std::memcpy(out.data() + 36, "data", 4);
    put(40, uint32_t(frames * 4), 4);
    for (size_t i = 0; i < frames; ++i) {
        double t = double(i) / 48000;
        double loud = 0.5 + 0.4 * std::sin(2 * M_PI * t / 40);
        // The peak is at most 0.9 * 0.5 + 0.3 = 0.75, so the conversion to int16_t cannot
        // overflow.
        double s = loud * (0.3 * std::sin(2 * M_PI * 110 * t) + 0.2 * std::sin(2 * M_PI * 523.25 * t)) +
                   (std::fmod(t, 0.5) < 0.02 ? 0.3 * std::sin(2 * M_PI * 60 * t) : 0);
        put(44 + i * 4, uint16_t(int16_t(s * 32767)), 2);
        put(46 + i * 4, uint16_t(int16_t(s * 32767)), 2);
    }
    return out;
}

void BM_AnalyzeThreeMinuteSong(benchmark::State& state) {
    static const auto song = wavSong(180);
    for (auto _ : state) {
        auto p = synesthesia::AnalyzeContext(synesthesia::Background(), song, "song.wav");
        if (!p) state.SkipWithError(p.error().Message().c_str());
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_AnalyzeThreeMinuteSong)->Unit(benchmark::kMillisecond)->Iterations(3);

// From Cancel to AnalyzeContext returning, with the cancel at several
// points of the work.
void BM_CancellationAnswer(benchmark::State& state) {
    static const auto song = wavSong(180);
    const auto after = std::chrono::milliseconds(state.range(0));
    double worstUs = 0;
    for (auto _ : state) {
        synesthesia::CancelContext ctx;
        // The worker writes returned and this thread reads it only after join, which orders the
        // two without a lock.
        std::chrono::steady_clock::time_point cancelled, returned;
        std::thread t([&] {
            auto p = synesthesia::AnalyzeContext(ctx, song, "song.wav");
            returned = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(p);
        });
        std::this_thread::sleep_for(after);
        cancelled = std::chrono::steady_clock::now();
        ctx.Cancel();
        t.join();
        double us = std::chrono::duration<double, std::micro>(returned - cancelled).count();
        // Manual time is given in seconds. If the analysis ends before the cancel, returned is the
        // earlier time and us is negative, so the sample counts as zero.
        state.SetIterationTime(std::max(0.0, us) / 1e6);
        worstUs = std::max(worstUs, us);
    }
    state.counters["worst_us"] = worstUs;
}
BENCHMARK(BM_CancellationAnswer)->Arg(5)->Arg(100)->Arg(400)->UseManualTime()->Iterations(5)->Unit(benchmark::kMicrosecond);

}  // namespace
