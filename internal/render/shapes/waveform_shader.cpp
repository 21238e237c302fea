/*
 * Draws the scrolling audio band in two steps: one reads the audio snapshot, moves the scroll
 * position and fills the shader's uniform block, the other only paints what that block holds. The
 * split lets the off-screen variant repaint after a resize without consuming audio twice. The
 * compiled program is shared, owned here and borrowed by each renderer as a plain pointer. The
 * off-screen variant must be prepared before its buffer is used; until then it draws directly.
 */
#include "internal/render/shapes/waveform_shader.hpp"

#include <algorithm>
#include <cmath>

#include "fork/drovik/run.hpp"
#include "internal/core/format.hpp"
#include "internal/core/log.hpp"
#include "internal/core/numconv.hpp"
#include "internal/draw/effect.hpp"
#include "internal/draw/primitives.hpp"

namespace hw::shapes {
namespace {

std::unique_ptr<drovik::Shader> program;

double engineFPS() { return drovik::ActualFPS(); }

}  // namespace

hw::Result<void> InitWaveformShader() {
    if (program) return hw::Ok();
    auto sh = compileEffect("waveform", "waveform", -1);
    if (!sh) return hw::Fail(hw::Errorf("waveform shader compile: %w", sh.error()));
    program = std::move(*sh);
    return hw::Ok();
}

drovik::Shader* waveformProgram() { return program.get(); }

// The shader must take exactly 732 dwords: 12 single floats plus three lists of 240, 12 + 720.
// Draws pass the C++ struct as raw memory, so a shader of another size is refused here rather than
// fed misplaced values.
hw::Result<std::unique_ptr<WaveformShader>> NewWaveformShader() {
    if (auto r = InitWaveformShader(); !r) return hw::Fail(r.error());
    if (program->UniformDwordCount() != 732)
        return hw::Fail(hw::Error("waveform: uniform struct size mismatch with shader"));
    auto w = std::make_unique<WaveformShader>();
    w->shader = program.get();
    w->fps = engineFPS;
    return w;
}

void WaveformShader::SetBackdropAlpha(float a) { backdropAlpha = std::clamp(static_cast<double>(a), 0.0, 1.0); }

void WaveformShader::Draw(drovik::Image* dst, AudioManager* audio, double time) {
    auto [w, h] = dst->Size();
    DrawPhysical(dst, audio, time, 0, 0, w, h);
}

void WaveformShader::DrawRect(drovik::Image* dst, AudioManager* audio, double time, double x, double y, double w,
                              double h) {
    double s = LayoutScale();
    DrawPhysical(dst, audio, time, x * s, y * s, w * s, h * s);
}

void WaveformShader::DrawPhysical(drovik::Image* dst, AudioManager* audio, double time, double x, double y,
                                  double w, double h) {
    drawPhysical(dst, audio, time, x, y, w, h);
    drawPreparedPhysical(dst, x, y, w, h);
}

void WaveformShader::diagnoseInterval() {
    auto now = std::chrono::steady_clock::now();
    if (diagLastFrame.time_since_epoch().count() != 0) {
        diagIntervals[diagIntervalIdx] = std::chrono::duration<double, std::milli>(now - diagLastFrame).count();
        diagIntervalIdx = (diagIntervalIdx + 1) % 60;
    }
    diagLastFrame = now;
}

void WaveformShader::diagnoseStep(double prevFraction) {
    if (diagHavePrev) {
        // Going from 0.90 to 0.15 gives -0.75, which the wrap turns into 0.25. A dip of up to
        // 0.005 stays negative and is counted as a backward step.
        double step = scrollFraction - prevFraction;
        if (step < -0.005) step += 1;  // a wrap to the next sample
        diagStepMin = std::min(diagStepMin, step);
        diagStepMax = std::max(diagStepMax, step);
        if (step < 0) diagBackSteps++;
    }
    diagHavePrev = true;
    diagPrevFrac = scrollFraction;
    if (++diagFramesSeen % 60 != 0) return;
    double mn = diagIntervals[0], mx = diagIntervals[0], sum = 0;
    for (double v : diagIntervals) mn = std::min(mn, v), mx = std::max(mx, v), sum += v;
    double mean = sum / 60, var = 0;
    for (double v : diagIntervals) var += (v - mean) * (v - mean);
    hw::log::Printf(
        "[WAVEFORM] intervals(ms) min=%.2f max=%.2f mean=%.2f stddev=%.2f | step(samples) min=%.3f max=%.3f "
        "back=%d | frac=%.3f lat=%.2f fps=%.1f",
        mn, mx, mean, std::sqrt(var / 60), diagStepMin, diagStepMax, diagBackSteps, scrollFraction,
        smoothedLatency, fps ? fps() : 0.0);
    diagStepMin = 1;
    diagStepMax = 0;
    diagBackSteps = 0;
}

void WaveformShader::drawPhysical(drovik::Image*, AudioManager* audio, double time, double, double, double w,
                                  double h) {
    // Cleared first so that a missing audio manager or a silent frame leaves the paint step with
    // nothing to draw.
    snapshotVisible = false;
    if (!audio) return;
    audio->SetScreenDimensions(hw::ClampToInt<int>(w), hw::ClampToInt<int>(h));
    bool diag = waveformDiagnostics();
    if (diag) diagnoseInterval();
    audio->GetWaveformSnapshot(ampF64, warmF64, midF64);

    double prevFraction = scrollFraction;
    if (audio->UsesCWaveformBackend()) {
        scrollFraction = audio->GetScrollFraction();
    } else {
        // The history advances 30 samples a second whatever the frame rate.
        double f = fps ? fps() : 120;
        // Zero would divide the 30 below, and a very low rate would jump several samples in one
        // frame, so such readings are replaced.
        if (f < 30 || f > 250) f = 120;
        // At 60 fps each frame adds 30 / 60 = 0.5, so every second frame crosses a whole number
        // and consumes one sample. The remainder stays in the fraction, which keeps the long-run
        // rate at 30 a second.
        double e = static_cast<double>(scrollSamplesEmitted) + scrollFraction + 30 / f;
        std::int64_t whole = static_cast<std::int64_t>(std::floor(e));
        for (std::int64_t i = scrollSamplesEmitted; i < whole; i++) audio->ConsumeWaveformSample();
        scrollSamplesEmitted = whole;
        scrollFraction = e - static_cast<double>(whole);
    }
    if (diag) diagnoseStep(prevFraction);

    double p = 0;
    for (double a : ampF64) p = std::max(p, a);
    // Below 0.02 the frame counts as silent. The scroll has already moved by then, so the history
    // keeps its pace through silence, while the uniforms and the latency stay as they were.
    if (p < 0.02) return;
    // A rise is taken at once and a fall is eased: from 0.5 towards 0.1 the first frame gives 0.95
    // * 0.5 + 0.05 * 0.1 = 0.48. The strip's height therefore shrinks gradually.
    smoothedPeak = p > smoothedPeak ? p : 0.95 * smoothedPeak + 0.05 * p;
    for (int i = 0; i < 240; i++) {
        uniforms.Amplitudes[i] = static_cast<float>(ampF64[i]);
        uniforms.Warmths[i] = static_cast<float>(warmF64[i]);
        uniforms.MidRatios[i] = static_cast<float>(midF64[i]);
    }
    std::uint64_t epoch = audio->GetLatencyEpoch();
    if (epoch != latencyEpoch) {
        latencyEpoch = epoch;
        latencySeeded = false;
    }
    // The latency is re-read each frame until it reaches 4, then held until the epoch changes, so
    // later jitter does not shift the band.
    if (!latencySeeded) {
        smoothedLatency = audio->GetLatencyFrames();
        latencySeeded = smoothedLatency >= 4;
    }
    uniforms.Time = static_cast<float>(time);
    uniforms.LatencyOffset = static_cast<float>(0.5 * (8 + smoothedLatency));
    uniforms.Reversed = reversed ? 1.f : 0.f;
    uniforms.EdgeBrightness = static_cast<float>(edgeBrightness);
    uniforms.Palette = palette;
    uniforms.ScrollFraction = static_cast<float>(scrollFraction);
    snapshotVisible = true;
}

void WaveformShader::drawPreparedPhysical(drovik::Image* dst, double x, double y, double w, double h) {
    if (!snapshotVisible || !shader) return;
    // Only the strip the wave can reach is shaded. With h = 1080, layout scale 1 and peak 0.5, c
    // is 540 and m is 432, so reach is 27 + 216 = 243 and the strip runs from 297 to 783. The
    // clamps keep it within 0 to h.
    double c = 0.5 * h, m = 0.4 * h, reach = 27 * LayoutScale() + smoothedPeak * m;
    double top = std::floor(std::max(0.0, c - reach)), bottom = std::ceil(std::min(h, c + reach));
    double band = bottom - top;
    uniforms.ScreenWidth = static_cast<float>(w);
    uniforms.ScreenHeight = static_cast<float>(h);
    uniforms.MaxAmplitude = static_cast<float>(m);
    uniforms.CenterY = static_cast<float>(c);
    uniforms.OriginX = static_cast<float>(x);
    uniforms.OriginY = static_cast<float>(y);
    int iw = hw::ClampToInt<int>(w), ih = hw::ClampToInt<int>(std::min(h, band));
    if (iw <= 0 || ih <= 0) return;
    if (backdropAlpha > 0) {
        DrawRectPhysical(dst, RGBA{4, 8, 18, hw::ClampByte(std::floor(255 * backdropAlpha))}, x, y + top, w, band);
    }
    shaderOpts.GeoM.Reset();
    auto origin = dst->Bounds().Min;  // the engine places raw draws in the parent's coordinates
    shaderOpts.GeoM.Translate(x + origin.X, y + top + origin.Y);
    shaderOpts.RawUniforms = reinterpret_cast<const std::uint32_t*>(&uniforms);
    shaderOpts.DwordCount = uniformDwords;
    dst->DrawRectShaderRaw(iw, ih, shader, &shaderOpts);
}

hw::Result<std::unique_ptr<WaveformOffscreenShader>> NewWaveformOffscreenShader(int width, int height) {
    auto inner = NewWaveformShader();
    if (!inner) return hw::Fail(inner.error());
    auto o = std::make_unique<WaveformOffscreenShader>();
    o->inner = std::move(*inner);
    o->upscaleOpts.Filter = drovik::FilterLinear;
    o->upscaleOpts.DisableMipmaps = true;
    o->ensureBuffer(width, height);
    return o;
}

// A new divisor drops the buffer pointer and size, so Draw falls back to direct drawing until the
// buffer is prepared again.
void WaveformOffscreenShader::SetScale(int divisor) {
    divisor = std::clamp(divisor, 1, 4);
    if (divisor == scale) return;
    scale = divisor;
    offscreen = nullptr;
    bufW = bufH = 0;
    prepared = false;
}

void WaveformOffscreenShader::ReserveForScreen(int width, int height) {
    // Width and height grow separately and never shrink: 1920x1080 followed by 1080x1920 reserves
    // for 1920x1920, divided by the scale.
    reservedW = std::max(reservedW, width);
    reservedH = std::max(reservedH, height);
    target.Reserve(std::max(reservedW / scale, 1), std::max(reservedH / scale, 1));
}

void WaveformOffscreenShader::ensureBuffer(int width, int height) {
    ReserveForScreen(width, height);
    int w = std::max(width / scale, 1), h = std::max(height / scale, 1);
    if (offscreen && w == bufW && h == bufH) return;
    offscreen = target.Resize(w, h);
    bufW = w;
    bufH = h;
    prepared = false;
}

void WaveformOffscreenShader::EnsureBufferForScreen(int width, int height) {
    bool was = prepared;
    ensureBuffer(width, height);
    // Resizing loses the prepared picture, so the last snapshot is painted again at the new size.
    // Only the paint step runs, which leaves the scroll and the audio history untouched.
    if (was && !prepared) {
        offscreen->Clear();
        inner->drawPreparedPhysical(offscreen, 0, 0, bufW, bufH);
        prepared = true;
    }
}

void WaveformOffscreenShader::Prepare(AudioManager* audio, int width, int height, double time) {
    ensureBuffer(width, height);
    // A silent frame paints nothing and would otherwise leave the old band in place. The buffer
    // still counts as prepared then, and Draw stretches an empty picture.
    offscreen->Clear();
    inner->drawPhysical(offscreen, audio, time, 0, 0, bufW, bufH);
    inner->drawPreparedPhysical(offscreen, 0, 0, bufW, bufH);
    prepared = true;
}

void WaveformOffscreenShader::Draw(drovik::Image* dst, AudioManager* audio, double time) {
    if (!prepared || !offscreen) {
        inner->Draw(dst, audio, time);
        return;
    }
    auto [w, h] = dst->Size();
    upscaleOpts.GeoM.Reset();
    upscaleOpts.GeoM.Scale(static_cast<double>(w) / bufW, static_cast<double>(h) / bufH);
    dst->DrawImage(offscreen, &upscaleOpts);
}

std::uint64_t WaveformOffscreenShader::BufferBytes() const {
    auto [w, h] = target.Capacity();
    return static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h) * 4;
}

void WaveformOffscreenShader::Close() {
    target.Close();
    offscreen = nullptr;
    bufW = bufH = 0;
    prepared = false;
}

}  // namespace hw::shapes
