#include "internal/scenes/gameplay/ariadraw/deck_draw.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <numbers>
#include <string_view>

#include "internal/draw/primitives.hpp"
#include "internal/render/aria/aria.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/prompts/prompts.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::gameplay::ariadraw {

namespace {

using shapes::RGBA;

constexpr RGBA deckDrawCyan{0, 255, 255, 255};
constexpr RGBA purple{180, 80, 255, 255};
constexpr RGBA amber{255, 190, 60, 255};
constexpr RGBA deckDrawWhite{255, 255, 255, 255};
constexpr RGBA cardFace{10, 15, 25, 225};

RGBA withAlpha(RGBA c, int a) { return {c.R, c.G, c.B, uint8_t(std::clamp(a, 0, 255))}; }
RGBA dark(RGBA c, int a) { return {uint8_t(c.R >> 3), uint8_t(c.G >> 3), uint8_t(c.B >> 3), uint8_t(std::clamp(a, 0, 255))}; }
double roundHalfAway(double v) { return v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5); }

// A decimal into a small buffer the caller keeps for the frame.
std::string_view decimal(std::array<char, 24>& buf, int64_t v) {
    auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), v);
    return ec == std::errc{} ? std::string_view(buf.data(), size_t(end - buf.data())) : std::string_view();
}

void drawIcon(drovik::Image* dst, drovik::Image* icon, double x, double y, double slot, bool ready) {
    if (icon == nullptr) return;
    auto [w, h] = icon->Size();
    double side = std::max(w, h);
    if (side <= 0) side = 1;
    const double k = (slot - 10) / side;
    drovik::DrawImageOptions op;
    op.GeoM.Scale(k, k);
    op.GeoM.Translate(x + (slot - w * k) / 2, y + (slot - h * k) / 2);
    const double ls = shapes::LayoutScale();
    op.GeoM.Scale(ls, ls);
    if (!ready) op.ColorScale.Set(0.4f, 0.4f, 0.4f, 0.4f);
    op.Filter = drovik::FilterLinear;
    ui::DrawReadableImage(dst, icon, &op);
}

// Above 100 % a factor grows from 1 with the UI scale; at 100 % and below it is 1.
double aboveFullScale() { return std::max(1.0, ui::UIScalePercent() / 100.0); }

// The cap's own shape in black, under it: a faint cap over an icon reads on
// a dark ground as it does on the card's face at 100 %.
void drawBadgeGround(drovik::Image* dst, prompts::Action act, const deckInputs& in, double x, double y, double side,
                     float alpha) {
    drovik::Image* cap =
        prompts::iconByName(prompts::iconNameFor(act, in.source, input::ControllerFamily(in.family)));
    if (cap == nullptr) return;
    auto [w, h] = cap->Size();
    if (w <= 0 || h <= 0) return;
    drovik::DrawImageOptions op;
    op.GeoM.Scale(side / w, side / h);
    op.GeoM.Translate(x, y);
    const double ls = shapes::LayoutScale();
    op.GeoM.Scale(ls, ls);
    op.ColorScale.Set(0, 0, 0, alpha);
    op.Filter = drovik::FilterLinear;
    ui::DrawReadableImage(dst, cap, &op);
}

// The key's cap is drawn at a fixed side: above 100 % it grows by the scale
// from there, or from the side whose letters stand as tall as the capitals
// of a text at the window's readable floor where that is larger, so its
// letter grows as the deck's texts do from what they read at 100 %.
double badgeSide(double size, prompts::Action act, const deckInputs& in) {
    const double side = size + 4;
    if (ui::UIScalePercent() <= 100) return side;
    const double letters =
        prompts::CapLetterHeight(prompts::iconNameFor(act, in.source, input::ControllerFamily(in.family)));
    const double readable = letters > 0 ? ui::UIFaceCap() * ui::ReadableTextSize() / letters : 0;
    return std::max(side, readable) * aboveFullScale();
}

// Grown, the cap reaches over the icon's ring, which would show through its
// faint face and cross its letter, so it stands on a dark ground. It reaches
// over a running arc too: there the ground goes down before the arc and a
// thinner one over it, so the arc reads whole under the cap and the letter
// over the arc.
constexpr float arcVeil = 0.6f;

void drawBadgeGroundUnderArc(drovik::Image* dst, prompts::Action act, const deckInputs& in, double x, double y,
                             double size) {
    if (ui::UIScalePercent() <= 100) return;
    const double side = badgeSide(size, act, in);
    drawBadgeGround(dst, act, in, x + 1, y + 1, side, 1);
    ui::FlushReadableRegion(dst, x + 1, y + 1, side, side);
}

