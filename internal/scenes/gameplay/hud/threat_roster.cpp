/*
 * Fits the threat icons into a strip in the top bar, draws it with new-type badges, and opens a
 * details panel when it is hovered or, on the phone, tapped. Layout fills the cache's visible list
 * and returns a view of it, which drawing then walks twice, first for icons and names, then for
 * badges. Detail rows are measured ahead of drawing and kept until the icon list or text width
 * changes. Because measuring and drawing are separate, the gaps and text sizes in both must agree.
 */
#include "internal/scenes/gameplay/hud/threat_roster.hpp"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#include "internal/data/enemies.hpp"
#include "internal/data/factions.hpp"
#include "internal/draw/catalogue.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/scenes/gameplay/hud/format.hpp"
#include "internal/scenes/gameplay/hud/hud.hpp"
#include "internal/scenes/gameplay/hud/ink.hpp"
#include "internal/scenes/gameplay/hud/tooltips.hpp"
#include "internal/scenes/gameplay/input/phone_hud.hpp"
#include "internal/scenes/gameplay/input/phone_layout.hpp"
#include "internal/scenes/gameplay/handles/scene_view.hpp"
#include "internal/scenes/gameplay/world/startup_tables.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::gameplay::hud {

namespace {

using ui::RGBA;
// The strip's labels: 10, grown with the UI scale from what they read at 100 %.
double label() { return ui::ReadableBaseSize(10); }
// Measured at the size the strip's labels are drawn with, so fitted widths match what appears.
double w10(std::string_view s) { return ui::MeasureText(s, label()).first; }
// The 18 is the space for the glow icon; the name is drawn that far right of the icon's start.
double iconWidth(const threatIcon& i) { return w10(i.name) + 18; }
// Size 13 matches the wrapped draws below. Empty text takes no height, so a type without a counter
// text gets no blank line.
double wrappedHeight(std::string_view s, double w) {
    return s.empty() ? 0 : ui::getWrappedTextLayout(s, w, 13).totalHeight;
}

double titleWidth(std::string_view heat) { return w10("THREATS") + (heat.empty() ? 0 : 10 + w10(heat)); }

// Seconds left of the type's "new" badge; 0 without one.
double badgeLeft(const sceneView& s, std::string_view id) {
    for (const auto& [k, t] : s.world().enemySide.intro.recentBadge)
        if (k == id) return t;
    return 0;
}

}  // namespace

// The count itself is the table index. Zero, negative counts and counts past the table all give
// the fallback.
std::string_view threatOverflowLabel(int64_t hidden) {
    const auto& labels = tables().plusCounts;
    if (hidden >= 1 && hidden < int64_t(labels.size())) return labels[size_t(hidden)];
    return "+?";
}

void threatRosterCache::prepare(size_t enemyDefs) {
    const size_t n = enemyDefs;
    visible.clear(), rows.clear(), rowsFor.clear();
    visible.reserve(n), rows.reserve(n), rowsFor.reserve(n);
    // Body widths are clamped to 0 or more, so -1 always differs by at least 0.5 and forces the
    // next build of the rows.
    rowsBodyW = -1;
    // A later entry may know one definition more (a roguelike fight's generated boss).
    if (!icons || size_t(icons->MaxSprites()) < n) icons = shapes::NewSpriteBatch(int(n));
}

