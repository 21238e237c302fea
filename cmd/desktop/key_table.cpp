/*
 * Fills a name-to-key map once at construction, then answers exact, case-sensitive lookups from
 * it.
 */
#include "cmd/desktop/key_table.hpp"

namespace desktop {

keyTable::keyTable() {
    for (int k = 0; k <= int(drovik::KeyMax); ++k) {
        auto name = drovik::KeyString(drovik::Key(k));
        if (!name.empty()) ids.emplace(std::move(name), drovik::Key(k));
    }
    // Relies on the digit codes being consecutive: "3" maps to KeyDigit0 + 3.
    for (int d = 0; d <= 9; ++d) ids.emplace(std::to_string(d), drovik::Key(int(drovik::KeyDigit0) + d));
}

std::optional<drovik::Key> keyTable::find(std::string_view name) const {
    // The map's std::less<> compares the view directly, so no temporary string is built.
    auto it = ids.find(name);
    if (it == ids.end()) return std::nullopt;
    return it->second;
}

}  // namespace desktop
