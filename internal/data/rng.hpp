#pragma once

// The small seeded generator of the procedural bosses and wave generators.

#include <cstdint>

namespace hw::data {

// The small step generator of the procedural bosses and the wave generators.
// One unsigned 64-bit state with wrap-around arithmetic, so every machine and
// every replay draws the same numbers.
struct seededRNG {
    uint64_t State = 0;

    // A draw from 0 to n - 1; for n of 0 or less it answers 0 and does not step.
    int64_t Intn(int64_t n) {
        if (n <= 0) return 0;
        State = State * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<int64_t>(State >> 33) % n;
    }

    // Fisher-Yates from the top: for i from n - 1 down to 1 swap i with Intn(i + 1).
    template <class Swap>
    void Shuffle(int64_t n, Swap&& swap) {
        for (int64_t i = n - 1; i > 0; --i) {
            int64_t j = Intn(i + 1);
            swap(i, j);
        }
    }
};

// The seed is taken as its unsigned 64-bit pattern.
inline seededRNG newSeededRNG(int64_t seed) { return seededRNG{static_cast<uint64_t>(seed)}; }

}  // namespace hw::data
