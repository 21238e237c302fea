#pragma once

// The hub's tower preview, drawn at the simulation's own coordinates (already
// inside the hub's preview box): no clipping, no scaling, no off-screen target.
// The drawer owns its batches, sized once, so a frame allocates nothing.

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "internal/render/particles/particles.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/draw/shape_cache.hpp"
#include "internal/scenes/gameplay/aria/tower_preview.hpp"
#include "internal/scenes/gameplay/render/encounter_particles.hpp"
#include "internal/scenes/gameplay/render/resources.hpp"
#include "internal/scenes/gameplay/parts/effect_sinks.hpp"

namespace drovik {
class Image;
}

namespace hw::shapes {
class PlasmaChargeShader;
class EnergyBeamShader;
class PhaseDisruptShader;
class TeslaBoltShader;
class AccretionDiskShader;
class PulseOrbShader;
class BlastOrbShader;
class EnemyLiquidBatch;
}  // namespace hw::shapes

namespace hw::gameplay::ariadraw {

// The shared effect shaders the preview draws with; a missing one falls back
// to lines, circles and sprites.
struct previewShaders {
    shapes::PlasmaChargeShader* plasma = nullptr;
    shapes::EnergyBeamShader* beam = nullptr;
    shapes::PhaseDisruptShader* disrupt = nullptr;
    shapes::TeslaBoltShader* tesla = nullptr;
    shapes::AccretionDiskShader* disk = nullptr;
    shapes::PulseOrbShader* pulse = nullptr;
    shapes::BlastOrbShader* blast = nullptr;
    shapes::EnemyLiquidBatch* liquid = nullptr;

    // The ones created so far.
    static previewShaders installed();
};

// What the host's settings say about the look.
struct towerPreviewLook {
    int64_t quality = 0;  // performance quality level
    int64_t preset = 0;   // presentation preset
    bool photosensitive = false;
    const previewShaders* shaders = nullptr;  // none: the installed ones
};

// The preview's particles: explosions and muzzle flashes from the preview,
// drawing their randomness from its visual generator. Warp-grid impulses of
// the borrowed projectile code show nothing here.
class towerPreviewEffects final : public towerEffectSink {
public:
    explicit towerPreviewEffects(Rand& visual);

    void Update(double dt) { system.Update(dt); }
    void Clear() { system.Clear(); }
    const particles::System& particles() const { return system; }

    void SpawnExplosion(double x, double y, int64_t n, data::Color c) override;
    void SpawnMuzzleFlash(muzzleFlash kind, double x, double y, double angle, data::Color c) override;
    void SpawnImpact(double x, double y, data::Color c) override;
    void SpawnTrail(double x, double y, double vx, double vy, data::Color c) override;
    void ApplyImpulse(double, double, double, double) override {}

private:
    render::randParticleSource random;
    particles::System system;
};

class towerPreviewDrawer {
public:
    towerPreviewDrawer();
    // Nothing before the first tick after a set-up.
    void DrawDemo(drovik::Image* dst, const TowerPreview& p, const particles::System* particles = nullptr,
                  const towerPreviewLook& look = {});

private:
    shapes::LineBatch lines;
    shapes::CircleBatch circles;
    std::unique_ptr<shapes::SpriteBatch> sprites;
    render::bossDrawScratch noBosses;
    std::array<char, 64> numberText{};
};

// The hub's side of the preview: it makes the preview on first use, sets it up
// again when the tower or the box changes, ticks it, and draws the box under it.
class towerPreviewHost {
public:
    explicit towerPreviewHost(TowerPreview::clockFn clock = nullptr);

    // Every tick while the preview is shown: the selected tower and its box
    // in the hub's reference pixels.
    void tick(std::string_view tower, const DemoBounds& box);
    // Every frame: the box, then the preview.
    void draw(drovik::Image* dst, const towerPreviewLook& look = {});

    const TowerPreview* preview() const { return preview_.get(); }
    const towerPreviewEffects* effects() const { return fx_.get(); }

private:
    TowerPreview::clockFn clock;
    std::unique_ptr<TowerPreview> preview_;
    std::unique_ptr<towerPreviewEffects> fx_;
    towerPreviewDrawer drawer;
};

}  // namespace hw::gameplay::ariadraw
