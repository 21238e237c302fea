/*
 * Lays out the phone HUD band and turns taps on it into detail toggles, commands and pause or
 * speed requests. The geometry is chained from the right: speed, pause and wave are placed first,
 * AUTO hangs off wave, and the status zones share what is left between the tower rail and AUTO, so
 * a changed width on the right moves or shrinks the rest. handlePhoneHUDInput tests a tap against
 * these same rectangles. The details it opens sit in the run's phone state with their timers,
 * which updatePhoneHUDDetails counts down.
 */
#include "internal/scenes/gameplay/input/phone_hud.hpp"

#include <algorithm>
#include <charconv>

#include "internal/scenes/gameplay/aria/room.hpp"
#include "internal/scenes/gameplay/coop/room.hpp"
#include "internal/scenes/gameplay/endscreen/room.hpp"
#include "internal/scenes/gameplay/input/commands.hpp"
#include "internal/scenes/gameplay/input/dispatch.hpp"
#include "internal/scenes/gameplay/input/phone_layout.hpp"
#include "internal/scenes/gameplay/input/selection.hpp"
#include "internal/scenes/gameplay/handles/input_room.hpp"
#include "internal/scenes/gameplay/parts/host_services.hpp"
#include "internal/scenes/gameplay/handles/scene_view.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/parts/shell_state.hpp"
#include "internal/scenes/gameplay/commands/submit.hpp"

