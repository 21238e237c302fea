/*
 * Runs the waveform renderers against a fake audio source on the GL test context and checks scroll
 * pace, latency, silence, direction, buffer sizes, agreement between the two variants and
 * allocations. Results are read from getters, counters on the fake and the alpha of single pixels.
 * The fixture skips a test when the context cannot start, and builds a fresh renderer each time so
 * that scroll and latency state does not carry over.
 */
#include <gtest/gtest.h>

#include "fork/drovik/internal/gltest/gltest.hpp"
#include "internal/render/testing/frame_allocations.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/render/shapes/waveform_shader.hpp"

namespace hw::shapes {
namespace {

class fakeAudio final : public AudioManager {
public:
    void ConsumeWaveformSample() override { consumed++; }
    std::uint64_t GetLatencyEpoch() override { return epoch; }
    double GetLatencyFrames() override { return latency; }
    double GetScrollFraction() override { return 0; }
    // The first 80 entries are the newest audio and can have another level than the remaining 160,
    // which lets a test tell where new audio is drawn.
    void GetWaveformSnapshot(std::array<double, 240>& a, std::array<double, 240>& w,
                             std::array<double, 240>& m) override {
        a.fill(amplitude);
        w.fill(0.3);
        m.fill(0.3);
        std::fill(a.begin(), a.begin() + 80, newest);
    }
    double GetWaveformTimeSeconds() override { return 0; }
    void SetScreenDimensions(int w, int h) override { width = w, height = h; }
    // False keeps the renderer on its own scroll clock, which is what makes consumed count up.
    bool UsesCWaveformBackend() override { return false; }

