/*
 * Computes sound effects as 48 kHz, 16-bit stereo PCM and keeps ready-made copies of some of them.
 * renderSoundPCMInto picks the output buffer, installs the requested key in shared state under a
 * mutex and runs generate, which writes one frame at a time. sfxTemplateTable::prepare drives that
 * same path for each templated pair of effect and key and packs the results into one block.
 * copyPreparedSFX then only looks up and copies, and gives an empty span from a table that was not
 * prepared.
 */
#include "internal/audio/sfx.hpp"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <random>

#include "internal/audio/audioreact/beat.hpp"

namespace hw::audio {

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double rate = 48000;

// Indexed by SoundType, so the order must match samples and the case numbers in generate.
constexpr std::string_view names[soundTypeCount] = {
    "tower_fire",        "enemy_death",     "impact",          "wave_start",      "wave_complete",
    "victory",           "defeat",          "upgrade",         "place",           "ultimate",
    "transmission_tick", "ui_confirm",      "ui_cancel",       "pulse_fire",      "beam_fire",
    "rapid_fire",        "splash_fire",     "slowing_fire",    "poison_fire",     "sniper_fire",
    "missile_fire",      "tesla_fire",      "gravity_fire",    "disruptor_fire",  "drone_fire",
    "sentinel_fire",     "tempo_fire",      "prism_fire",      "nexus_fire",      "aria_da_capo",
    "aria_dissonance",   "aria_fortissimo", "aria_fermata",    "aria_sforzando",  "enemy_death_heavy",
    "enemy_death_swarm", "enemy_death_elite", "boss_death"};

// Lengths in frames, indexed by SoundType: 3840 frames last 0.08 s. The longest, 38400, takes
// 38400 * 4 = 153600 bytes, exactly sfxVoiceBytes, so a longer effect would not fit a buffer of
// that size.
constexpr int64_t samples[soundTypeCount] = {
    3840, 7200, 2400, 14400, 19200, 38400, 28800, 9600, 4800, 28800, 2400,  4800, 5760,
    3840, 5760, 1440, 7200,  4800,  3840,  9600,  7200, 3840, 7680,  4800,  4800, 5760,
    2880, 5760, 4800, 12000, 9600,  14400, 12000, 8640, 12000, 2880, 8640, 12000};

std::atomic<uint64_t> randomState{uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                                  0x9E3779B97F4A7C15ULL ^ uint64_t(std::random_device{}())};

// The render state every manager shares.
std::mutex renderMu;
// generate reads this for its pitches, so it may be touched only with renderMu held. The same goes
// for the two counters below.
audioreact::Key renderKey;
uint32_t tickCounter = 42;
uint32_t poisonCounter = 137;

// The top 53 bits fit a double exactly and give 0 up to, but not including, 1. R stretches that to
// -1 up to, but not including, 1.
double R() { return 2 * (double(processRandom64() >> 11) * 0x1.0p-53) - 1; }
double U() { return double(processRandom64() >> 11) * 0x1.0p-53; }

// Advances the caller's k, wrapping modulo 2^32, and maps bits 16 to 30 onto -1 through 1, both
// ends included. The same starting k gives the same noise.
double L(uint32_t& k) {
    k = k * 1103515245u + 12345u;
    return double((k >> 16) & 0x7FFF) / 32767.0 * 2 - 1;
}

// Keeps the later scaling by 32767 inside int16_t; converting a double outside that range is
// undefined behaviour.
double clamp1(double v) { return v < -1 ? -1 : v > 1 ? 1 : v; }

// One effect, sample by sample, in the render key.
void generate(SoundType type, std::span<std::byte> out) {
    // The caller must hold renderMu, have set renderKey, and pass a valid type with room for N * 4
    // bytes; none of this is checked here.
    const int64_t N = samples[type];
    auto S = [](double f) { return renderKey.SnapToScale(f); };
    const double twoPi = 2 * pi;
    // phase and y carry over from sample to sample: phase sums cycles for effects with a moving
    // frequency, y is the memory of a low-pass filter.
    double phase = 0, y = 0;
    uint32_t k = 0;
    // Each render starts 7919 further on, so repeats of the effect get different noise: the first
    // tick starts from 42, the second from 7961.
    if (type == 10) k = tickCounter, tickCounter += 7919;
    if (type == 18) k = poisonCounter, poisonCounter += 7919;
    if (type == 36) k = uint32_t(processRandom64() % 10000);
    // Snapped pitches, once per render.
    const double s80 = S(80), s300 = S(300), s1000 = S(1000), s440 = S(440), s550 = S(550), s600 = S(600),
                 s800 = S(800), s2000 = S(2000), s1600 = S(1600), s500 = S(500), s200 = S(200), s1100 = S(1100),
                 s180 = S(180), s400 = S(400), s2400 = S(2400), s120 = S(120), s30 = S(30), s60 = S(60), s880 = S(880),
                 s1200 = S(1200), s330 = S(330), s1400 = S(1400), s280 = S(280), s700 = S(700), s150 = S(150),
                 s450 = S(450), s1800 = S(1800), s220 = S(220);
    const double c523 = S(523.25), c659 = S(659.25), c784 = S(783.99), c1046 = S(1046.5);
    const double d440 = s440, d415 = S(415.3), d392 = S(392), d349 = S(349.23);
    for (int64_t n = 0; n < N; ++n) {
        // p runs from 0 to just under 1 over the effect, t is in seconds. Envelopes follow p and
        // so stretch with the length; steady pitches follow t and do not.
        const double p = double(n) / double(N), t = double(n) / rate;
        double s = 0, f = 0, env = 0, x = 0;
        switch (type) {
        // Raw pitches, with no snapping. Effects 0, 1, 2 and 16 are templated for one key only, so
        // a snapped pitch in any of them would also need a change in sfxTemplated and
        // copyPreparedSFX.
        case 0:
            f = 800 - 400 * p;
            s = 0.3 * (1 - p) * std::sin(twoPi * f * t);
            break;
        case 1: s = 0.4 * std::exp(-8 * p) * (0.25 * std::sin(twoPi * 60 * t) + 0.5 * R()); break;
        case 2: s = std::exp(-20 * p) * (0.4 * std::sin(twoPi * 150 * t) + 0.3 * R()); break;
        case 3:
        case 9:
            // The note switches every eighth of the effect: p = 0.05 gives 0.4 and s440, p = 0.15
            // gives 1.2 and s550.
            f = std::fmod(8 * p, 2) > 1 ? s550 : s440;
            env = p < 0.1 ? 3 * p : p > 0.9 ? 3 * (1 - p) : 0.3;
            s = 0.3 * env * std::sin(twoPi * f * t);
            break;
        case 4: {
            const double fs[3] = {c523, c659, c784};
            // p = 0.5 gives trunc(1.5) = 1, the middle note; the min keeps the index inside the
            // array.
            f = fs[std::min<int64_t>(int64_t(std::trunc(3 * p)), 2)];
            s = 0.3 * std::exp(-3 * p) * (std::sin(twoPi * f * t) + 0.3 * std::sin(2 * twoPi * f * t));
            break;
        }
        case 5: {
            const double fs[4] = {c523, c659, c784, c1046};
            f = fs[std::min<int64_t>(int64_t(std::trunc(4 * p)), 3)];
            // Both ramps meet the level of 0.4, at p = 0.1 and p = 0.8, so the envelope has no
            // jump to click on.
            env = p < 0.1 ? 4 * p : p > 0.8 ? 2 * (1 - p) : 0.4;
            s = env * (std::sin(twoPi * f * t) + 0.2 * std::sin(2 * twoPi * f * t) + 0.1 * std::sin(3 * twoPi * f * t));
            break;
        }
        case 6: {
            const double fs[4] = {d440, d415, d392, d349};
            f = fs[std::min<int64_t>(int64_t(std::trunc(4 * p)), 3)];
            // The second sine is 1% sharp and beats against the first, 4.4 times a second at 440
            // Hz.
            s = 0.35 * std::exp(-2 * p) * (std::sin(twoPi * f * t) + 0.3 * std::sin(twoPi * 1.01 * f * t));
            break;
        }
        case 7:
            f = s300 + (s1000 - s300) * p;
            s = (std::sin(twoPi * f * t) + 0.3 * std::sin(2 * twoPi * f * t)) * 0.4 * std::exp(-5 * p);
            break;
        case 8: {
            f = p < 0.5 ? s600 : s800;
            // m restarts for the second note, so each half has its own fade in and out: p = 0.6
            // gives m = 0.2.
            double m = std::fmod(2 * p, 1.0);
            env = m < 0.2 ? 1.5 * m : m > 0.8 ? 1.5 * (1 - m) : 0.3;
            s = env * std::sin(twoPi * f * t);
            break;
        }
        case 10: s = 0.7 * std::exp(-6 * p) * (0.7 * L(k) + 0.3 * std::sin(twoPi * s2000 * t)); break;
        case 11:
            f = s800 + (s1600 - s800) * p;
            s = 0.4 * (1 - p * p) * (0.5 * std::sin(twoPi * f * t) + 0.15 * std::sin(2 * twoPi * f * t));
            break;
        case 12:
            f = s500 + (s200 - s500) * p;
            s = 0.35 * std::exp(-6 * p) * 0.5 * std::sin(twoPi * f * t);
            break;
        case 13:
            // Starts at s1100, since exp(0) = 1, and moves towards s300; by the end about 2% of
            // the gap is left.
            f = s300 + (s1100 - s300) * std::exp(-4 * p);
            s = clamp1(0.4 * std::exp(-4 * p) * (std::sin(twoPi * f * t) + 0.3 * std::sin(2 * twoPi * f * t)));
            break;
        case 14:
            f = s180;
            env = p < 0.1 ? p / 0.1 : p > 0.85 ? (1 - p) / 0.15 : 1;
            s = clamp1(0.15 * env *
                       (0.5 * std::sin(twoPi * f * t) + 0.5 * std::sin(twoPi * 1.017 * f * t) +
                        0.2 * std::sin(twoPi * 3 * f * t)));
            break;
        case 15:
            f = s800 + (s400 - s800) * p;
            x = std::sin(twoPi * f * t);
            // The noise fades to nothing at p = 0.2, so it ends without a step. Cases 16, 32, 34
            // and 35 use the same pattern with their own lengths.
            if (p < 0.2) x += 0.3 * R() * (1 - p / 0.2);
            s = clamp1(0.2 * std::exp(-6 * p) * x);
            break;
        case 16:
            // Summing cycles makes the pitch follow the falling frequency: at p = 0 it is 200 Hz,
            // which adds 200 / 48000 of a cycle.
            phase += (50 + 150 * std::exp(-6 * p)) / rate;
            x = std::sin(twoPi * phase);
            if (p < 0.2) x += 0.4 * R() * (1 - p / 0.2);
            s = clamp1(0.5 * std::exp(-5 * p) * x);
            break;
        case 17:
            f = s2400;
            // Partials at 1.414 and 2.76 times f are not whole multiples, which gives a metallic
            // ring.
            s = clamp1(0.2 * std::exp(-6 * p) *
                       (0.5 * std::sin(twoPi * f * t) + 0.3 * std::sin(twoPi * 1.414 * f * t) +
                        0.15 * std::sin(twoPi * 2.76 * f * t)));
            break;
        case 18:
            // One-pole low-pass at 4000 Hz: 1 - exp(-2 * pi * 4000 / 48000) is about 0.41, so y
            // moves 41% of the way to each new noise value.
            y += (L(k) - y) * (1 - std::exp(-twoPi * 4000 / rate));
            s = clamp1(0.3 * std::exp(-5 * p) * (0.6 * y + 0.25 * std::sin(twoPi * s300 * t)));
            break;
        case 19: {
            double c = p < 0.1 ? (1 - p / 0.1) * R() : 0;
            s = clamp1(0.5 * (c + 0.6 * std::exp(-4 * p) * std::sin(twoPi * s80 * t) +
                              0.3 * std::exp(-12 * p) * std::sin(twoPi * s300 * t)));
            break;
        }
        case 20:
            // The same filter with a cutoff that opens from 300 to 3300 Hz, so the noise brightens
            // as it goes.
            y += (R() - y) * (1 - std::exp(-twoPi * (300 + 3000 * p) / rate));
            s = clamp1(0.4 * std::sin(pi * p) * (0.6 * y + 0.2 * std::sin(twoPi * 80 * t)));
            break;
        case 21:
            f = s120;
            x = 0.4 * std::sin(twoPi * f * t) + 0.3 * std::sin(twoPi * 3 * f * t) + 0.2 * std::sin(twoPi * 5 * f * t);
            // Drawn anew for each sample, so about half of them, at random, get noise.
            if (U() > 0.5) x += 0.3 * R();
            s = clamp1(0.3 * std::exp(-6 * p) * x);
            break;
        case 22:
            // In hertz before the division: a glide from s80 towards s30, plus a wobble of 8 Hz
            // either way five times a second.
            phase += (s30 + (s80 - s30) * (1 - p) + 8 * std::sin(twoPi * 5 * t)) / rate;
            env = p < 0.1 ? p / 0.1 : p > 0.7 ? (1 - p) / 0.3 : 1;
            // tanh flattens the peaks (tanh(2) is about 0.96), which pushes the sine towards a
            // square wave and adds overtones.
            s = clamp1(0.45 * env * std::tanh(2 * std::sin(twoPi * phase)));
            break;
        case 23:
            f = s400;
            x = 0.4 * std::sin(twoPi * f * t) + 0.4 * std::sin(twoPi * 1.0675 * f * t);
            // One noisy sample in 60 makes 800 clicks a second at 48 kHz.
            if (n % 60 == 0) x += 0.3 * R();
            s = clamp1(0.2 * (1 - p) * x);
            break;
        case 24:
            f = s180;
            x = 0.35 * std::sin(twoPi * f * (1 + 0.3 * std::sin(twoPi * 40 * t)) * t) +
                0.25 * std::sin(twoPi * 2.02 * f * t) + 0.15 * std::sin(twoPi * 3.01 * f * t);
            s = clamp1(0.25 * std::exp(-4 * p) * x);
            break;
        case 25:
            phase += (s500 + (s200 - s500) * p) / rate;
            x = std::tanh(1.8 * std::sin(twoPi * phase)) + 0.3 * std::sin(twoPi * s60 * t);
            // Both branches give 1 at p = 0.05, so the decay starts where the rise ended.
            env = p < 0.05 ? p / 0.05 : std::exp(-5 * (p - 0.05));
            s = clamp1(0.3 * env * x);
            break;
        case 26:
            f = s880;
            s = clamp1(0.25 * std::exp(-12 * p) * (0.5 * std::sin(twoPi * f * t) + 0.2 * std::sin(2 * twoPi * f * t)));
            break;
        case 27:
            f = s1200;
            s = clamp1(0.2 * std::exp(-6 * p) *
                       (0.3 * std::sin(twoPi * f * t) + 0.25 * std::sin(twoPi * 1.414 * f * t) +
                        0.15 * std::sin(twoPi * 2.236 * f * t)));
            break;
        case 28:
            x = 0.35 * std::sin(twoPi * s330 * t) + 0.2 * std::sin(2 * twoPi * s330 * t) +
                0.1 * std::sin(twoPi * s2400 * t * (1 + 0.1 * std::sin(twoPi * 6 * t)));
            env = p < 0.1 ? p / 0.1 : std::exp(-4 * (p - 0.1));
            s = clamp1(0.25 * env * x);
            break;
        case 29:
            // Squaring p keeps the pitch low early on: halfway through, f has covered only a
            // quarter of its range.
            f = s200 + (s1400 - s200) * p * p;
            x = 0.4 * std::sin(twoPi * f * t) + 0.15 * std::sin(twoPi * 3200 * t * (1 + 0.3 * std::sin(twoPi * 8 * t)));
            env = p < 0.1 ? p / 0.1 : p > 0.7 ? (1 - p) / 0.3 : 1;
            s = clamp1(env * x);
            break;
        case 30: {
            f = s280;
            // Seeded from n alone, so this noise is the same in each render and needs no counter.
            uint32_t hk = uint32_t(n) * 7919u + 42u;
            double h = L(hk);
            x = 0.35 * std::sin(twoPi * f * t) + 0.35 * std::sin(twoPi * 1.061 * f * t) +
                0.1 * std::sin(2 * twoPi * f * t) + 0.08 * h;
            env = p < 0.05 ? p / 0.05 : p > 0.75 ? 4 * (1 - p) : 1;
            s = clamp1(0.5 * env * x);
            break;
        }
        case 31:
            f = s300 + (s700 - s300) * p;
            x = 0.3 * std::sin(twoPi * f * t) + 0.2 * std::sin(twoPi * 1.5 * f * t) +
                0.15 * std::sin(2 * twoPi * f * t) + 0.05 * std::sin(4 * twoPi * f * t);
            env = p < 0.08 ? p / 0.08 : p > 0.6 ? std::exp(-5 * (p - 0.6)) : 1;
            s = clamp1(0.5 * env * x);
            break;
        case 32: {
            double b = p < 0.15 ? 0.7 * R() * (1 - p / 0.15) : 0;
            x = b + 0.4 * std::exp(-8 * p) * std::sin(twoPi * s150 * t) +
                0.2 * std::exp(-12 * p) * std::sin(twoPi * s450 * t);
            if (U() > 0.7) x += 0.15 * R() * std::exp(-6 * p);
            s = clamp1(0.5 * (x + 0.3 * std::exp(-10 * p) * std::sin(twoPi * 50 * t)));
            break;
        }
        case 33: {
            f = p < 0.4 ? s1800 : s1200;
            // Two strikes, split at p = 0.4: q runs from 0 towards 1 in each part and so restarts
            // the decay. p = 0.7 gives 0.3 / 0.6 = 0.5.
            double q = p < 0.4 ? p / 0.4 : (p - 0.4) / 0.6;
            env = std::exp(-8 * q);
            if (p > 0.35 && p < 0.45) env *= 0.2;
            s = clamp1(0.4 * env * (0.4 * std::sin(twoPi * f * t) + 0.1 * std::sin(twoPi * 2.5 * f * t)));
            break;
        }
        // 37 shares both formula and length with 34, which is what lets copyPreparedSFX serve it
        // from the template of 34.
        case 34:
        case 37:
            x = 0.5 * std::exp(-4 * p) * std::sin(twoPi * 40 * t) + 0.2 * std::exp(-6 * p) * std::sin(twoPi * s220 * t) +
                0.1 * std::exp(-8 * p) * std::sin(twoPi * s330 * t);
            if (p < 0.15) x += 0.4 * R() * (1 - p / 0.15);
            s = clamp1(0.5 * x);
            break;
        case 35:
            f = s600 + (s200 - s600) * p;
            x = 0.3 * std::sin(twoPi * f * t);
            if (p < 0.3) x += 0.2 * R() * (1 - p / 0.3);
            s = clamp1(0.4 * std::exp(-10 * p) * x);
            break;
        case 36:
            // The step of L written out, with the low bits of k used as well. Those three bits run
            // through all eight values in turn, so three samples in every eight get noise.
            k = k * 1103515245u + 12345u;
            f = s800 + (s300 - s800) * p;
            x = 0.3 * std::sin(twoPi * f * t);
            if ((k & 7) <= 2) x += 0.25 * (double((k >> 16) & 0x7FFF) / 32767.0 * 2 - 1);
            s = clamp1(0.4 * std::exp(-6 * p) * (x + 0.1 * std::exp(-8 * p) * std::sin(twoPi * s1600 * t)));
            break;
        default: break;
        }
        // Truncates towards zero: 0.5 becomes 16383 and -1 becomes -32767. The value is stored
        // twice, left and right, which makes a frame 4 bytes.
        int16_t v = int16_t(std::trunc(s * 32767));
        auto* o = out.data() + n * 4;
        std::memcpy(o, &v, 2);
        std::memcpy(o + 2, &v, 2);
    }
}

// The remainder takes the sign of root, so 12 is added and the remainder taken again: -1 becomes
// 11. Minor keys get 12 to 23, the numbering prepare relies on.
int keyIndexOf(int64_t root, bool minor) { return int(((root % 12) + 12) % 12) + (minor ? 12 : 0); }

}  // namespace

