/*
 * Exercises the analyser, beat and key detectors, grid visuals, PCM history and waveform module
 * with generated signals whose results can be worked out by hand. pcm makes tones and clicks for
 * the analyser, while chunkSource hands out bytes that carry their frame number, so reversed audio
 * can be checked by position. Tests that depend on time pass it in as numbers, except the last,
 * which waits on a real thread.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <thread>
#include <cstring>
#include <random>
#include <vector>

#include "internal/audio/audioreact/analyzer.hpp"
#include "internal/audio/audioreact/beat.hpp"
#include "internal/audio/audioreact/gridpulse.hpp"
#include "internal/audio/audioreact/stream.hpp"
#include "internal/audio/audioreact/waveform.hpp"

namespace hw::audioreact {
namespace {

constexpr double pi = 3.14159265358979323846;

// Stereo 16-bit PCM of f(t) in -1..1, both channels equal.
std::vector<std::byte> pcm(size_t frames, const std::function<double(double)>& f) {
    std::vector<std::byte> out(frames * 4);
    for (size_t i = 0; i < frames; ++i) {
        // 1.0 maps to 32767 and -1.0 to -32767; f must stay within that range, as a larger result
        // would not fit int16_t.
        int16_t s = int16_t(std::lround(32767 * f(double(i) / 48000)));
        std::memcpy(&out[i * 4], &s, 2);
        std::memcpy(&out[i * 4 + 2], &s, 2);
    }
    return out;
}

// Compares with the direct sum, using the same negative exponent. The fixed seed makes runs
// repeat, and k = 511 covers the upper half, which analyseWindow does not read.
TEST(Analyzer, TransformMatchesTheDefinition) {
    std::array<double, 512> re{}, im{};
    std::mt19937 g(7);
    std::uniform_real_distribution<double> u(-1, 1);
    for (auto& v : re) v = u(g);
    auto in = re;
    fft512(re, im, fftTwiddles());
    for (int k : {0, 1, 5, 100, 255, 511}) {
        std::complex<double> want;
        for (int n = 0; n < 512; ++n) want += in[n] * std::polar(1.0, -2 * pi * n * k / 512);
        EXPECT_NEAR(re[k], want.real(), 1e-9) << k;
        EXPECT_NEAR(im[k], want.imag(), 1e-9) << k;
    }
}

TEST(Analyzer, FirstLoudLowToneAndSilence) {
    Analyzer silent;
    silent.WriteAudio(pcm(512, [](double) { return 0.0; }));
    silent.Update();
    EXPECT_EQ(silent.BassEnergy, 0);
    EXPECT_EQ(silent.OnsetStrength, 0);

    Analyzer a;
    // 187.5 Hz is exactly bin 2, so nearly all of the tone falls in the bass bins 1 to 4. The
    // first bass sum becomes its own peak, the ratio is 1, and one attack step from 0 gives 0.8.
    a.WriteAudio(pcm(512, [](double t) { return 0.8 * std::sin(2 * pi * 187.5 * t); }));
    a.Update();
    EXPECT_DOUBLE_EQ(a.BassEnergy, 0.8);
    EXPECT_DOUBLE_EQ(a.GetBassEnergy(), 0.8);
    EXPECT_TRUE(a.HasNewData);
    EXPECT_GT(a.OnsetStrength, 0);
    // Nothing new: the same window again, so no flux.
    a.Update();
    EXPECT_FALSE(a.HasNewData);
    EXPECT_EQ(a.BassFlux, 0);
    EXPECT_EQ(a.OnsetStrength, 0);
    EXPECT_EQ(a.TotalBytesWritten(), 2048);
}

TEST(Analyzer, SeedPeaksOnlyRaises) {
    Analyzer a;
    // Three different values would expose a swapped order in Peaks; the lower second seeds must
    // change nothing.
    a.SeedPeaks(2, 3, 4);
    a.SeedPeaks(1, 1, 1);
    auto [b, t, s] = a.Peaks();
    EXPECT_EQ(b, 2);
    EXPECT_EQ(t, 3);
    EXPECT_EQ(s, 4);
}

TEST(BeatDetector, ClickTrackAtAKnownTempo) {
    // 100 BPM: a click every 0.6 s through the real analyser, 60 analysis
    // steps a second as the song analysis runs them. (At 120 BPM the lag
    // search cannot tell the beat from the bar of two: lags 30 and 60 tie.)
    auto clicks = pcm(48000 * 12, [](double t) {
        double ph = std::fmod(t, 0.6);
        return ph < 0.02 ? 0.9 * std::sin(2 * pi * 150 * t) * (1 - ph / 0.02) : 0.0;
    });
    Analyzer a;
    BeatDetector d;
    int64_t beats = 0;
    double step = 0;
    // A step is 3,200 bytes, 800 frames or 1/60 s, but only its first 2,048 bytes are written. The
    // 288 frames left out last 6 ms, less than the 20 ms click, so no click falls wholly in a gap.
    for (size_t off = 0; off + 2048 <= clicks.size(); off += 3200, step += 1.0 / 60) {
        a.WriteAudio(std::span(clicks).subspan(off, 2048));
        a.Update();
        d.Update(a.OnsetStrength, step);
        beats += d.BeatDetected;
    }
    EXPECT_NEAR(d.EstimatedBPM, 100, 0.5);
    EXPECT_NEAR(double(beats), 20, 2);
    EXPECT_EQ(d.BeatCount, beats);
}

TEST(BeatDetector, ThresholdFloorAndTempoSearch) {
    BeatDetector steady;
    for (int i = 0; i < 400; ++i) steady.Update(0.1, i / 60.0);
    EXPECT_EQ(steady.BeatCount, 0);

    BeatDetector d;
    // Pulses 40 steps apart at 60 steps a second are 2/3 s apart, which is 90 BPM. The 256th
    // update brings the first estimate.
    for (int i = 0; i < 255; ++i) d.Update(i % 40 == 0 ? 1.0 : 0.0, i / 60.0);
    EXPECT_EQ(d.EstimatedBPM, 0);  // no search before the buffer is full
    d.Update(0, 255 / 60.0);
    EXPECT_DOUBLE_EQ(d.EstimatedBPM, 90);  // lag 40
}

TEST(Key, ScaleAndSnap) {
    EXPECT_EQ((Key{9, true}.Scale()), (std::array<int64_t, 7>{9, 11, 0, 2, 4, 5, 7}));
    struct Case {
        double in, want;
    };
    // 466.16 and 277.18 Hz lie a semitone from a scale note on either side and go to the lower.
    // The scale note nearest to 10 Hz is about 10.3 Hz, beyond the tolerance, so 10 must come back
    // unchanged.
    const Case cases[] = {{440, 440}, {466.16, 440}, {277.18, 261.6}, {10, 10}};
    for (const auto& c : cases) EXPECT_NEAR(Key{}.SnapToScale(c.in), c.want, 0.1) << c.in;
}

TEST(KeyDetector, FindsAndKeepsTheKey) {
    auto k = NewKeyDetector();
    // A flat chroma matches nothing: C major at confidence 0.
    std::array<double, 12> flat;
    flat.fill(1);
    for (int i = 0; i < 100; ++i) k.UpdateChroma(flat);
    EXPECT_EQ(k.CurrentKey, (Key{0, false}));
    EXPECT_EQ(k.Confidence, 0);

    // D major: the scale, with the tonic triad stronger.
    std::array<double, 12> d{};
    for (int p : {2, 4, 6, 7, 9, 11, 1}) d[p] = 1;
    for (int p : {2, 6, 9}) d[p] = 3;
    int confirmedAt = 0;
    // The key may need many updates to settle, so up to 200 are allowed; confirmedAt stays 0 if no
    // match comes.
    for (int i = 1; i <= 200 && !confirmedAt; ++i) {
        k.UpdateChroma(d);
        if (k.CurrentKey == Key{2, false}) confirmedAt = i;
    }
    EXPECT_GT(confirmedAt, 0);
    k.Reset();
    EXPECT_EQ(k.CurrentKey, (Key{2, false}));
}

TEST(KeyDetector, BinTable) {
    const auto& t = keyBinTable();
    // A pitch class of -1 marks a bin that has none; bins 53 and 54 sit on either side of the
    // upper limit.
    EXPECT_EQ(t.PitchClass[0], -1);
    EXPECT_EQ(t.Weight[1], 0.7);
    EXPECT_EQ(t.Weight[5], 1.0);
    EXPECT_EQ(t.Weight[53], 0.5);
    EXPECT_EQ(t.PitchClass[54], -1);
}

TEST(GridPulse, ScreenQueriesAndColours) {
    GridPulse g;
    EXPECT_EQ(g.GetWaveformDataAt(10), (std::pair<double, double>{0, 0.5}));
    EXPECT_EQ(g.GetSpectrumBandAt(10, 3), 0);
    g.ScreenWidth = 1000;
    // Column ages: tag columns by their age through the consumer.
    for (int age = 239; age >= 0; --age) {
        g.UpdateWaveformAmplitude(0, double(age), 0);
        g.ConsumeWaveformSample();
    }
    EXPECT_EQ(g.GetWarmthAt(500), 8);
    EXPECT_EQ(g.GetWarmthAt(0), 230);
    g.ConsumeWaveformSample();  // no new sample: repeats the newest
    EXPECT_EQ(g.GetWarmthAt(500), 7);
    EXPECT_EQ(g.GetSpectrumBandAt(10, 32), 0);

    g.UpdateWithFlux(0, 0, 0.04);
    EXPECT_EQ(g.ApplyToColor({10, 20, 30}), (RGB8{10, 20, 30}));
    g.UpdateWithFlux(0, 0, 2);
    EXPECT_EQ(g.ApplyToColor({10, 20, 30}), (RGB8{100, 255, 255}));
}

TEST(GridPulse, BandNormalisation) {
    GridPulse g;
    std::vector<double> bands(32, 0.5);
    // A steady 0.5 must read as full scale, so the output is relative to the signal's own level;
    // silence then drops it to 0 in one update.
    for (int i = 0; i < 3; ++i) g.UpdateSpectrumBands(bands);
    EXPECT_EQ(g.GetSpectrum32()[4], 1.0f);
    std::fill(bands.begin(), bands.end(), 0);
    g.UpdateSpectrumBands(bands);
    EXPECT_EQ(g.GetSpectrum32()[4], 0.0f);
}

// The four bytes of a frame share one value, the frame number modulo 256. The last data arrives
// together with the EOF result, so a reader must use the count even then. Seek ignores its second
// argument and takes the offset as absolute.
class chunkSource final : public tamsel::ReadSeeker {
public:
    explicit chunkSource(int64_t total) : total(total) {}
    tamsel::ReadResult Read(std::span<std::byte> b) override {
        size_t n = size_t(std::min<int64_t>(int64_t(b.size()), total - pos));
        for (size_t i = 0; i < n; ++i) b[i] = std::byte(uint8_t((pos + int64_t(i)) / 4));  // frame number
        pos += int64_t(n);
        return pos == total ? tamsel::mux::ReadEOF(n) : tamsel::mux::ReadOK(n);
    }
    hw::Result<int64_t> Seek(int64_t o, int) override { return pos = o; }
    int64_t total, pos = 0;
};

void drain(AnalysisStream& s) {
    std::vector<std::byte> buf(4096);
    while (!s.Read(buf).Err) {
    }
}

TEST(AnalysisStream, ReversedHistory) {
    struct Case {
        const char* name;
        double played, asked;
        size_t want;
    };
    const Case cases[] = {
        {"what exists", 1.5, 3.0, 288000},
        {"wraps after 12 s", 12, 10, 1920000},
        {"zero seconds", 1, 0, 0},
        {"negative", 1, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Analyzer a;
        AnalysisStream s(std::make_shared<chunkSource>(int64_t(c.played * 192000)), &a, true);
        drain(s);
        EXPECT_EQ(a.TotalBytesWritten(), int64_t(c.played * 192000));
        auto out = s.GetReversedPCM(c.asked);
        ASSERT_EQ(out.size(), c.want);
        if (c.want == 0) continue;
        // For 1.5 s the last frame is 71,999, so out[0] is 71,999 mod 256 = 63, out[4] is 62 and
        // the final frame holds 0.
        int64_t lastFrame = int64_t(c.played * 48000) - 1;
        EXPECT_EQ(out[0], std::byte(uint8_t(lastFrame)));
        EXPECT_EQ(out[4], std::byte(uint8_t(lastFrame - 1)));
        EXPECT_EQ(out[c.want - 4], std::byte(uint8_t(lastFrame - int64_t(c.want / 4) + 1)));
    }
}

TEST(AnalysisStream, NoHistoryAndReset) {
    // History must be empty in three cases: never enabled, cleared after playing, or capture
    // suppressed during playing.
    AnalysisStream off(std::make_shared<chunkSource>(192000), nullptr, false);
    drain(off);
    EXPECT_TRUE(off.GetReversedPCM(1).empty());

    AnalysisStream s(std::make_shared<chunkSource>(192000), nullptr, true);
    drain(s);
    s.ResetHistory();
    EXPECT_TRUE(s.GetReversedPCM(1).empty());

    AnalysisStream quiet(std::make_shared<chunkSource>(192000), nullptr, true);
    quiet.SuppressCapture(true);
    drain(quiet);
    EXPECT_TRUE(quiet.GetReversedPCM(1).empty());
}

TEST(Waveform, ColumnsFollowTheClock) {
    WaveformAnalyser* h = waveformCreateManual();
    const uint64_t period = 33333333;
    uint64_t t = 1000;
    waveformTickAt(h, t);  // first tick analyses the silent ring
    EXPECT_EQ(wf_bass_energy(h), 0);
    EXPECT_EQ(wf_update_count(h), 1);
    std::array<float, 300> amp{}, warm{}, mid{};
    // An 80 ms stall opens one column now and catches up on the next ticks.
    t += 80000000;
    waveformTickAt(h, t);
    // The new column starts at 33,334,333 ns, so 46.7 ms have passed, more than a period, and the
    // fraction is held at 0.999. After the next tick 13.3 ms remain, which at 3e-8 per ns is 0.4.
    float f = waveformSnapshotAt(h, amp.data(), warm.data(), mid.data(), 300, t);
    EXPECT_EQ(f, 0.999f);  // still a period behind
    waveformTickAt(h, t + 1);
    f = waveformSnapshotAt(h, amp.data(), warm.data(), mid.data(), 300, t + 1);
    EXPECT_NEAR(f, (80000001 - 2 * period) * 3e-8, 1e-3);
    // A stall of 150 ms restarts the column time at now.
    t += 150000000;
    waveformTickAt(h, t);
    EXPECT_EQ(waveformSnapshotAt(h, amp.data(), warm.data(), mid.data(), 300, t), 0.0f);
    EXPECT_EQ(waveformSnapshotAt(h, amp.data(), warm.data(), mid.data(), 0, t), 0.0f);
    wf_seed_waveform(h, 0.5, 0.5);
    wf_seed_waveform(h, 0.1, 0.1);
    waveform_destroy(h);
}

TEST(Waveform, ThreadedModuleFeedsTheAnalyser) {
    CWaveformHistory* w = CWaveformHistory::New();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(BackendName(w), "waveform-thread");
    Analyzer a;
    a.CHistory = w;
    a.WriteAudio(pcm(4096, [](double t) { return 0.8 * std::sin(2 * pi * 187.5 * t); }));
    EXPECT_EQ(w->TotalBytes(), 4096 * 4);
    // The module analyses on its own thread, so the test polls; the 10 s limit turns a missing
    // result into a failed check instead of a hang.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (w->BassEnergy() == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    a.Update();
    EXPECT_GT(a.BassEnergy, 0);
    // Analyzer does not own CHistory, so the test ends and frees the module itself; a must not be
    // updated after this.
    w->Destroy();
    delete w;
    EXPECT_EQ(BackendName(nullptr), "in-process");
}

}  // namespace
}  // namespace hw::audioreact
