// The glossary's first section: every enemy type and boss, shown as an
// unknown signal until met in battle.

#include <algorithm>
#include <array>
#include <string_view>

#include "internal/data/enemies.hpp"
#include "internal/draw/catalogue.hpp"
#include "internal/render/shapes/wireframe_shaders.hpp"
#include "internal/scenes/stageselect/codex/glossary_page.hpp"
#include "internal/scenes/stageselect/hub_services.hpp"
#include "internal/scenes/stageselect/page_kit.hpp"
#include "internal/scenes/stageselect/armory/skills.hpp"
#include "internal/ui/ui.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::stageselect {
namespace {

// Paints the two glossary views of an enemy, the small grid card and the scrolling detail pane,
// for a fixed list of IDs. A position in this list is the index cards are drawn by and
// selectedEnemy holds, so reordering it changes which enemy an index means. Both painters look the
// ID up in the enemy data, draw nothing when it has no entry, then let enemyRevealed choose
// between the real art and numbers and a grey placeholder. The pane is laid out from the scroll
// offset, keeps its statistics rows between frames and ends by storing how far it may scroll.
constexpr std::array<std::string_view, glossaryEnemyCount> enemyIDs = {
    "basic",          "fast",        "tank",        "swarm",          "shielded",        "spawner",
    "boss",           "flying",      "harrier",     "commander",      "warden",          "mender",
    "carrier",        "relay",       "shade",       "hive",           "phantom",         "mirage",
    "corruptor",      "leech",       "bulwark",     "bomber",         "boss_helix7",     "boss_titanx",
    "boss_nexusprime", "boss_stormwing", "boss_voidkeeper", "boss_dreadswarm", "boss_omegacore", "rogue_protocol",
};

constexpr RGBA glossaryEnemiesHidden{60, 60, 80, 200};

// A boss without a shader ID of its own is looked up under its enemy ID. The result is a view into
// d and must not outlive it.
std::string_view bossShaderID(const data::EnemyDef& d) {
    return d.Boss3DShaderID.empty() ? std::string_view(d.ID) : std::string_view(d.Boss3DShaderID);
}

// The wireframe manager when this boss has a figure in it; flat shapes otherwise.
shapes::WireframeShaderManager* bossFigures(const data::EnemyDef& d) {
    shapes::WireframeShaderManager* wf = shapes::Wireframes();
    // The manager can be null, so that is tested before Has3DShader is called. Ordinary enemies
    // and bosses without a figure give null too, which lets callers choose the art with one check.
    return d.IsBoss && wf != nullptr && wf->Has3DShader(bossShaderID(d)) ? wf : nullptr;
}

// Ties to even, as the texts' rule asks.
std::string& fixed(std::string& out, double v, int decimals) {
    // Appends instead of replacing, so a prefix such as "HP " stays in front of the number; a
    // caller that reuses the string must clear it first.
    appendFixed(out, v, decimals);
    return out;
}

}  // namespace

// top already has the scroll taken off, so it can lie above the pane's y. Positions are worked out
// even for pieces that are skipped, since the caller's scroll limit needs the end of the whole
// content. With top 100 and NH 52.8 the title sits at 210 and the hint at 282.8.
double glossaryPage::drawHiddenDetail(drovik::Image* dst, double time, int shape, std::string_view hint, double x,
                                      double w, double y, double h, double top, double NH) {
    const double cx = x + w / 2;
    auto visible = [&](double ey, double eh) { return ey + eh >= y && ey < y + h; };
    if (visible(top, 100)) shapes::DrawGlowShape(dst, shapes::ShapeType(shape), glossaryEnemiesHidden, true, cx, top + 50, 50, time, glossaryEnemiesHidden);
    if (visible(top + 110, NH)) drawCenteredWrappedUIText(dst, wrap, "???", white, cx, top + 110, w - 20, NH, 22, 9);
    const double by = top + 110 + NH + 20;
    const double bh = ui::getWrappedTextLayout(hint, w - 20, 18).totalHeight;
    if (visible(by, bh)) drawCenteredWrappedUIText(dst, wrap, hint, white, cx, by, w - 20, bh, 18, 9);
    return by + bh;
}

std::span<const std::string_view> glossaryEnemyIDs() { return enemyIDs; }

bool glossaryPage::enemyRevealed(hubServices& hub, std::string_view id) {
    // Answered before the hub is asked, so this one shows in full whatever has been discovered.
    if (id == "rogue_protocol") return true;
    return hub.discovered(hubServices::codexFind::enemy, id);
}

