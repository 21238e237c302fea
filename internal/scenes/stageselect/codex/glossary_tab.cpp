/*
 * Lays out, drives and paints a scrolling grid of cards with a detail pane beside or below it, and
 * holds the text and pill helpers its painters use. Input and drawing both call layout() afresh,
 * so taps are tested against the rectangles that get painted. The page state st carries the
 * section, its selected index and both scroll offsets from update() to draw(). update() moves the
 * selection and the offsets; draw() then picks the painters for the section and passes them to
 * drawCardPage(). The detail's scroll limit is reset when a selection is made and must be set
 * again while drawing before the pane can scroll.
 */
#include <algorithm>
#include <cmath>

#include "internal/data/synergies.hpp"
#include "internal/scenes/stageselect/codex/glossary_page.hpp"
#include "internal/scenes/stageselect/hub_services.hpp"
#include "internal/scenes/stageselect/page_kit.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::stageselect {
namespace {

constexpr RGBA gridAccent{40, 60, 90, 255}, detailAccent{0, 255, 100, 255}, paneFace{15, 25, 40, 220};

void recessed(drovik::Image* dst, double x, double y, double w, double h, RGBA accent, RGBA face) {
    ui::SurfaceStyle st;
    st.Accent = accent;
    st.Fill = face;
    st.Elevation = ui::SurfaceRecessed;
    st.AccentSide = ui::AccentLeft;
    st.Depth = 3;
    ui::DrawSurface(dst, x, y, w, h, st);
}

bool glossaryTabInside(double x, double y, double rx, double ry, double rw, double rh) {
    return x >= rx && x <= rx + rw && y >= ry && y <= ry + rh;
}

// Line heights have to follow the user's text scale: 18 at 125 percent gives 22.5. A size of zero
// or less comes back unscaled.
double scaledSize(double size) { return size > 0 ? size * ui::UIScalePercent() / 100 : size; }

}  // namespace

// ---- Layout ----

double glossarySynergyContentHeight(const glossaryCardLayout& l, int items) {
    // Rows round up, and gaps lie between rows but not after the last: 7 items in 3 columns with
    // cards 124 high and gaps of 12 make 3 rows, 3 * 124 + 2 * 12 = 396.
    if (items <= 0 || l.columns <= 0) return 0;
    int rows = (items + l.columns - 1) / l.columns;
    return rows * l.cardH + (rows - 1) * l.gap;
}

double glossarySynergyMaxScroll(const glossaryCardLayout& l, int items) {
    // Content shorter than the pane gives 0 rather than a negative limit, which std::clamp needs,
    // since its upper bound must not lie below its lower one.
    return std::max(0.0, glossarySynergyContentHeight(l, items) - l.gridH);
}

glossaryCardLayout glossaryPage::layout(hubServices& hub) {
    glossaryCardLayout l;
    if (stageSelectUsesPhoneLayout()) {
        UIRect P = hub.phonePanel();
        // The detail takes its share first and the grid gets the rest. If that leaves the grid
        // under 190, the grid is set to 190 and the detail gives way: a panel 400 high first
        // yields 250 and 138, then 190 for the grid and 198 for the detail, with 12 between.
        double D = std::max(250.0, 0.38 * P.H), G = P.H - D - 12;
        if (G < 190) G = 190, D = std::max(190.0, P.H - 202);
        l.gridX = P.X, l.gridY = P.Y, l.gridW = P.W, l.gridH = G;
        l.detailX = P.X, l.detailY = P.Y + G + 12, l.detailW = P.W, l.detailH = D;
        l.columns = P.W >= 980 ? 3 : P.W >= 620 ? 2 : 1;
        l.gap = 10, l.cardH = 116, l.scrollbarInside = true;
    } else {
        const UIRect panel = hub.contentPanel();
        double M = panel.X, T = panel.Y, H = panel.H, A = screenW() - M - 50;
        // Under 980 there is no room for two panes side by side, so the detail goes below the
        // grid. A height of 480 gives 260 and 200 at first, then 220 for the grid and 240 for the
        // detail.
        if (A < 980) {
            double D = std::max(260.0, 0.42 * H), G = H - D - 20;
            if (G < 220) G = 220, D = H - 240;
            l.gridX = M, l.gridY = T, l.gridW = A, l.gridH = G;
            l.detailX = M, l.detailY = T + G + 20, l.detailW = A, l.detailH = D;
            l.columns = A >= 900 ? 3 : A >= 620 ? 2 : 1;
        } else {
            // The detail is held between 450 and 620 wide. At A = 1400 it gets 504 and the grid
            // 876, so three columns. At A = 980 the grid would get 510, so it takes 55 percent
            // instead: 539, leaving 421 for the detail.
            double W = std::min(620.0, std::max(450.0, 0.36 * A)), G = A - W - 20;
            if (G < 520) G = std::max(420.0, 0.55 * A), W = A - G - 20;
            l.gridX = M, l.gridY = T, l.gridW = G, l.gridH = H;
            l.detailX = M + G + 20, l.detailY = T, l.detailW = W, l.detailH = H;
            l.columns = G < 520 ? 1 : G >= 780 ? 3 : 2;
        }
        l.gap = 12, l.cardH = 124;
    }
    // Both branches set at least one column, so the division is sound. A grid 900 wide with 3
    // columns and gaps of 12 has cards (900 - 24) / 3 = 292 wide.
    l.cardW = (l.gridW - (l.columns - 1) * l.gap) / l.columns;
    return l;
}