// The returned visible span points into this cache's vector, so the next layout or prepare call
// invalidates it. Use a layout before asking for another.
threatRosterLayout threatRosterCache::layoutThreatRoster(std::span<const threatIcon> icons, const hudMetrics& m,
                                                          bool fpsShown, std::string_view heat) {
    visible.clear();
    threatRosterLayout l;
    // A heat label alone is enough for a strip; with neither icons nor heat the result stays not
    // ok and nothing is drawn.
    if (icons.empty() && heat.empty()) return l;
    const double b = titleWidth(heat);
    double right = 0, left = 0;
    if (m.phone()) {
        const phoneControlRect band = phoneThreatRosterBand(m);
        left = band.X, right = band.Right();
    } else {
        right = m.rightEdge() - 4 - desktopFPSZoneRoom(m, fpsShown);
        const UIRect health = desktopHealthZoneBounds(m, desktopWaveInfoX(m), desktopWaveInfoWidth(m));
        left = health.X + health.W + 4;
    }
    const double minimum = b + 58;
    const double available = std::max(minimum, right - left);
    // The 30 is the strip's fixed spacing: 8 before the title, 14 between title and first icon,
    // and 8 at the right end.
    const double g = std::max(0.0, available - b - 30);
    const auto n = int64_t(icons.size());
    double used = 0;
    for (int64_t i = 0; i < n; ++i) {
        const double iw = iconWidth(icons[size_t(i)]);
        const double gap = visible.empty() ? 0 : 14;
        const int64_t rest = n - i - 1;
        // Room for the "+N" label is held back while types remain, since the next one may not fit.
        // With g = 200, icons 80 wide and a label of 20, the first needs 80 + 34 = 114 and fits;
        // the second needs 174 + 34 = 208 and is dropped, though as the last type it would need
        // just 174.
        const double reserve = rest > 0 ? 14 + w10(threatOverflowLabel(rest)) : 0;
        // Stopping here rather than trying narrower types keeps the visible ones a prefix of the
        // list, so the hidden ones are its tail.
        if (gap + used + iw + reserve > g) break;
        used += gap + iw;
        visible.push_back(icons[size_t(i)]);
    }
    l.hidden = n - int64_t(visible.size());
    if (l.hidden >= 1) {
        l.overflow = threatOverflowLabel(l.hidden);
        // This is the width the last accepted icon reserved, as its remaining count equals the
        // hidden count. The label thus fits whenever at least one icon does.
        used += w10(l.overflow) + (visible.empty() ? 0 : 14);
    }
    l.visible = visible;
    l.ok = true;
    if (m.phone()) {
        l.y = m.insetTop, l.h = m.topBarHeight;
    } else {
        l.y = 3 + m.top(), l.h = m.barHeight() - 6;
    }
    // Shrinks to the content but keeps the minimum width, then is placed against the right limit;
    // the left limit wins if the two conflict.
    l.w = std::min(available, std::max(minimum, used + b + 30));
    l.x = std::max(left, right - l.w);
    return l;
}

void threatRosterCache::ensureThreatDetailRows(std::span<const threatIcon> icons, double bodyW) {
    bodyW = std::max(0.0, bodyW);
    // Compares ids in order, so a reordered list is rebuilt too and the rows follow the strip's
    // order.
    const bool same = std::equal(icons.begin(), icons.end(), rowsFor.begin(), rowsFor.end(),
                                 [](const threatIcon& i, std::string_view id) { return i.enemyID == id; });
    if (same && std::abs(rowsBodyW - bodyW) < 0.5) return;
    rows.clear(), rowsFor.clear();
    const auto& counters = tables().rosterCounterTexts;
    for (const auto& icon : icons) {
        // Recorded before the definition check, so a type skipped below still counts as handled
        // and doesn't trigger a rebuild every frame.
        rowsFor.push_back(icon.enemyID);
        const data::EnemyIntroDef* intro = data::GetEnemyIntro(icon.enemyID);
        const data::EnemyDef* def = data::GetEnemy(icon.enemyID);
        if (intro == nullptr || def == nullptr) continue;
        auto c = counters.find(icon.enemyID);
        threatDetailRow r{icon, def->Name, intro->RosterSummary,
                          c == counters.end() ? std::string_view() : std::string_view(c->second), 0};
        // The 26 is the spacing used when drawing: 6 under the title, 4 between summary and
        // counter, 16 below. Change it together with the draw loop, or rows will overlap or drift
        // apart.
        r.rowHeight = lineHeight(15) + wrappedHeight(r.summary, bodyW) + wrappedHeight(r.counter, bodyW) + 26;
        rows.push_back(r);
    }
    rowsBodyW = bodyW;
}

threatRosterLayout threatRosterCache::layoutThreatRosterOf(const sceneView& s, const hudMetrics& m, bool fpsShown,
                                                            const rogueHUDReadouts* rogue) {
    const heatLabel heat = rogueHeatHUDText(s.world().gameMode, rogue);
    return layoutThreatRoster(s.world().enemySide.roster.activeThreatIcons, m, fpsShown, heat.label);
}

