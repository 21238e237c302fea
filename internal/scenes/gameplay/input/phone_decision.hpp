#pragma once

// The phone's decision sheet: a full-panel modal with a title, a scrolling
// list of cards and a bar of buttons. It is described by plain data, laid out
// afresh on every draw and update, and driven once per frame; the caller keeps
// a phoneDecisionState per sheet and decides what each chosen id means. The
// phone escalation picker and the multiplayer dialogs use it.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "internal/data/ids.hpp"
#include "internal/scenes/gameplay/host/deps.hpp"
#include "internal/scenes/gameplay/handles/input_room.hpp"
#include "internal/scenes/gameplay/parts/layout.hpp"
#include "internal/scenes/gameplay/input/control_layout.hpp"
#include "internal/scenes/gameplay/parts/phone_state.hpp"

namespace hw::gameplay {

struct phoneDecisionRowLayout {
    phoneDecisionRow row;
    phoneControlRect rect, title, body;  // already moved by the scroll
};

struct phoneDecisionLayout {
    phoneControlRect panel, titleRect, body;
    std::vector<phoneDecisionRowLayout> rowLayouts;
    std::vector<phoneControlRect> actionRects;
    std::string title;
    std::vector<phoneDecisionRow> rows;
    std::vector<phoneDecisionAction> actions;
    double unit = 1;
    double titleSize = 20, bodySize = 17, actionSize = 15;
    double maxScroll = 0;
    double minTouch = 0;  // the screen's touch target, for the sliver rule
};

// Heights of wrapped UI text as the toolkit wraps it; the presentation layer
// supplies it, so the sheet's input and drawing measure alike.
class wrappedTextMeasure {
public:
    virtual ~wrappedTextMeasure() = default;
    virtual double WrappedTextHeight(std::string_view text, double maxWidth, double size) const = 0;
};

// Reference pixels per platform point where the platform reported its safe area, else 1.
double phoneLayoutUnit(const layoutMetrics& m);
// The panel rectangle the sheet covers.
phoneControlRect phoneDecisionPanelRect(const layoutMetrics& m);

phoneDecisionLayout buildPhoneDecision(const wrappedTextMeasure& text, const layoutMetrics& m, std::string_view title,
                                       std::span<const phoneDecisionRow> rows,
                                       std::span<const phoneDecisionAction> actions, double scroll);
// The chosen id under a point; empty for nothing choosable.
std::string phoneDecisionAt(double x, double y, const phoneDecisionLayout& l);
// The focus list's entry that focus points at, clamped: a row index for a
// card, the row count plus the action index for a button; -1 for an empty list.
int64_t phoneDecisionFocusedEntry(const phoneDecisionLayout& l, int64_t focus);

// The multiplayer dialog's sheet for a title and body; a new text resets its page.
const phoneDecisionContent& preparePhoneVersusDialog(inputRoom s, std::string_view title, std::string_view body,
                                                     bool offerLeave, bool leaveConfirm);
std::string updatePhoneVersusDialog(inputRoom s, InputView* in, const layoutMetrics& m);
// The disconnect dialog's title and body for the connection's state.
struct phoneDisconnectText {
    std::string_view title, body;
};
phoneDisconnectText phoneDisconnectDialogText(bool peerDisconnected, bool reconnecting);

// On the phone, the disconnect dialog while the link shows as down (never
// over a decided versus match's verdict), prepared for this frame's drawing;
// false, with nothing left to draw, when none shows.
bool preparePhoneMultiplayerDialog(inputRoom s, const layoutMetrics& m);
// The phone's match dialog in the frame's connection step: while a recovery
// is pending or the link is down it is the frame's only input ("leave"
// leaves the match) and the frame ends there. True when it took the frame.
bool updatePhoneMultiplayerDialogFrame(inputRoom s, InputView* in);

}  // namespace hw::gameplay
