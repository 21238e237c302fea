#pragma once

// How much taller (or wider) a text stands at the UI scale, or at the least
// readable size a small window lifts it to, than at its own size: 0 where
// neither grows it, so a layout that adds it to its offsets keeps its 100 %
// places exactly and gives taller lines their room.

#include <string_view>

namespace hw::ui {

double VaveTextGrowth(double size);  // the vector face's line, as VaveTextHeight
double TextGrowth(double size);      // the UI face's line, as TextHeight
double TextWidthGrowth(std::string_view text, double size);  // the UI face's width, as MeasureText
// The size a UI-face text stands at 100 % in this window: its own, or the
// least readable one where that is larger. Drawn at it, a small text grows
// with the UI scale from what the player reads at 100 %, not from below it.
double ReadableBaseSize(double size);
// How much taller a text drawn at ReadableBaseSize(size) stands than at its
// own size: the readable floor's lift at 100 % and the UI scale's on top.
double ReadableBaseGrowth(double size);

}  // namespace hw::ui
