/*
 * Draws the escalation mode's panel and picker, and the crescendo mode's finale wash and question,
 * from the scene's mode states. Each entry point first checks its state and a null image and
 * returns when there is nothing to show. The picker and the question pass the raw pointer through
 * pointerFor, then hand the result to pointerState, which turns it into the idle, hover or pressed
 * look of a card or button. Card and button boxes come from the scene's layout calls, and text is
 * placed from the rectangle DrawSurface returns. The picker also claims the pointer under the same
 * owner address that pointerFor asks about.
 */
#include "internal/scenes/gameplay/hud/mode_overlays.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "internal/data/escalation.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/scenes/gameplay/hud/ink.hpp"
#include "internal/scenes/gameplay/handles/scene_view.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/pointer/claims.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/vave.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::gameplay::hud {

namespace {

using ui::RGBA;

// purgeKey is purgeAccent at half strength, 255, 150, 50 becoming 127, 75, 25, but still opaque,
// so the key hint is dimmer without letting the card through.
constexpr RGBA cardFill{10, 15, 25, 238}, purgeAccent{255, 150, 50, 255}, purgeKey{127, 75, 25, 255};
constexpr std::string_view question = "Trust ARIA to use reprise one final time?";
constexpr std::string_view yesLabel = "Yes (Y)", noLabel = "I can't (N)";

// Colour channels and alphas from floating-point expressions keep their
// truncated low 8 bits.
uint8_t channel(double v) { return uint8_t(int64_t(std::trunc(v)) & 0xff); }
RGBA colourOf(const data::Color& c) { return {c.R, c.G, c.B, c.A}; }

// Text into a caller's buffer: the overlays draw every frame without allocating.
template <size_t N, class... A>
std::string_view format(char (&buf)[N], const char* f, A... a) {
    // snprintf returns the length the whole text would have had, not what fitted. The clamp turns
    // that into the stored length: 60 characters into a buffer of 48 give a view of 47, and a
    // negative error result gives an empty view.
    const int n = std::snprintf(buf, N, f, a...);
    return {buf, size_t(std::clamp(n, 0, int(N) - 1))};
}

// Edges count as inside. Suppressed hover fails the test wherever the pointer is, and the default
// pointer at -1e9 misses every box on the screen.
bool inside(const modeOverlayPointer& p, double x, double y, double w, double h) {
    return !ui::HoverInteractionsSuppressed() && p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h;
}

// A held button shows as pressed as soon as the pointer is over the box, wherever the press began.
uint8_t pointerState(const modeOverlayPointer& p, double x, double y, double w, double h) {
    if (!inside(p, x, y, w, h)) return ui::StateIdle;
    return p.leftHeld ? ui::StatePressed : ui::StateHover;
}

// UI text centred on cx, its top at y, on whole pixels.
void centredText(drovik::Image* dst, std::string_view text, RGBA c, double cx, double y, double size) {
    // The width is measured at the same size the text is drawn at; a different size here would
    // shift the text off centre.
    const double w = ui::MeasureText(text, size).first;
    ui::DrawUITextSized(dst, text, int(std::trunc(cx - w / 2)), int(std::trunc(y)), size, c);
}

void centredHeading(drovik::Image* dst, std::string_view text, RGBA c, double cx, double y, double size,
                    double stroke) {
    const double w = ui::MeasureVaveText(text, size);
    ui::DrawVaveText(dst, text, c, std::trunc(cx - w / 2), std::trunc(y), size, stroke);
}

ui::SurfaceRect cardSurface(drovik::Image* dst, double x, double y, double w, double h, RGBA accent, uint8_t state) {
    return ui::DrawSurface(dst, x, y, w, h,
                           {.Accent = accent, .Fill = cardFill, .Elevation = ui::SurfaceRaised, .State = state, .Depth = 5});
}

// The lines hang in a chain, each placed from the one above plus that line's growth, so larger
// text pushes down everything below it. With no growth the name, description, weight and key hint
// stand 14, 35, 71 and 87 below the surface's top.
void drawModifierCard(drovik::Image* dst, const data::EscalationModifier& c, int k, double x, double y,
                      const escalationCardLayoutResult& l, const modeOverlayPointer& p) {
    const RGBA accent = colourOf(c.Color);
    const ui::SurfaceRect r = cardSurface(dst, x, y, l.cardW, l.cardH, accent, pointerState(p, x, y, l.cardW, l.cardH));
    const double cx = x + l.cardW / 2;
    const double nameY = r.Y + 14;
    centredHeading(dst, c.Name, accent, cx, nameY, 13, 1.2);
    const double descY = nameY + 21 + l.nameGrow;
    // 28 is the 14 margin on the left and the same on the right.
    ui::DrawUITextWrapped(dst, c.Description, white, std::trunc(r.X + 14), std::trunc(descY), l.cardW - 28, 12);
    char buf[48];
    const double weightY = descY + 36 + l.descGrow;
    // A weight of zero counts as positive here: it is red and reads +0.
    const RGBA weightColour = c.Weight >= 0 ? RGBA{255, 60, 60, 255} : RGBA{60, 255, 120, 255};
    centredText(dst, format(buf, "WEIGHT: %+lld", static_cast<long long>(c.Weight)), weightColour, cx, weightY, 10);
    centredText(dst, format(buf, "[%d]", k + 1), {0, 255, 255, 150}, cx, weightY + 16 + l.smallGrow, 10);
}

// The first three lines are placed from the top, the key hint from the bottom edge. The hint
// therefore moves up by smallGrow while the lines above move down, and the card's height has to
// leave room for both.
void drawPurgeCard(drovik::Image* dst, const data::EscalationModifier& last, double x, double y,
                   const escalationCardLayoutResult& l, const modeOverlayPointer& p) {
    const ui::SurfaceRect r = cardSurface(dst, x, y, l.cardW, l.cardH, purgeAccent, pointerState(p, x, y, l.cardW, l.cardH));
    const double cx = x + l.cardW / 2;
    centredHeading(dst, "PURGE", purgeAccent, cx, r.Y + 14, 13, 1.2);
    centredText(dst, "Remove:", white, cx, r.Y + 37 + l.nameGrow, 10);
    centredText(dst, last.Name, colourOf(last.Color), cx, r.Y + 53 + l.nameGrow + l.smallGrow, 12);
    centredText(dst, "[4]", purgeKey, cx, r.Y + l.cardH - 24 - l.smallGrow, 10);
}

}  // namespace

