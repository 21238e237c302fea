// The card library: every card of the five archetype decks by rarity, face
// up once discovered and a locked tile otherwise, in the memory archive's
// frame.

#include <algorithm>
#include <cctype>
#include <cmath>

#include "internal/render/rogueicons/rogueicons.hpp"
#include "internal/rogue/archetypes.hpp"
#include "internal/rogue/cards.hpp"
#include "internal/scenes/stageselect/rogue/rogue_draw.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/toast.hpp"
#include "internal/ui/vave.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::stageselect {
using namespace palette;
using namespace roguedraw;

namespace {
// One row of the rarity table. The label also opens the tooltip footer, and pips is how many small
// marks hang under a card's badge.
struct rarityStyle {
    std::string_view label, letter;
    int pips;
};
// A rarity outside 0 to 4 gets the plain CARD style with one pip, so the table is not indexed out
// of range. The views point at string literals, so the returned copy stays valid.
rarityStyle rarityOf(int64_t r) {
    static constexpr rarityStyle styles[5] = {
        {"COMMON", "C", 1}, {"UNCOMMON", "U", 2}, {"RARE", "R", 3}, {"LEGENDARY", "L", 4}, {"ARTIFACT", "A", 5}};
    return r >= 0 && r < 5 ? styles[r] : rarityStyle{"CARD", "C", 1};
}
// Works byte by byte. The cast to unsigned char is needed because toupper is undefined for the
// negative values a plain char can hold.
std::string rogueCardsUpper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}
// Turns the percentage into a factor, so 150 gives 1.5. The card code multiplies 1.2 times a font
// size by it to estimate the height of one text line.
double uiScale() { return double(ui::UIScalePercent()) / 100; }
}  // namespace

// Rarity 0 and unknown values take the fallback; drawRogueArchiveCard passes the deck's colour
// there, so the lowest rarity blends with its deck.
RGBA rogueCardRarityAccent(int64_t rarity, RGBA fallback) {
    switch (rarity) {
    case 1: return green;
    case 2: return gold;
    case 3: return violet;
    case 4: return red;
    default: return fallback;
    }
}

// Built on the first call and kept for the life of the program, so it holds only what does not
// depend on the player. Discoveries live in the page state instead.
const rogueCardArchiveTables& rogueCardArchive() {
    static const rogueCardArchiveTables t = [] {
        rogueCardArchiveTables out;
        std::vector<std::string> ids;
        for (const auto& c : rogue::AllCards()) ids.emplace_back(c.ID);
        std::sort(ids.begin(), ids.end());
        for (const auto& id : ids) {
            // The ids were just collected from AllCards, and the result is used without a null
            // check, so FindCard must know every id that AllCards lists.
            const auto* c = rogue::FindCard(id);
            const auto a = int64_t(c->Archetype);
            // A card outside the five decks gets neither a presentation nor a deck slot, so it has
            // no tile and does not count towards the library's total.
            if (a < 0 || a > 4) continue;
            rogueCardArchivePresentation p;
            p.typeLabel = rogueCardsUpper(archetypeName(a)) + " DECK";
            for (size_t i = 0; i < c->Tags.size(); ++i) p.tags += (i > 0 ? " / " : "") + rogueCardsUpper(c->Tags[i]);
            p.tooltipFooter = std::string(rarityOf(int64_t(c->Rarity)).label) + "   •   " + rogue::CardProvenance(c);
            if (!p.tags.empty()) p.tooltipFooter += "   •   " + p.tags;
            // Presentation and deck slot are filled in the same pass. The drawing code relies on
            // this when it looks up a deck's id with at(), which throws on a missing key.
            out.presentations.emplace(id, std::move(p));
            out.decks[size_t(a)].push_back(id);
        }
        for (auto& deck : out.decks)
            std::stable_sort(deck.begin(), deck.end(), [](const std::string& x, const std::string& y) {
                // Orders a deck by rarity, then name, then id. The id settles cards that share
                // both, so the tiles keep one fixed order.
                const auto *a = rogue::FindCard(x), *b = rogue::FindCard(y);
                if (a == nullptr || b == nullptr) return x < y;
                if (a->Rarity != b->Rarity) return a->Rarity < b->Rarity;
                if (a->Name != b->Name) return a->Name < b->Name;
                return x < y;
            });
        for (size_t j = 0; j < 5; ++j) out.deckNames[j] = std::string(archetypeName(int64_t(j))) + " deck";
        return out;
    }();
    return t;
}

