// The relic helpers the dashboard's showcase and the inheritance picker
// share: the grid order, the tier accent, the chip, and the short score.

#include <algorithm>
#include <cmath>

#include "internal/rogue/relics.hpp"
#include "internal/scenes/stageselect/rogue/rogue_draw.hpp"
#include "internal/ui/layout_check.hpp"
#include "internal/ui/text_growth.hpp"
#include "internal/ui/toast.hpp"

namespace hw::stageselect {
using namespace palette;
using namespace roguedraw;

// Cuts digits off instead of rounding, so a score is never shown higher than it is: 1999 becomes
// 1.9K, 12345 becomes 12K and 2560000 becomes 2.5M. Values below 1000, negative ones included, are
// printed in full.
std::string formatShortScore(int64_t n) {
    if (n < 1000) return std::to_string(n);
    // Dividing by 100 and taking the last digit gives the tenths: 4321 / 100 is 43, so the digit
    // is 3 and the text 4.3K.
    if (n < 10000) return std::to_string(n / 1000) + "." + std::to_string(n / 100 % 10) + "K";
    if (n < 1000000) return std::to_string(n / 1000) + "K";
    return std::to_string(n / 1000000) + "." + std::to_string(n / 100000 % 10) + "M";
}

// Goes through the IDs once per tier and sorts each part by ID. Relics that can't be found or
// whose tier lies outside 0 to 3 match no pass and are left out, so the result can be shorter than
// the input.
std::vector<std::string> sortRelicIDsForGrid(const std::vector<std::string>& ids) {
    std::vector<std::string> out;
    for (int64_t tier = 0; tier < 4; ++tier) {
        std::vector<std::string> part;
        for (const auto& id : ids)
            if (const auto* r = rogue::FindRelic(id); r != nullptr && int64_t(r->Tier) == tier) part.push_back(id);
        std::stable_sort(part.begin(), part.end());
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

const std::vector<std::string>& relicGridIDs() {
    // The list is built on the first call and kept until the program ends, so callers may hold the
    // reference, and the sort isn't repeated on every frame.
    static const std::vector<std::string> ids = [] {
        std::vector<std::string> all;
        for (const auto& r : rogue::AllRelics()) all.emplace_back(r.ID);
        return sortRelicIDsForGrid(all);
    }();
    return ids;
}

// An unknown relic gets cyan, the same as a rare one, so the colour alone doesn't tell the two
// apart. Any tier without a case of its own takes the plain text colour.
RGBA relicTierAccent(std::string_view id) {
    const auto* r = rogue::FindRelic(id);
    if (r == nullptr) return cyan;
    switch (r->Tier) {
    case rogue::RelicTier::RARE: return cyan;
    case rogue::RelicTier::LEGENDARY: return gold;
    case rogue::RelicTier::ARTIFACT: return magenta;
    default: return text;
    }
}

// A missing relic gives a question mark, while a known relic with a tier out of range falls back
// to C. The range test keeps the array index valid.
std::string_view relicTierLetter(std::string_view id) {
    const auto* r = rogue::FindRelic(id);
    if (r == nullptr) return "?";
    constexpr std::string_view letters[4] = {"C", "R", "L", "A"};
    const auto t = int64_t(r->Tier);
    return t >= 0 && t < 4 ? letters[t] : "C";
}

// A missing relic and a tier out of range both end as UNKNOWN here, since -1 fails the same range
// test.
std::string_view relicTierName(std::string_view id) {
    const auto* r = rogue::FindRelic(id);
    constexpr std::string_view names[4] = {"COMMON", "RARE", "LEGENDARY", "ARTIFACT"};
    const auto t = r != nullptr ? int64_t(r->Tier) : -1;
    return t >= 0 && t < 4 ? names[t] : "UNKNOWN";
}

namespace {
// The body with its top-right corner cut off along the diagonal.
void chipShape(drovik::Image* dst, RGBA fill, double X, double Y, double W, double H, double k) {
    // A cut of less than one unit would hardly show, so the body is then one plain rectangle.
    if (k < 1) {
        shapes::DrawRect(dst, fill, X, Y, W, H);
        return;
    }
    // The body is split into a full-height left part, a right strip that starts k lower, and a
    // triangle filling the step between them. The parts meet without overlapping, which matters
    // because the fill is translucent and an overlap would show as a denser patch.
    shapes::DrawRect(dst, fill, X, Y, W - k, H);
    shapes::DrawRect(dst, fill, X + W - k, Y + k, k, H - k);
    shapes::DrawTriangleFilled(dst, fill, X + W - k, Y, X + W, Y + k, X + W - k, Y + k);
}
// Traces the same five corners as the filled shape, clockwise from the top left, so it must be
// given the same k.
void chipOutline(drovik::Image* dst, RGBA line, double X, double Y, double W, double H, double k) {
    shapes::DrawLine(dst, line, X, Y, X + W - k, Y, 1.25);
    shapes::DrawLine(dst, line, X + W - k, Y, X + W, Y + k, 1.25);
    shapes::DrawLine(dst, line, X + W, Y + k, X + W, Y + H, 1.25);
    shapes::DrawLine(dst, line, X + W, Y + H, X, Y + H, 1.25);
    shapes::DrawLine(dst, line, X, Y + H, X, Y, 1.25);
}
}  // namespace

// Draws one relic cell for both the showcase and the inheritance picker, from the back forwards:
// surface, cut body, tabs, cross and mark. Hover and selection decide the colours before discovery
// does, so a locked cell brightens under the cursor too. A null shown means the cell isn't in a
// clipped list and its mark is drawn in any case.
void drawRogueRelicChipCell(drovik::Image* dst, RGBA accent, std::string_view letter, bool discovered, bool hovered,
                            const rogueRect& r, bool selected, double time, const rogueRect* shown) {
    RGBA line, fill;
    if (hovered || selected) {
        line = raised(accent, 45), fill = divided(accent, 3, 235);
    } else if (discovered) {
        line = accent, fill = divided(accent, 5, 205);
    } else {
        line = divided(accent, 3, accent.A), fill = divided(accent, 12, 110);
    }
    const auto f = surface(dst, r, ui::SurfaceRaised, ui::AccentBottom, 3, accent, fill,
                           hovered ? ui::StateHover : selected ? ui::StateSelected : ui::StateIdle, time);
    // The body sits 4 % inside the face, at most 2: a face of 40 gives 1.6, and from 50 on it
    // stays at 2. A face with nothing left inside ends the drawing after the surface.
    const double inset = std::min(0.04 * std::min(f.W, f.H), 2.0);
    const double X = f.X + inset, Y = f.Y + inset, W = f.W - 2 * inset, H = f.H - 2 * inset;
    if (W <= 0 || H <= 0) return;
    // The cut is 22 % of the width, held between 8 and 14. A body 46 wide gets about 10.1.
    const double k = std::clamp(0.22 * W, 8.0, 14.0);
    chipShape(dst, fill, X, Y, W, H, k);
    chipOutline(dst, line, X, Y, W, H, k);
    shapes::DrawLine(dst, line, X + W - k, Y, X + W, Y + k, 1.5);
    const double tw = std::max(0.13 * W, 4.0), th = std::max(0.12 * H, 5.0), ty = Y + std::max(0.09 * H, 4.0);
    const RGBA tabColor = discovered ? divided(gold, 2, 170) : divided(text, 8, 85);
    for (int i = 0; i < 3; ++i) {
        const double tx = X + std::max(0.1 * W, 5.0) + i * (tw + std::max(0.04 * W, 2.0));
        // Up to three tabs are drawn and stop 2 short of the cut corner. A body 46 wide fits all
        // three, the last ending near 27 against a limit near 34; at a width of 20 the limit is 10
        // and only the first, from 5 to 9, is drawn.
        if (tx + tw > X + W - k - 2) break;
        shapes::DrawRect(dst, tabColor, tx, ty, tw, th);
    }
    const RGBA e = discovered ? accent : divided(text, 3, 255);
    const double size = std::clamp(0.26 * H, 8.0, 12.0);
    const std::string_view mark = discovered ? letter : std::string_view("?");
    // The mark usually starts its size plus 5 above the body's bottom. When its measured height is
    // more than size + 3, the second value is smaller and lifts it, so 2 always stay free below
    // the text.
    const double markH = ui::MeasureText(mark, size).second, markY = std::min(Y + H - size - 5, Y + H - markH - 2);
    // The cross and its frame stand above the mark's letters: where a larger
    // scale raises the mark into them they are drawn shorter, down to its top.
    const double q = ui::TextGrowth(size) > 0
                         ? std::clamp((markY + 0.1 * markH - 1 - (Y + 0.35 * H)) / (0.41 * H), 0.0, 1.0)
                         : 1.0;
    // Maps a height given as a share of H to its place after shortening, measured from the cross's
    // top at 0.35. With q at 1 nothing moves; with q at 0.5 the bar at 0.58 moves up to 0.35 +
    // 0.23 * 0.5 = 0.465.
    auto at = [&](double p) { return Y + 0.35 * H + (p - 0.35) * H * q; };
    // Without shortening the upright still ends no lower than just inside the mark's top, so the
    // line doesn't run through the letter.
    const double foot = q < 1 ? at(0.76) : std::min(Y + 0.76 * H, markY + 0.1 * markH);
    shapes::DrawLine(dst, rgb(e, 105), X + 0.22 * W, at(0.58), X + 0.78 * W, at(0.58), 1);
    shapes::DrawLine(dst, rgb(e, 90), X + 0.5 * W, Y + 0.35 * H, X + 0.5 * W, foot, 1);
    shapes::DrawRectOutline(dst, rgb(e, 135), X + 0.38 * W, at(0.46), 0.24 * W, 0.24 * H * q, 1);
    // In a scrolled list a cell at the edge shows its frame; its mark only whole.
    if (shown != nullptr && (markY < shown->y || markY + markH > shown->y + shown->h)) return;
    // This has to be a named object: it lives until the function returns and so covers the text
    // drawn next, while an unnamed one would be gone before it.
    const ui::LayoutMutedText undiscovered(!discovered);  // a relic not found yet: a locked cell's mark
    textCentred(dst, mark, e, X + 0.5 * W, markY, size);
}

void drawRogueRelicTooltip(drovik::Image* dst, ui::PointerClaims* pointer, std::string_view id, bool discovered,
                           const rogueRect& cell, double width, RGBA fallback) {
    // A relic that isn't in the table gets the question marks and the fallback accent, even when
    // the caller says it is discovered.
    const auto* r = rogue::FindRelic(id);
    ui::TooltipContent c;
    c.Width = width;
    c.Accent = r != nullptr ? relicTierAccent(id) : fallback;
    if (r == nullptr) {
        c.Title = "???", c.Body = "Discover this relic by encountering it in a rogue run.";
    } else if (discovered) {
        c.Title = r->Name, c.Body = r->Description, c.Footer = relicTierName(id);
    } else {
        // A locked relic hides its name and description but still tells its tier, in the footer
        // and through the accent.
        c.Title = "LOCKED", c.Body = "Discover this relic by encountering it in a rogue run.",
        c.Footer = relicTierName(id);
    }
    // The anchor is the middle of the cell's top edge.
    ui::DrawTooltip(dst, pointer, cell.x + cell.w / 2, cell.y, c);
}

}  // namespace hw::stageselect

namespace hw::stageselect {

// Fits square cells into the showcase and works out how far they scroll. On the desktop, 800 by
// 300 leaves 252 visible and 772 across: eleven columns of 64. Fifty relics then fill five rows, 5
// * 70 - 6 = 344 high, and the scroll goes up to 92.
rogueRelicGrid rogueRelicGridMetrics(double w, double h, size_t relics, bool phone) {
    rogueRelicGrid g;
    g.visible = std::max(24.0, h - 48);
    // A very low showcase shrinks the cell to the visible height, so that one row can still be
    // seen whole.
    double cell = std::min(phone ? 72.0 : 64.0, g.visible);
    const double smallest = phone ? 52.0 : 44.0;
    g.width = w - 28;
    // n cells need only n - 1 gaps, hence the 6 added to the width before dividing. There are
    // never fewer than six columns.
    int cols = std::max(6, int((g.width + 6) / (cell + 6)));
    double colW = (g.width - 6.0 * (cols - 1)) / cols;
    while (colW < std::min(smallest, cell) && cols > 6) {
        --cols;
        colW = (g.width - 6.0 * (cols - 1)) / cols;
    }
    g.columns = cols;
    // When six columns are forced into a narrow box, the cell shrinks to the column: a width of
    // 300 gives (300 - 30) / 6 = 45.
    g.cell = std::min(cell, colW);
    const size_t rows = (relics + size_t(cols) - 1) / size_t(cols);
    // The last row has no gap below it, so one 6 is taken off. With no relics this gives -6, and
    // the maximum below turns that into a scroll of 0.
    g.content = double(rows) * (g.cell + 6) - 6;
    g.maxScroll = std::max(0.0, g.content - g.visible);
    return g;
}

void roguePage::drawRogueRelicShowcase(drovik::Image* dst, hubServices& hub, RGBA accent, const rogueRect& r,
                                       double /*fontBase*/) {
    using namespace roguedraw;
    surface(dst, r, ui::SurfaceRecessed, ui::AccentLeft, 3, rgb(accent, 125), {25, 30, 35, 180}, ui::StateIdle,
            hub.clock());
    if (!st.dashboardReady) refreshRogueDashboardCache(hub);
    const auto& snap = st.dashboard;
    textAt(dst, snap.relicHeader, palette::text, r.x + 12, r.y + 10, 12);
    const auto& ids = relicGridIDs();
    if (ids.empty()) return;
    const auto g = rogueRelicGridMetrics(r.w, r.h, ids.size(), stageSelectUsesPhoneLayout());
    const auto [cx, cy] = hub.cursor();
    const double wy = hub.wheelY();
    // The wheel counts only when the grid is higher than its window and the cursor is over the
    // showcase.
    if (wy != 0 && g.content > g.visible && hovered(r, cx, cy)) st.relicScroll -= 30 * wy;
    // The clamp must come before the cells are placed, since their positions and the scroll bar's
    // thumb both use the offset.
    st.relicScroll = std::clamp(st.relicScroll, 0.0, g.maxScroll);
    const rogueRect clipR{r.x + 14, r.y + 34, g.width, r.h - 38};
    drovik::ImageView view;
    drovik::Image* grid = clipImage(dst, clipR, view);
    int hover = -1;
    rogueRect hoverCell;
    for (size_t i = 0; i < ids.size(); ++i) {
        const double row = double(i / size_t(g.columns)), col = double(i % size_t(g.columns));
        const rogueRect cell{r.x + 14 + col * (g.cell + 6), r.y + 36 + row * (g.cell + 6) - st.relicScroll,
                             g.cell, g.cell};
        if (cell.y + cell.h < clipR.y || cell.y > clipR.y + clipR.h) continue;
        const bool over = hovered(clipR, cx, cy) && hovered(cell, cx, cy);
        if (over) hover = int(i), hoverCell = cell;
        const auto it = snap.discoveredRelics.find(ids[i]);
        // A relic counts as found only if the profile has an entry for it and that entry is true;
        // a missing entry is the same as false.
        const bool found = it != snap.discoveredRelics.end() && it->second;
        drawRogueRelicChipCell(grid, relicTierAccent(ids[i]), relicTierLetter(ids[i]), found, over, cell, false,
                               hub.clock(), &clipR);
    }
    if (g.content > g.visible) {
        // The thumb's share of the track equals the visible share of the content: 252 visible of
        // 344 gives about 185. It never gets shorter than 20, so a long list still has a visible
        // thumb.
        const double len = std::max(20.0, g.visible * g.visible / g.content);
        shapes::DrawRect(dst, divided(palette::cyan, 8, 90), r.x + r.w - 8, r.y + 36, 4, g.visible);
        // The thumb travels over the track less its own length and touches the end at full scroll.
        // The division is sound because content larger than the window means maxScroll is above 0.
        shapes::DrawRect(dst, rgb(palette::cyan, 180), r.x + r.w - 8,
                         r.y + 36 + (g.visible - len) * st.relicScroll / g.maxScroll, 4, len);
    }
    // Drawn on dst after the grid and the scroll bar, so the tooltip may reach beyond the clipped
    // area and covers the neighbouring cells.
    if (hover >= 0) {
        const auto& id = ids[size_t(hover)];
        const auto it = snap.discoveredRelics.find(id);
        drawRogueRelicTooltip(dst, hub.pointerClaims(), id, it != snap.discoveredRelics.end() && it->second, hoverCell,
                              300, accent);
    }
}

}  // namespace hw::stageselect
