#pragma once

// The painters every run screen draws cards and relics with, so a card or a
// relic looks the same on the inventory, reward, shop and phone screens.
// Coordinates are reference pixels; an alpha factor is 0..1.

#include <string>
#include <string_view>
#include <utility>

#include "fork/drovik/image.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/rogue/cards.hpp"
#include "internal/rogue/relics.hpp"

namespace hw::roguescreens {

using shapes::RGBA;

inline constexpr RGBA cyan{0, 255, 255, 255}, magenta{255, 0, 255, 255}, green{0, 255, 100, 255},
    amber{255, 190, 60, 255}, red{255, 50, 50, 255}, purple{180, 100, 255, 255}, white{255, 255, 255, 255};

RGBA rogueCardArchetypeColor(const rogue::RogueCard* card);
RGBA rogueCardRarityColor(const rogue::RogueCard* card);
std::string_view rogueCardRarityBadgeLabel(const rogue::RogueCard* card);
int rogueCardRarityNotches(const rogue::RogueCard* card);
RGBA rogueRelicTierColor(const rogue::Relic* relic);
std::string_view rogueRelicTierBadgeLabel(const rogue::Relic* relic);

struct CardColors {
    RGBA Archetype, Rarity;
    double BadgeX = 0;  // the rarity badge's left edge, where it was drawn: the name keeps left of it
};

// The deck card frame; returns the colours even when nothing is drawn.
CardColors drawRogueDeckCardFrame(drovik::Image* dst, const rogue::RogueCard* card, bool highlighted, double x,
                                  double y, double w, double h, double alpha);

// The relic silhouette with its top-right corner cut (plain below a cut of 1).
void drawRogueRelicSDShape(drovik::Image* dst, RGBA c, double x, double y, double w, double h, double cut);
void drawRogueRelicSDOutline(drovik::Image* dst, RGBA c, double x, double y, double w, double h, double cut,
                             double thickness);

// Metrics of a relic chip card of width w.
struct RelicChipMetrics {
    double cut, contactW, stripW, badgeW;
    int contacts;
};
RelicChipMetrics relicChipMetrics(double w);

// The relic chip card; empty title and body fall back to the relic's name
// and description. Returns the accent.
RGBA drawRogueRelicChipCard(drovik::Image* dst, const rogue::Relic* relic, std::string_view title,
                            std::string_view body, bool highlighted, double x, double y, double w, double h,
                            double baseSize, double alpha);
// How much deeper the chip's band under its text box stands than at 100 %:
// it holds a line of baseSize - 3 and grows as that line does.
double rogueRelicChipBandGrowth(double baseSize);
// The least height at which the chip's text box holds its text at the
// smallest size it is fitted to.
double rogueRelicChipLeastHeight(const rogue::Relic* relic, std::string_view title, std::string_view body, double w,
                                 double baseSize);

RGBA heatColor(int64_t heat);
double fitVaveSize(std::string_view text, double width, double maxSize);
double fitTextSize(std::string_view text, double width, double maxSize);
// How much wider a heading label draws at its size than unscaled: what a box
// laid out for it at 100 % grows by (0 where the face did not grow).
double vaveWidthGrowth(std::string_view text, double size);
// The size (from start down by 0.5, not below the floor) at which the text
// wrapped at the width fits the height, and its wrapped height there.
std::pair<double, double> fitWrappedTextSize(std::string_view text, double width, double height, double start,
                                             double floor);

// The deck card face: frame, name, art box with the card's icon, type line,
// description and tag line.
CardColors drawPhysicalRogueDeckCard(drovik::Image* dst, const rogue::RogueCard* card, bool hovered, bool selected,
                                     double x, double y, double w, double h, double textSize, double alpha);
CardColors drawPhysicalRogueDeckCardPresented(drovik::Image* dst, const rogue::RogueCard* card,
                                              std::string_view typeLabel, std::string_view tagLine, bool hovered,
                                              bool selected, double x, double y, double w, double h, double textSize,
                                              double alpha);
// "OVERTURE DECK" (or "DECK CARD" without a card) and "TAG / TAG".
std::string rogueCardTypeLabel(const rogue::RogueCard* card);
std::string rogueCardTagLine(const rogue::RogueCard* card);
double roguePhysicalCardArtHeight(double w);
double inventoryRogueCardHeight(const rogue::RogueCard* card, double w, double textSize, bool phone);

}  // namespace hw::roguescreens

namespace hw::roguescreens {

// The surface state of a run-screen control: 5 disabled, 3 pressed (hovered
// while the left button is held), 4 selected, 1 hovered, 0 idle.
uint8_t rogueControlSurfaceState(bool enabled, bool selected, bool hovered, bool leftHeld);

// The mutation card of the mutation draft and of a mutation reward;
// returns its accent (magenta).
RGBA drawRogueMutationCard(drovik::Image* dst, std::string_view name, std::string_view description, bool hovered,
                           bool selected, double x, double y, double w, double h, double textSize, double alpha,
                           bool leftHeld = false);
// The least height at which a mutation card of width w holds its name for
// text size s and its description at size descSize.
double rogueMutationCardHeight(std::string_view name, std::string_view description, double w, double s,
                               double descSize);
// The middle of the key hint ("[1]", size 15) under a card's description box:
// 18 above the card's foot at 100 %, its grown line kept clear of the box.
double rogueMutationCardHintY(double y, double h);

}  // namespace hw::roguescreens

namespace hw::roguescreens {

// A dealt card's entry: (vertical offset, alpha) of card i at the timer;
// each rises from 40 below and fades in over 0.25 s, 0.1 s after the one before.
std::pair<double, double> cardAnimProgress(double timer, size_t i);

// An act modifier as a whole percentage change, rounded to nearest (1.15
// reads 15, where truncation would show 14); 0 for a value that is not a
// number, held to ±1,000,000.
int64_t modifierPercent(double mult);

}  // namespace hw::roguescreens
