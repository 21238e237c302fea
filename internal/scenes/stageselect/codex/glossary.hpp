#pragma once

// The GLOSSARY tab: a landing grid of four sections, each a scrollable grid
// of item cards beside (or above) a detail pane for the selected item.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/draw/primitives.hpp"

namespace hw::data {
struct TowerDef;
struct SynergyDef;
}

namespace hw::stageselect {

inline constexpr int GlossaryEnemies = 0, GlossaryTowers = 1, GlossaryCorruptions = 2, GlossarySynergies = 3;
inline constexpr int glossaryEnemyCount = 30, glossaryTowerCount = 21, glossaryCorruptionCount = 15;

// The tab's state; each section keeps its own selection.
struct glossaryTabState {
    int glossarySection = 0;
    int selectedEnemy = 0, selectedGlossaryTower = 0, selectedGlossaryCorruption = 0, selectedGlossarySynergy = 0;
    double glossaryScrollOffset = 0, glossaryDetailScrollOffset = 0, glossaryDetailMaxScroll = 0;
    bool glossaryDragDetail = false;

    // The detail's stat rows of the enemies and towers pages, rebuilt when
    // the selection or the section changes.
    std::vector<std::string> cachedGlossaryLabels, cachedGlossaryValues;
    int cachedGlossaryEnemy = -1, cachedGlossaryTower = -1, cachedGlossarySection = -1;
    bool cachedGlossarySeen = false;

    // The synergy detail's effect lines, built when the selection changes.
    int synergyLinesFor = -1;
    std::vector<std::string> synergyEffectLines;
    std::string synergyPlusLine;

};

// Reused storage of a frame's word wrapping.
struct wrapScratch {
    std::vector<std::string_view> words;
    std::vector<std::string> lines;
    std::string buf;
};

// The towers page's detail, laid out once per selection and pane: lines at
// offsets from the pane's scrolled top.
struct glossaryPlacedLine {
    std::string text;
    shapes::RGBA color;
    double size = 0, x = 0, y = 0;
    double h = 0;  // the line's measured height at its size
};
struct glossaryTowerDetailLines {
    std::vector<glossaryPlacedLine> lines;
    std::vector<std::string> labels, values;
    double x = -1, w = -1, L = -1;
    double nameTop = 0, nameH = 0, statsTop = 0, end = 0;
    double valueX = 130;  // the stat values' column, from the pane's left
};
// A tower's stat rows ("Damage:" and its value, ...) in the page's order.
void glossaryTowerStatRows(const data::TowerDef& d, std::vector<std::string>& labels, std::vector<std::string>& values);

// The one layout of the four section pages.
struct glossaryCardLayout {
    int columns = 1;
    bool scrollbarInside = false;
    double gridX = 0, gridY = 0, gridW = 0, gridH = 0;
    double detailX = 0, detailY = 0, detailW = 0, detailH = 0;
    double cardW = 0, cardH = 0, gap = 0;
};

// The enemies' and towers' sections in display order.
std::span<const std::string_view> glossaryEnemyIDs();
std::span<const std::string_view> glossaryTowerIDs();
// The total synergy XP a level needs: 0 up to level 1, none past 10.
int64_t synergyLevelThreshold(int64_t level);

// A corruption category's colour: white past the three known ones.
shapes::RGBA corruptionCategoryColor(int64_t category);
int glossaryCorruptionEffectID(int index);

// Optional on the hub's SaveManager: a synergy's XP and level.
class synergyProgressReader {
public:
    virtual ~synergyProgressReader() = default;
    virtual int64_t GetSynergyXP(std::string_view synergy) = 0;
    virtual int64_t GetSynergyLevel(std::string_view synergy) = 0;
};

// A synergy's two colours: its first and last towers', or its own.
std::pair<shapes::RGBA, shapes::RGBA> synergyColors(const data::SynergyDef& s);
// How far a level's XP has come: the level's bounds and the bar's fraction
// (full from level 5).
struct synergyXPSpan {
    double lo = 0, hi = 0, fraction = 0;
};
synergyXPSpan synergyXPProgress(int64_t level, int64_t xp);
void drawSynergyTowerIconStrip(drovik::Image* dst, const data::SynergyDef& s, bool locked, double x, double y, double w,
                               double h, double time);
void drawSynergyXPBar(drovik::Image* dst, const data::SynergyDef& s, int64_t level, int64_t xp, double x, double y,
                      double w, double h);
// The towers' names in their colours, joined by " + ".
double drawColoredTowerNames(drovik::Image* dst, const data::SynergyDef& s, double x, double y, double size);
double measureColoredTowerNames(const data::SynergyDef& s, double size);
double drawColoredTowerNamesWrapped(drovik::Image* dst, const data::SynergyDef& s, double x, double y, double w,
                                    double size);
double measureColoredTowerNamesWrapped(const data::SynergyDef& s, double w, double size);

double glossarySynergyContentHeight(const glossaryCardLayout& l, int items);
double glossarySynergyMaxScroll(const glossaryCardLayout& l, int items);
// The card under a point, or -1 (outside the grid, in a gap, past the items).
int glossaryCardIndexAt(int columns, int items, const glossaryCardLayout& l, double x, double y, double scroll);

// Greedy word wrap at the UI font: a word wider than the width keeps a line
// of its own. Returns the number of lines, the first entries of out; the
// storage of out and buf is reused and out never shrinks.
size_t wrapWordsInto(std::vector<std::string>& out, std::string& buf, std::span<const std::string_view> words,
                   double maxWidth, double fontSize);
std::vector<std::string> wrapWords(std::span<const std::string_view> words, double maxWidth, double fontSize);
// The words of a text, split on runs of white space, into reused storage.
void splitWords(std::vector<std::string_view>& out, std::string_view text);
// The largest size from largest down by 0.5 at which the wrapped text fits
// the box's height; smallest when none does.
double fitWrappedUIFontSize(wrapScratch& w, std::string_view text, double width, double height, double largest,
                             double smallest);
void drawCenteredWrappedUIText(drovik::Image* dst, wrapScratch& w, std::string_view text, shapes::RGBA c, double cx,
                               double top, double width, double height, double largest, double smallest);
// The same with a vertical gradient, alternating per line; the block's height.
double drawCenteredWrappedGradientUIText(drovik::Image* dst, wrapScratch& w, std::string_view text, shapes::RGBA top,
                                         double cx, double y, double width, double boxH, double largest,
                                         double smallest, shapes::RGBA bottom);
struct glossaryPill {
    std::string_view text;
    shapes::RGBA color;
};
void drawGlossaryCardPillRow(drovik::Image* dst, std::span<const glossaryPill> pills, double x, double y, double w,
                             double h);

}  // namespace hw::stageselect
