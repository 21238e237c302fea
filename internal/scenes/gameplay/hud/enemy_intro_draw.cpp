/*
 * Draws the introduction card for a new enemy over the dimmed field. The intro state's timer,
 * dismissal and exit fade give one visibility factor, which scales the dimming, outlines, line and
 * text and also slides the card. While the target is still the same living enemy, the field keeps
 * a clear window with a ring and a line to the card; otherwise the whole screen dims and the
 * definition is looked up by id. The footer of the card first counts down the reading time, then
 * shows how to continue. The pointer claim comes before the drawing, and text already queued is
 * flushed so that the card covers it.
 */
#include "internal/scenes/gameplay/hud/enemy_intro_draw.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "internal/data/enemies.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/scenes/gameplay/enemies/enemy.hpp"
#include "internal/scenes/gameplay/world/enemy_side.hpp"
#include "internal/scenes/gameplay/handles/scene_view.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/pointer/claims.hpp"
#include "internal/ui/spotlight.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::gameplay::hud {

namespace {

using ui::RGBA;

constexpr double readingSeconds = 2;

// The clamp comes before the cast because converting an out-of-range double to uint8_t is
// undefined; fractions are cut, so 110.9 gives 110.
RGBA tinted(const data::Color& c, double alpha) { return {c.R, c.G, c.B, uint8_t(std::clamp(std::trunc(alpha), 0.0, 255.0))}; }
RGBA whiteAt(double alpha) { return {255, 255, 255, uint8_t(std::clamp(std::trunc(alpha), 0.0, 255.0))}; }

// Fades in over the first 0.25 s (timer 0.1 gives 0.4) and out as exitFade goes from 0 to 0.25.
// Dismissal takes precedence over the timer, and the clamp holds the result at 0 for longer fades.
double visibility(const enemyIntroState& in) {
    const double e = in.dismissed ? 1 - 4 * in.exitFade : in.timer < 0.25 ? 4 * in.timer : 1;
    return std::clamp(e, 0.0, 1.0);
}

// The dimming leaves a square of 2R clear around a live target.
void dimAround(drovik::Image* dst, RGBA c, double W, double H, double x, double y, double R) {
    // For a target at (600, 300) with R 80 on a 1280 by 720 screen, the top band ends at 220, the
    // bottom one starts at 380, and the side bands fill the 160 between them up to x 520 and from
    // x 680. The colour is translucent, so overlapping bands would show darker.
    const double top = std::max(0.0, y - R);
    if (y > 0) shapes::DrawRect(dst, c, 0, 0, W, top);
    if (H > y + R) shapes::DrawRect(dst, c, 0, y + R, W, H - (y + R));
    if (x > 0) shapes::DrawRect(dst, c, 0, top, std::max(0.0, x - R), 2 * R);
    if (W > x + R) shapes::DrawRect(dst, c, x + R, top, W - (x + R), 2 * R);
}

// The card stays idle until the reading time is over and again once dismissed, so it does not look
// pressable then. An active pad cursor outranks the pointer position; the card's edges count as
// inside.
uint8_t cardState(const enemyIntroState& in, const ui::SurfaceRect& card, const modeOverlayPointer& p, bool padCursor) {
    if (in.dismissed || in.timer < readingSeconds) return ui::StateIdle;
    if (padCursor) return ui::StateFocused;
    const bool over = p.x >= card.X && p.x <= card.X + card.W && p.y >= card.Y && p.y <= card.Y + card.H;
    if (!over) return ui::StateSelected;
    return p.leftHeld ? ui::StatePressed : ui::StateHover;
}

}  // namespace