// Maps a screen point to a card index, or -1 for a point outside the pane, in a gap or past the
// last card. The scroll is added to y because cards are placed in content coordinates.
int glossaryCardIndexAt(int columns, int items, const glossaryCardLayout& l, double x, double y, double scroll) {
    if (columns < 1 || !glossaryTabInside(x, y, l.gridX, l.gridY, l.gridW, l.gridH)) return -1;
    const double cellW = l.cardW + l.gap, cellH = l.cardH + l.gap;
    int col = int(std::floor((x - l.gridX) / cellW));
    if (col < 0 || col >= columns) return -1;
    double ly = y - l.gridY + scroll;
    int row = std::max(0, int(std::floor(ly / cellH)));
    // A cell is a card plus the gap after it. With cards 292 wide and gaps of 12, an offset of 600
    // falls in column 1, whose card ends at 304 + 292 = 596, so the point is in the gap and
    // selects nothing.
    if (x - l.gridX > col * cellW + l.cardW) return -1;
    if (ly < row * cellH || ly > row * cellH + l.cardH) return -1;
    int index = row * columns + col;
    // The last row may be partly filled; its empty cells are no cards.
    return index < items ? index : -1;
}

// Scrolls by the least amount that brings a card fully into view: a card above the pane is aligned
// to its top, one below to its bottom, and one already whole leaves the offset alone.
void glossaryPage::scrollCardToIndex(int columns, int index, int items, const glossaryCardLayout& l) {
    if (columns < 1 || index < 0 || items < 1) return;
    double& s = st.glossaryScrollOffset;
    double top = (index / columns) * (l.cardH + l.gap);
    if (s > top) {
        s = top;
    } else if (top + l.cardH > s + l.gridH) {
        // Card 7 in 3 columns lies in row 2, at 2 * 136 = 272 with cards 124 high. In a pane of
        // 300 the offset becomes 272 + 124 - 300 = 96.
        s = top + l.cardH - l.gridH;
    }
    s = std::clamp(s, 0.0, glossarySynergyMaxScroll(l, items));
}

// ---- Input ----

int glossaryPage::itemCount() const {
    switch (st.glossarySection) {
    case GlossaryEnemies: return glossaryEnemyCount;
    case GlossaryTowers: return glossaryTowerCount;
    case GlossaryCorruptions: return glossaryCorruptionCount;
    case GlossarySynergies: return int(data::SynergyDefs().size());
    default: return 0;
    }
}

// Points into the page state, so writing through it changes the selection that draw() reads. An
// unknown section has no selection, and callers must test for null.
int* glossaryPage::selection() {
    switch (st.glossarySection) {
    case GlossaryEnemies: return &st.selectedEnemy;
    case GlossaryTowers: return &st.selectedGlossaryTower;
    case GlossaryCorruptions: return &st.selectedGlossaryCorruption;
    case GlossarySynergies: return &st.selectedGlossarySynergy;
    default: return nullptr;
    }
}

void glossaryPage::clampSelection() {
    int* sel = selection();
    if (sel != nullptr && (*sel < 0 || *sel >= itemCount())) *sel = 0;
}

