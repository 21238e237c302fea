/*
 * Turns an enemy's type ID and generation into a seed, and the seed into the constants and
 * headings that zizidudetail::kernelMotion animates. Everything is a pure function of seed and
 * time, so the same enemy moves alike on each run. Headings are either computed on the spot or
 * kept in a ziziduHeadings slot. A slot is filled in order: identity, then the cycle's heading,
 * then the sway.
 */
#include <algorithm>
#include <cmath>
#include <tuple>

#include "internal/data/enemies.hpp"
#include "internal/draw/trig.hpp"
#include "internal/scenes/gameplay/world/enemy_side.hpp"
#include "internal/scenes/gameplay/render/enemy_reach.hpp"
#include "internal/scenes/gameplay/render/layers.hpp"
#include "internal/scenes/gameplay/render/zizidu_motion.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

// Every ground enemy's inner kernel, driven by a visual seed of its type and
// pool generation: deterministic, and never a draw of the simulation's generator.

namespace hw::gameplay::render {

namespace {

uint64_t mix(uint64_t x) { return splitmix64(x + 0x9E3779B97F4A7C15ull); }

}  // namespace

// The generation enters the starting state, so a pool entry reused for the same type gets a
// different seed. Bytes are read unsigned, which keeps the hash independent of the platform's char
// sign.
uint64_t enemyZiziduVisualSeedForIdentity(std::string_view id, uint64_t generation) {
    uint64_t h = 0xCBF29CE484222325ull ^ generation;
    for (unsigned char b : id) h = (h ^ b) * 0x100000001B3ull;
    return mix(h);
}

// An enemy that is null or lacks a definition gets the seed of an empty ID at generation 0, so
// callers may ask before checking.
uint64_t enemyZiziduVisualSeed(const Enemy* e) {
    if (e == nullptr || e->Def == nullptr) return enemyZiziduVisualSeedForIdentity({}, 0);
    return enemyZiziduVisualSeedForIdentity(e->Def->ID, e->Generation);
}

// Dropping 11 bits leaves 53, which a double holds exactly; the result is at least 0 and below 1.
double enemyZiziduUnit(uint64_t x) { return double(mix(x) >> 11) * 0x1p-53; }

bool enemySupportsZiziduKernel(const Enemy* e) {
    return e != nullptr && e->Def != nullptr && zizidudetail::supportsKernel(*e);
}

int enemyZiziduKernelShape(int body) { return zizidudetail::kernelShapeOf(body); }

ziziduKernel enemyZiziduKernelMotion(const Enemy* e, int64_t preset, double t) {
    return enemyZiziduKernelMotion(e, enemyZiziduVisualSeed(e), preset, t);
}

namespace {

// Hashes the whole-numbered cycle with the seed, so each cycle has a repeatable heading in radians
// without remembering the one before.
double ziziduHeading(uint64_t s, double cycle) {
    const uint64_t q = mix(s ^ (uint64_t(int64_t(cycle)) * 0xD6E8FEB86659FD93ull));
    return 2 * pi * enemyZiziduUnit(q ^ 0xB71);
}

}  // namespace

namespace {

// Each term uses its own salt, so one seed yields unrelated values; the first lies from 3 up to
// 4.3. The values are matched to the struct by position, and changing a salt or the order changes
// every enemy's motion.
ziziduHeadings::terms ziziduTerms(uint64_t s) {
    auto u = [s](uint64_t n) { return enemyZiziduUnit(s ^ n); };
    return {3 + 1.3 * u(1311), u(2259), 2 * pi * u(666), 1.03 + 0.37 * u(2597), 1.31 + 0.43 * u(3139),
            0.79 + 0.31 * u(3681), 1.17 + 0.31 * u(3987), 0.28 + 0.16 * u(279)};
}

}  // namespace

uint64_t ziziduHeadings::hashSeed(const Enemy* e) { return enemyZiziduVisualSeed(e); }

// A new identity voids the heading and sway, which were derived from the old seed.
void ziziduHeadings::fillIdentity(slot& h, const Enemy* e) {
    h.seedDef = e->Def, h.seedGeneration = e->Generation, h.identitySeed = enemyZiziduVisualSeed(e);
    h.t = ziziduTerms(h.identitySeed);
    h.set = h.swayed = false;
}

// Needs fillIdentity first, as it reads the slot's seed. The sway sine belongs to the previous
// cycle, so it is marked unfilled.
void ziziduHeadings::fillHeading(slot& h, double cycle) {
    const double M = ziziduHeading(h.identitySeed, cycle);
    h.cycle = cycle, h.set = true, h.swayed = false;
    std::tie(h.h.cs, h.h.sn) = shapes::DrawingCosSin(M);
}

// The slot keeps the heading's cosine and sine but not its angle, so the angle is hashed again;
// cycle must match the one given to fillHeading. The motion reads this value for directional hulls
// alone.
void ziziduHeadings::fillSway(slot& h, double cycle, double turn) {
    h.h.snTurned = shapes::DrawingSin(ziziduHeading(h.identitySeed, cycle) + turn);
    h.swayed = true;
}

ziziduKernel enemyZiziduKernelMotion(const Enemy* e, uint64_t s, int64_t preset, double t) {
    return enemyZiziduKernelMotion(e, s, preset, t, nullptr);
}

// With a headings store, the slot's own seed and terms drive the motion and s goes unused; without
// one, s is expanded afresh on each call. Unsupported enemies return a default kernel before the
// store is touched.
ziziduKernel enemyZiziduKernelMotion(const Enemy* e, uint64_t s, int64_t preset, double t, ziziduHeadings* headings) {
    if (e == nullptr || e->Def == nullptr || !zizidudetail::supportsKernel(*e)) return {};
    if (headings != nullptr) return enemyZiziduKernelMotion(*e, headings->identify(e), preset, t);
    // Declared outside the lambda because the lambda returns a reference that kernelMotion still
    // reads after the call.
    ziziduHeadings::heading fresh;
    auto heading = [&](double K, double A, bool hull) -> const auto& {
        const double M = ziziduHeading(s, K);
        const auto [cs, sn] = shapes::DrawingCosSin(M);
        fresh = {cs, sn, hull ? shapes::DrawingSin(M + A) : 0};
        return fresh;
    };
    return zizidudetail::kernelMotion(*e, s, ziziduTerms(s), preset, t, heading);
}

ziziduKernel enemyZiziduKernelMotion(const Enemy& e, ziziduHeadings::slot& kept, int64_t preset, double t) {
    return ziziduKernelOf(e, kept, preset, t);
}

double enemyMotionRotation(const World& w, const Enemy* e, double alpha) {
    if (e == nullptr || e->Def == nullptr) return 0;
    return enemyTurnOf(w, *e, alpha);
}

}  // namespace hw::gameplay::render
