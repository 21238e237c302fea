#pragma once

// The frame the phone's detail overlays share over the content panel: the
// BACK button, the action row at the foot, the body between them, and the
// backing that hides the list around them. Rectangles in reference pixels.

#include <cstdint>
#include <string_view>

#include "internal/game/layout.hpp"
#include "internal/draw/primitives.hpp"

namespace drovik {
class Image;
}

namespace hw::stageselect {

class hubServices;
class achievementsPage;
class transmissionsPage;

// The content panel under the header, top and height given, across the
// phone's panel (the safe area off the phone class).
game::UIRect phoneContentPanel(double top, double height);
game::UIRect phoneOverlayBack(const game::UIRect& panel);
game::UIRect phoneOverlayActionRow(const game::UIRect& panel);
game::UIRect phoneOverlayBody(const game::UIRect& panel);
void drawPhoneOverlayBacking(drovik::Image* dst, const game::UIRect& panel);
// Pressed while hovered with the button held (leftDown) and hover on, else
// hovered or idle.
uint8_t phonePointerState(bool leftDown, const game::UIRect& r);
// The raised action button of the phone overlays and pages, with its label.
void drawPhoneActionButton(drovik::Image* dst, hubServices& hub, std::string_view label, shapes::RGBA fill,
                           const game::UIRect& r, shapes::RGBA accent, shapes::RGBA labelColor, bool disabled);

// The codex pages' detail overlays over the content panel: their panel,
// whether a tap closes them (on BACK or outside the panel), their frame (the
// veil, the panel, BACK and the title) giving the body's top, and the
// achievement's and transmission's bodies.
game::UIRect phoneCodexOverlayPanel(const game::UIRect& panel);
bool phoneCodexOverlayTapCloses(const game::UIRect& panel, double x, double y);
double drawPhoneCodexOverlayFrame(drovik::Image* dst, hubServices& hub, std::string_view title, shapes::RGBA accent);
void drawPhoneAchievementOverlay(drovik::Image* dst, hubServices& hub, achievementsPage& achievements);
void drawPhoneTransmissionOverlay(drovik::Image* dst, hubServices& hub, const transmissionsPage& transmissions);

}  // namespace hw::stageselect
