/*
 * Creates simulation generators through an installable factory, and implements TapeSource, which
 * replays a list of values in a loop. The bounded draws redraw values that would favour some
 * results, so one call can use up several tape entries.
 */
#include "internal/data/random_source.hpp"

#include <utility>

#include "internal/core/panic.hpp"

namespace hw::data {

namespace {

RandomSourceFactory& factory() {
    static RandomSourceFactory f;
    return f;
}

constexpr int64_t int32max = 0x7fffffff;
constexpr uint64_t mask63 = (uint64_t(1) << 63) - 1;

}  // namespace

void SetSimulationRandomFactory(RandomSourceFactory f) { factory() = std::move(f); }

std::unique_ptr<RandomSource> newSimulationRandom(int64_t seed) {
    if (!factory()) panicf("data: no simulation generator installed");
    return factory()(seed);
}

// Grows the permutation one element at a time: for n = 3, draws of 0, 0 and 1 give [0], [1, 0] and
// [1, 2, 0].
std::vector<int64_t> Perm(RandomSource& r, int64_t n) {
    std::vector<int64_t> m(size_t(n > 0 ? n : 0));
    for (int64_t i = 0; i < n; ++i) {
        int64_t j = r.Intn(i + 1);
        m[size_t(i)] = m[size_t(j)];
        m[size_t(j)] = i;
    }
    return m;
}

int64_t TapeSource::int63() {
    ++taken;
    // An empty tape yields 0, yet the call still counts in taken.
    if (tape.empty()) return 0;
    if (next >= tape.size()) next = 0;
    return int64_t(uint64_t(tape[next++]) & mask63);
}

int64_t TapeSource::int63n(int64_t n) {
    if ((n & (n - 1)) == 0) return int63() & (n - 1);
    // The largest value accepted: for n = 10, 2^63 % 10 is 8, so the top 8 values are redrawn and
    // each remainder stays equally likely.
    int64_t max = int64_t((uint64_t(1) << 63) - 1 - (uint64_t(1) << 63) % uint64_t(n));
    int64_t v = int63();
    while (v > max) v = int63();
    return v % n;
}

int32_t TapeSource::int31n(int32_t n) {
    if ((n & (n - 1)) == 0) return int31() & (n - 1);
    int32_t max = int32_t((uint32_t(1) << 31) - 1 - (uint32_t(1) << 31) % uint32_t(n));
    int32_t v = int31();
    while (v > max) v = int31();
    return v % n;
}

int32_t TapeSource::int31nFast(int32_t n) {
    uint32_t v = uint32();
    uint64_t prod = uint64_t(v) * uint64_t(uint32_t(n));
    uint32_t low = uint32_t(prod);
    if (low < uint32_t(n)) {
        // Equals 2^32 % n, 4 for n = 6: v = 0x80000000 then gives low = 0 and is redrawn.
        uint32_t thresh = uint32_t(-n) % uint32_t(n);
        while (low < thresh) {
            v = uint32();
            prod = uint64_t(v) * uint64_t(uint32_t(n));
            low = uint32_t(prod);
        }
    }
    return int32_t(prod >> 32);
}

int64_t TapeSource::Intn(int64_t n) {
    if (n <= 0) panicf("data: invalid argument to Intn");
    if (n <= int32max) return int31n(int32_t(n));
    return int63n(n);
}

double TapeSource::Float64() {
    for (;;) {
        double f = double(int63()) * 1.0842021724855044e-19;
        if (f != 1.0) return f;
    }
}

void TapeSource::Shuffle(int64_t n, const std::function<void(int64_t, int64_t)>& swap) {
    int64_t i = n - 1;
    // Handles only bounds i + 1 too large for an int32_t; the loop below takes the rest.
    for (; i > (int64_t(1) << 31) - 2; --i) swap(i, int63n(i + 1));
    for (; i > 0; --i) swap(i, int64_t(int31nFast(int32_t(i + 1))));
}

}  // namespace hw::data
