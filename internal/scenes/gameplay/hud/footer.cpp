/*
 * Draws the footer strip for desktop and tablet: a context section about the selection, an ARIA
 * label under its deck, a help button and a status section with the speed controls. One layout,
 * computed from the metrics and the deck's position, supplies the places of these parts. Helpers
 * turn the game state into two lines of text and a colour, testing the most pressing state first,
 * and a common routine fits and aligns them. Queued battlefield text is flushed before anything is
 * drawn, and grounds come before the text upon them. On a tablet a separate routine may take over
 * the status section.
 */
#include <algorithm>
#include <cmath>

#include "internal/data/star_upgrades.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/aria/deck.hpp"
#include "internal/scenes/gameplay/aria/part.hpp"
#include "internal/scenes/gameplay/hud/format.hpp"
#include "internal/scenes/gameplay/hud/hud.hpp"
#include "internal/scenes/gameplay/hud/ink.hpp"
#include "internal/scenes/gameplay/hud/tablet_footer_draw.hpp"
#include "internal/scenes/gameplay/handles/scene_view.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/text_growth.hpp"
#include "internal/ui/vave.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::gameplay::hud {

namespace {

using ui::RGBA;
void drawDesktopFooterSection(drovik::Image* dst, RGBA accent, bool paused, bool grouped, double x, double y,
                              double w, double h) {
    // The face is inset by 3 on each side, so nothing useful remains at this size; for widths
    // between 4 and 6 the max() calls below keep the size from going negative.
    if (w <= 4 || h <= 4) return;
    // A ground under the tinted face: the field's lines and rings drawn under
    // the strip would run through its lines.
    shapes::DrawRect(dst, {5, 6, 12, 200}, x + 3, y + 3, std::max(0.0, w - 6), std::max(0.0, h - 6));
    ui::SurfaceStyle st;
    st.Accent = accent;
    // A ninth of the accent gives a dark tint of the same hue, 255 becoming 28; the paused look is
    // more opaque.
    st.Fill = {uint8_t(accent.R / 9), uint8_t(accent.G / 9), uint8_t(accent.B / 9), uint8_t(paused ? 126 : 82)};
    // A grouped section lies on the shared chassis and so has no elevation of its own.
    st.Elevation = grouped ? 0 : 2;
    st.State = paused ? 4 : 0;
    st.AccentSide = ui::AccentTop;
    st.Depth = 3;
    ui::DrawSurface(dst, x + 3, y + 3, std::max(0.0, w - 6), std::max(0.0, h - 6), st);
}

// The raised ground for a part that stands alone; the footer uses it when its bars are not
// grouped.
void drawHUDFloatingModule(drovik::Image* dst, RGBA c, double x, double y, double w, double h, double time) {
    if (w <= 4 || h <= 4) return;
    ui::SurfaceStyle st;
    st.Accent = c;
    st.Fill = topHUDMaterialFace(c, 0, false, false);
    st.Elevation = 2;
    st.AccentSide = ui::AccentTop;
    st.Depth = 5;
    st.Time = time;
    st.Fixed = true;
    ui::DrawSurface(dst, x, y, w, h, st);
}

// The text width plus 30, but at most 48 % of the space: 200 allows 96. This leaves more than half
// for the lines beside the box.
double desktopFooterPausedBoxWidth(double w) { return std::min(ui::MeasureText("PAUSED", 20).first + 30, 0.48 * w); }

// The pulsing PAUSED box; faceBase and faceSwing give its face alpha.
void drawPausedBox(drovik::Image* dst, double time, double x, double y, double w, double h, double faceBase,
                   double faceSwing) {
    const double p = ui::GlowPulse(time, 5);
    ui::SurfaceStyle st;
    // The accent pulses with the face, and the same colour is used for the word, so border and
    // text brighten together.
    const uint8_t a = checkedChannel(125 + 120 * p);
    st.Accent = {cyan.R, cyan.G, cyan.B, a};
    st.Fill = {0, 31, 31, checkedChannel(faceBase + faceSwing * p)};
    st.Elevation = ui::SurfaceRecessed;
    st.State = 4;
    st.AccentSide = ui::AccentLeft;
    st.Depth = 3;
    auto r = ui::DrawSurface(dst, x, y, w, h, st);
    // The box may be narrower than the word at full size because of the 48 % cap, so the font is
    // fitted to the inner width.
    const double sz = ui::FitUIFontSize("PAUSED", w - 16, 20, 8);
    // Has to outlive the text call below; 245 is the top of the pulse, 125 + 120.
    const ui::PulsingText pulsing(125 + 120 * ui::GlowPulseLow(), 245);
    ui::drawUITextTwinned(dst, "PAUSED", st.Accent, whole(r.X + 13), whole(r.Y + (r.H - sz) / 2 - 1), sz);
}

// The ARIA slot whose target is being chosen (0..3), while not paused; else -1.
int64_t ariaTargetingSlot(const sceneView& s) {
    // The range check lets callers use the result directly as an index into the abilities.
    const int64_t slot = s.ariaView().aria.targetingSlot;
    return s.State() != StatePaused && slot >= 0 && slot < 4 ? slot : -1;
}

}  // namespace