void threatRosterCache::drawThreatRoster(drovik::Image* dst, const sceneView& s, const hudMetrics& m, bool fpsShown,
                                         bool grouped, double cx, double cy, const rogueHUDReadouts* rogue) {
    const heatLabel heat = rogueHeatHUDText(s.world().gameMode, rogue);
    const auto l = layoutThreatRosterOf(s, m, fpsShown, rogue);
    if (!l.ok) return;
    const double time = s.world().time;
    const double mid = l.y + l.h / 2;
    // Centred on the strip at every size: 6 above its middle at 100 %.
    const int ty = whole(mid - ui::TextHeight(label()) / 2);
    // A tap opens the phone's details; elsewhere the pointer over the roster does.
    const bool open = m.phone() ? s.inputView().phone.details.showThreatDetails
                                : insideInclusive({l.x, l.y, l.w, l.h}, cx, cy);
    drawTopHUDMaterial(dst, red, open ? 1 : 0, true, grouped, false, l.x, l.y, l.w, l.h);
    const auto pulse = ui::GlowPulse(time, 6);
    {
        // Held in its own block so that it ends with the THREATS label and doesn't reach the texts
        // after it.
        const ui::PulsingText pulsing(180 + 75 * ui::GlowPulseLow(), 255);
        ui::drawUITextTwinned(dst, "THREATS", {255, 80, 80, checkedChannel(int(75 * pulse) + 180)}, whole(l.x + 8), ty,
                              label());
    }
    if (heat.present) ui::drawUITextTwinned(dst, heat.label, heat.color, whole(l.x + 8 + w10("THREATS") + 10), ty, label());
    // Same 8 and 14 as in the layout's spacing; the badge pass starts from this position again.
    const double first = l.x + 8 + titleWidth(heat.label) + 14;
    double u = first;
    if (!icons) icons = shapes::NewSpriteBatch(32);  // a roster drawn before its encounter was prepared
    icons->Reset();
    icons->SetTarget(dst);
    for (size_t i = 0; i < l.visible.size(); ++i) {
        const auto& icon = l.visible[i];
        icons->AddGlowSprite(shapetype::ShapeType(icon.shape), u + 5, mid, 10, 0, rgba(icon.color));
        ui::drawUITextTwinned(dst, icon.name, rgba(icon.color), whole(u + 18), ty, label());
        // No gap follows the last icon, because the overflow label adds its own 14 when an icon
        // stands before it.
        u += iconWidth(icon) + (i + 1 < l.visible.size() ? 14 : 0);
    }
    if (l.hidden > 0) ui::drawUITextTwinned(dst, l.overflow, amber, whole(l.visible.empty() ? u : u + 14), ty, label());
    // The glows gathered in the loop are painted here in one go, before the badges, which must lie
    // on top of them. The reset leaves the batch empty for the next frame.
    icons->Draw(dst);
    icons->Reset();
    // New types wear a badge over their icon. The disc holds its "?"'s whole
    // box, centred on it, growing with the readable floor and the UI scale (at
    // 5 its outline crossed the mark in a large window), and it leans onto the
    // icon so it keeps off the name beside it.
    const auto [qw, qh] = ui::MeasureText("?", 8);
    // Half the diagonal of the mark's box plus 1, at least 5: a box of 6 by 8 gives 5 + 1 = 6.
    const double r = std::max(5.0, std::hypot(qw / 2, qh / 2) + 1);
    u = first;
    for (size_t i = 0; i < l.visible.size(); ++i) {
        const auto& icon = l.visible[i];
        if (badgeLeft(s, icon.enemyID) > 0) {
            const uint8_t a = checkedChannel(int(55 * ui::GlowPulse(time, 5)) + 200);
            // The second term keeps the disc's right edge at u + 17 or less, 1 short of the name
            // at u + 18. A radius of 5 gives u + 11, a radius of 8 moves the centre back to u + 9.
            const double bx = std::min(u + 11, u + 17 - r), by = mid - 6;
            shapes::DrawCircleFilled(dst, {amber.R, amber.G, amber.B, a}, bx, by, r);
            shapes::DrawCircleOutline(dst, {255, 255, 255, a}, bx, by, r, 1);
            ui::DrawUITextCenteredSized(dst, "?", whole(bx), whole(by), {12, 16, 24, 255}, 8);
        }
        u += iconWidth(icon) + 14;
    }
    if (open) drawThreatRosterDetails(dst, s, m, l.x, l.y, l.w, l.h, heat, rogue != nullptr ? rogue->heatImpact : "");
}

// A scale below 1 or one that isn't finite counts as 1. On a 1280 screen with the roster ending at
// 1270, a scale of 1.5 gives a left edge of 370 and a width of 900; a roster ending at 500 at
// scale 1 starts at 10 and keeps 600.
std::pair<double, double> threatDetailsSpan(double rosterRight, double screenW, double uiScale) {
    const double widest = 600 * std::max(1.0, std::isfinite(uiScale) ? uiScale : 1.0);
    const double left = std::max(10.0, rosterRight - widest);
    return {left, std::min(widest, screenW - 10 - left)};
}