// ground: how dark the cap's ground is above 100 %, 0 for none.
void drawBadge(drovik::Image* dst, prompts::Action act, const deckInputs& in, int alpha, double x, double y, double size,
               float ground) {
    const double side = badgeSide(size, act, in);
    if (ground > 0 && ui::UIScalePercent() > 100) drawBadgeGround(dst, act, in, x + 1, y + 1, side, ground);
    prompts::DrawPromptWithAlpha(dst, act, in.source, input::ControllerFamily(in.family), x + 1, y + 1, side,
                                 alpha / 255.0 * 0.75);
}

void drawSecondsChip(drovik::Image* dst, std::string_view t, RGBA c, double x, double y, double slot, double size,
                     double k, double time) {
    if (t.empty()) return;
    k = std::clamp(k, 0.0, 1.0);
    const double e = 1 - std::pow(1 - k, 3);
    const double sz = size * (1 + 0.18 * e);
    const double tw = ui::MeasureText(t, sz).first;
    const double w = std::max(28.0, 16 + tw + 6 * e), h = 10 + sz;
    const double cx = x + slot / 2, cy = y + slot / 2;
    ui::SurfaceStyle st;
    st.Accent = withAlpha(c, int(105 + 80 * e));
    st.Fill = dark(c, int(205 + 13 * e));
    st.Elevation = ui::SurfaceFloating;
    st.State = ui::StateSelected;
    st.AccentSide = ui::AccentBottom;
    st.Depth = 4;
    st.Time = time;
    ui::SurfaceRect r = ui::DrawSurface(dst, cx - w / 2, cy - h / 2, w, h, st);
    shapes::DrawRect(dst, dark(c, int(34 + 58 * e)), r.X + 2, r.Y + 2, std::max(0.0, r.W - 4), std::max(0.0, r.H - 4));
    const double u = r.X + r.W / 2 - tw / 2, v = r.Y + r.H / 2 - sz / 2;
    if (k > 0.01) {
        const bool calm = ui::ReducedMotion();
        const double d = calm ? 0 : roundHalfAway(std::sin(95 * time) * (2.5 * e + 1));
        const int a = int(60 + 95 * e);
        ui::DrawUITextSized(dst, t, int(u + d + 2), int(v), sz, withAlpha(deckDrawCyan, a));
        ui::DrawUITextSized(dst, t, int(u - d - 2), int(v), sz, withAlpha(purple, a));
        if (!calm) {
            const double span = std::max(1.0, r.H - 8);
            const double ly = r.Y + 4 + std::fmod(42 * time, span);
            shapes::DrawLine(dst, withAlpha(deckDrawCyan, int(55 + 80 * e)), r.X + 4, ly, r.X + r.W - 4, ly, 1);
        }
    }
    ui::DrawUITextSized(dst, t, int(u), int(v), sz, deckDrawWhite);
}

// The card's lower trim: its accent bar and the edge under it.
constexpr double trimClearance = 4;

void drawCornerChip(drovik::Image* dst, std::string_view t, RGBA c, double x, double y, double slot, double size) {
    // The chip holds its figure as measured: it grows with the text scale.
    // Above 100 % its taller figure keeps a margin inside it and the chip
    // stands above the card's lower trim instead of on it.
    auto [tw, th] = ui::MeasureText(t, size);
    const bool grown = ui::UIScalePercent() > 100;
    // The figure keeps 4 window pixels from the chip's sides (more reference
    // pixels in a small window), a pixel over for its whole placing.
    const double L = shapes::WindowScale();
    const double side = 4 / (L > 0 && L < 1 ? L : 1) + 1;
    const double w = std::max(14.0, tw + 2 * side), h = grown ? th + 4 : std::max(size + 4, ui::TextHeight(size));
    if (grown) y -= trimClearance;
    ui::SurfaceStyle st;
    st.Accent = withAlpha(c, 220);
    st.Fill = cardFace;
    st.Elevation = ui::SurfaceRaised;
    st.AccentSide = ui::AccentBottom;
    st.Depth = 3;
    // Grown, it reaches over the icon's ring: the icon goes down first, so
    // the chip's face lies over it and the figure reads on the face alone.
    if (grown) ui::FlushReadableRegion(dst, x + slot - w - 2, y + slot - h - 2, w, h);
    ui::SurfaceRect r = ui::DrawSurface(dst, x + slot - w - 2, y + slot - h - 2, w, h, st);
    ui::DrawUITextSized(dst, t, int(r.X + r.W / 2 - tw / 2), int(r.Y + r.H / 2 - th / 2), size, c);
}

