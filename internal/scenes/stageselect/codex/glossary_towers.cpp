// The glossary's second section: every tower and hero, in full, whatever the
// profile holds. The detail is static content, so its lines are laid out once
// per selection and pane width and each frame only draws the visible ones.

#include <algorithm>
#include <array>
#include <string_view>

#include "internal/data/heroes.hpp"
#include "internal/data/skills.hpp"
#include "internal/data/tower_perks.hpp"
#include "internal/data/towers.hpp"
#include "internal/draw/catalogue.hpp"
#include "internal/scenes/stageselect/codex/glossary_page.hpp"
#include "internal/scenes/stageselect/hub_services.hpp"
#include "internal/scenes/stageselect/page_kit.hpp"
#include "internal/scenes/stageselect/armory/skills.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::stageselect {
namespace {

// The position here is both the card index and the value kept in selectedGlossaryTower, so
// reordering moves the cards. The length is fixed by glossaryTowerCount: too many names do not
// compile, but too few do, and leave empty IDs at the end.
constexpr std::array<std::string_view, glossaryTowerCount> towerIDs = {
    "pulse",         "splash",      "beam",          "rapid",          "missile", "slowing", "poison",
    "sniper",        "tesla",       "disruptor",     "gravity",        "drone",   "prism",   "sentinel",
    "nexus",         "tempo",       "hero_overture", "hero_adagio",    "hero_staccato", "hero_crescendo",
    "hero_cacophony",
};

constexpr RGBA glossaryTowersGold{255, 190, 60, 255};

std::string fixedText(double v, int decimals) {
    std::string s;
    appendFixed(s, v, decimals);
    return s;
}

// Changes ASCII letters only; the bytes of other UTF-8 characters pass through whole.
std::string upper(std::string_view s) {
    std::string o(s);
    for (char& c : o)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return o;
}

}  // namespace

// The stat rows of a tower, in the page's order.
std::span<const std::string_view> glossaryTowerIDs() { return towerIDs; }

// Fills two parallel lists, where a label and its value share an index. Rows for traits the tower
// lacks are left out, so the row count differs between towers and the layout has to take it from
// the list.
void glossaryTowerStatRows(const data::TowerDef& d, std::vector<std::string>& labels, std::vector<std::string>& values) {
    labels.clear(), values.clear();
    auto row = [&](std::string_view label, std::string value) {
        labels.emplace_back(label).append(":");
        values.push_back(std::move(value));
    };
    row("Damage", fixedText(d.Damage, 0));
    row("Range", fixedText(d.Range, 0));
    row("Fire Rate", fixedText(d.FireRate, 2) + "/s");
    row("Cost", std::to_string(d.Cost) + " gold");
    if (d.SplashRadius > 1) row("Splash", fixedText(d.SplashRadius, 0) + " radius");
    // The amount is a fraction: 0.3 is shown as 30%.
    if (d.SlowAmount > 0) row("Slow", fixedText(100 * d.SlowAmount, 0) + "% for " + fixedText(d.SlowDuration, 1) + "s");
    if (d.PoisonDamage > 0)
        row("Poison", fixedText(d.PoisonDamage, 0) + "/s for " + fixedText(d.PoisonDuration, 1) + "s");
    if (d.Homing) row("Special", "Homing projectiles");
    // Tested first, so a tower that hits flyers alone is not listed as hitting the ground too. One
    // that cannot hit flyers gets no row.
    if (d.OnlyTargetFlying) {
        row("Targeting", "Flying only");
    } else if (d.CanTargetFlying) {
        row("Targeting", "Ground + Flying");
    }
    if (d.UnlockCost > 0) row("Unlock", std::to_string(d.UnlockCost) + " crystals");
}

