/*
 * Runs the hub's glossary tab: a grid of section cards first, then the chosen section as a
 * scrolling card list beside or above a detail pane. Update and draw each compute the same layout
 * from the current screen, which keeps hit tests in line with the picture. The section, the
 * selections and the scroll offsets live in the shared glossary state; input changes them and
 * drawing clamps the list offset again before using it. On phones both paths hand an opened
 * section to the phone codex instead. Word wrapping, centred text and pill rows at the end serve
 * as drawing helpers.
 */
#include <algorithm>
#include <cmath>

#include "internal/core/format.hpp"
#include "internal/data/synergies.hpp"
#include "internal/input/gamepad.hpp"
#include "internal/scenes/stageselect/icons.hpp"
#include "internal/scenes/stageselect/internal.hpp"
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

// All four edges count as inside, so a point on the right or bottom border still hits.
bool glossaryTabInside(double x, double y, double rx, double ry, double rw, double rh) {
    return x >= rx && x <= rx + rw && y >= ry && y <= ry + rh;
}

// Turns a nominal font size into its size at the current UI scale, 14 becoming 21 at 150 %. The
// wrapping code uses it for line heights and passes the nominal size to MeasureText.
double scaledSize(double size) { return size > 0 ? size * ui::UIScalePercent() / 100 : size; }

}  // namespace

// Built once, on the first call, and shared afterwards. updateGlossaryGrid stores a card's index
// as the section, so the cards must stay in the order of the section constants; moving one here
// would open the wrong section.
const std::vector<gridCardDef>& glossaryGridCards() {
    static const std::vector<gridCardDef> cards = [] {
        auto card = [](std::string label, std::string description, RGBA c, IconFunc icon) {
            gridCardDef d;
            d.Tab = TabGlossary, d.SubIndex = -1;
            d.Label = std::move(label), d.Description = std::move(description);
            d.Color = c, d.IconFunc = icon;
            return d;
        };
        return std::vector<gridCardDef>{
            card("THE ZIZIDU", "All enemy types and bosses. Stats, behaviors, weaknesses, and faction info.", {},
                 iconZizidu),
            card("TOWERS", "All tower types. Combat stats, descriptions, XP progression, firing modes, and skill trees.",
                 {0, 200, 255, 255}, iconGlossaryTowers),
            card("CORRUPTIONS", "All ARIA Reprise corruption effects. Categories, behavior, and depth scaling.",
                 {255, 60, 220, 255}, iconCorruptions),
            card("SYNERGIES",
                 hw::Sprintf("All %d tower synergies. Combos, effects, colors, and activation conditions.",
                             int64_t(data::SynergyDefs().size())),
                 {0, 255, 160, 255}, iconSynergies),
        };
    }();
    return cards;
}

// Forces the list to be built now, so that later calls only return it.
void initGlossaryCards() { (void)glossaryGridCards(); }


// ---- Layout ----

double glossarySynergyContentHeight(const glossaryCardLayout& l, int items) {
    // Besides an empty list this guards the division below against zero columns.
    if (items <= 0 || l.columns <= 0) return 0;
    // Rounds up to whole rows, and gaps count between rows only. Seven items in three columns make
    // 3 rows; with cards 116 high and gaps of 10 that is 3 * 116 + 2 * 10 = 368.
    int rows = (items + l.columns - 1) / l.columns;
    return rows * l.cardH + (rows - 1) * l.gap;
}

double glossarySynergyMaxScroll(const glossaryCardLayout& l, int items) {
    // Content shorter than the pane gives 0 instead of a negative limit, which the clamps on the
    // scroll offset rely on as their upper bound.
    return std::max(0.0, glossarySynergyContentHeight(l, items) - l.gridH);
}

