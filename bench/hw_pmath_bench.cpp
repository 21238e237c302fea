#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "internal/pmath/pmath.hpp"
#include "internal/pmath/pmath_detail.hpp"

namespace {

// Offsets between a tower and its target on the field, and a share of
// arbitrary magnitudes: 4,096 pairs, walked in order.
const std::vector<std::pair<double, double>>& mixedInputs() {
    static const std::vector<std::pair<double, double>> inputs = [] {
        std::mt19937_64 rng(35);
        std::uniform_real_distribution<double> field(-1200, 1200), exponent(-30, 30);
        std::vector<std::pair<double, double>> v;
        for (int i = 0; i < 4096; ++i) {
            if (i % 8 == 7) {
                v.emplace_back(std::ldexp(field(rng), static_cast<int>(exponent(rng))), field(rng));
            } else {
                v.emplace_back(field(rng), field(rng));
            }
        }
        return v;
    }();
    return inputs;
}

template <double (*F)(double, double)>
void atan2Calls(benchmark::State& state) {
    const auto& in = mixedInputs();
    std::size_t i = 0;
    for (auto _ : state) {
        const auto [y, x] = in[i++ & 4095];
        benchmark::DoNotOptimize(F(y, x));
    }
    state.SetItemsProcessed(state.iterations());
}

// Atan2 as the simulation calls it, against the double-double path alone.
void BM_PmathAtan2(benchmark::State& state) { atan2Calls<hw::pmath::Atan2>(state); }
void BM_PmathAtan2DoubleDouble(benchmark::State& state) { atan2Calls<hw::pmath::detail::Atan2DoubleDouble>(state); }
BENCHMARK(BM_PmathAtan2);
BENCHMARK(BM_PmathAtan2DoubleDouble);

}  // namespace
