#pragma once

// The Switchyard's controls (operation 4): the routes button under the co-op
// HUD, the decision panel on the shared decision sheet (the only place a
// route is previewed, confirmed or cancelled) and what the route overlay
// draws of the gates, the preview and the two kill boxes.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/data/waves.hpp"
#include "internal/geom/vec2.hpp"
#include "internal/scenes/gameplay/coop/hud_view.hpp"
#include "internal/scenes/gameplay/parts/phone_state.hpp"

namespace hw::gameplay {

class InputView;

// Route names by route choice; the Gunner's box of seat s is entry s.
inline constexpr std::array<std::string_view, 3> switchyardRouteNames{"North box", "South box", "Emergency lane"};

// Whether the controls may show and take input now.
bool switchyardUIAvailable(coopRoom room);
// The button under the co-op HUD's strip, in reference pixels.
coopHUDRect switchyardHUDButton(const layoutMetrics& m, const coopHUDRect& strip);
double switchyardTravelSeconds(coopRoom room, int64_t gate, int64_t choice);
std::string switchyardWaveSummary(const data::WaveDef& wave);
phoneDecisionContent switchyardDecisionSpec(coopRoom room);
void activateSwitchyardUIAction(coopRoom room, std::string_view id);
// One frame's input; true when the Switchyard took it.
bool updateSwitchyardUIInput(coopRoom room, InputView* in, const layoutMetrics& m);
// The button's label: the pending preview's route, or the panel's name.
std::string switchyardButtonLabel(coopRoom room);
bool switchyardPanelOpen(coopRoom room);
// Closes the panel where it shows; false when there was none to close.
bool closeSwitchyardPanel(coopRoom room);
// The panel's sheet state, kept with the co-op room.
phoneDecisionState& switchyardDecisionState(coopRoom room);

// Fills out (keeping its storage); false outside the Switchyard.
bool switchyardOverlayOf(coopRoom room, switchyardOverlay& out);

}  // namespace hw::gameplay
