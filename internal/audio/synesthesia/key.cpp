// The key of a whole song: a chromagram of the full mix scored against key
// profiles, a second estimate from the bass notes on the beat grid, and
// their reconciliation.

#include <cfloat>
#include <cmath>
#include <numbers>
#include <cstring>

#include "internal/audio/synesthesia/analyze.hpp"
#include "internal/pmath/pmath.hpp"

namespace hw::synesthesia {

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr size_t N = 8192;
constexpr double binHz = 48000.0 / 8192.0;

// 0.4 x the Krumhansl-Kessler probe-tone profiles + 0.6 x our templates.
constexpr Chroma kkMajor = {6.35, 2.23, 3.48, 2.33, 4.38, 4.09, 2.52, 5.19, 2.39, 3.66, 2.29, 2.88};
constexpr Chroma kkMinor = {6.33, 2.68, 3.52, 5.38, 2.60, 3.53, 2.54, 4.75, 3.98, 2.69, 3.34, 3.17};
constexpr Chroma tplMajor = {5.0, 1.0, 4.0, 1.0, 4.0, 3.5, 1.0, 4.5, 1.0, 3.5, 1.0, 3.0};
constexpr Chroma tplMinor = {5.0, 1.0, 3.5, 4.0, 1.0, 3.5, 1.0, 4.5, 3.5, 1.0, 3.0, 1.0};

Chroma blend(const Chroma& kk, const Chroma& tpl) {
    Chroma c{};
    for (size_t i = 0; i < 12; ++i) c[i] = 0.4 * kk[i] + 0.6 * tpl[i];
    return c;
}

const Chroma& majorProfile() {
    static const Chroma c = blend(kkMajor, tplMajor);
    return c;
}
const Chroma& minorProfile() {
    static const Chroma c = blend(kkMinor, tplMinor);
    return c;
}

bool inScale(int64_t root, bool minor, int64_t p) {
    static const int maj[] = {0, 2, 4, 5, 7, 9, 11}, mnr[] = {0, 2, 3, 5, 7, 8, 10};
    int64_t d = ((p - root) % 12 + 12) % 12;
    for (int s : minor ? mnr : maj)
        if (s == d) return true;
    return false;
}

const std::vector<double>& window8192() {
    static const std::vector<double> w = [] {
        std::vector<double> v(N);
        for (size_t i = 0; i < N; ++i) v[i] = 0.5 * (1 - pmath::Cos(2 * pi * double(i) / 8191.0));
        return v;
    }();
    return w;
}

// The windowed mono signal of 8,192 frames from frame `first`, transformed.
void transformFrames(std::span<const std::byte> pcm, size_t first, std::vector<double>& re, std::vector<double>& im) {
    const auto& w = window8192();
    for (size_t i = 0; i < N; ++i) {
        int16_t l, r;
        std::memcpy(&l, &pcm[(first + i) * 4], 2);
        std::memcpy(&r, &pcm[(first + i) * 4 + 2], 2);
        // Half the sum of the channels, scaled to lie between -1 and 1. The imaginary part must be
        // cleared each time because it still holds the previous transform.
        re[i] = (double(l) + double(r)) / 65536.0 * w[i];
        im[i] = 0;
    }
    fftInPlace(re, im);
}

// Folds the spectrum into twelve pitch classes, 0 being C. Each bin's magnitude is shared between
// the two nearest semitones by distance: bin 75 is 439.45 Hz, note 68.98, so about 98 percent goes
// to class 9 and the rest to class 8. Dividing by the summed shares gives a mean, or classes with
// more bins would win by number alone. The first bin must not be 0, whose logarithm has no finite
// value.
Chroma fold(const std::vector<double>& re, const std::vector<double>& im, size_t lo, size_t hiExclusive, double maxHz) {
    Chroma pc{}, weight{};
    for (size_t k = lo; k < hiExclusive && double(k) * binHz <= maxHz; ++k) {
        double m = pmath::Sqrt(re[k] * re[k] + im[k] * im[k]);
        double n = 12 * (pmath::Log(double(k) * binHz / 440) / std::numbers::ln2) + 69;
        double fl = std::floor(n);
        int64_t p = ((int64_t(fl) % 12) + 12) % 12;
        double f = n - fl;
        pc[size_t(p)] += (1 - f) * m;
        pc[size_t((p + 1) % 12)] += f * m;
        weight[size_t(p)] += 1 - f;
        weight[size_t((p + 1) % 12)] += f;
    }
    for (size_t i = 0; i < 12; ++i)
        if (weight[i] > 0) pc[i] /= weight[i];
    return pc;
}

}  // namespace

