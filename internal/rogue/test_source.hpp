#pragma once

// Tests only: installs a small seeded generator as the simulation generator,
// so runs can be made from seeds without the gameplay package, and builds the
// content tables first (a skill looked up before them would find none).

#include <memory>

#include "internal/data/data.hpp"
#include "internal/data/random_source.hpp"
#include "internal/data/rng.hpp"

namespace hw::rogue::testing {

class SeededSource final : public data::RandomSource {
public:
    explicit SeededSource(int64_t seed) : r(data::newSeededRNG(seed)) {}
    int64_t Intn(int64_t n) override { return r.Intn(n); }
    double Float64() override { return double(r.Intn(int64_t(1) << 53)) / double(int64_t(1) << 53); }
    void Shuffle(int64_t n, const std::function<void(int64_t, int64_t)>& swap) override { r.Shuffle(n, swap); }

private:
    data::seededRNG r;
};

inline void InstallSeededSource() {
    data::Init();
    data::SetSimulationRandomFactory([](int64_t seed) { return std::make_unique<SeededSource>(seed); });
}

}  // namespace hw::rogue::testing
