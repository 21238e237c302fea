// The meta-upgrade shop: its geometry, its input and the purchase, which the
// save manager makes in one step.

#include <algorithm>
#include <cmath>

#include "internal/rogue/meta.hpp"
#include "internal/scenes/stageselect/rogue/rogue_draw.hpp"
#include "internal/scenes/stageselect/rogue/rogue_tables.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/text_growth.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/vave.hpp"

namespace hw::stageselect {

namespace {
// What the shop's header lines (the category's name, then its progress) grow past their 100 % heights.
double rogueUpgradeHeaderGrowth() { return ui::TextGrowth(18) + ui::TextGrowth(16); }
}  // namespace

// The one source of the card grid: the hit test, the scroll range and the drawing all start from
// it, so a card is tapped where it is seen. The caller passes the minimum touch size as c, which
// on phones is also the height of the category row above the list.
rogueUpgradeCardGrid rogueUpgradeCardLayout(const rogueRect& panel, bool phone, double c) {
    rogueUpgradeCardGrid g;
    g.columns = phone || panel.w < 880 ? 1 : 2;
    g.x = panel.x + (phone ? 12 : 230);
    // The 252 is the 230 left of the grid plus a margin of 22 on the right. A panel 1180 wide
    // gives two cards of (1180 - 252 - 12) / 2 = 458, and the second one ends at 1158.
    g.cardW = phone ? panel.w - 24 : (panel.w - 252 - 12 * (g.columns - 1)) / g.columns;
    g.cardH = phone ? 116 : 132;
    g.gap = phone ? 8 : 12;
    // Above 100 % a card grows by its title's growth and as far as the longest
    // description needs to stand at its size, so every card's reads alike.
    if (const double tg = ui::TextGrowth(18); tg > 0) {
        // These sizes match the ones drawRogueUpgrades starts its descriptions at, and the 88
        // below matches the height it sets aside around them. Changed on one side only, the
        // descriptions would shrink or the cards would stand too tall.
        const double ds = phone ? 15 : 16;
        double need = 0;
        for (const auto& u : rogue::AllUpgrades()) need = std::max(need, ui::MeasureUITextWrapped(u.Desc, g.cardW - 24, ds));
        g.cardH = std::max(g.cardH + tg, 88 + tg + need);
    }
    // Above 100 % the header's two lines and the footer grow: the list gives them the room.
    g.top = panel.y + (phone ? 74 + c + 8 : 116 + rogueUpgradeHeaderGrowth());
    // Leaves the footer its strip under the list, so scrolled cards do not run into it.
    g.bottom = panel.y + panel.h - (phone ? 32 : 30 + ui::TextGrowth(16));
    return g;
}

// Places button r of six: stacked down the left side on a desktop, side by side above the list on
// a phone. Both the tap test and the drawing use it.
rogueRect rogueUpgradeCategoryButtonBounds(int r, const rogueRect& panel, bool phone, double c) {
    // Above 100 % each holds its name and progress line as they grow, beside the list.
    const double h = 42 + ui::TextGrowth(16) + ui::TextGrowth(14);
    // At 100 % a button is 42 high and the step is 50, so button 2 starts 216 below the panel's
    // top. The first one is level with the top of the list.
    if (!phone) return {panel.x + 22, panel.y + 116 + rogueUpgradeHeaderGrowth() + (h + 8) * r, 190, h};
    // Six buttons share what two margins of 12 and five gaps of 6 leave. A panel 414 wide gives
    // (414 - 24 - 30) / 6 = 60 each, and the last one ends at 402.
    const double bw = (panel.w - 24 - 5 * 6) / 6;
    return {panel.x + 12 + r * (bw + 6), panel.y + 74, bw, c};
}

// Both forms end 10 before the panel's right edge. The phone's is wide enough for a word and as
// high as a touch needs; the other holds an X.
rogueRect rogueUpgradeCloseButtonBounds(const rogueRect& panel, bool phone, double c) {
    if (phone) return {panel.x + panel.w - 106, panel.y + 8, 96, c};
    return {panel.x + panel.w - 44, panel.y + 8, 34, 30};
}

// Works out how far the list can scroll, which is 0 when everything fits. It takes the number of
// cards as an argument, so it depends on no page state.
double rogueUpgradeMaxScrollFor(size_t cards, const rogueRect& panel, bool phone, double c) {
    const auto g = rogueUpgradeCardLayout(panel, phone, c);
    const double v = std::max(1.0, g.bottom - g.top);
    // Rounds up, so a last row that is only partly filled still counts: 7 cards in 2 columns make
    // 4 rows.
    const size_t rows = (cards + size_t(g.columns) - 1) / size_t(g.columns);
    // Zero rows are handled apart because rows - 1 is unsigned and would wrap round to a huge
    // number. Four rows of 132 with gaps of 12 are 564 high, so a view of 400 can scroll by 164.
    const double content = rows == 0 ? 0 : double(rows) * g.cardH + double(rows - 1) * g.gap;
    return std::max(0.0, content - v);
}

// Gives the panel that input and drawing must agree on. On phones it is the hub's panel less 8 at
// the top and bottom; elsewhere it is centred and held between 760 by 520 and 1180 by 740. A 1280
// by 720 screen gives 1180 by 640 at (50, 40).
rogueRect roguePage::rogueUpgradePanelLayout(hubServices& hub) const {
    if (stageSelectUsesPhoneLayout()) {
        const UIRect p = hub.phonePanel();
        return {p.X, p.Y + 8, p.W, std::max(0.0, p.H - 16)};
    }
    const double w = std::max(760.0, std::min(screenW() - 90, 1180.0));
    const double h = std::max(520.0, std::min(screenH() - 80, 740.0));
    return {(screenW() - w) / 2, (screenH() - h) / 2, w, h};
}

namespace {
// A category outside 0 to 5 falls back to 0, so it can index the category table directly.
int validCategory(int c) { return c < 0 || c > 5 ? 0 : c; }
// The list holds positions in rogue::AllUpgrades(), not upgrade IDs; callers look the upgrade up
// with them.
const std::vector<size_t>& categoryList(int c) { return rogueUpgradeCategories()[size_t(validCategory(c))].Upgrades; }
}  // namespace

// Returns owned, maxed and total, in the order callers unpack them. A maxed upgrade counts as
// owned too: levels 0, 2 and 5 with a maximum of 5 give 1 maxed out of 2 owned and 3 in total.
// Without a store every level reads as 0.
std::array<int, 3> roguePage::rogueUpgradeCategoryProgress(hubServices& hub, int category) {
    auto* store = rogueStore(hub);
    int owned = 0, maxed = 0;
    const auto& list = categoryList(category);
    for (size_t i : list) {
        const auto& u = rogue::AllUpgrades()[i];
        const int64_t lv = store != nullptr ? store->GetRogueUpgradeLevel(u.ID) : 0;
        owned += lv >= 1;
        maxed += lv >= u.MaxLevel;
    }
    return {owned, maxed, int(list.size())};
}

// Returns the upgrade's position in rogue::AllUpgrades(), not its place in the category, or -1 for
// no card. The card rectangles repeat the formula in drawRogueUpgrades, so a change to either has
// to be made in both.
int roguePage::rogueUpgradeIndexAt(double px, double py, const rogueRect& panel) const {
    const bool phone = stageSelectUsesPhoneLayout();
    const auto g = rogueUpgradeCardLayout(panel, phone, minTouch());
    if (py < g.top || py > g.bottom) return -1;
    const auto& list = categoryList(st.upgradeCategory);
    for (size_t i = 0; i < list.size(); ++i) {
        // Cards fill the rows from left to right: with two columns, i 5 lands in row 2, column 1.
        const double row = double(i / size_t(g.columns)), col = double(i % size_t(g.columns));
        const rogueRect card{g.x + col * (g.cardW + g.gap), g.top - st.upgradeScroll + row * (g.cardH + g.gap),
                             g.cardW, g.cardH};
        if (card.y < g.top || card.y + card.h > g.bottom) continue;  // cut by the viewport: not buyable
        if (card.contains(px, py)) return int(list[i]);
    }
    return -1;
}

int roguePage::rogueUpgradeCategoryAt(double px, double py, const rogueRect& panel) const {
    const bool phone = stageSelectUsesPhoneLayout();
    for (int r = 0; r < 6; ++r)
        if (rogueUpgradeCategoryButtonBounds(r, panel, phone, minTouch()).contains(px, py)) return r;
    return -1;
}

void roguePage::setRogueUpgradeCategory(int category, const rogueRect& panel) {
    // Choosing the category that is already selected changes nothing, so the list keeps its scroll
    // position.
    if (category < 0 || category > 5 || category == st.upgradeCategory) return;
    // The hover is a position in rogue::AllUpgrades() found under the old list, so it is dropped
    // with it.
    st.upgradeCategory = category, st.upgradeHover = -1;
    // The maximum is never negative, so this gives 0 and the new list opens at its top.
    st.upgradeScroll = std::clamp(0.0, 0.0, rogueUpgradeMaxScroll(panel));
}

double roguePage::rogueUpgradeMaxScroll(const rogueRect& panel) const {
    return rogueUpgradeMaxScrollFor(categoryList(st.upgradeCategory).size(), panel, stageSelectUsesPhoneLayout(),
                                    minTouch());
}

// Takes one frame of input in a fixed order: cancel, wheel, hover, then the tap. It does not look
// at upgradeOpen, which is the caller's part.
void roguePage::updateRogueUpgrades(hubServices& hub) {
    if (hub.keyJustPressed(keyEscape) || hub.justPressed(ActionCancel)) {
        st.upgradeOpen = false;
        hub.claimCancel();
        return;
    }
    const rogueRect panel = rogueUpgradePanelLayout(hub);
    // The wheel moves the list before the hover is found, so the hover matches the new position. A
    // positive wheel value scrolls towards the top: from 40, a step of 2 would give -20 and stops
    // at 0.
    if (const double wy = hub.wheelY(); wy != 0)
        st.upgradeScroll = std::clamp(st.upgradeScroll - 30 * wy, 0.0, rogueUpgradeMaxScroll(panel));
    const auto [cx, cy] = hub.cursor();
    st.upgradeHover = rogueUpgradeIndexAt(cx, cy, panel);
    const auto t = hub.overlayTap(nullptr);
    if (!t.happened) return;
    const double tx = t.x, ty = t.y;
    // The tap goes to the first match: outside the panel, a category, the close button, then a
    // card. Each match returns, so one tap never does two things.
    if (!panel.contains(tx, ty)) {
        st.upgradeOpen = false;
        return;
    }
    if (const int c = rogueUpgradeCategoryAt(tx, ty, panel); c >= 0) {
        setRogueUpgradeCategory(c, panel);
        return;
    }
    if (rogueUpgradeCloseButtonBounds(panel, stageSelectUsesPhoneLayout(), minTouch()).contains(tx, ty)) {
        st.upgradeOpen = false;
        return;
    }
    // The tap is looked up afresh, since it need not be where the cursor is. The whole card buys,
    // not just its BUY button, whose hover only changes its look.
    const int idx = rogueUpgradeIndexAt(tx, ty, panel);
    auto* store = rogueStore(hub);
    if (idx < 0 || store == nullptr) return;
    // The price is not checked here; the store decides, and a result above 0 moves the highlight
    // to the card that was tapped.
    if (store->BuyRogueUpgrade(rogue::AllUpgrades()[size_t(idx)].ID) > 0) st.upgradeHover = idx;
}

namespace {
using roguedraw::textAt, roguedraw::textOnFace;
RGBA halfRGB(RGBA c) { return roguedraw::dim(c); }
// Puts the shared surface call's arguments in the order this page uses and trims the bottom edge
// unless told otherwise; the category buttons ask for the left.
ui::SurfaceRect rogueShopSurface(drovik::Image* dst, const rogueRect& r, uint8_t kind, RGBA accent, RGBA face, double depth,
                        uint8_t state, double time, uint8_t trim = ui::AccentBottom) {
    return roguedraw::surface(dst, r, kind, trim, depth, accent, face, state, time);
}
bool rogueShopHovered(const rogueRect& r) { return ui::IsHovered(r.x, r.y, r.w, r.h); }
}  // namespace

void roguePage::drawRogueUpgrades(drovik::Image* dst, hubServices& hub) {
    if (!st.upgradeOpen) return;
    using namespace palette;
    const bool p = stageSelectUsesPhoneLayout();
    const double c = minTouch();
    const rogueRect panel = rogueUpgradePanelLayout(hub);
    const auto [x, y, w, h] = panel;
    const RGBA a = tabAccentColor(TabRogue);
    roguedraw::drawModalPlane(dst, a, panel, hub.clock());

    const std::string_view title = "ROGUE UPGRADES";
    // On a phone the title may be w - 140 wide from x + 18, so it ends 16 before the close button,
    // which starts at w - 106.
    const double ts = roguedraw::fitVaveTextSize(title, p ? w - 140 : 0.48 * w, p ? 19 : 22, 12);
    ui::DrawVaveText(dst, title, a, std::trunc(x + 18), std::trunc(y + 14), ts, 1.5);

    auto* store = rogueStore(hub);
    const int64_t shards = store != nullptr ? store->GetRogueDataShards() : 0;
    const std::string chip = "DATA SHARDS: " + std::to_string(shards);
    // The chip is set from the right on a desktop, so it grows leftwards with the number, and its
    // frame ends 60 before the panel's edge. On a phone it starts under the title.
    const double cs = p ? 16 : 17, tw = ui::MeasureText(chip, cs).first, bx = p ? x + 18 : x + w - tw - 70;
    const rogueRect chipRect{bx - 10, y + 42, tw + 20, 24 + ui::TextGrowth(cs)};
    const bool chipHover = rogueShopHovered(chipRect);
    textOnFace(dst, chip, magenta,
               rogueShopSurface(dst, chipRect, ui::SurfaceRaised, rgb(magenta, chipHover ? 255 : 150),
                       divided(magenta, chipHover ? 4 : 7, chipHover ? 180 : 130), 3,
                       chipHover ? ui::StateHover : ui::StateIdle, hub.clock()),
               cs);

    const rogueRect close = rogueUpgradeCloseButtonBounds(panel, p, c);
    const bool closeHover = rogueShopHovered(close);
    textOnFace(dst, p ? "CLOSE" : "X", text,
               rogueShopSurface(dst, close, ui::SurfaceRaised, closeHover ? a : halfRGB(a),
                       divided(a, closeHover ? 5 : 8, closeHover ? 170 : 120), 3,
                       closeHover ? ui::StateHover : ui::StateIdle, hub.clock()),
               p ? 17 : 16);

    const auto& cats = rogueUpgradeCategories();
    for (int r = 0; r < 6; ++r) {
        const rogueRect b = rogueUpgradeCategoryButtonBounds(r, panel, p, c);
        const RGBA k = cats[size_t(r)].Color;
        // The selected button does not take the hover look, and validCategory marks button 0 when
        // the stored category is out of range.
        const bool sel = r == validCategory(st.upgradeCategory), hv = !sel && rogueShopHovered(b);
        const auto f = rogueShopSurface(dst, b, ui::SurfaceRaised, sel || hv ? k : divided(k, 3, k.A),
                                        divided(k, sel ? 5 : hv ? 7 : 10, sel ? 190 : hv ? 145 : 105), 3,
                                        sel ? ui::StateSelected : hv ? ui::StateHover : ui::StateIdle, hub.clock(),
                                        ui::AccentLeft);
        const auto [owned, maxed, total] = rogueUpgradeCategoryProgress(hub, r);
        if (!p) {
            textAt(dst, cats[size_t(r)].Label, text, f.X + 10, f.Y + 7, 16);
            // A category without upgrades has maxed equal to total as well, so the total is tested
            // to keep it from reading MAXED.
            const std::string sub = maxed == total && total > 0
                                        ? std::string("MAXED")
                                        : "OWNED " + std::to_string(owned) + "/" + std::to_string(total);
            textAt(dst, sub, halfRGB(text), f.X + 10, f.Y + 24 + ui::TextGrowth(16), 14);
        } else {
            textOnFace(dst, cats[size_t(r)].ShortLabel, text, f,
                       ui::FitUIFontSize(cats[size_t(r)].ShortLabel, f.W - 8, 15, 8));
        }
    }

    if (!p) {
        // The selected category's header: its name, its progress and as much
        // of its description as the progress leaves room for.
        const auto& cat = cats[size_t(validCategory(st.upgradeCategory))];
        textAt(dst, cat.Label, cat.Color, x + 230, y + 72, 18);
        const auto [owned, maxed, total] = rogueUpgradeCategoryProgress(hub, st.upgradeCategory);
        const std::string progress = "OWNED " + std::to_string(owned) + "/" + std::to_string(total) + "  MAXED " +
                                     std::to_string(maxed) + "/" + std::to_string(total);
        // The progress is set from the right, and the description gets what is left after a gap of
        // 18. With no room at all it is left out.
        const double sx = x + w - 26 - ui::MeasureText(progress, 16).first;
        const double py = y + 94 + ui::TextGrowth(18);
        textAt(dst, progress, green, sx, py, 16);
        if (const double room = sx - 18 - (x + 230); room > 0)
            textAt(dst, ui::TruncateUIText(cat.Description, room, 16), halfRGB(text), x + 230, py, 16);
    }

    const auto g = rogueUpgradeCardLayout(panel, p, c);
    // The width from the grid's left edge to just before the scroll bar; the frame and the clip
    // are both built from it.
    const double lw = x + w - (p ? 9 : 18) - g.x;
    roguedraw::drawModalViewport(dst, a, {g.x - 7, g.top - 5, lw + 7, g.bottom - g.top + 10});
    drovik::ImageView view;
    drovik::Image* clip = roguedraw::clipImage(dst, {g.x - 4, g.top, lw + 4, g.bottom - g.top}, view);
    const auto& list = categoryList(st.upgradeCategory);
    const int cat = validCategory(st.upgradeCategory);
    const double fb = 18, tg = ui::TextGrowth(fb);
    for (size_t i = 0; i < list.size(); ++i) {
        const double row = double(i / size_t(g.columns)), col = double(i % size_t(g.columns));
        const rogueRect card{g.x + col * (g.cardW + g.gap), g.top - st.upgradeScroll + row * (g.cardH + g.gap),
                             g.cardW, g.cardH};
        // Skips only cards that are wholly out of view. One cut by an edge is still drawn,
        // clipped, although rogueUpgradeIndexAt does not let it be bought.
        if (card.y + card.h < g.top || card.y > g.bottom) continue;
        const auto& u = rogue::AllUpgrades()[list[i]];
        // Starts with the selected category's colour, then takes that of the last category from 1
        // up that lists the upgrade. Category 0 is left out of the search, so its cards show the
        // colour of the other category they belong to.
        RGBA k = cats[size_t(cat)].Color;
        for (size_t r = 1; r < cats.size(); ++r)
            if (std::find(cats[r].Upgrades.begin(), cats[r].Upgrades.end(), list[i]) != cats[r].Upgrades.end())
                k = cats[r].Color;
        const int64_t L = store != nullptr ? store->GetRogueUpgradeLevel(u.ID) : 0;
        const int64_t P = rogue::UpgradeCost(u, L);
        // These three flags pick the card's look: at its top level, under the cursor, and payable
        // now. The price computed for an upgrade at its top level is never shown, since afford and
        // open are then both false.
        const bool open = L < u.MaxLevel, hv = int(list[i]) == st.upgradeHover, afford = open && shards >= P;
        const auto f = rogueShopSurface(clip, card, ui::SurfaceRaised,
                               !open ? divided(green, 2, 255) : hv ? k : divided(k, 3, k.A),
                               !open ? divided(green, 10, 130) : !hv ? divided(k, 11, 135) : divided(k, afford ? 6 : 8, afford ? 190 : 165),
                               4, !open ? ui::StateSelected : hv ? ui::StateHover : ui::StateIdle, hub.clock());
        // The trim under the title and LV moves down by the title's growth, the description with it.
        shapes::DrawLine(clip, rgb(k, 105), f.X + 10, f.Y + 30 + tg, f.X + f.W - 10, f.Y + 30 + tg, 1);
        textAt(clip, u.Name, open ? text : green, f.X + 12, f.Y + 9,
               ui::FitUIFontSize(u.Name, f.W - (p ? 118 : 150), p ? fb - 1 : fb, 9));
        const std::string lv = open ? "LV " + std::to_string(L) + "/" + std::to_string(u.MaxLevel) : "MAX";
        textAt(clip, lv, k, f.X + f.W - 12 - ui::MeasureText(lv, fb - 3).first, f.Y + 11, fb - 3);
        // Draws one small box per level and fills in the levels owned, so level 2 of 5 shows two
        // bright boxes and three dim ones. Steps of 18, or 16 on a phone, leave 4 between them.
        for (int64_t pi = 0; pi < u.MaxLevel; ++pi) {
            const RGBA pc = pi < L ? (open ? k : green) : divided(text, 4, 255);
            const double px = f.X + 12 + double(pi) * (p ? 16 : 18), py = f.Y + f.H - 20, pw = p ? 12 : 14;
            shapes::DrawRect(clip, divided(pc, 8, 150), px, py, pw, 7);
            shapes::DrawRectOutline(clip, rgb(pc, 170), px, py, pw, 7, 1);
        }
        // The description steps down one size at a time, to 8 at the least, until its wrapped
        // height fits. A card 132 high at 100 % leaves it 44: it starts 40 down and must end 48
        // above the bottom, clear of the button.
        double ds = p ? fb - 3 : fb - 2;
        while (ds > 8 && ui::MeasureUITextWrapped(u.Desc, f.W - 24, ds) > std::max(24.0, f.H - 88 - tg)) ds -= 1;
        ui::DrawUITextWrapped(clip, u.Desc, text, std::trunc(f.X + 12), std::trunc(f.Y + 40 + tg), f.W - 24, ds);
        const double btnW = p ? 116 : 132, btnH = p ? c - 12 : 30;
        const rogueRect btn{f.X + f.W - 12 - btnW, f.Y + f.H - 10 - btnH, btnW, btnH};
        // The order matters: a payable card says BUY, one that is open but too dear says COST, and
        // what remains is at its top level. The colour below follows the same order.
        const std::string label = afford ? "BUY " + std::to_string(P) : open ? "COST " + std::to_string(P) : "MAXED";
        const RGBA m = afford ? magenta : open ? red : green;
        const bool bh = rogueShopHovered(btn);
        const auto bf = rogueShopSurface(clip, btn, ui::SurfaceRaised, bh ? raised(m, 45) : m,
                                bh ? divided(m, 3, 225) : divided(m, hv ? 5 : 7, hv ? 185 : 155), 3,
                                bh ? ui::StateHover : open ? ui::StateIdle : ui::StateSelected, hub.clock());
        textOnFace(clip, label, text, bf, ui::FitUIFontSize(label, btnW - 12, fb - 2, 8));
    }
    // The thumb is to the track what the view is to the whole list, but at least 32 high. A view
    // of 600 with 200 to scroll gives 600 / 800 * 600 = 450, and a scroll of 100 puts it 75 down.
    // The test for s above 0 also guards the division.
    const double s = rogueUpgradeMaxScroll(panel);
    if (s > 0) {
        const double sbx = x + w - (p ? 7 : 10), vh = g.bottom - g.top;
        const double th = std::max(32.0, vh / (vh + s) * vh);
        shapes::DrawRect(dst, divided(a, 10, 90), sbx, g.top, 3, vh);
        shapes::DrawRect(dst, rgb(a, 190), sbx - 1, g.top + (vh - th) * st.upgradeScroll / s, 5, th);
    }
    const std::string_view footer = p ? "Tap CLOSE or outside to close" : "[ESC] Close";
    textAt(dst, footer, halfRGB(text), x + (w - ui::MeasureText(footer, 16).first) / 2,
           y + h - 20 - ui::TextGrowth(16), 16);
}

}  // namespace hw::stageselect
