/*
 * Works out which view the versus screen shows, tells a tap from a drag on the picture-in-picture
 * handle, and maps a point to the view action under it. The mode is derived from three flags on
 * demand, not stored. Flipping split off or releasing a peek therefore uncovers whichever window
 * or card lay beneath.
 */
#include "internal/versus/present/view.hpp"

#include <algorithm>

namespace hw::versus::present {

// The order of the tests is the rule: several flags may be set at once, and peek wins over split,
// split over hidden.
uint8_t versusViewState::mode() const {
    if (peekHeld) return versusViewModePeek;
    if (splitEnabled) return versusViewModeSplit;
    if (pipHidden) return versusViewModeCard;
    return versusViewModePIP;
}

versusPresentationMetrics versusViewState::presentationMetrics(versusPresentationMetrics m) const {
    m.PIPAnchor = pipAnchor;
    m.PIPAnchorSet = pipAnchorSet;
    return m;
}

// From split this lands on the card even if the window was showing before; a second call then
// brings the window back.
void versusViewState::togglePIP() {
    if (splitEnabled) {
        splitEnabled = false;
        pipHidden = true;
        return;
    }
    pipHidden = !pipHidden;
}

void versusViewState::hidePIP() { splitEnabled = false, pipHidden = true; }
void versusViewState::showPIP() { splitEnabled = false, pipHidden = false; }

bool versusViewState::applyPIPVisibilityAction(uint8_t action) {
    if (action == versusViewActionHidePIP) return hidePIP(), true;
    if (action == versusViewActionShowPIP) return showPIP(), true;
    return false;
}

void versusViewState::setPIPAnchor(double x, double y) {
    pipAnchor = {std::clamp(x, 0.0, 1.0), std::clamp(y, 0.0, 1.0)};
    pipAnchorSet = true;
}

void versusViewState::update(bool peek, bool toggleSplit) {
    if (toggleSplit) splitEnabled = !splitEnabled;
    peekHeld = peek;
}

// Reaching the threshold counts as exceeding it: a touch size of 42 gives 5.88, raised to 6, so a
// move of exactly 6 is a drag.
bool versusDragThresholdExceeded(geom::Vec2 start, geom::Vec2 point, double touchSize) {
    const double t = clampVersusLayout(0.14 * touchSize, 6, 12);
    const double dx = point.X - start.X, dy = point.Y - start.Y;
    return dx * dx + dy * dy >= t * t;
}

void versusPIPDragGesture::begin(geom::Vec2 point, geom::Vec2 frameTopLeft) {
    active = true;
    moved = false;
    start = point;
    offset = {point.X - frameTopLeft.X, point.Y - frameTopLeft.Y};
}

dragMove versusPIPDragGesture::move(geom::Vec2 point, double touchSize) {
    if (!active) return {};
    if (!moved && versusDragThresholdExceeded(start, point, touchSize)) moved = true;
    if (!moved) return {};
    return {true, {point.X - offset.X, point.Y - offset.Y}};
}

bool versusPIPDragGesture::end() {
    // Read before cancel() clears both flags; a gesture that was never begun is no tap.
    const bool tap = active && !moved;
    cancel();
    return tap;
}

uint8_t versusPointerViewAction(double x, double y, const VersusPresentationLayout& l) {
    switch (l.Mode) {
        case versusViewModePIP:
            // The button and the handle are tested before the viewport, so they win wherever they
            // overlap it.
            if (Contains(versusPIPHideButtonRect(l), x, y)) return versusViewActionHidePIP;
            if (Contains(versusPIPDragHandleRect(l), x, y)) return versusViewActionDragPIP;
            if (Contains(l.Opponent.Viewport, x, y)) return versusViewActionPeek;
            return versusViewActionNone;
        case versusViewModeSplit:
            if (Contains(l.Opponent.Label, x, y)) return versusViewActionSplitReturn;
            if (Contains(l.Opponent.Viewport, x, y)) return versusViewActionPeek;
            return versusViewActionNone;
        case versusViewModeCard:
            return Contains(l.OpponentStatusCard, x, y) ? versusViewActionShowPIP : versusViewActionNone;
        default: return versusViewActionNone;
    }
}

}  // namespace hw::versus::present
