#pragma once

// The short-lived debris of combat: a fixed pool of small catalogue shapes
// that fly straight, slow down, shrink, spin and fade. Purely visual: the
// randomness comes from the visual random source, never the simulation's.

#include <cstdint>
#include <vector>

#include "internal/draw/primitives.hpp"
#include "internal/draw/shape_cache.hpp"
#include "internal/shapetype/shapetype.hpp"

namespace hw::particles {

using shapes::RGBA;
using shapetype::ShapeType;

// Uniform numbers in [0, 1), drawn afresh for each use; the game hands in
// its visual random source.
class VisualRandom {
public:
    virtual ~VisualRandom() = default;
    virtual double Float64() = 0;
    virtual float Float32() = 0;
};

struct Particle {
    double X = 0, Y = 0;
    double VelX = 0, VelY = 0;
    double Size = 0;
    double Rotation = 0;
    double RotSpeed = 0;
    double Life = 0;
    double MaxLife = 0;
    RGBA Color;
    ShapeType Shape = 0;
    bool Filled = false;
};

struct burst;  // one group of a spawn

class System {
public:
    explicit System(int capacity, VisualRandom* random = nullptr);

    void Update(double dt);
    void Draw(drovik::Image* dst) const;
    void DrawBatched(shapes::SpriteBatch& batch) const;
    int Count() const { return active; }
    void Clear() { active = 0; }
    const Particle& at(int i) const { return particles[static_cast<size_t>(i)]; }

    void SpawnExplosion(double x, double y, RGBA c, int count);
    void SpawnImpact(double x, double y, RGBA c);
    void SpawnTrail(double x, double y, double vx, double vy, RGBA c);
    void SpawnMuzzleFlash(double x, double y, double angle, RGBA c);
    void SpawnSniperMuzzleFlash(double x, double y, double angle, RGBA c);
    void SpawnMissileLaunch(double x, double y, RGBA c);
    void SpawnPlasmaShot(double x, double y, double angle, RGBA c);
    void SpawnRapidMuzzleFlash(double x, double y, double angle, RGBA c);
    void SpawnSprayMuzzleFlash(double x, double y, double angle, RGBA c);

private:
    Particle* take();
    double u();
    // One group of a spawn; false when the pool filled up on the way.
    bool spawn(const burst& b, double x, double y, double angle, RGBA c);

    std::vector<Particle> particles;
    int active = 0;
    int maxCount;
    VisualRandom* random;
    std::uint64_t fallbackState = 0x9e3779b97f4a7c15ULL;
};

inline System NewSystem(int capacity, VisualRandom* random = nullptr) { return System(capacity, random); }

// The alpha a particle is drawn with: its colour's alpha scaled by its life.
std::uint8_t drawAlpha(const Particle& p);

}  // namespace hw::particles
