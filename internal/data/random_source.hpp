#pragma once

// The random source content rules draw from; the host installs the encounter's generator.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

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

// A random permutation of 0 .. n - 1, built upwards: for i from 0 to n - 1,
// j = Intn(i + 1), m[i] = m[j], m[j] = i. n draws (also the one for i = 0);
// nothing for n of 0 or less.
std::vector<int64_t> Perm(RandomSource& r, int64_t n);

// A source that replays a fixed list of raw non-negative 63-bit draws and
// derives its integers, floats and shuffles from them the way the simulation
// generator does from its own words, so a test and an independent port can
// drive the same sequence. The list is read again from its start when it
// runs out; an empty list draws zeros.
class TapeSource final : public RandomSource {
public:
    explicit TapeSource(std::vector<int64_t> draws) : tape(std::move(draws)) {}

    int64_t Intn(int64_t n) override;
    double Float64() override;
    void Shuffle(int64_t n, const std::function<void(int64_t, int64_t)>& swap) override;

    // Raw draws taken so far.
    int64_t Draws() const { return taken; }

private:
    int64_t int63();
    uint32_t uint32() { return uint32_t(int63() >> 31); }
    int32_t int31() { return int32_t(int63() >> 32); }
    int64_t int63n(int64_t n);
    int32_t int31n(int32_t n);
    int32_t int31nFast(int32_t n);

    std::vector<int64_t> tape;
    size_t next = 0;
    int64_t taken = 0;
};

}  // namespace hw::data
