#pragma once

// The live spectrum analyser: music PCM goes in through WriteAudio on the
// player's task, Update runs a 512-point transform of the newest frames and
// turns it into normalised band energies, flux and onset strength.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <tuple>

namespace hw::audioreact {

class CWaveformHistory;

inline constexpr int64_t bytesPerSecond = 192000;

struct fftTwiddle {
    double Real = 0, Imag = 0;
};

// In-place forward transform of 512 values (bit reversal, then 9 stages).
void fft512(std::array<double, 512>& re, std::array<double, 512>& im, const std::array<fftTwiddle, 9>& tw);
const std::array<fftTwiddle, 9>& fftTwiddles();
const std::array<double, 512>& hannWindow512();

// The band, flux and onset sums of one analysed window.
struct windowSums {
    double bass = 0, mid = 0, treble = 0, bassFlux = 0, trebleFlux = 0, onset = 0, frameMax = 0;
};

// Windows the 512 frames of pcm (mono mix), transforms them, writes bins 1
// to 255 of mags (keeping prev for flux) and sums the three bands.
windowSums analyseWindow(std::span<const std::byte> pcm, std::array<double, 512>& re, std::array<double, 512>& im,
                         std::array<double, 256>& mags, std::array<double, 256>& prev);
// The 2,048 bytes that end at end (exclusive) of an 8,192-byte ring.
void copyWindowEndingAt(std::span<const std::byte, 8192> ring, int64_t end, std::span<std::byte, 2048> out);
// A peak tracker takes a larger value at once and otherwise decays.
void trackPeak(double& peak, double v, double decay);
// Band energy: fast attack toward r, slow release, within 0 to 1.
double followEnergy(double energy, double r);

class Analyzer {
public:
    Analyzer();

    // Attached waveform analyser; set once before use, or never.
    CWaveformHistory* CHistory = nullptr;

    void WriteAudio(std::span<const std::byte> b);
    double Update();

    double GetBassEnergy() const { return load(atomicBass); }
    double GetMidEnergy() const { return load(atomicMid); }
    double GetTrebleEnergy() const { return load(atomicTreble); }
    double GetBassFlux() const { return load(atomicBFlux); }
    double GetTrebleFlux() const { return load(atomicTFlux); }
    double GetOnsetStrength() const { return load(atomicOnset); }
    double GetSpectrumPeakMax() const { return load(atomicSpecMax); }
    double GetEnergy() const { return 0.7 * GetBassEnergy() + 0.3 * GetTrebleEnergy(); }
    // (bass peak, treble peak, spectrum peak).
    std::tuple<double, double, double> Peaks();
    void SeedPeaks(double bass, double treble, double spectrum);
    int64_t GetUpdateCount() const { return updateCount; }
    int64_t TotalBytesWritten() const { return totalBytesWritten.load(); }

    // Valid for the thread that calls Update.
    std::array<double, 256> Magnitudes{};
    std::array<double, 32> SpectrumBands{};
    std::array<double, 12> FrameChroma{};
    double BassEnergy = 0, MidEnergy = 0, TrebleEnergy = 0;
    double BassFlux = 0, TrebleFlux = 0, OnsetStrength = 0;
    double SpectrumPeakMax = 0.001;
    bool HasNewData = false;

private:
    static double load(const std::atomic<uint64_t>& a);
    static void store(std::atomic<uint64_t>& a, double v);
    void publishEnergy();

    std::mutex inputMu;
    std::array<std::byte, 8192> buffer{};
    std::atomic<int64_t> writePos{0};
    std::array<std::byte, 2048> localBuffer{};
    std::array<double, 512> fftReal{}, fftImag{};
    std::array<double, 256> prevMagnitudes{};
    std::atomic<uint64_t> atomicBass{0}, atomicMid{0}, atomicTreble{0}, atomicBFlux{0}, atomicTFlux{0},
        atomicOnset{0}, atomicSpecMax{0};
    std::mutex peakMu;
    double bassPeakMax = 0.001, midPeakMax = 0.001, treblePeakMax = 0.001;
    double bassFluxMax = 0.001, trebleFluxMax = 0.001, onsetPeakMax = 0.001;
    int64_t updateCount = 0;
    std::atomic<int64_t> totalBytesWritten{0};
    int64_t lastWritePos = 0;
};

}  // namespace hw::audioreact
