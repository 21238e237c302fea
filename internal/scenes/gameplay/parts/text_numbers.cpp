#include "internal/scenes/gameplay/parts/text_numbers.hpp"

#include <charconv>

namespace hw::gameplay {

void appendInt(std::string& buf, int64_t v) {
    char tmp[24];
    auto r = std::to_chars(tmp, tmp + sizeof tmp, v);
    buf.append(tmp, size_t(r.ptr - tmp));
}

void appendFixed(std::string& buf, double v, int precision) {
    char tmp[352];  // the longest fixed form of a double with 2 decimals fits
    auto r = std::to_chars(tmp, tmp + sizeof tmp, v, std::chars_format::fixed, precision);
    if (r.ec != std::errc{}) return;
    buf.append(tmp, size_t(r.ptr - tmp));
}

}  // namespace hw::gameplay
