/*
 * Turns 16-bit stereo PCM into band energies, flux and onset strength scaled to about 0 to 1.
 * WriteAudio fills a ring under inputMu; Update copies out the newest 2,048 bytes, transforms them
 * and divides the sums by decaying peaks. With CHistory attached, Update takes its figures from
 * there and skips the transform. Update takes inputMu while holding peakMu, so code holding
 * inputMu must not wait for peakMu.
 */
#include "internal/audio/audioreact/analyzer.hpp"

#include <bit>
#include <cmath>
#include <cstring>

#include "internal/audio/audioreact/waveform.hpp"
#include "internal/pmath/pmath.hpp"

namespace hw::audioreact {

namespace {

constexpr double pi = 3.14159265358979323846;

// Entry j is the rotation step of stage j, whose blocks span 2^(j+1) values: j = 0 gives the angle
// -pi, j = 1 gives -pi/2.
std::array<fftTwiddle, 9> makeTwiddles() {
    std::array<fftTwiddle, 9> t{};
    for (int j = 0; j < 9; ++j) {
        double a = -2 * pi / double(1 << (j + 1));
        t[j] = {pmath::Cos(a), pmath::Sin(a)};
    }
    return t;
}

std::array<double, 512> makeWindow() {
    std::array<double, 512> w{};
    for (int i = 0; i < 512; ++i) w[i] = 0.5 * (1 - pmath::Cos(2 * pi * i / 511));
    return w;
}

// Little-endian. The bytes are joined unsigned, so a low byte of 0x80 or more cannot spread its
// sign into the high one; FF FF becomes 65535, then -1.
int16_t sampleAt(const std::byte* p) {
    return int16_t(uint16_t(std::to_integer<uint8_t>(p[0])) | uint16_t(std::to_integer<uint8_t>(p[1])) << 8);
}

}  // namespace

const std::array<fftTwiddle, 9>& fftTwiddles() {
    static const auto t = makeTwiddles();
    return t;
}

const std::array<double, 512>& hannWindow512() {
    static const auto w = makeWindow();
    return w;
}

// A value equal to the peak decays it too, so v / peak can end just above 1, at most 1 / decay.
void trackPeak(double& peak, double v, double decay) {
    if (v > peak)
        peak = v;
    else
        peak *= decay;
}

// The release ignores r and keeps three quarters: 0.8 with r at 0.5 gives 0.6, while 0 with r at 1
// jumps to 0.8.
double followEnergy(double energy, double r) {
    if (r > energy)
        energy += 0.8 * (r - energy);
    else
        energy -= 0.25 * energy;
    return std::fmin(1.0, std::fmax(0.0, energy));
}

void copyWindowEndingAt(std::span<const std::byte, 8192> ring, int64_t end, std::span<std::byte, 2048> out) {
    // Adding 8192 keeps the dividend positive for a small end. With end = 1024, start is 7168, so
    // half comes from the tail and half from the front; without a wrap the second copy has length
    // 0.
    size_t start = size_t((end + 8192 - 2048) % 8192);
    size_t first = std::min<size_t>(2048, 8192 - start);
    std::memcpy(out.data(), ring.data() + start, first);
    std::memcpy(out.data() + first, ring.data(), 2048 - first);
}

windowSums analyseWindow(std::span<const std::byte> pcm, std::array<double, 512>& re, std::array<double, 512>& im,
                         std::array<double, 256>& mags, std::array<double, 256>& prev) {
    const auto& win = hannWindow512();
    for (int i = 0; i < 512; ++i) {
        double l = sampleAt(&pcm[size_t(i) * 4]), r = sampleAt(&pcm[size_t(i) * 4 + 2]);
        re[i] = (l + r) * (1.0 / 65536.0) * win[i];
        im[i] = 0;
    }
    fft512(re, im, fftTwiddles());
    windowSums s;
    // Bin 0, the constant offset, is left out. At 48 kHz a bin is 93.75 Hz wide, so bass ends at
    // 375 Hz, mid at 1,781 Hz and treble at 5,625 Hz.
    for (int k = 1; k < 256; ++k) {
        double m = pmath::Sqrt(re[k] * re[k] + im[k] * im[k]);
        mags[k] = m;
        double flux = std::fmax(0.0, m - prev[k]);
        prev[k] = m;
        if (m > s.frameMax) s.frameMax = m;
        if (k <= 4) {
            s.bass += m, s.bassFlux += flux, s.onset += 2 * flux;
        } else if (k <= 19) {
            s.mid += m, s.onset += flux;
        } else if (k <= 60) {
            s.treble += m, s.trebleFlux += flux, s.onset += 0.5 * flux;
        }
    }
    return s;
}

void fft512(std::array<double, 512>& re, std::array<double, 512>& im, const std::array<fftTwiddle, 9>& tw) {
    for (uint32_t i = 0; i < 512; ++i) {
        uint32_t r = 0;
        for (int b = 0; b < 9; ++b) r |= ((i >> b) & 1u) << (8 - b);
        if (r > i) {
            std::swap(re[i], re[r]);
            std::swap(im[i], im[r]);
        }
    }
    for (int j = 0; j < 9; ++j) {
        const int half = 1 << j, span = half << 1;
        for (int start = 0; start < 512; start += span) {
            double wr = 1, wi = 0;
            for (int k = 0; k < half; ++k) {
                const int a = start + k, b = a + half;
                double tr = wr * re[b] - wi * im[b];
                double ti = wr * im[b] + wi * re[b];
                re[b] = re[a] - tr;
                im[b] = im[a] - ti;
                re[a] += tr;
                im[a] += ti;
                // nr is held back because the next line still needs the old wr.
                double nr = wr * tw[j].Real - wi * tw[j].Imag;
                wi = wr * tw[j].Imag + wi * tw[j].Real;
                wr = nr;
            }
        }
    }
}

Analyzer::Analyzer() = default;

// Doubles travel as bit patterns. Each value arrives whole, but getters called in turn may mix two
// updates.
double Analyzer::load(const std::atomic<uint64_t>& a) { return std::bit_cast<double>(a.load(std::memory_order_relaxed)); }
void Analyzer::store(std::atomic<uint64_t>& a, double v) { a.store(std::bit_cast<uint64_t>(v), std::memory_order_relaxed); }

void Analyzer::WriteAudio(std::span<const std::byte> b) {
    if (b.empty()) return;
    std::lock_guard lock(inputMu);
    if (CHistory != nullptr) CHistory->WriteAudio(b);
    int64_t pos = writePos.load();
    size_t off = 0;
    // Only the last ring's worth of a long block survives.
    if (b.size() > buffer.size()) {
        // From position 0, a 10,000-byte block skips 1,808 bytes and starts at 1808, so writePos
        // ends where a full write would have left it.
        size_t skip = b.size() - buffer.size();
        pos = int64_t((uint64_t(pos) + skip) % buffer.size());
        off = skip;
    }
    while (off < b.size()) {
        size_t n = std::min(b.size() - off, buffer.size() - size_t(pos));
        std::memcpy(buffer.data() + pos, b.data() + off, n);
        off += n;
        pos = int64_t((size_t(pos) + n) % buffer.size());
    }
    writePos.store(pos);
    totalBytesWritten.fetch_add(int64_t(b.size()));
}

void Analyzer::publishEnergy() {
    store(atomicBass, BassEnergy);
    store(atomicMid, MidEnergy);
    store(atomicTreble, TrebleEnergy);
    store(atomicBFlux, BassFlux);
    store(atomicTFlux, TrebleFlux);
    store(atomicOnset, OnsetStrength);
    store(atomicSpecMax, SpectrumPeakMax);
}

double Analyzer::Update() {
    ++updateCount;
    int64_t wp = writePos.load();
    HasNewData = wp != lastWritePos;
    lastWritePos = wp;

    std::lock_guard peaks(peakMu);
    if (CHistory != nullptr) {
        auto s = CHistory->GetAnalysisSnapshot(SpectrumBands, FrameChroma);
        BassEnergy = s[0], MidEnergy = s[1], TrebleEnergy = s[2];
        BassFlux = s[3], TrebleFlux = s[4], OnsetStrength = s[5], SpectrumPeakMax = s[6];
        publishEnergy();
        return BassEnergy;
    }
    {
        // The position is read again because a write may have landed since the first read. Copying
        // frees the lock before the transform, so WriteAudio waits only briefly.
        std::lock_guard in(inputMu);
        copyWindowEndingAt(buffer, writePos.load(), localBuffer);
    }
    const windowSums w = analyseWindow(localBuffer, fftReal, fftImag, Magnitudes, prevMagnitudes);
    // Peaks move before the divisions, so a new maximum gives exactly 1. They start at 0.001, so
    // initial silence gives 0, not 0 / 0.
    trackPeak(SpectrumPeakMax, w.frameMax, 0.9995);
    trackPeak(bassPeakMax, w.bass, 0.9995);
    trackPeak(midPeakMax, w.mid, 0.9995);
    trackPeak(treblePeakMax, w.treble, 0.9995);
    trackPeak(bassFluxMax, w.bassFlux, 0.999);
    trackPeak(trebleFluxMax, w.trebleFlux, 0.999);
    trackPeak(onsetPeakMax, w.onset, 0.999);
    BassFlux = w.bassFlux / bassFluxMax;
    TrebleFlux = w.trebleFlux / trebleFluxMax;
    OnsetStrength = w.onset / onsetPeakMax;
    BassEnergy = followEnergy(BassEnergy, w.bass / bassPeakMax);
    MidEnergy = followEnergy(MidEnergy, w.mid / midPeakMax);
    TrebleEnergy = followEnergy(TrebleEnergy, w.treble / treblePeakMax);
    publishEnergy();
    return BassEnergy;
}

std::tuple<double, double, double> Analyzer::Peaks() {
    std::lock_guard lock(peakMu);
    return {bassPeakMax, treblePeakMax, SpectrumPeakMax};
}

void Analyzer::SeedPeaks(double bass, double treble, double spectrum) {
    if (CHistory != nullptr) CHistory->SeedPeaks(bass, treble, spectrum);
    std::lock_guard lock(peakMu);
    bassPeakMax = std::fmax(bassPeakMax, bass);
    treblePeakMax = std::fmax(treblePeakMax, treble);
    SpectrumPeakMax = std::fmax(SpectrumPeakMax, spectrum);
    // Flux and onset peaks take half of a seed: a bass seed of 2 lifts bassFluxMax to at least 1.
    bassFluxMax = std::fmax(bassFluxMax, 0.5 * bass);
    trebleFluxMax = std::fmax(trebleFluxMax, 0.5 * treble);
    onsetPeakMax = std::fmax(onsetPeakMax, 0.5 * spectrum);
}

}  // namespace hw::audioreact
