#include "internal/scenes/gameplay/hud/tower_panel.hpp"

#include <algorithm>
#include <cmath>

#include "internal/data/towers.hpp"
#include "internal/render/shapes/primitives.hpp"
#include "internal/scenes/gameplay/hud/format.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::gameplay::hud {

namespace {
bool isHeroID(std::string_view id) {
    const auto* d = data::GetTower(id);
    return d != nullptr && d->IsHero;
}
bool insideHalfOpen(const UIRect& r, double x, double y) {
    return x >= r.X && x < r.X + r.W && y >= r.Y && y < r.Y + r.H;
}
UIRect intersect(const UIRect& a, const UIRect& b) {
    double x0 = std::max(a.X, b.X), y0 = std::max(a.Y, b.Y);
    double x1 = std::min(a.X + a.W, b.X + b.W), y1 = std::min(a.Y + a.H, b.Y + b.H);
    return {x0, y0, std::max(0.0, x1 - x0), std::max(0.0, y1 - y0)};
}
}  // namespace

towerGridLayout currentTowerGridLayout(const hudMetrics& m, std::span<const std::string> ids) {
    towerGridLayout g;
    g.ids = ids;
    double left = 15, top = 80, width = 270, minTouch = 0;
    if (m.tablet()) {
        left = std::max(15.0, 6 + m.insetLeft);
        top = std::max(80.0, (m.topBarHeight > 0 ? m.topBarHeight : 60) + m.insetTop + 12);
        minTouch = m.minTouchTarget;
        width = std::min(std::max(270.0, 12 + m.minTouchTarget), m.screenW - m.insetRight - left - 6);
        if (m.minTouchTarget > 0.5 * (width - 18)) g.columns = 1;
    }
    g.cellW = (width - 12 - double(g.columns - 1) * 6) / double(g.columns);
    g.cellH = std::max(0.82 * g.cellW - 3, minTouch);
    g.heroH = std::max(65.0, minTouch);
    int64_t regular = 0;
    for (size_t i = 0; i < ids.size(); ++i) {
        if (isHeroID(ids[i])) g.heroIndex = int64_t(i);
        else ++regular;
    }
    const bool hero = g.heroIndex >= 0;
    const double rows = double((regular + g.columns - 1) / g.columns);
    g.contentH = (hero ? g.heroH + 6 : 0) + 6 + (g.cellH + 3) * rows;
    if (!hero && regular == 1) width = g.cellW + 12;
    const double footer = m.tablet() ? std::max(m.footerHeight, m.minTouchTarget) : m.footerHeight;
    double height = std::max(0.0, std::min(g.contentH + 32, m.screenH - m.insetBottom - footer - top - 10));
    if (ids.empty()) width = 0, height = 0;
    g.panel = {left, top, width, height};
    g.clip = {left, top + 32, width, std::max(0.0, height - 32)};
    return g;
}

std::optional<UIRect> towerGridLayout::cell(int64_t index, double scroll) const {
    if (index < 0 || index >= int64_t(ids.size())) return std::nullopt;
    const double top = clip.Y - scroll;
    if (index == heroIndex) return UIRect{panel.X + 6, top, panel.W - 12, heroH};
    if (isHeroID(ids[size_t(index)])) return std::nullopt;
    int64_t k = 0;
    for (int64_t i = 0; i < index; ++i)
        if (!isHeroID(ids[size_t(i)])) ++k;
    const int64_t c = k % columns, r = k / columns;
    return UIRect{panel.X + 6 + (6 + cellW) * double(c), top + (heroIndex >= 0 ? heroH + 6 : 0) + (3 + cellH) * double(r),
                  cellW, cellH};
}

towerGridLayout::hit towerGridLayout::towerAt(double px, double py, double scroll) const {
    if (!insideHalfOpen(clip, px, py)) return {};
    for (int64_t i = 0; i < int64_t(ids.size()); ++i) {
        auto c = cell(i, scroll);
        if (!c) continue;
        if (insideHalfOpen(intersect(*c, clip), px, py)) return {i, *c};
    }
    return {};
}

double clampTowerPanelScroll(const towerGridLayout& g, double scroll) {
    if (!(scroll > 0)) return 0;  // NaN too
    return std::min(scroll, g.maxScroll());
}

void appendTowerStatLine(std::string& out, std::string_view id, const data::TowerDef& def, double damageMult,
                         double rateMult) {
    const double dmg = def.Damage * damageMult, rate = def.FireRate * rateMult;
    if (id == "nexus") {
        out.append("BUFF R:");
        appendFixed(out, def.Range, 0);
    } else if (id == "tempo") {
        out.append("CDR:");
        appendInt(out, checkedInt(100 * def.PulseCooldownReduction));
        out.push_back('%');
    } else if (id == "prism") {
        out.push_back('+');
        appendInt(out, checkedInt(100 * def.PrismDamageBoost));
        out.append("% DMG");
    } else if (id == "beam" || id == "disruptor") {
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
    if (hovered && leftHeld) return ui::StatePressed;
    if (active) return ui::StateSelected;
    if (hovered) return ui::StateHover;
    return ui::StateIdle;
}

selectionOutline resolveTowerSelectionOutline(bool visible, bool reduced, double x, double y, double w, double h,
                                              double pad, double time) {
    selectionOutline o;
    if (!visible || w <= 0 || h <= 0) return o;
    o.alpha = reduced ? 220 : checkedChannel(80 * (2 * ui::GlowPulse(time, 4) - 1) + 140);
    o.draw = true;
    o.rect = {x - pad, y - pad, w + 2 * pad, h + 2 * pad};
    o.stroke = 3;
    return o;
}

void drawTowerSelectionOutline(drovik::Image* dst, ui::RGBA c, bool visible, bool photosensitive, double x, double y,
                               double w, double h, double pad, double time) {
    auto o = resolveTowerSelectionOutline(visible, photosensitive || ui::HighContrastText(), x, y, w, h, pad, time);
    if (!o.draw) return;
    shapes::DrawRectOutline(dst, {c.R, c.G, c.B, o.alpha}, o.rect.X, o.rect.Y, o.rect.W, o.rect.H, o.stroke);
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
    const double fw = std::max(0.0, (in.W - 2) * f), fh = std::max(0.0, in.H - 2);
    if (fw > 0.5 && fh > 0.5) shapes::DrawRect(dst, {c.R, c.G, c.B, 180}, in.X + 1, in.Y + 1, fw, fh);
    return in;
}

}  // namespace hw::gameplay::hud