void gameplayHUD::drawFooterText(drovik::Image* dst, const footerTextLines& l, double x, double y, double w,
                                 bool right) {
    if (w <= 20) return;
    // The second line grows with the UI scale from what it reads at 100 %.
    double ps = ui::FitUIFontSize(l.primary, w, 13, 8);
    double ss = ui::FitUIFontSize(l.secondary, w, ui::ReadableBaseSize(10), 7);
    // For right alignment each line is measured by itself, so both end at x + w although their
    // lengths and sizes differ.
    double px = x, sx = x;
    if (right) {
        px = x + w - ui::MeasureText(l.primary, ps).first;
        sx = x + w - ui::MeasureText(l.secondary, ss).first;
    }
    ui::drawUITextTwinned(dst, l.primary, l.color, whole(px), whole(y + 9), ps);
    ui::drawUITextTwinned(dst, l.secondary, {255, 255, 255, 160}, whole(sx), whole(y + 32), ss);
}

// The order decides what is shown: an open menu hides ARIA targeting, which in turn hides the
// speed. The PAUSED box is drawn apart from these lines.
footerTextLines gameplayHUD::desktopFooterStatusLines(const sceneView& s, const hudInputs& in) {
    footerTextLines l;
    if (in.pauseMenuOpen) {
        l.primary = ui::FrameText(std::string_view("MENU OPEN"));
        l.secondary = ui::FrameText(std::string_view("ESC RESUME"));
        l.color = cyan;
        return l;
    }
    if (const int64_t slot = ariaTargetingSlot(s); slot >= 0) {
        l.primary = ui::FrameText(std::string_view("ARIA TARGETING"));
        // A slot without a definition has no name to show, so a general request stands in for it.
        if (const auto* def = s.ariaView().aria.abilities[size_t(slot)].Def) {
            auto& b = text.begin();
            b.append(def->Name);
            asciiUpperInPlace(b);
            l.secondary = text.finish();
        } else {
            l.secondary = ui::FrameText(std::string_view("SELECT TARGET"));
        }
        l.color = purple;
        return l;
    }
    const double speed = s.GameSpeed();
    l.primary = text.frameFloatText("SPEED ", 1, "x", speed);
    l.secondary = ui::FrameText(std::string_view("-/+ SPEED   ESC MENU"));
    // Speed 0.5 is cyan, 1 and 1.5 are white, and 2 is orange.
    l.color = speed < 1.0 ? cyan : speed <= 1.5 ? white : orange;
    return l;
}

