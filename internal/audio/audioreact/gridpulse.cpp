/*
 * Normalises audio levels, stores them in rings and looks them up by screen position. Spectrum
 * updates only change the current row; UpdateWithFlux then pushes that row into the history, so it
 * must follow them. Waveform values take another path: UpdateWaveformAmplitude leaves them in
 * atomics and ConsumeWaveformSample turns them into a column. The heads step backwards, so head
 * plus age finds an entry. The waveform columns are not under the mutex, so consuming and reading
 * them belong on one thread.
 */
#include "internal/audio/audioreact/gridpulse.hpp"

#include <bit>
#include <algorithm>
#include <cmath>

#include "internal/audio/audioreact/waveform.hpp"

namespace hw::audioreact {

namespace {
int64_t clampAge(int64_t a, int64_t hi) { return a < 0 ? 0 : a > hi ? hi : a; }
// The clamp comes before the cast because converting a double outside the range of uint8_t is
// undefined.
uint8_t channel(double v) { return uint8_t(std::trunc(std::fmin(255.0, std::fmax(0.0, v)))); }
}  // namespace

// The peak jumps up at once and falls by 0.1% a call, so quiet music slowly regains full range.
// With a peak of 1.0, a value of 0.5 gives 0.5 / 0.999. The floor of 0.0001 keeps the division
// from zero.
void GridPulse::normaliseBand(int i, double v) {
    double& peak = bandPeaks[size_t(i)];
    peak = std::fmax(peak, 0.0001);
    if (v > peak)
        peak = v;
    else
        peak *= 0.999;
    currentSpectrum[size_t(i)] = std::fmin(1.0, v / peak);
}

void GridPulse::UpdateSpectrum(std::span<const double> m, double) {
    if (m.empty()) return;
    // 300 magnitudes give groups of 9, and the last 12 are ignored. With fewer than 32, each fills
    // one band and the remaining bands get 0.
    size_t w = m.size() < 32 ? 1 : m.size() / 32;
    std::lock_guard l(mu);
    for (int i = 0; i < 32; ++i) {
        double s = 0;
        size_t cnt = 0;
        for (size_t k = size_t(i) * w; k < size_t(i + 1) * w && k < m.size(); ++k) s += m[k], ++cnt;
        normaliseBand(i, cnt ? s / double(w) : 0);
    }
}

void GridPulse::UpdateSpectrumBands(std::span<const double> bands) {
    if (bands.empty()) return;
    std::lock_guard l(mu);
    // Bands beyond the end of a short span keep their last value.
    for (size_t i = 0; i < std::min<size_t>(bands.size(), 32); ++i) normaliseBand(int(i), bands[i]);
}

void GridPulse::UpdateWithFlux(double, double, double energy) {
    std::lock_guard l(mu);
    ++updateCount;
    Energy = energy;
    // Adding 119 steps back by one without going negative: 0 becomes 119.
    spectrumHead = (spectrumHead + 119) % 120;
    spectrumHistory[size_t(spectrumHead)] = currentSpectrum;
}

void GridPulse::Update(double energy) {
    std::lock_guard l(mu);
    ++updateCount;
    Energy = energy;
}

void GridPulse::UpdateWaveformAmplitude(double amplitude, double warmth, double midRatio) {
    std::lock_guard l(mu);
    smoothedAmplitude = 0.75 * smoothedAmplitude + 0.25 * amplitude;
    waveformPeak = std::fmax(waveformPeak, 0.001);
    if (smoothedAmplitude > waveformPeak)
        waveformPeak = smoothedAmplitude;
    else
        waveformPeak *= 0.9995;
    pendingNorm.store(std::bit_cast<uint64_t>(std::fmin(1.0, smoothedAmplitude / waveformPeak)));
    pendingWarmth.store(std::bit_cast<uint64_t>(warmth));
    pendingMid.store(std::bit_cast<uint64_t>(midRatio));
    // The flag is stored last, so a consumer that sees it set finds the three values already in
    // place.
    pendingReady.store(true);
}

void GridPulse::SeedWaveform(double peak, double smoothed) {
    std::lock_guard l(mu);
    waveformPeak = peak;
    smoothedAmplitude = smoothed;
    if (CHistory != nullptr) CHistory->SeedWaveform(peak, smoothed);
}

double GridPulse::GetEnergy() {
    std::lock_guard l(mu);
    return Energy;
}

std::array<float, 32> GridPulse::GetSpectrum32() {
    std::lock_guard l(mu);
    std::array<float, 32> out{};
    for (int i = 0; i < 32; ++i) out[size_t(i)] = float(currentSpectrum[size_t(i)]);
    return out;
}

// Adds one column a call. When no new sample waits, the last column is repeated, so the picture
// keeps moving at the caller's pace.
void GridPulse::ConsumeWaveformSample() {
    int prev = waveformHead;
    waveformHead = (waveformHead + 239) % 240;
    if (pendingReady.exchange(false)) {
        waveformHistory[size_t(waveformHead)] = std::bit_cast<double>(pendingNorm.load());
        warmthHistory[size_t(waveformHead)] = std::bit_cast<double>(pendingWarmth.load());
        midRatioHistory[size_t(waveformHead)] = std::bit_cast<double>(pendingMid.load());
    } else {
        waveformHistory[size_t(waveformHead)] = waveformHistory[size_t(prev)];
        warmthHistory[size_t(waveformHead)] = warmthHistory[size_t(prev)];
        midRatioHistory[size_t(waveformHead)] = midRatioHistory[size_t(prev)];
    }
}

// The centre shows the newest sound and both edges the oldest. With a width of 1000 and no
// latency, x = 500 reads age 8, x = 250 age 119 and x = 0 age 230.
std::pair<double, double> GridPulse::GetWaveformDataAt(double x) const {
    double W = ScreenWidth;
    if (W < 1) return {0, 0.5};
    double c = std::fmax(1.0, W / 2);
    double base = 8 + LatencyFrames.load();
    double span = std::fmax(10.0, 230 - std::trunc(base));
    int64_t age = clampAge(int64_t(std::trunc(base + span * std::fabs(x - c) / c)), 239);
    size_t i = size_t((age + waveformHead) % 240);
    return {waveformHistory[i], warmthHistory[i]};
}

void GridPulse::GetWaveformSnapshot(std::span<double> amps, std::span<double> warmths, std::span<double> mids) const {
    size_t n = std::min({amps.size(), warmths.size(), mids.size(), size_t(240)});
    for (size_t i = 0; i < n; ++i) {
        size_t k = (i + size_t(waveformHead)) % 240;
        amps[i] = waveformHistory[k], warmths[i] = warmthHistory[k], mids[i] = midRatioHistory[k];
    }
}

// Time runs across the whole width here: without latency the right edge reads age 8 and the left
// edge age 110.
double GridPulse::GetSpectrumBandAt(double x, int band) {
    double W = ScreenWidth;
    if (W < 1 || band < 0 || band > 31) return 0;
    std::lock_guard l(mu);
    double base = 8 + LatencyFrames.load();
    double span = std::fmax(10.0, 110 - std::trunc(base));
    int64_t age = clampAge(int64_t(std::trunc((1 - x / W) * span + base)), 119);
    return spectrumHistory[size_t((age + spectrumHead) % 120)][size_t(band)];
}

// x is in units of ScreenWidth, but y is a fraction: 0 reads band 31 and 1 reads band 0. Age grows
// from the centre outwards, from 0 to 110 without latency.
double GridPulse::GetIntensityAt(double x, double y) {
    double W = ScreenWidth;
    if (W < 1) return 0;
    std::lock_guard l(mu);
    double lat = std::fmax(0.0, LatencyFrames.load());
    double span = std::fmax(10.0, 110 - std::trunc(lat));
    double d = std::fabs(x - W / 2) / std::fmax(1.0, W / 2);
    int64_t age = clampAge(int64_t(std::trunc(span * d + lat)), 119);
    int64_t band = clampAge(int64_t(std::trunc(31 * (1 - y))), 31);
    return spectrumHistory[size_t((age + spectrumHead) % 120)][size_t(band)];
}

// Blends towards (100, 255, 255): black at energy 0.5 becomes (50, 127, 127). GetEnergy takes the
// mutex, so the caller must not hold it.
RGB8 GridPulse::ApplyToColor(RGB8 c) {
    double e = GetEnergy();
    if (e < 0.05) return c;
    e = std::fmin(e, 1.0);
    return {uint8_t(std::trunc(c.R + (100 - c.R) * e)), uint8_t(std::trunc(c.G + (255 - c.G) * e)),
            uint8_t(std::trunc(c.B + (255 - c.B) * e))};
}

RGB8 GridPulse::ApplyWaveToColor(RGB8 c, double x, double y) {
    double I = GetIntensityAt(x, y);
    if (I < 0.01) return c;
    double r, g;
    // The upper half gains red and loses green, the lower half the reverse, and blue rises in
    // both. Grey 100 at intensity 0.5 and y = 0.25 becomes (177, 50, 177).
    if (y < 0.5) {
        r = c.R + (255 - c.R) * I;
        g = c.G * (1 - I);
    } else {
        r = c.R * (1 - I);
        g = c.G + (255 - c.G) * I;
    }
    double b = c.B + (255 - c.B) * I;
    return {channel(r), channel(g), channel(b)};
}

}  // namespace hw::audioreact
