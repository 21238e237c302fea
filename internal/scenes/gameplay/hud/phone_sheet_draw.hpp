#pragma once

// Drawing of the phone's decision sheets (input/phone_decision.hpp): the
// escalation picker and its HUD chip, and the multiplayer dialogs. Every
// sheet is laid out by the same function input hit-tests with.

#include <string_view>

#include "internal/scenes/gameplay/host/deps.hpp"
#include "internal/scenes/gameplay/input/control_layout.hpp"
#include "internal/scenes/gameplay/input/phone_decision.hpp"

namespace drovik {
class Image;
class ImageView;
}

namespace hw::gameplay {
class sceneView;
class sceneOverlayView;
}

namespace hw::gameplay::hud {

// Wrapped heights as the toolkit's wrapped-text layout gives them; the host
// hands it to input (presentationControls::SheetText).
struct toolkitSheetText final : wrappedTextMeasure {
    double WrappedTextHeight(std::string_view text, double maxWidth, double size) const override;
};

// A view of dst over a reference rectangle (at the layout scale, cut to the
// image); null when nothing of it is left.
drovik::Image* phoneControlClip(drovik::Image* dst, drovik::ImageView& view, const phoneControlRect& r);

void drawPhoneDecision(drovik::Image* dst, const phoneDecisionLayout& l, const phoneDecisionState& st, double time);

// The open escalation sheet, when the phone shows one.
void drawPhoneEscalation(drovik::Image* dst, const sceneView& s, const layoutMetrics& m);
// The chip summarising the active modifiers, while no sheet is open.
void drawPhoneEscalationHUD(drovik::Image* dst, const sceneView& s, const layoutMetrics& m);

// The multiplayer dialog; returns the rectangle of its "leave" button (zero
// width without one), which the scene keeps as its leave button.
phoneControlRect drawPhoneVersusDialog(drovik::Image* dst, const sceneOverlayView& s, const layoutMetrics& m, std::string_view title,
                                       std::string_view body, bool offerLeave, bool leaveConfirm);
// The multiplayer dialog this frame's update prepared, over everything; nothing without one.
void drawPhoneMultiplayerDialog(drovik::Image* dst, const sceneView& s, const layoutMetrics& m);
phoneControlRect drawPhoneDisconnectDialog(drovik::Image* dst, const sceneOverlayView& s, const layoutMetrics& m,
                                           bool peerDisconnected, bool reconnecting);

}  // namespace hw::gameplay::hud
