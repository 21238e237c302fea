/*
 * Computes where the targeting modal sits beside a tower's panel and draws its mode and class rows
 * there. The layout function fixes the height from the row count, picks the side and slides the
 * box in; the row functions then derive each rectangle from that one geometry. Rows hang off the
 * resting position, so hit tests don't move with the slide, and drawing replaces that position
 * with the sliding one on its own copy. Sizes come from the screen class, so layout, drawing and
 * hit tests stay in step.
 */
#include "internal/scenes/gameplay/hud/targeting_modal.hpp"

#include <cmath>
#include <string_view>

#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/hud/format.hpp"
#include "internal/scenes/gameplay/hud/ink.hpp"
#include "internal/scenes/gameplay/hud/tooltips.hpp"
#include "internal/scenes/gameplay/hud/hud.hpp"
#include "internal/scenes/gameplay/input/phone_upgrade.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/text.hpp"

namespace hw::gameplay::hud {

namespace {

using ui::RGBA;
// Indexed by class row, and the row index is also the TargetFilter value it stands for. The order
// therefore can't change on its own, and the last entry is listed only in the roguelike mode.
constexpr std::string_view classLabels[] = {"ANY TARGET", "GROUND FIRST", "AIR FIRST", "AIR ONLY"};

// May return null; the callers here check before reading the definition.
const data::TowerDef* defOf(const Tower& t) { return static_cast<const data::TowerDef*>(t.Def); }

// One selectable row: the tower's colour when chosen, grey otherwise.
void drawRow(drovik::Image* dst, const UIRect& r, std::string_view label, bool chosen, RGBA accent, double cx,
             double cy, bool leftHeld, double size) {
    const RGBA a = chosen ? accent : darkGrey;
    ui::SurfaceStyle st;
    st.Accent = a;
    // A sixth of the accent keeps the fill a dark tint of it: a channel of 240 becomes 40.
    st.Fill = {uint8_t(a.R / 6), uint8_t(a.G / 6), uint8_t(a.B / 6), 150};
    st.Elevation = ui::SurfaceRaised;
    st.AccentSide = ui::AccentBottom;
    st.Depth = 4;
    const bool hovered = !ui::HoverInteractionsSuppressed() && insideInclusive(r, cx, cy);
    st.State = towerControlSurfaceState(true, chosen, hovered, leftHeld);
    const auto in = ui::DrawSurface(dst, r.X, r.Y, r.W, r.H, st);
    ui::DrawUITextInBoxSized(dst, label, white, in.X, in.Y, in.W, in.H, size);
}

}  // namespace

// The roguelike mode skips the ground-or-air check, so there any tower with a definition gets all
// four rows.
int64_t targetingClassRows(const World& w, const Tower& t) {
    const auto* d = defOf(t);
    if (d == nullptr) return 0;
    const bool rogue = w.gameMode == ModeRoguelike;
    if (!rogue && !canChooseGroundOrFlying(t)) return 0;
    return rogue ? 4 : 3;
}

// The phone values follow the struct's field order, so inserting a field there shifts them. Every
// other screen class takes the struct's defaults.
targetingMetrics targetingMetricsFor(const hudMetrics& m) {
    if (!m.phone()) return {};
    return {38, 44, 12, 28, 22, 14, 13};
}

// With the default metrics row 2 starts at y + 8 + 20 + 2 * 28 = y + 84 and is 200 - 16 = 184
// wide.
UIRect targetingModalGeometry::modeRow(int64_t r) const {
    return {restX + k.margin, y + k.margin + k.titleBlock + double(r) * k.pitch, w - 2 * k.margin, k.rowH};
}

// Class rows start below all ten mode rows and the class heading: by default row 0 is at y + 8 +
// 20 + 280 + 16 = y + 324.
UIRect targetingModalGeometry::classRow(int64_t j) const {
    return {restX + k.margin, y + k.margin + k.titleBlock + 10 * k.pitch + k.classBlock + double(j) * k.pitch,
            w - 2 * k.margin, k.rowH};
}

targetingModalGeometry targetingModalLayout(const hudMetrics& m, const World& w, const Tower& t, double slide,
                                            const targetingPanelSpan* panel) {
    targetingModalGeometry g;
    g.classRows = targetingClassRows(w, t);
    g.k = targetingMetricsFor(m);
    const double p = g.k.pitch, o = g.k.margin, v = g.k.titleBlock;
    // By default 28 * 10 + 16 + 20 = 316 without classes, and 28 * 14 + 16 + 20 + 16 = 444 with
    // three class rows.
    g.h = g.classRows > 0 ? p * double(10 + g.classRows + 1) + 2 * o + v + g.k.classBlock : p * 10 + 2 * o + v;
    const double k = 1 - checkedFraction(slide);
    // Cubic ease-out: at a slide of 0.5 an eighth of the travel is left, at 1 none.
    const double ease = k * k * k;
    if (m.phone()) {
        // Over the phone's upgrade panel, sliding in from its right edge.
        const phoneControlRect pr = phoneUpgradePanelRect(m);
        g.w = pr.W - 16;
        g.y = pr.Y + 8 + g.h > m.screenH - 10 ? m.screenH - g.h - 10 : pr.Y + 8;
        g.restX = pr.X + 8;
        g.x = g.restX + (pr.W - 8) * ease;
        return g;
    }
    // The panel's box as the modal derives it: 250 wide, centred on the tower.
    const double S = ui::UIScalePercent(), L = S * 18 / 100 * 1.2, C = 20 + L;
    const auto* d = defOf(t);
    const double size = d != nullptr ? d->Size : 0;
    const double modeRowH = t.AvailableModeCount >= 2 ? 6 + C : 0;
    const bool targetRow =
        d != nullptr && (w.gameMode == ModeRoguelike || w.gameMode == ModeVersus || t.ManualTargetUnlock);
    // Only used to place the modal vertically, even when the caller passes the drawn panel. At a
    // scale of 100, L is 21.6 and C is 41.6, giving 267.6, plus 47.6 for each optional row.
    const double P = 16 + 3 * L + 3 * C + modeRowH + (targetRow ? 6 + C : 0) + 62;
    const double px = panel != nullptr ? panel->x : t.Pos.X - 125;
    const double pw = panel != nullptr ? panel->w : 250;
    double py = t.Pos.Y + size + 20;
    // Without room below the tower, the box goes above it and ends 10 over its edge.
    if (py + P > m.screenH - 10) py = t.Pos.Y - size - P - 10;
    g.restX = px + pw + 4;
    // Right of the panel with a gap of 4; if that would pass the screen margin, left of it, where
    // 204 is the modal's width plus the same gap.
    if (g.restX + targetingW > m.screenW - 10) g.restX = px - 204;
    g.y = py + g.h > m.screenH - 10 ? m.screenH - g.h - 10 : py;
    // The modal comes out from the panel's side, so a right-hand one starts up to 200 further left
    // and a left-hand one up to 200 further right.
    const double off = 200 * ease;
    g.x = g.restX > px ? g.restX - off : g.restX + off;
    return g;
}

void drawTargetingModal(drovik::Image* dst, frameTextBuilder& text, const hudMetrics& m, const World& w,
                        const Tower& t, double slide, double cx, double cy, bool leftHeld,
                        const targetingPanelSpan* panel) {
    const auto* d = defOf(t);
    // Written as a negated comparison so that a NaN slide also draws nothing.
    if (!(slide >= 0.001) || d == nullptr) return;
    auto g = targetingModalLayout(m, w, t, slide, panel);
    // Drawn where it slides to; the rows follow the drawn position.
    g.restX = g.x;
    const RGBA accent{d->Color.R, d->Color.G, d->Color.B, d->Color.A};
    drawHUDPanel(dst, accent, 230, g.x, g.y, g.w, g.h, w.time, false);
    const double o = g.k.margin;
    ui::drawUITextTwinned(dst, "TARGETING MODE", white, whole(g.x + o), whole(g.y + o), g.k.titleSize);
    const auto chosenMode = int64_t(t.TargetingOverride);
    for (int64_t k = 0; k < 10; ++k) {
        // Row 0 is mode -1, the tower's default, and row 9 is mode 8; TargetingOverride uses the
        // same numbering.
        const int64_t mode = k - 1;
        ui::FrameText label(std::string_view(targetModeLabel(mode)));
        if (mode == -1) {
            auto& b = text.begin();
            b.append("DEFAULT (");
            b.append(targetModeLabel(int64_t(d->TargetMode)));
            b.push_back(')');
            label = text.finish();
        }
        drawRow(dst, g.modeRow(k), label, mode == chosenMode, accent, cx, cy, leftHeld, g.k.labelSize);
    }
    if (g.classRows == 0) return;
    ui::drawUITextTwinned(dst, "TARGET CLASS", white, whole(g.x + o),
                          whole(g.y + o + g.k.titleBlock + 10 * g.k.pitch + 2), g.k.labelSize);
    // classRows is at most 4, the length of classLabels, so the index stays in range.
    for (int64_t j = 0; j < g.classRows; ++j)
        drawRow(dst, g.classRow(j), classLabels[j], j == t.TargetFilter, accent, cx, cy, leftHeld, g.k.labelSize);
}

}  // namespace hw::gameplay::hud
