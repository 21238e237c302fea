// The live music analysis under play: the cost of one second of the 60 Hz
// analysis task (in-process transform, and with the waveform analyser
// attached), of one second of the waveform thread's ticks at 120 Hz, and of
// a sound-effect request against the template table.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "internal/audio/audioreact/analyzer.hpp"
#include "internal/audio/audioreact/beat.hpp"
#include "internal/audio/audioreact/gridpulse.hpp"
#include "internal/audio/audioreact/waveform.hpp"
#include "internal/audio/sfx.hpp"

namespace {

using namespace hw;

std::vector<std::byte> music(size_t frames) {
    std::vector<std::byte> out(frames * 4);
    for (size_t i = 0; i < frames; ++i) {
        double t = double(i) / 48000;
        double s = 0.3 * std::sin(2 * M_PI * 110 * t) + 0.2 * std::sin(2 * M_PI * 660 * t) +
                   (std::fmod(t, 0.5) < 0.02 ? 0.4 * std::sin(2 * M_PI * 60 * t) : 0);
        int16_t v = int16_t(s * 32767);
        std::memcpy(&out[i * 4], &v, 2);
        std::memcpy(&out[i * 4 + 2], &v, 2);
    }
    return out;
}

// One second of the analysis task: 60 updates, each after 1/60 s of PCM,
// with the grid pulse, beat and key steps the audio manager runs.
void BM_AnalysisTaskSecond(benchmark::State& state) {
    const bool native = state.range(0) != 0;
    auto pcm = music(48000);
    audioreact::Analyzer a;
    audioreact::GridPulse g;
    audioreact::BeatDetector b;
    auto k = audioreact::NewKeyDetector();
    audioreact::CWaveformHistory* w = native ? audioreact::CWaveformHistory::New() : nullptr;
    a.CHistory = w;
    g.CHistory = w;
    for (auto _ : state) {
        for (int i = 0; i < 60; ++i) {
            a.WriteAudio(std::span(pcm).subspan(size_t(i) * 3200, 3200));
            a.Update();
            if (native)
                g.UpdateSpectrumBands(a.SpectrumBands);
            else
                g.UpdateSpectrum(a.Magnitudes, a.GetSpectrumPeakMax());
            g.UpdateWithFlux(a.BassFlux, a.TrebleFlux, a.BassEnergy);
            g.UpdateWaveformAmplitude(0.5 * a.BassEnergy + 0.3 * a.MidEnergy, 0.4, 0.3);
            b.Update(a.OnsetStrength, double(a.GetUpdateCount()) / 60);
            if (native)
                k.UpdateChroma(a.FrameChroma);
            else
                k.Update(a.Magnitudes);
        }
    }
    state.counters["cpu_per_audio_second"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    if (w != nullptr) {
        w->Destroy();
        delete w;
    }
}
BENCHMARK(BM_AnalysisTaskSecond)->Arg(0)->Arg(1)->ArgName("native")->Unit(benchmark::kMicrosecond);

// One second of the waveform thread at 120 ticks a second, new PCM each tick.
void BM_WaveformThreadSecond(benchmark::State& state) {
    auto pcm = music(48000);
    audioreact::WaveformAnalyser* h = audioreact::waveformCreateManual();
    uint64_t now = 1;
    for (auto _ : state) {
        for (int i = 0; i < 120; ++i) {
            audioreact::waveform_write_audio(h, pcm.data() + size_t(i) * 1600, 1600);
            audioreact::waveformTickAt(h, now += 8333333);
        }
    }
    state.counters["cpu_per_audio_second"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    audioreact::waveform_destroy(h);
}
BENCHMARK(BM_WaveformThreadSecond)->Unit(benchmark::kMicrosecond);

void BM_TemplateCopy(benchmark::State& state) {
    static audio::sfxTemplateTable t;
    if (t.entries.empty()) (void)t.prepare();
    std::vector<std::byte> voice(audio::sfxVoiceBytes);
    for (auto _ : state) benchmark::DoNotOptimize(t.copyPreparedSFX(voice, 34, 5, true).size());
}
BENCHMARK(BM_TemplateCopy);

void BM_PrepareTemplates(benchmark::State& state) {
    for (auto _ : state) {
        audio::sfxTemplateTable t;
        benchmark::DoNotOptimize(t.prepare());
    }
}
BENCHMARK(BM_PrepareTemplates)->Unit(benchmark::kMillisecond);

}  // namespace
