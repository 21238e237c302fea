// The glossary's fourth section: every tower synergy, its towers and effects
// once formed in play, with its level and XP.

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "internal/data/synergies.hpp"
#include "internal/data/towers.hpp"
#include "internal/draw/catalogue.hpp"
#include "internal/render/shapes/wireframe_shaders.hpp"
#include "internal/scenes/stageselect/deps.hpp"
#include "internal/scenes/stageselect/armory/evolution.hpp"
#include "internal/scenes/stageselect/codex/glossary_page.hpp"
#include "internal/scenes/stageselect/hub_services.hpp"
#include "internal/scenes/stageselect/page_kit.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::stageselect {
namespace {

// Draws tower synergies as grid cards and as a detail pane, with shared helpers for their icons,
// coloured names and XP bar. Card and pane first ask the hub whether the synergy is discovered;
// until then they show white icons and a tower count. After that, level and XP come from the save
// through synergyProgressReader, or stand at level 1 and 0 XP when the save offers no such reader.
// In the pane each block is placed from the end of the one above, so a measured height that
// differs from the drawn one shifts everything below it and the scroll limit.
constexpr RGBA glossarySynergiesGold{255, 215, 0, 255}, lockedGlow{60, 60, 80, 255};
// The XP at which each level starts; levels 0 and 1 start at none.
constexpr double levelXP[11] = {0, 0, 20, 50, 100, 175, 275, 400, 575, 800, 1100};

// The height of one text line at the current UI scale: size 18 gives 21.6 at 100%. Layout and
// visibility tests both rely on it.
double lineStep(double size) { return 1.2 * size * ui::UIScalePercent() / 100; }

// i must be below the number of tower types. The result can be null, and callers test it before
// use.
const data::TowerDef* towerOf(const data::SynergyDef& s, size_t i) { return data::GetTower(s.TowerTypes[i]); }

}  // namespace

// The pair is the first and last tower's colours; towers between them have no say. A synergy of
// one tower or none returns early with its own colour twice, which also keeps size() - 1 from
// wrapping round on an empty list. A tower without a definition is replaced by the synergy's
// colour.
std::pair<RGBA, RGBA> synergyColors(const data::SynergyDef& s) {
    const RGBA own = toRGBA(s.Color);
    if (s.TowerTypes.size() <= 1) return {own, own};
    const data::TowerDef* a = towerOf(s, 0);
    const data::TowerDef* b = towerOf(s, s.TowerTypes.size() - 1);
    return {a != nullptr ? toRGBA(a->Color) : own, b != nullptr ? toRGBA(b->Color) : own};
}

int64_t synergyLevelThreshold(int64_t level) {
    // Levels above 10 get the last entry, 1100, so the table is not read past its end.
    return level >= 0 && level <= 10 ? int64_t(levelXP[level]) : int64_t(levelXP[10]);
}

synergyXPSpan synergyXPProgress(int64_t level, int64_t xp) {
    synergyXPSpan r;
    // From level 5 the bar is simply full, and lo and hi are left as the struct sets them.
    if (level >= 5) {
        r.fraction = 1;
        return r;
    }
    r.lo = level > 1 && level <= 10 ? levelXP[level] : 0;
    r.hi = level >= 0 && level < 10 ? levelXP[level + 1] : 0;
    // The fraction counts from the start of the current level, not from zero: level 3 with 80 XP
    // lies between 50 and 100 and gives 0.6. Level 0 has lo and hi both 0, so the test also avoids
    // a division by zero.
    r.fraction = r.hi > r.lo ? std::clamp((double(xp) - r.lo) / (r.hi - r.lo), 0.0, 1.0) : 0;
    return r;
}

