#pragma once

// The run cards' icons: a glyph chosen by the card's tags over a base ring and
// a fingerprint of the card's seed, in two colours handed in by the card
// frame. One card always draws the same icon, scaled to its rectangle.

#include <cstdint>

#include "fork/drovik/image.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/rogue/cards.hpp"

namespace hw::rogueicons {

using shapes::RGBA;

// Colour B is packed with red in the lowest byte, then green, blue and alpha.
// The intensity is clamped to 0..1. A null card draws the "damage" burst
// with seed 1; nothing is drawn without a target or for an empty rectangle.
void DrawCardIcon(drovik::Image* dst, const rogue::RogueCard* card, RGBA colorA, double x, double y, double w,
                  double h, double intensity, std::uint32_t colorB);

}  // namespace hw::rogueicons
