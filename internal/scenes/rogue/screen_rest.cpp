// The rest screen (scan, then the heal and the heat vent) and the card
// between acts.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "internal/render/roguescreens/map.hpp"
#include "internal/render/roguescreens/painters.hpp"
#include "internal/rogue/archetypes.hpp"
#include "internal/rogue/dialogue.hpp"
#include "internal/rogue/heat.hpp"
#include "internal/scenes/rogue/layout.hpp"
#include "internal/scenes/rogue/scene.hpp"
#include "internal/scenes/rogue/screen_layouts.hpp"
#include "internal/scenes/rogue/screen_shared.hpp"
#include "internal/ui/prompts/prompts.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/vave.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::roguescene {

namespace rs = roguescreens;

namespace {

// The layout's width and height (a wide window is wider than the
// reference) and its centre line.
double screenRestW() { return currentRogueScreen().W; }
double screenRestH() { return currentRogueScreen().H; }
int screenRestCx() { return int(screenRestW() / 2); }


ui::RGBA screenRestWithAlpha(ui::RGBA c, double a) {
    c.A = uint8_t(std::clamp(a, 0.0, 255.0));
    return c;
}

void continuePrompt(drovik::Image* dst, std::pair<int, int> source, double y, ui::RGBA c) {
    const double w = prompts::InlineWidth(prompts::ActionContinue, "CONTINUE", source.first, source.second, 28.8);
    prompts::DrawInline(dst, prompts::ActionContinue, "CONTINUE", source.first, source.second, screenRestW() / 2 - w / 2,
                        y - 14.4, 28.8, c);
}

constexpr std::array<std::string_view, 5> archetypeTaglines = {
    "The offensive presses forward.", "Patience yields progress.", "Precision strikes pay off.",
    "Momentum builds relentlessly.", "Chaos carves a path."};

}  // namespace

std::string_view archetypeTagline(rogue::ArchetypeID a) {
    const auto i = size_t(a);
    return i < archetypeTaglines.size() ? archetypeTaglines[i] : "Sector cleared.";
}

void Scene::drawRest(drovik::Image* dst) {
    shapes::DrawRect(dst, {0, 0, 0, 220}, 0, 0, screenRestW(), screenRestH());
    const std::string_view title = "SYSTEM RECOVERY";
    ui::DrawVaveText(dst, title, screenRestWithAlpha({100, 255, 180, 255}, std::min(restTimer / 0.3, 1.0) * 255),
                     (screenRestW() - ui::MeasureVaveText(title, 26)) / 2,
                     screenRestH() / 2 - 20 -
                         std::max(60 + ui::VaveTextGrowth(26) + ui::TextGrowth(22) / 2,
                                  ui::VaveTextHeight(26) + ui::TextHeight(22) / 2 + 4),
                     26, 2);
    // The title rises and the lines below it part by what they grow, so each
    // keeps the room it has at 100 % as a larger UI scale makes it taller.
    const double y = screenRestH() / 2 - 20, livesY = y + 40 + (ui::TextGrowth(22) + ui::TextGrowth(20)) / 2,
                 heatY = livesY + 50 + (ui::TextGrowth(20) + ui::TextGrowth(17)) / 2;
    char buf[64];
    if (!restComplete) {
        const int64_t dots = int64_t(restTimer * 6) % 4;
        ui::DrawUITextCenteredSized(dst, std::string_view("SCANNING...", size_t(8 + dots)), screenRestCx(), int(y), rs::cyan, 18);
        return;
    }
    {
        const ui::PulsingText pulsing(180, 255);
        ui::DrawUITextCenteredSized(dst, formatInto(buf, "+%lld LIVES", (long long)restHealAmount), screenRestCx(), int(y),
                                    screenRestWithAlpha(rs::green, int(180 + 75 * (0.5 + 0.5 * std::sin(6 * restTimer)))), 22);
    }
    const int64_t lives = runState ? runState->Lives : 0, heat = runState ? runState->Heat : 0;
    ui::DrawUITextCenteredSized(dst, formatInto(buf, "%lld TO %lld", (long long)restOldLives, (long long)lives), screenRestCx(),
                                int(livesY), rs::cyan, 20);
    const std::string_view tier = rogue::HeatTierName(rogue::HeatTier(heat));
    ui::DrawUITextCenteredSized(dst, formatInto(buf, "HEAT %lld // %.*s", (long long)heat, int(tier.size()), tier.data()),
                                screenRestCx(), int(heatY), rs::cyan, 17);
    const ui::PulsingText pulsing(120, 220);
    // Its key cap grows about the line's middle: the line steps down by half
    // of that too, so the cap keeps its 100 % room under the heat line.
    continuePrompt(dst, promptSource(), heatY + 34 + (ui::TextGrowth(17) + prompts::InlineHeight(28.8) - 28.8) / 2,
                   screenRestWithAlpha({200, 200, 200, 255}, int(120 + 100 * (0.5 + 0.5 * std::sin(4 * restTimer)))));
}

// The act card's tagline: centred 10 below the middle at 100 %; lower by
// what the title and its own line grow at a larger UI scale, so it keeps its
// room under the title, and lower still where a small window makes the title
// reach it, with the rows below moved down as much.
double actCardPromptTop() { return screenRestH() - 60 - prompts::InlineHeight(28.8) / 2; }