modeOverlayPointer pointerFor(const sceneView& s, const void* owner, const modeOverlayPointer& p) {
    // The claims decide where a frame keeps them: the scene's hover is
    // suppressed under the picker, which itself still answers the pointer.
    const ui::PointerClaims* claims = s.pointerClaims();
    const bool reaches = claims != nullptr ? claims->Reaches(owner, p.x, p.y) : !ui::HoverInteractionsSuppressed();
    return reaches ? p : modeOverlayPointer{};
}

// The panel stays away only when there are no cards and the multiplier is exactly zero. Its height
// follows the number of cards: two give 66, with their lines at 28 and 44 below the top of the
// game area.
void drawEscalationHUD(drovik::Image* dst, const sceneView& s, const hudMetrics& m) {
    const escalationState& e = s.modeStates().escalation;
    if (dst == nullptr || (e.active.empty() && e.multiplier == 0)) return;
    const double x = m.gameAreaX, y = m.gameAreaY, w = m.gameAreaW;
    ui::DrawSurface(dst, x + w - 175, y + 5, 175, double(e.active.size()) * 18 + 30,
                    {.Accent = {255, 190, 60, 140}, .Fill = {10, 15, 25, 210}, .Elevation = ui::SurfaceRecessed, .Depth = 3});
    char buf[160];
    ui::DrawUITextSized(dst, format(buf, "MULT: %lld", static_cast<long long>(std::trunc(e.multiplier))),
                        int(x + w - 170), int(y + 10), 15, amber);
    for (size_t i = 0; i < e.active.size(); ++i) {
        const data::EscalationModifier* c = e.active[i];
        // A null entry is skipped, but its row stays blank because the position comes from the
        // index.
        if (c == nullptr) continue;
        // The name is printed with an explicit length, so it needs no terminating zero.
        const std::string_view line = format(buf, "%.*s (%+lld)", int(c->Name.size()), c->Name.data(),
                                             static_cast<long long>(c->Weight));
        ui::DrawUITextSized(dst, line, int(x + w - 170), int(y + 28 + 16 * double(i)), 14, colourOf(c->Color));
    }
}

void drawEscalationPicker(drovik::Image* dst, const sceneView& s, const modeOverlayPointer& pointer) {
    const escalationState& e = s.modeStates().escalation;
    if (dst == nullptr || !e.picking) return;
    // The address of the escalation state is the owner key. The modal claim below has to use the
    // same one, or the picker's own claim would keep the pointer from its cards.
    const modeOverlayPointer p = pointerFor(s, &e, pointer);
    // Its keys 1 to 4 are the build hotkeys too: while it is open, every press is the picker's.
    ui::TakePointerModal(s.pointerClaims(), &e);
    ui::FlushReadableLayer(dst);  // the cards cover the text queued under them
    const escalationCardLayoutResult l = s.escalationCardLayout();
    ui::DrawUITextCenteredSized(dst, "CHOOSE MODIFIER", int(l.screenW / 2), int(l.startY - 20), amber, 15);
    for (int k = 0; k < 3; ++k) {
        // An empty choice leaves its place free instead of moving the others, so each card stays
        // above its key number. The purge card likewise keeps the fourth place, key 4.
        if (const data::EscalationModifier* c = e.choices[size_t(k)]; c != nullptr)
            drawModifierCard(dst, *c, k, l.startX + double(k) * (l.cardW + l.gap), l.startY, l, p);
    }
    if (e.showPurge && !e.active.empty() && e.active.back() != nullptr)
        drawPurgeCard(dst, *e.active.back(), l.startX + 3 * (l.cardW + l.gap), l.startY, l, p);
}

