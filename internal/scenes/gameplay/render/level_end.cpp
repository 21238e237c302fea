/*
 * Covers the screen as the end-of-play timer runs down, by a shader or, for photosensitive
 * players, by flat fills. drawLocalResultTransitionEffects picks the path and treats kind 0 as
 * victory. The colours and progress are computed from the timer alone; the one state kept between
 * frames is the levelEnd shader, made on first use.
 */
#include <algorithm>

#include "internal/core/log.hpp"
#include "internal/game/layout.hpp"
#include "internal/render/shapes/encounter_frame_effects.hpp"
#include "internal/scenes/gameplay/render/layers.hpp"
#include "internal/ui/crisp.hpp"

// The full-screen transition between the end of play and the end screen,
// while the victory or defeat delay counts down from 4 s.

namespace hw::gameplay::render {

namespace {

void fillScreen(drovik::Image* dst, RGBA c) {
    const auto& l = game::Layout();
    shapes::DrawRect(dst, c, 0, 0, double(l.ScreenWidth), double(l.ScreenHeight));
}

}  // namespace

// Runs from 0 at 4 s to 1 at 2 s, the point where drawLevelEndEffects turns to plain black; a
// timer of 3 gives 0.5.
double levelEndProgress(double timer) { return std::clamp((4 - timer) * 0.5, 0.0, 1.0); }

// Returns the colour and sets alpha, to be laid over an opaque dark fill. Above 3 s the tint fades
// in, then the colour blends from dark to tint until 1.5 s, then the tint holds.
RGBA levelEndAccessibleColor(bool victory, double timer, std::uint8_t& alpha) {
    const double x = std::clamp(timer, 0.0, 4.0);
    const RGBA dark = rgba(5, 5, 10, 255), tint = victory ? rgba(40, 120, 80, 255) : rgba(90, 30, 40, 255);
    alpha = 255;
    if (x > 3) {
        // Alpha stays below 80: a timer of 3.5 gives 80 * 0.5 = 40.
        alpha = byteOf(80 * (4 - x));
        return tint;
    }
    if (x > 1.5) {
        // f is 0 at 3 s and nears 1 at 1.5 s; at 2.25 s it is 0.5, halfway between dark and tint.
        const double f = std::clamp((3 - x) / 1.5, 0.0, 1.0);
        auto mix = [f](std::uint8_t a, std::uint8_t b) { return byteOf(a + (double(b) - double(a)) * f); };
        return rgba(mix(dark.R, tint.R), mix(dark.G, tint.G), mix(dark.B, tint.B), 255);
    }
    return tint;
}

void battlefieldRenderer::drawLevelEndEffects(drovik::Image* dst, bool victory, double timer, double time) {
    if (dst == nullptr) return;
    // Black needs no shader, so the last 2 s look the same even if its creation failed.
    if (timer <= 2) {
        fillScreen(dst, rgba(0, 0, 0, 255));
        return;
    }
    // A failed creation leaves levelEnd empty: the draw below is skipped and the next call tries
    // again.
    if (!levelEnd) {
        if (auto s = shapes::NewLevelEndShader(); s) {
            levelEnd = std::move(*s);
        } else {
            hw::log::Printf("Warning: could not init level end shader: %v", s.error());
        }
    }
    if (levelEnd) levelEnd->Draw(dst, levelEndProgress(timer), victory, time);
}

void battlefieldRenderer::drawLevelEndEffectsAccessible(drovik::Image* dst, bool victory, double timer) {
    if (dst == nullptr) return;
    // No motion and no flashing: flat fills only.
    fillScreen(dst, rgba(5, 5, 10, 255));
    std::uint8_t a = 255;
    const RGBA c = levelEndAccessibleColor(victory, timer, a);
    fillScreen(dst, withAlpha(c, a));
}

void battlefieldRenderer::drawLocalResultTransitionEffects(drovik::Image* dst, int kind, double timer, double time) {
    // The transition covers the whole screen: the HUD's queued text lies under it too.
    ui::FlushReadableLayer(dst);
    if (settings.photosensitive)
        drawLevelEndEffectsAccessible(dst, kind == 0, timer);
    else
        drawLevelEndEffects(dst, kind == 0, timer, time);
}

}  // namespace hw::gameplay::render
