// musicgen writes the game's built-in music as 48 kHz stereo 16-bit WAV
// files, one per track, from a small table of styles. Everything is drawn
// from fixed seeds, so a rebuild gives the same files byte for byte.
//
//   musicgen OUTDIR      writes OUTDIR/NN.wav for tracks 1 to 17
//
// generate.sh encodes them with lame into assets/music.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int rate = 48000;
constexpr double pi = 3.14159265358979323846;

struct style {
    int id;
    double bpm;
    int root;       // MIDI note of the key's tonic, octave 3
    bool minor;
    int bars;       // 4/4 bars
    int drums;      // 0 none, 1 soft, 2 full
    int arp;        // arpeggio pattern 0..3, -1 none
    double bright;  // lead loudness
    uint32_t seed;
};

// Tracks 2 to 9 play once and end; the others loop whole.
const style styles[] = {
    {1, 112, 45, true, 8, 1, 0, 0.5, 11},     // menu
    {2, 124, 50, true, 12, 2, 1, 0.6, 21},    // game tracks
    {3, 118, 52, false, 12, 2, 2, 0.5, 22},
    {4, 132, 47, true, 12, 2, 3, 0.6, 23},
    {5, 140, 43, true, 14, 2, 1, 0.7, 24},
    {6, 100, 48, false, 10, 2, 0, 0.5, 25},
    {7, 96, 53, true, 10, 1, 2, 0.5, 26},
    {8, 108, 46, false, 10, 1, 3, 0.5, 27},
    {9, 128, 49, true, 12, 2, 1, 0.6, 28},
    {10, 150, 45, true, 8, 2, 3, 0.7, 31},    // boss
    {11, 144, 44, true, 8, 2, 1, 0.7, 32},
    {12, 160, 40, true, 8, 2, 2, 0.8, 33},    // final boss
    {13, 120, 48, false, 4, 1, 0, 0.6, 41},   // victory
    {14, 104, 50, false, 4, 1, 2, 0.5, 42},
    {15, 116, 52, false, 4, 1, 1, 0.6, 43},
    {16, 72, 45, true, 4, 0, -1, 0.4, 51},    // defeat
    {17, 90, 48, false, 8, 1, 0, 0.5, 61},    // credits
};

struct lcg {
    uint32_t s;
    double next() {  // -1 .. 1
        s = s * 1103515245u + 12345u;
        return double((s >> 16) & 0x7FFF) / 32767.0 * 2 - 1;
    }
};

double midiHz(double m) { return 440.0 * std::pow(2.0, (m - 69) / 12.0); }

// Scale degree d (may exceed 7) of the key as a MIDI offset from the root.
int degree(bool minor, int d) {
    static const int maj[] = {0, 2, 4, 5, 7, 9, 11};
    static const int min[] = {0, 2, 3, 5, 7, 8, 10};
    int oct = d >= 0 ? d / 7 : -((-d + 6) / 7);
    int k = d - oct * 7;
    return oct * 12 + (minor ? min[k] : maj[k]);
}

