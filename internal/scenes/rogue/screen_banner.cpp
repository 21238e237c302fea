// ARIA over the run screens: the briefing overlay at a run's start (the
// framing transmission first, once ever) and the timed dialogue banner.

#include <algorithm>
#include <cmath>

#include "internal/input/actions.hpp"
#include "internal/render/roguescreens/painters.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/rogue/archetypes.hpp"
#include "internal/rogue/dialogue.hpp"
#include "internal/scenes/rogue/layout.hpp"
#include "internal/scenes/rogue/scene.hpp"
#include "internal/scenes/rogue/screen_layouts.hpp"
#include "internal/scenes/rogue/screen_shared.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/prompts/prompts.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/layout_check.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/vave.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::roguescene {

namespace rs = roguescreens;

namespace {

// The panel, centred in the safe area; 720 wide at 100 %, a larger UI scale
// widens it with its title and body.
double panelH() { return std::min(540.0, std::max(0.0, currentRogueScreen().A() - 40)); }
double panelY() {
    const rogueScreen sc = currentRogueScreen();
    return sc.T + (sc.A() - panelH()) / 2;
}
double briefingW() {
    return std::min(720.0 * ui::EffectiveTextSize(26) / 26, std::max(0.0, currentRogueScreen().usableW() - 40));
}
double briefingX() {
    const rogueScreen sc = currentRogueScreen();
    return sc.L + (sc.usableW() - briefingW()) / 2;
}

struct briefing {
    std::string_view title, subtitle, body;
    ui::RGBA accent;
};

ui::RGBA archetypeColor(const rogue::RunState* run) {
    if (run == nullptr) return rs::cyan;
    return rs::toRGBA(rogue::GetArchetype(run->Archetype).Color);
}

// The framing transmission while it is due, else the run archetype's briefing.
bool briefingContent(const rogue::RunState* run, bool framing, briefing& out) {
    if (run == nullptr) return false;
    if (framing) {
        const rogue::RogueBriefing& f = rogue::FramingBriefing();
        out = {f.Title, "Five doctrines. Reconstructed from damage.", f.Body, rs::cyan};
        return true;
    }
    const rogue::RogueBriefing* b = rogue::ArchetypeBriefing(run->Archetype);
    if (b == nullptr) return false;
    out = {b->Title, rogue::GetArchetype(run->Archetype).Subtitle, b->Body, archetypeColor(run)};
    return true;
}

double ruleY() { return panelY() + 20 + 1.35 * ui::EffectiveTextSize(26) + 10; }

struct bodyBounds {
    double x, y, w, h;
};
bodyBounds briefingBody() {
    // Below the subtitle: its 12 + 18 + 12 at 100 %, and its measured line at a larger UI scale.
    const double by = ruleY() + std::max(42.0, 20 + 1.2 * ui::EffectiveTextSize(17));
    return {briefingX() + 24, by, briefingW() - 48, std::max(panelY() + panelH() - by - 66, 3 * 1.2 * ui::EffectiveTextSize(17))};
}

// The body's text style: white on the content's accent, its scrollbar and
// page indicator shown.
ui::ARIATextStyle briefingBodyStyle(const briefing& b) {
    ui::ARIATextStyle style;
    style.TextColor = rs::white;
    style.AccentColor = b.accent;
    style.Size = 17;
    style.ShowScrollbar = style.ShowPageIndicator = true;
    return style;
}

}  // namespace

void Scene::dismissBriefingOverlay() {
    if (briefingFraming) {
        briefingFraming = false;
        briefingViewport = {};
        if (saveManager != nullptr) saveManager->MarkTransmissionSeen("rogue_framing_intro");
        return;
    }
    briefingVisible = false;
}

void Scene::updateBriefingOverlay() {
    briefingPulse += 1.0 / 60;
    briefing b;
    if (briefingContent(runState.get(), briefingFraming, b)) {
        updateBriefingViewport(b.body, b.accent);
    }
    double x = 0, y = 0;
    // The pad's confirm too: the overlay's prompt names gamepad A.
    if (keyPressed(keyCode.space) || keyPressed(keyCode.enter) || keyPressed(keyCode.escape) || justTapped(x, y) ||
        actionsJustPressed(input::ActionConfirm))
        dismissBriefingOverlay();
}

// The wheel scrolls the body; measuring keeps the scroll within the text.
void Scene::updateBriefingViewport(std::string_view body, ui::RGBA accent) {
    const bodyBounds bb = briefingBody();
    const ui::ARIATextStyle style = briefingBodyStyle({{}, {}, body, accent});
    if (const double d = wheelY(); d != 0) ui::ScrollARIATextViewport(body, &briefingViewport, bb.w, bb.h, style, -40 * d);
    (void)ui::MeasureARIATextViewport(body, &briefingViewport, false, bb.w, bb.h, style);
}

