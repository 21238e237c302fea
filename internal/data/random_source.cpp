#include "internal/data/random_source.hpp"

#include <utility>

#include "internal/core/panic.hpp"

namespace hw::data {

namespace {

RandomSourceFactory& factory() {
    static RandomSourceFactory f;
    return f;
}

}  // namespace

void SetSimulationRandomFactory(RandomSourceFactory f) { factory() = std::move(f); }

std::unique_ptr<RandomSource> newSimulationRandom(int64_t seed) {
    if (!factory()) panicf("data: no simulation generator installed");
    return factory()(seed);
}

}  // namespace hw::data