void glossaryPage::drawTowerCard(drovik::Image* dst, hubServices& hub, int index, const UIRect& r) {
    if (index < 0 || index >= glossaryTowerCount) return;
    const data::TowerDef* d = data::GetTower(towerIDs[size_t(index)]);
    if (d == nullptr) return;
    const RGBA c = toRGBA(d->Color);
    const double cx = r.X + r.W / 2, time = hub.clock();
    // Selection outranks hovering, so a selected card keeps its look under the cursor.
    int style = index == st.selectedGlossaryTower ? 2 : ui::IsHovered(r.X, r.Y, r.W, r.H) ? 1 : 0;
    ui::DrawCardAnimated(dst, r.X, r.Y, r.W, r.H, c, style, time);
    // A hero is tried as a 3D figure first; the flat glowing shape is drawn for other towers and
    // for heroes where that fails.
    if (!(d->IsHero && shapes::TryDrawHero3D(dst, d->ID, cx, r.Y + 30, time, c, 56)))
        shapes::DrawGlowShape(dst, shapes::ShapeType(d->Shape), c, true, cx, r.Y + 30, 22, time, toRGBA(d->GlowColor));
    drawCenteredWrappedUIText(dst, wrap, d->Name, c, cx, r.Y + 53, r.W - 20, 35, 18, 8);
    std::string* p = statBuf;
    // The prefixes replace the previous card's text, and must be set before appendFixed adds the
    // numbers.
    p[0] = "DMG ", p[1] = "RNG ", p[2] = "$";
    appendFixed(p[0], d->Damage, 0), appendFixed(p[1], d->Range, 0), appendFixed(p[2], double(d->Cost), 0);
    const glossaryPill pills[] = {{p[0], red}, {p[1], cyanC}, {p[2], yellow}};
    // The row ends 10 above the card's lower edge. On phone cards 116 high it starts at 88,
    // exactly where the name's box ends (53 + 35), so neither can grow without meeting the other.
    drawGlossaryCardPillRow(dst, pills, r.X + 10, r.Y + r.H - 28, r.W - 20, 18);
}

