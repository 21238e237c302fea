/*
 * Turns a control's flags into one surface state and draws raised buttons and recessed progress
 * bars. The state progressionSurfaceState picks is the kind of value drawProgressionControl takes,
 * while drawProgressWell works from a fraction. Both drawing methods hand back the inner rectangle
 * that the surface leaves for content.
 */
#include <algorithm>

#include "internal/render/shapes/primitives.hpp"
#include "internal/scenes/stageselect/internal.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/text.hpp"

// The buttons and bars the skills panel and the HEROES page share.

namespace hw::stageselect {

uint8_t Scene::progressionSurfaceState(bool enabled, bool locked, bool selected, bool active, bool hovered,
                                       const UIRect& r) const {
    // The first match wins, so a locked control stays locked even when it is also disabled, active
    // or hovered.
    if (locked) return ui::StateLocked;
    if (!enabled) return ui::StateDisabled;
    if (stageSurfacePressed(hovered, r)) return ui::StatePressed;
    if (active) return ui::StateFocused;
    if (selected) return ui::StateSelected;
    return hovered ? ui::StateHover : ui::StateIdle;
}

UIRect Scene::drawProgressWell(drovik::Image* dst, RGBA track, RGBA fill, const UIRect& r, double fraction) const {
    fraction = std::clamp(fraction, 0.0, 1.0);
    // NaN passes through clamp because its comparisons are false; it is also unequal to itself,
    // which this test uses to turn it into 0.
    if (!(fraction == fraction)) fraction = 0;
    ui::SurfaceStyle st;
    st.Accent = fill, st.Fill = track, st.Elevation = ui::SurfaceRecessed, st.Time = time;
    auto in = ui::DrawSurface(dst, r.X, r.Y, r.W, r.H, st);
    // The fill is measured against the inner width: 0.25 of a 200 wide interior draws 50.
    double w = fraction * in.W;
    if (w > 0) shapes::DrawRect(dst, fill, in.X, in.Y, w, in.H);
    return {in.X, in.Y, in.W, in.H};
}

UIRect Scene::drawProgressionControl(drovik::Image* dst, RGBA accent, RGBA fill, const UIRect& r, double textSize,
                                     uint8_t state, std::string_view label, RGBA labelColor) const {
    ui::SurfaceStyle st;
    st.Accent = accent, st.Fill = fill, st.Elevation = ui::SurfaceRaised, st.State = state, st.Time = time;
    auto in = ui::DrawSurface(dst, r.X, r.Y, r.W, r.H, st);
    ui::DrawUITextInBoxSized(dst, label, labelColor, in.X, in.Y, in.W, in.H, textSize);
    return {in.X, in.Y, in.W, in.H};
}

}  // namespace hw::stageselect
