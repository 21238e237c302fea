#pragma once

// The co-op screens' upper-cased labels (ASCII names and identifiers).

#include <cctype>
#include <string>
#include <string_view>

namespace hw::gameplay {

inline std::string coopUpper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace hw::gameplay
