/*
 * Computes the rectangles of the build grid and the multi-selection panel from the screen metrics.
 * currentTowerGridLayout sizes the panel, its clip area and the cells; cell() then places one
 * entry at a given scroll, and towerAt() runs through those same cells to find the one under a
 * point. Drawing and hit tests have to pass the same scroll, or clicks land on other cells than
 * those shown. The layout holds a span of the IDs, so the list must outlive it.
 */
#include "internal/scenes/gameplay/input/control_layout.hpp"

#include <cmath>

#include "internal/data/towers.hpp"
#include "internal/ui/text_growth.hpp"

namespace hw::gameplay {

namespace {

bool isHeroID(std::string_view id) {
    const auto* d = data::GetTower(id);
    return d != nullptr && d->IsHero;
}

}  // namespace

phoneControlRect phoneControlRect::intersect(const phoneControlRect& b) const {
    double x0 = std::max(X, b.X), y0 = std::max(Y, b.Y);
    double x1 = std::min(X + W, b.X + b.W), y1 = std::min(Y + H, b.Y + b.H);
    // Rectangles that do not overlap give a size of 0, not a negative one.
    return {x0, y0, std::max(0.0, x1 - x0), std::max(0.0, y1 - y0)};
}

towerGridLayout currentTowerGridLayout(const layoutMetrics& m, std::span<const std::string> ids) {
    towerGridLayout g;
    g.ids = ids;
    double left = 15, top = 80, width = 270, minTouch = 0;
    if (m.tablet()) {
        left = std::max(15.0, 6 + m.insetLeft);
        top = std::max(80.0, (m.topBarHeight > 0 ? m.topBarHeight : 60) + m.insetTop + 12);
        minTouch = m.minTouchTarget;
        width = std::min(std::max(270.0, 12 + m.minTouchTarget), m.screenW - m.insetRight - left - 6);
        // (width - 18) / 2 is a cell's width in two columns, after 12 px of padding and a 6 px
        // gap. At width 270 that is 126, so a larger touch target leaves one column.
        if (m.minTouchTarget > 0.5 * (width - 18)) g.columns = 1;
    }
    g.minTouch = minTouch;
    g.cellW = (width - 12 - double(g.columns - 1) * 6) / double(g.columns);
    g.cellH = std::max(0.82 * g.cellW - 3, minTouch);
    g.heroH = std::max(65.0, minTouch);
    int64_t regular = 0;
    for (size_t i = 0; i < ids.size(); ++i) {
        if (isHeroID(ids[i])) g.heroIndex = int64_t(i);
        else ++regular;
    }
    const bool hero = g.heroIndex >= 0;
    // Rounds up: five regular towers in two columns need three rows.
    const double rows = double((regular + g.columns - 1) / g.columns);
    g.contentH = (hero ? g.heroH + 6 : 0) + 6 + (g.cellH + 3) * rows;
    if (!hero && regular == 1) width = g.cellW + 12;
    const double footer = m.tablet() ? std::max(m.footerHeight, m.minTouchTarget) : m.footerHeight;
    // The title's band: 32 at 100 %, taller by as much as its line at a larger UI scale.
    const double head = 32 + ui::TextGrowth(18);
    const double limit = m.screenH - m.insetBottom - footer - top - 10;
    // A panel held at its limit would push its last row out of view by the
    // band's growth: its rows give that up instead, so the last row ends where
    // it does at 100 %.
    if (const double give = std::min(head - 32, std::max(0.0, g.contentH + head - limit)); give > 0 && rows > 0) {
        // Cells do not shrink below the touch target, so less than the full growth may be given
        // back.
        const double perRow = std::min(give / rows, g.cellH - minTouch);
        g.cellH -= perRow;
        g.contentH -= perRow * rows;
    }
    double height = std::max(0.0, std::min(g.contentH + head, limit));
    if (ids.empty()) width = 0, height = 0;
    g.panel = {left, top, width, height};
    // The clip starts below the title's band; cells scroll inside it while the title stays in
    // place.
    g.clip = {left, top + head, width, std::max(0.0, height - head)};
    return g;
}

// The rectangle is shifted by the scroll but not clipped, so it may lie partly or wholly outside
// the panel.
std::optional<phoneControlRect> towerGridLayout::cell(int64_t index, double scroll) const {
    if (index < 0 || index >= int64_t(ids.size())) return std::nullopt;
    const double top = clip.Y - scroll;
    if (index == heroIndex) return phoneControlRect{panel.X + 6, top, panel.W - 12, heroH};
    if (isHeroID(ids[size_t(index)])) return std::nullopt;
    int64_t k = 0;
    for (int64_t i = 0; i < index; ++i)
        if (!isHeroID(ids[size_t(i)])) ++k;
    // Regular towers fill the rows from left to right: in two columns, the regular tower with k =
    // 3 is in column 1 of row 1.
    const int64_t c = k % columns, r = k / columns;
    return phoneControlRect{panel.X + 6 + (6 + cellW) * double(c),
                            top + (heroIndex >= 0 ? heroH + 6 : 0) + (3 + cellH) * double(r), cellW, cellH};
}

// Tests the clip first, so a cell scrolled under the title cannot be hit.
towerGridLayout::hit towerGridLayout::towerAt(double px, double py, double scroll) const {
    if (!clip.ContainsHalfOpen(px, py)) return {};
    for (int64_t i = 0; i < int64_t(ids.size()); ++i) {
        auto c = cell(i, scroll);
        if (!c) continue;
        const phoneControlRect visible = c->intersect(clip);
        // A cell scrolled mostly out of view is skipped when what remains is smaller than a touch
        // target. On desktop minTouch is 0 and any visible strip counts.
        if (minTouch > 0 && (visible.W < minTouch || visible.H < minTouch)) continue;
        // Returns the full cell, not its visible part.
        if (visible.ContainsHalfOpen(px, py)) return {i, *c};
    }
    return {};
}

double clampTowerPanelScroll(const towerGridLayout& g, double scroll) {
    if (!(scroll > 0)) return 0;  // NaN too
    return std::min(scroll, g.maxScroll());
}

multiUpgradeLayout multiUpgradePanelLayout(const layoutMetrics& m) {
    multiUpgradeLayout l;
    const bool phone = m.phone();
    l.buttonH = phone ? 50 : 40;
    l.panelW = phone ? 380 : 460;
    // Desktop: 68 + 120 + 16 + 24 + 14 + 18 = 260. The sell row starts at 188 and ends at 228,
    // which leaves 32 below it; on the phone it ends at 258 of 272. A change to the row offsets
    // below needs the same change here.
    l.panelH = 68 + 3 * l.buttonH + 16 + 24 + 14 + (phone ? 0 : 18);
    l.panelX = (m.screenW - l.panelW) / 2;
    l.panelY = phone ? m.screenH - l.panelH - m.insetBottom - 10 : m.screenH - l.panelH - 20;
    l.closeX = l.panelX + l.panelW - 40;
    l.closeY = l.panelY + 4;
    l.closeSize = 36;
    l.upgradeRowY = l.panelY + 68;
    l.ultimateRowY = l.upgradeRowY + l.buttonH + 8;
    l.sellRowY = l.upgradeRowY + 2 * (l.buttonH + 8) + 24;
    l.buttonX = l.panelX + 14;
    l.buttonW = l.panelW - 28;
    return l;
}

}  // namespace hw::gameplay
