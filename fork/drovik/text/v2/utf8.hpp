#pragma once

// UTF-8 decoding for the text shaper and the UI's text helpers.

#include <cstddef>
#include <string_view>

namespace drovik::text {

// The code point at s[i] and its length n; an invalid byte is U+FFFD of length one.
inline char32_t decodeAt(std::string_view s, size_t i, size_t& n) {
    auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    n = 1;
    if (c < 0x80) return c;
    auto cont = [&](size_t k) { return k < s.size() && (b(k) & 0xC0) == 0x80; };
    if (c >= 0xC2 && c <= 0xDF && cont(i + 1)) {
        n = 2;
        return char32_t(c & 0x1F) << 6 | (b(i + 1) & 0x3F);
    }
    if (c >= 0xE0 && c <= 0xEF && cont(i + 1) && cont(i + 2)) {
        char32_t r = char32_t(c & 0x0F) << 12 | char32_t(b(i + 1) & 0x3F) << 6 | (b(i + 2) & 0x3F);
        if (r >= 0x800 && (r < 0xD800 || r > 0xDFFF)) {
            n = 3;
            return r;
        }
    }
    if (c >= 0xF0 && c <= 0xF4 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
        char32_t r = char32_t(c & 0x07) << 18 | char32_t(b(i + 1) & 0x3F) << 12 | char32_t(b(i + 2) & 0x3F) << 6 |
                     (b(i + 3) & 0x3F);
        if (r >= 0x10000 && r <= 0x10FFFF) {
            n = 4;
            return r;
        }
    }
    return 0xFFFD;
}

}  // namespace drovik::text