ui::SurfaceRect cardSurface(drovik::Image* dst, double x, double y, double slot, RGBA accent, RGBA face, uint8_t kind,
                            uint8_t state, double depth, double time) {
    ui::SurfaceStyle st;
    st.Accent = accent;
    st.Fill = face;
    st.Elevation = kind;
    st.State = state;
    st.AccentSide = ui::AccentBottom;
    st.Depth = depth;
    st.Time = time;
    return ui::DrawSurface(dst, x, y, slot, slot, st);
}

}  // namespace

void drawARIACooldownClamp(drovik::Image* dst, RGBA c, double x, double y, double slot, double progress,
                           double intensity, double time) {
    const double p = std::clamp(progress, 0.0, 1.0), k = std::clamp(intensity, 0.0, 1.0);
    if (p == 0) return;
    const double cx = x + slot / 2, cy = y + slot / 2, r = slot / 2 - 5;
    shapes::DrawPolygonOutline(dst, withAlpha(c, 42), cx, cy, r, 64, 0, 1);
    const int n = std::max(1, int(std::ceil(40 * p)));
    const double core = 1.1 * k + 2.4;
    constexpr double tau = 2 * std::numbers::pi;
    for (int j = 0; j < n; ++j) {
        const double a0 = tau * j / 40 - std::numbers::pi / 2;
        const double a1 = tau * std::min((j + 1) / 40.0, p) - std::numbers::pi / 2;
        const double x0 = cx + r * std::cos(a0), y0 = cy + r * std::sin(a0);
        const double x1 = cx + r * std::cos(a1), y1 = cy + r * std::sin(a1);
        shapes::DrawLine(dst, withAlpha(c, int(54 + 70 * k)), x0, y0, x1, y1, core + 4);
        shapes::DrawLine(dst, withAlpha(c, int(170 + 55 * k)), x0, y0, x1, y1, core);
    }
    const double tip = tau * p - std::numbers::pi / 2;
    const double q = ui::ReducedMotion() ? 0 : ui::GlowPulse(time, 18);
    const double rho = 0.5 * q + 1.6 * k + 2.4;
    const double tx = cx + r * std::cos(tip), ty = cy + r * std::sin(tip);
    shapes::DrawFilledPolygon(dst, withAlpha(c, 55), tx, ty, rho + 2.5, 64, 0);
    shapes::DrawFilledPolygon(dst, withAlpha(deckDrawWhite, int(120 + 80 * k)), tx, ty, rho, 64, 0);
}

void drawARIAReadyFlash(drovik::Image* dst, RGBA c, double x, double y, double slot, double flash) {
    if (flash <= 0) return;
    const double g = std::clamp(flash / 0.42, 0.0, 1.0);
    shapes::DrawRect(dst, dark(c, int(70 * g)), x + 4, y + 4, std::max(0.0, slot - 8), std::max(0.0, slot - 8));
    const double l = 8 * (1 - g);
    const int a = int(190 * g);
    shapes::DrawRectOutline(dst, withAlpha(c, a), x - l, y - l, slot + 2 * l, slot + 2 * l, 2);
    shapes::DrawRectOutline(dst, withAlpha(deckDrawWhite, a / 2), x - 0.45 * l, y - 0.45 * l, slot + 0.9 * l, slot + 0.9 * l, 1);
}