glossaryCardLayout Scene::computeGlossarySynergyLayout() const {
    glossaryCardLayout l;
    if (stageSelectUsesPhoneLayout()) {
        UIRect P = phoneContentPanelBounds();
        double D = std::max(250.0, 0.38 * P.H), G = P.H - D - 12;
        // Keeps the list at least 190 high and gives the detail the rest after the gap of 12. A
        // panel 400 high first gets 250 for the detail and 138 for the list, then ends with 190
        // and 198.
        if (G < 190) G = 190, D = std::max(190.0, P.H - 202);
        l.gridX = P.X, l.gridY = P.Y, l.gridW = P.W, l.gridH = G;
        l.detailX = P.X, l.detailY = P.Y + G + 12, l.detailW = P.W, l.detailH = D;
        l.columns = P.W >= 980 ? 3 : P.W >= 620 ? 2 : 1;
        l.gap = 10, l.cardH = 116, l.scrollbarInside = true;
    } else {
        double M = desktopContentMargin(), T = contentTop, H = getLevelListHeight(), A = screenW() - M - 50;
        // Too narrow for two panes side by side, so the detail goes under the list.
        if (A < 980) {
            double D = std::max(260.0, 0.42 * H), G = H - D - 20;
            // The same floor for the stacked desktop form: a height of 450 would leave the list
            // 170, so it takes 220, the gap 20 and the detail 210.
            if (G < 220) G = 220, D = H - 240;
            l.gridX = M, l.gridY = T, l.gridW = A, l.gridH = G;
            l.detailX = M, l.detailY = T + G + 20, l.detailW = A, l.detailH = D;
            l.columns = A >= 900 ? 3 : A >= 620 ? 2 : 1;
        } else {
            double W = std::min(620.0, std::max(450.0, 0.36 * A)), G = A - W - 20;
            // When the detail's minimum of 450 squeezes the list, the split is made from the
            // list's side instead. With 980 available the list would get 510; it takes 539 and the
            // detail the remaining 421.
            if (G < 520) G = std::max(420.0, 0.55 * A), W = A - G - 20;
            l.gridX = M, l.gridY = T, l.gridW = G, l.gridH = H;
            l.detailX = M + G + 20, l.detailY = T, l.detailW = W, l.detailH = H;
            l.columns = G < 520 ? 1 : G >= 780 ? 3 : 2;
        }
        l.gap = 12, l.cardH = 124;
    }
    // Gaps lie between columns only: a width of 980 in three columns with gaps of 10 gives cards
    // 320 wide.
    l.cardW = (l.gridW - (l.columns - 1) * l.gap) / l.columns;
    return l;
}

// Maps a point to a card by dividing into cells of card plus gap, then rejecting points that fall
// in the gap. With cards 320 by 116 and gaps of 10, a point 340 across and 130 down lies in column
// 1, row 1, which is index 4 of three columns. At 325 across it is in the gap and gives -1.
int glossaryCardIndexAt(int columns, int items, const glossaryCardLayout& l, double x, double y, double scroll) {
    if (columns < 1 || !glossaryTabInside(x, y, l.gridX, l.gridY, l.gridW, l.gridH)) return -1;
    const double cellW = l.cardW + l.gap, cellH = l.cardH + l.gap;
    int col = int(std::floor((x - l.gridX) / cellW));
    if (col < 0 || col >= columns) return -1;
    // Cards are drawn shifted up by the scroll offset, so it is added back to get the position
    // within the content.
    double ly = y - l.gridY + scroll;
    int row = std::max(0, int(std::floor(ly / cellH)));
    if (x - l.gridX > col * cellW + l.cardW) return -1;
    if (ly < row * cellH || ly > row * cellH + l.cardH) return -1;
    int index = row * columns + col;
    // The last row may be partly filled; its empty cells are no card.
    return index < items ? index : -1;
}

// Moves the list by the least amount that shows the whole card, and not at all if it is already in
// view. With cards 116 high, gaps of 10, three columns and a pane 300 high, index 9 starts at 378,
// so an offset of 0 becomes 378 + 116 - 300 = 194.
void Scene::scrollGlossaryCardToIndex(int columns, int index, int items, const glossaryCardLayout& l) {
    if (columns < 1 || index < 0 || items < 1) return;
    double& s = glossary.glossaryScrollOffset;
    double top = (index / columns) * (l.cardH + l.gap);
    if (s > top) {
        s = top;
    } else if (top + l.cardH > s + l.gridH) {
        s = top + l.cardH - l.gridH;
    }
    s = std::clamp(s, 0.0, glossarySynergyMaxScroll(l, items));
}

// ---- Input ----

int Scene::glossaryItemCount() const {
    switch (glossary.glossarySection) {
    case GlossaryEnemies: return glossaryEnemyCount;
    case GlossaryTowers: return glossaryTowerCount;
    case GlossaryCorruptions: return glossaryCorruptionCount;
    case GlossarySynergies: return int(data::SynergyDefs().size());
    default: return 0;
    }
}