    int consumed = 0;
    std::uint64_t epoch = 1;
    double latency = 0, amplitude = 0.5, newest = 0.5;
    int width = 0, height = 0;
};

double fps60() { return 60; }
double fps20() { return 20; }

class WaveformTest : public ::testing::Test {
public:
    void SetUp() override {
        auto& s = drovik::testgl::start();
        if (!s.failure.empty()) GTEST_SKIP() << s.failure;
        InitRuntimePrimitives();
        auto w = NewWaveformShader();
        ASSERT_TRUE(w.has_value()) << w.error().Message();
        wf = std::move(*w);
    }
    std::unique_ptr<WaveformShader> wf;
};

TEST_F(WaveformTest, SettersClamp) {
    wf->SetPalette(6);
    EXPECT_EQ(wf->paletteValue(), 0);
    wf->SetPalette(5);
    EXPECT_EQ(wf->paletteValue(), 5);
    wf->SetPalette(0);
    EXPECT_EQ(wf->paletteValue(), 0);
    wf->SetBackdropAlpha(1.5f);
    EXPECT_EQ(wf->backdropAlphaValue(), 1.0);
    wf->SetBackdropAlpha(-1);
    EXPECT_EQ(wf->backdropAlphaValue(), 0.0);
}

TEST_F(WaveformTest, HistoryScrollsThirtySamplesASecond) {
    struct Case {
        const char* name;
        double (*fps)();
        int frames, want;
    };
    // At 60 fps a frame adds 0.5, so 60 frames consume 30. 20 fps is below the accepted 30 and is
    // taken as 120: 0.25 a frame, so 20 frames consume 5. Both steps are exact in binary, so no
    // rounding can cost a sample.
    const Case cases[] = {{"60 fps", fps60, 60, 30}, {"20 fps counts as 120", fps20, 20, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = NewWaveformShader();
        ASSERT_TRUE(w.has_value());
        (*w)->fps = c.fps;
        fakeAudio audio;
        auto img = drovik::NewImage(64, 32);
        for (int i = 0; i < c.frames; i++) (*w)->Draw(img.get(), &audio, i / 60.0);
        EXPECT_EQ(audio.consumed, c.want);
        EXPECT_EQ((*w)->samplesConsumed(), c.want);
        EXPECT_EQ(audio.width, 64);
    }
}

TEST_F(WaveformTest, LatencyIsKeptOnceSeeded) {
    fakeAudio audio;
    auto img = drovik::NewImage(64, 32);
    audio.latency = 3;
    wf->Draw(img.get(), &audio, 0);
    audio.latency = 6;
    wf->Draw(img.get(), &audio, 0);  // 3 was not enough to seed: re-read
    EXPECT_EQ(wf->smoothedLatencyValue(), 6);
    // 6 passed the threshold of 4 and is held, so 10 is ignored until the epoch changes.
    audio.latency = 10;
    wf->Draw(img.get(), &audio, 0);
    EXPECT_EQ(wf->smoothedLatencyValue(), 6);
    EXPECT_FLOAT_EQ(wf->uniformBlock().LatencyOffset, 0.5f * (8 + 6));
    audio.epoch = 2;
    wf->Draw(img.get(), &audio, 0);
    EXPECT_EQ(wf->smoothedLatencyValue(), 10);
}

TEST_F(WaveformTest, SilenceDrawsNothingAndSoundDrawsTheBand) {
    fakeAudio audio;
    audio.amplitude = audio.newest = 0.01;
    // Full backdrop alpha shows that silence suppresses the backdrop as well as the wave: 0.01 is
    // under the 0.02 limit.
    wf->SetBackdropAlpha(1);
    auto img = drovik::NewImage(256, 128);
    wf->Draw(img.get(), &audio, 0);
    EXPECT_EQ(drovik::testgl::pixels(img.get()), std::vector<std::uint8_t>(256 * 128 * 4, 0));

    audio.amplitude = audio.newest = 0.3;
    wf->SetBackdropAlpha(0);
    wf->Draw(img.get(), &audio, 0);
    // The band sits on the centre line, bright near the centre column and
    // faded out at the very edges.
    EXPECT_GT(img->At(128, 64)[3], 0);
    EXPECT_EQ(img->At(0, 64)[3], 0);
    // At layout scale 1 the strip reaches 27 + 0.3 * 51.2 = 42.36 from row 64, so it starts at row
    // 21 and row 2 is not painted.
    EXPECT_EQ(img->At(128, 2)[3], 0);
    EXPECT_NEAR(img->At(64, 50)[3], img->At(191, 50)[3], 20);  // mirrored about the centre, but for shimmer
}

TEST_F(WaveformTest, ReversedPutsTheNewestAtTheEdges) {
    fakeAudio audio;
    // Full level is 0.4 * 128 = 51.2 rows, so 0.45 reaches about 23 rows and 0.05 under 3; a probe
    // 18 rows above the centre separates them.
    audio.amplitude = 0.05;
    audio.newest = 0.45;
    audio.latency = 0;
    auto normal = drovik::NewImage(256, 128), reversed = drovik::NewImage(256, 128);
    wf->Draw(normal.get(), &audio, 0);
    wf->SetReversed(true);
    wf->Draw(reversed.get(), &audio, 0);
    // The tall newest sample reaches far from the centre line only where it is drawn.
    auto far = [](drovik::Image* img, int x) { return img->At(x, 64 - 18)[3]; };
    EXPECT_GT(far(normal.get(), 128), far(normal.get(), 30));
    EXPECT_GT(far(reversed.get(), 30), far(reversed.get(), 128));
}

TEST_F(WaveformTest, OffscreenBufferSizes) {
    auto o = NewWaveformOffscreenShader(1920, 1080);
    ASSERT_TRUE(o.has_value());
    EXPECT_EQ((*o)->bufferSize(), std::make_pair(960, 540));
    (*o)->SetScale(0);
    (*o)->EnsureBufferForScreen(1920, 1080);
    EXPECT_EQ((*o)->bufferSize(), std::make_pair(1920, 1080));
    (*o)->SetScale(9);
    (*o)->EnsureBufferForScreen(1920, 1080);
    // 9 is clamped to 4: 1920 / 4 = 480 and 1080 / 4 = 270.
    EXPECT_EQ((*o)->bufferSize(), std::make_pair(480, 270));
    EXPECT_GT((*o)->BufferBytes(), 0u);
    (*o)->Close();
    EXPECT_EQ((*o)->bufferSize(), std::make_pair(0, 0));
}

TEST_F(WaveformTest, OffscreenDrawMatchesTheDirectBand) {
    fakeAudio audio;
    auto o = NewWaveformOffscreenShader(128, 64);
    ASSERT_TRUE(o.has_value());
    (*o)->SetScale(1);
    (*o)->Prepare(&audio, 128, 64, 0);
    auto via = drovik::NewImage(128, 64), direct = drovik::NewImage(128, 64);
    (*o)->Draw(via.get(), &audio, 0);
    // A second source keeps the two renderers' sample counts apart. The off-screen Draw above read
    // no audio, because its buffer was already prepared.
    fakeAudio audio2;
    wf->Draw(direct.get(), &audio2, 0);
    EXPECT_NEAR(via->At(64, 32)[3], direct->At(64, 32)[3], 2);
}

TEST_F(WaveformTest, AFrameAllocatesNothing) {
    fakeAudio audio;
    auto img = drovik::NewImage(256, 128);
    // A half-opaque backdrop makes the measured frame go through the backdrop path too.
    wf->SetBackdropAlpha(0.5f);
    double t = 0;
    EXPECT_EQ(hw::rendertesting::allocationsOfWarmFrame([&] { wf->Draw(img.get(), &audio, t += 0.1); }), 0u);
}

}  // namespace
}  // namespace hw::shapes
