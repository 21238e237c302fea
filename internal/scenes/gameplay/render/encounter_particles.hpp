#pragma once

// The encounter's particles: the one particle system the towers, the
// enemies and ARIA burst into. The host owns it and installs it as their
// effect sinks; the tick ages it; the battlefield draws it at its layer.
// Warp impulses push the encounter's warp grid, which it also keeps.

#include <cstdint>
#include <optional>

#include "internal/render/grid/grid.hpp"

#include "internal/render/particles/particles.hpp"
#include "internal/scenes/gameplay/parts/effect_sinks.hpp"
#include "internal/scenes/gameplay/parts/presentation.hpp"
#include "internal/scenes/gameplay/world/rand.hpp"
#include "internal/scenes/gameplay/world/kinds.hpp"

namespace hw::gameplay::render {

// A particle system's random numbers drawn from one of the game's visual
// generators.
struct randParticleSource final : particles::VisualRandom {
    Rand* r;
    explicit randParticleSource(Rand& r) : r(&r) {}
    double Float64() override { return r->Float64(); }
    float Float32() override { return float(r->Float64()); }
};

// One muzzle flash of the given kind into a particle system.
void spawnMuzzleFlashParticles(particles::System& into, muzzleFlash kind, double x, double y, double angle,
                               shapes::RGBA c);

class encounterParticles final : public towerEffectSink, public enemyEffectSink, public particleLayer {
public:
    static constexpr int capacity = 1000;

    // seed: the visual source's start; the simulation's generator is never touched.
    explicit encounterParticles(int64_t seed);
    void Reseed(int64_t seed) { visual.Seed(seed); }

    const particles::System& system() const { return sys; }
    // None until the first encounter prepares it.
    const grid::WarpGrid* warpGrid() const { return warp ? &*warp : nullptr; }

    void SpawnExplosion(double x, double y, int64_t n, data::Color c) override;
    void SpawnMuzzleFlash(muzzleFlash kind, double x, double y, double angle, data::Color c) override;
    void SpawnImpact(double x, double y, data::Color c) override;
    void SpawnTrail(double x, double y, double vx, double vy, data::Color c) override;
    void ApplyImpulse(double x, double y, double strength, double radius) override;

    void AdvanceParticles(double s) override { sys.Update(s); }
    void ClearParticles() override { sys.Clear(); }
    int64_t LiveParticles() const override { return sys.Count(); }
    void PrepareWarpGrid(double screenW, double screenH) override;
    void AdvanceWarpGrid(double s) override;
    void ResetWarpGrid() override;

private:
    Rand visual;
    randParticleSource source;
    particles::System sys;
    std::optional<grid::WarpGrid> warp;
};

}  // namespace hw::gameplay::render
