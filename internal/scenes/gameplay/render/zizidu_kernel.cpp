#include <algorithm>
#include <cmath>
#include <tuple>

#include "internal/data/enemies.hpp"
#include "internal/render/shapes/trig.hpp"
#include "internal/scenes/gameplay/world/enemy_side.hpp"
#include "internal/scenes/gameplay/render/enemy_reach.hpp"
#include "internal/scenes/gameplay/render/layers.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

// Every ground enemy's inner kernel, driven by a visual seed of its type and
// pool generation: deterministic, and never a draw of the simulation's generator.

namespace hw::gameplay::render {

namespace {

uint64_t mix(uint64_t x) { return splitmix64(x + 0x9E3779B97F4A7C15ull); }

double clamp01(double x) { return std::clamp(x, 0.0, 1.0); }
double smoothstepF(double x) { return (3 - 2 * x) * x * x; }

bool enemyHasDirectionalHull(enemyKind k) {
    return k == enemyKind::fast || k == enemyKind::leech || k == enemyKind::shade;
}

}  // namespace

uint64_t enemyZiziduVisualSeedForIdentity(std::string_view id, uint64_t generation) {
    uint64_t h = 0xCBF29CE484222325ull ^ generation;
    for (unsigned char b : id) h = (h ^ b) * 0x100000001B3ull;
    return mix(h);
}

uint64_t enemyZiziduVisualSeed(const Enemy* e) {
    if (e == nullptr || e->Def == nullptr) return enemyZiziduVisualSeedForIdentity({}, 0);
    return enemyZiziduVisualSeedForIdentity(e->Def->ID, e->Generation);
}

double enemyZiziduUnit(uint64_t x) { return double(mix(x) >> 11) * 0x1p-53; }

namespace {
inline bool supportsKernel(const Enemy& e) {
    const auto& d = *e.Def;
    return !d.IsBoss && e.Kind != enemyKind::boss && !d.IsFlying && !e.IsPortal && d.Size >= 12;
}
}  // namespace

bool enemySupportsZiziduKernel(const Enemy* e) { return e != nullptr && e->Def != nullptr && supportsKernel(*e); }

int enemyZiziduKernelShape(int body) {
    switch (body) {
    case shapetype::Square:
    case shapetype::Circle:
    case shapetype::Rectangle:
    case shapetype::Lens:
    case shapetype::Hive: return shapetype::Diamond;
    case shapetype::Diamond: return shapetype::Square;
    default: return body;
    }
}

ziziduKernel enemyZiziduKernelMotion(const Enemy* e, int64_t preset, double t) {
    return enemyZiziduKernelMotion(e, enemyZiziduVisualSeed(e), preset, t);
}

namespace {

double ziziduHeading(uint64_t s, double cycle) {
    const uint64_t q = mix(s ^ (uint64_t(int64_t(cycle)) * 0xD6E8FEB86659FD93ull));
    return 2 * pi * enemyZiziduUnit(q ^ 0xB71);
}

}  // namespace

namespace {

ziziduHeadings::terms ziziduTerms(uint64_t s) {
    auto u = [s](uint64_t n) { return enemyZiziduUnit(s ^ n); };
    return {3 + 1.3 * u(1311), u(2259), 2 * pi * u(666), 1.03 + 0.37 * u(2597), 1.31 + 0.43 * u(3139),
            0.79 + 0.31 * u(3681), 1.17 + 0.31 * u(3987), 0.28 + 0.16 * u(279)};
}

}  // namespace

uint64_t ziziduHeadings::hashSeed(const Enemy* e) { return enemyZiziduVisualSeed(e); }

void ziziduHeadings::fillIdentity(slot& h, const Enemy* e) {
    h.seedDef = e->Def, h.seedGeneration = e->Generation, h.identitySeed = enemyZiziduVisualSeed(e);
    h.t = ziziduTerms(h.identitySeed);
    h.set = h.swayed = false;
}

void ziziduHeadings::fillHeading(slot& h, double cycle) {
    const double M = ziziduHeading(h.identitySeed, cycle);
    h.cycle = cycle, h.set = true, h.swayed = false;
    std::tie(h.h.cs, h.h.sn) = shapes::DrawingCosSin(M);
}

void ziziduHeadings::fillSway(slot& h, double cycle, double turn) {
    h.h.snTurned = shapes::DrawingSin(ziziduHeading(h.identitySeed, cycle) + turn);
    h.swayed = true;
}

ziziduKernel enemyZiziduKernelMotion(const Enemy* e, uint64_t s, int64_t preset, double t) {
    return enemyZiziduKernelMotion(e, s, preset, t, nullptr);
}

namespace {

// The motion from the seed's terms; heading(K, A, hull) gives the cycle
// K's heading, with the sway's sine for a hull.
template <class Heading>
inline ziziduKernel kernelMotion(const Enemy& e, uint64_t s, const ziziduHeadings::terms& T, int64_t preset, double t,
                                 Heading&& heading) {
    ziziduKernel k;
    const double S = e.Def->Size;
    const double w = std::max(t, 0.0) / T.period + T.phase;
    // w is not negative but for a NaN time: there truncation is the floor.
    const double K = w >= 0 && w < 0x1p52 ? double(int64_t(w)) : std::floor(w), f = w - K;
    const double A = T.turn;
    const double rise = clamp01((f - 0.52) / 0.18), fall = clamp01((f - 0.78) / 0.16);
    const double B = smoothstepF(rise) * (1 - smoothstepF(fall));
    const bool hull = enemyHasDirectionalHull(e.Kind);
    const ziziduHeadings::heading& h = heading(K, A, hull);
    const double cosM = h.cs, sinM = h.sn;
    // The four sways, two at a time.
    const auto [driftX, driftY] = shapes::DrawingSin2(T.driftX * t + A, 1.71 * A + T.driftY * t);
    const auto [breathe, sway] =
        shapes::DrawingSin2(0.83 * A + T.breathe * t, hull ? A + T.sway * t : 1.91 * A + 0.73 * t);
    k.offsetX = 0.115 * S * B * cosM + 0.02 * S * driftX;
    k.offsetY = 0.115 * S * B * sinM + 0.02 * S * driftY;
    k.scale = (S >= 20 ? 0.485 : 0.435) + 0.025 * breathe + 0.045 * B;
    if (hull) {
        k.rotation = 0.055 * sway + 0.015 * B * h.snTurned;
    } else {
        const double d = (s & 1) != 0 ? 1 : -1;
        k.rotation = 0.08 * sway + T.spin * d * t + A;
    }
    k.shape = enemyZiziduKernelShape(int(e.Def->Shape));
    k.alpha = enemyZiziduKernelAlpha(preset, B);
    k.pulse = B;
    k.visible = true;
    return k;
}

}  // namespace

ziziduKernel enemyZiziduKernelMotion(const Enemy* e, uint64_t s, int64_t preset, double t, ziziduHeadings* headings) {
    if (e == nullptr || e->Def == nullptr || !supportsKernel(*e)) return {};
    if (headings != nullptr) return enemyZiziduKernelMotion(*e, headings->identify(e), preset, t);
    ziziduHeadings::heading fresh;
    return kernelMotion(*e, s, ziziduTerms(s), preset, t, [&](double K, double A, bool hull) -> const auto& {
        const double M = ziziduHeading(s, K);
        const auto [cs, sn] = shapes::DrawingCosSin(M);
        fresh = {cs, sn, hull ? shapes::DrawingSin(M + A) : 0};
        return fresh;
    });
}

ziziduKernel enemyZiziduKernelMotion(const Enemy& e, ziziduHeadings::slot& kept, int64_t preset, double t) {
    if (!supportsKernel(e)) return {};
    return kernelMotion(e, kept.identitySeed, kept.t, preset, t, [&](double K, double A, bool hull) -> const auto& {
        return ziziduHeadings::of(kept, K, A, hull);
    });
}

double enemyMotionRotation(const World& w, const Enemy* e, double alpha) {
    if (e == nullptr || e->Def == nullptr) return 0;
    return enemyTurnOf(w, *e, alpha);
}

}  // namespace hw::gameplay::render
