#pragma once

// The Switchyard's routes button under the co-op HUD and its decision panel
// on the shared decision sheet.

#include <string_view>

#include "fork/drovik/image.hpp"
#include "internal/scenes/gameplay/coop/hud_view.hpp"
#include "internal/scenes/gameplay/input/phone_decision.hpp"

namespace hw::gameplay::hud {

// scale: the layout's scale factor.
void drawSwitchyardHUD(drovik::Image* dst, const coopHUDRect& button, std::string_view label, double scale, double time);
void drawSwitchyardDecision(drovik::Image* dst, const phoneDecisionContent& content, const phoneDecisionState& st,
                            const wrappedTextMeasure& text, const layoutMetrics& m, double time);

}  // namespace hw::gameplay::hud