void enemyIntroDrawer::draw(drovik::Image* dst, const sceneView& s, const hudMetrics& m, const modeOverlayPointer& p,
                            bool padCursor) {
    const enemyIntroState& in = s.world().enemySide.intro;
    if (dst == nullptr || !in.active) return;
    // The level's end screen stands in for the card: the card waits under it, unseen and not taking its presses.
    if (s.State() == StateVictory || s.State() == StateDefeat) return;
    const double e = visibility(in);
    if (e <= 0) return;
    ui::TakePointerModal(s.pointerClaims(), &in);  // until it has faded, every press is the card's
    ui::FlushReadableLayer(dst);  // the card lies above the queued text
    const Enemy* target = in.target;
    // The pointer alone does not prove that this is the enemy introduced: the generation must also
    // match, or a different enemy in the same storage would get the ring. If any test fails, the
    // card goes on from the stored id.
    const bool live = target != nullptr && target->Def != nullptr && !target->Dead && target->Generation == in.targetGen;
    const data::EnemyDef* def = live ? target->Def : data::GetEnemy(in.enemyID);
    if (def == nullptr) return;
    const double W = m.screenW, H = m.screenH, time = s.world().time;

    const RGBA dim{4, 6, 14, uint8_t(std::trunc(170 * e))};
    // The clear window and the ring share this radius. Size 20 would give 70 and is raised to 80;
    // size 30 gives 105.
    const double R = std::max(80.0, 3.5 * def->Size);
    double ex = 0, ey = 0;
    if (live) {
        ex = target->Pos.X, ey = target->Pos.Y;
        dimAround(dst, dim, W, H, ex, ey, R);
        shapes::DrawCircleOutline(dst, tinted(def->Color, (140 + 80 * ui::GlowPulse(time, 4)) * e), ex, ey, R, 2);
        shapes::DrawCircleOutline(dst, tinted(def->Color, 60 * e), ex, ey, R - 6, 1);
    } else {
        shapes::DrawRect(dst, dim, 0, 0, W, H);
    }

    // Narrow screens keep 24 free on each side: W 600 gives a card 552 wide starting at x 24.
    const double w = std::min(640.0, W - 48);
    const std::string_view body = enemyIntroCounterText(*def);
    // Measured with the same width and size as the wrapped draw below, so the card height fits the
    // lines really drawn.
    const double t = ui::getWrappedTextLayout(body, w - 36, 18).totalHeight;
    // The bottom of the name line: its top at 10 + 15 + 4 = 29, plus a size 22 line at 1.2 spacing
    // and the UI scale. At 100 % that is 55.4, and the body starts 8 below.
    const double b = 29 + 22 * (double(ui::UIScalePercent()) / 100) * 1.2;
    // Body, header and the bottom line's 27 with a gap of 10: a body 40 high at 100 % gives 140.4.
    // The height is at least 110 unless the screen cap of H - 80 is smaller.
    const double h = std::min(std::max(110.0, t + (8 + b) + 10 + 27), H - 80);
    // The card rises into place as it fades in: at half visibility it sits 8 below its resting
    // spot, which ends 36 above the screen bottom.
    const double x0 = (W - w) / 2, y0 = H - h - 36 + 16 * (1 - e);
    const ui::SurfaceRect card{x0, y0, w, h};
    const ui::SurfaceRect r = ui::DrawSurface(dst, x0, y0, w, h,
                                              {.Accent = tinted(def->Color, 220 * e),
                                               .Fill = {8, 14, 28, uint8_t(std::trunc(230 * e))},
                                               .Elevation = ui::SurfaceFloating,
                                               .State = cardState(in, card, pointerFor(s, &in, p), padCursor),
                                               .Depth = 5,
                                               .Time = time});

    if (live) {
        const double cx = r.X + r.W / 2, cy = r.Y + r.H / 2;
        // The distance must exceed 1 because the direction is divided by it below; a target at the
        // card's centre gets no line.
        const double dx = cx - ex, dy = cy - ey, d = std::hypot(dx, dy);
        if (d > 1) {
            // An enemy under the card still gets its line from the card's edge.
            const auto [ax, ay] = ui::ClosestPointOnRect(ex, ey, r.X, r.Y, r.W, r.H);
            // The unit vector towards the card's centre times R puts this end on the ring instead
            // of on the enemy.
            const double bx = ex + R * dx / d, by = ey + R * dy / d;
            shapes::DrawLine(dst, tinted(def->Color, 60 * e), ax, ay, bx, by, 3);
            shapes::DrawLine(dst, tinted(def->Color, 180 * e), ax, ay, bx, by, 1.25);
            shapes::DrawCircleFilled(dst, tinted(def->Color, 180 * e), ax, ay, 2.5);
            shapes::DrawCircleFilled(dst, tinted(def->Color, 180 * e), bx, by, 2.5);
        }
    }

    const double tx = std::trunc(r.X + 18);
    ui::drawUITextTwinned(dst, "NEW THREAT", tinted(def->Color, 220 * e), tx, std::trunc(r.Y + 10), 15);
    ui::drawUITextTwinned(dst, def->Name, whiteAt(255 * e), tx, std::trunc(r.Y + 10 + 15 + 4), 22);
    ui::DrawUITextWrapped(dst, body, whiteAt(220 * e), tx, r.Y + b + 8, w - 36, 18);

    const double right = r.X + r.W, bottom = r.Y + r.H;
    // During the reading time the countdown takes the place of the continue prompt, hence the
    // return at the end of this block.
    if (!in.dismissed && in.timer < readingSeconds) {
        constexpr std::string_view reading = "READ THIS";
        const double tw = ui::MeasureText(reading, 15).first;
        ui::drawUITextTwinned(dst, reading, tinted(def->Color, 180 * e), std::trunc(right - tw - 12),
                              std::trunc(bottom - 27), 15);
        const double bw = std::max(60.0, tw);
        const ui::SurfaceRect bar = ui::DrawSurface(
            dst, right - bw - 12, bottom - 10, bw, 4,
            {.Accent = tinted(def->Color, 150 * e), .Fill = {}, .Elevation = ui::SurfaceRecessed, .Depth = 3});
        // The bar empties as time passes: at timer 0.5, 1.5 of 2 seconds remain and it is 0.75
        // full. Slivers up to 0.25 are not drawn.
        const double fw = std::max(0.0, bar.W - 1) * std::clamp((readingSeconds - in.timer) / readingSeconds, 0.0, 1.0);
        const double fh = std::max(0.0, bar.H - 1);
        if (fw > 0.25 && fh > 0.25) shapes::DrawRect(dst, tinted(def->Color, 220 * e), bar.X + 0.5, bar.Y + 0.5, fw, fh);
        return;
    }
    std::string_view text = "click / space to continue";
    if (m.phone()) {
        text = "tap to continue";
    } else if (padCursor) {
        const std::string_view label = s.gpButtonLabel("confirm", "", padLabel);
        // The label comes bracketed; without one the pad has no name for the button.
        prompt.assign(label.empty() ? "[CONFIRM]" : label).append(" to continue");
        // The text is a view into the member string, so prompt must stay unchanged until the draw
        // at the end.
        text = prompt;
    }
    const double pw = ui::MeasureText(text, 15).first;
    const RGBA gold{255, 190, 60, uint8_t(std::trunc((0.2 + 0.8 * ui::GlowPulse(time, 5)) * 220 * e))};
    // Must stay in scope while the prompt is drawn; it gives the low and high ends of the alpha
    // that the gold colour pulses through.
    const ui::PulsingText pulsing((0.2 + 0.8 * ui::GlowPulseLow()) * 220 * e, 220 * e);
    ui::drawUITextTwinned(dst, text, gold, std::trunc(right - pw - 12), std::trunc(bottom - 21), 15);
}

}  // namespace hw::gameplay::hud
