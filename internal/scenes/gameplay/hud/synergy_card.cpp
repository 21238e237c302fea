/*
 * Draws the discovery card from the scene's badge state, whose timers decide whether it shows and
 * how opaque it is. Texts and line colours are cached per synergy and plus flag, and must be
 * prepared before anything is measured. The card's height is summed up first, from the same steps
 * and wrap extras that the drawing below then walks through, so a change to one spacing has to be
 * made in both places.
 */
#include "internal/scenes/gameplay/hud/synergy_card.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "internal/data/synergies.hpp"
#include "internal/data/towers.hpp"
#include "internal/draw/catalogue.hpp"
#include "internal/scenes/gameplay/hud/ink.hpp"
#include "internal/scenes/gameplay/handles/scene_view.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/prompts/prompts.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/text_growth.hpp"
#include "internal/ui/vave.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::gameplay::hud {

namespace {

using ui::RGBA;
constexpr RGBA cardFace{5, 8, 20, 255};
constexpr std::string_view title = "SYNERGY DISCOVERED", joiner = " + ", prompt = "CONTINUE";
// The inline prompt draws its label at 0.6 of its size.
constexpr double promptLabelSize = 0.6 * 34;

double truncated(double v) { return std::trunc(v); }
RGBA ink(data::Color c) { return {c.R, c.G, c.B, c.A}; }
RGBA withCardAlpha(RGBA c, double a) { return {c.R, c.G, c.B, clampedChannel(a)}; }

// The card's fade: in from 0.5 s to 0.8 s, out over the 0.3 s of dismissal.
double cardAlpha(const synergyBadgeState& b) {
    // Dismissal is tested first, so it overrides the fade-in. A fadeOut of 0.15 gives 0.5, and the
    // floor holds 0 once 0.3 has passed.
    if (b.dismissing) return std::max(0.0, 1 - b.fadeOut / 0.3);
    // A timer of 0.65 gives 0.5. Below 0.5 this would go negative, but draw returns before that.
    if (b.timer < 0.8) return (b.timer - 0.5) / 0.3;
    return 1;
}

}  // namespace

void synergyDiscoveryCard::prepare(const data::SynergyDef* d, bool p) {
    // The definition's address and the flag are the whole cache key, so a definition changed in
    // place would keep its old texts. The key starts as null, which makes the first real synergy
    // fill the cache.
    if (d == def && p == plus) return;
    def = d, plus = p;
    name = p ? d->Name + "+" : d->Name;  // an upgrade is announced under its name with "+"
    plusLine = data::SynergyPlusEffectLine(d->ID);
    lines = data::SynergyEffectLines(*d);
    lineColors.clear();
    // A line that starts with one of the synergy's tower names and ": " takes
    // that tower's colour; the rest the synergy's.
    for (const std::string& line : lines) {
        RGBA c = ink(d->Color);
        for (const auto& type : d->TowerTypes) {
            const data::TowerDef* t = data::GetTower(type);
            if (t == nullptr) continue;
            const std::string_view l = line, n = t->Name;
            // The length test asks for at least the name and two more characters, so there is room
            // for the colon and the space.
            if (l.size() > n.size() + 1 && l.starts_with(n) && l.substr(n.size(), 2) == ": ") {
                c = ink(t->Color);
                break;
            }
        }
        // One colour is added for every line, since draw reads both lists with the same index.
        lineColors.push_back(c);
    }
}

