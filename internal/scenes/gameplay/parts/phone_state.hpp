#pragma once

// The records the phone and tablet touch controls keep between frames, and
// the control rectangles they hold: plain data, so the scene's mode states
// can hold them without the layout functions or the input room.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "internal/data/ids.hpp"
#include "internal/geom/vec2.hpp"
#include "internal/scenes/gameplay/parts/layout.hpp"
#include "internal/scenes/gameplay/world/tower_ref.hpp"

namespace hw::gameplay {

// A control's rectangle; fractional coordinates are kept.
struct phoneControlRect {
    double X = 0, Y = 0, W = 0, H = 0;
    double Right() const { return X + W; }
    double Bottom() const { return Y + H; }
    // Left and top edges inside, right and bottom outside.
    bool ContainsHalfOpen(double x, double y) const { return x >= X && x < X + W && y >= Y && y < Y + H; }
    // Every edge inside.
    bool ContainsInclusive(double x, double y) const { return x >= X && x <= X + W && y >= Y && y <= Y + H; }
    // The overlap; zero-sized when the two do not meet.
    phoneControlRect intersect(const phoneControlRect& b) const;
};

struct towerGridLayout {
    phoneControlRect panel, clip;  // clip: the panel below its 32-pixel header strip
    int64_t columns = 2;
    int64_t heroIndex = -1;
    double cellW = 0, cellH = 0, heroH = 0, contentH = 0;
    std::span<const std::string> ids;
    double minTouch = 0;  // the tablet skips visible cell parts thinner than this

    // The cell of a list index at a scroll offset.
    std::optional<phoneControlRect> cell(int64_t index, double scroll) const;
    struct hit {
        int64_t index = -1;
        phoneControlRect cell;
    };
    // The entry whose visible part holds the point (left and top edges inside).
    hit towerAt(double px, double py, double scroll) const;
    double maxScroll() const { return std::max(0.0, contentH - clip.H); }
};

struct phoneDecisionRow {
    std::string id;  // empty: informational, neither focusable nor tappable
    std::string title, body;
    data::Color color;  // alpha 0: the sheet's amber
    bool selected = false;
};

struct phoneDecisionAction {
    std::string id, label;
    bool enabled = true;
};

struct phoneDecisionContent {
    std::string title;
    std::vector<phoneDecisionRow> rows;
    std::vector<phoneDecisionAction> actions;
};

struct phoneDecisionState {
    double scroll = 0;
    int64_t focus = 0;
    bool focusVisible = false;
    pauseScrollState touch;
};

// The phone escalation picker's sheet state.
struct phoneEscalationState {
    phoneDecisionState page;
    bool inspected = false;  // a card was tapped and shows selected
    bool purge = false;      // the purge sheet replaces the choice sheet
    int64_t selected = 0;    // the inspected slot of the choices
};

// The phone multiplayer dialog: its page, the sheet last drawn and the text
// that tells a new dialog from a redraw.
struct phoneVersusDialogState {
    phoneDecisionState page;
    phoneDecisionContent sheet;
    std::string key;
};

// The tower rail along the left of the phone screen.
struct phoneTowerRailLayout {
    phoneControlRect rail;  // from the side panel's top to the usable bottom
    phoneControlRect clip;  // the part below the HUD band, where the cards scroll
    int64_t columns = 1;
    double cardW = 0, cardH = 0;
    double gap = 8, padding = 6;
};

// The phone's tower drawer: its cached layout, scroll, and the gesture of the
// touch it tracks.
struct PhoneTowerPanel {
    phoneTowerRailLayout layout;
    towerGridLayout tabletLayout;  // its ids are bound to the roster only while used
    std::array<double, 11> layoutSignature{};
    uint64_t layoutRevision = 0;
    int64_t layoutTargetWidth = 0, layoutTargetHeight = 0;
    bool layoutInitialized = false;
    bool layoutBlockTouches = false;
    double scrollOffset = 0;
    bool dragging = false;
    double dragStartY = 0, dragStartOff = 0, velocity = 0;
    int64_t touchID = 0;
    bool touchActive = false;
    double pressX = 0, lastY = 0, dragDistance = 0, holdTimer = 0;
    std::string holdTower;  // reserved on entry; assigned in place
    double holdY = 0;
    bool tooltipShown = false;
};

// The ARIA fan and the bar buttons' press feedback.
struct PhoneActionBar {
    bool ariaFanOpen = false;
    double ariaFanTimer = 0;
    double pressScale = 0;
    std::string_view pressedBtn;  // "REWIND" or "ARIA"
};

// The docked upgrade panel's touch scroll, bound to one tower by its ID.
struct PhoneUpgradePanel {
    double scrollOffset = 0;
    double maxScroll = 0;
    bool dragging = false;
    double dragStartY = 0, dragStartOff = 0;
    uint32_t towerID = 0;
};

// The phone HUD's detail panels: at most one open, each closing by itself
// 5 s after it opened.
struct phoneHUDDetails {
    bool showEconomyDetails = false, showHealthDetails = false, showWavePreview = false, showThreatDetails = false;
    double hudDetailDismiss = 0, wavePreviewDismiss = 0, threatDetailDismiss = 0;
};

struct phoneUIState {
    PhoneTowerPanel towerPanel;
    PhoneActionBar actionBar;
    PhoneUpgradePanel upgradePanel;
    phoneHUDDetails details;
    phoneVersusDialogState versusDialog;  // the multiplayer dialog's sheet
    // The fingers down this frame, for the pressed look of touch controls.
    std::array<geom::Vec2, 10> touchPoints{};
    size_t touchPointCount = 0;
    // The touch controls took this frame's touches: the dispatcher does not run.
    bool touchesConsumed = false;
    // A phone sheet (the escalation picker) took the whole frame: nothing else runs.
    bool sheetHeldFrame = false;
};

// Holding a finger on a tower shows its quick facts.
struct longPressState {
    double timer = 0;
    geom::Vec2 touchPos;
    bool active = false;
    towerRef tower;
    bool suppressTap = false;  // the dispatcher swallows the next tap
};

}  // namespace hw::gameplay
