#pragma once

// The escalation mode's picker on the phone: decision sheets to choose,
// purge and review modifiers, and the HUD chip summarising the active ones.
// While a sheet is open the encounter waits: the scene's update hands the
// frame to updatePhoneEscalation and does nothing else.

#include <string_view>

#include "internal/scenes/gameplay/host/deps.hpp"
#include "internal/scenes/gameplay/handles/input_room.hpp"
#include "internal/scenes/gameplay/input/phone_decision.hpp"

namespace hw::gameplay {

// The sheet for the escalation state: purge, choice or the read-only list.
phoneDecisionContent phoneEscalationContent(inputRoomView s);
void activatePhoneEscalation(inputRoom s, std::string_view id);
// A sheet is open: phone class, escalation mode, a pick due or the list open,
// the encounter not ended.
bool phoneEscalationSheetOpen(inputRoomView s, const layoutMetrics& m);
void updatePhoneEscalation(inputRoom s, InputView* in, const layoutMetrics& m);

phoneControlRect phoneEscalationHUDRect(const wrappedTextMeasure& text, const layoutMetrics& m);
// A new touch or, failing that, a left click on the chip in this frame.
bool phoneEscalationHUDTapped(inputRoom s, InputView* in, const layoutMetrics& m);
// While the encounter runs on the phone in the escalation mode (pause menu
// closed, no enemy introduction): an open sheet takes the frame and holds the
// encounter; otherwise a tap on the chip opens the read-only list and takes
// the frame's input. True when the frame's input was taken.
bool phoneEscalationTakesFrame(inputRoom s, InputView* in, const layoutMetrics& m);

}  // namespace hw::gameplay