int drawARIAHUD(drovik::Image* dst, const ariaState& a, const deckInputs& in) {
    if (!ariaDeckShown(a, in.metrics, in.hasReprise)) return -1;
    const ariaDeckLayout d = ariaHUDLayout(in.metrics, in.hasReprise, in.upgradePanelLeft);
    const double badge = std::max(10.0, roundHalfAway(0.2 * d.Slot));
    const double readout = std::max(18.0, roundHalfAway(0.3 * d.Slot));
    const uint8_t raisedKind = d.Vertical ? ui::SurfaceFloating : ui::SurfaceRaised;
    auto hovered = [&](double x, double y) {
        return !in.hoverSuppressed && in.pointerX >= x && in.pointerX <= x + d.Slot && in.pointerY >= y &&
               in.pointerY <= y + d.Slot;
    };
    std::array<char, 24> buf{};
    int tooltip = -1;
    for (int i = 0; i < 4; ++i) {
        const ARIAAbility& ab = a.abilities[size_t(i)];
        auto [x, y] = d.slotOrigin(i);
        const prompts::Action act = prompts::ActionAria1 + i;
        if (ab.Type == data::ARIAAbilityType::None) {
            cardSurface(dst, x, y, d.Slot, withAlpha(purple, 70), {10, 15, 25, 130},
                        d.Vertical ? ui::SurfaceFloating : ui::SurfaceRecessed, ui::StateDisabled, 3, 0);
            drawBadge(dst, act, in, 80, x, y, badge, 0);
            continue;
        }
        const bool charge = ab.IsChargeBased();
        const bool ready = charge ? ab.Charges > 0 : ab.Cooldown <= 0;
        const bool targeted = a.targetingSlot == i;
        const bool hover = hovered(x, y);
        const RGBA accent = targeted ? deckDrawCyan : hover ? withAlpha(deckDrawCyan, 210) : purple;
        ui::SurfaceRect r = cardSurface(dst, x, y, d.Slot, accent, cardFace, raisedKind,
                                        ariaDeckSurfaceState(ready, targeted, false, hover, in.mouseHeld), 4, in.time);
        drawARIAReadyFlash(dst, purple, r.X, r.Y, d.Slot, a.cooldownFX.readyFlash[size_t(i)]);
        if (charge && ab.Charges < 1) shapes::DrawRect(dst, {10, 10, 10, 160}, r.X, r.Y, d.Slot, d.Slot);
        drawIcon(dst, hw::aria::AbilityIcon(int(ab.Type)), r.X, r.Y, d.Slot, ready);
        const double pulse = a.cooldownFX.tickPulse[size_t(i)] / 0.2;
        const bool arc = !charge && ab.Cooldown > 0 && ab.Def != nullptr && ab.Def->Cooldown > 0;
        if (arc) {
            drawBadgeGroundUnderArc(dst, act, in, r.X, r.Y, badge);
            drawARIACooldownClamp(dst, purple, r.X, r.Y, d.Slot, ab.Cooldown / ab.Def->Cooldown, pulse, in.time);
        }
        drawBadge(dst, act, in, 150, r.X, r.Y, badge, arc ? arcVeil : 1);
        if (charge && ab.Charges > 0) drawCornerChip(dst, decimal(buf, ab.Charges), amber, r.X, r.Y, d.Slot, badge);
        if (!charge && ab.Cooldown > 0)
            drawSecondsChip(dst, decimal(buf, int64_t(std::ceil(ab.Cooldown))), purple, r.X, r.Y, d.Slot, readout,
                            pulse, in.time);
        if (hover) tooltip = i;
    }
    if (d.HasReprise) {
        auto [x, y] = d.slotOrigin(4);
        const bool ready = in.repriseUses > 0 && in.repriseCooldown <= 0 && in.repriseCount > 0 && !in.repriseRewinding;
        const bool hover = hovered(x, y);
        ui::SurfaceRect r = cardSurface(dst, x, y, d.Slot, amber, cardFace, raisedKind,
                                        ariaDeckSurfaceState(ready, false, false, hover, in.mouseHeld), 4, in.time);
        drawARIAReadyFlash(dst, amber, r.X, r.Y, d.Slot, a.cooldownFX.readyFlash[4]);
        drawIcon(dst, hw::aria::RepriseIcon(), r.X, r.Y, d.Slot, ready);
        const double pulse = a.cooldownFX.tickPulse[4] / 0.2;
        const bool arc = in.repriseCooldown > 0 && in.repriseMaxCooldown > 0;
        if (arc) {
            drawBadgeGroundUnderArc(dst, prompts::ActionReprise, in, r.X, r.Y, badge);
            drawARIACooldownClamp(dst, amber, r.X, r.Y, d.Slot, in.repriseCooldown / in.repriseMaxCooldown, pulse,
                                  in.time);
        }
        drawBadge(dst, prompts::ActionReprise, in, 150, r.X, r.Y, badge, arc ? arcVeil : 1);
        if (in.repriseCooldown > 0)
            drawSecondsChip(dst, decimal(buf, int64_t(std::ceil(in.repriseCooldown))), amber, r.X, r.Y, d.Slot,
                            readout, pulse, in.time);
        if (tooltip < 0 && hover) tooltip = 4;
    }
    return tooltip;
}

}  // namespace hw::gameplay::ariadraw