void synergyDiscoveryCard::draw(drovik::Image* dst, const sceneView& s, const reprisePromptInput& in) {
    const synergyBadgeState& b = s.world().towerSide.synergy.badge;
    // Past this point the synergy is known to be set, which prepare relies on when it dereferences
    // it.
    if (dst == nullptr || !b.active || b.synergy == nullptr || b.timer < 0.5) return;
    prepare(b.synergy, b.plus);
    const data::SynergyDef& d = *b.synergy;
    const hudMetrics m = currentHUDMetrics();
    const double time = s.world().time;
    const double a = cardAlpha(b);

    const data::TowerDef* shown[3] = {};
    size_t n = 0;
    for (const Tower* t : b.towers) {
        if (n == 3) break;
        // Towers without a definition are skipped and do not use up one of the three places.
        if (const data::TowerDef* D = towerDef(t)) shown[n++] = D;
    }
    RGBA c1 = ink(d.Color), c2 = c1;
    // The first two towers give the gradient its ends; with fewer than two, both ends stay the
    // synergy's own colour.
    if (n >= 2) c1 = ink(shown[0]->Color), c2 = ink(shown[1]->Color);
    const RGBA mix{uint8_t(0.5 * c1.R + 0.5 * c2.R), uint8_t(0.5 * c1.G + 0.5 * c2.G),
                   uint8_t(0.5 * c1.B + 0.5 * c2.B), 255};

    const double W = m.phone() ? 720 : 840;
    const double nh = ui::VaveTextHeight(28), th = ui::MeasureText(title, 20).second;
    // A line that wraps (the text grows in a small window or at a larger
    // scale) pushes the next down by its extra lines, and the card by all.
    auto wrapExtra = [&](std::string_view line, double size) {
        const ui::wrappedTextLayout lay = ui::getWrappedTextLayout(line, W - 40, size);
        return lay.lines.size() > 1 ? double(lay.lines.size() - 1) * lay.lineHeight : 0.0;
    };
    // Each line's step, and the plus line's room, grow by what their text
    // grows above 100 %, so a line keeps its gap to the next.
    const double step = 30 + ui::TextGrowth(18);
    double block = step * double(lines.size());
    for (const std::string& line : lines) block += wrapExtra(line, 18);
    if (!plusLine.empty()) block += 26 + ui::TextGrowth(16) + wrapExtra(plusLine, 16);
    // The prompt's room under the lines and above the card's foot grows by
    // what its label grows, so it keeps its margin to the foot.
    const double promptGrowth = ui::TextGrowth(promptLabelSize);
    // The fixed parts come to 202. Two unwrapped effect lines at 100 % add 60, so the card is 262
    // high plus the heights of the name and the title; a plus line adds another 26.
    const double H = 36 + nh + 30 + th + 20 + 36 + 20 + block + 20 + 40 + promptGrowth;
    const double X = m.screenW / 2 - W / 2, Y = m.screenH / 2 - H / 2;

    // The region reaches 5 beyond the card at the left and top, and 10 at the right and bottom.
    const std::array<ui::ReadableRect, 1> under{{{X - 5, Y - 5, W + 15, H + 15}}};
    ui::FlushReadableRegions(dst, under);
    ui::DrawSurface(dst, X, Y, W, H,
                    {.Accent = withCardAlpha(mix, 200 * a), .Fill = withCardAlpha(cardFace, 255 * a),
                     .Elevation = ui::SurfaceFloating, .AccentSide = ui::AccentBottom, .Depth = 5, .Time = time,
                     .Fixed = true});
    shapes::DrawGradientLine(dst, withCardAlpha(c1, 60 * a), withCardAlpha(c2, 60 * a), X + 3, Y + 10, X + W - 3, Y + 10, 20);
    // The half-bright line is drawn second and narrower, 16 against 20, so the faint one shows
    // only along its edges.
    auto half = [&](RGBA c) { return RGBA{uint8_t(c.R / 2), uint8_t(c.G / 2), uint8_t(c.B / 2), clampedChannel(255 * a)}; };
    shapes::DrawGradientLine(dst, half(c1), half(c2), X + 3, Y + 10, X + W - 3, Y + 10, 16);

    const double hw = ui::MeasureVaveText(name, 28);
    ui::DrawVaveTextGradientGlow(dst, name, withCardAlpha(c1, 255 * a), m.screenW / 2 - hw / 2, Y + 38, 28, 3,
                                 withCardAlpha(c2, 255 * a), withCardAlpha(c1, 80 * a), withCardAlpha(c2, 80 * a));
    ui::DrawUITextCenteredSized(dst, title, int(m.screenW / 2), int(truncated(Y + 38 + nh + 30)), withCardAlpha(white, 255 * a),
                                20);
    const double r = Y + 38 + nh + 30 + th + 20;

    if (n >= 2) {
        const double pw = ui::MeasureText(joiner, 18).first;
        // The row's width must equal what the loop advances by, or the row sits off centre. A
        // tower takes 40 for its shape and gap, then its name. With names of 100 and 80 and a
        // joiner of 30 the row is 290: the second tower starts at 170 and ends at 290.
        double row = 40 + ui::MeasureText(shown[0]->Name, 18).first + pw + 32 + 8 + ui::MeasureText(shown[1]->Name, 18).first;
        if (n == 3) row += 32 + pw + 8 + ui::MeasureText(shown[2]->Name, 18).first;
        double u = m.screenW / 2 - row / 2;
        const double v = r + 18;
        for (size_t i = 0; i < n; ++i) {
            const RGBA c = withCardAlpha(ink(shown[i]->Color), 255 * a);
            shapes::DrawShape(dst, shapetype::ShapeType(shown[i]->Shape), c, false, u + 16, v, 16, 0, 2.5);
            const double w = ui::MeasureText(shown[i]->Name, 18).first;
            ui::drawUITextTwinned(dst, shown[i]->Name, c, truncated(u + 40), truncated(v - 9), 18);
            if (i + 1 < n) ui::drawUITextTwinned(dst, joiner, withCardAlpha(white, 255 * a), truncated(u + 40 + w), truncated(v - 9), 18);
            u += 40 + w + pw;
        }
    }

    // The 56 is the tower row's 36 and a gap of 20. It is kept even when fewer than two towers are
    // known and no row is drawn, as the height counts it too.
    double p = r + 56;
    for (size_t i = 0; i < lines.size(); ++i, p += step) {
        ui::DrawUITextWrapped(dst, lines[i], withCardAlpha(lineColors[i], 255 * a), X + 20, p, W - 40, 18);
        // A wrapped line's extra height is added here and the normal step by the loop, so the plus
        // line finds p already below the last effect line.
        p += wrapExtra(lines[i], 18);
    }
    if (!plusLine.empty()) ui::DrawUITextWrapped(dst, plusLine, withCardAlpha(gold, 120 * a), X + 20, p, W - 40, 16);

    // The prompt waits for the full fade-in and goes at once on dismissal, so a is 1 in here. Its
    // alpha swings between 0 and 180, about once every 2.1 s.
    if (!b.dismissing && b.timer >= 0.8) {
        const prompts::Source src = in.gamepad ? prompts::SourceGamepad : prompts::SourceKeyboard;
        const auto family = input::ControllerFamily(in.family);
        const double iw = prompts::InlineWidth(prompts::ActionContinue, prompt, src, family, 34);
        const ui::PulsingText pulsing(0, 180 * a);
        // Raising the prompt by its label's growth uses up the room that the height reserved for
        // it.
        prompts::DrawInline(dst, prompts::ActionContinue, prompt, src, family, m.screenW / 2 - iw / 2,
                            Y + H - 47 - promptGrowth, 34,
                            withCardAlpha(dimGrey, 180 * a * (0.5 + 0.5 * std::sin(3 * time))));
    }
}

}  // namespace hw::gameplay::hud
