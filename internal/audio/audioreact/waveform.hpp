#pragma once

// The threaded waveform analyser: a module with a plain function interface
// over an opaque handle, ticking at the display rate on its own thread and
// keeping 240 waveform columns that advance 30 times a second; and
// CWaveformHistory, the wrapper the analyser and the grid pulse attach.

#include <array>
#include <cstdint>
#include <shared_mutex>
#include <span>
#include <string_view>
#include <vector>

namespace hw::audioreact {

struct WaveformAnalyser;

WaveformAnalyser* waveform_create();
void waveform_destroy(WaveformAnalyser* h);
void waveform_write_audio(WaveformAnalyser* h, const std::byte* bytes, int32_t count);
float waveform_get_snapshot(WaveformAnalyser* h, float* amp, float* warmth, float* mid, int32_t count);
int32_t waveform_has_vdsp(WaveformAnalyser* h);
void wf_get_analysis_snapshot(WaveformAnalyser* h, float* scalars, int32_t scalarCount, double* bands, int32_t bandCount,
                              double* chroma, int32_t chromaCount);
void wf_get_spectrum_and_chroma(WaveformAnalyser* h, double* bands, int32_t bandCount, double* chroma, int32_t chromaCount);
void wf_get_magnitudes(WaveformAnalyser* h, double* out, int32_t count);
float wf_bass_energy(WaveformAnalyser* h);
float wf_mid_energy(WaveformAnalyser* h);
float wf_treble_energy(WaveformAnalyser* h);
float wf_bass_flux(WaveformAnalyser* h);
float wf_treble_flux(WaveformAnalyser* h);
float wf_onset_strength(WaveformAnalyser* h);
float wf_spectrum_peak(WaveformAnalyser* h);
float wf_latency(WaveformAnalyser* h);
int64_t wf_total_bytes(WaveformAnalyser* h);
int64_t wf_bytes_at_track_start(WaveformAnalyser* h);
int32_t wf_update_count(WaveformAnalyser* h);
float wf_scroll_frac(WaveformAnalyser* h);
void wf_set_target_hz(WaveformAnalyser* h, int32_t hz);
void wf_set_latency(WaveformAnalyser* h, float frames);
void wf_set_bytes_at_track_start(WaveformAnalyser* h, int64_t bytes);
void wf_seed_peaks(WaveformAnalyser* h, float bass, float treble, float spectrum);
void wf_seed_waveform(WaveformAnalyser* h, double peak, double smoothed);

// For tests: a module whose clock and ticks the caller drives (no thread).
WaveformAnalyser* waveformCreateManual();
void waveformTickAt(WaveformAnalyser* h, uint64_t nowNs);
float waveformSnapshotAt(WaveformAnalyser* h, float* amp, float* warmth, float* mid, int32_t count, uint64_t nowNs);

class CWaveformHistory {
public:
    // Null when the module cannot be created.
    static CWaveformHistory* New();
    explicit CWaveformHistory(WaveformAnalyser* h);

    void Destroy();
    void WriteAudio(std::span<const std::byte> b);
    double Snapshot(std::span<double> amps, std::span<double> warmths, std::span<double> mids);
    std::array<double, 7> GetAnalysisSnapshot(std::span<double> bands, std::span<double> chroma);
    void GetSpectrumAndChroma(std::span<double> bands, std::span<double> chroma);
    void GetMagnitudes(std::span<double> out);
    void SeedPeaks(double bass, double treble, double spectrum);
    void SeedWaveform(double peak, double smoothed);
    void SetTargetHz(int32_t hz);
    void SetLatencyFrames(double frames);
    void SetBytesAtTrackStart(int64_t bytes);
    double BassEnergy() const;
    double MidEnergy() const;
    double TrebleEnergy() const;
    double OnsetStrength() const;
    double BassFlux() const;
    double TrebleFlux() const;
    double SpectrumPeak() const;
    double LatencyFrames() const;
    double ScrollFraction() const;
    int32_t UpdateCount() const;
    int64_t TotalBytes() const;
    int64_t BytesAtTrackStart() const;
    bool HasVDSP() const;
    void Push(double, double, double) {}
    bool hasHandle() const { return ptr != nullptr; }

private:
    std::shared_mutex mu;
    WaveformAnalyser* ptr = nullptr;
    std::array<float, 240> ampBuf{}, warmBuf{}, midBuf{};
    std::array<float, 7> scalarBuf{};
    std::vector<double> magBuf;
};

// The label of the analysis in use, for the start-up log.
std::string_view BackendName(const CWaveformHistory* w);

}  // namespace hw::audioreact