void glossaryPage::openSection(int section) {
    st.glossarySection = section;
    // The offsets are cleared because they belong to the section just left. The section has to be
    // set before clampSelection(), which looks up its index through it.
    st.glossaryScrollOffset = st.glossaryDetailScrollOffset = 0;
    clampSelection();
}

void glossaryPage::selectItem(int index) {
    // The old limit describes the previous item's text. With it at 0 the detail stays at its top
    // until a draw measures the new item.
    st.glossaryDetailScrollOffset = st.glossaryDetailMaxScroll = 0;
    if (int* sel = selection()) *sel = index;
}

void glossaryPage::update(hubServices& hub) {
    clampSelection();
    if (int* sel = selection()) updateCards(hub, itemCount(), *sel);
}

// The sections all pass the identity mapping from card to selection.
void glossaryPage::updateCards(hubServices& hub, int n, int& selection) {
    auto& g = st;
    const glossaryCardLayout l = layout(hub);
    if (n < 1) return;
    const double maxGrid = glossarySynergyMaxScroll(l, n);
    auto select = [&](int i) {
        selection = i;
        g.glossaryDetailScrollOffset = g.glossaryDetailMaxScroll = 0;
    };
    {
        const int cols = l.columns;
        int step = 0;
        // One direction counts per update, left first. A vertical step is a whole row, which is
        // why the column count has to come from the current layout.
        if (hub.justPressed(ActionNavLeft)) {
            step = -1;
        } else if (hub.justPressed(ActionNavRight)) {
            step = 1;
        } else if (hub.justPressed(ActionNavUp)) {
            step = -cols;
        } else if (hub.justPressed(ActionNavDown)) {
            step = cols;
        }
        if (step != 0) {
            int from = selection >= 0 && selection < n ? selection : 0;
            int to = from + step;
            // Steps past either end go to the far end, not to the same column: with 21 cards in 3
            // columns, up from card 1 gives -2 and lands on 20, and down from 19 gives 22 and
            // lands on 0.
            if (to < 0) to = n - 1;
            if (to >= n) to = 0;
            select(to);
            scrollCardToIndex(cols, to, n, l);
        }
    }
    if (const auto tp = hub.pageTap(); tp.left) {
        // This ends the update before wheel, pad and drag are looked at; a navigation step made
        // above still stands.
        return;
    } else if (tp.happened) {
        int i = glossaryCardIndexAt(l.columns, n, l, tp.x, tp.y, g.glossaryScrollOffset);
        if (i >= 0) select(i);
    }
    auto [mx, my] = hub.cursor();
    const bool overDetail = glossaryTabInside(mx, my, l.detailX, l.detailY, l.detailW, l.detailH);
    if (double v = hub.wheelY(); v != 0) {
        if (overDetail) {
            // Wheel and pad have opposite signs: a positive wheel value moves towards the top, a
            // positive pad value towards the end.
            g.glossaryDetailScrollOffset = std::clamp(g.glossaryDetailScrollOffset - 40 * v, 0.0, g.glossaryDetailMaxScroll);
        } else {
            g.glossaryScrollOffset = std::clamp(g.glossaryScrollOffset - 40 * v, 0.0, maxGrid);
        }
    }
    if (const double padY = hub.padScrollY(); padY != 0) {
        // A padY of 1 moves 10 pixels per update, which is 600 a second at 60 updates.
        const double step = 600 * padY / 60;
        const auto [px, py] = hub.padCursor();
        if (glossaryTabInside(px, py, l.detailX, l.detailY, l.detailW, l.detailH)) {
            g.glossaryDetailScrollOffset = std::clamp(g.glossaryDetailScrollOffset + step, 0.0, g.glossaryDetailMaxScroll);
        } else {
            g.glossaryScrollOffset = std::clamp(g.glossaryScrollOffset + step, 0.0, maxGrid);
        }
    }
    // The pane is fixed at the press, so a drag that crosses into the other pane keeps scrolling
    // the one it began in.
    if (hub.leftJustPressed()) g.glossaryDragDetail = overDetail;
    if (g.glossaryDragDetail) {
        hub.dragScroll(g.glossaryDetailScrollOffset, g.glossaryDetailMaxScroll, 50, l.detailY, screenW(),
                       l.detailY + l.detailH);
    } else {
        hub.dragScroll(g.glossaryScrollOffset, maxGrid, 50, l.gridY, screenW(), l.gridY + l.gridH);
    }
    // The limit shrinks when the window grows or columns are added, so an old offset may lie past
    // it even without input.
    g.glossaryScrollOffset = std::clamp(g.glossaryScrollOffset, 0.0, maxGrid);
}

