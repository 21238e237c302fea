/*
 * Stands between the calls that deliver audio levels and the drawing code that asks for them by
 * position. Lookups by position give neutral values until ScreenWidth is at least 1. The spectrum
 * and energy getters lock the mutex and so are not const, while the waveform getters are const and
 * take no lock.
 */
#pragma once

// The audio-reactive state the visuals read: pulse energy, a normalised
// 32-band spectrum with 120 rows of history and, without a waveform
// analyser, 240 waveform columns. Screen queries look back by the measured
// output latency so that the picture matches what is heard.

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <tuple>

namespace hw::audioreact {

class CWaveformHistory;

struct RGB8 {
    uint8_t R = 0, G = 0, B = 0;
    bool operator==(const RGB8&) const = default;
};

// The mutex and the atomics make an object impossible to copy or move, so share it by pointer or
// reference.
class GridPulse {
public:
    // Borrowed and never deleted here; while set, it must outlive its use by SeedWaveform, which
    // passes the seed on to it.
    CWaveformHistory* CHistory = nullptr;

    void UpdateSpectrum(std::span<const double> magnitudes, double peak);
    void UpdateSpectrumBands(std::span<const double> bands);
    void UpdateWithFlux(double bassFlux, double trebleFlux, double energy);
    void UpdateWaveformAmplitude(double amplitude, double warmth, double midRatio);
    void SeedWaveform(double peak, double smoothed);
    void Update(double energy);
    void UpdateWithTreble(double a, double b) { UpdateWithFlux(a, b, a); }

    double GetEnergy();
    std::array<float, 32> GetSpectrum32();
    int GetNumBands() const { return 32; }
    double GetScrollFraction() const { return currentScrollFrac; }
    double GetSpectrumBandAt(double x, int band);
    double GetIntensityAt(double x, double y);
    // (amplitude, warmth).
    std::pair<double, double> GetWaveformDataAt(double x) const;
    double GetWaveformAmplitudeAt(double x) const { return GetWaveformDataAt(x).first; }
    double GetWarmthAt(double x) const { return GetWaveformDataAt(x).second; }
    void GetWaveformSnapshot(std::span<double> amps, std::span<double> warmths, std::span<double> mids) const;
    void ConsumeWaveformSample();
    RGB8 ApplyToColor(RGB8 c);
    RGB8 ApplyWaveToColor(RGB8 c, double x, double y);

    double ScreenWidth = 0, ScreenHeight = 0;
    // Added straight to the age in a lookup, so one unit is one history row or column.
    std::atomic<double> LatencyFrames{0};

private:
    // The caller must hold mu.
    void normaliseBand(int i, double v);

    std::mutex mu;
    double Energy = 0;
    int64_t updateCount = 0;
    std::array<std::array<double, 32>, 120> spectrumHistory{};
    // Index of the newest row; the row of age n is at (spectrumHead + n) % 120.
    int spectrumHead = 0;
    std::array<double, 240> waveformHistory{}, warmthHistory{}, midRatioHistory{};
    int waveformHead = 0;
    double waveformPeak = 0;
    std::array<double, 32> currentSpectrum{}, bandPeaks{};
    double smoothedAmplitude = 0;
    // Doubles stored as their bit patterns, to be read back with bit_cast.
    std::atomic<uint64_t> pendingNorm{0}, pendingWarmth{0}, pendingMid{0};
    std::atomic<bool> pendingReady{false};
    double currentScrollFrac = 0;
};

}  // namespace hw::audioreact