actCardRows actCardLayout() {
    actCardRows r;
    r.titleY = screenRestH() / 2 - 60;
    r.titleBottom = r.titleY + ui::VaveTextHeight(28);
    const double centre = screenRestH() / 2 + 10;
    r.taglineY = std::max(centre + ui::VaveTextGrowth(28) + ui::TextGrowth(18) / 2,
                          r.titleBottom + 4 + ui::TextHeight(18) / 2);
    r.shift = r.taglineY - centre;
    return r;
}

void Scene::drawActTransition(drovik::Image* dst) {
    if (!runState) return;
    const double t = actTransitionTimer;
    const ui::RGBA A = rs::toRGBA(rogue::GetArchetype(runState->Archetype).Color);
    const double px = screenRestW() / 2, py = screenRestH() / 2 - 40;
    shapes::DrawRect(dst, {10, 15, 25, 200}, 0, 0, screenRestW(), screenRestH());
    const double s = 0.5 + 0.5 * std::sin(3 * time);
    shapes::DrawCircleFilled(dst, screenRestWithAlpha(A, int(30 + 40 * s)), px, py, 120 + 30 * s);
    const ui::RGBA dot = screenRestWithAlpha(A, int(std::max(0.0, 160 - 50 * t)));
    if (dot.A > 0)
        for (int i = 0; i < 12; ++i) {
            const double angle = 0.5 * time + 2 * std::numbers::pi * i / 12;
            const double r = (80 + 60 * std::sin(i + 2 * time)) * std::min(t, 2.0);
            shapes::DrawCircleFilled(dst, dot, px + std::cos(angle) * r, py + std::sin(angle) * r, 2.5);
        }
    char buf[96];
    const std::string_view from = rs::RogueActName(actTransitionFromAct);
    const std::string_view title = formatInto(buf, "ACT %lld COMPLETE — %.*s", (long long)(actTransitionFromAct + 1),
                                          int(from.size()), from.data());
    const actCardRows rows = actCardLayout();
    const double dy = rows.shift, nextY = screenRestH() / 2 + 60 + dy + (ui::TextGrowth(18) + ui::TextGrowth(20)) / 2,
                 lineY = nextY + 30 + (ui::TextGrowth(20) + ui::TextGrowth(17)) / 2,
                 introY = lineY + 35 + ui::TextGrowth(17);
    {
        // The lines over the emblem stand on a dark band: the title and
        // tagline in the archetype's colour would sit on a disc of the same.
        const double tw = ui::MeasureVaveText(title, 28) + 80, top = rows.titleY - 14;
        const double bottom = lineY + ui::TextHeight(17) / 2 + 10;
        shapes::DrawRect(dst, {10, 15, 25, 215}, screenRestW() / 2 - tw / 2, top, tw, bottom - top);
    }
    ui::DrawVaveText(dst, title, A, screenRestW() / 2 - ui::MeasureVaveText(title, 28) / 2, rows.titleY, 28, 2.5);
    const std::string_view tagline = archetypeTagline(runState->Archetype);
    ui::DrawUITextCenteredSized(dst, tagline, screenRestCx(), int(rows.taglineY), A, ui::FitUIFontSize(tagline, screenRestW() - 40, 18, 9));
    // The rows below part by half of what each pair grows, keeping the room
    // they have at 100 % as a larger UI scale makes them taller (dy above).
    if (t > 1) {
        const ui::RGBA c = screenRestWithAlpha(rs::cyan, 255 * std::min(2 * (t - 1), 1.0));
        const std::string_view to = rs::RogueActName(actTransitionToAct);
        const std::string_view next = formatInto(buf, "NEXT — %.*s", int(to.size()), to.data());
        ui::DrawUITextCenteredSized(dst, next, screenRestCx(), int(nextY), c, ui::FitUIFontSize(next, screenRestW() - 40, 20, 10));
        if (const std::string_view line = rs::RogueActSubtitle(actTransitionToAct); !line.empty())
            ui::DrawUITextCenteredSized(dst, line, screenRestCx(), int(lineY), c, ui::FitUIFontSize(line, screenRestW() - 40, 17, 9));
    }
    if (const std::string_view intro = rogue::ArchetypeActLine(runState->Archetype, actTransitionToAct);
        t > 1.8 && !intro.empty()) {
        char quoted[256];
        const std::string_view line = formatInto(quoted, "\"%.*s\"", int(intro.size()), intro.data());
        const double m = screenRestW() - 80;
        const double size = ui::FitUIFontSize(line, m, 17, 10);
        const ui::RGBA c = screenRestWithAlpha(A, 230 * std::min((t - 1.8) / 0.6, 1.0));
        if (ui::MeasureText(line, size).first <= m)
            ui::DrawUITextCenteredSized(dst, line, screenRestCx(), int(introY), c, size);
        else
            ui::DrawUITextWrapped(dst, line, c, screenRestW() / 2 - m / 2, introY, m, size);
    }
    if (t > 0.5) {
        const double alpha = t <= 2.6 ? 120 : int(180 + 75 * (0.55 + 0.45 * std::sin(3.2 * (t - 2.6))));
        const ui::PulsingText pulsing(t <= 2.6 ? 120 : 180 + 75 * 0.1, t <= 2.6 ? 120 : 255);
        continuePrompt(dst, promptSource(), screenRestH() - 60, screenRestWithAlpha(rs::white, alpha));
    }
}

}  // namespace hw::roguescene
