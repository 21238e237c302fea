#pragma once

// The keys as the gameplay scene names them: the engine's public names ("H",
// "Slash", "PageUp", "F3") and the top row's digits by their digits ("1").
// The layout's names are not used: they exist only during the run and name
// no function keys.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "fork/drovik/keys.hpp"

namespace desktop {

class keyTable {
public:
    keyTable();
    std::optional<drovik::Key> find(std::string_view name) const;

private:
    std::map<std::string, drovik::Key, std::less<>> ids;
};

}  // namespace desktop
