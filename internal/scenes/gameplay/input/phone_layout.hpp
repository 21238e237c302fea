#pragma once

// The phone's control geometry (the HUD band, the side panel and the tower
// rail) and the state of the phone and tablet touch controls. The geometry is
// a pure function of the screen values and is recomputed on every call; only
// the drawer keeps a layout, refreshed when the screen changes, and a change
// cancels every gesture and blocks touches until all fingers are lifted.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "internal/geom/vec2.hpp"
#include "internal/scenes/gameplay/deps.hpp"
#include "internal/scenes/gameplay/input/room.hpp"
#include "internal/scenes/gameplay/input/control_layout.hpp"
#include "internal/scenes/gameplay/input/phone_decision.hpp"
#include "internal/scenes/gameplay/world/tower_ref.hpp"

namespace hw::gameplay {

struct World;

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
    // How far the panel has slid in (0..1); the host shows it fully open at once.
    double slide = 1;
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

// The phone class's screen values: 1280 by 720 with a bottom inset of 34.
layoutMetrics phoneClassMetrics();

// The HUD band's height: the top bar, or a touch target and 8.
double phoneHUDHeight(const layoutMetrics& m);
// The panel rectangle inside the safe area; on an iOS phone in landscape a
// notch margin on one side is partly taken back.
phoneControlRect phoneSidePanelRect(const layoutMetrics& m, std::string_view platform);
phoneControlRect currentPhoneSidePanelRect(const layoutMetrics& m);
phoneTowerRailLayout currentPhoneTowerRailLayout(const layoutMetrics& m);
// The drawer's card grid height for n towers; 0 for none.
double phoneDrawerContentHeight(const phoneTowerRailLayout& l, size_t n);

// The pixel rectangle of a reference rectangle within an image of w by h
// pixels at the layout scale: left and top rounded up, right and bottom down;
// none when it is empty.
struct pixelRect {
    int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
std::optional<pixelRect> phoneControlClipPixels(double scale, int64_t imageW, int64_t imageH, double x, double y,
                                                double w, double h);

// Keeps the drawer's layout in step with the screen; run first in every
// update on the phone and tablet classes. While touches are blocked it marks
// the frame's touches consumed and lifts the block once nothing is held.
void syncPhoneControlLayout(inputRoom s, InputView* in, const layoutMetrics& m);
void refreshPhoneControlLayout(inputRoom s, const layoutMetrics& m);
// The drawing's caches that follow the screen (the route image, the maze's
// grid and water, the waveform's buffer); the host that owns them offers this
// to a layout change, so the next frame finds them made for the new screen.
class layoutPresentationCaches {
public:
    virtual ~layoutPresentationCaches() = default;
    virtual void RefreshLayoutCaches(const World& w) = 0;
};

// The scene's answer to a layout change the host applied: the touch
// controls' layout is refreshed (and every gesture cancelled) at once, the
// tablet overlay placed, the route targets sized, then the drawing's caches
// made anew (none given: they follow at the next frame).
void refreshLayoutPresentation(inputRoom s, const layoutMetrics& m, layoutPresentationCaches* caches = nullptr);

}  // namespace hw::gameplay