// Builds the detail's text once, with x on the screen but y counted from the top of the content,
// so scrolling needs no new layout. The name and the stat rows are not among the lines: space is
// kept for them, and drawTowerDetail() fits their text itself.
void glossaryPage::layoutTowerDetail(const data::TowerDef& d, double x, double w, double L) {
    auto& t = towerLines;
    t.lines.clear();
    const double A = x + 10, B = x + 20, C = x + 30, K = L + 5, J = L - 2;
    // Room for a name wrapped onto two lines of size 22: 52.8 at 100 percent, against 29.6 for L +
    // 8.
    const double NH = std::max(L + 8, 2 * 1.2 * 22 * ui::UIScalePercent() / 100);
    const RGBA c = toRGBA(d.Color);
    auto put = [&](std::string_view text, RGBA col, double size, double lx, double y) {
        // The height is measured here so that drawing can tell whether a line fits whole without
        // measuring it again.
        t.lines.push_back({std::string(text), col, size, lx, y, ui::MeasureText(text, size).second});
    };
    // A block of wrapped lines J apart from y; returns the block's end.
    auto wrapped = [&](std::string_view text, RGBA col, double size, double lx, double y, double width) {
        splitWords(wrap.words, text);
        // The scratch lines are reused by the next call; put() copies the text out before that.
        const size_t n = wrapWordsInto(wrap.lines, wrap.buf, wrap.words, width, size);
        for (size_t i = 0; i < n; ++i) put(wrap.lines[i], col, size, lx, y + double(i) * J);
        return n == 0 ? y : y + double(n - 1) * J + J;
    };
    // The first 100 are taken by the tower's figure, which is drawn around a centre 50 below the
    // top.
    t.nameTop = 110, t.nameH = NH;
    double y = 110 + NH + 12;
    if (!d.Description.empty()) y = wrapped(d.Description, white, 17, A, y, w - 20) + 15;
    // A tower marked as a hero but without hero data is laid out like an ordinary one.
    const data::HeroDef* hero = d.IsHero ? data::GetHero(d.ID) : nullptr;
    if (hero != nullptr) {
        put("HERO TOWER", c, 18, A, y);
        y += K;
        if (!hero->UniqueMechanic.empty()) {
            put("UNIQUE MECHANIC", cyanC, 17, A, y);
            y = wrapped(hero->UniqueMechanic, white, 16, B, y + L, w - 30) + 8;
        }
        const std::pair<int, const std::string*> perks[4] = {
            {5, &hero->Level5Perk}, {10, &hero->Level10Perk}, {15, &hero->Level15Perk}, {20, &hero->Level20Perk}};
        for (const auto& [lv, perk] : perks) {
            // Skipped along with its heading, so a missing perk leaves no gap.
            if (perk->empty()) continue;
            put("LV." + std::to_string(lv) + " PERK", cyanC, 17, A, y);
            y = wrapped(*perk, c, 16, B, y + L, w - 30) + 8;
        }
        y += 10;
    }
    put("STATISTICS", cyanC, 18, A, y);
    y += K;
    t.statsTop = y;
    glossaryTowerStatRows(d, t.labels, t.values);
    // The values' column starts after the widest label, at its fixed offset where the labels fit.
    t.valueX = 130;
    // With a left margin of 10 and a space of 12, a label 130 wide moves the values to 152; labels
    // up to 108 keep them at 130.
    for (const auto& label : t.labels) t.valueX = std::max(t.valueX, 10 + ui::MeasureText(label, 18).first + 12);
    // Keeps the space for the stat rows, which are drawn later at steps of L from statsTop. The
    // step here and the one there must agree.
    y += L * double(t.labels.size()) + 15;

    put("XP PROGRESSION", cyanC, 18, A, y);
    double ly = y + K;
    // A body line wider than the pane (a larger text) wraps, its later lines
    // at the wrapped line's height, and what follows moves down by them.
    auto body = [&](std::string_view text, RGBA col, double after) {
        auto lay = ui::getWrappedTextLayout(text, w - 30, 16);
        for (size_t i = 0; i < lay.lines.size(); ++i) put(lay.lines[i], col, 16, B, ly + double(i) * lay.lineHeight);
        ly += double(std::max<size_t>(lay.lines.size(), 1) - 1) * lay.lineHeight + after;
    };
    auto level = [&](std::string_view head, std::string_view text) {
        put(head, white, 18, A, ly);
        ly += L;
        body(text, white, L);
    };
    auto perkLine = [&](const std::optional<data::XPPerk>& p) {
        // A tower without the perk adds neither text nor space.
        if (!p) return;
        std::string text = "Perk: " + p->Name + " - " + p->Description;
        auto lay = ui::getWrappedTextLayout(text, w - 30, 16);
        for (size_t i = 0; i < lay.lines.size(); ++i) put(lay.lines[i], c, 16, B, ly + double(i) * lay.lineHeight);
        ly += lay.totalHeight;
    };
    const auto perk3 = data::GetXPPerk(d.ID), perk4 = data::GetXPLevel4Perk(d.ID);
    level("Level 2", "+12% Damage");
    level("Level 3", "+25% Damage, +10% Range");
    perkLine(perk3);
    level("Level 4", "+40% Damage, +15% Range");
    perkLine(perk4);
    put("Level 5", white, 18, A, ly);
    ly += L;
    body("+60% Damage, +25% Range, +10% Fire Rate", white, K);
    put("L5 TOTAL", glossaryTowersGold, 18, A, ly);
    ly += L;
    // The factors repeat the Level 5 bonuses written above and must change with them. Damage 50,
    // range 120 and rate 2 give 80, 150 and 2.20.
    body("DMG: " + fixedText(1.6 * d.Damage, 0) + "  Range: " + fixedText(1.25 * d.Range, 0) +
             "  Rate: " + fixedText(1.1 * d.FireRate, 2) + "/s",
         white, 0);
    if (perk4) {
        // The totals were laid with a step of 0, leaving ly on their last line, so the step down
        // is made here only if a perk follows.
        ly += L;
        body("Active perk: " + perk4->Name, c, 0);
    }
    y = ly + L + 10;

    // Collected first so that the heading appears only when the tower has such a mode.
    std::vector<const data::SkillDef*> modes;
    for (const data::SkillDef* s : data::GetSkillsForTower(d.ID))
        if (s->IsAlternateMode) modes.push_back(s);
    if (!modes.empty()) {
        put("FIRING MODES", cyanC, 18, A, y);
        y += K;
        for (const data::SkillDef* m : modes) {
            put(m->Name, white, 18, A, y);
            double end = wrapped(m->Description, white, 16, B, y + L, w - 30);
            put(upper(m->Path) + " path, Tier " + std::to_string(m->Tier), rgb(c, 180), 16, B, end);
            y = end + L + 4;
        }
        y += 6;
    }

    put("SKILL TREE", cyanC, 18, A, y);
    y += K;
    for (const auto& path : data::AllPaths()) {
        auto skills = data::GetSkillsByPath(d.ID, path);
        if (skills.empty()) continue;
        put(data::GetPathDisplayName(path), c, 18, A, y);
        double sy = y + L + 2;
        for (const data::SkillDef* s : skills) {
            // Alternate modes already stand under FIRING MODES and would be listed twice.
            if (s->IsAlternateMode) continue;
            put("T" + std::to_string(s->Tier) + ": " + s->Name, white, 17, B, sy);
            sy = wrapped(s->Description, white, 16, C, sy + L - 1, w - 40) + 2;
        }
        y = sy + 8;
    }
    if (const data::SkillDef* u = data::GetSkillByTowerPathTier(d.ID, "ultimate", 5)) {
        put("ULTIMATE", glossaryTowersGold, 18, A, y);
        put(u->Name, white, 17, B, y + L + 2);
        y = wrapped(u->Description, white, 16, C, y + L + 2 + L - 1, w - 40) + 10;
    }
    // The content's full height, from which drawTowerDetail() works out how far the pane can
    // scroll.
    t.end = y;
}

