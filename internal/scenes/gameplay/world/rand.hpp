#pragma once

// The encounter's seeded generator, shared by the simulation and its replays.

#include <array>
#include <cstdint>

namespace hw::gameplay {

// The encounter's seeded pseudo-random source: an additive lagged Fibonacci
// generator of 607 words with tap 273, its words filled from the seed by a
// multiplicative congruential sequence (48271 modulo 2^31 - 1). Exact integer
// arithmetic only, so a seed gives the same sequence on every machine.
class Rand {
public:
    Rand() : Rand(0) {}
    explicit Rand(int64_t seed) { Seed(seed); }

    void Seed(int64_t seed);

    uint64_t Uint64();
    // A non-negative 63-bit integer.
    int64_t Int63() { return int64_t(Uint64() & mask63); }
    uint32_t Uint32() { return uint32_t(Int63() >> 31); }
    int32_t Int31() { return int32_t(Int63() >> 32); }
    // Uniform in [0, n); n must be above 0.
    int64_t Int63n(int64_t n);
    int32_t Int31n(int32_t n);
    int64_t Intn(int64_t n);
    // k * 2^-63 for a 63-bit draw k, drawn again should rounding give 1.
    double Float64();

    // Fisher-Yates from the top: for i from n - 1 down to 1 swap(i, j), j in [0, i].
    template <class Swap>
    void Shuffle(int64_t n, Swap&& swap) {
        int64_t i = n - 1;
        for (; i > (int64_t(1) << 31) - 2; --i) swap(i, Int63n(i + 1));
        for (; i > 0; --i) swap(i, int64_t(int31nFast(int32_t(i + 1))));
    }

    // Hands every word of the state to mix, for the encounter checksum.
    template <class Mix>
    void VisitState(Mix&& mix) const {
        mix(uint64_t(tapPos)), mix(uint64_t(feedPos));
        for (uint64_t w : vec) mix(w);
    }

private:
    static constexpr int len = 607;
    static constexpr int tap = 273;
    static constexpr uint64_t mask63 = (uint64_t(1) << 63) - 1;

    int32_t int31nFast(int32_t n);

    int tapPos = 0;
    int feedPos = 0;
    std::array<uint64_t, len> vec{};
};

}  // namespace hw::gameplay