// Adding one gap to the width accounts for n columns having only n - 1 gaps between them. On
// desktop a width of 1000 gives 1018 / 268, so 3 columns of (1000 - 36) / 3, about 321 each. The
// lower clamp of 1 also matters to the row loops, which step by the column count and would never
// end on 0.
rogueCardGrid rogueCardArchiveGridMetrics(double W, bool phone) {
    rogueCardGrid g;
    g.gap = phone ? 10 : 18;
    g.columns = std::clamp(int((W + g.gap) / ((phone ? 155 : 250) + g.gap)), 1, phone ? 2 : 6);
    g.colW = (W - (g.columns - 1) * g.gap) / g.columns;
    if (g.colW < 120) g.columns = 1, g.colW = W;
    return g;
}

// The larger of a height set by the width and the height the content needs. At w = 300 on desktop
// the first is 408 and the icon is 114 high, so description and tags lengthen the card only once
// they pass 408 - 86 - 114 = 208. An unknown id takes no height.
double rogueCardArchiveCardHeight(std::string_view id, double w, bool phone) {
    const auto* c = rogue::FindCard(id);
    if (c == nullptr) return 0;
    // The same formula sizes the icon panel in drawRogueArchiveCard; change the two together.
    const double ih = std::clamp(0.38 * w, 66.0, 130.0);
    const double th = ui::MeasureUITextWrapped(c->Description, w - 42 < 80 ? w - 24 : w - 42, 15);
    const double tl = c->Tags.empty() ? 0 : 1.2 * 13 * uiScale();
    return std::max(std::max(230.0, (phone ? 1.5 : 1.36) * w), tl + th + 86 + ih);
}

// Has to add up exactly as drawRogueCardArchive moves down the page: 68 for a deck's header, each
// row's tallest card plus a gap, and 14 after the deck. If the two differ, the scroll range no
// longer ends at the last row. An empty deck still takes 82.
double rogueCardArchiveContentHeightFor(double W, bool phone) {
    const auto g = rogueCardArchiveGridMetrics(W, phone);
    double h = 0;
    for (const auto& deck : rogueCardArchive().decks) {
        h += 68;
        for (size_t i = 0; i < deck.size(); i += size_t(g.columns)) {
            double row = 0;
            for (size_t k = i; k < std::min(deck.size(), i + size_t(g.columns)); ++k)
                row = std::max(row, rogueCardArchiveCardHeight(deck[k], g.colW, phone));
            h += row + g.gap;
        }
        h += 14;
    }
    return h;
}

// Steps down by half a point until the wrapped text fits the limit. At the smallest size it stops
// even if the text is still too tall, so the returned height can exceed the limit and callers must
// check it.
std::pair<double, double> rogueCardArchiveFitWrappedTextSize(std::string_view t, double width, double limit,
                                                             double size, double smallest) {
    size = std::max(size, smallest);
    double h = ui::MeasureUITextWrapped(t, width, size);
    while (h > limit && size > smallest) {
        size = std::max(smallest, size - 0.5);
        h = ui::MeasureUITextWrapped(t, width, size);
    }
    return {size, h};
}

void roguePage::refreshRogueCardArchiveCache(hubServices& hub) {
    ++rebuilds;
    auto& t = st;
    t.cardSeen.clear();
    // The store is null when the save is not a rogue profile store. The map was cleared just
    // before, so every card then shows as locked.
    if (auto* store = rogueStore(hub)) t.cardSeen = store->GetRogueCardsDiscovered();
    t.cardDiscovered = 0;
    for (const auto& [id, seen] : t.cardSeen) t.cardDiscovered += rogue::FindCard(id) != nullptr;
    t.cardTotal = 0;
    for (const auto& deck : rogueCardArchive().decks) t.cardTotal += int64_t(deck.size());
    // From here on the draw methods use this snapshot and do not read the save, so a new discovery
    // shows only after another refresh, as on opening the library.
    t.cardReady = true;
}