void render(const style& st, std::vector<float>& L, std::vector<float>& R) {
    const double beat = 60.0 / st.bpm;
    const int beats = st.bars * 4;
    const size_t n = size_t(std::llround(beats * beat * rate));
    L.assign(n, 0);
    R.assign(n, 0);
    lcg noise{st.seed * 2654435761u};
    lcg pick{st.seed};

    // Chord roots as scale degrees, one chord a bar.
    static const int progMinor[] = {0, 5, 2, 6};
    static const int progMajor[] = {0, 4, 5, 3};
    const int* prog = st.minor ? progMinor : progMajor;

    auto add = [&](size_t i, double v, double pan) {
        if (i >= n) return;
        L[i] += float(v * (1 - pan) );
        R[i] += float(v * (1 + pan));
    };

    for (int b = 0; b < beats; ++b) {
        const int bar = b / 4;
        const int chord = prog[bar % 4];
        const size_t t0 = size_t(std::llround(b * beat * rate));
        const size_t beatLen = size_t(beat * rate);

        // Kick on every beat, snare on 2 and 4, hats on the eighths.
        if (st.drums > 0) {
            double ph = 0;
            for (size_t k = 0; k < size_t(0.25 * rate); ++k) {
                double tt = double(k) / rate;
                double f = 45 + 110 * std::exp(-tt * 30);
                ph += f / rate;
                add(t0 + k, 0.55 * std::exp(-tt * 9) * std::sin(2 * pi * ph), 0);
            }
            if (st.drums > 1 && (b % 2) == 1) {
                for (size_t k = 0; k < size_t(0.18 * rate); ++k) {
                    double tt = double(k) / rate;
                    double v = 0.22 * std::exp(-tt * 22) * noise.next() + 0.1 * std::exp(-tt * 30) * std::sin(2 * pi * 190 * tt);
                    add(t0 + k, v, 0.05);
                }
            }
            for (int h = 0; h < 2; ++h) {
                size_t hs = t0 + size_t(h * beatLen / 2);
                double amp = st.drums > 1 ? 0.07 : 0.04;
                double prev = 0;
                for (size_t k = 0; k < size_t(0.05 * rate); ++k) {
                    double w = noise.next();
                    double hp = w - prev;  // crude high-pass
                    prev = w;
                    add(hs + k, amp * std::exp(-double(k) / rate * 70) * hp, -0.2);
                }
            }
        }

        // Bass: the chord root on each beat, an octave drop on the offbeat.
        {
            double f = midiHz(st.root - 12 + degree(st.minor, chord));
            for (size_t k = 0; k < beatLen; ++k) {
                double tt = double(k) / rate;
                double env = std::min(1.0, tt * 200) * std::exp(-tt * 3);
                double ff = k < beatLen / 2 ? f : f * 2;
                double v = std::sin(2 * pi * ff * tt) + 0.25 * std::sin(4 * pi * ff * tt);
                add(t0 + k, 0.22 * env * v, 0);
            }
        }

        // Pad: the chord's triad, held across the beat with a soft swell.
        for (int v = 0; v < 3; ++v) {
            double f = midiHz(st.root + 12 + degree(st.minor, chord + 2 * v));
            double pan = (v - 1) * 0.3;
            for (size_t k = 0; k < beatLen; ++k) {
                double tg = double(t0 + k) / rate;
                double tt = double(k) / beatLen;
                double env = 0.6 + 0.4 * std::sin(pi * tt);
                double s = std::sin(2 * pi * f * tg) + 0.5 * std::sin(2 * pi * f * 1.003 * tg);
                add(t0 + k, 0.035 * env * s, pan);
            }
        }

        // Arpeggio lead in sixteenths.
        if (st.arp >= 0) {
            static const int pats[4][4] = {{0, 2, 4, 2}, {0, 4, 7, 4}, {4, 2, 0, 7}, {0, 7, 4, 9}};
            for (int q = 0; q < 4; ++q) {
                int d = chord + pats[st.arp][q];
                if ((pick.next() > 0.85) && q > 0) d += 1;  // passing tone
                double f = midiHz(st.root + 24 + degree(st.minor, d));
                size_t qs = t0 + size_t(q * beatLen / 4);
                size_t ql = beatLen / 4;
                double pan = (q % 2 ? 0.35 : -0.35);
                for (size_t k = 0; k < ql; ++k) {
                    double tt = double(k) / rate;
                    double ph = std::fmod(f * tt, 1.0);
                    double tri = 4 * std::fabs(ph - 0.5) - 1;
                    add(qs + k, 0.09 * st.bright * std::exp(-tt * 14) * tri, pan);
                }
            }
        }
    }

    // Gentle limiter.
    for (size_t i = 0; i < n; ++i) {
        L[i] = float(std::tanh(L[i] * 1.1));
        R[i] = float(std::tanh(R[i] * 1.1));
    }
}

bool writeWav(const std::string& path, const std::vector<float>& L, const std::vector<float>& R) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    auto u32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, f); };
    auto u16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, f); };
    uint32_t data = uint32_t(L.size() * 4);
    std::fwrite("RIFF", 1, 4, f);
    u32(36 + data);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1);
    u16(2);
    u32(rate);
    u32(rate * 4);
    u16(4);
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(data);
    for (size_t i = 0; i < L.size(); ++i) {
        int16_t l = int16_t(std::lround(std::fmax(-1.0, std::fmin(1.0, L[i])) * 32767));
        int16_t r = int16_t(std::lround(std::fmax(-1.0, std::fmin(1.0, R[i])) * 32767));
        std::fwrite(&l, 2, 1, f);
        std::fwrite(&r, 2, 1, f);
    }
    return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: musicgen OUTDIR\n", stderr);
        return 2;
    }
    std::vector<float> L, R;
    for (const style& st : styles) {
        render(st, L, R);
        char name[32];
        std::snprintf(name, sizeof name, "/%02d.wav", st.id);
        if (!writeWav(std::string(argv[1]) + name, L, R)) {
            std::fprintf(stderr, "musicgen: cannot write %s%s\n", argv[1], name);
            return 1;
        }
    }
    return 0;
}
