#pragma once

// The build panel's geometry and its small shared rules: the grid of roster
// cells (hero first, in a wide cell), the one-line stat summary, the surface
// state of HUD controls, the selection outline and the XP track.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "internal/scenes/gameplay/hud/layout.hpp"
#include "internal/scenes/gameplay/input/control_layout.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/text_growth.hpp"

namespace hw::data {
struct TowerDef;
}

namespace hw::gameplay::hud {

// The build grid's geometry is shared with input, which hit-tests it.
using gameplay::clampTowerPanelScroll;
using gameplay::currentTowerGridLayout;
using gameplay::towerGridLayout;
inline UIRect uiRect(const gameplay::phoneControlRect& r) { return {r.X, r.Y, r.W, r.H}; }

// "D:25 R:1.2", "DPS:40", "CDR:35%", "+20% DMG", "BUFF R:150".
void appendTowerStatLine(std::string& out, std::string_view id, const data::TowerDef& def, double damageMult = 1,
                         double rateMult = 1);

// 5 disabled, 3 pressed (hovered with the left button down), 4 active,
// 1 hovered, 0 idle.
uint8_t towerControlSurfaceState(bool enabled, bool active, bool hovered, bool leftHeld);

struct selectionOutline {
    uint8_t alpha = 0;
    bool draw = false;
    UIRect rect;
    double stroke = 0;
};
selectionOutline resolveTowerSelectionOutline(bool visible, bool reduced, double x, double y, double w, double h,
                                              double pad, double time);
void drawTowerSelectionOutline(drovik::Image* dst, ui::RGBA c, bool visible, bool photosensitive, double x, double y,
                               double w, double h, double pad, double time);
// A build cell's icon: a hero the wireframes know shows as its turning 3-D
// wireframe at heroSize; every other tower as its glowing shape.
void drawTowerBuildIcon(drovik::Image* dst, const data::TowerDef& def, ui::RGBA c, double x, double y, double time,
                        double heroSize, double size, double turn);
ui::SurfaceRect drawUpgradeXPTrack(drovik::Image* dst, ui::RGBA c, double x, double y, double w, double h,
                                   double fraction);

}  // namespace hw::gameplay::hud
