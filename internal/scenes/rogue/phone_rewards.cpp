// The phone reward page: a grid of full reward cards, or at larger text
// sizes numbered tiles over one readout card; selection, the CLAIM button
// and the drawing of cards, tiles, frames and art.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "internal/core/threadscratch.hpp"
#include "internal/data/skills.hpp"
#include "internal/data/towers.hpp"
#include "internal/game/layout.hpp"
#include "internal/render/rogueicons/rogueicons.hpp"
#include "internal/render/roguescreens/map.hpp"
#include "internal/render/roguescreens/painters.hpp"
#include "internal/draw/catalogue.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/render/shapes/wireframe_shaders.hpp"
#include "internal/rogue/cards.hpp"
#include "internal/rogue/relics.hpp"
#include "internal/scenes/rogue/scene.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/vave.hpp"

namespace hw::roguescene {

namespace {

namespace rs = roguescreens;

// White is also the fallback in both colour tables below, so a rarity or tier without its own case
// is still drawn in a readable colour.
constexpr ui::RGBA phoneRewardsCyan{0, 255, 255, 255}, phoneRewardsMagenta{255, 0, 255, 255}, phoneRewardsAmber{255, 190, 60, 255},
    phoneRewardsGreen{0, 255, 100, 255}, phoneRewardsPurple{180, 100, 255, 255}, phoneRewardsRed{255, 50, 50, 255}, phoneRewardsWhite{255, 255, 255, 255};
// Indexed by the reward's Type, so the order must follow the type numbers tested elsewhere in the
// code: 2 is a relic, 3 a tower, 4 a skill, 5 a mutation. A new type needs an entry here and a
// wider clamp where the short identity is built.
constexpr const char* kindLabels[] = {"CREDITS", "LIFE", "RELIC", "TOWER", "SKILL", "MUTATION", "CARD"};

// Arguments go straight to a C variadic call, so each must match its format letter exactly.
// Callers cast counts to long long for %lld and pass c_str() for %s. The result holds at most 511
// characters; longer text is cut.
template <class... A>
std::string phoneRewardsFmt(const char* f, A... a) {
    char buf[512];
    std::snprintf(buf, sizeof buf, f, a...);
    return buf;
}

// Every margin, gap and text size on this page is a multiple of this value, so measuring and
// drawing must both go through it to agree.
double unit() { return phoneRunUnit(); }

// The clamp comes before the cast because converting a double outside 0 to 255 to uint8_t is
// undefined. Callers can therefore pass a product such as 255 * a without checking it.
ui::RGBA alphaOf(ui::RGBA c, double a) { return {c.R, c.G, c.B, uint8_t(std::clamp(a, 0.0, 255.0))}; }
ui::RGBA ink(double a) { return {10, 15, 25, uint8_t(std::clamp(a, 0.0, 255.0))}; }
// Darkens a colour by whole-number division to make a dim fill in the accent's own hue. Amber
// (255, 190, 60) with d = 12 gives (21, 15, 5). d must not be zero.
ui::RGBA divided(ui::RGBA c, int d, double a) {
    return {uint8_t(c.R / d), uint8_t(c.G / d), uint8_t(c.B / d), uint8_t(std::clamp(a, 0.0, 255.0))};
}

// Cards and relics use separate scales: amber means RARE on a card but LEGENDARY on a relic, so
// the two tables can't be merged.
ui::RGBA rarityColor(rogue::CardRarity r) {
    switch (r) {
        case rogue::CardRarity::UNCOMMON: return phoneRewardsGreen;
        case rogue::CardRarity::RARE: return phoneRewardsAmber;
        case rogue::CardRarity::LEGENDARY: return phoneRewardsPurple;
        case rogue::CardRarity::ARTIFACT: return phoneRewardsRed;
        default: return phoneRewardsWhite;
    }
}
ui::RGBA tierColor(rogue::RelicTier t) {
    switch (t) {
        case rogue::RelicTier::RARE: return phoneRewardsCyan;
        case rogue::RelicTier::LEGENDARY: return phoneRewardsAmber;
        case rogue::RelicTier::ARTIFACT: return phoneRewardsPurple;
        default: return phoneRewardsWhite;
    }
}

// A card's rarity decides the marker colour. Rewards whose ID finds no card, such as plain
// credits, fall back to the entry's own accent.
ui::RGBA markerColor(std::string_view cardID, ui::RGBA accent) {
    const rogue::RogueCard* c = rogue::FindCard(cardID);
    return c != nullptr ? rarityColor(c->Rarity) : accent;
}

bool isSeparator(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// Copies the fields that a cached presentation was built from. sameSource must compare this same
// set: a field left out there would let old text survive a change in the reward.
phoneRewardSource sourceOf(const RewardChoice& c) {
    return {c.Type, c.Amount, c.RelicID, c.CardID, c.TowerID, c.SkillID, c.Label, c.Desc};
}
bool sameSource(const phoneRewardSource& s, const RewardChoice& c) {
    return s.type == c.Type && s.amount == c.Amount && s.relic == c.RelicID && s.card == c.CardID &&
           s.tower == c.TowerID && s.skill == c.SkillID && s.label == c.Label && s.desc == c.Desc;
}

// True when the entry has something for drawPhoneRewardArt to draw. The layouts use it to reserve
// the art box, so a new kind of art has to be added in both places.
bool hasArt(const phoneRunEntry& e) { return !e.card.empty() || !e.relic.empty() || !e.tower.empty() || e.mutation; }

}  // namespace

// ---- Text fitting ----

std::string_view phoneRewardWrap(std::string_view text, double w, double size, std::string& scratch) {
    // With no usable width there is nothing to break against, so the text is returned as it came.
    if (w <= 0) return text;
    // First pass: look for a single word wider than the line. Ordinary text has none and is
    // returned without a copy; line breaks between words are left to the text layout.
    bool wide = false;
    for (size_t i = 0; i < text.size() && !wide;) {
        while (i < text.size() && isSeparator(text[i])) ++i;
        size_t j = i;
        while (j < text.size() && !isSeparator(text[j])) ++j;
        if (j > i && ui::MeasureText(text.substr(i, j - i), size).first > w) wide = true;
        i = j;
    }
    if (!wide) return text;
    // The result may now be a view into scratch, so the caller must keep scratch alive and
    // unchanged for as long as it uses the returned text.
    scratch.clear();
    scratch.reserve(text.size() + 16);
    for (size_t i = 0; i < text.size();) {
        // Separators are copied unchanged, so line breaks and spacing already in the text survive.
        if (isSeparator(text[i])) {
            scratch += text[i++];
            continue;
        }
        size_t j = i;
        while (j < text.size() && !isSeparator(text[j])) ++j;
        // Walked by character; a multi-byte character stays whole.
        size_t start = i;
        double sum = 0;
        for (size_t k = i; k < j;) {
            // Bytes of the form 10xxxxxx continue a UTF-8 character, so next moves past them.
            // Cutting between them would leave broken text on both lines.
            size_t next = k + 1;
            while (next < j && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
            const double cw = ui::MeasureText(text.substr(k, next - k), size).first;
            // Breaks a word before the character that would overflow. With w = 50 and characters
            // 20 wide, "abcde" becomes "ab", "cd" and "e". The k > start test keeps a first
            // character wider than the line from producing an empty line before it.
            if (sum + cw > w && k > start) {
                scratch.append(text.substr(start, k - start));
                scratch += '\n';
                start = k;
                sum = cw;
            } else {
                sum += cw;
            }
            k = next;
        }
        scratch.append(text.substr(start, j - start));
        i = j;
    }
    return scratch;
}

// Returns the wrapped height. It applies the same word breaking and the same minimum width of 1 as
// phoneRewardDraw, so boxes sized here fit what is drawn later; change the two together.
double phoneRewardMeasure(std::string_view text, double w, double size) {
    // Empty text takes no height at all, not one blank line.
    if (text.empty()) return 0;
    struct measureTag;
    std::string& scratch = ThreadScratch<measureTag>();
    return ui::getWrappedTextLayout(phoneRewardWrap(text, w, size, scratch), std::max(w, 1.0), size).totalHeight;
}

double phoneRewardDraw(drovik::Image* dst, std::string_view text, ui::RGBA c, double x, double y, double w,
                       double size) {
    if (text.empty()) return 0;
    // A tag type of its own asks for a different scratch from the one used for measuring, so the
    // two functions don't name the same buffer.
    struct drawTag;
    std::string& scratch = ThreadScratch<drawTag>();
    return ui::DrawUITextWrapped(dst, phoneRewardWrap(text, w, size, scratch), c, x, y, std::max(w, 1.0), size);
}

// The scroll hint depends on the number of rewards alone, from five upwards; it does not look at
// whether the list really overflows.
std::string phoneRewardCountStatus(int64_t n, bool fallback) {
    std::string s = fallback ? phoneRewardsFmt("All upgrades acquired / Choose one of %lld rewards", (long long)n)
                             : phoneRewardsFmt("Choose one of %lld rewards", (long long)n);
    if (n >= 5) s += " / Scroll for all offers";
    return s;
}

// ---- Entries and their cache ----

phoneRunEntry Scene::buildPhoneRewardCardEntry(size_t i) {
    const RewardChoice& c = rewardChoices[i];
    // Starts from the shared entry and changes only what the card shows differently. The rarity
    // subtitle is set first so that the switch can replace it: types 0, 1, 3 and 5 do, while
    // relics and skills keep it when their card is found.
    phoneRunEntry e = phoneRewardEntry(c);
    const rogue::RogueCard* card = rogue::FindCard(c.CardID);
    if (card != nullptr) e.subtitle = std::string(rogue::CardRarityWord(card->Rarity)) + " CARD";
    switch (c.Type) {
        case 0: e.subtitle = "CREDITS", e.color = phoneRewardsAmber; break;
        case 1: e.subtitle = "REPAIR", e.color = phoneRewardsGreen; break;
        case 3: e.subtitle = "NEW TOWER"; break;
        case 4: {
            // A skill borrows its tower's picture. Setting the tower here is also what makes
            // hasArt reserve room for it.
            e.tower = c.TowerID;
            const data::SkillDef* s = data::GetSkillDef(c.SkillID);
            // Choosing an alternate mode commits the tower for the run, so the card says so before
            // the player claims it. Underscores in the mode ID are turned into spaces for display.
            if (s != nullptr && s->IsAlternateMode) {
                std::string mode = s->ModeID;
                std::replace(mode.begin(), mode.end(), '_', ' ');
                e.body += "\nFiring mode: locks this tower to " + mode + " for this run.";
            }
            break;
        }
        case 5: e.subtitle = "TOWER MUTATION", e.color = phoneRewardsMagenta; break;
        default: break;
    }
    // Runs after the switch, so for a skill the synergy line comes below any firing mode line.
    // Only towers and skills get it, and a section with an empty body adds nothing.
    if (c.Type == 3 || c.Type == 4)
        for (const phoneRunSection& s : e.sections)
            if (s.title == "BUILD SYNERGY" && !s.body.empty()) e.body += "\nSynergy: " + s.body;
    return e;
}

// Returns the cached texts for reward i, rebuilding them when the generation, the run or any
// source field has changed. There is no range check, so i must be below phoneRewardCount(). The
// reference points into the cache slot, and a later rebuild of that slot overwrites it in place.
const phoneRewardPresentation& Scene::phoneRewardPresentationFor(size_t i) {
    phoneRewardPresentation& p = phone.rewards[i];
    const RewardChoice& c = rewardChoices[i];
    if (p.valid && p.generation == phone.rewardGeneration && p.run == runSerial && sameSource(p.choice, c)) return p;
    // The key is stored together with the new texts; if any part of it were left out, the next
    // call would miss the cache or keep stale text.
    p.valid = true, p.generation = phone.rewardGeneration, p.run = runSerial, p.choice = sourceOf(c);
    p.entry = buildPhoneRewardCardEntry(i);
    // Numbering starts at 1 for the player. The reward at index 1 of type 2 has the short form "2.
    // RELIC", used when the full title doesn't fit its tile.
    p.identity = phoneRewardsFmt("%lld. %s", (long long)(i + 1), p.entry.title.c_str());
    p.shortIdentity = phoneRewardsFmt("%lld. %s", (long long)(i + 1), kindLabels[std::clamp<int64_t>(c.Type, 0, 6)]);
    return p;
}

// The cap keeps indices within maxRewardChoices; loops over rewards use this count, not the size
// of the vector.
size_t Scene::phoneRewardCount() const { return std::min(rewardChoices.size(), maxRewardChoices); }

// ---- Layouts ----

phoneRewardLayout phoneRewardCardLayout(double x, double y, double w, const phoneRunEntry& e) {
    // Places title, subtitle, art and body from the top down, each starting where the measured
    // height of the one above ends. The height is relative to y, so a layout made at 0, 0 gives
    // the height needed at any position.
    const double s = unit(), pad = 12 * s, gap = 6 * s;
    phoneRewardLayout l;
    const double ix = x + pad, iy = y + pad, iw = w - 2 * pad;
    // From 480 units of width the art sits left of the title; below that it takes a full-width
    // strip between subtitle and body. At exactly 480 the inner width is 456 and the art is 0.24
    // of it, about 109 units; the 156 cap starts at an inner width of 650.
    const bool art = hasArt(e), side = art && w >= 480 * s;
    double tx = ix, tw = iw;
    if (side) {
        l.art = {ix, iy, std::min(156 * s, 0.24 * iw), 56 * s};
        tx = ix + l.art.w + pad, tw = iw - (l.art.w + pad);
    }
    l.title = {tx, iy, tw, phoneRewardMeasure(e.title, tw, 19 * s)};
    double cy = iy + l.title.h + gap;
    if (!e.subtitle.empty()) {
        l.subtitle = {tx, cy, tw, phoneRewardMeasure(e.subtitle, tw, 14 * s)};
        cy += l.subtitle.h + gap;
    }
    if (side) {
        // The body spans the full width, so it has to start below both the title column and the
        // art, whichever ends lower.
        cy = std::max(cy, l.art.y + l.art.h + gap);
    } else if (art) {
        l.art = {ix, cy, iw, w < 220 * s ? 40 * s : 56 * s};
        cy += l.art.h + gap;
    }
    // Measured one pad narrower and made one pad taller than the text, because drawPhoneRewardCard
    // insets the body by 6 units on each side. Changing one inset without the other would clip or
    // overrun the text.
    l.body = {ix, cy, iw, phoneRewardMeasure(e.body, iw - pad, 17 * s) + pad};
    l.height = l.body.y + l.body.h + pad - y;
    return l;
}

namespace {

// The readout's placement from its texts, so drawing needs no entry copy.
phoneRewardLayout readoutLayout(double x, double y, double w, std::string_view title, std::string_view body,
                                std::string_view subtitle, bool art) {
    const double s = unit();
    phoneRewardLayout l;
    x += 12 * s, w -= 24 * s;
    double top = y + 12 * s;
    if (art) {
        l.art = {x, top, 64 * s, 56 * s};
        // 72 is the 64 units of art plus an 8 unit gap; all the text then shares the narrower
        // column to its right.
        x += 72 * s, w -= 72 * s;
    }
    // An empty title takes neither height nor gap, so the body moves up to the top edge.
    if (!title.empty()) {
        l.title = {x, top, w, phoneRewardMeasure(title, w, 19 * s)};
        top += l.title.h + 6 * s;
    }
    l.body = {x, top, w, phoneRewardMeasure(body, w, 17 * s)};
    top += l.body.h + 6 * s;
    l.subtitle = {x, top, w, phoneRewardMeasure(subtitle, w, 14 * s)};
    // With art, the height runs to whichever ends lower. A body of 20 and a subtitle of 18 with no
    // title end 44 units down, above the 56 of the art, so the card is 12 + 56 + 12 = 80 units
    // high.
    l.height = std::max(l.art.y + l.art.h, l.subtitle.y + l.subtitle.h) - y + 12 * s;
    return l;
}

}  // namespace

// Used while measuring, whereas drawPhoneRewardReadout calls readoutLayout itself. Both must pass
// the same texts, or the scroll range won't match the drawn height. The fourth argument is
// ignored.
phoneRewardLayout phoneRewardReadoutLayout(double x, double y, double w, double, const phoneRunEntry& e) {
    return readoutLayout(x, y, w, e.title, e.body, e.subtitle, hasArt(e));
}

// Tries one to three columns with rows tall enough for full names and keeps the lowest grid. If
// that would squeeze the readout, it falls back to tiles of fixed height minH.
std::vector<phoneRunRect> Scene::phoneRewardOverviewRects(double x, double y, double w, double avail, double minH) {
    const double s = unit(), gap = 6 * s;
    const size_t n = phoneRewardCount();
    std::vector<phoneRunRect> best, cur;
    if (n == 0) return best;
    double bestTotal = 0;
    bool found = false;
    for (size_t c = 1; c <= std::min<size_t>(n, 3); ++c) {
        const double tw = (w - double(c - 1) * gap) / double(c);
        // Columns under 120 units are skipped. At a width of 360, three columns would be (360 -
        // 12) / 3 = 116 and are rejected, while two give 177.
        if (tw < 120 * s) continue;
        cur.clear();
        double ry = y;
        for (size_t start = 0; start < n; start += c) {
            // All tiles in a row share the height of the tallest name in it, and never go below
            // minH, which the caller sets to the touch size.
            double rh = minH;
            for (size_t k = start; k < std::min(n, start + c); ++k)
                rh = std::max(rh, phoneRewardMeasure(phoneRewardPresentationFor(k).identity, tw - 16 * s, 15 * s) +
                                      8 * s);
            for (size_t k = start; k < std::min(n, start + c); ++k)
                cur.push_back({x + double(k - start) * (tw + gap), ry, tw, rh});
            ry += rh + gap;
        }
        const double total = cur.back().y + cur.back().h - y;
        // Strictly smaller, so on a tie the layout with fewer and wider columns stays.
        if (!found || total < bestTotal) best = cur, bestTotal = total, found = true;
    }
    // The readout needs room for two body lines plus padding, and at least 64 units. A 24 unit
    // line gives 60, so 64 applies; a 30 unit line gives 72.
    const double need = std::max(64 * s, 2 * phoneRewardMeasure("Ag", w, 17 * s) + 12 * s);
    if (!found || bestTotal > avail - need) {
        best.clear();
        // Here heights no longer follow the names, and phoneRewardOverviewLabel shortens those
        // that don't fit. Five rewards make three columns, with the one at index 4 in the second
        // column of the second row.
        const size_t c = n <= 4 ? std::min<size_t>(n, 2) : 3;
        const double tw = (w - double(c - 1) * gap) / double(c);
        for (size_t j = 0; j < n; ++j)
            best.push_back({x + double(j % c) * (tw + gap), y + double(j / c) * (minH + gap), tw, minH});
    }
    return best;
}

std::string_view Scene::phoneRewardOverviewLabel(size_t i, const phoneRunRect& r) {
    const double s = unit();
    const phoneRewardPresentation& p = phoneRewardPresentationFor(i);
    // The insets of 16 and 8 units repeat those used to size the tile. The 0.01 absorbs rounding:
    // a row height was built by adding 8 units to this same measurement, and subtracting them
    // again may land just under it.
    if (phoneRewardMeasure(p.identity, r.w - 16 * s, 15 * s) <= r.h - 8 * s + 0.01) return p.identity;
    return p.shortIdentity;
}

phoneRunEntry Scene::phoneRewardReadoutEntry(size_t i, const phoneRunGeometry& g) {
    phoneRunEntry e = phoneRewardPresentationFor(i).entry;
    // When the tile already shows the full name, the readout drops its title to save height. This
    // reads g.rewardOverview, so the tiles must be placed before it is called.
    if (i < g.rewardOverview.size() && phoneRewardOverviewLabel(i, g.rewardOverview[i]) ==
                                           std::string_view(phoneRewardPresentationFor(i).identity))
        e.title.clear();
    return e;
}

void Scene::measurePhoneRewards(phoneRunGeometry& g) {
    // Starts from an empty geometry, so rows and buttons don't pile up across calls. Header and
    // footer are placed first, because the body gets only the height left between them.
    g = {};
    const double s = unit(), gap = 8 * s;
    const size_t n = phoneRewardCount();
    const game::UILayoutMetrics m = game::CurrentLayoutMetrics();
    const double bh = std::max(double(game::Layout().MinTouchSize), 44 * s);
    g.panel = {m.PanelX, m.PanelY, m.PanelWidth, m.PanelHeight};
    const double x0 = g.panel.x + gap, y0 = g.panel.y + gap;
    const double w0 = std::max(0.0, g.panel.w - 2 * gap), h0 = std::max(0.0, g.panel.h - 2 * gap);
    const double right = x0 + w0, bottom = y0 + h0;
    const double backW = std::max(76 * s, ui::MeasureText("BACK", 15 * s).first + 16 * s);
    const double buildW = std::max(76 * s, ui::MeasureText("BUILD", 15 * s).first + 16 * s);
    g.back = {x0, y0, backW, bh};
    g.build = {right - buildW, y0, buildW, bh};
    double tw = w0 - backW - 16 * s;
    if (phoneShowsBuild()) tw -= buildW + 8 * s;
    // Larger text gets numbered tiles plus one readout. A single reward keeps its full card at any
    // text size, since there is nothing to choose between.
    const bool overview = ui::UIScalePercent() > 100 && n > 1;
    g.titleLines = phoneRunHeadingLines(overview ? phoneRewardsFmt("REWARDS / %lld", (long long)n) : "CHOOSE YOUR REWARD", tw);
    // Falls back to shorter headings until one fits on a single line. The last one is kept even if
    // it still wraps, and titleAreaH then grows with the number of lines.
    if (g.titleLines.size() > 1) {
        g.titleLines = phoneRunHeadingLines("CHOOSE REWARD", tw);
        if (g.titleLines.size() > 1) g.titleLines = phoneRunHeadingLines("REWARDS", tw);
    }
    const double hs = 20 * s * ui::UIScalePercent() / 100.0;
    g.titleAreaH = std::max(bh, double(g.titleLines.size()) * (1.35 * hs + 4 * s) + 4 * s);
    double headerH = g.titleAreaH;
    // Only the card grid shows the status line. In tile mode the heading carries the count and the
    // height goes to the tiles.
    if (!overview) {
        g.statusText = phoneRewardCountStatus(int64_t(n), upgradeFallbackReward);
        headerH += 4 * s + phoneRewardMeasure(g.statusText, w0, 14 * s);
    }
    g.header = {x0, y0, w0, headerH};
    const double barkW = phoneHasBark() ? 84 * s : 0;
    const double fw = barkW > 0 ? w0 - (barkW + 8 * s) : w0;
    const double cw = std::min(fw, 420 * s);
    // The footer height is set from the generic label; the longer label with the reward's name is
    // tried further down and has to fit within this height.
    const double fh = std::max(bh, phoneRewardMeasure("CLAIM REWARD", cw - 16 * s, 15 * s) + 12 * s);
    g.footer = {x0, bottom - fh, w0, fh};
    if (barkW > 0) g.bark = {right - barkW, g.footer.y, barkW, fh};
    double ct = g.header.y + g.header.h + gap;
    if (overview) {
        g.rewardOverview = phoneRewardOverviewRects(x0, ct, w0, g.footer.y - ct - gap, bh);
        // Moves the content top below the lowest tile, so the readout's list area never overlaps
        // the grid.
        for (const phoneRunRect& r : g.rewardOverview) ct = std::max(ct, r.y + r.h + gap);
    }
    g.body = g.list = {x0, ct, w0, std::max(0.0, g.footer.y - ct - gap)};
    phoneRunCursor& c = phoneCursor();
    // Only this local copy is clamped; the cursor's own selection is left as it is. With no
    // rewards sel is 0, which the sel < n test below then rejects.
    const size_t sel = n == 0 ? 0 : size_t(std::clamp<int64_t>(c.selected, 0, int64_t(n) - 1));
    if (overview) {
        g.rows = g.rewardOverview;
        if (n > 0) {
            const phoneRewardLayout l =
                phoneRewardReadoutLayout(g.list.x, g.list.y, g.list.w, g.list.h, phoneRewardReadoutEntry(sel, g));
            g.listMax = std::max(0.0, l.height - g.list.h);
        }
    } else if (n > 0) {
        // Up to four rewards try for a single row, more than that for three columns, dropping one
        // at a time until cards are at least 136 units wide. At a width of 500 four cards would
        // get 119 each, so three are used at about 161.
        size_t cols = n > 4 ? 3 : std::max<size_t>(1, n);
        while (cols > 1 && (w0 - double(cols - 1) * gap) / double(cols) < 136 * s) --cols;
        const double cardW = (w0 - double(cols - 1) * gap) / double(cols);
        double y = g.body.y;
        for (size_t start = 0; start < n; start += cols) {
            double rh = 0;
            for (size_t k = start; k < std::min(n, start + cols); ++k)
                rh = std::max(rh, phoneRewardCardLayout(0, 0, cardW, phoneRewardPresentationFor(k).entry).height);
            // A single row stretches to fill the body; several rows keep their natural height and
            // scroll.
            if (n <= cols) rh = std::max(rh, g.body.h);
            for (size_t k = start; k < std::min(n, start + cols); ++k)
                g.rows.push_back({g.body.x + double(k - start) * (cardW + gap), y, cardW, rh});
            y += rh + gap;
        }
        g.listMax = std::max(0.0, g.rows.back().y + g.rows.back().h - g.body.y - g.body.h);
    }
    // The range may have shrunk since the last measurement, after a change of selection or text
    // size, so the stored scroll is pulled back in only once listMax is known.
    c.listScroll = std::clamp(c.listScroll, 0.0, g.listMax);
    std::string label = "CLAIM REWARD";
    if (sel < n) {
        std::string full = "CLAIM " + phoneRewardPresentationFor(sel).entry.title;
        // The reward's name goes on the button only if it wraps within the height already fixed;
        // otherwise the generic label stays.
        if (phoneRewardMeasure(full, cw - 16 * s, 15 * s) <= fh - 12 * s) label = std::move(full);
    }
    phoneRunButton b;
    b.label = std::move(label), b.action = phoneRunActionPrimary, b.enabled = n > 0;
    // Centred in the width left of the bark button. With w0 = 800 and a bark, fw is 800 - 92 = 708
    // and cw is 420, so the button starts 144 units in.
    b.rect = {x0 + (fw - cw) / 2, g.footer.y, cw, fh};
    g.buttons.push_back(std::move(b));
}

// ---- Drawing ----

void Scene::phoneRewardFrame(drovik::Image* dst, ui::RGBA accent, ui::RGBA marker, double x, double y, double w,
                             double h, double a, int64_t kind, std::string_view cardID, bool selected) {
    const double s = unit(), stroke = selected ? 2.5 * s : 1.5 * s;
    // Type 2, a relic, gets its own outline in place of the plain rectangle. The bars and ticks
    // after this branch are drawn over either shape.
    if (kind == 2) {
        rs::drawRogueRelicSDShape(dst, ink(225 * a), x, y, w, h, 16 * s);
        rs::drawRogueRelicSDShape(dst, divided(accent, 13, 100 * a), x, y, w, h, 16 * s);
        rs::drawRogueRelicSDOutline(dst, alphaOf(accent, 255 * a), x, y, w, h, 16 * s, stroke);
    } else {
        shapes::DrawRect(dst, ink(225 * a), x, y, w, h);
        shapes::DrawRect(dst, divided(accent, 12, 95 * a), x, y, w, h);
        shapes::DrawRectOutline(dst, alphaOf(accent, 255 * a), x, y, w, h, stroke);
    }
    shapes::DrawRect(dst, alphaOf(accent, 190 * a), x, y, 5 * s, h);
    shapes::DrawRect(dst, alphaOf(marker, 220 * a), x, y, w, 2 * s);
    for (int k = 0; k < 5; ++k)
        shapes::DrawRect(dst, alphaOf(phoneRewardsWhite, 125 * a), x + s, y + h / 2 - 24 * s + k * 10 * s, 3 * s, 5 * s);
    if (const rogue::RogueCard* card = rogue::FindCard(cardID)) {
        // One tick per rarity step counted from the right edge, so the lowest value still shows
        // one and rarity can be read without relying on colour.
        const int count = int(card->Rarity) + 1;
        for (int k = 1; k <= count; ++k)
            shapes::DrawRect(dst, alphaOf(marker, 210 * a), x + w - k * 9 * s - 4 * s, y + h - 6 * s, 6 * s, 3 * s);
    }
    if (selected) shapes::DrawRectOutline(dst, alphaOf(phoneRewardsAmber, 190 * a), x + 3 * s, y + 3 * s, w - 6 * s, h - 6 * s, s);
}

void Scene::drawPhoneRewardArt(drovik::Image* dst, ui::RGBA accent, double x, double y, double w, double h, double a,
                               const phoneRunEntry& e, ui::RGBA marker) {
    const double s = unit();
    drovik::Image* clip = phoneArtClip.Clip(dst, x, y, w, h, 1);
    // Without a clip image nothing is drawn, so the art can't spill over the text around it.
    if (clip == nullptr) return;
    shapes::DrawRect(clip, divided(accent, 11, 165 * a), x, y, w, h);
    shapes::DrawRectOutline(clip, alphaOf(marker, 160 * a), x, y, w, h, s);
    if (const rogue::RogueCard* card = rogue::FindCard(e.card)) {
        shapes::DrawLine(clip, alphaOf(marker, 80 * a), x + 10 * s, y + 0.34 * h, x + w - 10 * s, y + 0.18 * h, s);
        shapes::DrawLine(clip, alphaOf(accent, 75 * a), x + 10 * s, y + 0.68 * h, x + w - 10 * s, y + 0.82 * h, s);
        // Packs the colour with red in the lowest byte. Amber (255, 190, 60, 255) becomes
        // 0xFF3CBEFF.
        const uint32_t packed = uint32_t(marker.R) | uint32_t(marker.G) << 8 | uint32_t(marker.B) << 16 |
                                uint32_t(marker.A) << 24;
        rogueicons::DrawCardIcon(clip, card, accent, x, y, w, h, a, packed);
    }
    // The blocks in this function are tests of their own, not alternatives: an entry that carries
    // several IDs has each one drawn over the last.
    if (const rogue::Relic* rel = rogue::FindRelic(e.relic)) {
        const double pw = std::min(w - 12 * s, 110 * s), px = x + (w - pw) / 2, py = y + 5 * s;
        rs::drawRogueRelicSDShape(clip, ink(225 * a), px, py, pw, h - 10 * s, 12 * s);
        rs::drawRogueRelicSDOutline(clip, alphaOf(tierColor(rel->Tier), 255 * a), px, py, pw, h - 10 * s, 12 * s,
                                    1.5 * s);
        for (int k = 0; k < 5; ++k)
            shapes::DrawRect(clip, alphaOf(phoneRewardsAmber, 190 * a), px + 8 * s + k * 14 * s, py + 5 * s, 10 * s, 6 * s);
        const double my = py + (h - 10 * s) / 2;
        shapes::DrawLine(clip, alphaOf(accent, 100 * a), px + 14 * s, my, px + pw - 18 * s, my, s);
    }
    if (const data::TowerDef* t = data::GetTower(e.tower)) {
        const ui::RGBA tc = alphaOf(rs::toRGBA(t->Color), 255 * a);
        // With reduced motion the time is held at 0, so both the 3D model and the flat shape stand
        // still.
        const double t0 = ui::ReducedMotion() ? 0 : time;
        shapes::WireframeShaderManager* wf = shapes::Wireframes();
        // The flat shape is used when there is no wireframe manager or when it reports that it
        // could not draw this tower.
        if (wf == nullptr || !wf->DrawHero3DSized(clip, e.tower, x + w / 2, y + h / 2, t0, tc, int(52 * s)))
            shapes::DrawShape(clip, shapetype::ShapeType(t->Shape), tc, true, x + w / 2, y + h / 2, 22 * s,
                              0.2 * t0, 2 * s);
    }
    if (e.mutation) {
        const double up = y + 0.25 * h, low = y + 0.75 * h;
        for (int k = 0; k < 5; ++k) {
            // Five crossed pairs of lines across the box. At a width of 156 units they start 26.4
            // apart and are 19.5 long, which leaves a gap between pairs; swapping a1 and a2 on odd
            // k alternates which colour rises.
            const double ex = x + 12 * s + k * (w - 24 * s) / 5, span = w / 8;
            const double a1 = k % 2 == 0 ? up : low, a2 = k % 2 == 0 ? low : up;
            shapes::DrawLine(clip, alphaOf(phoneRewardsCyan, 135 * a), ex, a1, ex + span, a2, 1.5 * s);
            shapes::DrawLine(clip, alphaOf(phoneRewardsMagenta, 150 * a), ex, a2, ex + span, a1, 1.5 * s);
            shapes::DrawFilledPolygon(clip, alphaOf(phoneRewardsGreen, 110 * a), ex, a1, 4 * s, 6, 0);
        }
    }
}

void Scene::drawPhoneRewardCard(drovik::Image* dst, size_t i, bool selected, double x, double y, double w, double h,
                                double a) {
    const double s = unit();
    const phoneRewardPresentation& p = phoneRewardPresentationFor(i);
    const phoneRunEntry& e = p.entry;
    // Laid out again at the scrolled and animated position. The h passed in comes from the row,
    // which is as tall as its tallest card, so the frame may extend below the body box.
    const phoneRewardLayout l = phoneRewardCardLayout(x, y, w, e);
    const ui::RGBA marker = markerColor(p.choice.card, e.color);
    phoneRewardFrame(dst, e.color, marker, x, y, w, h, a, p.choice.type, p.choice.card, selected);
    phoneRewardDraw(dst, e.title, alphaOf(e.color, e.color.A * a), l.title.x, l.title.y, l.title.w, 19 * s);
    if (l.subtitle.h > 0)
        phoneRewardDraw(dst, e.subtitle, alphaOf(marker, marker.A * a), l.subtitle.x, l.subtitle.y, l.subtitle.w,
                        14 * s);
    if (l.art.h > 0) drawPhoneRewardArt(dst, e.color, l.art.x, l.art.y, l.art.w, l.art.h, a, e, marker);
    shapes::DrawRect(dst, ink(190 * a), l.body.x, l.body.y, l.body.w, l.body.h);
    shapes::DrawRectOutline(dst, alphaOf(marker, 145 * a), l.body.x, l.body.y, l.body.w, l.body.h, s);
    phoneRewardDraw(dst, e.body, alphaOf(phoneRewardsWhite, 255 * a), l.body.x + 6 * s, l.body.y + 6 * s, l.body.w - 12 * s,
                    17 * s);
}

void Scene::drawPhoneRewardReadout(drovik::Image* dst, size_t i, double scroll, const phoneRunGeometry& g) {
    const double s = unit();
    const phoneRewardPresentation& p = phoneRewardPresentationFor(i);
    // The readout's title is cleared when its tile shows the whole name; the rest is the cached entry.
    const bool titled = !(i < g.rewardOverview.size() &&
                          phoneRewardOverviewLabel(i, g.rewardOverview[i]) == std::string_view(p.identity));
    const phoneRunEntry& e = p.entry;
    const std::string_view title = titled ? std::string_view(e.title) : std::string_view();
    const phoneRewardLayout l = readoutLayout(g.list.x, g.list.y - scroll, g.list.w, title, e.body, e.subtitle, hasArt(e));
    const ui::RGBA marker = markerColor(p.choice.card, e.color);
    // The frame fills at least the visible area, so a short text leaves no bare strip below it. It
    // moves with the scroll, as do the text and art.
    phoneRewardFrame(dst, e.color, marker, g.list.x, g.list.y - scroll, g.list.w, std::max(g.list.h, l.height), 1,
                     p.choice.type, p.choice.card, true);
    if (l.art.w > 0) drawPhoneRewardArt(dst, e.color, l.art.x, l.art.y, l.art.w, l.art.h, 1, e, marker);
    if (!title.empty()) phoneRewardDraw(dst, title, e.color, l.title.x, l.title.y, l.title.w, 19 * s);
    phoneRewardDraw(dst, e.subtitle, marker, l.subtitle.x, l.subtitle.y, l.subtitle.w, 14 * s);
    phoneRewardDraw(dst, e.body, phoneRewardsWhite, l.body.x, l.body.y, l.body.w, 17 * s);
}

void Scene::drawPhoneRewards(drovik::Image* dst, const phoneRunGeometry& g) {
    const double s = unit();
    const phoneRunCursor& c = phoneCursor();
    const size_t n = phoneRewardCount();
    phoneRunButtonDraw(dst, "BACK", true, phoneRewardsCyan, g.back, time);
    if (phoneShowsBuild()) phoneRunButtonDraw(dst, "BUILD", true, phoneRewardsMagenta, g.build, time);
    const double hs = 20 * s * ui::UIScalePercent() / 100.0, pitch = 1.35 * hs + 4 * s;
    // The pitch repeats the formula behind titleAreaH in measurePhoneRewards, so the lines stay
    // centred in the space reserved for them.
    const double top = g.header.y + (g.titleAreaH - double(g.titleLines.size()) * pitch) / 2;
    for (size_t i = 0; i < g.titleLines.size(); ++i)
        ui::DrawVaveText(dst, g.titleLines[i], phoneRewardsAmber, g.back.x + g.back.w + 8 * s, top + double(i) * pitch, 20 * s,
                         1.5 * s);
    if (g.rewardOverview.empty() && !g.statusText.empty())
        phoneRewardDraw(dst, g.statusText, phoneRewardsWhite, g.header.x, g.header.y + g.titleAreaH, g.header.w, 14 * s);
    drovik::Image* clip = clipView.Clip(dst, g.body.x, g.body.y, g.body.w, g.body.h, 1);
    if (!g.rewardOverview.empty()) {
        // Tiles are drawn straight to dst because they lie above the clipped body; only the
        // readout goes through the clip. The i < n test guards against a geometry measured with
        // more rewards than there are now.
        for (size_t i = 0; i < g.rewardOverview.size() && i < n; ++i) {
            const phoneRunRect& r = g.rewardOverview[i];
            const phoneRewardPresentation& p = phoneRewardPresentationFor(i);
            phoneRewardFrame(dst, p.entry.color, markerColor(p.choice.card, p.entry.color), r.x, r.y, r.w, r.h, 1,
                             p.choice.type, p.choice.card, int64_t(i) == c.selected);
            const std::string_view label = phoneRewardOverviewLabel(i, r);
            const double lh = phoneRewardMeasure(label, r.w - 16 * s, 15 * s);
            phoneRewardDraw(dst, label, p.entry.color, r.x + 8 * s, r.y + (r.h - lh) / 2, r.w - 16 * s, 15 * s);
        }
        if (clip != nullptr && c.selected >= 0 && size_t(c.selected) < n)
            drawPhoneRewardReadout(clip, size_t(c.selected), c.listScroll, g);
    } else if (clip != nullptr) {
        for (size_t i = 0; i < g.rows.size() && i < n; ++i) {
            const phoneRunRect& r = g.rows[i];
            const double y = r.y - c.listScroll;
            // Cards wholly above or below the list are skipped before any layout or art work. One
            // that only touches the edge counts as outside.
            if (r.w <= 0 || y + r.h <= g.list.y || y >= g.list.y + g.list.h) continue;
            auto [offset, a] = rs::cardAnimProgress(cardAnimTimer, i);
            // Reduced motion skips the entrance: cards appear at once in their final place and
            // fully opaque.
            if (ui::ReducedMotion()) offset = 0, a = 1;
            if (a > 0) drawPhoneRewardCard(clip, i, int64_t(i) == c.selected, r.x, y + offset, r.w, r.h, a);
        }
    }
    if (clip != nullptr) phoneRunScrollbar(clip, g.list, c.listScroll, g.listMax);
    for (const phoneRunButton& b : g.buttons) phoneRunButtonDraw(dst, b.label, b.enabled, phoneRewardsAmber, b.rect, time);
    if (g.bark.h > 0) phoneRunButtonDraw(dst, "ARIA", true, phoneRewardsCyan, g.bark, time);
}

}  // namespace hw::roguescene