// The extra 20 is added only when the content overflows: 1000 of content in a 600 view scrolls by
// 420, while content that fits does not scroll at all.
double roguePage::rogueCardArchiveMaxScroll(hubServices& hub) {
    const auto g = rogueStoryArchiveGeometry(hub);
    const double d = rogueCardArchiveContentHeightFor(g.content.w, stageSelectUsesPhoneLayout()) - g.content.h;
    return d > 0 ? d + 20 : 0;
}

// The helper's result becomes the open flag, so false closes the library and hands input back to
// the dashboard on the next update.
void roguePage::updateRogueCardArchive(hubServices& hub) {
    st.cardOpen = updateRogueArchiveOverlay(hub, st.cardScroll, rogueCardArchiveMaxScroll(hub));
}

void roguePage::drawRogueCardArchiveCard(drovik::Image* dst, hubServices& hub, bool over, const rogueRect& r,
                                         double f) {
    if (!st.cardReady) refreshRogueCardArchiveCache(hub);
    drawRogueArchiveEntryCard(
        dst, hub, over, r, f, cyan, "CARDS",
        std::to_string(st.cardDiscovered) + " / " + std::to_string(st.cardTotal) + " DISCOVERED",
        "OPEN LIBRARY");
}

// Lays the card out from the face that surface returns, not from the tile, and returns the rarity
// accent so that the tooltip can share it.
RGBA roguePage::drawRogueArchiveCard(drovik::Image* dst, hubServices& hub, const rogue::RogueCard& card,
                                     const rogueCardArchivePresentation& p, RGBA c, const rogueRect& r,
                                     bool over) const {
    const RGBA k = rogueCardRarityAccent(int64_t(card.Rarity), c);
    const double s = std::clamp(0.04 * r.w, 9.0, 15.0);
    const auto f = surface(dst, r, ui::SurfaceRaised, ui::AccentTop, 4, k, divided(c, 13, 244),
                           over ? ui::StateHover : ui::StateIdle, hub.clock());
    shapes::DrawRect(dst, rgb(c, 210), f.X, f.Y, s, f.H);
    shapes::DrawGradientRect(dst, divided(c, 5, 180), divided(c, 8, 160), divided(c, 9, 125), divided(c, 11, 105),
                             f.X + s, f.Y + 2, f.W - s - 2, 38);
    shapes::DrawRect(dst, rgb(k, 165), f.X + f.W - 3, f.Y, 3, f.H);
    for (int i = 0; i < 5; ++i) {
        const double ny = f.Y + 0.22 * f.H + 9 * i;
        // On a short card the notches end early, keeping 8 clear above the bottom edge.
        if (ny + 5 > f.Y + f.H - 8) break;
        shapes::DrawRect(dst, rgb(text, 125), f.X + 0.25 * s, ny, 0.5 * s, 5);
    }
    const auto style = rarityOf(int64_t(card.Rarity));
    const double bw = f.W < 360 ? 74 : 96, bx = f.X + f.W - bw - 12, by = f.Y + 9;
    shapes::DrawRect(dst, divided(k, 5, 220), bx, by, bw, 25);
    shapes::DrawRectOutline(dst, k, bx, by, bw, 25, 1);
    const std::string badge = std::string(style.letter) + " " + std::string(style.label);
    textOnFace(dst, badge, text, {bx, by, bw, 25}, ui::FitUIFontSize(badge, bw - 8, 10, 7));
    // Pips run from the badge's right edge to the left, 8 wide with 3 between, so three pips start
    // 8, 19 and 30 in from that edge.
    for (int i = 0; i < style.pips; ++i)
        shapes::DrawRect(dst, k, bx + bw - 8 - i * 11, by + 30, 8, 4);
    // Below a face width of 112 the side insets shrink from 16 to 10 to keep room for the content.
    const bool narrow = f.W - 32 < 80;
    const double iw = narrow ? f.W - 20 : f.W - 32, ex = f.X + (narrow ? 10 : 16);
    // The 140 held back covers the badge and margins: a 300 wide face leaves the name 160. Under
    // 230 the name is fitted to the full inner width instead.
    textAt(dst, card.Name, c, ex + 2, f.Y + 10, ui::FitUIFontSize(card.Name, f.W - 140 < 90 ? iw : f.W - 140, 18, 9));
    const double iy = f.Y + 44, ih = std::clamp(0.38 * f.W, 66.0, 130.0);
    shapes::DrawRect(dst, divided(c, 11, 165), ex, iy, iw, ih);
    shapes::DrawRectOutline(dst, k, ex, iy, iw, ih, 1.25);
    shapes::DrawLine(dst, rgb(k, 80), ex + 10, iy + 0.3 * ih, ex + iw - 10, iy + 0.18 * ih, 1);
    shapes::DrawLine(dst, rgb(c, 75), ex + 10, iy + 0.7 * ih, ex + iw - 10, iy + 0.82 * ih, 1);
    // Packs the accent with red in the lowest byte and alpha in the highest. Widening each channel
    // first keeps the shift by 24 out of signed overflow.
    const uint32_t kb = uint32_t(k.R) | uint32_t(k.G) << 8 | uint32_t(k.B) << 16 | uint32_t(k.A) << 24;
    rogueicons::DrawCardIcon(dst, &card, c, ex, iy, iw, ih, 1, kb);
    const double ls = ui::FitUIFontSize(p.typeLabel, iw, 14, 7);
    textAt(dst, p.typeLabel, c, ex + 2, iy + ih + 9, ls);
    // The text panel starts below the deck label at its fitted, scaled height and fills the rest
    // of the face, but is never under 60 high.
    const double ty = iy + ih + 9 + 1.2 * ls * uiScale() + 8, tb = std::max(60.0, f.Y + f.H - ty - 16);
    shapes::DrawRect(dst, {10, 15, 25, 180}, ex, ty, iw, tb);
    shapes::DrawRectOutline(dst, rgb(k, 145), ex, ty, iw, tb, 1);
    const double tl = p.tags.empty() ? 0 : 1.2 * 13 * uiScale();
    // The limit sets aside a line for the tags, yet always allows about one line at the smallest
    // size of 6.5.
    const auto [ds, dh] = rogueCardArchiveFitWrappedTextSize(card.Description, iw - 16,
                                                             std::max(tb - 18 - tl, 1.2 * 6.5 * uiScale()), 15, 6.5);
    ui::DrawUITextWrapped(dst, card.Description, rgb(text, 220), std::trunc(ex + 8), std::trunc(ty + 8), iw - 16, ds);
    // Uses the description's real height, which may exceed the limit, and drops the tags when they
    // would start within 8 of the panel's bottom.
    if (const double tagTop = ty + 8 + dh + 6; !p.tags.empty() && tagTop < ty + tb - 8)
        textAt(dst, p.tags, c, ex + 8, tagTop, ui::FitUIFontSize(p.tags, iw - 16, 13, 6));
    return k;
}