void drawSynergyTowerIconStrip(drovik::Image* dst, const data::SynergyDef& s, bool locked, double x, double y, double w,
                               double h, double time) {
    const int n = int(s.TowerTypes.size());
    if (n == 0) return;
    const int r = n <= 6 ? 1 : n <= 12 ? 2 : 3;
    const int p = (n + r - 1) / r;
    // Seven towers make two rows with p 4, so the last row holds 3.
    const int last = n - p * (r - 1) >= 1 ? n - p * (r - 1) : p;
    for (int i = 0; i < n; ++i) {
        const data::TowerDef* t = towerOf(s, size_t(i));
        if (t == nullptr) continue;
        // The last row divides the full width by its own count, so fewer icons stand further
        // apart. A tower without a definition still uses up its slot and leaves a gap.
        const int row = i / p, col = i % p, k = row == r - 1 ? last : p;
        const double cx = x + (col + 0.5) * (w / k), cy = y + (row + 0.5) * (h / r);
        // Icons shrink with their cell in both directions, but the floor of 5 below wins over the
        // cell in a very small strip.
        double size = n <= 3 ? std::min({21.0, 0.22 * w / k, 0.42 * h / r}) : std::min({16.0, 0.28 * w / k, 0.32 * h / r});
        size = std::max(size, 5.0);
        if (locked) {
            shapes::DrawGlowShape(dst, shapes::ShapeType(t->Shape), white, true, cx, cy, size, 0.35 * time, lockedGlow);
        } else {
            shapes::DrawGlowShape(dst, shapes::ShapeType(t->Shape), toRGBA(t->Color), true, cx, cy, size, 0.35 * time, toRGBA(t->GlowColor));
        }
    }
}

void drawSynergyXPBar(drovik::Image* dst, const data::SynergyDef& s, int64_t level, int64_t xp, double x, double y,
                      double w, double h) {
    ui::DrawProgressBar(dst, synergyColors(s).first, x, y, w, h, synergyXPProgress(level, xp).fraction);
}

// Must add up the same pieces as drawColoredTowerNames, since the pane centres the drawn line by
// this width. The separator comes before each name but the first one found, so a missing tower
// leaves no stray " + ".
double measureColoredTowerNames(const data::SynergyDef& s, double size) {
    double w = 0;
    bool first = true;
    for (size_t i = 0; i < s.TowerTypes.size(); ++i) {
        const data::TowerDef* t = towerOf(s, i);
        if (t == nullptr) continue;
        if (!first) w += ui::MeasureText(" + ", size).first;
        w += ui::MeasureText(t->Name, size).first;
        first = false;
    }
    return w;
}

double drawColoredTowerNames(drovik::Image* dst, const data::SynergyDef& s, double x, double y, double size) {
    bool first = true;
    for (size_t i = 0; i < s.TowerTypes.size(); ++i) {
        const data::TowerDef* t = towerOf(s, i);
        if (t == nullptr) continue;
        if (!first) {
            // Only the drawn position is cut to a whole pixel; x keeps its fraction, so rounding
            // does not build up along the line.
            ui::drawUITextTwinned(dst, " + ", white, double(int(x)), double(int(y)), size);
            x += ui::MeasureText(" + ", size).first;
        }
        ui::drawUITextTwinned(dst, t->Name, toRGBA(t->Color), double(int(x)), double(int(y)), size);
        x += ui::MeasureText(t->Name, size).first;
        first = false;
    }
    return x;
}

// One walk serves drawing and measuring: dst null only measures.
double walkColoredTowerNamesWrapped(drovik::Image* dst, const data::SynergyDef& s, double x, double y, double w,
                                           double size) {
    const double lh = lineStep(size), sepW = ui::MeasureText(" + ", size).first;
    double cx = x, cy = y;
    int lines = 0;
    bool empty = true;
    for (size_t i = 0; i < s.TowerTypes.size(); ++i) {
        const data::TowerDef* t = towerOf(s, i);
        if (t == nullptr) continue;
        // A separator is counted only when a name already stands on this line, so none opens a
        // line.
        const bool sep = i > 0 && !empty;
        const double nameW = ui::MeasureText(t->Name, size).first;
        // Wraps only when the line holds something, so a name wider than w runs over instead of
        // leaving an empty line. With w 100, names 40 wide and a separator of 15, two names take
        // 95 and the third starts line two without its " + ".
        if (!empty && cx + (sep ? sepW : 0) + nameW > x + w) {
            cx = x, cy += lh, empty = true, ++lines;
        }
        // Counts the first line once a name is found, so a synergy without any known tower
        // measures 0.
        if (lines == 0 && empty) lines = 1;
        if (i > 0 && !empty) {
            if (dst != nullptr) ui::drawUITextTwinned(dst, " + ", white, double(int(cx)), double(int(cy)), size);
            cx += sepW;
        }
        if (dst != nullptr) ui::drawUITextTwinned(dst, t->Name, toRGBA(t->Color), double(int(cx)), double(int(cy)), size);
        cx += nameW;
        empty = false;
    }
    return lines * lh;
}

double drawColoredTowerNamesWrapped(drovik::Image* dst, const data::SynergyDef& s, double x, double y, double w,
                                    double size) {
    return walkColoredTowerNamesWrapped(dst, s, x, y, w, size);
}

