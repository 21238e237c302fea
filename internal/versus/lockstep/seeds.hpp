#pragma once

// Match seeds: 64 bits from a random source, never 0 and never one handed
// out before, since the career tells results apart by their seed.

#include <cstdint>
#include <functional>
#include <set>
#include <span>

#include "internal/core/error.hpp"

namespace hw::versus {

class VersusSeedSource {
public:
    using Draw = std::function<Result<void>(std::span<uint8_t>)>;
    // The OS's cryptographic source unless another is given.
    explicit VersusSeedSource(Draw draw = {});
    // Seeds already in use (say, from the career) are never handed out.
    void Reserve(uint64_t seed) { used.insert(seed); }
    Result<uint64_t> Next();

private:
    Draw draw;
    std::set<uint64_t> used;
};

}  // namespace hw::versus
