#pragma once

// The copy of the deck's tooltips: an equipped ability's name and numbers,
// and the Reprise's. Built in place into storage the drawing keeps, so a
// hovered card costs no allocation once the texts have been seen.

#include <array>
#include <cstddef>
#include <span>
#include <string>

#include "internal/scenes/gameplay/parts/aria_state.hpp"

namespace hw::gameplay {

struct RepriseState;

struct ariaTooltipCopy {
    std::string title;
    std::array<std::string, 5> lines;
    size_t count = 0;

    ariaTooltipCopy();
    std::span<const std::string> shown() const { return std::span(lines).first(count); }
};

// The ability's tooltip: its description, how it is cast, its timing, its
// effect and its use, the lines without content left out. a.Def must be set.
void buildARIATooltipCopy(const ARIAAbility& a, ariaTooltipCopy& out);
// The Reprise's tooltip: always four lines.
void buildRepriseTooltipCopy(const RepriseState& r, ariaTooltipCopy& out);

}  // namespace hw::gameplay