namespace hw::gameplay {

namespace {

constexpr double detailSeconds = 5;
constexpr double bossBarDrop = 64;

double panelRight(const layoutMetrics& m) { return m.panelX + m.panelW; }

phoneControlRect zoneRect(const layoutMetrics& m, double x, double w) {
    return {x, m.insetTop, w, phoneHUDHeight(m)};
}

// Tests x alone; handlePhoneHUDInput has already limited y to the band, so these controls take
// taps over its full height.
bool withinX(double x, double left, double width) { return x >= left && x <= left + width; }

// Opening one detail closes the other three.
void openOnly(phoneHUDDetails& d, bool phoneHUDDetails::*which) {
    // Read before all four are cleared. Read afterwards it would always be true, and a second tap
    // could not close an open detail.
    const bool open = !(d.*which);
    d.showEconomyDetails = d.showHealthDetails = d.showWavePreview = d.showThreatDetails = false;
    d.*which = open;
}

// Not while the upgrade panel shows or still slides out over it.
bool undoShown(inputRoomView s) {
    return localUndoRemaining(s) > 0 && !s.run().sel.showingUpgradeUI && s.presentation().uiAnim.upgradePanelSlide <= 0.001;
}

}  // namespace

phoneHUDControls phoneHUDControlLayout(const layoutMetrics& m, double sw, double hud) {
    phoneHUDControls c;
    c.wSmall = std::max(96.0, m.minTouchTarget);
    c.wWave = std::max(108.0, m.minTouchTarget);
    c.h = std::max(hud - 8, m.minTouchTarget);
    c.y = m.insetTop + 4;
    // Keeps the panel's right margin when sw differs from m.screenW. With no margin and sw 1280,
    // speed starts at 1280 - 16 - 96 = 1168, pause at 1168 - 8 - 96 = 1064 and wave at 1064 - 8 -
    // 108 = 948.
    const double right = sw - (m.screenW - panelRight(m));
    c.speedX = right - 16 - c.wSmall;
    c.pauseX = c.speedX - 8 - c.wSmall;
    c.waveX = c.pauseX - 8 - c.wWave;
    return c;
}

// Stricter than the band's own tap handling: y must also lie within the control's height, not just
// within the band.
bool hitMenuButton(const layoutMetrics& m, double x, double y) {
    const phoneHUDControls c = phoneHUDControlLayout(m, m.screenW, phoneHUDHeight(m));
    return x >= c.speedX && x <= c.speedX + c.wSmall && y >= c.y && y <= c.y + c.h;
}

phoneControlRect phoneHUDAutoButtonBounds(const layoutMetrics& m, double sw, double hud) {
    const phoneHUDControls c = phoneHUDControlLayout(m, sw, hud);
    const double side = std::max(62.0, m.minTouchTarget);
    return {c.waveX - 8 - side, c.y, side, c.h};
}

phoneHUDZones phoneHUDStatusZoneLayout(const layoutMetrics& m, double sw, double hud) {
    const phoneTowerRailLayout rail = currentPhoneTowerRailLayout(m);
    const double left = rail.rail.Right();
    const double room = phoneHUDAutoButtonBounds(m, sw, hud).X - 8 - left;
    const double touch = m.minTouchTarget;
    double e = std::max(104.0, touch), v = std::max(132.0, std::max(101.0, touch)), h = std::max(82.0, touch);
    // What the preferred widths lack in room; zero or less means they fit. With a rail ending at
    // 120, AUTO at 418 and a touch target of 62, the room is 290 against 318 wanted, so 28 are
    // missing: economy gives 18 and stops at 86, health gives 10 and ends at 72, wave keeps 132.
    double deficit = e + v + h - room;
    auto shrink = [&](double& width, double floor) {
        if (deficit <= 0) return;
        // A large touch target can make the width equal its floor; the zone then gives nothing and
        // the deficit passes to the next call.
        const double take = std::max(0.0, std::min(deficit, width - floor));
        width -= take;
        deficit -= take;
    };
    shrink(e, std::max(86.0, touch));
    shrink(h, std::max(70.0, touch));
    shrink(v, std::max(101.0, touch));
    phoneHUDZones z;
    // Still short with every zone at its floor: the default result goes back, with laidOut false
    // and all widths zero.
    if (deficit > 0 || e <= 0 || v <= 0 || h <= 0) return z;
    z.laidOut = true;
    z.economyX = left, z.economyW = e;
    z.waveX = left + e, z.waveW = v;
    z.healthX = left + e + v, z.healthW = h;
    return z;
}

phoneControlRect phoneHUDEconomyZoneBounds(const layoutMetrics& m) {
    const phoneHUDZones z = phoneHUDStatusZoneLayout(m, m.screenW, phoneHUDHeight(m));
    return z.laidOut ? zoneRect(m, z.economyX, z.economyW) : phoneControlRect{};
}
phoneControlRect phoneHUDWaveZoneBounds(const layoutMetrics& m) {
    const phoneHUDZones z = phoneHUDStatusZoneLayout(m, m.screenW, phoneHUDHeight(m));
    return z.laidOut ? zoneRect(m, z.waveX, z.waveW) : phoneControlRect{};
}
phoneControlRect phoneHUDHealthZoneBounds(const layoutMetrics& m) {
    const phoneHUDZones z = phoneHUDStatusZoneLayout(m, m.screenW, phoneHUDHeight(m));
    return z.laidOut ? zoneRect(m, z.healthX, z.healthW) : phoneControlRect{};
}

phoneControlRect phoneThreatRosterBand(const layoutMetrics& m) {
    const double hud = phoneHUDHeight(m);
    const double right = phoneHUDAutoButtonBounds(m, m.screenW, hud).X - 8;
    const phoneHUDZones z = phoneHUDStatusZoneLayout(m, m.screenW, hud);
    // The roster follows the zones only if more than 80 remain before its right end; otherwise it
    // starts 10 past the rail.
    const double left = z.laidOut && z.right() < right - 80 ? z.right() : currentPhoneTowerRailLayout(m).rail.Right() + 10;
    return {left, m.insetTop, std::max(0.0, right - left), m.topBarHeight};
}

phoneControlRect phoneThreatRosterBounds(inputRoomView s, const layoutMetrics& m) {
    presentationControls* c = s.host().controls;
    return c != nullptr ? c->ThreatRoster(s.view(), m) : phoneControlRect{};
}

phoneControlRect phoneUndoButtonBounds(const layoutMetrics& m, bool bossActive) {
    const double hud = phoneHUDHeight(m);
    const phoneHUDControls c = phoneHUDControlLayout(m, m.screenW, hud);
    const double w = std::max(124.0, m.minTouchTarget), h = std::max(62.0, m.minTouchTarget);
    // Right edges meet: with speed at 1168 and 96 wide, a button 124 wide starts at 1140 and ends
    // at 1264.
    return {c.speedX + c.wSmall - w, m.insetTop + hud + 8 + (bossActive ? bossBarDrop : 0), w, h};
}

// Values below 10000, negative ones included, are written in full. The choice of suffix comes
// before rounding, so 999999 stays in thousands and reads 1000.0K. Appends to out without clearing
// it.
void appendPhoneHUDValue(std::string& out, int64_t value) {
    char buf[32];
    std::to_chars_result r{};
    if (value > 999999) {
        // The end is given one short so that the suffix written at r.ptr still fits in buf.
        r = std::to_chars(buf, buf + sizeof buf - 1, double(value) / 1e6, std::chars_format::fixed, 1);
        *r.ptr++ = 'M';
    } else if (value < 10000) {
        r = std::to_chars(buf, buf + sizeof buf, value);
    } else {
        r = std::to_chars(buf, buf + sizeof buf - 1, double(value) / 1e3, std::chars_format::fixed, 1);
        *r.ptr++ = 'K';
    }
    out.append(buf, r.ptr);
}

bool handlePhoneHUDInput(inputRoom s, const layoutMetrics& m, double x, double y) {
    if (!m.phone()) return false;
    World& w = s.world();
    phoneHUDDetails& d = s.run().phone.details;
    // UNDO lies below the band, so it must be tested before the band check rejects the tap.
    if (undoShown(s) && phoneUndoButtonBounds(m, w.bossActive != nullptr).ContainsInclusive(x, y)) {
        undoLastPlacement(s);
        return true;
    }
    const double top = m.insetTop, hud = phoneHUDHeight(m);
    if (y < top || y > top + hud) return false;
    // The timer restarts only on opening. Closing counts as a taken tap too.
    auto toggle = [&](bool phoneHUDDetails::*which, double& timer) {
        openOnly(d, which);
        if (d.*which) timer = detailSeconds;
        return true;
    };
    // Asked before the zones, so where the two overlap the roster gets the tap.
    if (phoneThreatRosterBounds(s, m).ContainsInclusive(x, y))
        return toggle(&phoneHUDDetails::showThreatDetails, d.threatDetailDismiss);
    if (phoneHUDEconomyZoneBounds(m).ContainsInclusive(x, y))
        return toggle(&phoneHUDDetails::showEconomyDetails, d.hudDetailDismiss);
    if (phoneHUDWaveZoneBounds(m).ContainsInclusive(x, y)) {
        toggle(&phoneHUDDetails::showWavePreview, d.wavePreviewDismiss);
        // Only the tap that opens the preview counts, not the one that closes it.
        if (d.showWavePreview && w.gameMode == ModeTutorial) s.companion().noteWaveInfoSeen();
        return true;
    }
    if (phoneHUDHealthZoneBounds(m).ContainsInclusive(x, y))
        return toggle(&phoneHUDDetails::showHealthDetails, d.hudDetailDismiss);
    if (phoneHUDAutoButtonBounds(m, m.screenW, hud).ContainsInclusive(x, y)) {
        toggleAutoSendFromLocalInput(s);
        return true;
    }
    const phoneHUDControls c = phoneHUDControlLayout(m, m.screenW, hud);
    if (withinX(x, c.waveX, c.wWave)) {
        // In versus the tap starts no wave but is still taken.
        if (w.gameMode != ModeVersus) startWaveFromLocalInput(s);
        return true;
    }
    if (withinX(x, c.pauseX, c.wSmall)) {
        playPauseFromLocalTouch(s);
        return true;
    }
    if (withinX(x, c.speedX, c.wSmall)) {
        speedOrMenuFromLocalTouch(s);
        return true;
    }
    // Within the band but on no control, such as the 8 wide gap between pause and speed: the tap
    // is left to the caller.
    return false;
}

void playPauseFromLocalTouch(inputRoom s) {
    const GameMode mode = s.world().gameMode;
    const GameState state = s.shell().state;
    if (mode == ModeVersus) {
        (void)pauseAndOpenMenu(s.stage());
    } else if (state == StatePaused) {
        requestLocalResume(s.stage());
    } else if (state == StatePlaying || state == StateWaveComplete) {
        // A pause from a touch control comes back at 1x, but for a running co-op match's shared speed.
        const bool coopRun = mode == ModeCoop && s.coopOperation().runtime().Active;
        // The speed command follows only a pause that was granted, and only where appliesLocally
        // holds.
        if (requestLocalPause(s.stage()) && !coopRun && appliesLocally(s)) (void)submitTrustedCommand(s.commands(), indexCommand(commandKind::speed, 1));
    }
}

// While paused the control acts as MENU; otherwise each tap asks for the next speed in the cycle.
void speedOrMenuFromLocalTouch(inputRoom s) {
    if (s.shell().state == StatePaused) {
        (void)pauseAndOpenMenu(s.stage());
    } else {
        (void)requestGameSpeedFromLocalInput(s, nextSpeedCycleIndex(s));
    }
}

void updatePhoneHUDDetails(inputRoom s, double dt) {
    phoneHUDDetails& d = s.run().phone.details;
    auto countDown = [dt](double& timer, bool& open) {
        // Closed details are skipped. Economy and health share hudDetailDismiss, and since
        // openOnly leaves at most one of them open, the shared timer loses dt once per update, not
        // twice.
        if (!open) return;
        timer -= dt;
        if (timer <= 0) open = false, timer = 0;
    };
    countDown(d.hudDetailDismiss, d.showEconomyDetails);
    countDown(d.hudDetailDismiss, d.showHealthDetails);
    countDown(d.wavePreviewDismiss, d.showWavePreview);
    countDown(d.threatDetailDismiss, d.showThreatDetails);
}

}  // namespace hw::gameplay