void threatRosterCache::drawThreatRosterDetails(drovik::Image* dst, const sceneView& s, const hudMetrics& m, double x,
                                                double y, double w, double h, const heatLabel& heat,
                                                std::string_view heatImpact) {
    const auto icons = std::span<const threatIcon>(s.world().enemySide.roster.activeThreatIcons);
    if (icons.empty() && !heat.present) return;
    const bool phone = m.phone();
    double left = 0, W = 0;
    if (phone) {
        // As wide as the panel right of the rail.
        const double leftLimit = currentPhoneTowerRailLayout(m).rail.Right() + 10;
        const double rightLimit = m.panelX + m.panelW - 10;
        left = std::max(leftLimit, m.panelX + 10);
        W = std::min(rightLimit - leftLimit, rightLimit - left);
    } else {
        std::tie(left, W) = threatDetailsSpan(x + w, m.screenW, ui::UIScalePercent() / 100.0);
    }
    const double tw = W - 28, l15 = lineHeight(15);
    // Must run before the height is summed, since it fills the rows. The body is 28 narrower than
    // the panel's text width because row texts are indented past their icon.
    ensureThreatDetailRows(icons, tw - 28);
    // Either way 14 stays free under the last row: the heat section takes 32 of its 46 in fixed
    // spacing, and without heat 10 of the 24 is the top margin.
    double H = (heat.present ? 36 + l15 + wrappedHeight(heatImpact, tw) + wrappedHeight(heatExplanation, tw) : 14) + 10;
    for (const auto& r : rows) H += r.rowHeight;
    double top = y + h + 6;
    // Off the phone, a panel reaching into the lowest 50 is tried above the strip, and the limits
    // below then pull it back on screen. For a strip at y 3 and 34 high, a panel of 650 on a 720
    // screen ends at 693, past 670, so top becomes -653 and is finally raised to 8.
    if (!phone && top + H > m.screenH - 50) top = y - H - 6;
    const double bottom = phone ? m.screenH - m.insetBottom - 10 : m.screenH - 10;
    const double topLimit = phone ? 8 + m.insetTop : 8;
    if (top + H > bottom) top = std::max(topLimit, bottom - H);
    // Applied last so the top edge wins: a panel taller than the screen loses its end, not its
    // first lines.
    top = std::max(top, topLimit);
    const double time = s.world().time;
    drawCombatFloatingPanel(dst, cyan, left, top, W, H, time);
    const double tx = left + 14;
    double ry = top + 10;
    if (heat.present) {
        ui::drawUITextTwinned(dst, tables().heatLabelsWithBand[size_t(heat.level)], heat.color, whole(tx),
                              whole(ry + 2), 15);
        const double ih = ui::DrawUITextWrapped(dst, heatImpact, amber, tx, ry + l15 + 6, tw, 13);
        const double eh = ui::DrawUITextWrapped(dst, heatExplanation, white, tx, ry + l15 + 6 + ih + 4, tw, 13);
        ry += l15 + 6 + ih + 4 + eh + 12;
        // The divider separates heat from the enemy rows, so it is left out when there are none.
        if (!rows.empty()) shapes::DrawRect(dst, {cyan.R, cyan.G, cyan.B, 70}, tx, ry - 4, left + W - 14 - tx, 1);
    }
    for (const auto& r : rows) {
        shapes::DrawGlowShape(dst, shapetype::ShapeType(r.icon.shape), rgba(r.icon.color), true, tx + 11, ry + 17, 11,
                              time * 0.5, rgba(r.icon.glow));
        ui::drawUITextTwinned(dst, r.title, rgba(r.icon.color), whole(tx + 28), whole(ry + 2), 15);
        const double sh = ui::DrawUITextWrapped(dst, r.summary, white, tx, ry + l15 + 6, tw - 28, 13);
        ui::DrawUITextWrapped(dst, r.counter, amber, tx, ry + l15 + 6 + sh + 4, tw - 28, 13);
        // Advances by the height measured earlier, not by what was just drawn, which keeps the
        // rows inside the H the panel was sized with.
        ry += r.rowHeight;
    }
}

}  // namespace hw::gameplay::hud
