/*
 * Turns onset strengths into beats and a tempo, and spectra into a musical key.
 * BeatDetector::Update takes one onset per frame, weighs it against the recent ones, renews the
 * tempo at intervals and then decides whether a beat falls now. KeyDetector folds magnitudes into
 * twelve pitch classes through a table shared by the process, smooths them and compares them with
 * 24 rotated profiles. Neither class locks, so calls on one object must not overlap.
 */
#include "internal/audio/audioreact/beat.hpp"

#include <cfloat>
#include <cmath>
#include <numbers>

#include "internal/pmath/pmath.hpp"

namespace hw::audioreact {

namespace {

constexpr std::array<double, 12> majorProfile = {5.0, 2.0, 3.5, 2.0, 4.5, 4.0, 2.0, 4.5, 2.0, 3.5, 1.5, 4.0};
constexpr std::array<double, 12> minorProfile = {5.0, 2.0, 3.5, 4.5, 2.0, 4.0, 2.0, 4.5, 3.5, 2.0, 1.5, 4.0};
constexpr int majorSteps[7] = {2, 2, 1, 2, 2, 2, 1};
constexpr int minorSteps[7] = {2, 1, 2, 2, 1, 2, 2};

// The remainder of a negative number is negative in C++, so 12 is added before the second
// remainder: -1 gives 11.
int64_t mod12(int64_t v) { return ((v % 12) + 12) % 12; }

// Bins lie 93.75 Hz apart. Bin 5 at 468.75 Hz rounds to note 70, so it has pitch class 10 and
// weight 1.0. Bins 1 to 53 are used; leaving out bin 0 also keeps the logarithm away from zero.
KeyBinTable makeBinTable() {
    KeyBinTable t;
    for (int k = 0; k < 256; ++k) {
        double f = k * 48000.0 / 512.0;
        if (f < 80 || f > 5000) {
            t.PitchClass[k] = -1;
            t.Weight[k] = 0;
            continue;
        }
        int64_t midi = nearestMidi(f);
        t.PitchClass[k] = int32_t(mod12(midi));
        int64_t oct = midi / 12;
        t.Weight[k] = oct < 4 ? 0.7 : oct < 6 ? 1.0 : 0.5;
    }
    return t;
}

}  // namespace

int64_t nearestMidi(double f) { return int64_t(std::round(69 + 12 * (pmath::Log(f / 440) / std::numbers::ln2))); }

// Root 9 in minor gives 9, 11, 0, 2, 4, 5, 7. The seventh step would only lead back to the root,
// so it is not used.
std::array<int64_t, 7> Key::Scale() const {
    std::array<int64_t, 7> s{};
    const int* steps = Minor ? minorSteps : majorSteps;
    s[0] = mod12(Root);
    for (int i = 1; i < 7; ++i) s[i] = mod12(s[i - 1] + steps[i - 1]);
    return s;
}

// Moves a frequency by whole semitones to the nearer scale note and keeps its detuning, since the
// shift scales f itself. In C major 466.16 Hz has class 10; class 9 (down 1) is met before class
// 11 (up 1), so the tie goes down to 440 Hz.
double Key::SnapToScale(double f) const {
    if (f < 20 || f > 20000) return f;
    int64_t p = mod12(nearestMidi(f));
    auto scale = Scale();
    for (int64_t s : scale)
        if (s == p) return f;
    int64_t best = 12, shift = 0;
    for (int64_t s : scale) {
        int64_t up = mod12(s - p), down = mod12(p - s);
        if (up < best) best = up, shift = up;
        if (down < best) best = down, shift = -down;
    }
    return f * pmath::Pow(2.0, double(shift) / 12.0);
}

void BeatDetector::Update(double onset, double t) {
    BeatDetected = false;
    onsetHistory[size_t(onsetIdx % 60)] = onset;
    ++onsetIdx;
    acfBuffer[size_t(acfIdx % 256)] = onset;
    ++acfIdx;
    if (acfIdx >= 256) acfFilled = true;

    // The new onset is already stored, so n is at least 1 and the new value counts in its own
    // threshold.
    int64_t n = std::min<int64_t>(onsetIdx, 60);
    double sum = 0, sq = 0;
    for (int64_t i = 0; i < n; ++i) sum += onsetHistory[size_t(i)], sq += onsetHistory[size_t(i)] * onsetHistory[size_t(i)];
    double m = sum / double(n);
    // Rounding can leave a tiny negative variance, which must not reach the square root.
    double v = std::fmax(0.0, sq / double(n) - m * m);
    double threshold = std::fmax(0.12, m + 1.4 * pmath::Sqrt(v));

    ++acfCounter;
    if (acfCounter >= 60 && acfFilled) {
        acfCounter = 0;
        estimateTempo();
    }
    if (!(beatPeriod > 0)) beatPeriod = 0.5;
    BeatPhase = std::fmin(1.0, std::fmax(0.0, (t - lastBeatTime) / beatPeriod));

    // The order of the branches matters. An onset within a quarter period of the prediction moves
    // the beat to the onset itself. Failing that, a prediction that has passed fires at its own
    // time, so the beat goes on through quiet parts. An earlier onset only pulls the prediction
    // 30% closer: 10.0 with an onset at 9.7 becomes 9.91.
    if (onset > threshold && nextBeatTime > 0 && std::fabs(t - nextBeatTime) < 0.25 * beatPeriod) {
        fireBeat(t);
    } else if (nextBeatTime > 0 && t >= nextBeatTime) {
        fireBeat(nextBeatTime);
    } else if (onset > threshold && nextBeatTime > 0) {
        nextBeatTime += 0.3 * (t - nextBeatTime);
    } else if (onset > threshold && nextBeatTime <= 0) {
        // Without a prediction no rule could ever fire: the first onset
        // above the threshold is the first beat.
        fireBeat(t);
    }
}

void BeatDetector::fireBeat(double b) {
    BeatDetected = true;
    lastBeatTime = b;
    nextBeatTime = b + beatPeriod;
    ++BeatCount;
    BeatPhase = 0;
}

void BeatDetector::estimateTempo() {
    std::array<double, 256> x{};
    // acfIdx points at the oldest entry, so x runs from oldest to newest.
    for (int64_t i = 0; i < 256; ++i) x[size_t(i)] = acfBuffer[size_t((acfIdx + i) % 256)];
    int bestLag = 0;
    double best = 0;
    // Lags count updates, taken as 60 a second: 18 is 200 BPM, 30 is 120 and 60 is 60.
    for (int L = 18; L <= 60; ++L) {
        double s = 0;
        for (int n = L; n < 256; ++n) s += x[size_t(n)] * x[size_t(n - L)];
        // Dividing by the number of products keeps long lags, which have fewer, comparable with
        // short ones.
        double a = s / double(256 - L);
        if (a > best) best = a, bestLag = L;
    }
    if (bestLag == 0 || !(best > 0.01)) return;
    double period = bestLag / 60.0;
    double tempo = 60.0 / period;
    if (EstimatedBPM > 0) {
        beatPeriod = 0.9 * beatPeriod + 0.1 * period;
        EstimatedBPM = 0.9 * EstimatedBPM + 0.1 * tempo;
    } else {
        beatPeriod = period;
        EstimatedBPM = tempo;
    }
}

const KeyBinTable& keyBinTable() {
    static const KeyBinTable t = makeBinTable();
    return t;
}

KeyDetector NewKeyDetector() {
    keyBinTable();
    return KeyDetector();
}

void KeyDetector::Update(std::span<const double> magnitudes) {
    std::array<double, 12> sums{};
    const auto& t = keyBinTable();
    for (size_t k = 0; k < 256 && k < magnitudes.size(); ++k)
        if (t.PitchClass[k] >= 0) sums[size_t(t.PitchClass[k])] += magnitudes[k] * t.Weight[k];
    UpdateChroma(sums);
}

// A key becomes current only after winning 30 frames in a row, and the first 60 calls only gather
// chroma up to the first comparison, so the earliest change is on call 89. Values missing from a
// short span count as zero.
void KeyDetector::UpdateChroma(std::span<const double> values) {
    ++frameCount;
    for (size_t i = 0; i < 12; ++i) chroma[i] = 0.97 * chroma[i] + 0.03 * (i < values.size() ? values[i] : 0.0);
    if (frameCount < 60) return;
    double best = -DBL_MAX;
    Key bestKey;
    for (int r = 0; r < 12; ++r) {
        for (int minor = 0; minor < 2; ++minor) {
            double c = correlate(r, minor ? minorProfile : majorProfile);
            if (c > best) best = c, bestKey = Key{r, minor == 1};
        }
    }
    Confidence = std::fmin(1.0, std::fmax(0.0, best));
    if (bestKey == candidateKey) {
        ++candidateCount;
    } else {
        candidateKey = bestKey;
        candidateCount = 1;
    }
    if (candidateCount >= 30) CurrentKey = candidateKey;
}

// Pearson correlation with the profile turned so that its first entry falls on pitch class r. A
// flat chroma has no variance and gives 0 instead of a division by zero.
double KeyDetector::correlate(int r, const std::array<double, 12>& profile) const {
    double mc = 0, mp = 0;
    for (int j = 0; j < 12; ++j) mc += chroma[size_t(j)], mp += profile[size_t((j - r + 12) % 12)];
    mc /= 12, mp /= 12;
    double num = 0, sc = 0, sp = 0;
    for (int j = 0; j < 12; ++j) {
        double a = chroma[size_t(j)] - mc, b = profile[size_t((j - r + 12) % 12)] - mp;
        num += a * b, sc += a * a, sp += b * b;
    }
    double d = pmath::Sqrt(sc * sp);
    if (d < 1e-12) return 0;
    return num / d;
}

// CurrentKey stays as it was until a candidate has again won 30 frames.
void KeyDetector::Reset() {
    chroma.fill(0);
    Confidence = 0;
    candidateCount = 0;
    frameCount = 0;
}

}  // namespace hw::audioreact