// A selection of several towers comes first, then one placed tower, then the tower type chosen for
// building; the key hints remain for when none applies.
footerTextLines gameplayHUD::desktopFooterContextLines(const sceneView& s) {
    footerTextLines l;
    const auto& sel = s.inputView().sel;
    if (sel.towers.size() > 1) {
        l.primary = text.frameIntText("", int64_t(sel.towers.size()), " TOWERS SELECTED");
        l.secondary = ui::FrameText(std::string_view("[U] UPGRADE ALL   [S] SELL ALL   [L] LOCK"));
        l.color = cyan;
        return l;
    }
    if (const Tower* t = sel.placed.get(); t != nullptr && t->Def != nullptr) {
        const auto& def = *t->Def;
        l.primary = ui::FrameText(names.displayName(def.Name, t->Level));
        auto& b = text.begin();
        b.append(t->IsHero ? "HERO LV." : "XP LV.");
        appendInt(b, t->IsHero ? t->HeroLevel : t->XPLevel);
        b.append("  TARGET ");
        // Active mode 39 has a fixed label that outranks the tower's setting. Otherwise an
        // override of -1 falls back to the definition's mode, while an override of 2 is shown as
        // 2.
        b.append(targetModeLabel(t->ActiveMode == 39                 ? 4
                                 : int64_t(t->TargetingOverride) == -1 ? int64_t(def.TargetMode)
                                                                       : int64_t(t->TargetingOverride)));
        b.append("  KILLS ");
        appendInt(b, t->TotalKills);
        l.secondary = text.finish();
        l.color = {def.Color.R, def.Color.G, def.Color.B, def.Color.A};
        return l;
    }
    // An id that is empty or has no definition falls through to the lines for no selection.
    if (const auto* def = sel.tower.empty() ? nullptr : data::GetTower(sel.tower)) {
        auto& b = text.begin();
        b.append("BUILD ");
        b.append(def->Name);
        // Starts at 6, the length of "BUILD ", which is already in capitals, so just the name is
        // converted.
        asciiUpperInPlace(b, 6);
        // The first line is finished before the builder is begun again for the second.
        l.primary = text.finish();
        auto& c = text.begin();
        c.push_back('$');
        appendInt(c, s.modifiedTowerCost(def));
        c.append("   CLICK TO PLACE   1-8 / CTRL+1-8 SWITCH");
        l.secondary = text.finish();
        l.color = {def->Color.R, def->Color.G, def->Color.B, def->Color.A};
        return l;
    }
    l.primary = ui::FrameText(std::string_view("NO TOWER SELECTED"));
    l.secondary = ui::FrameText(std::string_view("H HERO   1-8 / CTRL+1-8 TOWERS   DRAG SELECT"));
    l.color = cyan;
    return l;
}

// Returns the deck's left edge and width so that the footer can line up with it; on a tablet, or
// while no deck is shown, there is nothing to line up with. The same reprise flag goes to both the
// test and the layout, as both depend on it.
std::optional<std::pair<double, double>> footerAriaDeck(const sceneView& s, const hudMetrics& m) {
    const RepriseState* r = s.repriseView().repriseState;
    const bool reprise = r != nullptr && !r->Hidden;
    const auto& aria = s.ariaView().aria;
    if (m.tablet() || !ariaDeckShown(aria, m, reprise)) return std::nullopt;
    const auto d = ariaHUDLayout(m, reprise);
    return std::pair{d.X, d.W};
}

