/*
 * Declares a common interface for waveform renderers and two implementations: one paints the band
 * straight into the target, the other wraps it, paints into a smaller buffer and stretches that.
 * Both pull their data from an abstract audio source, so a test can supply its own. Settings made
 * on the wrapper pass through to the wrapped renderer, which holds the scroll, latency and colour
 * state.
 */
#pragma once

// The audio-reactive oscilloscope band behind the menus and the battlefield:
// newest audio at the centre, older audio flowing to both edges.

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>

#include "fork/drovik/image.hpp"
#include "internal/core/error.hpp"
#include "internal/render/rendertarget/buffer.hpp"

namespace hw::shapes {

// What the band reads of the game's audio manager.
class AudioManager {
public:
    virtual ~AudioManager() = default;
    // Called once for each whole step of the scroll position, and only when the renderer does its
    // own scrolling.
    virtual void ConsumeWaveformSample() = 0;
    virtual std::uint64_t GetLatencyEpoch() = 0;
    virtual double GetLatencyFrames() = 0;
    // Read in place of the renderer's own clock when UsesCWaveformBackend is true; it is used as a
    // fraction of one sample.
    virtual double GetScrollFraction() = 0;
    // Fills up to 240 entries of each list, newest first.
    virtual void GetWaveformSnapshot(std::array<double, 240>& amplitudes, std::array<double, 240>& warmths,
                                     std::array<double, 240>& midRatios) = 0;
    virtual double GetWaveformTimeSeconds() = 0;
    virtual void SetScreenDimensions(int width, int height) = 0;
    virtual bool UsesCWaveformBackend() = 0;
};

using WaveformPalette = std::uint8_t;

class WaveformRenderer {
public:
    virtual ~WaveformRenderer() = default;
    virtual void Draw(drovik::Image* dst, AudioManager* audio, double time) = 0;
    virtual void SetBackdropAlpha(float a) = 0;
    virtual void SetEdgeBrightness(float b) = 0;
    virtual void SetPalette(WaveformPalette p) = 0;
    virtual void SetReversed(bool r) = 0;
};

// Handed to the shader as raw dwords, so field order and types are the contract: 12 floats, then 3
// * 240, makes 732. Reordering fields keeps the size and passes the assertion below, yet the
// shader would read the wrong values.
struct waveformUniforms {
    float Time = 0, ScreenWidth = 0, ScreenHeight = 0, MaxAmplitude = 0, CenterY = 0, LatencyOffset = 0,
          OriginX = 0, OriginY = 0, Reversed = 0, EdgeBrightness = 0, Palette = 0, ScrollFraction = 0;
    std::array<float, 240> Amplitudes{}, Warmths{}, MidRatios{};
};
static_assert(sizeof(waveformUniforms) == 732 * 4);

// Compiles the shared program once; "waveform shader compile: %w" on failure.
hw::Result<void> InitWaveformShader();
drovik::Shader* waveformProgram();

class WaveformShader final : public WaveformRenderer {
public:
    void Draw(drovik::Image* dst, AudioManager* audio, double time) override;
    void DrawRect(drovik::Image* dst, AudioManager* audio, double time, double x, double y, double w, double h);
    void DrawPhysical(drovik::Image* dst, AudioManager* audio, double time, double x, double y, double w,
                      double h);
    void SetReversed(bool r) override { reversed = r; }
    void SetEdgeBrightness(float b) override { edgeBrightness = b; }
    void SetBackdropAlpha(float a) override;
    // Only 1 to 5 are kept; any other value becomes 0.
    void SetPalette(WaveformPalette p) override { palette = (p >= 1 && p <= 5) ? p : 0; }

    double backdropAlphaValue() const { return backdropAlpha; }
    WaveformPalette paletteValue() const { return palette; }
    const waveformUniforms& uniformBlock() const { return uniforms; }
    double smoothedLatencyValue() const { return smoothedLatency; }
    std::int64_t samplesConsumed() const { return scrollSamplesEmitted; }