// Hands out the address of the section's own selection, so each section remembers its card and the
// card tab can write to it directly. Its cases must match those of glossaryItemCount, which
// supplies the bound.
int* Scene::glossarySelection() {
    switch (glossary.glossarySection) {
    case GlossaryEnemies: return &glossary.selectedEnemy;
    case GlossaryTowers: return &glossary.selectedGlossaryTower;
    case GlossaryCorruptions: return &glossary.selectedGlossaryCorruption;
    case GlossarySynergies: return &glossary.selectedGlossarySynergy;
    default: return nullptr;
    }
}

void Scene::clampGlossarySelection() {
    int* sel = glossarySelection();
    // An empty section also ends at 0, although it has no item 0; users of the selection still
    // have to check the count.
    if (sel != nullptr && (*sel < 0 || *sel >= glossaryItemCount())) *sel = 0;
}

void Scene::updateGlossaryTab() {
    if (glossaryGridMode) {
        updateGlossaryGrid();
        return;
    }
    if (game::Layout().screenClass == game::ScreenClassPhone) {
        updatePhoneCodexTab();
        return;
    }
    clampGlossarySelection();
    if (int* sel = glossarySelection()) updateGlossaryCardTab(glossaryItemCount(), *sel);
}

void Scene::updateGlossaryGrid() {
    // The rectangles are refreshed before the hit test, with the same two columns drawGlossaryGrid
    // uses.
    computeGridLayoutInto(modeGridRects, glossaryGridCards(), 2);
    int i = updateModeGrid(glossaryGridCards(), modeGridRects, glossaryGridHover);
    if (i < 0 || i >= int(glossaryGridCards().size())) return;
    // Everything that opens the section changes together in this action. The index is captured by
    // value because the local would be gone if the action runs after this method returns. Both
    // scroll offsets are shared by the sections, so without the reset a new one would open at the
    // last one's position.
    armDrill([this, i] {
        glossary.glossarySection = i;
        glossaryGridMode = false;
        glossary.glossaryScrollOffset = glossary.glossaryDetailScrollOffset = 0;
        clampGlossarySelection();
        tabFadeAlpha = 0;
    });
}

void Scene::drawGlossaryGrid(drovik::Image* dst) {
    double ty = computeGridLayoutInto(modeGridRects, glossaryGridCards(), 2);
    drawModeGrid(dst, "GLOSSARY", palette::green, glossaryGridHover, ty, glossaryGridCards(), modeGridRects);
}

// The sections all pass the identity mapping from card to selection.
void Scene::updateGlossaryCardTab(int n, int& selection) {
    auto& g = glossary;
    const glossaryCardLayout l = computeGlossarySynergyLayout();
    if (n < 1) return;
    const double maxGrid = glossarySynergyMaxScroll(l, n);
    // A new entry starts at the top of its detail. The zero limit also holds it there against
    // wheel and stick until a limit for the new text is stored.
    auto select = [&](int i) {
        selection = i;
        g.glossaryDetailScrollOffset = g.glossaryDetailMaxScroll = 0;
    };
    if (actions != nullptr) {
        const int cols = l.columns;
        int step = 0;
        if (actions->JustPressed(ActionNavLeft)) {
            step = -1;
        } else if (actions->JustPressed(ActionNavRight)) {
            step = 1;
        } else if (actions->JustPressed(ActionNavUp)) {
            step = -cols;
        } else if (actions->JustPressed(ActionNavDown)) {
            step = cols;
        }
        if (step != 0) {
            // Steps past either end wrap to the last or first item and do not keep the column.
            // With seven items in three columns, up from 1 gives -2 and lands on 6; down from 5
            // gives 8 and lands on 0.
            int from = selection >= 0 && selection < n ? selection : 0;
            int to = from + step;
            if (to < 0) to = n - 1;
            if (to >= n) to = 0;
            select(to);
            scrollGlossaryCardToIndex(cols, to, n, l);
        }
    }
    if (auto tp = justTapped(); tp.happened) {
        // A tap taken by the tab bar ends the update here, so it cannot also select a card, and
        // scrolling waits for the next call.
        if (handleTabClick(tp.x, tp.y)) return;
        int i = glossaryCardIndexAt(l.columns, n, l, tp.x, tp.y, g.glossaryScrollOffset);
        if (i >= 0) select(i);
    }
    auto [mx, my] = in->CursorRef();
    const bool overDetail = glossaryTabInside(mx, my, l.detailX, l.detailY, l.detailW, l.detailH);
    if (double v = in->WheelY(); v != 0) {
        // Away from the detail pane the wheel moves the list, wherever the cursor is. A positive
        // step lowers the offset by 40 a unit.
        if (overDetail) {
            g.glossaryDetailScrollOffset = std::clamp(g.glossaryDetailScrollOffset - 40 * v, 0.0, g.glossaryDetailMaxScroll);
        } else {
            g.glossaryScrollOffset = std::clamp(g.glossaryScrollOffset - 40 * v, 0.0, maxGrid);
        }
    }
    if (padCursorActive() && gamepad->RightY != 0) {
        // A deflection of 1 moves 10 a call. The pane is chosen by the pad's own cursor, and the
        // sign is the reverse of the wheel's.
        const double step = 600 * gamepad->RightY / 60;
        if (glossaryTabInside(gamepad->CursorX, gamepad->CursorY, l.detailX, l.detailY, l.detailW, l.detailH)) {
            g.glossaryDetailScrollOffset = std::clamp(g.glossaryDetailScrollOffset + step, 0.0, g.glossaryDetailMaxScroll);
        } else {
            g.glossaryScrollOffset = std::clamp(g.glossaryScrollOffset + step, 0.0, maxGrid);
        }
    }
    // The pane is fixed at the press, so a drag that begins in the detail keeps scrolling it after
    // the pointer leaves.
    if (in->LeftJustPressed()) g.glossaryDragDetail = overDetail;
    if (g.glossaryDragDetail) {
        handleDragScrollInRect(g.glossaryDetailScrollOffset, g.glossaryDetailMaxScroll, 50, l.detailY, screenW(),
                               l.detailY + l.detailH);
    } else {
        handleDragScrollInRect(g.glossaryScrollOffset, maxGrid, 50, l.gridY, screenW(), l.gridY + l.gridH);
    }
    g.glossaryScrollOffset = std::clamp(g.glossaryScrollOffset, 0.0, maxGrid);
}

