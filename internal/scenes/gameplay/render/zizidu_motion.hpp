#pragma once

// A ground enemy's kernel motion from its seed's terms, inline: the enemy
// pass sways thousands of kernels a frame, and a call for each would return
// the kernel through memory.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "internal/data/enemies.hpp"
#include "internal/draw/trig.hpp"
#include "internal/scenes/gameplay/render/layers.hpp"
#include "internal/scenes/gameplay/render/resources.hpp"
#include "internal/scenes/gameplay/world/enemy_side.hpp"
#include "internal/scenes/gameplay/world/entities.hpp"
#include "internal/shapetype/shapetype.hpp"

namespace hw::gameplay::render {

namespace zizidudetail {

inline double clamp01(double x) { return std::clamp(x, 0.0, 1.0); }
inline double smoothstepF(double x) { return (3 - 2 * x) * x * x; }

inline bool enemyHasDirectionalHull(enemyKind k) {
    return k == enemyKind::fast || k == enemyKind::leech || k == enemyKind::shade;
}

inline bool supportsKernel(const Enemy& e) {
    const auto& d = *e.Def;
    return !d.IsBoss && e.Kind != enemyKind::boss && !d.IsFlying && !e.IsPortal && d.Size >= 12;
}

inline int kernelShapeOf(int body) {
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

// The motion from the seed's terms; heading(K, A, hull) gives the cycle
// K's heading, with the sway's sine for a hull.
template <class Heading>
[[gnu::always_inline]] inline ziziduKernel kernelMotion(const Enemy& e, uint64_t s, const ziziduHeadings::terms& T,
                                                        int64_t preset, double t, Heading&& heading) {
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
    k.shape = kernelShapeOf(int(e.Def->Shape));
    k.alpha = enemyZiziduKernelAlpha(preset, B);
    k.pulse = B;
    k.visible = true;
    return k;
}

}  // namespace zizidudetail

// enemyZiziduKernelMotion(e, kept, preset, t), inline.
[[gnu::always_inline]] inline ziziduKernel ziziduKernelOf(const Enemy& e, ziziduHeadings::slot& kept, int64_t preset,
                                                          double t) {
    if (!zizidudetail::supportsKernel(e)) return {};
    return zizidudetail::kernelMotion(e, kept.identitySeed, kept.t, preset, t,
                                      [&](double K, double A, bool hull) -> const auto& {
                                          return ziziduHeadings::of(kept, K, A, hull);
                                      });
}

// The same from a slot as it stands, filling nothing: `missed` is set (and
// the kernel void) where the slot lacks the heading the motion needs.
inline ziziduKernel ziziduKernelIfKept(const Enemy& e, const ziziduHeadings::slot& kept, int64_t preset, double t,
                                       bool& missed) {
    if (!zizidudetail::supportsKernel(e)) return {};
    static constexpr ziziduHeadings::heading none{1, 0, 0};
    return zizidudetail::kernelMotion(e, kept.identitySeed, kept.t, preset, t,
                                      [&](double K, double, bool hull) -> const ziziduHeadings::heading& {
                                          const auto* h = ziziduHeadings::keptHeading(kept, K, hull);
                                          if (h == nullptr) [[unlikely]] {
                                              missed = true;
                                              return none;
                                          }
                                          return *h;
                                      });
}

}  // namespace hw::gameplay::render
