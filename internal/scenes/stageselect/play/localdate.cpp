/*
 * Reads the local clock for today, and turns a fixed-width date text into a tm, checking shape,
 * then digits, then calendar.
 */
#include "internal/scenes/stageselect/play/localdate.hpp"

#include <charconv>
#include <string>

#include "internal/core/format.hpp"
#include "internal/core/localtime.hpp"

namespace hw::stageselect {

std::tm localDate() { return LocalTime(std::time(nullptr)); }

Result<std::tm> ParseLocalDate(std::string_view text) {
    const auto bad = [&] { return Fail(Errorf("date %q is not a day written YYYY-MM-DD", std::string(text))); };
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return bad();
    const auto number = [&](size_t at, size_t n, int& v) {
        const char* b = text.data() + at;
        const auto [end, ec] = std::from_chars(b, b + n, v);
        // from_chars takes a leading minus and stops early at a non-digit, so a month "1x" ends
        // one character short and fails.
        return ec == std::errc() && end == b + n && *b != '-' && *b != '+';
    };
    int y = 0, m = 0, d = 0;
    if (!number(0, 4, y) || !number(5, 2, m) || !number(8, 2, d) || y < 1900 || m < 1 || m > 12 || d < 1) return bad();
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // 2028-02-29 passes as 28 + 1; 1900-02-29 fails, since 1900 divides by 100 but not by 400.
    if (d > days[m - 1] + (m == 2 && leap ? 1 : 0)) return bad();
    std::tm t{};
    t.tm_year = y - 1900, t.tm_mon = m - 1, t.tm_mday = d;
    return t;
}

}  // namespace hw::stageselect