double measureColoredTowerNamesWrapped(const data::SynergyDef& s, double w, double size) {
    // The walk compares positions relative to x, so measuring from 0 breaks the lines where
    // drawing from another x does.
    return walkColoredTowerNamesWrapped(nullptr, s, 0, 0, w, size);
}

double drawCenteredWrappedGradientUIText(drovik::Image* dst, wrapScratch& ws, std::string_view text, RGBA top,
                                         double cx, double y, double width, double boxH, double largest,
                                         double smallest, RGBA bottom) {
    // This call has to come before the wrap: ws.words is read there and nothing else in this
    // function fills it.
    const double size = fitWrappedUIFontSize(ws, text, width, boxH, largest, smallest);
    const size_t n = wrapWordsInto(ws.lines, ws.buf, ws.words, width, size);
    const double lh = lineStep(size), block = lh * double(n);
    // Text taller than the box starts at y and runs out below, never above. The returned height is
    // the text's own, not the box's.
    double ly = boxH > block ? y + (boxH - block) / 2 : y;
    for (size_t i = 0; i < n; ++i) {
        const std::string& line = ws.lines[i];
        const int lx = int(cx - ui::MeasureText(line, size).first / 2);
        // Odd lines swap the two colours, so the lower edge of one line and the upper edge of the
        // next share a colour.
        if (i % 2 == 0) {
            ui::DrawUITextGradientSized(dst, line, lx, int(ly), top, size, bottom);
        } else {
            ui::DrawUITextGradientSized(dst, line, lx, int(ly), bottom, size, top);
        }
        ly += lh;
    }
    return block;
}

double glossaryPage::drawSynergyDetailTowerIcons(drovik::Image* dst, double time, const data::SynergyDef& s,
                                                 bool locked, double paneTop, double visibleH, double x, double y,
                                                 double w) {
    const int n = int(s.TowerTypes.size());
    if (n == 0) return 0;
    const bool compact = stageSelectUsesPhoneLayout();
    int p = n <= 4 ? 4 : compact ? 7 : 8;
    // The width can lower the preferred count, and the next line keeps it between 1 and n, so the
    // division for rows is sound even in a very narrow pane. On the desktop, 10 towers in a width
    // of 300 get 4 to a row (300 / 64), hence 3 rows and 2 icons in the last.
    p = std::min(p, int(std::floor(w / (n <= 4 ? 78 : compact ? 54 : 64))));
    p = std::max(1, std::min(p, n));
    const int r = (n + p - 1) / p;
    const double cw = w / p, rh = (r < 3 ? 58 : 48) - (compact ? 4 : 0);
    const int last = n - p * (r - 1) >= 1 ? n - p * (r - 1) : p;
    double sz = n <= 4 ? std::min(31.0, 0.4 * std::min(cw, rh)) : std::min(25.0, 0.34 * std::min(cw, rh));
    sz = std::max(sz, 10.0);
    for (int i = 0; i < n; ++i) {
        const data::TowerDef* t = towerOf(s, size_t(i));
        if (t == nullptr) continue;
        const int row = i / p, col = i % p, k = row == r - 1 ? last : p;
        // Unlike the card's strip, a short last row keeps the common cell width and is centred as
        // a group.
        const double cx = x + (w - k * cw) / 2 + (col + 0.5) * cw, cy = y + (row + 0.5) * rh;
        // An icon wholly outside the pane is skipped, which does not change the height returned.
        if (!(paneTop <= cy + sz && cy - sz < paneTop + visibleH)) continue;
        // A locked icon is always the flat white shape. An unlocked one tries the 3D hero first
        // and falls back to the flat shape when that reports it did not draw.
        if (locked) {
            shapes::DrawGlowShape(dst, shapes::ShapeType(t->Shape), white, true, cx, cy, sz, time, lockedGlow);
        } else if (!shapes::TryDrawHero3D(dst, t->ID, cx, cy, time, toRGBA(t->Color), int(2 * sz))) {
            shapes::DrawGlowShape(dst, shapes::ShapeType(t->Shape), toRGBA(t->Color), true, cx, cy, sz, time, toRGBA(t->GlowColor));
        }
    }
    // The full height of the grid, drawn or not, because the caller places the title under it.
    return r * rh;
}

