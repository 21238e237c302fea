#pragma once

// What the hub's pages draw and measure with, without the hub itself.

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "internal/data/ids.hpp"
#include "internal/game/layout.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/scenes/stageselect/palette.hpp"
#include "internal/ui/ui.hpp"

namespace drovik {
class Image;
class ImageView;
}

namespace hw::stageselect {

using UIRect = game::UIRect;

// Engine key numbers the hub reads.
inline constexpr int keyA = 0, keyD = 3, keyE = 4, keyArrowDown = 28, keyArrowUp = 31, keyDigit0 = 43,
                     keyDigit1 = 44, keyEnter = 54, keyEscape = 56, keyPageDown = 105, keyPageUp = 106,
                     keyShiftLeft = 113, keyShiftRight = 114, keySpace = 116, keyTab = 117, keyShift = 120;

// Whether the pages take their phone form: always on the phone class, never
// on the desktop class (which the desktop executable fixes), and on a tablet
// whose safe area has no room for two panes.
bool stageSelectUsesPhoneLayout();
// The sidebar's width without the left safe inset.
double sidebarBaseWidth();
// A view of the target clipped to a rectangle of reference pixels; the
// view's storage is the caller's, so clipping allocates nothing.
drovik::Image* clipPhoneContent(drovik::Image* dst, const UIRect& r, drovik::ImageView& view);

// Guarded text of the phone pages: nothing for an empty text or rectangle.
// Wrapped text is not cut at the rectangle's bottom; centred text starts on
// whole reference pixels.
void drawPhoneStageDetailWrappedText(drovik::Image* dst, std::string_view text, RGBA c, const UIRect& r, double size);
void drawPhoneStageDetailCenteredText(drovik::Image* dst, std::string_view text, RGBA c, const UIRect& r, double size);
void drawPhonePageTitle(drovik::Image* dst, std::string_view text, RGBA c, bool vave, const UIRect& r, double size,
                        double unit);

// A panel control's raised face: disabled, pressed while hovered with the
// button held (leftDown), focused when active, else selected or hovered.
uint8_t panelControlState(bool leftDown, bool enabled, bool selected, bool active, double x, double y, double w,
                          double h);
ui::SurfaceRect drawPanelControlSurface(drovik::Image* dst, bool leftDown, double time, RGBA accent, bool enabled,
                                        bool selected, bool active, double x, double y, double w, double h, RGBA face,
                                        uint8_t trim);

// Restores the hover suppression an overlay's drawing changed, when armed.
struct hoverRestore {
    bool prev;
    bool armed;
    ~hoverRestore() {
        if (armed) ui::SetHoverInteractionsSuppressed(prev);
    }
};

// The hero profile's title, LEVEL line, level bar, XP line and first section,
// from the panel's top, at the current text scale.
struct heroProfileRows {
    double title = 298, level = 322, bar = 342, xp = 358, sections = 380;
};
heroProfileRows heroProfileRowsAtTextScale();

inline RGBA rgb(RGBA c, uint8_t a) { return {c.R, c.G, c.B, a}; }
inline RGBA divided(RGBA c, int d, uint8_t a) {
    return {uint8_t(c.R / d), uint8_t(c.G / d), uint8_t(c.B / d), a};
}
// The room a button keeps beside its label: `least`, or more in a window
// smaller than the reference, so the label keeps 4 window pixels from the edge.
inline double labelInset(double least = 6) {
    const double L = shapes::WindowScale();
    return L > 0 ? std::max(least, 4.5 / L + 0.5) : least;
}
inline RGBA raised(RGBA c, int by) {
    auto up = [by](uint8_t v) { return uint8_t(std::min(255, int(v) + by)); };
    return {up(c.R), up(c.G), up(c.B), c.A};
}
inline RGBA toRGBA(data::Color c) { return {c.R, c.G, c.B, c.A}; }
inline bool isTablet() { return game::Layout().screenClass == game::ScreenClassTablet; }
inline double minTouch() { return double(game::Layout().MinTouchSize); }
inline double screenW() { return double(game::Layout().ScreenWidth); }
inline double screenH() { return double(game::Layout().ScreenHeight); }

bool isDangerStage(int64_t id);

// What a preview panel's 20-high heading box grows above 100 % to hold its
// line at `size`; 0 at 100 %.
double previewTitleGrowth(double size);

// A byte count as the file lists show it.
std::string formatFileSize(uint64_t bytes);

// A card's action buttons: the room START and ENDLESS take at its right,
// and one button right-aligned at `right`, centred in the band.
double actionReservation(double inset);
UIRect buttonAt(std::string_view label, double right, double bandY, double bandH, double size, double inset);
void drawMiniStars(drovik::Image* dst, int64_t earned, int64_t total, double cx, double y);
// The page's own dark ground under a card whose face lets what lies below
// show through: a locked card's grey text over the hub's waveform reads as
// neither, over the ground as the card's face was meant to.
// A card fading in takes its ground with it (opacity 0 to 1).
void drawCardGround(drovik::Image* dst, double x, double y, double w, double h, double opacity = 1);
// The size a one-line text of style size `size` is drawn at in maxW: its
// own, or at a larger UI scale the largest below it that fits, never below
// what `size` reads at 100 % (which may not fit either).
double grownToFit(std::string_view text, double size, double maxW);

// A text word-wrapped into at most maxLines lines of width at a UI text size.
// Words left over after the last line join it, and that line is cut to the
// width with "..". A lone word wider than the width stands on its own line.
std::vector<std::string> wrapUITextLinesClamped(std::string_view text, int maxLines, double width, double size);
// The same into lines kept from an earlier call.
void wrapUITextLinesClampedInto(std::vector<std::string>& out, std::string_view text, int maxLines, double width,
                                double size);

// The difficulty tiers' names and colours; any other value reads as NORMAL.
std::string_view tierName(int64_t t);
RGBA tierColor(int64_t t);

// A box's equal columns of a label over a value, with dividers between
// them, as the previews' key numbers draw them.
struct statColumnStyle {
    double labelSize, labelY, valueSize, valueY;
};
void drawStatColumns(drovik::Image* dst, const UIRect& box, std::span<const std::string_view> labels,
                     std::span<const std::string* const> values, statColumnStyle st);

// The 21 tower identifiers the gates count.
extern const std::array<std::string_view, 21> gateTowerIDs;

// The five heroes in the HEROES tab's order.
inline constexpr std::string_view hubHeroIDs[5] = {"hero_overture", "hero_adagio", "hero_staccato", "hero_crescendo",
                                                   "hero_cacophony"};

}  // namespace hw::stageselect
