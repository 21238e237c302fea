#pragma once

// Beats and tempo from the onset strength, the musical key from a
// chromagram, and the key's scale for tuning synthesised effects.

#include <array>
#include <cstdint>
#include <span>

namespace hw::audioreact {

struct Key {
    int64_t Root = 0;  // pitch class 0 (C) to 11 (B)
    bool Minor = false;

    bool operator==(const Key&) const = default;
    std::array<int64_t, 7> Scale() const;
    double SnapToScale(double f) const;
};

// The nearest MIDI note of a frequency, halves away from zero.
int64_t nearestMidi(double f);

class BeatDetector {
public:
    BeatDetector() = default;
    void Update(double onset, double t);
    void Reset() { *this = BeatDetector(); }

    double EstimatedBPM = 0;
    bool BeatDetected = false;
    double BeatPhase = 0;
    int64_t BeatCount = 0;
    double beatPeriod = 0.5;

private:
    void estimateTempo();
    void fireBeat(double b);

    std::array<double, 60> onsetHistory{};
    int64_t onsetIdx = 0;
    std::array<double, 256> acfBuffer{};
    int64_t acfIdx = 0;
    bool acfFilled = false;
    int64_t acfCounter = 0;
    double lastBeatTime = 0;
    double nextBeatTime = 0;
};

// Pitch class and weight of each transform bin of the 512-point analysis.
struct KeyBinTable {
    std::array<int32_t, 256> PitchClass{};
    std::array<double, 256> Weight{};
};
const KeyBinTable& keyBinTable();

class KeyDetector {
public:
    void Update(std::span<const double> magnitudes);
    void UpdateChroma(std::span<const double> values);
    void Reset();

    Key CurrentKey;
    double Confidence = 0;

private:
    double correlate(int r, const std::array<double, 12>& profile) const;

    std::array<double, 12> chroma{};
    Key candidateKey;
    int64_t candidateCount = 0;
    int64_t frameCount = 0;
};

KeyDetector NewKeyDetector();

}  // namespace hw::audioreact