void glossaryPage::drawTowerDetail(drovik::Image* dst, hubServices& hub, double x, double w, double y, double h,
                                   double L) {
    auto& g = st;
    const int sel = g.selectedGlossaryTower;
    if (sel < 0 || sel >= glossaryTowerCount) return;
    const data::TowerDef* d = data::GetTower(towerIDs[size_t(sel)]);
    if (d == nullptr) return;
    auto& t = towerLines;
    // Lays out again when the tower, section, pane position, width or line step changes. L carries
    // the text scale, so a new scale counts as a change. The pane's y, its height and the scroll
    // are not in the key, as line positions do not depend on them.
    if (g.cachedGlossaryTower != sel || g.cachedGlossarySection != GlossaryTowers || t.x != x || t.w != w || t.L != L) {
        g.cachedGlossaryTower = sel, g.cachedGlossarySection = GlossaryTowers;
        t.x = x, t.w = w, t.L = L;
        layoutTowerDetail(*d, x, w, L);
        g.cachedGlossaryLabels = t.labels, g.cachedGlossaryValues = t.values;
    }
    // The content starts 10 below the pane's edge and moves up by the scroll.
    const double bottom = y + h, top = y + 10 - g.glossaryDetailScrollOffset, cx = x + w / 2, time = hub.clock();
    auto visible = [&](double ey, double eh) { return ey + eh >= y && ey < bottom; };
    // Text shows only where it fits whole: a line half out of the pane would
    // be drawn over the edge, as nothing clips it.
    auto whole = [&](double ey, double eh) { return ey >= y && ey + eh <= bottom; };
    const RGBA c = toRGBA(d->Color);
    // The figure is drawn as soon as part of it is in the pane, unlike text, which must fit whole.
    if (visible(top, 100) && !(d->IsHero && shapes::TryDrawHero3D(dst, d->ID, cx, top + 50, time, c, 100)))
        shapes::DrawGlowShape(dst, shapes::ShapeType(d->Shape), c, true, cx, top + 50, 50, time, toRGBA(d->GlowColor));
    if (whole(top + t.nameTop, t.nameH))
        drawCenteredWrappedUIText(dst, wrap, d->Name, c, cx, top + t.nameTop, w - 20, t.nameH, 22, 9);
    for (const auto& line : t.lines) {
        const double ly = top + line.y;
        if (whole(ly, line.h)) ui::drawUITextTwinned(dst, line.text, line.color, line.x, ly, line.size);
    }
    // One sample gives the height for the whole table, as its labels share a size.
    const double rowH = ui::MeasureText("Damage:", 18).second;
    for (size_t i = 0; i < g.cachedGlossaryLabels.size(); ++i) {
        const double ly = top + t.statsTop + L * double(i);
        if (!whole(ly, rowH)) continue;
        ui::drawUITextTwinned(dst, g.cachedGlossaryLabels[i], white, x + 10, ly, 18);
        // A long value is shrunk towards 8 to stay within the pane instead of wrapping, since a
        // second line would run into the next row.
        double size = ui::FitUIFontSize(g.cachedGlossaryValues[i], w - t.valueX - 10, 18, 8);
        ui::drawUITextTwinned(dst, g.cachedGlossaryValues[i], white, x + t.valueX, ly, size);
    }
    // The scroll inside top cancels out, leaving 10 + t.end - h: content of 900 in a pane of 600
    // can scroll by 310. The next update clamps against this.
    g.glossaryDetailMaxScroll = std::max(0.0, top + t.end + g.glossaryDetailScrollOffset - bottom);
}

}  // namespace hw::stageselect