// Takes no card, only the deck's colour, so a locked tile cannot reveal a name or rarity.
void roguePage::drawRogueArchiveLockedCard(drovik::Image* dst, hubServices& hub, RGBA c, const rogueRect& r,
                                           bool over) const {
    const auto f = surface(dst, r, ui::SurfaceRaised, ui::AccentTop, 4, divided(c, 4, c.A), divided(c, 18, 218),
                           over ? ui::StateHover : ui::StateLocked, hub.clock());
    shapes::DrawRect(dst, divided(c, 4, 120), f.X, f.Y, std::min(15.0, std::max(9.0, 0.04 * r.w)), f.H);
    textOnFace(dst, "???", dim(text), f, ui::FitUIFontSize("???", f.W - 32, 26, 14));
}

void roguePage::drawRogueCardArchive(drovik::Image* dst, hubServices& hub) {
    auto& t = st;
    if (!t.cardOpen) return;
    const double maxScroll = rogueCardArchiveMaxScroll(hub);
    // Clamped again here because the content height depends on the current width and text scale,
    // which may have changed since the scroll was last updated.
    t.cardScroll = std::clamp(t.cardScroll, 0.0, maxScroll);
    const bool phone = stageSelectUsesPhoneLayout();
    // Must come before the frame, whose subtitle prints the two counts.
    if (!t.cardReady) refreshRogueCardArchiveCache(hub);
    const auto g = drawRogueArchiveFrame(dst, hub, "ROGUE CARD LIBRARY",
                                         "Discovered " + std::to_string(t.cardDiscovered) + " / " +
                                             std::to_string(t.cardTotal) + " hero-deck cards");
    const rogueRect& c = g.content;
    const auto grid = rogueCardArchiveGridMetrics(c.w, phone);
    if (!phone && maxScroll > 0)
        ui::DrawScrollbar(dst, c.x + c.w + 8, c.y, 6, c.h, t.cardScroll, maxScroll,
                          rogueCardArchiveContentHeightFor(c.w, phone), c.h);
    drovik::ImageView view;
    drovik::Image* list = clipImage(dst, c, view);
    const auto [cx, cy] = hub.cursor();
    const auto& tables = rogueCardArchive();
    // An id missing from the map and one stored as false both count as locked.
    const auto seen = [&](const std::string& id) {
        const auto it = t.cardSeen.find(id);
        return it != t.cardSeen.end() && it->second;
    };
    // These are views, not copies, and are read after the loop. They may point only at catalogue
    // entries, the cached tables or literals, never at a string built inside the loop.
    std::string_view tipTitle, tipBody, tipFooter;
    RGBA tipAccent{};
    double tipX = 0, tipY = 0;
    bool tip = false;
    double y = c.y - t.cardScroll;
    for (size_t j = 0; j < 5; ++j) {
        const auto& deck = tables.decks[j];
        const RGBA k = archetypeColor(int64_t(j));
        // Headers and rows outside the view are skipped, but y still advances past them so that
        // later ones land in the right place.
        if (y + 60 >= c.y && y <= c.y + c.h) {
            const int64_t count = std::count_if(deck.begin(), deck.end(), seen);
            drawRogueArchiveSectionHeader(list, hub, c, y, int64_t(j));
            textRight(list, "CARDS " + std::to_string(count) + " / " + std::to_string(deck.size()), cyan,
                      c.x + c.w - 14, y + 18, 16);
        }
        y += 68;
        for (size_t i = 0; i < deck.size(); i += size_t(grid.columns)) {
            const size_t n = std::min(deck.size(), i + size_t(grid.columns)) - i;
            double rowH = 0;
            // Measured even for rows out of view, since the row's height is what moves y. Every
            // tile in the row takes the tallest card's height.
            for (size_t q = i; q < i + n; ++q) rowH = std::max(rowH, rogueCardArchiveCardHeight(deck[q], grid.colW, phone));
            if (y + rowH >= c.y && y <= c.y + c.h) {
                // Centres a short last row: one card of 321 in a width of 1000 starts about 339
                // in.
                const double x0 = c.x + (c.w - (double(n) * grid.colW + double(n - 1) * grid.gap)) / 2;
                for (size_t q = 0; q < n; ++q) {
                    const auto& id = deck[i + q];
                    const auto* card = rogue::FindCard(id);
                    if (card == nullptr) continue;
                    const rogueRect tile{x0 + (grid.colW + grid.gap) * double(q), y, grid.colW, rowH};
                    // The pointer must also be inside the content area, so the hidden part of a
                    // half-scrolled tile does not react.
                    const bool over = hovered(c, cx, cy) && cx >= tile.x && cx <= tile.x + tile.w && cy >= y &&
                                      cy <= y + rowH;
                    if (seen(id)) {
                        const RGBA rk =
                            drawRogueArchiveCard(list, hub, *card, tables.presentations.at(id), k, tile, over);
                        if (over)
                            tip = true, tipTitle = card->Name, tipBody = card->Description,
                            tipFooter = tables.presentations.at(id).tooltipFooter, tipAccent = rk;
                    } else {
                        drawRogueArchiveLockedCard(list, hub, k, tile, over);
                        if (over)
                            tip = true, tipTitle = "???",
                            tipBody = "Discover this card during rogue runs to reveal its effect and provenance.",
                            tipFooter = tables.deckNames[j], tipAccent = k;
                    }
                    if (over) tipX = tile.x + tile.w / 2, tipY = y;
                }
            }
            y += rowH + grid.gap;
        }
        y += 14;
    }
    // The tooltip waits until all tiles are drawn so that none covers it, and goes to dst rather
    // than the clipped list.
    if (!tip) return;
    ui::FlushReadableLayer(dst);
    ui::TooltipContent tc;
    tc.Title = tipTitle, tc.Body = tipBody, tc.Footer = tipFooter, tc.Accent = tipAccent, tc.Width = 360,
    tc.TextSize = 18;
    ui::DrawTooltipWithin(dst, hub.pointerClaims(), tipX, tipY, c.x, c.y, c.w, c.h, tc);
}

}  // namespace hw::stageselect