uint64_t processRandom64() {
    // fetch_add returns the old state, so the step is added again to get the new one. The atomic
    // add gives concurrent callers different states; relaxed order is enough because no other data
    // depends on it.
    uint64_t z = randomState.fetch_add(0x9E3779B97F4A7C15ULL, std::memory_order_relaxed) + 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

std::string_view Name(SoundType t) { return t >= 0 && t < soundTypeCount ? names[t] : "unknown"; }

int64_t sfxPCMByteLength(SoundType t) { return t >= 0 && t < soundTypeCount ? samples[t] * 4 : 0; }

bool sfxTemplated(SoundType t, int keyIndex) {
    // Key-free effects count for index 0 only and are stored once, keyed ones for each key: 4 + 18
    // * 24 = 436 templates. The key-free list must match the one in copyPreparedSFX.
    bool keyFree = t == 0 || t == 1 || t == 2 || t == 16;
    bool keyed = (t >= 13 && t <= 28 && t != 16) || t == 34 || t == 35 || t == 36;
    return keyFree ? keyIndex == 0 : keyed;
}

std::span<const std::byte> renderSoundPCMInto(std::span<std::byte> dst, SoundType t, int64_t root, bool minor,
                                              std::vector<std::byte>* overflow) {
    if (t < 0 || t >= soundTypeCount) return {};
    const size_t len = size_t(sfxPCMByteLength(t));
    std::span<std::byte> out;
    if (dst.size() >= len) {
        out = dst.first(len);
    } else {
        // With no overflow, a dst that is too small gives an empty span. Otherwise the result
        // points into the vector and holds only until that is next resized or destroyed.
        if (overflow == nullptr) return {};
        overflow->assign(len, std::byte{0});
        out = *overflow;
    }
    std::lock_guard l(renderMu);
    // The key is swapped in for one render and put back before the lock is released, so concurrent
    // renders run one after another and cannot see each other's key.
    audioreact::Key saved = renderKey;
    renderKey = audioreact::Key{root, minor};
    generate(t, out);
    renderKey = saved;
    return out;
}

Result<void> sfxTemplateTable::prepare() {
    // The first pass sums the lengths so that the arena gets its full size at once. The second
    // must apply the same test, or off could run past the end.
    int64_t total = 0;
    for (int k = 0; k < 24; ++k)
        for (SoundType t = 0; t < soundTypeCount; ++t)
            if (sfxTemplated(t, k)) total += sfxPCMByteLength(t);
    arena.assign(size_t(total), std::byte{0});
    entries.assign(sfxTemplateCount, sfxPCMTemplate{});
    std::vector<std::byte> scratch(sfxVoiceBytes);
    int64_t off = 0;
    for (int k = 0; k < 24; ++k) {
        for (SoundType t = 0; t < soundTypeCount; ++t) {
            if (!sfxTemplated(t, k)) continue;
            // Undoes keyIndexOf: k = 14 is root 2, minor.
            auto pcm = renderSoundPCMInto(scratch, t, k % 12, k >= 12);
            // An empty span from a failed render is caught here too. Failing leaves the table
            // partly filled.
            if (int64_t(pcm.size()) != sfxPCMByteLength(t) || pcm.size() > sfxVoiceBytes)
                return Fail(Error("audio: invalid SFX template length"));
            // One row of 38 per key: k = 2, t = 13 lands at 2 * 38 + 13 = 89. Pairs without a
            // template keep length 0.
            entries[size_t(k * soundTypeCount + t)] = {off, int64_t(pcm.size())};
            std::memcpy(arena.data() + off, pcm.data(), pcm.size());
            off += int64_t(pcm.size());
        }
    }
    return Ok();
}

// Later lookups then fail the index check in copyPreparedSFX. Neither this nor prepare takes a
// lock, so no copy may run at the same time.
void sfxTemplateTable::release() {
    entries = {};
    arena = {};
}

std::span<const std::byte> sfxTemplateTable::copyPreparedSFX(std::span<std::byte> dst, SoundType t, int64_t root,
                                                              bool minor) const {
    if (t < 0 || t >= soundTypeCount) return {};
    if (t == SoundBossDeath) t = SoundEnemyDeathHeavy;
    int k = (t == 0 || t == 1 || t == 2 || t == 16) ? 0 : keyIndexOf(root, minor);
    size_t i = size_t(k * soundTypeCount + t);
    // Also catches a table not yet prepared or already released, as entries is then empty.
    if (i >= entries.size()) return {};
    const auto& e = entries[i];
    // Length 0 marks a pair without a template. dst is left untouched whenever the result is
    // empty.
    if (e.length == 0 || int64_t(dst.size()) < e.length || e.offset < 0 || e.offset + e.length > int64_t(arena.size()))
        return {};
    std::memcpy(dst.data(), arena.data() + e.offset, size_t(e.length));
    return dst.first(size_t(e.length));
}

}  // namespace hw::audio
