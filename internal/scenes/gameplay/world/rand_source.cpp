/*
 * Adapts Rand to the content rules' random interface and registers a factory for it. Each source
 * the factory makes owns its generator, so draws from one never shift another, and equal seeds
 * give equal sequences.
 */
#include "internal/scenes/gameplay/world/rand_source.hpp"

#include "internal/data/random_source.hpp"
#include "internal/scenes/gameplay/world/rand.hpp"

namespace hw::gameplay {

namespace {

class randSource final : public data::RandomSource {
public:
    explicit randSource(int64_t seed) : r(seed) {}
    int64_t Intn(int64_t n) override { return r.Intn(n); }
    double Float64() override { return r.Float64(); }
    void Shuffle(int64_t n, const std::function<void(int64_t, int64_t)>& swap) override { r.Shuffle(n, swap); }

private:
    Rand r;
};

}  // namespace

void InstallSimulationRandom() {
    data::SetSimulationRandomFactory([](int64_t seed) { return std::make_unique<randSource>(seed); });
}

}  // namespace hw::gameplay