void glossaryPage::drawEnemyCard(drovik::Image* dst, hubServices& hub, int index, const UIRect& r) {
    // index is not checked here and must lie within enemyIDs.
    const std::string_view id = enemyIDs[size_t(index)];
    const data::EnemyDef* d = data::GetEnemy(id);
    if (d == nullptr) return;
    const bool revealed = enemyRevealed(hub, id);
    const double time = hub.clock();
    const RGBA c = toRGBA(d->Color);
    const double cx = r.X + r.W / 2;
    // Selection is tested before hover, so the selected card keeps style 2 under the pointer.
    int style = index == st.selectedEnemy ? 2 : ui::IsHovered(r.X, r.Y, r.W, r.H) ? 1 : 0;
    ui::DrawCardAnimated(dst, r.X, r.Y, r.W, r.H, revealed ? c : white, style, time);
    const auto shape = shapes::ShapeType(d->Shape);
    // The hidden card keeps the enemy's own outline in grey and returns before its name or any
    // number is written.
    if (!revealed) {
        shapes::DrawGlowShape(dst, shape, glossaryEnemiesHidden, true, cx, r.Y + 30, 22, time, glossaryEnemiesHidden);
        drawCenteredWrappedUIText(dst, wrap, "UNKNOWN SIGNAL", white, cx, r.Y + 53, r.W - 20, 35, 17, 8);
        const glossaryPill pill[] = {{"ENCOUNTER TO REVEAL", white}};
        drawGlossaryCardPillRow(dst, pill, r.X + 10, r.Y + r.H - 28, r.W - 20, 18);
        return;
    }
    shapes::WireframeShaderManager* wf = bossFigures(*d);
    // The draw call's result decides the fallback: a boss whose figure is not drawn still gets its
    // flat shape.
    if (wf == nullptr || !wf->DrawBoss3DEffectSized(dst, cx, r.Y + 30, 56, time, 0.75, 0, false, 0, c, 0.3, time, 0, 0,
                                                    bossShaderID(*d)))
        shapes::DrawGlowShape(dst, shape, c, true, cx, r.Y + 30, 22, time, toRGBA(d->GlowColor));
    drawCenteredWrappedUIText(dst, wrap, d->Name, c, cx, r.Y + 53, r.W - 20, 35, 18, 8);
    std::string* p = statBuf;
    p[0] = "HP ", p[1] = "SPD ", p[2] = "+";
    // The numbers go behind the prefixes set just above, and must be in place before the pills are
    // built: health 120 and speed 1.5 give "HP 120" and "SPD 1.5".
    fixed(p[0], d->Health, 0), fixed(p[1], d->Speed, 1), fixed(p[2], double(d->CurrencyDrop), 0);
    const glossaryPill pills[] = {{p[0], red}, {p[1], cyanC}, {p[2], yellow}};
    drawGlossaryCardPillRow(dst, pills, r.X + 10, r.Y + r.H - 28, r.W - 20, 18);
}

