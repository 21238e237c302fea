/*
 * Turns the effect calls of towers and enemies into bursts in one particle system and pushes on
 * one warp grid. Colours are converted from the data form on the way in. The particles draw their
 * random numbers from a generator kept here, apart from the simulation's. Impulses, updates and
 * resets do nothing to the grid until PrepareWarpGrid has built it.
 */
#include "internal/scenes/gameplay/render/encounter_particles.hpp"

#include <algorithm>

#include "internal/scenes/gameplay/render/paint.hpp"

namespace hw::gameplay::render {

void spawnMuzzleFlashParticles(particles::System& into, muzzleFlash kind, double x, double y, double angle, RGBA c) {
    switch (kind) {
        case muzzleFlash::sniper: into.SpawnSniperMuzzleFlash(x, y, angle, c); return;
        case muzzleFlash::spray: into.SpawnSprayMuzzleFlash(x, y, angle, c); return;
        case muzzleFlash::missileLaunch: into.SpawnMissileLaunch(x, y, c); return;
        case muzzleFlash::rapid: into.SpawnRapidMuzzleFlash(x, y, angle, c); return;
        case muzzleFlash::pulse: into.SpawnPlasmaShot(x, y, angle, c); return;
        case muzzleFlash::ordinary: into.SpawnMuzzleFlash(x, y, angle, c); return;
    }
}

// Members are built in the order the class declares them, visual, source, sys, each handed the one
// before it; keep that order.
encounterParticles::encounterParticles(int64_t seed) : visual(seed), source(visual), sys(capacity, &source) {}

// Clamped in 64 bits before the cast to int: 5000 becomes 1000 and -3 becomes 0.
void encounterParticles::SpawnExplosion(double x, double y, int64_t n, data::Color c) {
    // The pool stops a burst when it fills; a count past it buys nothing.
    sys.SpawnExplosion(x, y, fromData(c), int(std::clamp<int64_t>(n, 0, capacity)));
}

void encounterParticles::SpawnMuzzleFlash(muzzleFlash kind, double x, double y, double angle, data::Color c) {
    spawnMuzzleFlashParticles(sys, kind, x, y, angle, fromData(c));
}

void encounterParticles::SpawnImpact(double x, double y, data::Color c) { sys.SpawnImpact(x, y, fromData(c)); }
void encounterParticles::SpawnTrail(double x, double y, double vx, double vy, data::Color c) {
    sys.SpawnTrail(x, y, vx, vy, fromData(c));
}

void encounterParticles::ApplyImpulse(double x, double y, double strength, double radius) {
    if (warp) warp->ApplyImpulse(x, y, strength, radius);
}

// The first call fixes the grid's size, with 1920 by 1080 standing in for sizes of zero or less;
// later calls ignore theirs and only reset.
void encounterParticles::PrepareWarpGrid(double screenW, double screenH) {
    // Over the screen, in reference pixels: the phone's is 1280 by 720.
    if (warp) {
        warp->Reset();
    } else {
        warp.emplace(int64_t(screenW > 0 ? screenW : 1920), int64_t(screenH > 0 ? screenH : 1080), 60);
    }
}

void encounterParticles::AdvanceWarpGrid(double s) {
    if (warp) warp->Update(s);
}

void encounterParticles::ResetWarpGrid() {
    if (warp) warp->Reset();
}

}  // namespace hw::gameplay::render
