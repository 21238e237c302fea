#pragma once

// The phone HUD band's geometry and taps: three status zones (economy, wave,
// core health), the threat roster after them, then AUTO, WAVE, PAUSE and the
// speed (MENU while paused) control, and UNDO floating below the band. Pure
// functions of the screen values, so drawing and hit-testing agree.

#include <cstdint>
#include <string>

#include "internal/scenes/gameplay/host/deps.hpp"
#include "internal/scenes/gameplay/handles/input_room.hpp"
#include "internal/scenes/gameplay/input/control_layout.hpp"

namespace hw::gameplay {

struct phoneHUDControls {
    double waveX = 0, pauseX = 0, speedX = 0, y = 0;
    double wSmall = 0, wWave = 0, h = 0;
};
phoneHUDControls phoneHUDControlLayout(const layoutMetrics& m, double sw, double hud);
phoneControlRect phoneHUDAutoButtonBounds(const layoutMetrics& m, double sw, double hud);
// The phone HUD's rightmost control, MENU while paused, edges included.
bool hitMenuButton(const layoutMetrics& m, double x, double y);

struct phoneHUDZones {
    bool laidOut = false;
    double economyX = 0, economyW = 0, waveX = 0, waveW = 0, healthX = 0, healthW = 0;
    double right() const { return healthX + healthW; }
};
// The zones shrink in turn (economy, health, wave) to their minimums; past
// that they are not laid out.
phoneHUDZones phoneHUDStatusZoneLayout(const layoutMetrics& m, double sw, double hud);
// The zones at the band's place; zero-sized when not laid out.
phoneControlRect phoneHUDEconomyZoneBounds(const layoutMetrics& m);
phoneControlRect phoneHUDWaveZoneBounds(const layoutMetrics& m);
phoneControlRect phoneHUDHealthZoneBounds(const layoutMetrics& m);
// Where the threat roster may lie: from the health zone (the rail when the
// zones leave it no room) to AUTO, across the band.
phoneControlRect phoneThreatRosterBand(const layoutMetrics& m);
// The roster a tap may hit, as the HUD lays it out (presentationControls);
// zero-sized while none is shown.
phoneControlRect phoneThreatRosterBounds(inputRoomView s, const layoutMetrics& m);
// UNDO, right-aligned with the speed control under the band (under the boss bar in a boss fight).
phoneControlRect phoneUndoButtonBounds(const layoutMetrics& m, bool bossActive);

// 9999, 12.3K, 1000.0K, 1.2M.
void appendPhoneHUDValue(std::string& out, int64_t value);

// A tap in the band or on UNDO; true: taken.
bool handlePhoneHUDInput(inputRoom s, const layoutMetrics& m, double x, double y);
// The touch controls' PLAY/PAUSE (in versus: the pause menu) and speed
// control (MENU while paused), shared by the phone band and the tablet footer.
void playPauseFromLocalTouch(inputRoom s);
void speedOrMenuFromLocalTouch(inputRoom s);
// The open detail closes by itself 5 s after it opened.
void updatePhoneHUDDetails(inputRoom s, double dt);

}  // namespace hw::gameplay
