#pragma once

// How much taller a text stands at the UI scale than at 100 %: 0 at or below
// it, so a layout that adds it to its offsets keeps its 100 % places exactly
// and gives a larger scale's taller lines their room.

namespace hw::ui {

double VaveTextGrowth(double size);  // the vector face's line, as VaveTextHeight
double TextGrowth(double size);      // the UI face's line, as TextHeight

}  // namespace hw::ui