void gameplayHUD::drawDesktopFooter(drovik::Image* dst, const sceneView& s, const hudInputs& in, const hudMetrics& m) {
    if (m.phone() || m.footerHeight <= 0) return;
    const auto deck = footerAriaDeck(s, m);
    const auto f = desktopFooterLayout(m, deck);
    const bool grouped = in.groupedBars;
    const double t = s.world().time;
    // The strip covers what the battlefield queued under it (a placement reason among them).
    ui::FlushReadableRegion(dst, 0, f.y, f.width, f.height);
    // A versus match plays on under its menu: nothing reads PAUSED then.
    const bool paused = s.State() == StatePaused || (in.pauseMenuOpen && s.world().gameMode != ModeVersus);
    // The chassis lies under all sections and must be drawn before them.
    if (grouped) drawHUDGroupedChassis(dst, cyan, ui::AccentTop, 0, f.y, f.width, f.height, t);
    // On a tablet the context section carries the paused look; on desktop the PAUSED box goes into
    // the status section further down.
    const bool pausedLook = m.tablet() && paused;
    drawDesktopFooterSection(dst, cyan, pausedLook, grouped, f.contextX, f.y, f.contextW, f.height);
    // With a context width of 400, half of it is 200 and the box gets at most 96. The text then
    // has 400 - 26 - 96 - 12 = 266 and ends 12 short of the box.
    const double pw = pausedLook ? desktopFooterPausedBoxWidth(f.contextW / 2) : 0;
    drawFooterText(dst, desktopFooterContextLines(s), f.contextX + 16, f.y,
                   std::max(0.0, f.contextW - 26 - pw - (pw > 0 ? 12 : 0)), false);
    if (pw > 0) drawPausedBox(dst, t, f.contextX + f.contextW - pw - 10, f.y + 7, pw, f.height - 14, 24, 28);
    // The label needs both a deck and room reserved for it in the layout.
    if (f.ariaW > 0 && deck) {
        if (!grouped) drawHUDFloatingModule(dst, purple, f.ariaX, f.y + 3, f.ariaW, f.height - 6, t);
        ui::drawUITextTwinned(dst, "ARIA", purple, whole(f.ariaX + 16), whole(f.y + f.height / 2 - 9), 17);
    }

    if (auto help = desktopFooterHelpButtonRect(m, f)) {
        const bool hov = hovered(in, *help);
        const bool controlsOpen = in.pauseMenuOpen && s.presentation().pause.controlsOpen;
        // Open controls outrank the pointer; otherwise a held button over the help button shows it
        // pressed, and the pointer alone shows it hovered.
        uint8_t st = controlsOpen ? 4 : hov ? (in.leftHeld ? 3 : 1) : 0;
        auto r = drawHUDControlSurface(dst, cyan, st, grouped, help->X, help->Y, help->W, help->H, t);
        RGBA c = {cyan.R, cyan.G, cyan.B, uint8_t(hov || controlsOpen ? 255 : 205)};
        double tw = ui::MeasureVaveText("?", 18);
        ui::DrawVaveText(dst, "?", c, r.X + (r.W - tw) / 2, ui::VerticalCenterVaveY(r.Y, r.H, 18), 18, 1.2);
    }
    if (!grouped && !m.tablet() && f.statusW > 4)
        drawHUDFloatingModule(dst, cyan, f.statusX + 3, f.y + 3, f.statusW - 6, f.height - 6, t);
    // The tablet strip draws its own controls where they fit.
    if (m.tablet() && drawTabletFooterControls(dst, s, in, m, text, autoSendBtn)) return;

    // These are narrowed step by step: 10 off each side here, then the PAUSED box, and what
    // remains goes to the lines and speed buttons.
    double x = f.statusX + 10, w = f.statusW - 20;
    const double y = f.y, h = f.height;
    if (w <= 20) return;
    if (paused) {
        const double bw = desktopFooterPausedBoxWidth(w);
        drawPausedBox(dst, t, x, y + 7, bw, h - 14, 122, 45);
        // The box and a gap of 12 are taken from the left: a box 100 wide moves the lines right by
        // 112 and shortens them by 112.
        x += bw + 12, w -= bw + 12;
    }
    const auto lines = desktopFooterStatusLines(s, in);
    // The buttons appear when the status lines show the speed, not the menu or ARIA targeting, and
    // not while paused.
    const bool speedShown =
        !m.tablet() && !in.pauseMenuOpen && !paused && ariaTargetingSlot(s) < 0 && s.State() < 2;
    auto sp = speedShown ? desktopSpeedControlsRectLayout(x, y, w, h) : speedControlRects{};
    // Without usable button places the lines take the full remaining width; otherwise they keep to
    // the text part of the layout.
    if (!sp.ok) {
        drawFooterText(dst, lines, x, y, w, true);
        return;
    }
    drawFooterText(dst, lines, sp.textX, y, sp.textW, true);
    const int64_t i = s.GameSpeedIndex();
    // The flag goes false at each end of the range: index 0 turns it off for the minus button, and
    // the highest allowed index turns it off for the plus button.
    drawDesktopControlButtonMaterial(dst, s, in, "-", "SLOW", i > 0, false, false, sp.slower, cyan);
    drawDesktopControlButtonMaterial(dst, s, in, "+", "FAST", i < s.maxAllowedGameSpeedIndex(), false, false,
                                     sp.faster, yellow);
}

}  // namespace hw::gameplay::hud
