/*
 * Turns tower definitions and control flags into the build panel's stat texts, surface states,
 * outlines, icons and XP bars. Rules such as the state order and the outline's strength are worked
 * out in functions that return values, apart from the drawing. No state is kept here between
 * calls: animation follows the time or turn the caller passes.
 */
#include "internal/scenes/gameplay/hud/tower_panel.hpp"

#include <algorithm>
#include <cmath>

#include "internal/data/towers.hpp"
#include "internal/draw/catalogue.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/render/shapes/wireframe_shaders.hpp"
#include "internal/scenes/gameplay/hud/format.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::gameplay::hud {

// Adds to the end of out without clearing it. The multipliers affect damage and fire rate only, so
// the nexus, tempo and prism lines stay the same whatever is passed.
void appendTowerStatLine(std::string& out, std::string_view id, const data::TowerDef& def, double damageMult,
                         double rateMult) {
    const double dmg = def.Damage * damageMult, rate = def.FireRate * rateMult;
    if (id == "nexus") {
        out.append("BUFF R:");
        appendFixed(out, def.Range, 0);
    } else if (id == "tempo") {
        out.append("CDR:");
        appendInt(out, truncPercent(def.PulseCooldownReduction));
        out.push_back('%');
    } else if (id == "prism") {
        out.push_back('+');
        appendInt(out, truncPercent(def.PrismDamageBoost));
        out.append("% DMG");
    } else if (id == "beam" || id == "disruptor") {
        // Shows the product of both scaled values: damage 20 at multiplier 1.5 and rate 2 reads
        // "DPS:60".
        out.append("DPS:");
        appendFixed(out, dmg * rate, 0);
    } else {
        out.append("D:");
        appendFixed(out, dmg, 0);
        out.append(" R:");
        appendFixed(out, rate, 1);
    }
}

uint8_t towerControlSurfaceState(bool enabled, bool active, bool hovered, bool leftHeld) {
    if (!enabled) return ui::StateDisabled;
    // Tested before active, so a selected control still shows the press.
    if (hovered && leftHeld) return ui::StatePressed;
    if (active) return ui::StateSelected;
    if (hovered) return ui::StateHover;
    return ui::StateIdle;
}

selectionOutline resolveTowerSelectionOutline(bool visible, bool reduced, double x, double y, double w, double h,
                                              double pad, double time) {
    selectionOutline o;
    if (!visible || w <= 0 || h <= 0) return o;
    // Pulse values of 0, 0.5 and 1 give 60, 140 and 220; the reduced form stays at 220.
    o.alpha = reduced ? 220 : checkedChannel(80 * (2 * ui::GlowPulse(time, 4) - 1) + 140);
    o.draw = true;
    o.rect = {x - pad, y - pad, w + 2 * pad, h + 2 * pad};
    o.stroke = 3;
    return o;
}

void drawTowerSelectionOutline(drovik::Image* dst, ui::RGBA c, bool visible, bool photosensitive, double x, double y,
                               double w, double h, double pad, double time) {
    // High-contrast text asks for the steady outline too.
    auto o = resolveTowerSelectionOutline(visible, photosensitive || ui::HighContrastText(), x, y, w, h, pad, time);
    if (!o.draw) return;
    shapes::DrawRectOutline(dst, {c.R, c.G, c.B, o.alpha}, o.rect.X, o.rect.Y, o.rect.W, o.rect.H, o.stroke);
}

void drawTowerBuildIcon(drovik::Image* dst, const data::TowerDef& def, ui::RGBA c, double x, double y, double time,
                        double heroSize, double size, double turn) {
    auto* wire = shapes::Wireframes();
    // True means the wireframe was drawn. With no wireframes, or a false result, the shape below
    // is drawn instead.
    if (wire != nullptr && wire->DrawHero3DSized(dst, def.ID, x, y, time, c, int(heroSize))) return;
    shapes::DrawGlowShape(dst, shapetype::ShapeType(def.Shape), c, false, x, y, size, turn,
                          {def.GlowColor.R, def.GlowColor.G, def.GlowColor.B, 255});
}

ui::SurfaceRect drawUpgradeXPTrack(drovik::Image* dst, ui::RGBA c, double x, double y, double w, double h,
                                   double fraction) {
    ui::SurfaceStyle st;
    st.Accent = c;
    st.Elevation = ui::SurfaceRecessed;
    st.AccentSide = ui::AccentLeft;
    st.Depth = 3;
    auto in = ui::DrawSurface(dst, x, y, w, h, st);
    const double f = checkedFraction(fraction);
    // The fill keeps a margin of 1 on each side: an inner width of 102 at a quarter gives 25. The
    // lower bound stops a tiny track from yielding a negative size.
    const double fw = std::max(0.0, (in.W - 2) * f), fh = std::max(0.0, in.H - 2);
    if (fw > 0.5 && fh > 0.5) shapes::DrawRect(dst, {c.R, c.G, c.B, 180}, in.X + 1, in.Y + 1, fw, fh);
    return in;
}

}  // namespace hw::gameplay::hud
