#pragma once

// Drawing shared by the ROGUE tab's dashboard and overlays: surfaces with
// their trim, text placed at whole pixels, the modal frame, the list
// viewport and its clipped image.

#include <cmath>
#include <string_view>

#include "internal/scenes/stageselect/hub_services.hpp"
#include "internal/scenes/stageselect/hub_tabs.hpp"
#include "internal/scenes/stageselect/page_kit.hpp"
#include "internal/scenes/stageselect/rogue/rogue_page.hpp"
#include "internal/scenes/stageselect/rogue/rogue_tab.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/toast.hpp"

namespace hw::stageselect::roguedraw {

ui::SurfaceRect surface(drovik::Image* dst, const rogueRect& r, uint8_t kind, uint8_t trim, double depth, RGBA accent,
                        RGBA face, uint8_t state, double time);

inline RGBA dim(RGBA c) { return {uint8_t(c.R / 2), uint8_t(c.G / 2), uint8_t(c.B / 2), c.A}; }
inline RGBA faint(RGBA c) { return {uint8_t(c.R / 3), uint8_t(c.G / 3), uint8_t(c.B / 3), c.A}; }

void textAt(drovik::Image* dst, std::string_view t, RGBA c, double x, double y, double size);
void textCentred(drovik::Image* dst, std::string_view t, RGBA c, double mid, double y, double size);
void textRight(drovik::Image* dst, std::string_view t, RGBA c, double right, double y, double size);
void textOnFace(drovik::Image* dst, std::string_view t, RGBA c, const ui::SurfaceRect& f, double size);

// An archetype's colour and name; ids outside 0 to 4 read as archetype 0.
RGBA archetypeColor(int64_t id);
std::string_view archetypeName(int64_t id);

// Hover as the toolkit allows it, edges included.
bool hovered(const rogueRect& r, double cx, double cy);

// The whole-screen dim and the raised panel every ROGUE overlay sits on.
void drawModalPlane(drovik::Image* dst, RGBA accent, const rogueRect& panel, double time);
// The recessed frame behind an overlay's scrolling list.
void drawModalViewport(drovik::Image* dst, RGBA accent, const rogueRect& r);
// A picker's line along its bottom edge, and its note for an empty list in
// its middle: shrunk to the panel's width, the footer kept inside its edge.
void drawModalFooter(drovik::Image* dst, std::string_view t, RGBA c, const rogueRect& panel);
void drawModalNote(drovik::Image* dst, std::string_view t, RGBA c, const rogueRect& panel);
// The pixel rectangle of a reference rectangle at the layout scale, inside
// the image's bounds (empty when they do not meet).
drovik::Rectangle clipRect(const drovik::Rectangle& bounds, const rogueRect& r, double scale);
// The image to draw clipped content into: the screen's sub-image, or the
// screen itself when the rectangle misses it; none without a screen.
drovik::Image* clipImage(drovik::Image* dst, const rogueRect& r, drovik::ImageView& view);
// The heading size at which the text fits, from start down to smallest.
double fitVaveTextSize(std::string_view t, double maxWidth, double start, double smallest);

}  // namespace hw::stageselect::roguedraw

namespace hw::stageselect {
// One relic chip: the cut-corner body, its tabs and emblem, and the tier
// letter (or "?" while undiscovered); in a scrolled list, shown is the part
// that shows, and a letter its edge would cut is left out.
void drawRogueRelicChipCell(drovik::Image* dst, RGBA accent, std::string_view letter, bool discovered, bool hovered,
                            const rogueRect& r, bool selected, double time,
                            const rogueRect* shown = nullptr);
// The hovered relic's name, text and tier (or what is still locked).
void drawRogueRelicTooltip(drovik::Image* dst, ui::PointerClaims* pointer, std::string_view id, bool discovered,
                           const rogueRect& cell, double width, RGBA fallback);
}  // namespace hw::stageselect

namespace hw::rogue::events {
struct RogueStoryBeat;
}
namespace hw::stageselect {
void drawRogueStoryBeatCard(drovik::Image* dst, const rogue::events::RogueStoryBeat& beat, const rogueRect& r,
                            double fontBase, RGBA color, double time);
}  // namespace hw::stageselect