void glossaryPage::drawSynergyContent(drovik::Image* dst, hubServices& hub, double L) {
    const int n = int(data::SynergyDefs().size());
    const glossaryCardLayout l = layout(hub);
    // No detail painter is passed, since this section draws its own pane below with a shorter
    // height.
    drawCardPage(dst, hub, n, &glossaryPage::drawSynergyCardAt, nullptr, L);
    // The pane gives up the evolution control's height and 16 more, but never falls below 1. The
    // detail uses this height both to skip unseen pieces and to limit the scroll.
    const double visible = std::max(1.0, l.detailH - evolutionEntryControlHeight() - 16);
    drawSynergyDetail(dst, hub, l.detailX, l.detailW, l.detailY, visible, L);
}

void glossaryPage::drawSynergyCardAt(drovik::Image* dst, hubServices& hub, int index, const UIRect& r) {
    const auto& all = data::SynergyDefs();
    if (index < 0 || size_t(index) >= all.size()) return;
    drawSynergyCard(dst, hub, *all[size_t(index)], index, r.X, r.Y, r.W, r.H);
}

void glossaryPage::drawSynergyCard(drovik::Image* dst, hubServices& hub, const data::SynergyDef& s, int index,
                                   double x, double y, double w, double h) {
    // Null when there is no save or when the save does not implement the reader; both cases are
    // handled by the defaults further down.
    auto* progress = dynamic_cast<synergyProgressReader*>(hub.save());
    const bool seen = hub.discovered(hubServices::codexFind::synergy, s.ID);
    const double u = x + 10, iw = w - 20, time = hub.clock();
    int style = index == st.selectedGlossarySynergy ? 2 : ui::IsHovered(x, y, w, h) ? 1 : 0;
    ui::DrawCardAnimated(dst, x, y, w, h, seen ? toRGBA(s.Color) : white, style, time);
    if (!seen) {
        drawCenteredWrappedUIText(dst, wrap, "UNDISCOVERED", white, x + w / 2, y + 10, iw, 34, 17, 7);
        drawSynergyTowerIconStrip(dst, s, true, u, y + 48, iw, 36, time);
        std::string& t = statBuf[0];
        t = std::to_string(s.TowerTypes.size());
        t += s.TowerTypes.size() == 1 ? " TOWER LINK" : " TOWER LINKS";
        ui::DrawUITextInBoxSized(dst, t, white, u, y + h - 30, iw, 14, ui::FitUIFontSize(t, iw, 15, 7));
        return;
    }
    const auto [c1, c2] = synergyColors(s);
    const double size = fitWrappedUIFontSize(wrap, s.Name, iw, 34, 18, 7);
    const size_t n = wrapWordsInto(wrap.lines, wrap.buf, wrap.words, iw, size);
    const double lh = lineStep(size);
    // The name is centred in a band 34 high, and the max keeps a taller block from rising above y
    // + 10.
    double ly = std::max(y + 10, y + 10 + (34 - double(n) * lh) / 2);
    for (size_t i = 0; i < n; ++i) {
        const std::string& line = wrap.lines[i];
        const int lx = int(x + (w - ui::MeasureText(line, size).first) / 2);
        ui::DrawUITextGradientSized(dst, line, lx, int(ly), i % 2 == 0 ? c1 : c2, size, i % 2 == 0 ? c2 : c1);
        ly += lh;
    }
    drawSynergyTowerIconStrip(dst, s, false, u, y + 48, iw, 36, time);
    const int64_t level = progress != nullptr ? progress->GetSynergyLevel(s.ID) : 1;
    const int64_t xp = progress != nullptr ? progress->GetSynergyXP(s.ID) : 0;
    std::string& t = statBuf[0];
    // From level 5 the number gives way to a fixed label, in step with synergyXPProgress, which
    // shows a full bar from the same level.
    if (level >= 5) {
        t = "SYNERGY+";
    } else {
        t = "LV ";
        t += std::to_string(level);
    }
    ui::DrawUITextInBoxSized(dst, t, level >= 5 ? glossarySynergiesGold : white, u, y + h - 30, iw, 14, ui::FitUIFontSize(t, iw, 16, 7));
    drawSynergyXPBar(dst, s, level, xp, u, y + h - 12, iw, 5);
}

