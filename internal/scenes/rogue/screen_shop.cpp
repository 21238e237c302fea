// The shop screen: the market's title and credits, the four offers in a
// 2 × 2 grid with their sold, locked or buyable faces, restock and leave.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "internal/data/skills.hpp"
#include "internal/data/towers.hpp"
#include "internal/render/roguescreens/map.hpp"
#include "internal/render/roguescreens/painters.hpp"
#include "internal/rogue/relics.hpp"
#include "internal/scenes/rogue/layout.hpp"
#include "internal/scenes/rogue/scene.hpp"
#include "internal/scenes/rogue/screen_layouts.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/text_growth.hpp"
#include "internal/ui/vave.hpp"

namespace hw::roguescene {

namespace rs = roguescreens;

namespace {

// A synergy hint's size, and what a card holds beside it: 8 each side
// inside the face, the face's inset and accent outside it.
constexpr double shopHintSize = 14, shopHintMargin = 28;

constexpr int64_t screenShopSoundUIConfirm = 11;


std::string_view costText(char (&buf)[32], int64_t cost) {
    return formatInto(buf, "%lld credits", static_cast<long long>(cost));
}

ui::RGBA offerColor(const ShopItem& it) {
    switch (it.Type) {
        case ShopItemTower:
            if (const data::TowerDef* d = data::GetTower(it.TowerID)) return rs::toRGBA(d->Color);
            return rs::magenta;
        case ShopItemSkill: return rs::amber;
        case ShopItemHeal: return rs::green;
        case ShopItemRelic: {
            const rogue::Relic* r = rogue::FindRelic(it.RelicID);
            if (r != nullptr && r->Tier == rogue::RelicTier::RARE) return rs::cyan;
            if (r != nullptr && r->Tier == rogue::RelicTier::LEGENDARY) return rs::amber;
            return rs::purple;
        }
        default: return rs::cyan;
    }
}

// An offer's face, reckoned once for the layout that sizes the cards and the
// drawing: the label and description from the card's top, the price, the
// mode line and the synergy hint from its foot (all centres but the
// description's top).
double offerLabelY(double labelSize) { return 14 + ui::TextGrowth(labelSize) / 2; }

double offerDescTop(double labelSize) {
    return std::max(38.0, offerLabelY(labelSize) + ui::TextHeight(labelSize) / 2 + 8);
}

// The price 18 above the bottom at 100 %. A larger UI scale grows it down
// from the same top, clear of the description above it; where its line
// would pass the card's bottom it rises as far.
double offerCostRise(double costSize) {
    const double rise = 18 - ui::TextGrowth(costSize) / 2;
    return std::max(0.0, 1 + ui::TextHeight(costSize) / 2 - rise) + rise;
}

// 18 above the price at 100 %; apart by half of what each grows.
double offerModeAboveCost(double costSize) { return 18 + (ui::TextGrowth(costSize) + ui::TextGrowth(15)) / 2; }

// 18 above the price, 34 with the mode line, while no line has grown;
// grown, above them however large the UI scale draws them, the room between
// them growing as the lines do: at least its room at 100 %, grown as far as
// the more grown of the two lines.
double offerHintAboveCost(double costSize, double hintSize, bool mode) {
    if (ui::TextGrowth(costSize) == 0 && ui::TextGrowth(hintSize) == 0 && (!mode || ui::TextGrowth(15) == 0))
        return mode ? 34 : 18;
    const auto clearAt = [&](auto height) {
        const double gap = 2 * height(hintSize) / (1.2 * ui::ReadableBaseSize(hintSize));
        return (height(costSize) + height(hintSize)) / 2 + gap + (mode ? height(15) + gap : 0);
    };
    const auto at100 = [](double size) { return 1.2 * ui::ReadableBaseSize(size); };
    const double grown = std::max(ui::TextHeight(hintSize) / at100(hintSize), ui::TextHeight(costSize) / at100(costSize));
    const double clear = std::max(clearAt([](double size) { return ui::TextHeight(size); }), grown * clearAt(at100));
    return std::max(mode ? 34.0 : 18.0, clear);
}

// How far above the card's foot the lines under the description reach, a
// synergy hint at its largest size counted in where the offer shows one.
double offerFootHeight(const shopOfferText& t, bool hinted) {
    const double cost = offerCostRise(t.costSize);
    double top = cost + ui::TextHeight(t.costSize) / 2;
    if (!t.modeID.empty()) top = std::max(top, cost + offerModeAboveCost(t.costSize) + ui::TextHeight(15) / 2);
    if (!hinted) return top;
    return std::max(top, cost + offerHintAboveCost(t.costSize, 14, !t.modeID.empty()) + ui::TextHeight(14) / 2);
}

}  // namespace

double fitShopCostTextSize(int64_t cost, double width, double maxSize) {
    int64_t digits = 1;
    for (uint64_t v = cost < 0 ? uint64_t(0) - uint64_t(cost) : uint64_t(cost); v >= 10; v /= 10) ++digits;
    const double chars = double(digits + 8 + (cost < 0 ? 1 : 0));
    const double floor = std::max(6.0, maxSize / 2);
    for (double s = maxSize; s >= floor; s -= 0.5)
        if (chars * ui::MeasureText("0", s).first <= width) return s;
    return floor;
}

shopLayout buildShopLayout(std::span<const ShopItem> items, double s, double widestHint, unsigned hinted) {
    shopLayout l;
    const rogueScreen sc = currentRogueScreen();
    const double T = sc.T, A = sc.A(), minDesc = sc.pick(10, 9, 8);
    l.gap = 16;
    l.buttonHeight = sc.desktop() ? 36 : sc.touch;
    // The offers widen and deepen with the UI scale where the screen has room, as their text grows.
    const double grow = std::max(1.0, double(ui::UIScalePercent()) / 100);
    // A hint a small window's floor draws wider than the card holds widens the cards for it.
    const cardRow row = scaledCardRow(2, std::max(280 * grow, widestHint + shopHintMargin), 16, 20, sc.L, sc.usableW());
    l.cardWidth = row.cardWidth, l.gap = row.gap;
    l.gridWidth = 2 * l.cardWidth + l.gap;
    l.gridX = sc.L + (sc.usableW() - l.gridWidth) / 2;
    l.headerTop = T + std::max(20.0, A / 2 - 200);
    const double contentTop = l.headerTop + 56;
    // ARIA's line along the bottom is taller at a larger UI scale: the buttons keep above it.
    const double area = std::max(230.0, A + T - contentTop - l.buttonHeight - 44 - 200 * (grow - 1));
    l.cardHeight = std::clamp((area - l.gap) / 2, 110.0, 150.0 * grow);
    l.gridHeight = 2 * l.cardHeight + l.gap;
    l.gridY = contentTop + std::max(18.0, (area - l.gridHeight) / 2);
    l.rerollWidth = l.leaveWidth = std::max(140.0, l.cardWidth);
    l.rerollX = l.gridX;
    l.rerollY = l.leaveY = l.gridY + l.gridHeight + 20;
    l.leaveX = l.gridX + l.gridWidth - l.leaveWidth;
    // The tallest card the grid's area holds below its top margin: a
    // description that a larger UI scale or the readable floor makes longer
    // than the card's room takes it, and keeps apart from the lines under it.
    // At 100 % a card they only come close on keeps its height.
    const double tallest = std::max(l.cardHeight, (area - 18 - l.gap) / 2);
    const double descGap = 4 * grow;
    double need = 0, touching = 0;
    for (size_t i = 0; i < items.size() && i < 4; ++i) {
        const ShopItem& it = items[i];
        shopOfferText& t = l.offers[i];
        t.labelSize = rs::fitTextSize(it.Label, l.cardWidth - 20, s);
        t.costSize = fitShopCostTextSize(it.Cost, l.cardWidth - 20, s - 1);
        double extra = 0;
        if (it.Type == ShopItemSkill)
            if (const data::SkillDef* d = data::GetSkillDef(it.SkillID); d != nullptr && d->IsAlternateMode) {
                t.modeID = d->ModeID;
                extra = 6 + ui::TextHeight(s - 3);
            }
        double room = std::max(l.cardHeight - (extra + 14 + ui::TextHeight(t.labelSize) + 12 +
                                               ui::TextHeight(t.costSize) + ui::TextHeight(s - 3) + 24),
                               ui::TextHeight(minDesc));
        if (it.Type == ShopItemRelic) {
            t.descSize = rs::fitWrappedTextSize(it.Desc, l.cardWidth - 20, room, s - 3, minDesc).first;
            // The chip's text box holds its text: where a small window's floor
            // draws it taller, the cards deepen, else it ran over the price.
            const double lift = std::max(0.0, ui::TextGrowth(t.costSize) - rs::rogueRelicChipBandGrowth(s));
            const double least =
                rs::rogueRelicChipLeastHeight(rogue::FindRelic(it.RelicID), it.Label, it.Desc, l.cardWidth, s) + lift;
            need = std::max(need, least);
            touching = std::max(touching, least);
            continue;
        }
        const double around = offerDescTop(t.labelSize) + descGap + offerFootHeight(t, (hinted >> i & 1) != 0);
        if (grow > 1) room = std::max(room, tallest - around);
        const auto [size, height] = rs::fitWrappedTextSize(it.Desc, l.cardWidth - 20, room, s - 3, minDesc);
        t.descSize = size;
        need = std::max(need, around + height);
        touching = std::max(touching, around - descGap + height);
    }
    if ((grow > 1 ? need : touching) > l.cardHeight) {
        l.cardHeight = std::min(need, tallest);
        l.gridHeight = 2 * l.cardHeight + l.gap;
        l.gridY = contentTop + std::max(18.0, (area - l.gridHeight) / 2);
        l.rerollY = l.leaveY = l.gridY + l.gridHeight + 20;
    }
    return l;
}

shopHintRoom Scene::shopHints() {
    shopHintRoom h;
    if (!runState) return h;
    for (size_t i = 0; i < shopItems.size() && i < 4; ++i) {
        const ShopItem& it = shopItems[i];
        if (it.Sold || it.Locked) continue;
        const rs::SynergyHints syn = synergyHints.ForTowerChoice(runState->Towers, it.TowerID);
        if (syn.hints.empty()) continue;
        h.widest = std::max(h.widest, ui::MeasureText(syn.hints.front().Label, shopHintSize).first);
        h.hinted |= 1u << i;
    }
    return h;
}

void Scene::updateShopPointer() {
    const shopHintRoom hints = shopHints();
    const shopLayout l = buildShopLayout(shopItems, 18, hints.widest, hints.hinted);
    const size_t n = std::min<size_t>(shopItems.size(), 4);
    auto [hx, hy] = hoverPos();
    shopHover = -1;
    if (!isDragging)
        for (size_t i = 0; i < n; ++i)
            if (l.card(i).contains(hx, hy)) shopHover = int64_t(i);
    double tx = 0, ty = 0;
    if (!justTapped(tx, ty)) return;
    bool onCard = false;
    for (size_t i = 0; i < n && !onCard; ++i)
        if (l.card(i).contains(tx, ty)) {
            purchaseShopItem(int64_t(i));
            onCard = true;
        }
    if (!onCard) shopSelected = -1;
    if (l.reroll().contains(tx, ty)) {
        rerollShop();
        shopSelected = -1;
        playSound(screenShopSoundUIConfirm);
    }
    if (l.leave().contains(tx, ty)) {
        startTransition(StateMap);
        persistRun();
    }
}

void Scene::drawShop(drovik::Image* dst) {
    resetTooltipHitRects();
    const rogueScreen sc = currentRogueScreen();
    shapes::DrawRect(dst, {10, 15, 25, 220}, 0, 0, sc.W, sc.H);
    const shopHintRoom hints = shopHints();
    const shopLayout l = buildShopLayout(shopItems, 18, hints.widest, hints.hinted);
    const int cx = int(sc.cx());
    const int64_t currency = runState ? runState->Currency : 0;
    ui::DrawUITextCenteredSized(dst, "DATA MARKET", cx, int(l.headerTop), rs::green, 26);
    char buf[64];
    ui::DrawUITextCenteredSized(dst, formatInto(buf, "CREDITS: %lld", static_cast<long long>(currency)), cx,
                                int(l.headerTop + std::max(30.0, (ui::TextHeight(26) + ui::TextHeight(18)) / 2 + 2)),
                                rs::amber, 18);
    const std::span<const std::string> owned =
        runState ? std::span<const std::string>(runState->Towers) : std::span<const std::string>();
    for (size_t i = 0; i < shopItems.size() && i < 4; ++i) {
        const ShopItem& it = shopItems[i];
        const shopOfferText& t = l.offers[i];
        const auto [offset, a] = rs::cardAnimProgress(cardAnimTimer, i);
        if (a <= 0) continue;
        const rs::screenRect cell = l.card(i);
        const double x = cell.x, y = cell.y + offset;
        const bool hover = int64_t(i) == shopHover;
        const ui::RGBA col = offerColor(it);
        ui::SurfaceStyle st;
        st.Accent = col;
        st.Fill = {10, 15, 25, uint8_t(std::clamp((hover && !it.Sold ? 240 : 200) * a, 0.0, 255.0))};
        st.Elevation = ui::SurfaceRaised;
        st.AccentSide = ui::AccentLeft;
        st.Depth = 4;
        st.State = it.Locked ? ui::StateLocked : surfaceState(!it.Sold, false, hover);
        st.Time = time;
        const ui::SurfaceRect in = ui::DrawSurface(dst, x, y, l.cardWidth, l.cardHeight, st);
        const rs::SynergyHints syn =
            runState ? synergyHints.ForTowerChoice(owned, it.TowerID) : rs::SynergyHints{};
        char cost[32];
        const std::string_view costS = costText(cost, it.Cost);
        if (!it.Sold && !it.Locked) {
            std::string_view footer = costS;
            char joined[512];
            if (!syn.footer.empty()) footer = formatInto(joined, "%.*s\n%.*s", int(syn.footer.size()), syn.footer.data(),
                                                     int(costS.size()), costS.data());
            char id[16];
            addTooltipHitRect(formatInto(id, "shop-%zu", i), x, y, l.cardWidth, l.cardHeight, it.Label, it.Desc, footer,
                            col);
        }
        if (it.Sold || it.Locked) {
            const ui::RGBA cross = it.Sold ? ui::RGBA{255, 50, 50, 140} : ui::RGBA{255, 190, 60, 140};
            shapes::DrawRect(dst, {10, 15, 25, uint8_t(it.Sold ? 210 : 180)}, in.X + 2, in.Y + 2, in.W - 4, in.H - 4);
            shapes::DrawLine(dst, cross, in.X + 10, in.Y + 10, in.X + in.W - 10, in.Y + in.H - 10, 2);
            shapes::DrawLine(dst, cross, in.X + in.W - 10, in.Y + 10, in.X + 10, in.Y + in.H - 10, 2);
            ui::DrawVaveTextInBox(dst, it.Sold ? "SOLD" : "LOCKED", it.Sold ? rs::green : rs::amber, in.X, in.Y, in.W,
                                  in.H, 22, 2);
            continue;
        }
        const ui::RGBA costColor = currency >= it.Cost ? rs::cyan : rs::red;
        const int mx = int(in.X + in.W / 2);
        const double costY = in.Y + in.H - offerCostRise(t.costSize);
        if (it.Type == ShopItemRelic) {
            // Under a relic chip it keeps its 100 % room below and above: it
            // grows up into the chip's band, which deepens with it, the chip
            // giving up what its band's growth leaves short.
            const double lift = std::max(0.0, ui::TextGrowth(t.costSize) - rs::rogueRelicChipBandGrowth(18));
            rs::drawRogueRelicChipCard(dst, rogue::FindRelic(it.RelicID), it.Label, it.Desc, hover, in.X, in.Y, in.W,
                                       in.H - lift, 18, a);
            ui::DrawUITextCenteredSized(dst, costS, mx, int(in.Y + in.H - 18 - ui::TextGrowth(t.costSize) / 2),
                                        costColor, t.costSize);
            continue;
        }
        // A label the UI scale makes taller keeps inside the card, the description below it.
        ui::DrawUITextCenteredSized(dst, it.Label, mx, int(in.Y + offerLabelY(t.labelSize)), col, t.labelSize);
        ui::DrawUITextWrapped(dst, it.Desc, rs::white, in.X + 10, in.Y + offerDescTop(t.labelSize), in.W - 20,
                              t.descSize);
        ui::DrawUITextCenteredSized(dst, costS, mx, int(costY), costColor, t.costSize);
        if (!syn.hints.empty()) {
            const rs::rogueSynergyHint& h = syn.hints.front();
            const double hs = ui::FitUIFontSize(h.Label, in.W - 16, shopHintSize, 7);
            // From where the price is drawn (at a whole pixel).
            const double hy = std::trunc(costY) - offerHintAboveCost(t.costSize, hs, !t.modeID.empty());
            if (hy > in.Y + 56) ui::DrawUITextCenteredSized(dst, h.Label, mx, int(hy), rs::toRGBA(h.Color), hs);
        }
        if (!t.modeID.empty()) {
            char mode[64];
            std::string_view m = formatInto(mode, "LOCKS IN %.*s MODE", int(t.modeID.size()), t.modeID.data());
            for (size_t c = 9; c < m.size() - 5; ++c)
                mode[c] = char(std::toupper(static_cast<unsigned char>(mode[c])));
            const double modeY = std::trunc(costY) - offerModeAboveCost(t.costSize);
            ui::DrawUITextCenteredSized(dst, m, mx, int(modeY), rs::magenta, 15);
        }
    }
    // Restock, then leave. The restock names its key, R, as the draft's and
    // the event's rerolls do.
    const bool free = shopFreeRerolls >= 1;
    const bool enabled = free || currency >= shopRerollCost;
    const std::string_view label =
        free ? formatInto(buf, "REROLL (FREE x%lld) [R]", static_cast<long long>(shopFreeRerolls))
             : formatInto(buf, "REROLL (%lldcr) [R]", static_cast<long long>(shopRerollCost));
    const ui::RGBA labelColor = free ? rs::green : currency >= shopRerollCost ? rs::amber : ui::RGBA{127, 95, 30, 255};
    auto button = [&](const rs::screenRect& b, ui::RGBA accent, bool on) {
        ui::SurfaceStyle st;
        st.Accent = accent;
        st.Elevation = ui::SurfaceRaised;
        st.AccentSide = ui::AccentBottom;
        st.Depth = 4;
        st.State = surfaceState(on, false, ui::IsHovered(b.x, b.y, b.w, b.h));
        st.Time = time;
        return ui::DrawSurface(dst, b.x, b.y, b.w, b.h, st);
    };
    const ui::SurfaceRect r = button(l.reroll(), rs::amber, enabled);
    ui::DrawUITextInBoxSized(dst, label, labelColor, r.X, r.Y, r.W, r.H,
                             ui::FitUIFontSize(label, l.rerollWidth - 16, 17, 9));
    const ui::SurfaceRect lv = button(l.leave(), rs::cyan, true);
    ui::DrawUITextInBoxSized(dst, "LEAVE", rs::cyan, lv.X, lv.Y, lv.W, lv.H, 17);
}

}  // namespace hw::roguescene
