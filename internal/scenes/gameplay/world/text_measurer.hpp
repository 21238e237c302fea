#pragma once

// Text widths as the UI renders them, for the modes' card and button layout.

#include <string_view>

namespace hw::gameplay {

// Widths of single-line texts in reference pixels, as the UI text renders them.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    virtual double MeasureText(std::string_view text, double size, bool heading) = 0;
};

}  // namespace hw::gameplay