void drawCrescendoBreakFlare(drovik::Image* dst, const sceneView& s, const hudMetrics& m) {
    if (dst == nullptr || !s.modeStates().crescendo.finale) return;
    // The sine is shifted into 0 to 1, so the wash's alpha swings between 0 and 20 for gold and 0
    // and 15 for blue, and stays within what channel can hold.
    const double wave = 0.5 + 0.5 * std::sin(2 * s.world().time);
    const RGBA c = s.modeStates().crescendo.choice == 1 ? RGBA{255, 215, 0, channel(20 * wave)}
                                                        : RGBA{80, 120, 200, channel(15 * wave)};
    shapes::DrawRect(dst, c, 0, 0, m.screenW, m.screenH);
}

void drawCrescendoChoiceUI(drovik::Image* dst, const sceneView& s, const hudMetrics& m, const modeOverlayPointer& pointer) {
    if (dst == nullptr || !s.modeStates().crescendo.choiceUI) return;
    const modeOverlayPointer p = pointerFor(s, &s.modeStates().crescendo, pointer);
    const double time = s.world().time;
    ui::FlushReadableLayer(dst);  // the dimming covers the queued text too
    shapes::DrawRect(dst, {0, 0, 0, 180}, 0, 0, m.screenW, m.screenH);
    const double cx = m.gameAreaX + m.gameAreaW / 2, cy = m.gameAreaY + m.gameAreaH / 2;
    const double pulse = 0.4 + 0.6 * ui::GlowPulse(time, 3);
    {
        // The braces limit this object's lifetime to the question, so it is gone before the
        // buttons are drawn.
        const ui::PulsingText pulsing(255 * (0.4 + 0.6 * ui::GlowPulseLow()), 255);
        ui::DrawVaveTextGlow(dst, question, {0, 255, 255, channel(255 * pulse)},
                             cx - ui::MeasureVaveText(question, 28) / 2, cy - 60, 28, 3, {0, 255, 255, channel(150 * pulse)});
    }
    const auto rects = s.crescendoButtonRects();
    // The second button's pulse runs 0.375 ahead in time, so the two do not brighten together. For
    // pulses from 0 to 1 each channel below peaks at 255 or less, for example 55 + 200, and does
    // not wrap.
    const double q = ui::GlowPulse(time, 4), r = ui::GlowPulse(time + 0.375, 4);
    drawCrescendoButton(dst, yesLabel, {channel(180 * q + 40), channel(55 * q + 200), channel(100 * q + 40), 255}, rects[0], p,
                        time);
    drawCrescendoButton(dst, noLabel, {channel(55 * r + 200), channel(60 * r + 40), channel(60 * r + 40), 255}, rects[1], p,
                        time);
}

void drawCrescendoButton(drovik::Image* dst, std::string_view label, RGBA c, const std::array<double, 4>& r,
                         const modeOverlayPointer& p, double time) {
    if (dst == nullptr) return;
    const uint8_t state = pointerState(p, r[0], r[1], r[2], r[3]);
    const ui::SurfaceRect in = ui::DrawSurface(
        dst, r[0], r[1], r[2], r[3], {.Accent = c, .Fill = {}, .Elevation = ui::SurfaceRaised, .State = state, .Depth = 4, .Time = time});
    if (state != ui::StateIdle) {
        // Brightening saturates: 40 becomes 90, 205 becomes 255, and from 206 up the sum would
        // overflow a byte, so it is set to 255.
        auto lift = [](uint8_t v) { return v < 206 ? uint8_t(v + 50) : uint8_t(255); };
        c = {lift(c.R), lift(c.G), lift(c.B), c.A};
    }
    const double x = in.X + in.W / 2 - ui::MeasureVaveText(label, 22) / 2;
    // Half the line's height, taken as 1.35 times the scaled text size, is subtracted from the
    // middle: 14.85 at 100 % and 22.275 at 150 %.
    const double y = in.Y + in.H / 2 - 22 * double(ui::UIScalePercent()) / 100 * 1.35 / 2;
    ui::DrawVaveTextGlow(dst, label, c, x, y, 22, 2, {c.R, c.G, c.B, 100});
}

// Measures with the same toolkit calls that draw the text, so a layout sized through this object
// matches what appears on screen.
double toolkitTextMeasurer::MeasureText(std::string_view text, double size, bool heading) {
    return heading ? ui::MeasureVaveText(text, size) : ui::MeasureText(text, size).first;
}

}  // namespace hw::gameplay::hud
