#pragma once

// The view controls' touch half: touches that start on a view control are
// taken by it and stay its own until they lift; touches on the opponent's
// viewport hold a peek; the live match's handle drag moves the window.

#include <cstdint>
#include <optional>
#include <vector>

#include "internal/versus/present/controls.hpp"
#include "internal/versus/present/hud.hpp"

namespace hw::versus::present {

// The touch lists the view controls own. The live match record keeps all of
// them; the replay viewer's runtime keeps only the lists, never a drag.
struct versusTouchViewPointer {
    std::vector<uint64_t> touchIDs;  // scratch: the touches active this tick
    std::vector<uint64_t> peekTouchIDs;
    std::vector<uint64_t> ownedTouchIDs;
    versusPIPDragGesture pipTouchDrag;
    uint64_t pipTouchDragID = 0;
};

struct versusTouchSample {
    uint64_t ID = 0;
    double X = 0, Y = 0;  // reference pixels
};

struct versusTouchViewInput {
    versusPresentationMetrics Metrics;  // the screen's, without the anchor
    ArenaID Local = 0;
    bool LiveMatch = true;  // false for the replay viewer: no drag, a handle touch toggles split
    std::optional<ArenaViewportRect> HUDPanel;
    std::vector<versusTouchSample> Started;  // began this tick, in the engine's sorted order
    std::vector<versusTouchSample> Active;   // down this tick
};

void appendVersusTouchID(std::vector<uint64_t>& ids, uint64_t id);
void retainActiveVersusTouchIDs(std::vector<uint64_t>& ids, const std::vector<versusTouchSample>& active);

// The director HUD's touches of one tick: each that starts on the panel is
// pressed there once and owned by the view-control lists until it lifts.
// Answers whether any was taken (the match's touchConsumed).
bool activateVersusDirectorHUDTouches(const versusDirectorCommandHUDState& rush,
                                      const versusDirectorCommandHUDState& fermata,
                                      const std::vector<versusTouchSample>& started, const versusDirectorHUDLayout& l,
                                      const versusCommandRequest& request, versusTouchViewPointer& p);

versusViewControlAnswer updateVersusTouchViewControls(versusViewState& v, versusTouchViewPointer& p,
                                                      const versusTouchViewInput& in);

}  // namespace hw::versus::present
