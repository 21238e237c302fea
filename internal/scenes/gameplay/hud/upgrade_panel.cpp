#include "internal/scenes/gameplay/hud/upgrade_panel.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "internal/scenes/gameplay/hud/format.hpp"
#include "internal/scenes/gameplay/hud/tower_panel.hpp"
#include "internal/ui/text.hpp"

namespace hw::gameplay::hud {

void appendShortDamage(std::string& out, double v) {
    if (v >= 1'000'000) {
        appendFixed(out, v / 1'000'000, 1);
        out.push_back('M');
    } else if (v >= 1'000) {
        appendFixed(out, v / 1'000, 1);
        out.push_back('K');
    } else {
        appendFixed(out, v, 0);
    }
}

upgradePanelLayout desktopUpgradePanelLayout(const hudMetrics& m, frameTextBuilder& text,
                                             const upgradePanelTowerView& t) {
    upgradePanelLayout l;
    const double lh = ui::UIScalePercent() * 18.0 / 100 * 1.2;
    l.buttonH = 20 + lh + (m.phone() ? 14 : 0);
    const double row = l.buttonH + 6;
    auto& b = text.begin();
    b.append("Dealt:");
    appendShortDamage(b, t.totalDamage);
    b.append("  Kills:");
    appendInt(b, t.totalKills);
    l.dealt = text.finish();
    l.w = std::max(20 + ui::MeasureText(l.dealt, 18).first, m.tablet() ? 300.0 : 320.0);
    l.h = 12 + 60 + upgradeXPTrackHeight() + 3 * lh + 3 * l.buttonH + (t.modeRow ? row : 0) + (t.targetingRow ? row : 0) +
          (t.chipsHeight > 0 ? 6 + t.chipsHeight : 0);
    // Centred on the tower, but kept 10 px inside the screen's edges: a tower
    // near a side would otherwise push its buttons out of reach.
    const double minX = m.left() + 10, maxX = std::max(minX, m.rightEdge() - 10 - l.w);
    l.x = std::clamp((std::isfinite(t.posX) ? t.posX : 0) - l.w / 2, minX, maxX);
    const double below = t.posY + t.size + 20;
    // At the reference scale the panel may reach over the footer as laid out;
    // text grown past it makes the panel tall enough to hide the footer's
    // controls, so then it keeps above the footer band.
    double bottom = m.screenH - 10;
    if (ui::UIScalePercent() > 100 && !m.phone() && m.footerHeight > 0) {
        const double footer = m.tablet() ? std::max(m.footerHeight, m.minTouchTarget) : m.footerHeight;
        bottom = std::min(bottom, m.screenH - m.insetBottom - footer - 6);
    }
    // Under a covering panel its lower rows could be neither seen nor pressed.
    if (t.cover.W > 0 && t.cover.H > 0 && l.x < t.cover.X + t.cover.W && t.cover.X < l.x + l.w)
        bottom = std::min(bottom, t.cover.Y - 6);
    l.y = below + l.h > bottom ? t.posY - t.size - l.h - 10 : below;
    // A panel taller than either side's room (a tall one near an edge, or one
    // the text scale grew) would leave its top buttons above the screen or
    // under the top bar, out of reach: it takes the roomier side and stays on
    // screen, under the top bar, there.
    const double least = m.top() + m.barHeight() + 10;
    if (l.y < least) {
        const double roomBelow = bottom - below, roomAbove = t.posY - t.size - 10 - least;
        l.y = roomBelow >= roomAbove ? std::max(least, std::min(below, bottom - l.h)) : least;
    }
    l.upgradeTop = l.y + 20 + 3 * lh;
    l.modeRow = t.modeRow, l.targetingRow = t.targetingRow;
    l.chipsHeight = t.chipsHeight;
    return l;
}

std::string_view towerNameCache::displayName(std::string_view name, int64_t level) {
    const int lv = int(std::clamp<int64_t>(level, 0, 3));
    for (const auto& e : entries)
        if (e.level == lv && e.name == name) return e.display;
    std::string v(name);
    v.push_back(' ');
    v.append(size_t(lv + 1), '*');
    entries.push_back({std::string(name), lv, std::move(v)});
    return entries.back().display;
}

}  // namespace hw::gameplay::hud
