/*
 * Turns a hero tower's live state into wireframe shader parameters and draws the model, and
 * separately builds the shots of two hero kinds from layered glow sprites. drawHeroTower3D passes
 * its checks first, then takes the animation values from heroWireframeParamsFor and the angle from
 * heroDisplayRotation; both only read the tower. The two draw functions return false before
 * drawing when they don't handle the input, so a caller can tell that nothing was added.
 */
#include <algorithm>
#include <cmath>

#include "internal/data/towers.hpp"
#include "internal/render/shapes/wireframe_shaders.hpp"
#include "internal/scenes/gameplay/render/layers.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/world/frost_stacks.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

// Hero towers as rotating wireframe models, and the two heroes' own projectiles.

namespace hw::gameplay::render {

namespace {

// Bands start at levels 5, 10, 15 and 20: level 4 gives 0, level 5 gives 1, and 20 or more stays
// at 4.
int64_t heroTier(int64_t level) { return level < 5 ? 0 : level < 10 ? 1 : level < 15 ? 2 : level < 20 ? 3 : 4; }

// Keep this list in step with the switch in heroWireframeParamsFor: a kind accepted here without a
// case there is drawn with nothing but its tier set.
bool heroWithModel(towerKind k) {
    return k == towerKind::heroOverture || k == towerKind::heroAdagio || k == towerKind::heroStaccato ||
           k == towerKind::heroCrescendo || k == towerKind::heroCacophony;
}

}  // namespace

// The position adds a fixed phase, so towers on different spots don't usually turn in unison. A
// tower at (200, 100) starts at 2.6 + 0.9 = 3.5 radians. Without a tower, only the time term
// remains.
double heroDisplayRotation(const Tower* tw, double t) {
    if (tw == nullptr) return 0.5 * t;
    return std::fmod(0.013 * tw->Pos.X + 0.009 * tw->Pos.Y, 2 * pi) + 0.5 * t;
}

heroWireframeParams heroWireframeParamsFor(const Tower& tw) {
    heroWireframeParams p;
    p.tier = double(heroTier(tw.HeroLevel));
    const bool valid = tw.Target.Live();
    switch (tw.Kind) {
        case towerKind::heroAdagio:
            if (tw.HeroFrostStacks != nullptr) p.fill = double(tw.HeroFrostStacks->maxStacks()) / 5;
            break;
        case towerKind::heroOverture:
            p.fill = tw.HeroMomentum / 100;
            // The remainder is taken on the integer count, so the value steps through 0, 0.2, 0.4,
            // 0.6, 0.8 and drops back to 0 on every fifth launch; 7 launches give 0.4.
            p.blend = double(tw.HeroLaunchCount % 5) / 5;
            // Counts the orbitals still held: launched or dead ones may remain in the list and
            // must not add to the activity.
            if (tw.HeroOrbitProjectiles != nullptr)
                for (const OrbitalProjectile* o : *tw.HeroOrbitProjectiles)
                    if (o != nullptr && !o->Launched && !o->Dead) p.activity += 1;
            p.slots = double(tw.HeroOrbitMaxSlots);
            break;
        case towerKind::heroStaccato:
            p.fill = double(tw.HeroSuppressedCount) / 10;
            p.blend = valid ? 1 : 0;
            p.activity = tw.StaccatoFireFX;
            // The aim is used only while the target lives; otherwise the roll goes to 0 instead of
            // keeping the last angle.
            p.roll = valid ? tw.Rotation : 0;
            break;
        case towerKind::heroCacophony:
            p.fill = tw.HeroChaosTimer / 1.5;
            p.blend = tw.HeroChaosVFX;
            break;
        case towerKind::heroCrescendo:
            // Grows linearly with the stored damage, 75 giving 0.5, and stays at 1 from 150
            // upwards.
            p.fill = std::min(tw.HeroPulseWaveDmg / 150, 1.0);
            p.blend = tw.HeroPulseVFX;
            break;
        default: break;
    }
    return p;
}

bool drawHeroTower3D(frameCtx& f, const Tower& tw, RGBA c, double size) {
    auto* wire = shapes::Wireframes();
    const auto* d = towerDef(&tw);
    if (wire == nullptr || d == nullptr) return false;
    if (!heroWithModel(tw.Kind)) return false;
    // The view does not copy the text, so the definition has to outlive the draw call below.
    const std::string_view id = d->ID;
    if (!wire->HasHero3DShader(id)) return false;
    const auto p = heroWireframeParamsFor(tw);
    return wire->DrawHero3D(f.dst, id, tw.Pos.X, tw.Pos.Y, f.t, c, 0.3, heroDisplayRotation(&tw, f.t), p.roll, p.fill,
                            p.tier, p.blend, p.activity, p.slots, int(roundHalfAway(7 * size)));
}

bool drawUniqueHeroProjectileSprite(shapes::SpriteBatch* b, const Projectile* pr, RGBA c, double x, double y,
                                    double time) {
    if (b == nullptr || pr == nullptr || pr->TowerDef == nullptr) return false;
    // Most shots are no hero's: they cost no cosine.
    if (!heroProjectileHasOwnSprites(pr->TowerKind)) return false;
    // (cx, sx) is the unit vector along the flight angle and (-sx, cx) points to its side. Offsets
    // and sizes below are multiples of p, so the whole figure scales with the projectile size.
    const double p = pr->TowerDef->ProjectileSize, phi = pr->Angle, cx = std::cos(phi), sx = std::sin(phi);
    if (pr->TowerKind == towerKind::heroAdagio) {
        // Base point behind the centre for the two side shards. With p = 10 and angle 0 it lies
        // 3.2 behind, and the shards sit 1.8 and 2.2 to either side, slightly uneven.
        const double bx = x - 0.32 * p * cx, by = y - 0.32 * p * sx;
        b->AddFilledGlowSprite(shapetype::Diamond, x, y, 0.9 * p, phi, c);
        b->AddFilledGlowSprite(shapetype::Diamond, x + 0.34 * p * cx, y + 0.34 * p * sx, 0.42 * p, phi, addCapped(c, 55));
        b->AddFilledGlowSprite(shapetype::Diamond, bx - 0.26 * p * sx, by + 0.18 * p * cx, 0.34 * p, phi - 0.18,
                               addCapped(c, 20));
        b->AddFilledGlowSprite(shapetype::Diamond, bx + 0.2 * p * sx, by - 0.22 * p * cx, 0.28 * p, phi + 0.24,
                               addCapped(c, 20));
        b->AddFilledGlowSprite(shapetype::Diamond, x - 0.7 * p * cx, y - 0.7 * p * sx, 0.4 * p, phi, withAlpha(c, 95));
        return true;
    }
    if (pr->TowerKind == towerKind::heroCacophony) {
        // One phase drives the orbit and spin of the four main shapes. The position terms put
        // shots at different places out of step, and the differing signs below make some shapes
        // spin against the others.
        const double s = 8 * time + 0.02 * x + 0.015 * y;
        b->AddFilledGlowSprite(shapetype::Heptagon, x + 0.06 * p * std::cos(s), y + 0.05 * p * std::sin(s), 0.56 * p, s,
                               addCapped(c, 35));
        b->AddFilledGlowSprite(shapetype::Pentagon, x + 0.22 * p * std::cos(s + 1.7), y + 0.2 * p * std::sin(s + 1.7),
                               0.38 * p, -1.2 * s, c);
        b->AddFilledGlowSprite(shapetype::Triangle, x + 0.26 * p * std::cos(s - 1.1), y + 0.24 * p * std::sin(s - 1.1),
                               0.28 * p, 0.85 * s, addCapped(c, 35));
        b->AddFilledGlowSprite(shapetype::Diamond, x + 0.18 * p * std::cos(s + 2.5), y + 0.16 * p * std::sin(s + 2.5),
                               0.22 * p, -1.45 * s, withAlpha(addCapped(c, 35), 215));
        // The trailing piece is placed by the flight angle, not by the phase, so it stays behind
        // the shot while it spins.
        b->AddFilledGlowSprite(shapetype::Pentagon, x - 0.58 * p * cx, y - 0.58 * p * sx, 0.24 * p, 0.55 * s,
                               withAlpha(c, 85));
        return true;
    }
    return false;
}

}  // namespace hw::gameplay::render