// ---- Drawing ----

void Scene::drawGlossaryContent(drovik::Image* dst) {
    if (glossaryGridMode) {
        drawGlossaryGrid(dst);
        return;
    }
    if (game::Layout().screenClass == game::ScreenClassPhone) {
        drawPhoneCodexTab(dst);
        return;
    }
    // Line height for the detail text: 21.6 at 100 % and 32.4 at 150 %.
    const double L = 1.2 * 18 * ui::UIScalePercent() / 100;
    switch (glossary.glossarySection) {
    case GlossaryEnemies: drawGlossaryEnemyCardContent(dst, L); break;
    case GlossaryTowers: drawGlossaryTowerCardContent(dst, L); break;
    case GlossaryCorruptions: drawGlossaryCorruptionCardContent(dst, L); break;
    case GlossarySynergies: drawGlossarySynergyCardContent(dst, L); break;
    // An unknown section has no items and no painters, which leaves two empty panes.
    default: drawGlossaryCardPage(dst, glossaryItemCount(), nullptr, nullptr, L); break;
    }
}

void Scene::drawGlossaryCardPage(drovik::Image* dst, int n, glossaryCardPainter card, glossaryDetailPainter detail,
                                 double L) {
    auto& g = glossary;
    const glossaryCardLayout l = computeGlossarySynergyLayout();
    const double maxGrid = glossarySynergyMaxScroll(l, n);
    // The window or scale may have changed since the last update, and a shorter content would
    // otherwise be drawn past its end.
    g.glossaryScrollOffset = std::clamp(g.glossaryScrollOffset, 0.0, maxGrid);
    recessed(dst, l.gridX, l.gridY, l.gridW, l.gridH, gridAccent, paneFace);
    // Cards half past the pane are cut at its edge, not drawn over the footer.
    drovik::Image* grid = clipPhoneContent(dst, UIRect{l.gridX, l.gridY, l.gridW, l.gridH}, glossaryGridView);
    for (int i = 0; i < n && card != nullptr && grid != nullptr && l.columns > 0; ++i) {
        double x = l.gridX + (i % l.columns) * (l.cardW + l.gap);
        double y = l.gridY + (i / l.columns) * (l.cardH + l.gap) - g.glossaryScrollOffset;
        // Skips cards wholly outside the pane; those partly inside are drawn and cut by the
        // clipped view.
        if (y + l.cardH < l.gridY || y > l.gridY + l.gridH) continue;
        (this->*card)(grid, i, UIRect{x, y, l.cardW, l.cardH});
    }
    // Beside the pane the bar is shown even with nothing to scroll; inside it, where it would
    // cover the cards, only when there is.
    if (!l.scrollbarInside || maxGrid > 0) {
        double sx = l.scrollbarInside ? l.gridX + l.gridW - 7 : l.gridX + l.gridW + 4;
        ui::DrawScrollbar(dst, sx, l.gridY, 6, l.gridH, g.glossaryScrollOffset, maxGrid,
                          glossarySynergyContentHeight(l, n), l.gridH);
    }
    recessed(dst, l.detailX, l.detailY, l.detailW, l.detailH, detailAccent, paneFace);
    if (detail != nullptr) (this->*detail)(dst, l.detailX, l.detailW, l.detailY, l.detailH, L);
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
        if (j > i) out.push_back(text.substr(i, j - i));
        i = j;
    }
}

