#pragma once

// The geometry of the event, shop and reward screens, shared by their input
// (hover and tap tests) and their drawing. Reference pixels of the desktop
// screen; the lists are held in fixed arrays so a frame allocates nothing.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "internal/scenes/rogue/scene.hpp"

namespace hw::rogue::events {
struct EventDef;
}

namespace hw::roguescene {

// A short text formatted into the caller's buffer (cut to fit), so a frame's
// numbers and labels cost no allocation.
template <size_t N, class... A>
std::string_view formatInto(char (&buf)[N], const char* fmt, A... args) {
    const int n = std::snprintf(buf, N, fmt, args...);
    return {buf, size_t(std::clamp(n, 0, int(N) - 1))};
}

// The act card's title and tagline rows on the current layout and UI scale;
// `shift` is how far the tagline and the rows below it moved down.
struct actCardRows {
    double titleY = 0, titleBottom = 0, taglineY = 0, shift = 0;
};
actCardRows actCardLayout();
// The top of the act card's CONTINUE prompt at its foot.
double actCardPromptTop();

inline constexpr size_t maxEventCards = 4;

struct eventCardText {
    double labelSize = 0, effectSize = 0, descSize = 0;
};

struct eventLayout {
    double categoryY = 0, titleSize = 0, titleY = 0, descWidth = 0, descSize = 0, descY = 0;
    double cardWidth = 0, cardGap = 0, cardsX = 0, cardsY = 0, cardHeight = 0;
    double rerollX = 0, rerollY = 0, rerollWidth = 0, rerollHeight = 0;
    size_t count = 0;  // visible cards laid out (at most four)
    std::array<eventCardText, maxEventCards> cards{};

    roguescreens::screenRect card(size_t k) const {
        return {cardsX + double(k) * (cardWidth + cardGap), cardsY, cardWidth, cardHeight};
    }
    roguescreens::screenRect reroll() const { return {rerollX, rerollY, rerollWidth, rerollHeight}; }
};

// The event screen's layout for the visible choices (indices into the
// event's choices), its category line at `top` (below 0: 46 under the safe
// area's top). More than four are cut to four: a layout never stops the program.
eventLayout buildEventLayout(const rogue::events::EventDef& ev, std::span<const int64_t> visible, double base,
                             int64_t rerolls, double top = -1);

// The draft row's card width, height and gap for n cards.
struct draftCardMetrics {
    double w = 0, h = 0, gap = 0;
};
draftCardMetrics draftCardLayout(size_t n);
// Card i's left edge and the row's top, where the draft draws and hit-tests them.
double draftCardLeft(size_t n, size_t i, const draftCardMetrics& l);
double draftRowTop(const draftCardMetrics& l);

struct shopOfferText {
    double labelSize = 0, descSize = 0, costSize = 0;
    std::string_view modeID;  // a firing-mode skill's mode, else empty
};

struct shopLayout {
    double cardWidth = 0, cardHeight = 0, gap = 0;
    double gridX = 0, gridY = 0, gridWidth = 0, gridHeight = 0, headerTop = 0;
    double buttonHeight = 0, rerollX = 0, rerollY = 0, rerollWidth = 0, leaveX = 0, leaveY = 0, leaveWidth = 0;
    std::array<shopOfferText, 4> offers{};

    roguescreens::screenRect card(size_t i) const {
        return {gridX + double(i % 2) * (cardWidth + gap), gridY + double(i / 2) * (cardHeight + gap), cardWidth,
                cardHeight};
    }
    roguescreens::screenRect reroll() const { return {rerollX, rerollY, rerollWidth, buttonHeight}; }
    roguescreens::screenRect leave() const { return {leaveX, leaveY, leaveWidth, buttonHeight}; }
};

// widestHint: the widest synergy hint an offer shows, as measured at its size;
// hinted: bit i set where offer i shows a synergy hint (its room kept under
// the description).
shopLayout buildShopLayout(std::span<const ShopItem> items, double base, double widestHint = 0, unsigned hinted = 0xF);
// The size at which a cost's drawn text (its digits and " credits") fits.
double fitShopCostTextSize(int64_t cost, double width, double maxSize);

struct rewardCardText {
    double labelSize = 0, descSize = 0, descHeight = 0;
};

struct rewardLayout {
    double cardWidth = 0, cardHeight = 0, gap = 0, firstX = 0, top = 0, titleY = 0;
    size_t count = 0;
    std::array<rewardCardText, Scene::maxRewardChoices> cards{};

    roguescreens::screenRect card(size_t i) const {
        return {firstX + double(i) * (cardWidth + gap), top, cardWidth, cardHeight};
    }
};

// The reward row for at most six choices (a longer list is cut).
rewardLayout rewardCardLayout(std::span<const RewardChoice> choices, double base);

}  // namespace hw::roguescene