void glossaryPage::drawSynergyDetail(drovik::Image* dst, hubServices& hub, double X, double W, double Y, double V,
                                     double L) {
    auto& g = st;
    const double time = hub.clock();
    const auto& all = data::SynergyDefs();
    const int sel = g.selectedGlossarySynergy;
    if (sel < 0 || size_t(sel) >= all.size()) return;
    const data::SynergyDef& s = *all[size_t(sel)];
    // The scroll is taken off once, in y0, and everything below derives from it, so no later step
    // may subtract it again.
    const double sc = g.glossaryDetailScrollOffset, x0 = X + 10, y0 = Y + 10 - sc, w = W - 20, c = X + W / 2;
    const double B = std::max(L + 8, 2 * 1.2 * 22 * ui::UIScalePercent() / 100);
    auto visible = [&](double ey, double eh) { return Y <= ey + eh && ey < Y + V; };
    // Skips a line outside the pane but never moves y; callers advance it themselves so that
    // hidden lines still take up room.
    auto text = [&](std::string_view t, RGBA col, double tx, double ty, double size) {
        if (visible(ty, lineStep(size))) ui::drawUITextTwinned(dst, t, col, double(int(tx)), double(int(ty)), size);
    };
    const bool seen = hub.discovered(hubServices::codexFind::synergy, s.ID);
    double end = 0;
    if (!seen) {
        const double K = drawSynergyDetailTowerIcons(dst, time, s, true, Y, V, x0, y0 + 8, w);
        const double ny = y0 + K + 22;
        std::string& t = statBuf[0];
        t = std::to_string(s.TowerTypes.size());
        t += s.TowerTypes.size() == 1 ? " TOWER LINK" : " TOWER LINKS";
        if (visible(ny, B)) drawCenteredWrappedUIText(dst, wrap, t, white, c, ny, w, B, 22, 9);
        constexpr std::string_view hint = "Place the right tower combination near each other to discover this synergy.";
        const double hy = ny + B + 20, hh = ui::getWrappedTextLayout(hint, w, 18).totalHeight;
        if (visible(hy, hh)) drawCenteredWrappedUIText(dst, wrap, hint, white, c, hy, w, hh, 18, 9);
        end = hy + hh;
    } else {
        auto* progress = dynamic_cast<synergyProgressReader*>(hub.save());
        const int64_t level = progress != nullptr ? progress->GetSynergyLevel(s.ID) : 1;
        const int64_t xp = progress != nullptr ? progress->GetSynergyXP(s.ID) : 0;
        // The effect texts are fetched again only when another synergy is selected, not on every
        // frame.
        if (g.synergyLinesFor != sel) {
            g.synergyLinesFor = sel;
            g.synergyEffectLines = data::SynergyEffectLines(s);
            g.synergyPlusLine = data::SynergyPlusEffectLine(s.ID);
        }
        const auto [c1, c2] = synergyColors(s);
        const double K = drawSynergyDetailTowerIcons(dst, time, s, false, Y, V, x0, y0 + 8, w);
        const double yn = y0 + K + 22;
        std::string& name = statBuf[0];
        name = s.Name;
        if (level >= 5) name += "+";
        if (visible(yn, B)) drawCenteredWrappedGradientUIText(dst, wrap, name, c1, c, yn, w, B, 22, 9, c2);
        const double yt = yn + B + 10;
        const size_t nt = s.TowerTypes.size();
        const double f = nt <= 6 ? 18 : nt <= 10 ? 17 : 16;
        double y = 0;
        // Names that fit on one line are centred in the pane; otherwise they wrap from the left
        // edge. More towers mean a smaller font, which makes the single line likelier.
        if (double tw = measureColoredTowerNames(s, f); tw <= w) {
            if (visible(yt, lineStep(f))) drawColoredTowerNames(dst, s, X + (W - tw) / 2, yt, f);
            y = yt + 20 + lineStep(f);
        } else {
            // Measured even when out of view, since y has to move past the block either way.
            const double th = measureColoredTowerNamesWrapped(s, w, f);
            if (visible(yt, th)) drawColoredTowerNamesWrapped(dst, s, x0, yt, w, f);
            y = yt + th + 20;
        }
        text("EFFECTS", cyanC, x0, y, 18);
        y += 5 + L;
        const double step = L - 2;
        // Draws at size 17 and advances the shared y as it goes. The first line may start further
        // right than the rest, to continue behind a coloured prefix.
        auto wrapped = [&](std::string_view t, double width, RGBA col, double firstX, double restX) {
            splitWords(wrap.words, t);
            const size_t n = wrapWordsInto(wrap.lines, wrap.buf, wrap.words, width, 17);
            for (size_t i = 0; i < n; ++i) {
                text(wrap.lines[i], col, i == 0 ? firstX : restX, y, 17);
                y += step;
            }
            // Empty text still takes one line, so a prefix with nothing after it is not
            // overprinted by the next effect.
            if (n == 0) y += step;
        };
        for (const std::string& line : g.synergyEffectLines) {
            const data::TowerDef* owner = nullptr;
            size_t plen = 0;
            // Looks for a tower whose name followed by ": " opens the line, and stops at the first
            // match. For a tower named Frost the prefix "Frost: " has length 7.
            for (size_t i = 0; i < nt && owner == nullptr; ++i) {
                const data::TowerDef* t = towerOf(s, i);
                if (t == nullptr) continue;
                const size_t len = t->Name.size() + 2;
                if (line.size() >= len && line.compare(0, t->Name.size(), t->Name) == 0 &&
                    line.compare(t->Name.size(), 2, ": ") == 0) {
                    owner = t, plen = len;
                }
            }
            if (owner != nullptr) {
                const std::string_view prefix = std::string_view(line).substr(0, plen);
                const std::string_view rest = std::string_view(line).substr(plen);
                const double P = ui::MeasureText(prefix, 17).first;
                text(prefix, toRGBA(owner->Color), x0, y, 17);
                // A prefix gets a line to itself when it would leave too little room beside it.
                // With w 280 that happens above a width of 126, with w 200 already above 60.
                if (P > 0.45 * w || w - P < 140) {
                    y += step;
                    wrapped(rest, w, white, x0 + 10, x0 + 10);
                } else {
                    // One width serves the whole text, so the later lines break at w - P as well,
                    // although they start back at x0.
                    wrapped(rest, w - P, white, x0 + P, x0);
                }
            } else {
                wrapped(line, w, c1, x0, x0);
            }
            y += 4;
        }
        y += 10;
        text("Radius:", white, x0, y, 18);
        std::string& rad = statBuf[1];
        // The clamp keeps the value within what llround can return as an integer.
        rad = std::to_string(int64_t(std::llround(std::clamp(s.Radius, -1e15, 1e15))));
        rad += " px";
        text(rad, white, x0 + 120, y, 18);
        end = y + 10 + L;
        // Without a progress reader the pane ends at the radius, and end keeps the value set just
        // above.
        if (progress != nullptr) {
            double yy = y + 10 + L;
            text("SYNERGY LEVEL", cyanC, x0, yy, 18);
            yy += 5 + L;
            std::string& t = statBuf[2];
            if (level < 5) {
                t = "Level " + std::to_string(level) + " / 10";
                text(t, white, x0, yy, 18);
            } else {
                text("LEVEL 10+", glossarySynergiesGold, X + (W - ui::MeasureText("LEVEL 10+", 20).first) / 2, yy, 20);
            }
            yy += 5 + L;
            if (level < 5) {
                const synergyXPSpan sp = synergyXPProgress(level, xp);
                if (visible(yy, 12)) ui::DrawProgressBar(dst, c1, x0, yy, w, 12, sp.fraction);
                // Shown relative to the current level, as the bar is: level 3 with 80 XP reads "30
                // / 50 XP".
                t = std::to_string(int64_t(double(xp) - sp.lo)) + " / " + std::to_string(int64_t(sp.hi - sp.lo)) + " XP";
                text(t, white, x0, yy + 16, 16);
                yy += 16 + L;
            }
            constexpr std::string_view earn = "Earn XP by clearing waves and bosses with this synergy active.";
            const double eh = ui::getWrappedTextLayout(earn, w, 16).totalHeight;
            if (visible(yy, eh)) ui::DrawUITextWrapped(dst, earn, white, x0, yy, w, 16);
            const double E = yy + eh;
            if (level <= 1) {
                t = "Base level — no bonus yet";
            } else if (level < 5) {
                // Each level above the first adds 12.5, and the cast drops the half: levels 2, 3
                // and 4 read 12, 25 and 37.
                t = "All effects +" + std::to_string(int64_t(12.5 * double(level - 1))) + "%";
            } else {
                t = "All effects +50% (MAX)";
            }
            text(t, white, x0, E + 5, 17);
            yy = E + 5 + L;
            end = yy;
            if (!g.synergyPlusLine.empty()) {
                text("LEVEL 10 BONUS", cyanC, x0, yy + 5, 18);
                // wrapped works on y, not yy, so y has to be moved here first and is then read
                // back as the new end.
                y = yy + 8 + L;
                wrapped(g.synergyPlusLine, w, level >= 5 ? glossarySynergiesGold : white, x0, x0);
                end = y;
            }
        }
    }
    // Adding sc back undoes the shift in y0, so the limit does not change while scrolling, and it
    // is 0 when everything fits.
    g.glossaryDetailMaxScroll = std::max(0.0, end + sc - (Y + V));
}

}  // namespace hw::stageselect
