#pragma once

// The desktop screens of two modes: the escalation panel and its modifier
// picker, and the crescendo's question and finale wash. The phone draws its
// own sheets for both (phone_sheet_draw.hpp). The layouts are the scene's
// (`escalationCardLayout`, `crescendoButtonRects`), so what is drawn is what
// the input hit-tests.

#include <array>
#include <string_view>

#include "fork/drovik/image.hpp"
#include "internal/scenes/gameplay/host/deps.hpp"
#include "internal/scenes/gameplay/hud/layout.hpp"
#include "internal/ui/vave2/rgba.hpp"

namespace hw::gameplay {
class sceneView;
}

namespace hw::gameplay::hud {

// The pointer as the overlays test it, reference pixels.
struct modeOverlayPointer {
    double x = -1e9, y = -1e9;
    bool leftHeld = false;
};

// The pointer as the overlay of that owner sees it: none at all where the
// last shown frame put another overlay above this one (a pause menu over the
// card), so nothing under an overlay lights up where the press would not
// reach. Without a frame's claims, the hover suppression decides.
modeOverlayPointer pointerFor(const sceneView& s, const void* owner, const modeOverlayPointer& p);

// Mode 12: the active cards and their multiplier, top right of the game area.
void drawEscalationHUD(drovik::Image* dst, const sceneView& s, const hudMetrics& m);
// Mode 12 while the picker is open: up to three cards and the purge card.
void drawEscalationPicker(drovik::Image* dst, const sceneView& s, const modeOverlayPointer& p);
// The finale's wash over the whole screen, gold after a yes, blue after a no.
void drawCrescendoBreakFlare(drovik::Image* dst, const sceneView& s, const hudMetrics& m);
// The crescendo's question and its two answers, while it is open.
void drawCrescendoChoiceUI(drovik::Image* dst, const sceneView& s, const hudMetrics& m, const modeOverlayPointer& p);
void drawCrescendoButton(drovik::Image* dst, std::string_view label, ui::RGBA c, const std::array<double, 4>& r,
                         const modeOverlayPointer& p, double time);

// Widths as the toolkit draws them: heading text or UI text on one line.
struct toolkitTextMeasurer final : TextMeasurer {
    double MeasureText(std::string_view text, double size, bool heading) override;
};

}  // namespace hw::gameplay::hud
