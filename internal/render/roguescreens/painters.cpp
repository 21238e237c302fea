/*
 * Paints the run's deck cards and relic chips and supplies the colours, labels, sizes and timing
 * around them. A deck card is drawn frame first; the frame hands back its colours and the badge's
 * left edge, which the name, art and description painted over it then use. A relic chip takes its
 * measures from relicChipMetrics and relicChipHeader, and the function that gives its least height
 * uses the same two, so drawing and layout agree. Text is shrunk in half steps by the fit
 * functions, which report a reduced size to the layout check. Nothing here keeps state between
 * calls.
 */
#include "internal/render/roguescreens/painters.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "internal/render/rogueicons/rogueicons.hpp"
#include "internal/rogue/archetypes.hpp"
#include "internal/rogue/heat.hpp"
#include "internal/rogue/run_state.hpp"
#include "internal/ui/layout_check.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/text_growth.hpp"
#include "internal/ui/vave.hpp"

namespace hw::roguescreens {
namespace {

// The dark ground under cards and text boxes. Its own alpha is replaced at each use through
// withAlpha.
constexpr RGBA panel{10, 15, 25, 255};

// An alpha of k × a, held to a byte.
uint8_t alphaOf(double k, double a) { return uint8_t(std::clamp(k * a, 0.0, 255.0)); }

// Darkens by whole-number division, so 200 with n = 12 gives 16. The alpha is set outright and not
// divided; n must not be 0.
RGBA dim(RGBA c, int n, uint8_t alpha) {
    return {uint8_t(c.R / n), uint8_t(c.G / n), uint8_t(c.B / n), alpha};
}

RGBA withAlpha(RGBA c, uint8_t alpha) { return {c.R, c.G, c.B, alpha}; }

// Red goes in the lowest byte and alpha in the highest: {1, 2, 3, 255} becomes 0xFF030201. Each
// channel is widened before its shift, because 255 << 24 does not fit a signed 32-bit int.
uint32_t packed(RGBA c) { return uint32_t(c.R) | uint32_t(c.G) << 8 | uint32_t(c.B) << 16 | uint32_t(c.A) << 24; }

// Centres the text on the box's middle, cut to whole pixels. The box does not limit the text, so
// callers fit the size first.
void textCentered(drovik::Image* dst, std::string_view text, double x, double y, double w, double h, double size,
                  RGBA c) {
    ui::DrawUITextCenteredSized(dst, text, int(x + w / 2), int(y + h / 2), c, size);
}

}  // namespace

RGBA rogueCardArchetypeColor(const rogue::RogueCard* card) {
    if (!card) return cyan;
    rogue::RGBA c = rogue::GetArchetype(card->Archetype).Color;
    return {c.R, c.G, c.B, c.A};
}

// Common cards and values outside the enum both come out white; a missing card is cyan, as with
// its archetype colour.
RGBA rogueCardRarityColor(const rogue::RogueCard* card) {
    if (!card) return cyan;
    switch (card->Rarity) {
        case rogue::CardRarity::UNCOMMON: return green;
        case rogue::CardRarity::RARE: return amber;
        case rogue::CardRarity::LEGENDARY: return purple;
        case rogue::CardRarity::ARTIFACT: return red;
        default: return white;
    }
}

std::string_view rogueCardRarityBadgeLabel(const rogue::RogueCard* card) {
    if (!card) return "C COMMON";
    switch (card->Rarity) {
        case rogue::CardRarity::UNCOMMON: return "U UNCOMMON";
        case rogue::CardRarity::RARE: return "R RARE";
        case rogue::CardRarity::LEGENDARY: return "L LEGENDARY";
        case rogue::CardRarity::ARTIFACT: return "A ARTIFACT";
        default: return "C COMMON";
    }
}

// Turns rarity values 0 to 4 into 1 to 5 pips. A missing card or a value outside that range gets a
// single pip, so the frame's loop has a sane count.
int rogueCardRarityNotches(const rogue::RogueCard* card) {
    if (!card) return 1;
    int64_t r = int64_t(card->Rarity);
    return r >= 0 && r <= 4 ? int(r) + 1 : 1;
}

RGBA rogueRelicTierColor(const rogue::Relic* relic) {
    if (!relic) return purple;
    switch (relic->Tier) {
        case rogue::RelicTier::RARE: return cyan;
        case rogue::RelicTier::LEGENDARY: return amber;
        case rogue::RelicTier::ARTIFACT: return purple;
        default: return white;
    }
}

// The switch has no default, so a tier outside the four falls through to the "?" that a missing
// relic also gets.
std::string_view rogueRelicTierBadgeLabel(const rogue::Relic* relic) {
    if (!relic) return "?";
    switch (relic->Tier) {
        case rogue::RelicTier::COMMON: return "C COMMON";
        case rogue::RelicTier::RARE: return "R RARE";
        case rogue::RelicTier::LEGENDARY: return "L LEGENDARY";
        case rogue::RelicTier::ARTIFACT: return "A BOSS ARTIFACT";
    }
    return "?";
}

// Returns the card's colours even when nothing is drawn, so a caller can use them without
// checking. The test !(a > 0) also turns away a NaN alpha. BadgeX is set only once the badge has
// been placed.
CardColors drawRogueDeckCardFrame(drovik::Image* dst, const rogue::RogueCard* card, bool hl, double x, double y,
                                  double w, double h, double a) {
    CardColors out{rogueCardArchetypeColor(card), rogueCardRarityColor(card)};
    if (!(a > 0) || !dst) return out;
    a = std::min(a, 1.0);
    const RGBA A = out.Archetype, R = out.Rarity;
    const double u = std::clamp(0.045 * w, 8.0, 14.0);
    // The ground's alpha never drops below 40 while the card is drawn: at a = 0.1 an unlit card
    // would get 16 and gets 40.
    shapes::DrawRect(dst, withAlpha(panel, uint8_t(std::max(40.0, (hl ? 210 : 160) * a))), x, y, w, h);
    shapes::DrawRect(dst, dim(A, 12, alphaOf(95, a)), x, y, w, h);
    shapes::DrawRect(dst, withAlpha(A, alphaOf(190, a)), x, y, u, h);
    shapes::DrawRect(dst, dim(A, 6, alphaOf(155, a)), x + u, y, w - u, h < 130 ? 34 : 38);
    shapes::DrawRectOutline(dst, A, x, y, w, h, hl ? 2.5 : 1.5);
    shapes::DrawRect(dst, withAlpha(R, alphaOf(220, a)), x, y, w, 3);
    shapes::DrawRect(dst, withAlpha(R, alphaOf(160, a)), x + w - 3, y, 3, h);
    // Five marks 5 high at steps of 11 span 4 × 11 + 5 = 49, hence the 49 that centres them on the
    // height.
    for (int i = 0; i < 5; ++i) {
        shapes::DrawRect(dst, withAlpha(white, alphaOf(125, a)), x + 0.25 * u, y + (h - 49) / 2 + 11 * i, 0.5 * u, 5);
    }
    // The rarity badge widens with the UI scale, as its label grows, within the card's top band.
    const double grow = std::max(1.0, double(ui::UIScalePercent()) / 100);
    std::string_view label = rogueCardRarityBadgeLabel(card);
    // For a card 200 wide at 150 % the start is 62 × 1.5 = 93, cut to 0.4 × 200 = 80. The inner 62
    // keeps that cap from shrinking the badge on a very narrow card.
    double bw = std::min((w < 260 ? 62 : 84) * grow, std::max(62.0, 0.4 * w)), ls = 0;
    if (grow > 1) {
        // Above 100 % the label grows from what it reads at 100 %, as far as
        // the badge's 24 holds its line, and the badge widens for it up to
        // half the card; a small window's floor no longer holds it there.
        const double room = std::max(bw, 0.5 * w) - 8;
        // The label is fitted to the widest badge allowed, less 4 of padding a side, before the
        // badge's width is settled. At 150 % the size is at most 20 / 1.5 = 13.3, which limits the
        // line's height inside the 24.
        ls = ui::FitUIFontSize(label, room, std::min(ui::ReadableBaseSize(10), 20 / grow), 7);
        bw = std::max(bw, std::min(ui::MeasureText(label, ls).first, room) + 8);
    } else {
        // A small window's floor may draw the label wider than the badge
        // fits: the badge widens for it up to half the card.
        ls = ui::FitUIFontSize(label, bw - 8, 10, 7);
        bw = std::max(bw, std::min(ui::MeasureText(label, ls).first + 8, std::max(bw, 0.5 * w)));
    }
    const double bx = x + w - bw - 10, by = y + 8;
    // Handed back so that the card's name can stop short of a badge that has widened.
    out.BadgeX = bx;
    shapes::DrawRect(dst, dim(R, 5, alphaOf(210, a)), bx, by, bw, 24);
    shapes::DrawRectOutline(dst, R, bx, by, bw, 24, 1);
    textCentered(dst, label, bx, by, bw, 24, ls, white);
    const int pips = rogueCardRarityNotches(card);
    const double right = bx + bw;
    for (int i = 0; i < pips; ++i) {
        // Counts back from the badge's right edge, so the last pip always ends flush with it.
        // Three pips start 27, 17 and 7 left of that edge, with gaps of 3.
        double px = right - 7 - 10.0 * (pips - 1 - i);
        shapes::DrawRect(dst, withAlpha(R, alphaOf(210, a)), px, y + 37, 7, 4);
    }
    return out;
}

// Fills a rectangle with its top right corner cut off. The two rectangles and the triangle meet
// without overlapping, so a translucent colour is not laid twice anywhere. A cut below 1 is drawn
// as a plain rectangle.
void drawRogueRelicSDShape(drovik::Image* dst, RGBA c, double x, double y, double w, double h, double cut) {
    if (cut < 1) {
        shapes::DrawRect(dst, c, x, y, w, h);
        return;
    }
    shapes::DrawRect(dst, c, x, y, w - cut, h);
    shapes::DrawRect(dst, c, x + w - cut, y + cut, cut, h - cut);
    shapes::DrawTriangleFilled(dst, c, x + w - cut, y, x + w - cut, y + cut, x + w, y + cut);
}

// Follows the same five corners as the fill, clockwise from the top left, and must be given the
// same cut to lie on its edge.
void drawRogueRelicSDOutline(drovik::Image* dst, RGBA c, double x, double y, double w, double h, double cut,
                             double t) {
    shapes::DrawLine(dst, c, x, y, x + w - cut, y, t);
    shapes::DrawLine(dst, c, x + w - cut, y, x + w, y + cut, t);
    shapes::DrawLine(dst, c, x + w, y + cut, x + w, y + h, t);
    shapes::DrawLine(dst, c, x + w, y + h, x, y + h, t);
    shapes::DrawLine(dst, c, x, y + h, x, y, t);
}

RelicChipMetrics relicChipMetrics(double w) {
    RelicChipMetrics m{std::clamp(0.11 * w, 22.0, 34.0), std::clamp(0.055 * w, 10.0, 18.0),
                       std::clamp(0.04 * w, 8.0, 12.0), std::clamp(0.22 * w, 42.0, 68.0), 0};
    // Counts how many contacts fit, five at most, stopping 10 short of the cut corner. The 13 and
    // the gap of 4 must match the positions the chip's painter uses.
    for (int i = 0; i < 5; ++i) {
        double right = 13 + (4 + m.contactW) * i + m.contactW;
        if (right > w - m.cut - 10) break;
        m.contacts = i + 1;
    }
    return m;
}

// The chip's badge and title: the badge widens to its label where the
// readable floor keeps the label from fitting, leftwards into the title's
// band; above 100 % it grows with its label, up to half the chip, and deepens
// by the label's growth. The title's line grows down from its fixed top at a
// larger UI scale: the rule under it, its two struts and the text box below
// move down as far (grow).
struct chipHeader {
    double labelSize = 0, badgeW = 0, badgeH = 0, titleSize = 0, grow = 0;
};
// Works out the header in widths alone, without drawing, so that the painter and the least-height
// function get the same growth. The order matters: the label's size sets the badge's width, and
// that sets what is left for the title.
chipHeader relicChipHeader(const rogue::Relic* relic, std::string_view title, double w, double s,
                           const RelicChipMetrics& m) {
    chipHeader h;
    std::string_view label = rogueRelicTierBadgeLabel(relic);
    // The label is fitted to this room first; above 100 % it may use up to half the chip, where at
    // 100 % it starts from the plain badge width.
    const double room = ui::UIScalePercent() > 100 ? std::max(m.badgeW, 0.5 * w) : m.badgeW;
    h.labelSize = ui::FitUIFontSize(label, room - 8, s - 5, 7);
    h.badgeW = std::min(std::max(m.badgeW, ui::MeasureText(label, h.labelSize).first + 8), 0.5 * w);
    h.badgeH = 24 + (ui::UIScalePercent() > 100 ? ui::TextGrowth(h.labelSize) : 0);
    const double bx = w - m.cut - h.badgeW - 8;
    double tw = bx - 22 - 8;
    // If the badge leaves the title less than 48 % of the inner width, the title is fitted to 72 %
    // of it instead. At w = 200 the inner width is 158, so less than about 76 becomes about 114.
    if (tw < 0.48 * (w - 42)) tw = 0.72 * (w - 42);
    h.titleSize = ui::FitUIFontSize(title, tw, s, 8);
    h.grow = ui::TextGrowth(h.titleSize);
    return h;
}

// An empty title or body is filled from the relic, so callers pass text only to replace it. The
// tier colour is returned whether or not anything is drawn.
RGBA drawRogueRelicChipCard(drovik::Image* dst, const rogue::Relic* relic, std::string_view title,
                            std::string_view body, bool hl, double x, double y, double w, double h, double s,
                            double a) {
    const RGBA K = rogueRelicTierColor(relic);
    if (!(a > 0) || !dst) return K;
    a = std::min(a, 1.0);
    if (relic && title.empty()) title = relic->Name;
    if (relic && body.empty()) body = relic->Description;
    // The card's alpha a is already multiplied in here, which is why these two go through alphaOf
    // with a factor of 1, just for the clamp.
    const double baseA = (hl ? 225 : 185) * a, tintA = (hl ? 100 : 72) * a;
    const RelicChipMetrics m = relicChipMetrics(w);
    drawRogueRelicSDShape(dst, withAlpha(panel, alphaOf(1, baseA)), x, y, w, h, m.cut);
    drawRogueRelicSDShape(dst, dim(K, 13, alphaOf(1, tintA)), x, y, w, h, m.cut);
    drawRogueRelicSDOutline(dst, K, x, y, w, h, m.cut, 1.5);
    for (int i = 0; i < m.contacts; ++i) {
        double cx = x + 13 + (4 + m.contactW) * i;
        RGBA c = i % 2 == 0 ? dim(amber, 2, alphaOf(180, a)) : dim(K, 2, alphaOf(165, a));
        shapes::DrawRect(dst, c, cx, y + 8, m.contactW, 10);
        shapes::DrawRectOutline(dst, withAlpha(white, alphaOf(75, a)), cx, y + 8, m.contactW, 10, 0.75);
    }
    shapes::DrawRect(dst, withAlpha(K, alphaOf(95, a)), x, y, m.stripW, h);
    for (int i = 0; i < 6; ++i) {
        double ty = y + 34 + 18 * i;
        // Marks stop 12 short of the foot. On a chip 100 high they start at 34, 52 and 70; the
        // next would end at 95, past 88.
        if (ty + 7 > y + h - 12) break;
        shapes::DrawRect(dst, withAlpha(white, alphaOf(90, a)), x + m.stripW / 4, ty, m.stripW / 2, 7);
    }
    const chipHeader hd = relicChipHeader(relic, title, w, s, m);
    const double ls = hd.labelSize, badgeW = hd.badgeW, badgeH = hd.badgeH, ts = hd.titleSize, grow = hd.grow;
    std::string_view label = rogueRelicTierBadgeLabel(relic);
    const double bx = x + w - m.cut - badgeW - 8;
    const double ry = std::max(y + 44 + grow, y + 28 + ui::TextHeight(ts) + 2);
    // The struts run 18 down from the rule but end no lower than 4 above the text box, whose top
    // is at 66 + grow.
    const double strutEnd = std::min(ry + 18, y + 62 + grow);
    // The band under the text box holds a caller's line of size s - 3 (a key
    // hint, a price); it deepens as that line grows, its rule rising with
    // the box's lower edge.
    const double band = rogueRelicChipBandGrowth(s), rb = y + h - 30 - band;
    shapes::DrawLine(dst, withAlpha(K, alphaOf(85, a)), x + 22, ry, x + w - 26, ry, 1);
    shapes::DrawLine(dst, withAlpha(K, alphaOf(55, a)), x + 30, rb, x + w - 34, rb, 1);
    shapes::DrawLine(dst, withAlpha(K, alphaOf(70, a)), x + 0.28 * w, ry, x + 0.42 * w, strutEnd, 1);
    shapes::DrawLine(dst, withAlpha(K, alphaOf(70, a)), x + 0.62 * w, ry, x + 0.52 * w, strutEnd, 1);
    shapes::DrawRect(dst, dim(K, 6, alphaOf(190, a)), bx, y + 8, badgeW, badgeH);
    shapes::DrawRectOutline(dst, K, bx, y + 8, badgeW, badgeH, 1);
    textCentered(dst, label, bx, y + 8, badgeW, badgeH, ls, white);
    ui::DrawUITextSized(dst, title, int(x + 22), int(y + 28), ts, K);
    // Of the 98, 66 lies above the box and 32 below, which leaves its lower edge 2 above the rule
    // at rb. The minimum of 46 can push the box past that rule on a chip shorter than
    // rogueRelicChipLeastHeight gives.
    const double bh = std::max(h - 98 - grow - band, 46.0);
    shapes::DrawRect(dst, withAlpha(panel, alphaOf(145, a)), x + 20, y + 66 + grow, w - 38, bh);
    shapes::DrawRectOutline(dst, withAlpha(K, alphaOf(120, a)), x + 20, y + 66 + grow, w - 38, bh, 1);
    // Takes off 7 above and 7 below the text. The budget is never less than one line at size 7,
    // the smallest size the fit may choose.
    const double budget = std::max(bh - 14, ui::TextHeight(7));
    const double size = fitWrappedTextSize(body, w - 54, budget, s - 3, 7).first;
    ui::DrawUITextWrapped(dst, body, white, x + 28, y + 73 + grow, w - 54, size);
    return K;
}

double rogueRelicChipBandGrowth(double s) { return ui::TextGrowth(s - 3); }

// Inverts the painter's box height. With no growth and a body 40 high at size 7, it gives 98 + 54
// = 152; the painter then gets a box of 54 and a budget of exactly 40. The title and body fall
// back to the relic's just as they do there.
double rogueRelicChipLeastHeight(const rogue::Relic* relic, std::string_view title, std::string_view body, double w,
                                 double s) {
    if (relic && title.empty()) title = relic->Name;
    if (relic && body.empty()) body = relic->Description;
    const chipHeader hd = relicChipHeader(relic, title, w, s, relicChipMetrics(w));
    // The text box's 98 around it and its 14 of padding, the text at its smallest size.
    const double text = ui::MeasureUITextWrapped(body, w - 54, 7);
    return 98 + hd.grow + rogueRelicChipBandGrowth(s) + std::max(46.0, text + 14);
}

// Heat is held to 0..heatCap before the tier is looked up, so negative or excessive values take
// the colour of the nearest end.
RGBA heatColor(int64_t heat) {
    switch (rogue::HeatTier(std::clamp<int64_t>(heat, 0, rogue::heatCap))) {
        case 0:
        case 1: return cyan;
        case 2: return green;
        case 3: return amber;
        case 4: return red;
        default: return magenta;
    }
}

namespace {

// What the fit gives up of its size, the layout check reads as a squeezed label.
template <class Measure>
double fitSize(std::string_view text, double width, double maxSize, Measure measure) {
    // The size may fall to half the maximum, though not under 6: a maximum of 20 stops at 10, one
    // of 10 stops at 6. Text still too wide there is returned at the floor, so the caller may have
    // to cut it.
    const double floor = std::max(maxSize / 2, 6.0);
    double s = maxSize;
    while (s > floor && measure(text, s) > width) s -= 0.5;
    // The last half step can pass the floor. From 12.5 the floor is 6.25 and the steps go from 6.5
    // to 6, which is raised back to 6.25.
    s = std::max(s, floor);
    if (s < maxSize) ui::recordLayoutFit(text, maxSize, s);
    return s;
}

}  // namespace

double fitVaveSize(std::string_view text, double width, double maxSize) {
    return fitSize(text, width, maxSize, [](std::string_view t, double s) { return ui::MeasureVaveText(t, s); });
}

// How much of the text's measured width is due to the effective size being larger than the one
// asked for. A width of 90 at size 10 with an effective 15 gives 90 × (1 - 10 / 15) = 30.
// Returning early when nothing grew also keeps e from being zero in the division.
double vaveWidthGrowth(std::string_view text, double size) {
    const double e = ui::EffectiveTextSize(size);
    if (!(size > 0) || e <= size) return 0;
    // The face's advance is proportional to its size.
    return ui::MeasureVaveText(text, size) * (1 - size / e);
}

double fitTextSize(std::string_view text, double width, double maxSize) {
    return fitSize(text, width, maxSize, [](std::string_view t, double s) { return ui::MeasureText(t, s).first; });
}

// Returns the largest size, in half steps down from start, whose wrapped text fits the height,
// together with that text's height. From 12 with a floor of 7 it tries 12, 11.5 and so on to 7.5,
// then settles for 7 untested. The height returned at the floor can therefore exceed the one
// given.
std::pair<double, double> fitWrappedTextSize(std::string_view text, double width, double height, double start,
                                             double floor) {
    if (start < floor) start = floor;
    double s = start;
    for (; s > floor; s -= 0.5) {
        double h = ui::MeasureUITextWrapped(text, width, s);
        if (h <= height) {
            if (s < start) ui::recordLayoutWrappedFit(text, start, s);
            return {s, h};
        }
    }
    ui::recordLayoutWrappedFit(text, start, floor);
    return {floor, ui::MeasureUITextWrapped(text, width, floor)};
}

// Shared by the card's painter and inventoryRogueCardHeight, which must reserve the same art
// height. A card 200 wide gets 76.
double roguePhysicalCardArtHeight(double w) { return std::clamp(0.38 * w, 66.0, 130.0); }

std::string rogueCardTypeLabel(const rogue::RogueCard* card) {
    if (!card) return "DECK CARD";
    std::string name(rogue::GetArchetype(card->Archetype).Name);
    // The cast matters because toupper is undefined for a negative char, which bytes above 127 are
    // where char is signed.
    for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
    return name + " DECK";
}

// Tags "fire" and "aoe" become "FIRE / AOE". A missing card or one without tags gives an empty
// string, for which the painter reserves no line.
std::string rogueCardTagLine(const rogue::RogueCard* card) {
    std::string out;
    if (!card) return out;
    for (std::string_view t : card->Tags) {
        if (!out.empty()) out += " / ";
        out += t;
    }
    for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

CardColors drawPhysicalRogueDeckCard(drovik::Image* dst, const rogue::RogueCard* card, bool hovered, bool selected,
                                     double x, double y, double w, double h, double s, double alpha) {
    // The two label strings are temporaries that live until this call returns, so the views taken
    // of them stay valid while the card is drawn.
    return drawPhysicalRogueDeckCardPresented(dst, card, rogueCardTypeLabel(card), rogueCardTagLine(card), hovered,
                                              selected, x, y, w, h, s, alpha);
}

CardColors drawPhysicalRogueDeckCardPresented(drovik::Image* dst, const rogue::RogueCard* card,
                                              std::string_view typeLabel, std::string_view tagLine, bool hovered,
                                              bool selected, double x, double y, double w, double h, double s,
                                              double alpha) {
    // The frame comes first because the rest is painted over it and needs its colours and badge
    // edge. Its colours are passed on even where the checks below stop the drawing.
    const CardColors colors = drawRogueDeckCardFrame(dst, card, hovered || selected, x, y, w, h, alpha);
    if (!card || !dst || !(alpha > 0)) return colors;
    const RGBA A = colors.Archetype, E = colors.Rarity;
    // Below a width of 112 the side padding drops from 16 to 10, leaving a little more room for
    // text.
    const bool narrow = w - 32 < 80;
    const double p = narrow ? 10 : 16, iw = narrow ? w - 20 : w - 32, xp = x + p;
    // The name keeps 6 short of the rarity badge, which a small window's floor may widen: cut there at its least size.
    double nw = w - 124 < 80 ? iw : w - 124;
    if (colors.BadgeX > 0) nw = std::min(nw, colors.BadgeX - (xp + 2) - 6);
    const double ns = ui::FitUIFontSize(card->Name, nw, s, 8);
    ui::DrawUITextSized(dst, ui::TruncateUIText(card->Name, nw, ns), int(xp + 2), int(y + 10), ns, A);
    const double ay = y + 44, ah = roguePhysicalCardArtHeight(w);
    shapes::DrawRect(dst, dim(A, 11, 165), xp, ay, iw, ah);
    shapes::DrawRectOutline(dst, E, xp, ay, iw, ah, 1.25);
    shapes::DrawLine(dst, withAlpha(E, 80), xp + 10, ay + 0.34 * ah, xp + iw - 10, ay + 0.18 * ah, 1);
    shapes::DrawLine(dst, withAlpha(A, 75), xp + 10, ay + 0.68 * ah, xp + iw - 10, ay + 0.82 * ah, 1);
    rogueicons::DrawCardIcon(dst, card, A, xp, ay, iw, ah, std::min(alpha, 1.0), packed(E));
    const double ts = ui::FitUIFontSize(typeLabel, iw, s - 4, 7);
    ui::DrawUITextSized(dst, typeLabel, int(xp + 2), int(ay + ah + 9), ts, A);
    const double ty = ay + ah + 9 + ui::TextHeight(ts) + 8;
    // The box reaches to 16 above the card's foot, but keeps at least 60, so on a short card it
    // can run past the foot.
    const double th = std::max(y + h - ty - 16, 60.0);
    shapes::DrawRect(dst, withAlpha(panel, 180), xp, ty, iw, th);
    shapes::DrawRectOutline(dst, withAlpha(E, 145), xp, ty, iw, th, 1);
    const double tl = tagLine.empty() ? 0 : ui::TextHeight(s - 5);
    // The 18 covers 8 above the description, 6 between it and the tags, and 4 under them. A
    // description that fills the budget thus leaves the tags ending 4 above the box's edge.
    const double budget = std::max(th - 18 - tl, ui::TextHeight(7));
    auto [size, height] = fitWrappedTextSize(card->Description, iw - 16, budget, s - 3, 7);
    ui::DrawUITextWrapped(dst, card->Description, white, xp + 8, ty + 8, iw - 16, size);
    const double ly = ty + 8 + height + 6;
    // When even the smallest size overruns the budget, the tags are dropped instead of being drawn
    // across the box's lower edge.
    if (!tagLine.empty() && ly < ty + th - 8) {
        // A small window's floor may draw the tags wider than the box even at their least size: cut them at its edge.
        const double tw = iw - 16, tagSize = ui::FitUIFontSize(tagLine, tw, s - 5, 6);
        ui::DrawUITextSized(dst, ui::TruncateUIText(tagLine, tw, tagSize), int(xp + 8), int(ly), tagSize, A);
    }
    return colors;
}

// Gives the height at which the description can be shown at s - 3, the size the painter starts its
// fit from. A missing card takes no room.
double inventoryRogueCardHeight(const rogue::RogueCard* card, double w, double s, bool phone) {
    if (!card) return 0;
    const double art = roguePhysicalCardArtHeight(w);
    const double descW = w - 42 < 80 ? w - 24 : w - 42;
    const double descH = ui::getWrappedTextLayout(card->Description, descW, s - 3).totalHeight;
    const double tagH = card->Tags.empty() ? 0 : ui::TextHeight(s - 5);
    // The least height follows the width: 200 wide gives 268, or 296 on a phone, and 150 wide on a
    // desktop gives 201, raised to 230. Longer text can only add to it.
    const double m = std::max(phone ? 1.48 * w : 1.34 * w, 230.0);
    return std::max(m, 86 + art + descH + tagH);
}

}  // namespace hw::roguescreens

namespace hw::roguescreens {

// Gives a card's remaining offset and its eased progress from 0 to 1. Card i starts 0.1 s after
// the one before and takes 0.25 s. At 0.225 s card 1 is halfway, so e = 1 - 0.5³ = 0.875 and the
// offset is 5.
std::pair<double, double> cardAnimProgress(double timer, size_t i) {
    const double p = std::clamp(4 * (timer - 0.1 * double(i)), 0.0, 1.0);
    const double e = 1 - (1 - p) * (1 - p) * (1 - p);  // eased out: fast, then settling
    return {40 * (1 - e), e};
}

int64_t modifierPercent(double mult) {
    double p = (mult - 1) * 100;
    // Only NaN differs from itself. It has to be caught here, since clamp would pass it on to
    // llround, whose result for it is unspecified.
    if (!(p == p)) return 0;
    // Rounding, not truncation, makes 0.9 give -10 even when the product falls just short of it.
    // The clamp keeps infinities and huge multipliers within what the integer can hold.
    return int64_t(std::llround(std::clamp(p, -1e6, 1e6)));
}

}  // namespace hw::roguescreens
