#pragma once

// A tape of raw 63-bit draws made from a seed (splitmix64), long enough for
// any template without wrapping: what the tools, the benchmark and the tests
// feed data::TapeSource when they want many different battlefields.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace hw::rogue::encounter {

inline std::vector<int64_t> SeedTape(uint64_t seed, size_t words = 512) {
    std::vector<int64_t> out(words);
    for (auto& w : out) {
        uint64_t z = (seed += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        w = int64_t((z ^ (z >> 31)) >> 1);
    }
    return out;
}

}  // namespace hw::rogue::encounter
