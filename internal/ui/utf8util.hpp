#pragma once

// Rune lengths for the UI's text cutting and caret steps.

#include <cstddef>
#include <string_view>

#include "fork/drovik/text/v2/utf8.hpp"

namespace hw::ui {

// The byte length of the rune at s[i]; a byte that is not valid UTF-8 is a
// rune of one byte.
inline size_t runeLenAt(std::string_view s, size_t i) {
    size_t n = 1;
    drovik::text::decodeAt(s, i, n);
    return n;
}

inline int runeCount(std::string_view s) {
    int n = 0;
    for (size_t i = 0; i < s.size(); i += runeLenAt(s, i)) n++;
    return n;
}

}  // namespace hw::ui