// Greedy wrap that reuses the strings already in out and returns how many lines are valid. Entries
// beyond that count may be left from an earlier call, so callers must stop at it. A word wider
// than maxWidth gets a line of its own, uncut.
size_t wrapWordsInto(std::vector<std::string>& out, std::string& buf, std::span<const std::string_view> words,
                   double maxWidth, double fontSize) {
    size_t used = 0;
    auto emit = [&](std::string_view line) {
        if (used == out.size()) out.emplace_back();
        out[used++].assign(line);
    };
    buf.clear();
    for (std::string_view w : words) {
        // Remembers where the line ended before this word. If "All enemy types" is too wide, the
        // cut gives "All enemy" without its trailing space, and "types" starts the next line.
        size_t before = buf.size();
        if (!buf.empty()) buf += ' ';
        buf += w;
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

// Tries sizes downward in steps of 0.5 until the wrapped lines fit the height. At 100 %, three
// lines of 14 need 50.4 and miss a height of 50, while 13.5 needs 48.6 and fits. The smallest size
// is returned without a test, so text may still overflow there. The split words stay in w for the
// caller.
double fitWrappedUIFontSize(wrapScratch& w, std::string_view text, double width, double height, double largest,
                            double smallest) {
    splitWords(w.words, text);
    for (double size = largest; size > smallest; size -= 0.5) {
        size_t n = wrapWordsInto(w.lines, w.buf, w.words, width, size);
        if (height >= 1.2 * scaledSize(size) * double(n)) return size;
    }
    return smallest;
}

void drawCenteredWrappedUIText(drovik::Image* dst, wrapScratch& w, std::string_view text, RGBA c, double cx,
                               double top, double width, double height, double largest, double smallest) {
    double size = fitWrappedUIFontSize(w, text, width, height, largest, smallest);
    // Wrapped again because a fall back to the smallest size leaves w.lines as the last larger
    // size broke them.
    const size_t n = wrapWordsInto(w.lines, w.buf, w.words, width, size);
    double lh = 1.2 * scaledSize(size), total = lh * double(n);
    // Text taller than its box starts at the top instead of above it.
    double y = total < height ? top + (height - total) / 2 : top;
    for (size_t i = 0; i < n; ++i) {
        const std::string& line = w.lines[i];
        double x = cx - ui::MeasureText(line, size).first / 2;
        // Positions are cut to whole pixels at the draw, while y keeps its fraction so the
        // rounding does not add up over the lines.
        ui::drawUITextTwinned(dst, line, c, double(int(x)), double(int(y)), size);
        y += lh;
    }
}

void drawGlossaryCardPillRow(drovik::Image* dst, std::span<const glossaryPill> pills, double x, double y, double w,
                             double h) {
    const size_t n = pills.size();
    // Rows of one to three pills are drawn; any other count draws nothing at all.
    if (n < 1 || n > 3 || w <= 0 || h <= 0) return;
    // Equal shares after the gaps of 4: three pills in 200 are 64 wide each. A row too narrow for
    // its gaps is caught by the next check.
    double pw = (w - double(n - 1) * 4) / double(n);
    if (pw <= 0) return;
    for (size_t i = 0; i < n; ++i) {
        const RGBA c = pills[i].color;
        ui::SurfaceStyle st;
        st.Accent = rgb(c, 150);
        // The face is a tenth of the pill's colour, so {0, 255, 100} gives a dark {0, 25, 10}
        // behind text in the full colour.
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
