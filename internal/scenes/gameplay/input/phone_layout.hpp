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
#include "internal/scenes/gameplay/host/deps.hpp"
#include "internal/scenes/gameplay/handles/input_room.hpp"
#include "internal/scenes/gameplay/input/control_layout.hpp"
#include "internal/scenes/gameplay/input/phone_decision.hpp"
#include "internal/scenes/gameplay/world/tower_ref.hpp"
#include "internal/scenes/gameplay/parts/phone_state.hpp"

namespace hw::gameplay {

struct World;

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
    // The versus panes follow the new screen; nothing outside a versus match.
    virtual void RefreshVersusLayout() {}
};

// The scene's answer to a layout change the host applied: the touch
// controls' layout is refreshed (and every gesture cancelled) at once, the
// tablet overlay placed, the route targets sized, then the drawing's caches
// made anew (none given: they follow at the next frame).
void refreshLayoutPresentation(inputRoom s, const layoutMetrics& m, layoutPresentationCaches* caches = nullptr);

}  // namespace hw::gameplay
