#pragma once

// Layout helpers the run screens share: a row of equal cards fitted into
// the safe width. Wrapped text is fitted with the run-screen kit's
// `fitWrappedTextSize` (internal/render/roguescreens/painters.hpp).

#include <cstdint>

namespace hw::roguescene {

struct cardRow {
    double cardWidth = 0, gap = 0, x = 0;
};

// n cards of the width with the gap, centred in the safe area that starts
// at `safeLeft` and is `safeWidth` wide; shrunk (never enlarged) so the row
// keeps the margin on both sides. n below 1 counts as 1.
cardRow scaledCardRow(int64_t n, double cardWidth, double gap, double margin, double safeLeft, double safeWidth);
// The same on the current layout's safe area.
cardRow scaledCardRow(int64_t n, double cardWidth, double gap, double margin);

}  // namespace hw::roguescene