// A radix-2 transform that overwrites its input and does not scale it. Both spans need the same
// length, a power of two.
void fftInPlace(std::span<double> re, std::span<double> im) {
    const size_t n = re.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        // j counts in bit-reversed order: for n = 8 it runs 4, 2, 6, 1, 5, 3, 7. Swapping only
        // when i < j moves each pair once.
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) {
            std::swap(re[i], re[j]);
            std::swap(im[i], im[j]);
        }
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const size_t half = len / 2;
        const double ang = -pi / double(half);
        double cr, ci;
        pmath::SinCos(ang, ci, cr);
        for (size_t s = 0; s < n; s += len) {
            double wr = 1, wi = 0;
            for (size_t k = 0; k < half; ++k) {
                size_t a = s + k, b = a + half;
                double tr = wr * re[b] - wi * im[b], ti = wr * im[b] + wi * re[b];
                re[b] = re[a] - tr, im[b] = im[a] - ti;
                re[a] += tr, im[a] += ti;
                double nr = wr * cr - wi * ci;
                wi = wr * ci + wi * cr;
                wr = nr;
            }
        }
    }
}

Result<Chroma> newKeyChromagramContext(const Context& ctx, std::span<const std::byte> pcm) {
    std::vector<double> re(N), im(N);
    Chroma sum{}, presence{};
    int64_t blocks = 0;
    for (size_t first = 0; (first + N) * 4 <= pcm.size(); first += N) {
        if (auto e = ctx.Err()) return Fail(*e);
        transformFrames(pcm, first, re, im);
        // The 5,000 Hz limit ends this at bin 853, so it covers about 129 to 4,998 Hz.
        Chroma c = fold(re, im, 22, 855, 5000);
        double mean = 0;
        for (double v : c) mean += v;
        mean /= 12;
        for (size_t p = 0; p < 12; ++p) {
            sum[p] += c[p];
            if (c[p] > 0.8 * mean) presence[p] += 1;
        }
        ++blocks;
    }
    Chroma out{};
    // Fewer than 8,192 frames give an all-zero chromagram, which detectKeyFromChromagram scores
    // with confidence 0.
    if (blocks == 0) return out;
    // Steady classes count more than brief loud ones: one above 80 percent of its block's mean in
    // half of the blocks is scaled by 0.75, one never above it by 0.5.
    for (size_t p = 0; p < 12; ++p)
        out[p] = (sum[p] / double(blocks)) * (0.5 + 0.5 * presence[p] / double(blocks));
    return out;
}

double pearsonCorrelation(int64_t root, const Chroma& chroma, const Chroma& profile) {
    double mc = 0, mp = 0;
    // The profile is turned so its first entry falls on root. Roots run from 0 to 11, which keeps
    // the index from going negative.
    auto prof = [&](size_t p) { return profile[size_t((int64_t(p) - root + 12) % 12)]; };
    for (size_t p = 0; p < 12; ++p) mc += chroma[p], mp += prof(p);
    mc /= 12, mp /= 12;
    double num = 0, sc = 0, sp = 0;
    for (size_t p = 0; p < 12; ++p) {
        double a = chroma[p] - mc, b = prof(p) - mp;
        num += a * b, sc += a * a, sp += b * b;
    }
    double d = pmath::Sqrt(sc * sp);
    return d < 1e-10 ? 0 : num / d;
}

keyEstimate detectKeyFromChromagram(const Chroma& chroma) {
    double best = -DBL_MAX;
    keyEstimate k;
    for (int64_t r = 0; r < 12; ++r) {
        for (int minor = 0; minor < 2; ++minor) {
            double in = 0, out = 0;
            for (int64_t p = 0; p < 12; ++p) (inScale(r, minor, p) ? in : out) += chroma[size_t(p)];
            // The share of energy on scale notes carries most of the score, but it is the same for
            // a major key and its relative minor, so the correlation decides between those two. On
            // a tie the earlier key stays, with the lower root and major first.
            double score = 0.3 * pearsonCorrelation(r, chroma, minor ? minorProfile() : majorProfile()) +
                           0.7 * in / (in + out + 1e-10);
            if (score > best) best = score, k = {r, minor == 1, 0};
        }
    }
    k.confidence = std::fmin(1.0, std::fmax(0.0, best));
    return k;
}

