#include <cmath>

#include "internal/scenes/gameplay/render/layers.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay::render {

namespace {
// The simulation's rings and arcs carry no colour yet: they show in white.
constexpr RGBA effectWhite{255, 255, 255, 255};
}  // namespace

void drawSplashRings(frameCtx& f) {
    auto& b = *f.r.res.outlineBatch;
    b.Reset();
    for (const auto& r : f.w.splashRings) {
        if (r.Timer <= 0 || !gameplayCircleVisible(f.area, r.Pos.X, r.Pos.Y, 24 + r.Radius)) continue;
        const double p = 1 - 4 * r.Timer;
        addRing(f, b, withAlpha(effectWhite, byteOf(0.6 * effectWhite.A * (1 - p))), r.Pos.X, r.Pos.Y,
                r.Radius * (0.3 + 0.7 * p), 1.5);
    }
    b.Draw(f.dst);
    b.Reset();
}

void drawChainArcs(frameCtx& f) {
    for (const auto& a : f.w.chainArcs) {
        if (!gameplaySegmentVisible(f.area, a.From.X, a.From.Y, a.To.X, a.To.Y, 24)) continue;
        shapes::DrawLine(f.dst, withAlpha(effectWhite, byteOf(a.Timer / 0.2 * 255)), a.From.X, a.From.Y, a.To.X, a.To.Y,
                         2);
    }
}

}  // namespace hw::gameplay::render
