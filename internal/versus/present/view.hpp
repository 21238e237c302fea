#pragma once

// The player's view choice on the versus screen and the picture-in-picture
// drag, changed only by the view controls.

#include <cstdint>

#include "internal/geom/vec2.hpp"
#include "internal/versus/present/layout.hpp"

namespace hw::versus::present {

enum versusViewAction : uint8_t {
    versusViewActionNone = 0,
    versusViewActionPeek = 1,
    versusViewActionSplitReturn = 2,
    versusViewActionDragPIP = 3,
    versusViewActionHidePIP = 4,
    versusViewActionShowPIP = 5,
};

struct versusViewState {
    bool splitEnabled = false;
    bool peekHeld = false;
    bool pipHidden = false;
    std::array<double, 2> pipAnchor{};
    bool pipAnchorSet = false;

    void reset() { *this = {}; }
    uint8_t mode() const;
    // The screen's metrics with this state's anchor.
    versusPresentationMetrics presentationMetrics(versusPresentationMetrics current) const;
    void togglePIP();
    void hidePIP();
    void showPIP();
    bool applyPIPVisibilityAction(uint8_t action);
    void setPIPAnchor(double x, double y);
    void update(bool peek, bool toggleSplit);
};

struct dragMove {
    bool Ok = false;
    geom::Vec2 TopLeft;
};

struct versusPIPDragGesture {
    bool active = false;
    bool moved = false;
    geom::Vec2 start;
    geom::Vec2 offset;

    void begin(geom::Vec2 point, geom::Vec2 frameTopLeft);
    dragMove move(geom::Vec2 point, double touchSize);
    bool end();  // a tap: the gesture never left the threshold
    void cancel() { *this = {}; }
};

bool versusDragThresholdExceeded(geom::Vec2 start, geom::Vec2 point, double touchSize);
uint8_t versusPointerViewAction(double x, double y, const VersusPresentationLayout& l);

}  // namespace hw::versus::present
