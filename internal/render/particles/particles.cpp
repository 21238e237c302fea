/*
 * Runs a fixed-size pool of short-lived particles. The live ones fill the first active slots:
 * spawning appends there, Update ages, moves and compacts them, and the two draw methods walk the
 * same range. Most effects are described as groups of numbers handed to spawn, which also fixes
 * the order in which random numbers are used. When the pool is full, new particles are dropped and
 * those already alive are kept.
 */
#include "internal/render/particles/particles.hpp"

#include <algorithm>
#include <cmath>

#include "internal/core/numconv.hpp"
#include "internal/draw/catalogue.hpp"

namespace hw::particles {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr RGBA kWhite{255, 255, 255, 255};

}  // namespace

// A negative capacity counts as 0. The whole pool is allocated here, so spawning and updating need
// no further storage.
System::System(int capacity, VisualRandom* r) : maxCount(std::max(capacity, 0)), random(r) {
    particles.resize(static_cast<size_t>(maxCount));
}

double System::u() {
    if (random) return random->Float64();
    // Without the game's source: a small fixed sequence (splitmix64).
    std::uint64_t z = (fallbackState += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    z ^= z >> 31;
    // Keeps the top 53 bits, as many as a double holds exactly, and scales them by 2^-53, so the
    // result is at least 0 and below 1.
    return static_cast<double>(z >> 11) * 0x1.0p-53;
}

// Answers null when the pool is full. The slot is wiped because it may hold an expired particle,
// and callers leave some fields unset, such as the rotation speed of a group without that jitter.
Particle* System::take() {
    if (active >= maxCount) return nullptr;
    Particle* p = &particles[static_cast<size_t>(active++)];
    *p = Particle{};
    return p;
}

// Fades in step with the remaining life: alpha 200 with 0.1 of 0.25 seconds left gives 80. A
// MaxLife of 0 gives 0 instead of a division by zero.
std::uint8_t drawAlpha(const Particle& p) {
    return hw::ClampByte(p.MaxLife > 0 ? p.Color.A * (p.Life / p.MaxLife) : 0);
}

// Compacts in place and keeps the order. The write index n never passes the read index i, so no
// unread particle is overwritten.
void System::Update(double dt) {
    int n = 0;
    for (int i = 0; i < active; i++) {
        Particle p = particles[static_cast<size_t>(i)];
        p.Life -= dt;
        // Expired particles leave before the size step, which therefore sees a positive life.
        if (p.Life <= 0) continue;
        p.X += p.VelX * dt;
        p.Y += p.VelY * dt;
        p.Rotation += p.RotSpeed * dt;
        // The drag applies per call, not per second: 60 updates leave about 30 percent of the
        // speed, whatever dt is.
        p.VelX *= 0.98;
        p.VelY *= 0.98;
        // The shrink speeds up with age: the factor is near 1 for a full life, 0.995 at half and
        // approaches 0.99 at the end.
        p.Size *= 0.99 + 0.01 * p.Life / p.MaxLife;
        particles[static_cast<size_t>(n++)] = p;
    }
    active = n;
}

void System::Draw(drovik::Image* dst) const {
    for (int i = 0; i < active; i++) {
        const Particle& p = particles[static_cast<size_t>(i)];
        // Works on a copy; storing the faded alpha would compound the fade on every frame.
        RGBA c = p.Color;
        c.A = drawAlpha(p);
        shapes::DrawShape(dst, p.Shape, c, p.Filled, p.X, p.Y, p.Size, p.Rotation, 1.5);
    }
}

void System::DrawBatched(shapes::SpriteBatch& batch) const {
    for (int i = 0; i < active; i++) {
        const Particle& p = particles[static_cast<size_t>(i)];
        RGBA c = p.Color;
        c.A = drawAlpha(p);
        if (p.Filled) batch.AddFilledGlowSprite(p.Shape, p.X, p.Y, p.Size, p.Rotation, c);
        else batch.AddGlowSprite(p.Shape, p.X, p.Y, p.Size, p.Rotation, c);
    }
}

// How a group aims: anywhere, around the caller's angle, at that angle plus i steps, or without
// moving at all.
enum class dirKind { random, angle, indexed, rest };
enum class rotKind { random, angle, direction, indexed, zero };
enum class colourKind { white, argument, fixed };

// One group of a spawn: where its numbers come from. A constant draws no
// random number; a jitter or spread of 0 draws none either.
struct burst {
    // The effects below fill these fields by position, so a field inserted in the middle would
    // shift every number after it.
    int count;
    dirKind dir;
    // A jitter is a full width centred on the aim: 0.5 means up to 0.25 radians to either side.
    // The step serves the indexed direction and the indexed rotation alike.
    double dirJitter, dirStep;
    double speed, speedSpread;
    double posJitter;
    double size, sizeSpread;
    rotKind rot;
    double rotSpeedJitter;
    // maxLife is the divisor of the fade and is set apart from the drawn life. The sniper flash
    // lives at most 0.13 against 0.15, so it starts at no more than about 87 percent of its alpha.
    double life, lifeSpread, maxLife;
    colourKind colour;
    RGBA fixed;
    ShapeType shape;
    bool randomShape = false;  // a random one of 0 to 4, filled at random
};

// The numbers are drawn in a fixed order: direction and speed first, then
// position, size, rotation, rotation speed, life, and the shape.
bool System::spawn(const burst& b, double x, double y, double a, RGBA c) {
    for (int i = 0; i < b.count; i++) {
        // Checked before any random number is drawn, so a full pool consumes none. Particles
        // already added stay, and false tells the caller to drop its remaining groups.
        if (active >= maxCount) return false;
        double dir = 0, speed = 0;
        switch (b.dir) {
        case dirKind::random: dir = 2 * kPi * u(); break;
        case dirKind::angle: dir = a + (b.dirJitter != 0 ? b.dirJitter * (u() - 0.5) : 0); break;
        case dirKind::indexed: dir = a + i * b.dirStep + (b.dirJitter != 0 ? b.dirJitter * (u() - 0.5) : 0); break;
        case dirKind::rest: break;
        }
        if (b.dir != dirKind::rest) speed = b.speed + (b.speedSpread != 0 ? b.speedSpread * u() : 0);
        // Cannot be null here, as the check above left a free slot and nothing has taken it since.
        Particle* p = take();
        p->VelX = speed * std::cos(dir);
        p->VelY = speed * std::sin(dir);
        p->X = x, p->Y = y;
        if (b.posJitter != 0) {
            // Separate statements keep x ahead of y in the random sequence.
            p->X += b.posJitter * (u() - 0.5);
            p->Y += b.posJitter * (u() - 0.5);
        }
        p->Size = b.size + (b.sizeSpread != 0 ? b.sizeSpread * u() : 0);
        switch (b.rot) {
        case rotKind::random: p->Rotation = 2 * kPi * u(); break;
        case rotKind::angle: p->Rotation = a; break;
        case rotKind::direction: p->Rotation = dir; break;
        case rotKind::indexed: p->Rotation = a + i * b.dirStep; break;
        case rotKind::zero: break;
        }
        if (b.rotSpeedJitter != 0) p->RotSpeed = b.rotSpeedJitter * (u() - 0.5);
        p->Life = b.life + (b.lifeSpread != 0 ? b.lifeSpread * u() : 0);
        p->MaxLife = b.maxLife;
        p->Color = b.colour == colourKind::white ? kWhite : b.colour == colourKind::argument ? c : b.fixed;
        p->Shape = b.shape;
        p->Filled = true;
        if (b.randomShape) {
            // The shape is drawn before the fill, and about 70 percent come out filled.
            p->Shape = std::min(hw::ClampToInt<int>(5 * u(), 0, 4), 4);
            p->Filled = (random ? random->Float32() : static_cast<float>(u())) > 0.3f;
        }
    }
    return true;
}

namespace {

using D = dirKind;
using R = rotKind;
using C = colourKind;
namespace st = shapetype;
constexpr RGBA kNone{};

}  // namespace

// A count of 25 gives 12 flash particles, 25 pieces of debris and 12 sparks. A count of 0 still
// gives the sparks, because an empty group reports success.
void System::SpawnExplosion(double x, double y, RGBA c, int count) {
    const burst flash{count / 2, D::random, 0, 0, 50, 100, 0, 5, 10, R::random, 5, 0.1, 0.15, 0.25,
                      C::white,  kNone,     st::Circle};
    burst debris{count, D::random, 0, 0, 150, 250, 10, 3, 8, R::random, 15, 0.4, 0.5, 0.9, C::argument, kNone, 0};
    debris.randomShape = true;
    // Twelve steps of 30 degrees close the circle, each spark turned along its path. Nothing here
    // is jittered, so the sparks draw no random numbers.
    const burst sparks{12, D::indexed, 0, kPi / 6, 400, 0, 0, 2, 0, R::indexed, 0, 0.15, 0, 0.15,
                       C::argument, kNone, st::Rectangle};
    // The && fixes the order of the groups and stops at the first one that finds the pool full.
    spawn(flash, x, y, 0, c) && spawn(debris, x, y, 0, c) && spawn(sparks, x, y, 0, c);
}

void System::SpawnImpact(double x, double y, RGBA c) {
    spawn({5, D::random, 0, 0, 50, 100, 0, 2, 4, R::random, 8, 0.15, 0.2, 0.35, C::argument, kNone, st::Diamond}, x,
          y, 0, c);
}

// Inherits a fifth of the given velocity plus up to 10 either way: vx = 300 gives 50 to 70. The
// pool is checked first, so that a full one leaves the random sequence untouched.
void System::SpawnTrail(double x, double y, double vx, double vy, RGBA c) {
    if (active >= maxCount) return;
    double jx = 20 * (u() - 0.5), jy = 20 * (u() - 0.5);
    Particle* p = take();
    p->VelX = 0.2 * vx + jx, p->VelY = 0.2 * vy + jy;
    p->X = x + 4 * (u() - 0.5);
    p->Y = y + 4 * (u() - 0.5);
    p->Size = 2 + 2 * u();
    p->Rotation = 2 * kPi * u();
    p->RotSpeed = 5 * (u() - 0.5);
    p->Life = 0.1 + 0.15 * u(), p->MaxLife = 0.25;
    p->Color = c, p->Shape = st::Circle, p->Filled = true;
}

// The triangles spread up to 0.25 radians around the angle, but all of them point along the angle
// itself.
void System::SpawnMuzzleFlash(double x, double y, double a, RGBA c) {
    spawn({3, D::angle, 0.5, 0, 80, 60, 0, 4, 4, R::angle, 0, 0.08, 0.08, 0.16, C::argument, kNone, st::Triangle}, x,
          y, a, c);
}

// The flash stands still. The streaks have no direction jitter and differ in speed, 600 to 900, so
// they string out along the line of fire.
void System::SpawnSniperMuzzleFlash(double x, double y, double a, RGBA c) {
    const burst flash{3, D::rest, 0, 0, 0, 0, 0, 15, 8, R::random, 0, 0.08, 0.05, 0.15, C::white, kNone, st::Circle};
    const burst shards{10, D::angle, 0.4, 0, 200, 150, 0, 8, 10, R::angle, 0, 0.12, 0.12, 0.25,
                       C::argument, kNone, st::Triangle};
    const burst streaks{5, D::angle, 0, 0, 600, 300, 0, 3, 2, R::angle, 0, 0.07, 0.08, 0.15,
                        C::argument, kNone, st::Rectangle};
    spawn(flash, x, y, a, c) && spawn(shards, x, y, a, c) && spawn(streaks, x, y, a, c);
}

// Ignores the colour it is given. The first loop sends orange puffs towards smaller y with a
// slight sideways drift, the second adds three slower pale ones.
void System::SpawnMissileLaunch(double x, double y, RGBA) {
    for (int i = 0; i < 8; i++) {
        if (active >= maxCount) return;
        // The angle stays within 0.4 radians, so at v = 200 the sideways speed is at most about
        // 39.
        double v = 120 + 80 * u(), side = std::sin(0.8 * (u() - 0.5));
        Particle* p = take();
        p->VelX = 0.5 * v * side, p->VelY = -v;
        p->X = x + 8 * (u() - 0.5), p->Y = y;
        p->Size = 6 + 6 * u();
        p->Rotation = 2 * kPi * u();
        p->RotSpeed = 4 * (u() - 0.5);
        p->Life = 0.2 + 0.15 * u(), p->MaxLife = 0.35;
        std::uint8_t g = hw::ClampByte(150 + 80 * u()), b = hw::ClampByte(50 + 50 * u());
        p->Color = {255, g, b, 220}, p->Shape = st::Circle, p->Filled = true;
    }
    for (int i = 0; i < 3; i++) {
        if (active >= maxCount) return;
        // Drawn before take, like the speeds above, so the order of the random numbers holds.
        // Rotation keeps the zero that take left.
        double vx = 30 * (u() - 0.5), vy = -(60 + 40 * u());
        Particle* p = take();
        p->VelX = vx, p->VelY = vy;
        p->X = x, p->Y = y;
        p->Size = 4 + 3 * u();
        p->Life = 0.1 + 0.1 * u(), p->MaxLife = 0.2;
        p->Color = {255, 255, 240, 255}, p->Shape = st::Circle, p->Filled = true;
    }
}

void System::SpawnPlasmaShot(double x, double y, double a, RGBA c) {
    // Lightens by 50 and stops at 255 instead of wrapping: 204 becomes 254 and 205 becomes 255.
    auto bright = [](std::uint8_t v) -> std::uint8_t { return v >= 205 ? 255 : static_cast<std::uint8_t>(v + 50); };
    const burst core{2, D::angle, 0.15, 0, 120, 40, 0, 5, 3, R::random, 8, 0.1, 0.06, 0.16, C::white, kNone, st::Circle};
    const burst glow{3, D::angle, 0.3, 0, 80, 60, 3, 7, 4, R::random, 6, 0.12, 0.08, 0.2, C::argument, kNone, st::Circle};
    // Four shards a quarter turn apart, each off by up to 0.2 radians. Their rotation follows the
    // jittered direction, so each points the way it flies.
    const burst shards{4, D::indexed, 0.4, kPi / 2, 150, 80, 0, 2, 2, R::direction, 15, 0.06, 0.06, 0.12,
                       C::fixed, RGBA{bright(c.R), bright(c.G), bright(c.B), 255}, st::Triangle};
    const burst pop{1, D::angle, 0, 0, 20, 0, 0, 8, 4, R::random, 0, 0.05, 0.03, 0.08,
                    C::fixed, RGBA{255, 255, 255, 220}, st::Circle};
    // Ten particles in all; when room runs short the pop, being last, is lost first.
    spawn(core, x, y, a, c) && spawn(glow, x, y, a, c) && spawn(shards, x, y, a, c) && spawn(pop, x, y, a, c);
}

// Six particles with lives of at most 0.1 seconds, so that quick repeated shots take little of the
// pool.
void System::SpawnRapidMuzzleFlash(double x, double y, double a, RGBA c) {
    const burst flash{1, D::angle, 0, 0, 50, 0, 0, 8, 4, R::angle, 0, 0.05, 0.03, 0.08, C::white, kNone, st::Circle};
    const burst shards{3, D::angle, 0.3, 0, 150, 100, 0, 5, 4, R::angle, 0, 0.06, 0.04, 0.1,
                       C::argument, kNone, st::Triangle};
    const burst streaks{2, D::angle, 0, 0, 300, 150, 0, 2, 2, R::angle, 0, 0.04, 0.03, 0.07,
                        C::argument, kNone, st::Rectangle};
    spawn(flash, x, y, a, c) && spawn(shards, x, y, a, c) && spawn(streaks, x, y, a, c);
}

// The widest cone of the muzzle effects: a jitter of 1 spreads up to 0.5 radians, about 29
// degrees, to either side.
void System::SpawnSprayMuzzleFlash(double x, double y, double a, RGBA c) {
    spawn({5, D::angle, 1, 0, 100, 80, 0, 3, 3, R::direction, 0, 0.06, 0.06, 0.12, C::argument, kNone, st::Circle}, x,
          y, a, c);
}

}  // namespace hw::particles
