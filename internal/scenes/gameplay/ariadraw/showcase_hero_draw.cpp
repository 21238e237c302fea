// The hero showcase's screens: the hero choice after the fifth hero (the
// briefing's cards over a dark screen) and the first run's training offer.

#include <algorithm>

#include "internal/draw/primitives.hpp"
#include "internal/scenes/gameplay/ariadraw/overlay_draw.hpp"
#include "internal/scenes/gameplay/aria/part.hpp"
#include "internal/scenes/gameplay/aria/showcase_hero.hpp"
#include "internal/scenes/gameplay/handles/scene_view.hpp"
#include "internal/scenes/gameplay/handles/scene_view.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/vave.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::gameplay::ariadraw {

namespace {

constexpr shapes::RGBA showcaseHeroDrawCyan{0, 255, 255, 255};
constexpr shapes::RGBA showcaseHeroDrawWhite{255, 255, 255, 255};
// Both offer arrays go by button index, which is also what offerIdx counts, so a reordering must
// change all of these together.
constexpr shapes::RGBA offerColours[2] = {{0, 255, 100, 255}, {255, 190, 60, 255}};
constexpr std::string_view offerLabels[2] = {"CONTINUE TRAINING", "SKIP TO CAMPAIGN"};

// Mode and step must both match, so a step number held in the run draws nothing and takes no press
// in another game mode.
bool atStep(const sceneView& s, int64_t step) {
    return s.world().gameMode == ModeHeroShowcase && s.ariaView().heroShowcase.step == step;
}

// Adds the whole part of by and stops at 255; without the cap a channel of 240 raised by 35 would
// wrap round to 19.
uint8_t raised(uint8_t c, double by) { return uint8_t(std::min(255, int(c) + int(by))); }

}  // namespace

void ariaOverlayDrawer::drawHeroShowcaseChoice(drovik::Image* dst, const sceneView& s) {
    if (dst == nullptr || !atStep(s, 17)) return;
    // The HUD's queued labels lie under the veil with their panels.
    ui::FlushReadableLayer(dst);
    shapes::DrawRect(dst, {0, 0, 0, 200}, 0, 0, in.metrics.screenW, in.metrics.screenH);
    drawHeroCards(dst, s);
}

void ariaOverlayDrawer::drawHeroShowcaseTutorialOffer(drovik::Image* dst, const sceneView& s) {
    if (dst == nullptr || !atStep(s, 19) || s.ariaView().aria.overlayActive) return;
    const double W = in.metrics.screenW, H = in.metrics.screenH;
    const heroShowcaseState& h = s.ariaView().heroShowcase;
    ui::FlushReadableLayer(dst);
    shapes::DrawRect(dst, {0, 0, 0, 200}, 0, 0, W, H);
    constexpr std::string_view heading = "CONTINUE TRAINING?";
    constexpr std::string_view line = "Upgrades and group control — or jump straight into the campaign.";
    ui::DrawVaveText(dst, heading, showcaseHeroDrawCyan, W / 2 - ui::MeasureVaveText(heading, 22) / 2, 0.36 * H, 22, 1.2);
    // 40 below the heading; lower where a larger text scale grows the heading into it.
    const double below = std::max(40.0, ui::VaveTextHeight(22) + ui::MeasureText(line, 15).second / 2);
    ui::DrawUITextCenteredSized(dst, line, int(W / 2), int(0.36 * H + below), withAlpha(showcaseHeroDrawWhite, 200), 15);

    const auto buttons = heroShowcaseOfferButtons(W, H);
    // The glow reaches only the focused button's accent: at a glow of 20 the green {0, 255, 100}
    // becomes {20, 255, 120}, while its label keeps the plain colour.
    const double glow = 35 * ui::GlowPulse(h.pulse, 1);
    for (size_t i = 0; i < 2; ++i) {
        const heroOfferButton& b = buttons[i];
        const bool focused = h.offerIdx == int64_t(i);
        const bool hovered = !ui::HoverInteractionsSuppressed() && b.contains(in.pointerX, in.pointerY);
        const shapes::RGBA c = offerColours[i];
        const shapes::RGBA accent = focused ? shapes::RGBA{raised(c.R, glow), raised(c.G, glow), raised(c.B, glow), 255}
                                            : withAlpha(c, 170);
        // The first match wins: a held press shows even on the focused button, and a focused
        // button under the pointer stays selected instead of turning to hover.
        const uint8_t state = hovered && in.mouseHeld ? ui::StatePressed
                              : focused                ? ui::StateSelected
                              : hovered                ? ui::StateHover
                                                       : ui::StateIdle;
        const ui::SurfaceRect r = ui::DrawSurface(
            dst, b.X, b.Y, b.W, b.H, ariaSurface(accent, {}, ui::SurfaceRaised, ui::AccentNone, 4, state, false, h.pulse));
        ui::DrawUITextInBoxSized(dst, offerLabels[i], c, r.X, r.Y, r.W, r.H, 16);
    }
}

// Tries the two browse zones first, at any height, and the select box last. The places are worked
// out here from the metrics, so a change to the drawn cards' arrows or box has to be matched here.
int64_t ariaOverlayDrawer::ShowcaseChoicePress(const sceneView& s, double x, double y) {
    if (!atStep(s, 17)) return heroPressNone;
    const layoutMetrics& m = in.metrics;
    const double W = m.screenW;
    const double d = W < 1400 ? 16 : 20;
    const rect card = heroCarouselCenterCard(m);
    // While the carousel slides, the browse zones are off and the press falls through to the
    // select box.
    if (s.ariaView().aria.heroCarouselAnim == 0) {
        // A card at 680 with d = 20 gives 640 + 30, so the zone ends at 670. The floor of 10 keeps
        // it at least d + 20 wide when the card nears the left edge.
        if (x <= std::max(10.0, card.X - d - 20) + d + 10) return heroPressBack;
        // A card ending at 1240 on a 1920 wide screen puts right at 1260, so the zone starts at
        // 1250. Near the screen's edge right is held at W - d - 10, which leaves a strip of d +
        // 20.
        const double right = card.X + card.W + 20 + d > W - 10 ? W - d - 10 : card.X + card.W + 20;
        if (x >= right - 10) return heroPressForward;
    }
    const double f = W < 1400 ? 12 : 14;
    const double bw = 60 + ui::MeasureVaveText("SELECT", f);
    const double top = card.Y + card.H + 15;
    // The edges count as inside. With a card at 224.2, 620 high, and f = 14, the box runs from
    // 859.2 to 897.2.
    const bool inBox = x >= W / 2 - bw / 2 && x <= W / 2 + bw / 2 && y >= top && y <= top + 24 + f;
    return inBox ? heroPressChoose : heroPressNone;
}

}  // namespace hw::gameplay::ariadraw
