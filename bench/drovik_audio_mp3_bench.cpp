// The output mixer under game load, paced like a device: two music players
// decoding MP3 on the feed thread and cross-fading with seeks, and sixteen
// pooled voices restarting, for ten seconds of 48 kHz output. Reports the
// worst and typical callback times against the callback period, and
// underruns (a playing player without a whole block buffered). The game's
// calls come between the blocks on the driver's thread, or (GameThread) from
// a thread of their own, as in the game.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "bench/audio_fixture.hpp"
#include "fork/drovik/audio/mp3/mp3.hpp"
#include "fork/tamsel/tamsel.hpp"
#include "internal/core/testing/alloc_counter.hpp"

namespace {

hw::testing::AllocationCounter allocations(false);  // every thread

// The game's side of the mix: two music players cross-fading and now and then
// seeking, and sixteen pooled voices restarting in turn.
struct gameMix {
    static constexpr int rate = 48000, block = 1024;
    tamsel::mux::Mux m{rate, 2, tamsel::FormatInt16};
    std::vector<tamsel::mux::Player> music, voices;

    explicit gameMix(const std::vector<std::byte>& song) {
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
    }
    // Step b of the game's calls: a cross-fade of 200 steps, a seek every 100
    // steps and a voice restarted every 4.
    void step(int b) {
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
    }
};

std::vector<std::byte> eightSongs() {
    std::ifstream in(hw::bench::FindFixture("fork/mp3/testdata/joint48.mp3"), std::ios::binary);
    std::vector<char> one((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::byte> song;
    for (int i = 0; i < 8; i++)
        for (char c : one) song.push_back(static_cast<std::byte>(c));
    return song;
}

// Ten seconds of blocks pulled at the device's pace; the game's calls run
// between the blocks on the same thread, or on a thread of their own at the
// game's 60 Hz, as in the game, where the driver may meet a player the
// game's thread holds.
void gameMixOnDevicePace(benchmark::State& state, bool gameThread) {
    const std::vector<std::byte> song = eightSongs();
    constexpr int rate = gameMix::rate, block = gameMix::block;
    const auto period = std::chrono::nanoseconds(1000000000LL * block / rate);
    double worstUs = 0, meanUs = 0, p99Us = 0;
    int slow = 0;
    int underruns = 0, callbacks = 0;
    uint64_t allocs = 0;
    for (auto _ : state) {
        gameMix g(song);
        std::vector<float> out(block * 2);
        std::vector<double> times;
        const int blocks = rate * 10 / block;
        times.reserve(blocks);
        std::atomic<bool> stop{false};
        std::jthread game;
        if (gameThread) {
            // A frame is 16.7 ms: a step runs in the first frame of each
            // block's span, so the calls per second match the other form.
            game = std::jthread([&] {
                const auto frame = std::chrono::nanoseconds(1000000000LL / 60);
                const auto start = std::chrono::steady_clock::now();
                auto at = start;
                for (int done = -1; !stop.load(std::memory_order_relaxed);) {
                    std::this_thread::sleep_until(at);
                    at += frame;
                    const int b = static_cast<int>((std::chrono::steady_clock::now() - start) / period);
                    for (; done < b; done++) g.step(done + 1);
                }
            });
        }
        const uint64_t allocsBefore = allocations.Count();
        auto next = std::chrono::steady_clock::now();
        for (int b = 0; b < blocks; b++) {
            std::this_thread::sleep_until(next);
            next += period;
            if (!gameThread) g.step(b);
            for (auto& p : g.music)
                if (p.IsPlaying() && p.BufferedSize() < block * 4) underruns++;
            auto t0 = std::chrono::steady_clock::now();
            g.m.ReadFloat32s(out);
            times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        }
        // Every thread's: the driver's, the feed's decoding and the game's calls.
        allocs += allocations.Count() - allocsBefore;
        stop = true;
        if (game.joinable()) game.join();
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
    state.counters["allocations"] = static_cast<double>(allocs);
}

void BM_GameMixOnDevicePace(benchmark::State& state) { gameMixOnDevicePace(state, false); }
BENCHMARK(BM_GameMixOnDevicePace)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_GameMixOnDevicePaceGameThread(benchmark::State& state) { gameMixOnDevicePace(state, true); }
BENCHMARK(BM_GameMixOnDevicePaceGameThread)->Iterations(1)->Unit(benchmark::kMillisecond);

// One block of a cross-fade between two players whose read-ahead holds
// the whole source, without the device's pace: the mixing loops alone.
void BM_MixBlockCrossFade(benchmark::State& state) {
    constexpr int rate = 48000, block = 1024, blocks = 150;
    tamsel::mux::Mux m(rate, 2, tamsel::FormatInt16);
    std::vector<std::byte> pcm(size_t(block) * 4 * blocks);
    for (size_t i = 0; i < pcm.size(); i++) pcm[i] = static_cast<std::byte>(i * 7);
    std::vector<tamsel::mux::Player> ps;
    for (int i = 0; i < 2; i++) {
        ps.push_back(tamsel::mux::NewPlayer(m, std::make_shared<tamsel::mux::OwnedBytesReader>(pcm)));
        ps.back().SetBufferSize(static_cast<int>(pcm.size()));
        ps.back().SetReusable(true);
    }
    std::vector<float> out(block * 2);
    int b = blocks;
    for (auto _ : state) {
        if (b == blocks) {
            state.PauseTiming();
            for (auto& p : ps) {
                p.Pause();
                (void)p.Seek(0, tamsel::mux::SeekStart);
                p.Play();
            }
            b = 0;
            state.ResumeTiming();
        }
        const double t = static_cast<double>(b % 50) / 50.0;
        if (state.range(0)) ps[0].SetVolume(1 - t), ps[1].SetVolume(t);
        m.ReadFloat32s(out);
        b++;
    }
}
BENCHMARK(BM_MixBlockCrossFade)->ArgName("fading")->Arg(0)->Arg(1);

}  // namespace
