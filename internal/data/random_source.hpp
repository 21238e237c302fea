#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace hw::data {

// What the content rules draw from the encounter's simulation generator. The
// gameplay package owns that generator; the host installs a factory for it
// at start-up so that the daily trial can make one from its seed.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual int64_t Intn(int64_t n) = 0;  // uniform in [0, n)
    virtual double Float64() = 0;         // uniform in [0, 1)
    // Uniform shuffle from the last position down, one draw per swap.
    virtual void Shuffle(int64_t n, const std::function<void(int64_t, int64_t)>& swap) = 0;
};

using RandomSourceFactory = std::function<std::unique_ptr<RandomSource>(int64_t seed)>;

void SetSimulationRandomFactory(RandomSourceFactory f);
std::unique_ptr<RandomSource> newSimulationRandom(int64_t seed);

}  // namespace hw::data