// ---- Drawing ----

void glossaryPage::draw(drovik::Image* dst, hubServices& hub) {
    // The line step for size 18 text: 21.6 at 100 percent. The detail painters take their spacing
    // from it.
    const double L = 1.2 * 18 * ui::UIScalePercent() / 100;
    switch (st.glossarySection) {
    case GlossaryEnemies:
        drawCardPage(dst, hub, glossaryEnemyCount, &glossaryPage::drawEnemyCard, &glossaryPage::drawEnemyDetail, L);
        break;
    case GlossaryTowers:
        drawCardPage(dst, hub, glossaryTowerCount, &glossaryPage::drawTowerCard, &glossaryPage::drawTowerDetail, L);
        break;
    case GlossaryCorruptions:
        drawCardPage(dst, hub, glossaryCorruptionCount, &glossaryPage::drawCorruptionCard,
                     &glossaryPage::drawSelectedCorruptionDetail, L);
        break;
    case GlossarySynergies: drawSynergyContent(dst, hub, L); break;
    // Without painters the two panes are still drawn, but empty.
    default: drawCardPage(dst, hub, itemCount(), nullptr, nullptr, L); break;
    }
}

void glossaryPage::drawCardPage(drovik::Image* dst, hubServices& hub, int n, cardPainter card, detailPainter detail,
                                double L) {
    auto& g = st;
    const glossaryCardLayout l = layout(hub);
    const double maxGrid = glossarySynergyMaxScroll(l, n);
    g.glossaryScrollOffset = std::clamp(g.glossaryScrollOffset, 0.0, maxGrid);
    recessed(dst, l.gridX, l.gridY, l.gridW, l.gridH, gridAccent, paneFace);
    // Cards half past the pane are cut at its edge, not drawn over the footer.
    drovik::Image* grid = clipPhoneContent(dst, UIRect{l.gridX, l.gridY, l.gridW, l.gridH}, gridView);
    // The clipped view can be null, in which case the cards are left out and the rest of the page
    // is still drawn.
    for (int i = 0; i < n && card != nullptr && grid != nullptr && l.columns > 0; ++i) {
        double x = l.gridX + (i % l.columns) * (l.cardW + l.gap);
        double y = l.gridY + (i / l.columns) * (l.cardH + l.gap) - g.glossaryScrollOffset;
        // Cards wholly outside the pane are skipped; those partly inside go to the painter and are
        // cut by the clipped view.
        if (y + l.cardH < l.gridY || y > l.gridY + l.gridH) continue;
        (this->*card)(grid, hub, i, UIRect{x, y, l.cardW, l.cardH});
    }
    // A bar inside the pane covers part of the cards, so it appears only when there is something
    // to scroll. One outside has its own space and stays.
    if (!l.scrollbarInside || maxGrid > 0) {
        double sx = l.scrollbarInside ? l.gridX + l.gridW - 7 : l.gridX + l.gridW + 4;
        ui::DrawScrollbar(dst, sx, l.gridY, 6, l.gridH, g.glossaryScrollOffset, maxGrid,
                          glossarySynergyContentHeight(l, n), l.gridH);
    }
    recessed(dst, l.detailX, l.detailY, l.detailW, l.detailH, detailAccent, paneFace);
    if (detail != nullptr) (this->*detail)(dst, hub, l.detailX, l.detailW, l.detailY, l.detailH, L);
}

// ---- Text helpers ----

void splitWords(std::vector<std::string_view>& out, std::string_view text) {
    out.clear();
    size_t i = 0;
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (i < text.size()) {
        while (i < text.size() && space(text[i])) ++i;
        size_t j = i;
        while (j < text.size() && !space(text[j])) ++j;
        // Trailing white space leaves i at the end with nothing after it; without this test it
        // would add an empty word.
        if (j > i) out.push_back(text.substr(i, j - i));
        i = j;
    }
}