    // Frame update and band draw, for the off-screen variant.
    void drawPhysical(drovik::Image* dst, AudioManager* audio, double time, double x, double y, double w,
                      double h);
    // Paints from the stored uniforms and can be called repeatedly; it does nothing unless the
    // last drawPhysical found sound.
    void drawPreparedPhysical(drovik::Image* dst, double x, double y, double w, double h);

    // The measured frame rate; the engine's unless a test installs another.
    double (*fps)() = nullptr;

private:
    void diagnoseInterval();
    void diagnoseStep(double prevFraction);

    drovik::Shader* shader = nullptr;
    drovik::DrawRectShaderRawOptions shaderOpts;
    waveformUniforms uniforms;
    std::int64_t uniformDwords = 732;
    bool reversed = false;
    double edgeBrightness = 1.0;
    double backdropAlpha = 0;
    WaveformPalette palette = 0;
    std::array<double, 240> ampF64{}, warmF64{}, midF64{};
    double smoothedPeak = 0;
    bool snapshotVisible = false;
    // Holds the last latency taken over from the audio manager, with no averaging.
    double smoothedLatency = 0;
    bool latencySeeded = false;
    std::uint64_t latencyEpoch = 0;
    // Whole samples passed so far; together with scrollFraction, which stays at 0 or more and
    // below 1, it forms the scroll position. It stands still when the audio manager supplies the
    // fraction.
    std::int64_t scrollSamplesEmitted = 0;
    double scrollFraction = 0;
    std::chrono::steady_clock::time_point diagLastFrame;
    std::array<double, 60> diagIntervals{};
    int diagIntervalIdx = 0, diagFramesSeen = 0;
    bool diagHavePrev = false;
    double diagPrevFrac = 0, diagStepMin = 1, diagStepMax = 0;
    int diagBackSteps = 0;

    friend hw::Result<std::unique_ptr<WaveformShader>> NewWaveformShader();
};

hw::Result<std::unique_ptr<WaveformShader>> NewWaveformShader();

// The band rendered into a buffer at a fraction of the screen and stretched.
class WaveformOffscreenShader final : public WaveformRenderer {
public:
    void Draw(drovik::Image* dst, AudioManager* audio, double time) override;
    // The setters use inner without a check, so the object must come from
    // NewWaveformOffscreenShader, which fills it.
    void SetReversed(bool r) override { inner->SetReversed(r); }
    void SetEdgeBrightness(float b) override { inner->SetEdgeBrightness(b); }
    void SetBackdropAlpha(float a) override { inner->SetBackdropAlpha(a); }
    void SetPalette(WaveformPalette p) override { inner->SetPalette(p); }

    void SetScale(int divisor);
    void ReserveForScreen(int width, int height);
    void EnsureBufferForScreen(int width, int height);
    // Each call scrolls the band, so it belongs once in a displayed frame, ahead of Draw.
    void Prepare(AudioManager* audio, int width, int height, double time);
    std::uint64_t BufferBytes() const;
    std::uint64_t BufferAllocations() const { return target.Allocations(); }
    void Close();

    std::pair<int, int> bufferSize() const { return {bufW, bufH}; }
    WaveformShader& innerRenderer() { return *inner; }

private:
    void ensureBuffer(int width, int height);

    std::unique_ptr<WaveformShader> inner;
    // Points to the image that target handed out; null after a change of scale or Close, until the
    // buffer is ensured again.
    drovik::Image* offscreen = nullptr;
    rendertarget::Buffer target;
    // bufW and bufH are buffer pixels after the division, reservedW and reservedH screen pixels
    // before it. With scale 2, a 1920x1080 screen gives a 960x540 buffer.
    int bufW = 0, bufH = 0, reservedW = 0, reservedH = 0, scale = 2;
    drovik::DrawImageOptions upscaleOpts;
    // True while the buffer holds a painted snapshot; a resize, a new scale or Close clears it.
    bool prepared = false;

    friend hw::Result<std::unique_ptr<WaveformOffscreenShader>> NewWaveformOffscreenShader(int, int);
};

hw::Result<std::unique_ptr<WaveformOffscreenShader>> NewWaveformOffscreenShader(int width, int height);

}  // namespace hw::shapes
