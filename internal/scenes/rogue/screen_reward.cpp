// The reward screen: the offered rewards as a centred row of cards under
// the title, each drawn by its kind, with a hover tooltip.

#include <algorithm>
#include <cstdio>

#include "internal/core/log.hpp"
#include "internal/data/towers.hpp"
#include "internal/render/roguescreens/map.hpp"
#include "internal/render/roguescreens/painters.hpp"
#include "internal/rogue/cards.hpp"
#include "internal/rogue/relics.hpp"
#include "internal/scenes/rogue/layout.hpp"
#include "internal/scenes/rogue/scene.hpp"
#include "internal/scenes/rogue/screen_layouts.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/text_growth.hpp"

namespace hw::roguescene {

namespace rs = roguescreens;

namespace {

constexpr int64_t screenRewardSoundUpgrade = 7;
constexpr ui::RGBA screenRewardHalfCyan{0, 127, 127, 255};

// These values are compared with RewardChoice::Type. Cards, relics and mutations have painters of
// their own in drawPostCombatReward; other values, unknown ones included, go to the plain surface
// at the end of its loop.
enum : int64_t { kindCredits = 0, kindLives = 1, kindRelic = 2, kindTower = 3, kindSkill = 4, kindMutation = 5, kindCard = 6 };

// A phone places the title 130 above the middle of the area. Elsewhere it sits a fraction of A
// below T, but at least 135: on a desktop A = 800 gives 304, while A = 300 would give 114 and is
// raised to 135.
double titleY(const rogueScreen& sc) {
    const double A = sc.A();
    if (sc.phone()) return sc.T + 0.5 * A - 130;
    return sc.T + std::max((sc.tablet() ? 0.36 : 0.38) * A, 135.0);
}

// Drawn only on the plain surface, so relics, mutations and cards need no word here and would get
// the default.
std::string_view kindWord(int64_t k) {
    switch (k) {
        case kindCredits: return "CREDITS";
        case kindLives: return "REPAIR";
        case kindTower: return "TOWER";
        case kindSkill: return "SKILL";
        default: return "REWARD";
    }
}

// A tower brings its own definition's colour; magenta stands in when its id finds no definition.
ui::RGBA kindColor(const RewardChoice& c) {
    switch (c.Type) {
        case kindCredits:
        case kindSkill: return rs::amber;
        case kindLives: return rs::green;
        case kindTower:
            if (const data::TowerDef* d = data::GetTower(c.TowerID)) return rs::toRGBA(d->Color);
            return rs::magenta;
        default: return rs::cyan;
    }
}

// Never returns an empty word, which the footer cache in drawPostCombatReward relies on.
std::string_view rarityName(const rogue::RogueCard* c) {
    if (c == nullptr) return "COMMON";
    const std::string_view w = rogue::CardRarityWord(c->Rarity);
    return w.empty() ? "CARD" : w;
}

std::string_view tierName(const rogue::Relic* r) {
    if (r == nullptr) return "";
    switch (int64_t(r->Tier)) {
        case 0: return "COMMON";
        case 1: return "RARE";
        case 2: return "LEGENDARY";
        case 3: return "ARTIFACT";
        default: return "UNKNOWN";
    }
}

// The card tooltip's footer: rarity, provenance and the tags in capitals.
void cardFooter(std::string& out, const rogue::RogueCard* c) {
    // Replaces the text instead of appending, since the string is a reused cache slot that may
    // still hold another card's footer.
    out.assign(rarityName(c));
    if (c == nullptr) return;
    out += "   •   ";
    out += rogue::CardProvenance(c);
    if (c->Tags.empty()) return;
    out += "   •   ";
    for (size_t i = 0; i < c->Tags.size(); ++i) {
        if (i > 0) out += " / ";
        // Only ASCII letters are raised, by 32 ('a' 97 becomes 'A' 65); other bytes, those of
        // multi-byte UTF-8 characters among them, pass unchanged.
        for (char ch : c->Tags[i]) out += char(ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
    }
}

}  // namespace

// Works in two passes: the first finds the height the tallest card wants, the second fits each
// description to the height the row really gets. Update and draw both call it with the same
// choices and size, so the tap areas agree with the cards at rest; change one call and the other
// must follow.
rewardLayout rewardCardLayout(std::span<const RewardChoice> choices, double s) {
    rewardLayout l;
    const rogueScreen sc = currentRogueScreen();
    const double minDesc = sc.pick(10, 9, 8);
    // More than six never reach here (a resumed save keeps six); were they to, the
    // row shows six rather than stopping the program.
    if (choices.size() > Scene::maxRewardChoices) log::Print("rogue: reward layout choice capacity exceeded");
    l.count = std::min(choices.size(), Scene::maxRewardChoices);
    // The cards widen with the UI scale where the row has room, as their text grows.
    const double grow = std::max(1.0, double(ui::UIScalePercent()) / 100);
    // An empty list still asks for a row of one card, so the width and gap are reckoned for a real
    // card.
    const cardRow row = scaledCardRow(int64_t(std::max<size_t>(l.count, 1)), sc.pick(220, 245, 300) * grow,
                                      sc.pick(14, 22, 30), sc.pick(14, 24, 40), sc.L, sc.usableW());
    l.cardWidth = row.cardWidth, l.gap = row.gap, l.firstX = row.x;
    const double head = ui::TextHeight(s - 2), hint = ui::TextHeight(s - 3), d = l.cardWidth - 20;
    double wanted = std::max(140.0, sc.pick(180, 225, 285));
    for (size_t i = 0; i < l.count; ++i) {
        const RewardChoice& c = choices[i];
        rewardCardText& t = l.cards[i];
        t.labelSize = rs::fitTextSize(c.Label, d, s);
        // Measured at the full description size, so the wanted height is one at which no
        // description has to shrink.
        const double dh = ui::MeasureUITextWrapped(c.Desc, d, s - 3);
        // The fixed gaps add up to 56. With line heights of 20 for the kind word, 22 for the
        // label, 18 for the hint and 60 for the description, the card wants 176.
        wanted = std::max(wanted, 14 + head + 8 + ui::TextHeight(t.labelSize) + 10 + dh + 12 + hint + 12);
        // A deck card is drawn by another painter with its own need for height. An id that finds
        // no card keeps the plain measure above.
        if (c.Type == kindCard)
            if (const rogue::RogueCard* card = rogue::FindCard(c.CardID))
                wanted = std::max(wanted, rs::inventoryRogueCardHeight(card, l.cardWidth, s, false));
    }
    l.titleY = titleY(sc);
    l.top = l.titleY + sc.pick(58, 70, 76);
    // Keeps 30 and the bottom inset free under the row, but never goes below 120. With H = 720,
    // top = 400 and B = 0 the room is 290, so a wanted height of 340 is cut to 290.
    const double room = std::max(120.0, sc.H - l.top - (30 + sc.B));
    l.cardHeight = std::min(wanted, room);
    for (size_t i = 0; i < l.count; ++i) {
        rewardCardText& t = l.cards[i];
        // Takes the same parts off the final height as the first pass added, so these sums must
        // change together. At least one line at the smallest size remains, even on a card cut very
        // short.
        const double descRoom =
            std::max(l.cardHeight - (ui::TextHeight(t.labelSize) + 14 + head + 8 + 10 + 12 + hint + 12),
                     ui::TextHeight(minDesc));
        std::tie(t.descSize, t.descHeight) = rs::fitWrappedTextSize(choices[i].Desc, d, descRoom, s - 3, minDesc);
    }
    // Centres the row in what is left over: room 400 and height 300 move it down by 50. This comes
    // last because the room was measured from the unmoved top.
    if (sc.phone()) l.top += std::max(0.0, (room - l.cardHeight) / 2);
    return l;
}

void Scene::updatePostCombatReward() {
    updateTooltipState(1.0 / 60);
    const rewardLayout l = rewardCardLayout(rewardChoices, 18);
    auto [hx, hy] = hoverPos();
    // Cleared on each call, so the highlight goes when the pointer leaves the cards;
    // drawPostCombatReward reads it.
    rewardHover = -1;
    for (size_t i = 0; i < l.count; ++i)
        if (l.card(i).contains(hx, hy)) rewardHover = int64_t(i);
    auto take = [&](size_t i) {
        playSound(screenRewardSoundUpgrade);
        applyReward(int64_t(i));
    };
    double tx = 0, ty = 0;
    if (justTapped(tx, ty)) {
        // Returning here ends the update, so a digit pressed in the same step cannot take a second
        // reward.
        for (size_t i = 0; i < l.count; ++i)
            if (l.card(i).contains(tx, ty)) return take(i);
        rewardSelected = -1;
    }
    // The digit is checked against the offered list, as keys beyond the last reward may be
    // pressed.
    if (const int64_t d = digitPressed(9); d >= 0 && d < int64_t(rewardChoices.size())) take(size_t(d));
}

void Scene::drawPostCombatReward(drovik::Image* dst) {
    // Each card registers its tooltip area again below, so the previous drawing's areas must go
    // first.
    resetTooltipHitRects();
    const rewardLayout l = rewardCardLayout(rewardChoices, 18);
    const int cx = int(currentRogueScreen().cx());
    ui::DrawUITextCenteredSized(dst, "CHOOSE YOUR REWARD", cx, int(l.titleY), rs::amber, 24);
    if (upgradeFallbackReward)
        ui::DrawUITextCenteredSized(dst, "ALL UPGRADES ACQUIRED", cx, int(l.titleY + 24), screenRewardHalfCyan, 17);
    const std::span<const std::string> owned =
        runState ? std::span<const std::string>(runState->Towers) : std::span<const std::string>();
    const double w = l.cardWidth, h = l.cardHeight;
    // A card's key hint: 18 above its bottom at 100 %; a larger UI scale grows
    // its line down from the same top, so it keeps clear of the card's text box.
    const double hintRise = 18 - ui::TextGrowth(15) / 2;
    for (size_t i = 0; i < l.count; ++i) {
        const RewardChoice& c = rewardChoices[i];
        const auto [offset, a] = rs::cardAnimProgress(cardAnimTimer, i);
        // A card whose entrance has not begun is neither drawn nor given a tooltip area.
        if (a <= 0) continue;
        const double x = l.card(i).x, y = l.top + offset;
        const bool hover = int64_t(i) == rewardHover;
        char id[16];
        const std::string_view tipID = formatInto(id, "reward-%zu", i);
        const char hint[4] = {'[', char('1' + i), ']', 0};
        if (c.Type == kindCard) {
            const rogue::RogueCard* card = rogue::FindCard(c.CardID);
            ui::RGBA accent;
            if (card != nullptr) {
                Scene::rewardCardTexts& tx = rewardCardText[i];
                // The texts are built once per card and kept between frames. An empty footer marks
                // a slot not yet filled, and a changed id one that held another card.
                if (tx.cardID != card->ID || tx.footer.empty()) {
                    tx.cardID = card->ID;
                    tx.typeLabel = rs::rogueCardTypeLabel(card);
                    tx.tagLine = rs::rogueCardTagLine(card);
                    cardFooter(tx.footer, card);
                }
                accent = rs::drawPhysicalRogueDeckCardPresented(dst, card, tx.typeLabel, tx.tagLine, hover, false, x, y,
                                                                w, h, 18, a)
                             .Rarity;
            } else {
                const rs::CardColors cc = rs::drawRogueDeckCardFrame(dst, nullptr, hover, x, y, w, h, a);
                accent = cc.Rarity;
                // Leaves 118 beside the label unless that makes it narrower than 80: w = 220 gives
                // 102, while w = 190 would give 72 and takes 160 instead.
                const double lw = w - 118 < 80 ? w - 30 : w - 118;
                ui::DrawUITextSized(dst, c.Label, int(x + 18), int(y + 12), ui::FitUIFontSize(c.Label, lw, 18, 8),
                                    cc.Archetype);
                ui::DrawUITextSized(dst, "DECK CARD", int(x + 18), int(y + 33),
                                    ui::FitUIFontSize("DECK CARD", w - 30, 14, 7), cc.Archetype);
                // The 78 taken off the height is the 54 above the text and 24 below it.
                ui::DrawUITextWrapped(dst, c.Desc, rs::white, x + 18, y + 54, w - 30,
                                      rs::fitWrappedTextSize(c.Desc, w - 30, std::max(h - 78, 24.0), 15, 8).first);
            }
            if (card == nullptr) rewardCardText[i] = {};  // "COMMON" below
            addTooltipHitRect(tipID, x, y, w, h, card != nullptr ? std::string_view(card->Name) : std::string_view(c.Label),
                            c.Desc, card != nullptr ? std::string_view(rewardCardText[i].footer) : "COMMON", accent);
            continue;
        }
        if (c.Type == kindRelic) {
            const rogue::Relic* r = rogue::FindRelic(c.RelicID);
            const ui::RGBA accent = rs::drawRogueRelicChipCard(dst, r, "", c.Desc, hover, x, y, w, h, 18, a);
            addTooltipHitRect(tipID, x, y, w, h, r != nullptr ? std::string_view(r->Name) : std::string_view(c.Label),
                            c.Desc, tierName(r), accent);
            // The chip's band deepens with the hint, which keeps its 100 % room below.
            ui::DrawUITextCenteredSized(dst, hint, int(x + w / 2), int(y + h - 18 - ui::TextGrowth(15) / 2),
                                        screenRewardHalfCyan, 15);
            continue;
        }
        if (c.Type == kindMutation) {
            const ui::RGBA accent = rs::drawRogueMutationCard(dst, c.Label, c.Desc, hover, false, x, y, w, h, 18, a,
                                                              leftHeld());
            addTooltipHitRect(tipID, x, y, w, h, c.Label, c.Desc, "Tower mutation", accent);
            // The height comes from the mutation painter's own helper, so the hint follows that
            // card's design.
            ui::DrawUITextCenteredSized(dst, hint, int(x + w / 2), int(rs::rogueMutationCardHintY(y, h)),
                                        screenRewardHalfCyan, 15);
            continue;
        }
        const ui::RGBA col = kindColor(c);
        ui::SurfaceStyle st;
        st.Accent = col;
        // Clamped before the cast, because converting a double outside the range of uint8_t is
        // undefined.
        st.Accent.A = uint8_t(std::clamp(double(col.A) * a, 0.0, 255.0));
        st.Fill = {10, 15, 25, uint8_t(std::clamp((hover ? 240 : 200) * a, 0.0, 255.0))};
        st.Elevation = ui::SurfaceRaised;
        st.AccentSide = ui::AccentLeft;
        st.Depth = 4;
        st.State = surfaceState(true, false, hover);
        st.Time = time;
        const ui::SurfaceRect in = ui::DrawSurface(dst, x, y, w, h, st);
        const int mx = int(in.X + w / 2);
        // The fixed steps at 100 %; a larger UI scale parts the lines by their heights.
        const double ls = l.cards[i].labelSize;
        // These are line centres, so neighbours part by half of both heights. With heights of 30
        // for the word and 34 for the label, the word is at 17, the label at 51 and the
        // description starts at 75.
        const double wordY = std::max(12.0, ui::TextHeight(16) / 2 + 2);
        const double labelY = wordY + std::max(26.0, (ui::TextHeight(16) + ui::TextHeight(ls)) / 2 + 2);
        const double descY = labelY + std::max(24.0, ui::TextHeight(ls) / 2 + 6);
        ui::DrawUITextCenteredSized(dst, kindWord(c.Type), mx, int(in.Y + wordY), col, 16);
        ui::DrawUITextCenteredSized(dst, c.Label, mx, int(in.Y + labelY), col, ls);
        // The width must stay the one rewardCardLayout fitted the size to, card width less 20, or
        // the text may wrap into more lines than it has room for.
        ui::DrawUITextWrapped(dst, c.Desc, rs::white, in.X + 10, in.Y + descY, w - 20, l.cards[i].descSize);
        const rs::SynergyHints syn = runState && c.Type == kindTower ? synergyHints.ForTowerChoice(owned, c.TowerID)
                                                                     : rs::SynergyHints{};
        // At most two hints fit, centred 46 and 32 above the face's height h, over the key hint.
        for (size_t k = 0; k < syn.hints.size() && k < 2; ++k) {
            const rs::rogueSynergyHint& sh = syn.hints[k];
            ui::DrawUITextCenteredSized(dst, sh.Label, mx, int(in.Y + h - 46 + 14 * double(k)), rs::toRGBA(sh.Color),
                                        ui::FitUIFontSize(sh.Label, w - 16, 14, 7));
        }
        addTooltipHitRect(tipID, x, y, w, h, c.Label, c.Desc, syn.footer, col);
        ui::DrawUITextCenteredSized(dst, hint, mx, int(in.Y + h - hintRise), screenRewardHalfCyan, 15);
    }
}

}  // namespace hw::roguescene
