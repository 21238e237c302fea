#pragma once

// What the versus end screen's overview says: the verdict word and the
// career block's lines, bar and which of its rows fit the card.

#include <cstdint>
#include <string>

#include "internal/arena/arena.hpp"
#include "internal/versus/live/career_result.hpp"

namespace hw::versus::present {

// The palette entry a text is drawn in; the end screen maps each to its colour.
enum class endTone : uint8_t { victory, defeat, draw, accent, cyan, magenta, muted };

struct tonedText {
    std::string Text;
    endTone Tone = endTone::accent;
    bool operator==(const tonedText&) const = default;
};

// Result 0 none yet, 1 seat 0 won, 2 seat 1 won, 3 draw.
tonedText versusVerdictWord(uint8_t result, arena::ArenaID localSeat);

tonedText versusCareerStatusLine(const live::VersusCareerMatchState& c);
// How far the bar is filled: the share of the way from the new rank to the next.
double versusCareerProgressFraction(const live::VersusCareerMatchState& c);
// The line under the bar, empty when there is none.
std::string versusCareerNextLine(const live::VersusCareerMatchState& c);

// The career block starts at U; it needs 72 px above the card's bottom, its
// last line 86.
enum class careerBlockFit : uint8_t { none, withoutNextLine, whole };
careerBlockFit versusCareerBlockFit(double cardBottom, double u);

}  // namespace hw::versus::present