void glossaryPage::drawEnemyDetail(drovik::Image* dst, hubServices& hub, double x, double w, double y, double h,
                                   double L) {
    auto& g = st;
    const int sel = g.selectedEnemy;
    if (sel < 0 || sel >= glossaryEnemyCount) return;
    const std::string_view id = enemyIDs[size_t(sel)];
    const data::EnemyDef* d = data::GetEnemy(id);
    if (d == nullptr) return;
    const double bottom = y + h, cx = x + w / 2, tx = x + 10;
    // Room for two lines of the name at size 22, which is 52.8 at 100% scale, or L + 8 where that
    // is more.
    const double NH = std::max(L + 8, 2 * 1.2 * 22 * ui::UIScalePercent() / 100);
    double top = y + 10 - g.glossaryDetailScrollOffset;
    auto visible = [&](double ey, double eh) { return ey + eh >= y && ey < bottom; };
    const auto shape = shapes::ShapeType(d->Shape);
    const double time = hub.clock();
    double cur = top;
    if (!enemyRevealed(hub, id)) {
        cur = drawHiddenDetail(dst, time, shape, "Encounter this enemy in battle to reveal its information.", x, w,
                                       y, h, top, NH);
    } else {
        const RGBA c = toRGBA(d->Color);
        shapes::WireframeShaderManager* wf = bossFigures(*d);
        // The height is settled before drawing is tried, so a figure that fails leaves its flat
        // shape centred in the same 180 and nothing below it moves.
        const double art = wf != nullptr ? 180 : 100;
        if (visible(top, art) &&
            (wf == nullptr || !wf->DrawBoss3DEffect(dst, cx, top + art / 2, 0, time, 0.7, 0, false, 0, c, 0.3, time, 0,
                                                    0, bossShaderID(*d))))
            shapes::DrawGlowShape(dst, shape, c, true, cx, top + art / 2, 50, time, toRGBA(d->GlowColor));
        const double ny = top + art + 10;
        if (visible(ny, NH)) drawCenteredWrappedUIText(dst, wrap, d->Name, c, cx, ny, w - 20, NH, 22, 9);
        cur = ny + NH + 12;
        if (!d->Description.empty()) {
            splitWords(wrap.words, d->Description);
            const size_t n = wrapWordsInto(wrap.lines, wrap.buf, wrap.words, w - 20, 17);
            // The line buffer is shared with the page's other wrapped texts, so only its first n
            // entries are read. cur advances for unseen lines too, which keeps the content's end
            // true.
            for (size_t i = 0; i < n; ++i) {
                if (visible(cur, L - 2)) ui::drawUITextTwinned(dst, wrap.lines[i], white, tx, cur, 17);
                cur += L - 2;
            }
            cur += 15;
        }
        if (visible(cur, L)) ui::drawUITextTwinned(dst, "STATISTICS", cyanC, tx, cur, 18);
        cur += 5 + L;
        // Rows are rebuilt only when the selection or section changes. The section belongs to the
        // key because the same index in another section would otherwise match.
        if (!g.cachedGlossarySeen || g.cachedGlossaryEnemy != sel || g.cachedGlossarySection != GlossaryEnemies) {
            g.cachedGlossaryEnemy = sel, g.cachedGlossarySeen = true, g.cachedGlossarySection = GlossaryEnemies;
            auto& labels = g.cachedGlossaryLabels;
            auto& values = g.cachedGlossaryValues;
            labels.clear(), values.clear();
            // value receives its own copy of v, so v can be cleared and refilled for the next row.
            auto row = [&](std::string_view label, std::string value) {
                labels.emplace_back(label).append(":");
                values.push_back(std::move(value));
            };
            std::string v;
            row("Health", fixed(v, d->Health, 0));
            v.clear(), row("Speed", fixed(v, d->Speed, 1));
            row("Reward", std::to_string(d->CurrencyDrop) + " gold");
            // The comma puts both the clear and the row under the condition. Shield, spawns and
            // armor get a row only when above zero.
            if (d->ShieldHealth > 0) v.clear(), row("Shield", fixed(v, d->ShieldHealth, 0));
            if (d->SpawnOnDeathCount > 0) row("Spawns", std::to_string(d->SpawnOnDeathCount) + " enemies");
            if (d->Armor > 0) v.clear(), row("Armor", fixed(v, d->Armor, 0));
            if (d->IsFlying) row("Special", "Flying");
            if (d->IsBoss) row("Type", "Boss");
        }
        // The values' column moves right where a grown label would reach it,
        // as the tower detail's does.
        double valueX = 120;
        // A label 130 wide moves the column to 142 and leaves the values w - 162, into which their
        // font is then fitted.
        for (const auto& label : g.cachedGlossaryLabels) valueX = std::max(valueX, ui::MeasureText(label, 18).first + 12);
        for (size_t i = 0; i < g.cachedGlossaryLabels.size(); ++i) {
            if (visible(cur, L)) {
                ui::drawUITextTwinned(dst, g.cachedGlossaryLabels[i], white, tx, cur, 18);
                double size = ui::FitUIFontSize(g.cachedGlossaryValues[i], w - 20 - valueX, 18, 8);
                ui::drawUITextTwinned(dst, g.cachedGlossaryValues[i], white, tx + valueX, cur, size);
            }
            cur += L;
        }
    }
    // cur has the scroll taken off, so adding the offset back gives the same limit wherever the
    // pane stands: content that would end at 520 unscrolled, over a bottom of 400, gives 120.
    // Content that fits gives 0.
    g.glossaryDetailMaxScroll = std::max(0.0, cur + g.glossaryDetailScrollOffset - bottom);
}

}  // namespace hw::stageselect