void Scene::drawBriefingOverlay(drovik::Image* dst) {
    briefing b;
    if (!briefingVisible || !briefingContent(runState.get(), briefingFraming, b)) return;
    ui::FlushReadableLayer(dst);
    const rogueScreen sc = currentRogueScreen();
    shapes::DrawRect(dst, {5, 10, 20, 240}, 0, 0, sc.W, sc.H);
    // The backdrop all but hides the screen under it, as far as the layout check goes too.
    ui::recordLayoutContainer(dst, 0, 0, sc.W, sc.H, true);
    const double pulse = 0.75 + 0.25 * ui::GlowPulse(briefingPulse, 2.4);
    auto pa = [&](double base) { return uint8_t(std::clamp(base * pulse, 0.0, 255.0)); };
    ui::SurfaceStyle st;
    st.Accent = {b.accent.R, b.accent.G, b.accent.B, pa(220)};
    st.Fill = {10, 15, 25, 245};
    st.Elevation = ui::SurfaceFloating;
    st.AccentSide = ui::AccentTop;
    st.Depth = 5;
    st.Fixed = true;
    st.Time = briefingPulse;
    ui::DrawSurface(dst, briefingX(), panelY(), briefingW(), panelH(), st);
    // A title longer than the panel shrinks to it instead of running out of it.
    ui::DrawVaveText(dst, b.title, b.accent, briefingX() + 24, panelY() + 20, rs::fitVaveSize(b.title, briefingW() - 48, 26), 2.5);
    shapes::DrawRect(dst, {b.accent.R, b.accent.G, b.accent.B, 160}, briefingX() + 24, ruleY(), briefingW() - 48, 2);
    ui::DrawUITextSized(dst, b.subtitle, int(briefingX() + 24), int(ruleY() + 12),
                        ui::FitUIFontSize(b.subtitle, briefingW() - 48, 17, 9), b.accent);
    const bodyBounds bb = briefingBody();
    // A line the scroll leaves half in view is cut at the body's edges; the
    // scrollbar stands 8 to the right of the text.
    if (drovik::Image* clip = clipView.Clip(dst, bb.x, bb.y, bb.w + 16, bb.h, shapes::LayoutScale()))
        (void)ui::DrawARIATextViewport(clip, b.body, &briefingViewport, false, bb.x, bb.y, bb.w, bb.h, briefingBodyStyle(b));
    const std::string_view label = briefingFraming ? "CONTINUE" : "BEGIN";
    constexpr double size = 1.6 * 16 + 4;
    const double w = prompts::InlineWidth(prompts::ActionConfirm, label, promptSource().first, promptSource().second, size);
    prompts::DrawInline(dst, prompts::ActionConfirm, label, promptSource().first, promptSource().second, briefingX() + (briefingW() - w) / 2,
                        panelY() + panelH() - 32 - 14.8, size, {0, 255, 255, pa(200)});
}

double Scene::dialogueBannerYFor(double bh) {
    const rogueScreen sc = currentRogueScreen();
    const double y = sc.H - sc.B - bh - 10;
    // On the map and on the act card the line would sit over the prompt at its foot.
    if (state == StateMap) return std::min(y, mapFootTop() - 6 - bh);
    if (state == StateActTransition) return std::min(y, actCardPromptTop() - 6 - bh);
    return y;
}

// The banner's clock runs per drawn frame.
void Scene::drawDialogueBanner(drovik::Image* dst) {
    if (dialogueText.empty()) return;
    const double d = std::max(dialogueDuration, 5.5);
    if (dialogueTimer >= d) {
        dialogueText.clear();
        return;
    }
    if (briefingVisible || inventoryOpen) return;
    dialogueTimer += 1.0 / 60;
    const double t = dialogueTimer;
    int a = 235;
    if (t < 0.2) a = int(t / 0.2 * 235);
    else if (d - t < 0.9) a = int(std::max(0.0, (d - t) / 0.9) * 235);
    const ui::RGBA acc = archetypeColor(runState.get());
    const rogueScreen sc = currentRogueScreen();
    const double bw = std::min(std::max(sc.usableW() - 40, 0.0), 900.0);
    const double x = sc.L + (sc.usableW() - bw) / 2;
    const double lw = 28 + ui::MeasureText("ARIA", 16).first;
    std::string_view text = dialogueText;
    if (text.size() >= 6 && text.starts_with("ARIA: ")) text.remove_prefix(6);
    const double tw = bw - lw - 24;
    double size = 18;
    while (size > 10 && ui::MeasureUITextWrapped(text, tw, size) > 78) size -= 1;
    const double th = std::min(ui::MeasureUITextWrapped(text, tw, size), 78.0);
    const double bh = std::max(44.0, th + 18);
    const double y = dialogueBannerYFor(bh);
    ui::FlushReadableRegion(dst, x - 5, y - 5, bw + 15, bh + 15);
    const uint8_t au = uint8_t(a);
    ui::SurfaceStyle st;
    st.Accent = {acc.R, acc.G, acc.B, au};
    st.Fill = {5, 10, 20, au};
    st.Elevation = ui::SurfaceFloating;
    st.AccentSide = ui::AccentTop;
    st.Depth = 5;
    st.Fixed = true;
    st.Time = time;
    const ui::SurfaceRect in = ui::DrawSurface(dst, x, y, bw, bh, st);
    shapes::DrawLine(dst, {acc.R, acc.G, acc.B, uint8_t(std::min(255, a / 2 + 60))}, in.X + lw, in.Y + 8, in.X + lw,
                     in.Y + in.H - 8, 1);
    ui::DrawUITextCenteredSized(dst, "ARIA", int(in.X + lw / 2), int(in.Y + in.H / 2 - 8), {acc.R, acc.G, acc.B, au},
                                16);
    // Whole pixels: the text is set at its whole pixel, so a clip from a
    // fraction would cut its first column.
    const double textX = std::floor(in.X + lw + 12), textY = std::floor(in.Y + (in.H - th) / 2);
    if (drovik::Image* clip = clipView.Clip(dst, textX, textY, in.W - lw - 24, th, shapes::LayoutScale()))
        ui::DrawUITextWrapped(clip, text, {240, 245, 255, au}, textX, textY, in.W - lw - 24, size);
}

bool runBriefingContent(const rogue::RunState* run, bool framing, runBriefing& out) {
    briefing b;
    if (!briefingContent(run, framing, b)) return false;
    out = {b.title, b.subtitle, b.body, b.accent};
    return true;
}

}  // namespace hw::roguescene
