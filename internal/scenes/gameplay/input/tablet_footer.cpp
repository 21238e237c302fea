/*
 * Lays out, styles and hit-tests the tablet footer controls, and places the overlay's bottom
 * button. One strip computed from the layout metrics feeds the control rectangles, and the tap
 * handler tests against those same rectangles, so a change to the strip moves the touch areas too.
 * Looks are rebuilt from wave, mode and pause state on request, and pointer state is then applied
 * to their base surface state. Nothing is cached here, so callers need current metrics.
 */
#include "internal/scenes/gameplay/input/tablet_footer.hpp"

#include <algorithm>

#include "internal/scenes/gameplay/aria/aria.hpp"
#include "internal/scenes/gameplay/input/dispatch.hpp"
#include "internal/scenes/gameplay/input/phone_hud.hpp"
#include "internal/scenes/gameplay/handles/input_room.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"
#include "internal/scenes/gameplay/parts/host_services.hpp"
#include "internal/ui/touchcontrols/overlay.hpp"

namespace hw::gameplay {

namespace {

constexpr data::Color green{0, 255, 100, 255}, cyan{0, 255, 255, 255}, grey{100, 100, 100, 255},
    white{255, 255, 255, 255}, yellow{255, 255, 0, 255};

// Modes listed first have no last wave. Otherwise the count decides: with 10 waves, WaveNumber 9
// still gives true and 10 gives false.
bool moreWaves(inputRoomView s) {
    const GameMode g = s.world().gameMode;
    if (g == ModeEndless || g == ModeDaily || g == ModeEscalation || g == ModeVersus || g == ModeEndlessMaze) return true;
    if ((g == ModeCustom || g == ModeMaze) && s.world().rules.customEndless) return true;
    return s.waves().waveMgr.WaveNumber < int64_t(s.waves().waves.size());
}

bool wavesLocked(inputRoomView s) {
    const GameMode g = s.world().gameMode;
    return g == ModeHeroShowcase || g == ModeVersus || !tutorialAllowsManualWave(s.companionView());
}

}  // namespace

// Anchored to the bottom right inside the insets, with the help slot 8 to the left of the
// controls. With no side insets, width 1000 and a touch target of 44, helpW is 58 and the controls
// get max(276, 300) = 300. On a narrow screen the room left beside the help slot caps that width.
tabletFooterStrip tabletFooterStripLayout(const layoutMetrics& m) {
    if (!m.tablet()) return {};
    tabletFooterStrip f;
    const double h = std::max(m.footerHeight, m.minTouchTarget);
    const double u = std::max(0.0, m.screenW - m.insetLeft - m.insetRight);
    f.helpW = std::max(58.0, m.minTouchTarget + 12);
    const double w = std::min(u - f.helpW - 8, std::max(4 * std::max(60.0, m.minTouchTarget) + 36, 0.3 * u));
    f.helpX = m.screenW - m.insetRight - w - 8 - f.helpW;
    f.controls = {f.helpX + f.helpW + 8, m.screenH - m.insetBottom - h, w, h};
    return f;
}

phoneControlRect tabletFooterControlsArea(const layoutMetrics& m) { return tabletFooterStripLayout(m).controls; }

tabletFooterControls tabletFooterControlsRects(const layoutMetrics& m) {
    tabletFooterControls c;
    if (!m.tablet()) return c;
    const phoneControlRect a = tabletFooterControlsArea(m);
    const double t = std::max(60.0, m.minTouchTarget);
    // The 12 is the padding of 6 at both ends and the 24 is three gaps of 8; their sum is the 36
    // in the strip's minimum width, so keep them in step. Too little room leaves ok unset, and the
    // tap handler then ignores the point.
    const double spare = a.W - 12 - 24 - 4 * t;
    if (spare < 0) return c;
    // The shares 2, 1, 2.5 and 2.5 add up to 8, so the controls fill the strip exactly. A width of
    // 300 with t = 60 leaves 24 spare, s = 3, and widths 66, 63, 67.5 and 67.5.
    const double s = spare / 8;
    double x = a.X + 6;
    // Advances x by reference, so the order of the calls below is the left-to-right order on
    // screen.
    auto next = [&](double w) {
        phoneControlRect r{x, a.Y, w, a.H};
        x += w + 8;
        return r;
    };
    c.wave = next(2 * s + t);
    c.autoToggle = next(s + t);
    c.playPause = next(2.5 * s + t);
    c.speedMenu = next(2.5 * s + t);
    c.ok = true;
    return c;
}

// Ungrouped controls are drawn 3 shorter at top and bottom; the rectangle used for taps keeps its
// full height.
phoneControlRect tabletFooterControlVisualRect(bool grouped, const phoneControlRect& r) {
    if (grouped) return r;
    return {r.X, r.Y + 3, r.W, std::max(0.0, r.H - 6)};
}

tabletFooterLooks tabletFooterControlLooks(inputRoomView s) {
    tabletFooterLooks l;
    // A lock overrides the stored AutoSend flag, so a locked auto send isn't shown as running.
    const bool autoOn = s.waves().waveMgr.AutoSend && !autoSendLocked(s);
    const bool more = moreWaves(s), locked = wavesLocked(s), canStart = s.canSpawnNextWave();
    const bool versus = s.world().gameMode == ModeVersus;
    auto& wv = l.wave;
    wv.size = 18;
    if (versus || autoOn) {
        wv.label = "AUTO", wv.color = green;
    } else if (!more) {
        wv.label = "\u2014", wv.color = grey;
    } else {
        wv.label = "WAVE";
        if (locked || !canStart)
            wv.color = grey;
        else if (s.waves().waveMgr.isActive)
            wv.color = green;
        else
            wv.pulseToGreen = true, wv.color = green;
    }
    // Running auto send wins over the lock and wave checks; 0 needs a wave left, no lock and
    // permission to spawn.
    wv.state = autoOn ? 4 : (more && !locked && canStart) ? 0 : 5;

    const bool autoLocked = autoSendLocked(s), on = s.waves().waveMgr.AutoSend;
    l.autoToggle = {"AUTO", 14, autoLocked ? grey : on ? green : white, uint8_t(autoLocked ? 5 : on ? 4 : 0)};

    const bool paused = s.State() == StatePaused;
    l.playPause = {paused ? "PLAY" : "PAUSE", 16, paused ? green : cyan, uint8_t(paused ? 4 : 0)};
    if (paused) {
        l.speedMenu = {"MENU", 16, cyan, 4};
        l.speedMenu.pulseAlpha = true;
    } else {
        const bool fast = s.GameSpeed() > 1.5;
        l.speedMenu = {"", 18, fast ? yellow : cyan, uint8_t(fast ? 4 : 0)};
        l.speedMenu.speedText = true;
    }
    return l;
}

// Bases 5 and 6 never react to the pointer. A touch inside counts as pressed by itself, while the
// mouse also needs its left button held. Hover changes only base 0, so a control at 4 stays 4
// until pressed.
uint8_t tabletFooterControlSurfaceState(uint8_t base, const tabletPointer& p, const phoneControlRect& r) {
    if (base == 5 || base == 6 || p.hoverSuppressed || p.inputBlocked) return base;
    const bool over = r.ContainsInclusive(p.mouseX, p.mouseY);
    bool pressed = over && p.leftHeld;
    for (const geom::Vec2& t : p.touches) pressed = pressed || r.ContainsInclusive(t.X, t.Y);
    if (pressed) return 3;
    return over && base == 0 ? 1 : base;
}

bool handleTabletFooterControlsInput(inputRoom s, const layoutMetrics& m, double x, double y) {
    const tabletFooterControls c = tabletFooterControlsRects(m);
    if (!c.ok) return false;
    const GameMode mode = s.world().gameMode;
    if (c.wave.ContainsInclusive(x, y)) {
        // In versus the tap starts nothing but is still reported as handled.
        if (mode != ModeVersus) startWaveFromLocalInput(s);  // refuses in the showcase and held tutorial steps
        return true;
    }
    if (c.playPause.ContainsInclusive(x, y)) {
        playPauseFromLocalTouch(s);
        return true;
    }
    if (c.speedMenu.ContainsInclusive(x, y)) {
        speedOrMenuFromLocalTouch(s);
        return true;
    }
    return false;
}

phoneControlRect tabletOverlayBottomButtonRect(const layoutMetrics& m) {
    const double W = std::max(0.0, m.screenW - m.insetLeft - m.insetRight);
    const double H = std::max(0.0, m.screenH - m.insetTop - m.insetBottom);
    const double w = std::min(W, std::max(160.0, m.minTouchTarget));
    const double h = std::min(H, std::max(62.0, m.minTouchTarget));
    // The top edge sits 120 above the bottom inset, or h above it when h is larger, so the button
    // doesn't run past that inset. With height 800, no insets and a touch target of 44, it spans
    // 680 to 742.
    return {m.insetLeft + (W - w) / 2, std::max(m.insetTop, m.insetTop + H - std::max(120.0, h)), w, h};
}

// Changes the overlay's buttons in place, matching by ID and skipping null entries; without an
// overlay it does nothing.
void repositionTabletOverlay(inputRoom s, const layoutMetrics& m) {
    touchcontrols::Overlay* o = s.host().overlay;
    if (o == nullptr) return;
    const phoneControlRect r = tabletOverlayBottomButtonRect(m);
    for (touchcontrols::ButtonState* b : o->Buttons) {
        if (b == nullptr || b->ID != overlayBottomButtonAction) continue;
        b->X = r.X, b->Y = r.Y, b->W = r.W, b->H = r.H;
    }
}

}  // namespace hw::gameplay
