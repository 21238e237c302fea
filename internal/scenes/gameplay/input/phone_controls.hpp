#pragma once

// The phone's touch controls over the battlefield: the action bar with the
// ARIA fan, the long press on a tower, the tower drawer in the rail, and the
// frame's routing of new touches to them. Geometry is recomputed from the
// screen values on every call; points are the scene's local reference pixels.

#include <cstdint>
#include <optional>
#include <string>

#include "internal/scenes/gameplay/host/deps.hpp"
#include "internal/scenes/gameplay/handles/input_room.hpp"
#include "internal/scenes/gameplay/input/phone_layout.hpp"

namespace hw::gameplay {

struct ariaState;

struct Tower;

// ---- Action bar and ARIA fan ----

// The square of the ARIA and fan buttons, and the bar's height (REWIND's side).
double phoneFanButtonSize(const layoutMetrics& m);
double phoneActionBarHeight(const layoutMetrics& m);
double phoneActionBarTop(const layoutMetrics& m);

struct phoneActionBarButtons {
    phoneControlRect rewind;  // zero-sized without a Reprise
    phoneControlRect aria;
    phoneControlRect cancel;
};
phoneActionBarButtons phoneActionBarLayout(const layoutMetrics& m, bool hasReprise);
// The grouped chassis behind the bar; none when nothing is shown or it has no room.
std::optional<phoneControlRect> phoneActionBarChassisBounds(const layoutMetrics& m, bool show, double right,
                                                            double screenH, double left, double bottomInset);
// Two columns once a single column of count buttons would reach the HUD band.
bool ariaFanUse2Col(const layoutMetrics& m, int64_t count, double anchorY);
// The top-left corner of fan button j (counting equipped abilities only).
geom::Vec2 ariaFanBtnPos(const layoutMetrics& m, int64_t index, bool twoColumns, double anchorX, double anchorY);

// A new tap on the bar; true: taken.
bool handlePhoneActionBarInput(inputRoom s, const layoutMetrics& m, double x, double y);
// The fan's timer and the press feedback, once per frame.
void updatePhoneActionBar(inputRoom s, const layoutMetrics& m, double dt);
// A compact bark closes the fan; true when it was open.
bool closePhoneARIAFanForCompactBark(inputRoom s, const layoutMetrics& m);
// Lets go of ARIA's touch aim: no finger, preview or fan source, no slot.
void endARIATouchAiming(ariaState& a);

// ---- Long press ----

// Open battlefield for the phone's gestures: inside the panel and the game
// area, outside the rail, the HUD band and the shown upgrade panel.
bool isInGameArea(inputRoomView s, const layoutMetrics& m, double x, double y);
// Line i (0..4) of the held tower's quick facts, appended to out: its name;
// "LVL 3 XP+2"; "DMG: 12.5"; "RANGE: 150"; "DPS: 25.0  KILLS: 7".
void appendPhoneTowerTooltipLine(std::string& out, const Tower& t, int line);
void updatePhoneLongPress(inputRoom s, InputView* in, const layoutMetrics& m, double dt);

// ---- Tower drawer ----

// The roster index of the card under a point; none outside the rail's clip or
// where a card shows less than a touch target.
std::optional<int64_t> phoneTowerPanelTowerAt(inputRoomView s, const layoutMetrics& m, double x, double y);
bool selectPhoneTowerPanelTowerAt(inputRoom s, const layoutMetrics& m, double x, double y);
// A new tap in the rail's column belongs to the rail, whatever it hits.
bool handlePhoneTowerPanelInput(inputRoomView s, const layoutMetrics& m, double x, double y);
void updatePhoneTowerPanelScroll(inputRoom s, InputView* in, const layoutMetrics& m);
phoneControlRect phoneTowerPanelIconsRect(inputRoomView s, const layoutMetrics& m);
// The card of roster index i in the cached layout at the current scroll.
phoneControlRect phoneTowerCard(const PhoneTowerPanel& tp, int64_t i);
// The drawer's visible band and its largest scroll.
double phoneDrawerBandTop(const layoutMetrics& m);
double phoneDrawerBandBottom(const layoutMetrics& m);
double phoneDrawerMaxScroll(inputRoomView s, const layoutMetrics& m);

// ---- The frame's touches ----

// Runs the phone and tablet touch handling of one update: the layout watch,
// the long press, the drawer's scroll and the action bar's timer, then offers
// a new single touch to the controls in turn. Sets phone.touchesConsumed when
// the dispatcher must not see this frame's input.
void updatePhoneTouchFrame(inputRoom s, InputView* in, const layoutMetrics& m, double dt);

}  // namespace hw::gameplay