Result<std::vector<double>> collectBeatTimesContext(const Context& ctx, std::span<const rawSample> raw, double bpm) {
    std::vector<double> out;
    // These bounds also keep a zero tempo out of the division. An empty grid makes the bass
    // estimate return confidence 0, so chooseSongKey falls back on the chromagram.
    if (bpm < 30 || bpm > 250 || raw.size() < 10) return out;
    const double P = 60 / bpm;
    const int64_t G = int64_t(std::floor(raw.back().time / P));
    out.reserve(size_t(std::max<int64_t>(G, 0)));
    size_t from = 0;
    for (int64_t i = 0; i < G; ++i) {
        if (auto e = ctx.Err()) return Fail(*e);
        double target = double(i) * P;
        // At 120 BPM the beats are 0.5 s apart and each looks 0.125 s to both sides for the
        // strongest onset; with no onset above zero the exact grid time stays. The ranges only
        // move forward, so from never has to go back.
        double lo = target - P / 4, hi = target + P / 4;
        while (from < raw.size() && raw[from].time < lo) ++from;
        double bestOnset = 0, at = target;
        for (size_t j = from; j < raw.size() && raw[j].time <= hi; ++j)
            if (raw[j].onset > bestOnset) bestOnset = raw[j].onset, at = raw[j].time;
        out.push_back(at);
    }
    return out;
}

Result<keyEstimate> detectKeyFromBassNotesContext(const Context& ctx, std::span<const std::byte> pcm,
                                                  std::span<const double> beats) {
    if (beats.size() <= 7) return keyEstimate{};
    std::vector<double> re(N), im(N);
    Chroma hist{};
    int64_t valid = 0;
    for (double t : beats) {
        if (auto e = ctx.Err()) return Fail(*e);
        int64_t c = int64_t(std::floor(48000 * t));
        // The window reaches 4,096 frames to both sides of the beat, so beats too near the start
        // or end are left out.
        if (c < 4096 || int64_t(pcm.size()) < 4 * c + 16384) continue;
        transformFrames(pcm, size_t(c - 4096), re, im);
        Chroma bass = fold(re, im, 10, 61, 1e9);
        size_t top = 0;
        for (size_t p = 1; p < 12; ++p)
            if (bass[p] > bass[top]) top = p;
        if (bass[top] > 0) {
            hist[top] += bass[top];
            ++valid;
        }
    }
    if (valid <= 3) return keyEstimate{};
    return detectKeyFromChromagram(hist);
}

keyEstimate chooseSongKey(const keyEstimate& a, const keyEstimate& b, size_t gridSize, const Chroma& chroma) {
    if (b.confidence < 0.3 || gridSize < 8) return a;
    const double conf = std::fmax(a.confidence, b.confidence);
    if (a.root == b.root) return {a.root, a.confidence >= b.confidence ? a.minor : b.minor, conf};
    // The distance goes around the circle of twelve: roots 0 and 11 differ by 11 but are one
    // semitone apart.
    int64_t d = std::abs(a.root - b.root);
    if (std::min(d, 12 - d) == 1) {
        keyEstimate k = a.confidence >= b.confidence ? a : b;
        k.confidence = conf;
        return k;
    }
    double bestRatio = 0;
    int64_t bestP = -1;
    for (int64_t P = 0; P < 12; ++P) {
        if (!inScale(P, false, a.root) || !inScale(P, false, b.root)) continue;
        double in = 0, out = 0;
        for (int64_t p = 0; p < 12; ++p) (inScale(P, false, p) ? in : out) += chroma[size_t(p)];
        double ratio = in / (in + out + 1e-10);
        // An even chromagram puts 7/12, about 0.58, on any major scale, so 0.62 asks for more than
        // that. The winner is reported as major with this share as its confidence.
        if (ratio > 0.62 && ratio > bestRatio) bestRatio = ratio, bestP = P;
    }
    if (bestP >= 0) return {bestP, false, bestRatio};
    return a.confidence >= b.confidence ? a : b;
}

}  // namespace hw::synesthesia
