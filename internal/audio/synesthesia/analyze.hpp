#pragma once

// A player's song analysed into a profile: tempo, key, an energy envelope
// cut into sections with build-ups and drops, and overall energy figures.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "internal/audio/audioreact/beat.hpp"
#include "internal/audio/synesthesia/cancel.hpp"

namespace hw::synesthesia {

using audioreact::Key;

struct SongSection {
    double StartTime = 0, EndTime = 0;
    double AvgBass = 0, AvgMid = 0, AvgTreble = 0, AvgEnergy = 0;
    bool IsBuildup = false, IsDrop = false;
    int64_t BeatCount = 0;
    bool operator==(const SongSection&) const = default;
};

struct rawSample {
    double time = 0, bass = 0, mid = 0, treble = 0, onset = 0;
    bool beat = false;
};

struct energySample {
    double time = 0, bass = 0, mid = 0, treble = 0, energy = 0;
    bool beat = false;
};

struct SongProfile {
    double Duration = 0;
    double BPM = 0;
    audioreact::Key Key;
    double KeyConfidence = 0;
    std::vector<SongSection> Sections;
    int64_t TotalBeats = 0;
    double OverallEnergy = 0, EnergyVariance = 0, BassDominance = 0;
    int64_t SampleRate = 48000;
    std::vector<std::byte> PCMData;
    std::vector<std::byte> OriginalData;
    // The normalised envelope, one window per sixtieth of a second: what a
    // level built from the song reads as its music, tick by tick.
    std::vector<energySample> Envelope;
};

Result<SongProfile> AnalyzeContext(const Context& ctx, std::span<const std::byte> data, std::string_view path);
std::vector<SongSection> segmentSections(std::span<const energySample> samples, double duration);

// Song key detection.
struct keyEstimate {
    int64_t root = 0;
    bool minor = false;
    double confidence = 0;
};
using Chroma = std::array<double, 12>;
Result<Chroma> newKeyChromagramContext(const Context& ctx, std::span<const std::byte> pcm);
keyEstimate detectKeyFromChromagram(const Chroma& chroma);
double pearsonCorrelation(int64_t root, const Chroma& chroma, const Chroma& profile);
Result<std::vector<double>> collectBeatTimesContext(const Context& ctx, std::span<const rawSample> raw, double bpm);
Result<keyEstimate> detectKeyFromBassNotesContext(const Context& ctx, std::span<const std::byte> pcm,
                                                  std::span<const double> beats);
keyEstimate chooseSongKey(const keyEstimate& a, const keyEstimate& b, size_t gridSize, const Chroma& chroma);
void fftInPlace(std::span<double> re, std::span<double> im);

}  // namespace hw::synesthesia
