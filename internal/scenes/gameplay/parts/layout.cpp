#include "internal/game/screen_class.hpp"
#include "internal/scenes/gameplay/parts/layout.hpp"
#include "internal/scenes/gameplay/parts/end_rows.hpp"
#include "internal/ui/text_growth.hpp"
#include "internal/ui/prompts/prompts.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/vave.hpp"

#include <algorithm>
#include <cmath>

namespace hw::gameplay {

namespace {

double pick(bool compact, double a, double b) { return compact ? a : b; }

// The smallest control the screen class allows: phones 62, tablets 44.
double minControlHeight(int64_t screenClass) {
    return screenClass == game::ScreenClassPhone ? 62 : screenClass == game::ScreenClassTablet ? 44 : 0;
}

}  // namespace

double endScreenReadableLift(double uiScale) {
    // The window's floor over the reference window's is how much smaller it shows a text.
    const double k = ui::ReadableTextSizeAt(1) * uiScale;
    return k > 0 ? std::max(1.0, ui::ReadableTextSize() / k) : 1;
}

double endScreenTileCaptionGrowth(double uiScale) {
    const double lift = endScreenReadableLift(uiScale);
    return lift > 1 ? ui::TextHeight(9 * lift) - 1.2 * 9 * uiScale : 0;
}

double endScreenKeyGlyphScale() {
    // The small window's lift keeps the glyph its reference size on screen at
    // 100 %; the UI scale grows it from there, as the labels grow.
    const double L = shapes::WindowScale();
    return std::max(1.0, ui::UIScalePercent() / 100.0) * (L > 0 && L < 1 ? 1 / L : 1.0);
}

// From the line's own size, so what the readable floor lifts it by at 100 %
// counts as what the scale grows it by.
double endScreenScaleGrowth(double size) {
    const double b = ui::ReadableBaseSize(size);
    return b > 0 ? std::max(0.0, ui::TextHeight(b) - 1.2 * size) : 0;
}

double endScreenVaveScaleGrowth(double size) {
    const double b = ui::ReadableBaseSize(size);
    return b > 0 ? std::max(0.0, ui::VaveTextHeight(b) - 1.35 * size) : 0;
}

endScreenCoopCardGrowth endScreenCoopCardGrowthNow() {
    // The title (12) over the head (11); a row's heading (11) over its two description lines (9).
    return {endScreenVaveScaleGrowth(12) + endScreenScaleGrowth(11),
            endScreenVaveScaleGrowth(11) + 2 * endScreenScaleGrowth(9),
            ui::UIScalePercent() > 100 ? ui::TextHeight(ui::ReadableBaseSize(11)) : 0};
}

// Never under the floor, which at 100 % may lift a small size past the window's lift.
double endScreenLiftedSize(double size) { return ui::ReadableBaseSize(size * endScreenReadableLift(1)); }

namespace {

// How far a line drawn at its lifted size stands past the room given it, in
// whole pixels (so the line's own fit holds it), above 100 % only: at 100 %
// the cards keep their heights.
double liftedLack(double size, double room) {
    if (ui::UIScalePercent() <= 100) return 0;
    return std::ceil(std::max(0.0, ui::TextHeight(endScreenLiftedSize(size)) - room));
}

// How far the metric strip falls short of its cells' two lines above 100 %:
// the caption's lifted line over the value's heading line, with the strip's
// recessed inset, the cells' margins and the stack's slack and gap.
double metricStripLack(double strip) {
    if (ui::UIScalePercent() <= 100) return 0;
    const double need = 2 * 1.95 + 10 + 4 + 2 + ui::TextHeight(endScreenLiftedSize(9)) +
                        1.35 * 15 * ui::UIScalePercent() / 100;
    return std::ceil(std::max(0.0, need - strip));
}

}  // namespace

endScreenProgressGrowth endScreenProgressGrowthNow() {
    endScreenProgressGrowth g;
    // The rewards' value keeps its 22 heading line, its label its lifted one, in the 38 under the title.
    if (ui::UIScalePercent() > 100)
        g.reward = std::max(std::ceil(std::max(0.0, 1.35 * 22 * ui::UIScalePercent() / 100 - 38)), liftedLack(11, 38));
    // Each line's room: from its top to 6 (the hero's to 3) above the card's 100 % bottom.
    g.mastery = std::max(liftedLack(12, 78 - 51), liftedLack(11, 78 - 52));
    g.heroXP = std::max(liftedLack(13, 70 - 46), liftedLack(12, 70 - 47));
    g.bonusRow = std::max(liftedLack(12, 25), liftedLack(11, 24));
    g.noteRow = liftedLack(10, 26);
    g.detailsLine = liftedLack(11, 21);
    g.details = g.detailsLine + liftedLack(10, 96 - 74);
    if (ui::UIScalePercent() > 100) g.title = std::ceil(ui::VaveTextGrowth(12));
    return g;
}

double endScreenHeaderChipHeight(double contentH) {
    const double base = std::max(0.0, contentH - 18);
    if (ui::UIScalePercent() <= 100) return base;
    // The chip's recessed inset, the stack's 4 of slack and 2 of gap, the
    // largest value's heading line and the caption's lifted line.
    const double need = 2 * 1.95 + 4 + 2 + 1.35 * 20 * ui::UIScalePercent() / 100 +
                        ui::TextHeight(endScreenLiftedSize(10));
    return std::max(base, std::min(contentH, need));
}

// The count over the rows grows from what it reads at 100 %; the rows move down for it.
double endScreenZiziduDetailHeader() { return 62 + ui::ReadableBaseGrowth(10); }

double endScreenTypeRowHeight() {
    if (ui::UIScalePercent() <= 100) return 48;
    // The name's foot (risen by half its growth) over the detail line at the
    // size it grows from, above the damage bar at 43.
    const double nameFoot = 8 + 0.5 * (ui::TextHeight(ui::ReadableBaseSize(12)) - 1.2 * 12) + 1.2 * 12;
    return 48 + std::ceil(std::max(0.0, nameFoot + ui::TextHeight(ui::ReadableBaseSize(9)) - 43));
}

double endScreenTowerResultHeader() {
    // The summary line at 45 over the headings, each at its grown line, 2 apart.
    const double summary = 45 + ui::TextHeight(ui::ReadableBaseSize(10));
    return std::max(92.0, std::ceil(summary + 2 + ui::TextHeight(ui::ReadableBaseSize(9)) + 2));
}

double endScreenTowerResultStateY() {
    const double idY = 8 - 0.5 * ui::ReadableBaseGrowth(11);
    return std::max(29 - (ui::TextHeight(ui::ReadableBaseSize(9)) - 1.2 * 9) + 0.5 * ui::ReadableBaseGrowth(11),
                    idY + ui::TextHeight(ui::ReadableBaseSize(11)));
}

double endScreenTowerResultRowHeight() {
    // The state's foot inside the row's face, which ends 2 above the next row.
    return std::max(52.0, std::ceil(endScreenTowerResultStateY() + ui::TextHeight(ui::ReadableBaseSize(9)) + 2));
}

endScreenLayout computeEndScreenSafeLayout(bool compact, int buttons, double ox, double oy, double aw, double ah,
                                           double m) {
    endScreenLayout l;
    double t = std::max(pick(compact, 44, 50), m);
    double f = std::max(pick(compact, 64, 80), 18 + m);
    // Above 100 % the footer holds the page's name and the hint under it at their grown lines.
    if (!compact && ui::UIScalePercent() > 100)
        f = std::max(f, std::ceil(40 + ui::VaveTextHeight(ui::ReadableBaseSize(13)) - 1.35 * 13 +
                                  ui::TextHeight(endScreenLiftedSize(10)) + 4));
    double mx = std::min(pick(compact, 12, 32), 0.08 * aw);
    double my = std::min(pick(compact, 10, 24), 0.08 * ah);
    double pw = std::min(std::max(0.0, aw - 2 * mx), pick(compact, aw, 1760));
    double ph = std::min(std::max(0.0, ah - 2 * my), pick(compact, ah, 1000));
    l.panel = {ox + (aw - pw) / 2, oy + (ah - ph) / 2, pw, ph};
    double p = std::min(pick(compact, 10, 18), 0.25 * std::min(pw, ph));
    double iw = std::max(0.0, pw - 2 * p), ih = std::max(0.0, ph - 2 * p);
    double ix = l.panel.x + p, iy = l.panel.y + p;
    double g = pick(compact, 7, 10), h = pick(compact, 86, 112);
    // The content keeps at least 100 (compact) or 120; the chrome shrinks together.
    double budget = std::max(0.0, ih - std::min(pick(compact, 100, 120), ih));
    double chrome = 3 * g + t + h + f;
    if (chrome > budget && chrome > 0) {
        double k = budget / chrome;
        t *= k, g *= k, h *= k, f *= k;
    }
    l.header = {ix, iy, iw, h};
    double hx = std::min(pick(compact, 14, 20), iw / 2), hy = std::min(pick(compact, 10, 12), h / 2);
    l.headerContent = {ix + hx, iy + hy, std::max(0.0, iw - 2 * hx), std::max(0.0, h - 2 * hy)};
    l.tabBar = {ix, iy + h + g, iw, t};
    l.footer = {ix, iy + ih - f, iw, f};
    double cy = l.tabBar.y + t + g;
    l.content = {ix, cy, iw, std::max(0.0, l.footer.y - g - cy)};
    for (int i = 0; i < 5; ++i) l.tabRects[size_t(i)] = {ix + i * iw / 5, l.tabBar.y, iw / 5, t};
    int n = std::clamp(buttons, 0, 3);
    l.buttonCount = n;
    if (n > 0) {
        double bh = std::min(std::max(pick(compact, 46, 52), m), f);
        double bp = std::min(pick(compact, 12, 14), iw / 2);
        double s = pick(compact, 8, 12);
        double bw = std::min(pick(compact, 200, 230), std::max(0.0, iw - 2 * bp - (n - 1) * s) / n);
        double first = ix + iw - bp - (n * bw + (n - 1) * s);
        for (int i = 0; i < n; ++i)
            l.buttonRects[size_t(i)] = {first + i * (bw + s), l.footer.y + (f - bh) / 2, bw, bh};
    }
    return l;
}

endScreenLayout currentEndScreenLayout(const endScreenViewport& vp, int buttons, double labelGrowth,
                                       double glyphLift) {
    double aw = std::max(0.0, vp.width - vp.left - vp.right);
    double ah = std::max(0.0, vp.height - vp.top - vp.bottom);
    endScreenLayout l = computeEndScreenSafeLayout(vp.screenClass == game::ScreenClassPhone, buttons, vp.left, vp.top,
                                                   aw, ah, minControlHeight(vp.screenClass));
    // A lifted glyph's extra comes out of the content: the footer rises by it.
    const double g = endScreenKeyGlyphScale(), rise = l.buttonCount > 0 ? 14 * g * (std::max(1.0, glyphLift) - 1) : 0;
    if (rise > 0) {
        l.footer.y -= rise, l.footer.h += rise;
        l.content.h = std::max(0.0, l.content.h - rise);
    }
    // The buttons grow by what their label and the key's smallest glyph grow,
    // within the footer.
    const double grow = ui::VaveTextGrowth(16) + 14 * (g - 1) + rise;
    for (int i = 0; i < l.buttonCount && grow > 0; ++i) {
        endScreenRect& r = l.buttonRects[size_t(i)];
        // Short of the footer's edges by what they had at 100 %, at least 4.
        const double inset = std::max(0.0, std::min((l.footer.h - r.h) / 2, 4.0));
        const double h = std::min(r.h + grow, l.footer.h - 2 * inset);
        r.y = l.footer.y + (l.footer.h - h) / 2, r.h = h;
    }
    // And wider by what their widest label grows, from the right edge, keeping
    // the footer's left part for its page name and hint.
    const int n = l.buttonCount;
    if (n > 0 && labelGrowth > 0) {
        const endScreenRect first = l.buttonRects[0], last = l.buttonRects[size_t(n - 1)];
        const double right = last.x + last.w, gap = n > 1 ? l.buttonRects[1].x - (first.x + first.w) : 0;
        const double most = (right - (l.footer.x + 0.4 * l.footer.w) - (n - 1) * gap) / n;
        const double w = std::max(first.w, std::min(first.w + labelGrowth, most));
        for (int i = 0; i < n; ++i) {
            endScreenRect& r = l.buttonRects[size_t(i)];
            r.x = right - (n - i) * w - (n - 1 - i) * gap, r.w = w;
        }
    }
    return l;
}

double endScreenButtonLabelGrowth(std::span<const endScreenAction> actions) {
    // The display face's width follows its size: it grows as its size does.
    const double k = std::max(0.0, 1 - 16 / ui::EffectiveTextSize(16));
    double widest = 0, lacking = 0;
    for (const endScreenAction& a : actions.first(std::min<size_t>(actions.size(), 3))) {
        widest = std::max(widest, ui::MeasureVaveText(a.Label, 16));
        // A long label ("AGREE: RETRY TOGETHER") that the readable floor keeps
        // from shrinking into a 230 button widens it by what it lacks at the
        // fit's smallest size, beside the fit's 12 and the face's insets.
        lacking = std::max(lacking, ui::MeasureVaveText(a.Label, 8) + 28 - 230);
    }
    return std::max(widest * k, lacking);
}

int endScreenShortcutPrompt(std::string_view shortcut) {
    if (shortcut == "[ENTER]" || shortcut == "[Enter]") return prompts::ActionConfirm;
    if (shortcut == "[ESC]") return prompts::ActionCancel;
    if (shortcut == "[R]") return prompts::ActionRetry;
    if (shortcut == "[N]") return prompts::ActionNext;
    return -1;
}

// A keyboard cap whose letters are set as text grows them with the scale as
// text: only the icon's own letters need the lift.
double endScreenKeyGlyphLift(int prompt) {
    if (prompt < 0 || ui::UIScalePercent() <= 100) return 1;
    if (prompts::CapLettersSetAsText(prompt, prompts::SourceKeyboard, input::FamilyNone, 14 * endScreenKeyGlyphScale()))
        return 1;
    return prompts::CapLetterLift(prompt);
}

double endScreenButtonGlyphLift(std::span<const endScreenAction> actions) {
    double lift = 1;
    for (const endScreenAction& a : actions.first(std::min<size_t>(actions.size(), 3)))
        lift = std::max(lift, endScreenKeyGlyphLift(endScreenShortcutPrompt(a.Shortcut)));
    return lift;
}

endScreenRect endScreenRectBelowHeader(endScreenRect r, double header) {
    return {r.x, r.y + header, r.w, std::max(0.0, r.h - header)};
}

endScreenTabPanes computeEndScreenTabPanes(uint8_t tab, bool compact, const endScreenLayout& layout) {
    endScreenTabPanes p;
    static_cast<endScreenLayout&>(p) = layout;
    const endScreenRect& c = layout.content;
    double cw = std::max(0.0, c.w - 28), ch = std::max(0.0, c.h - 28);
    double left = c.x + 14, top = c.y + 14, g = pick(compact, 10, 14);
    p.inner = {left, top, cw, ch};
    double room = cw - g - 320;  // the detail pane keeps at least 320
    double b = 0, mw = 0;
    if (tab == 1 || tab == 3) {
        b = pick(compact, 56, 66);
        b += metricStripLack(b);
        mw = compact ? std::max(250.0, 0.34 * cw) : std::max(280.0, 0.37 * cw);
        mw = std::max(0.0, std::min(mw, room));
    } else if (tab == 2) {
        b = compact ? 56 : 66;
        mw = compact ? 300 : std::min(340.0, std::max(280.0, 0.26 * cw));
        // Above 100 % the ledger widens with its rows' lines, so a type's
        // detail line still holds its whole text beside the chart.
        mw *= std::max(1.0, ui::UIScalePercent() / 100.0);
        // And as wide as its title beside a two-digit "SHOWING" line and a
        // type's detail line need where the floor draws them larger.
        const double small = ui::ReadableBaseSize(9);
        const double title = ui::MeasureVaveText("DAMAGE BY TYPE", ui::ReadableBaseSize(13)) + 40 +
                             ui::MeasureText("SHOWING 10-10 / 10", small).first;
        const double detail = ui::MeasureText("FIRST 00:00  //  PEAK 10  //  100% OUTPUT", small).first + 46;
        mw = std::max(mw, std::ceil(std::max(title, detail)));
        if (mw > room) mw = std::max(0.0, room);
    } else {
        p.master = p.inner;
        return p;
    }
    double panesTop = top + b + g, ph = ch - b - g;
    p.master = {left, panesTop, mw, ph};
    p.detail = {left + mw + g, panesTop, cw - mw - g, ph};
    p.summary = {left, top, cw, b};
    return p;
}

double adaptiveEndScreenLedgerHeight(int64_t rows, double paneHeight, double header, double rowHeight) {
    if (!(paneHeight > 0)) return 0;
    return std::min(paneHeight, header + double(std::max<int64_t>(rows, 1)) * rowHeight);
}

void adaptiveEndScreenMasterDetailPanes(int64_t masterRows, int64_t detailRows, double masterHeader,
                                        double masterRowH, double detailHeader, double detailRowH,
                                        endScreenTabPanes& p) {
    p.master.h = adaptiveEndScreenLedgerHeight(masterRows, p.master.h, masterHeader, masterRowH);
    p.detail.h = adaptiveEndScreenLedgerHeight(detailRows, p.detail.h, detailHeader, detailRowH);
}

double endScreenOverviewHeroHeight(double width, double scale) {
    double grow = 80 * std::max(0.0, scale - 1);
    if (width < 520) return 174 + grow;
    if (width < 620) return 150 + grow;
    if (width < 760) return 150;
    return 132;
}

double endScreenOverviewGridHeight(int count, int maxColumns, double width, double rowHeight, double scale) {
    if (count <= 0) return 0;
    if (!(scale > 0)) scale = 1;
    int widthClass = width >= 1060 ? 4 : width >= 780 ? 3 : width >= 520 ? 2 : 1;
    int cols = std::min({std::max(maxColumns, 1), widthClass, count});
    int rows = (count + cols - 1) / cols;
    // The tiles stand below the card's title by what it grows above 100 %.
    return rows * rowHeight * scale + 58 + ui::VaveTextGrowth(12);
}

double coopEndScreenSeatsSize() { return ui::UIScalePercent() > 100 ? endScreenLiftedSize(10) : 10; }

double coopEndScreenContextLeastHeight() {
    const double seatsFoot = 63 + ui::VaveTextGrowth(12) + ui::VaveTextGrowth(13) + ui::TextHeight(coopEndScreenSeatsSize());
    if (ui::UIScalePercent() <= 100) return seatsFoot + 4;
    // Above 100 % the grown status gets its own row under the seats' line
    // (it stands 20 above the foot, lowered by what it grows): beside it the
    // line would have to keep its 100 % size to fit.
    return seatsFoot + 20 + ui::ReadableBaseGrowth(9);
}

endScreenOverviewRects computeEndScreenOverviewLayout(const endScreenOverviewOptions& o, double x, double y, double w,
                                                      double h, double scroll) {
    endScreenOverviewRects r;
    double scale = o.uiScale > 0 ? o.uiScale : 1;
    r.bounds = {x, y, w, h};
    double mw = w;
    if (o.nextPreview && w >= 900) {
        r.sideColumn = true;
        double sw = std::min(510.0, 0.4 * w);
        mw = std::max(0.0, w - sw - 14);
        r.side = {x + mw + 14, y, sw, h};
    }
    r.main = {x, y, mw, h};
    const double top = y - scroll;
    double cursor = top;
    bool placed = false;
    auto card = [&](endScreenRect& into, double height) {
        if (placed) cursor += 12;
        into = {x, cursor, mw, height};
        cursor += height;
        placed = true;
    };
    card(r.hero, endScreenOverviewHeroHeight(mw, scale));
    card(r.summary, endScreenOverviewGridHeight(3, 3, mw, 54 + o.tileGrow / scale, scale));
    if (o.snapshotTiles > 0)
        card(r.snapshot, endScreenOverviewGridHeight(o.snapshotTiles, 4, mw, 52 + o.tileGrow / scale, scale));
    // The wide card grows by what its two heading lines (sizes 12 and 13, 1.35 high) grow.
    card(r.context, std::max(o.contextLeast, mw >= 620 ? 72 + 1.35 * (12 + 13) * std::max(0.0, scale - 1)
                                                       : 104 + 32 * std::max(0.0, scale - 1)));
    if (o.defeatTransmission) card(r.transmission, 112 * scale);
    if (o.victoryQuote) card(r.quote, 158 * scale);
    if (o.nextPreview && !r.sideColumn) card(r.preview, 230);
    r.contentHeight = std::max(0.0, cursor - top);
    return r;
}

endScreenProgressRects computeEndScreenProgressLayout(double x, double y, double w, double h, double scroll,
                                                      const endScreenProgressOptions& o) {
    endScreenProgressRects r;
    r.bounds = {x, y, w, h};
    r.twoColumn = o.twoColumn;
    r.noBonusNote = o.bonusRows == 0;
    r.noSynergyNote = o.synergyRows == 0;
    const int notes = int(r.noBonusNote) + int(r.noSynergyNote);
    const double colW = o.twoColumn ? std::max(0.0, (w - 14) / 2) : w;
    double left = y + 12 - scroll, right = left, lowest = left;
    const endScreenProgressGrowth grow = endScreenProgressGrowthNow();
    auto place = [&](uint8_t kind, double height) {
        const bool toRight = o.twoColumn && right < left;
        double& cur = toRight ? right : left;
        r.sections[kind] = {toRight ? x + colW + 14 : x, cur, colW, height};
        lowest = std::max(lowest, cur + height);
        cur += height + 12;
        if (!o.twoColumn) right = left;
    };
    // A card whose lines stand under its heading's grown line (the co-op card grows its own).
    auto titled = [&](uint8_t kind, double height) { place(kind, height + grow.title); };
    if (o.reward) titled(progressReward, 80 + grow.reward);
    if (o.coop) {
        const endScreenCoopCardGrowth g = endScreenCoopCardGrowthNow();
        place(progressCoop, 130 + 56.0 * o.coopRows + g.head + g.wrap + g.row * (o.coopRows + 1));
    }
    if (o.mastery) titled(progressMastery, 78 + grow.mastery);
    if (o.bonusRows > 0) titled(progressBonuses, (42 + grow.bonusRow) * o.bonusRows + 52);
    if (o.synergyRows > 0) titled(progressSynergy, 48.0 * o.synergyRows + 52);
    if (o.challenge && o.objectiveRows > 0) titled(progressObjectives, 44.0 * o.objectiveRows + 52);
    if (o.heroXP) titled(progressHeroXP, 70 + grow.heroXP);
    if (notes > 0) titled(progressNotes, (28 + grow.noteRow) * notes + 52);
    titled(progressRunDetails, 96 + grow.details);
    r.contentHeight = std::max(0.0, lowest + scroll - y);
    return r;
}

pauseListLayout currentPauseListLayout(const endScreenViewport& vp, bool withButton, int count, double grow) {
    pauseListLayout l;
    double aw = std::max(0.0, vp.width - vp.left - vp.right);
    double ah = std::max(0.0, vp.height - vp.top - vp.bottom);
    l.rowH = vp.screenClass == game::ScreenClassDesktop ? 50 : std::max(50.0, minControlHeight(vp.screenClass));
    double panelMax = (withButton ? 440 : 400) + grow, rowMax = (withButton ? 380 : 300) + grow;
    l.gap = withButton ? 0 : 12;
    double topArea = withButton ? l.rowH + 12 + 120 : 120;
    double pw = std::min(panelMax, std::max(0.0, aw - 20));
    l.rowW = std::min(rowMax, std::max(0.0, pw - 60));
    double content = (l.rowH + l.gap) * count - l.gap + topArea;
    double ph = std::min(content, std::max(0.0, ah - 20));
    l.panel = {vp.left + (aw - pw) / 2, vp.top + (ah - ph) / 2, pw, ph};
    l.body = {l.panel.x + (pw - l.rowW) / 2, l.panel.y + 70, l.rowW, std::max(0.0, ph - topArea)};
    if (withButton) {
        double bw = std::min(300.0, l.rowW);
        l.button = {l.panel.x + (pw - bw) / 2, l.body.y + l.body.h + 12, bw, l.rowH};
    }
    l.count = count;
    l.withButton = withButton;
    return l;
}

double pauseListLayout::maxScroll() const { return std::max(0.0, count * (rowH + gap) - gap - body.h); }

endScreenRect pauseListLayout::row(int i, double offset) const {
    return {body.x, i * (rowH + gap) + body.y - offset, rowW, rowH};
}

int pauseListLayout::hit(double x, double y, double offset) const {
    if (withButton && button.w > 0 && button.h > 0 && button.contains(x, y)) return count;
    if (!(body.w > 0 && body.h > 0) || !body.contains(x, y)) return -1;
    if (!(rowW > 0 && rowH > 0)) return -1;
    double q = std::trunc((y - body.y + offset) / (rowH + gap));
    if (q < 0 || q >= count) return -1;
    int r = int(q);
    return row(r, offset).contains(x, y) ? r : -1;
}

void pauseScrollState::clamp(endScreenRect b, double maximum, uint64_t layoutRevision) {
    if (b.x != body.x || b.y != body.y || b.w != body.w || b.h != body.h || layoutRevision != revision) {
        active = dragging = false;
        body = b;
        revision = layoutRevision;
    }
    offset = std::max(0.0, std::min(offset, maximum));
}

void pauseScrollState::reveal(endScreenRect r, endScreenRect b, double maximum, uint64_t layoutRevision) {
    if (r.y < b.y) {
        offset -= b.y - r.y;
    } else if (r.y + r.h > b.y + b.h) {
        offset += r.y + r.h - (b.y + b.h);
    }
    clamp(b, maximum, layoutRevision);
}

}  // namespace hw::gameplay
