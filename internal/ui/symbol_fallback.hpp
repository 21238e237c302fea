#pragma once

// UI text with a symbol the UI font lacks draws that symbol from the vector
// letters of the heading text.

#include <string_view>
#include <utility>

#include "fork/drovik/image.hpp"
#include "internal/ui/vave2/rgba.hpp"

namespace hw::ui {

bool uiFontHasRune(char32_t r);
// Whether UI text can show the rune at all: from the font or the vector letters.
bool UITextHasGlyph(char32_t r);
bool uiTextNeedsSymbols(std::string_view text);
// n: the effective size, as the uncached measure takes it.
std::pair<double, double> measureUITextWithSymbols(std::string_view text, double n);
void drawUITextWithSymbols(drovik::Image* dst, std::string_view text, RGBA c, double x, double y, double size);

}  // namespace hw::ui