// Fills lines greedily and returns how many are in use. Strings in out are overwritten in place to
// keep their memory, so entries past the returned count are left from earlier calls and must not
// be read.
size_t wrapWordsInto(std::vector<std::string>& out, std::string& buf, std::span<const std::string_view> words,
                   double maxWidth, double fontSize) {
    size_t used = 0;
    auto emit = [&](std::string_view line) {
        if (used == out.size()) out.emplace_back();
        out[used++].assign(line);
    };
    buf.clear();
    for (std::string_view w : words) {
        size_t before = buf.size();
        if (!buf.empty()) buf += ' ';
        buf += w;
        // The word is added before measuring, so the width includes the space. If the line is too
        // wide, the part before the word is emitted and the word starts the next one. A single
        // word wider than maxWidth stays uncut on its own line.
        if (ui::MeasureText(buf, fontSize).first > maxWidth && before > 0) {
            emit(std::string_view(buf).substr(0, before));
            buf.assign(w);
        }
    }
    if (!buf.empty()) emit(buf);
    return used;
}

std::vector<std::string> wrapWords(std::span<const std::string_view> words, double maxWidth, double fontSize) {
    std::vector<std::string> out;
    std::string buf;
    buf.reserve(64);
    out.resize(wrapWordsInto(out, buf, words, maxWidth, fontSize));
    return out;
}

double fitWrappedUIFontSize(wrapScratch& w, std::string_view text, double width, double height, double largest,
                            double smallest) {
    splitWords(w.words, text);
    // Tries sizes in half steps from the largest. In a box 35 high at 100 percent, one line fits
    // at 18 (21.6), while two need 14.5 (34.8). The smallest size is returned unmeasured, so its
    // text may still overflow.
    for (double size = largest; size > smallest; size -= 0.5) {
        size_t n = wrapWordsInto(w.lines, w.buf, w.words, width, size);
        if (height >= 1.2 * scaledSize(size) * double(n)) return size;
    }
    return smallest;
}

void drawCenteredWrappedUIText(drovik::Image* dst, wrapScratch& w, std::string_view text, RGBA c, double cx,
                               double top, double width, double height, double largest, double smallest) {
    double size = fitWrappedUIFontSize(w, text, width, height, largest, smallest);
    // Wrapped again because w.lines holds the last size tried, which is not the returned one when
    // the search ran out. The words are those the fit has just split.
    const size_t n = wrapWordsInto(w.lines, w.buf, w.words, width, size);
    double lh = 1.2 * scaledSize(size), total = lh * double(n);
    // Text taller than the box starts at its top and runs over the bottom, so the first line is
    // kept.
    double y = total < height ? top + (height - total) / 2 : top;
    for (size_t i = 0; i < n; ++i) {
        const std::string& line = w.lines[i];
        double x = cx - ui::MeasureText(line, size).first / 2;
        // Positions are cut to whole pixels here while y keeps its fraction, so steps of 21.6 give
        // 0, 21, 43 without adding up the error.
        ui::drawUITextTwinned(dst, line, c, double(int(x)), double(int(y)), size);
        y += lh;
    }
}

void drawGlossaryCardPillRow(drovik::Image* dst, std::span<const glossaryPill> pills, double x, double y, double w,
                             double h) {
    const size_t n = pills.size();
    if (n < 1 || n > 3 || w <= 0 || h <= 0) return;
    // Three pills in a width of 272 with gaps of 4 get (272 - 8) / 3 = 88 each.
    double pw = (w - double(n - 1) * 4) / double(n);
    if (pw <= 0) return;
    for (size_t i = 0; i < n; ++i) {
        const RGBA c = pills[i].color;
        ui::SurfaceStyle st;
        st.Accent = rgb(c, 150);
        st.Fill = {uint8_t(c.R / 10), uint8_t(c.G / 10), uint8_t(c.B / 10), 145};
        st.Elevation = ui::SurfaceRecessed;
        st.AccentSide = ui::AccentLeft;
        st.Depth = 3;
        auto r = ui::DrawSurface(dst, x + double(i) * (pw + 4), y, pw, h, st);
        double iw = r.W - 4;
        double size = ui::FitUIFontSize(pills[i].text, iw - 4, 14, 7);
        ui::DrawUITextInBoxSized(dst, pills[i].text, c, r.X + 2, r.Y, iw, r.H, size);
    }
}

}  // namespace hw::stageselect
