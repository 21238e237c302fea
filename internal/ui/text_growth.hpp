#pragma once

// How much taller (or wider) a text stands at the UI scale than at 100 %: 0
// at or below it, so a layout that adds it to its offsets keeps its 100 %
// places exactly and gives a larger scale's taller lines their room.

#include <string_view>

namespace hw::ui {

double VaveTextGrowth(double size);  // the vector face's line, as VaveTextHeight
double TextGrowth(double size);      // the UI face's line, as TextHeight
double TextWidthGrowth(std::string_view text, double size);  // the UI face's width, as MeasureText

}  // namespace hw::ui
