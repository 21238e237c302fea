// The output mixer under game load, paced like a device: two music players
// decoding MP3 on the feed thread and cross-fading with seeks, and sixteen
// pooled voices restarting, for ten seconds of 48 kHz output. Reports the
// worst and typical callback times against the callback period, and
// underruns (a playing player without a whole block buffered).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "bench/audio_fixture.hpp"
#include "fork/drovik/audio/mp3/mp3.hpp"
#include "fork/tamsel/tamsel.hpp"

namespace {




void BM_GameMixOnDevicePace(benchmark::State& state) {
    std::ifstream in(hw::bench::FindFixture("fork/mp3/testdata/joint48.mp3"), std::ios::binary);
    std::vector<char> one((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::byte> song;
    for (int i = 0; i < 8; i++)
        for (char c : one) song.push_back(static_cast<std::byte>(c));

    constexpr int rate = 48000, block = 1024;
    const auto period = std::chrono::nanoseconds(1000000000LL * block / rate);
    double worstUs = 0, meanUs = 0, p99Us = 0;
    int slow = 0;
    int underruns = 0, callbacks = 0;
    for (auto _ : state) {
        tamsel::mux::Mux m(rate, 2, tamsel::FormatInt16);
        std::vector<tamsel::mux::Player> music, voices;
        for (int i = 0; i < 2; i++) {
            auto s = drovik::audio::mp3::DecodeWithoutResampling(std::make_shared<tamsel::mux::OwnedBytesReader>(song));
            music.push_back(tamsel::mux::NewPlayer(m, *s));
            music.back().SetBufferSize(rate * 4 / 5);  // 200 ms
            music.back().Play();
        }
        std::vector<std::byte> blip(rate / 5 * 4);
        for (size_t i = 0; i < blip.size(); i += 2) blip[i + 1] = static_cast<std::byte>((i / 64) % 2 ? 0x10 : 0xf0);
        for (int i = 0; i < 16; i++) {
            voices.push_back(tamsel::mux::NewPlayer(m, std::make_shared<tamsel::mux::OwnedBytesReader>(blip)));
            voices.back().SetBufferSize(block * 4 * 4);
            voices.back().SetReusable(true);
            voices.back().Play();
        }
        std::vector<float> out(block * 2);
        std::vector<double> times;
        const int blocks = rate * 10 / block;
        times.reserve(blocks);
        auto next = std::chrono::steady_clock::now();
        for (int b = 0; b < blocks; b++) {
            std::this_thread::sleep_until(next);
            next += period;
            const double t = static_cast<double>(b % 200) / 200.0;
            music[0].SetVolume(1 - t);
            music[1].SetVolume(t);
            if (b % 100 == 99) (void)music[b / 100 % 2].Seek(4 * rate * (b % 11), tamsel::mux::SeekStart);
            if (b % 4 == 0) {
                auto& v = voices[b / 4 % 16];
                v.Pause();
                (void)v.Seek(0, tamsel::mux::SeekStart);
                v.Play();
            }
            for (auto& p : music)
                if (p.IsPlaying() && p.BufferedSize() < block * 4) underruns++;
            auto t0 = std::chrono::steady_clock::now();
            m.ReadFloat32s(out);
            times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        }
        worstUs = std::max(worstUs, *std::max_element(times.begin(), times.end()));
        for (double x : times) slow += x > 200.0;
        std::vector<double> sorted = times;
        std::sort(sorted.begin(), sorted.end());
        p99Us = std::max(p99Us, sorted[sorted.size() * 99 / 100]);
        double sum = 0;
        for (double x : times) sum += x;
        meanUs = sum / blocks;
        callbacks += blocks;
    }
    const double periodUs = static_cast<double>(period.count()) / 1000.0;
    state.counters["worst_callback_us"] = worstUs;
    state.counters["mean_callback_us"] = meanUs;
    state.counters["p99_callback_us"] = p99Us;
    state.counters["callbacks_over_200us"] = slow;
    state.counters["worst_pct_of_period"] = 100.0 * worstUs / periodUs;
    state.counters["underruns"] = underruns;
    state.counters["callbacks"] = callbacks;
}
BENCHMARK(BM_GameMixOnDevicePace)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
