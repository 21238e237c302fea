/*
 * Picks the state of a progression control and draws the controls and progress bars on shared UI
 * surfaces. The state byte from progressionSurfaceState is what drawProgressionControl takes to
 * style its raised surface. Both drawing functions return the surface's inside rectangle, so a
 * caller can place more content within the border.
 */
#include "internal/scenes/stageselect/armory/progression_controls.hpp"

#include <algorithm>

#include "internal/scenes/stageselect/deps.hpp"
#include "internal/scenes/stageselect/hub_services.hpp"
#include "internal/scenes/stageselect/page_kit.hpp"
#include "internal/scenes/stageselect/armory/skills.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/text.hpp"

namespace hw::stageselect {

// Null when the hub has no save or its save is not a progressionStore, so check before use.
progressionStore* progressionOf(hubServices& hub) { return dynamic_cast<progressionStore*>(hub.save()); }

uint8_t progressionSurfaceState(bool leftDown, bool enabled, bool locked, bool selected, bool active, bool hovered) {
    if (locked) return ui::StateLocked;
    if (!enabled) return ui::StateDisabled;
    // With hover suppressed, a held button falls through to active, selected or hover.
    if (hovered && leftDown && !ui::HoverInteractionsSuppressed()) return ui::StatePressed;
    if (active) return ui::StateFocused;
    if (selected) return ui::StateSelected;
    return hovered ? ui::StateHover : ui::StateIdle;
}

UIRect drawProgressWell(drovik::Image* dst, double time, RGBA track, RGBA fill, const UIRect& r, double fraction) {
    fraction = std::clamp(fraction, 0.0, 1.0);
    // NaN passes through the clamp, since its comparisons are false, and is the one value unequal
    // to itself.
    if (!(fraction == fraction)) fraction = 0;
    ui::SurfaceStyle st;
    st.Accent = fill, st.Fill = track, st.Elevation = ui::SurfaceRecessed, st.Time = time;
    auto in = ui::DrawSurface(dst, r.X, r.Y, r.W, r.H, st);
    // Measured on the inside, not on r: 0.25 of an inside 200 wide fills 50.
    double w = fraction * in.W;
    if (w > 0) shapes::DrawRect(dst, fill, in.X, in.Y, w, in.H);
    return {in.X, in.Y, in.W, in.H};
}

UIRect drawProgressionControl(drovik::Image* dst, double time, RGBA accent, RGBA fill, const UIRect& r,
                              double textSize, uint8_t state, std::string_view label, RGBA labelColor) {
    ui::SurfaceStyle st;
    st.Accent = accent, st.Fill = fill, st.Elevation = ui::SurfaceRaised, st.State = state, st.Time = time;
    auto in = ui::DrawSurface(dst, r.X, r.Y, r.W, r.H, st);
    ui::DrawUITextInBoxSized(dst, label, labelColor, in.X, in.Y, in.W, in.H, textSize);
    return {in.X, in.Y, in.W, in.H};
}

}  // namespace hw::stageselect
