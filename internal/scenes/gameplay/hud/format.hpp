#pragma once

// Number and text helpers every HUD label goes through: checked conversions
// of reals to integers and colour channels, percentages from multipliers, and
// cuts that never split a UTF-8 code point.

#include <cstdint>
#include <string>
#include <string_view>

#include "internal/scenes/gameplay/parts/text_numbers.hpp"

namespace hw::gameplay::hud {

// The whole part toward zero; NaN, infinities and values beyond the 64-bit
// range give the fallback instead of undefined behaviour.
int64_t checkedInt(double v, int64_t fallback = 0);
// A colour channel or alpha: the whole part clamped to 0..255, NaN gives 0.
uint8_t checkedChannel(double v);
// A fraction clamped to 0..1; NaN gives 0 (an empty bar, a zero scroll).
double checkedFraction(double v);
// num / den as a fraction of 0..1; a zero or non-finite denominator gives 0.
double safeRatio(double num, double den);
// The change a multiplier makes, in whole percent truncated toward zero, as
// the double computes it: 1.25 gives 25, 1.2 gives 19 ((1.2 - 1) x 100 is just
// below 20), 0.85 gives -15.
int64_t multiplierPercent(double mult);

// A fraction as whole percent, truncated: 0.355 gives 35. The decimal a
// fraction was written as is honoured (0.29 gives 29, not the 28 its binary
// form would truncate to).
int64_t truncPercent(double fraction);

// The decimal form of v (the most negative value too); v in fixed notation,
// correctly rounded to precision decimals.
using gameplay::appendFixed;
using gameplay::appendInt;

// The longest prefix of s of at most maxBytes that ends on a code-point boundary.
std::string_view utf8Prefix(std::string_view s, size_t maxBytes);
// ASCII a-z to A-Z, in place; other bytes are kept.
void asciiUpperInPlace(std::string& s, size_t from = 0);

}  // namespace hw::gameplay::hud
