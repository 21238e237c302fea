
/*
 * Reads HOME at each call; an unset variable gives an empty string, since a std::string must not
 * be built from null.
 */
#include <cstdlib>

#include "internal/scenes/stageselect/options/options.hpp"
#include "internal/scenes/stageselect/experimental/synesthesia_page.hpp"

namespace hw::stageselect {

std::string userHomeDir() {
    const char* h = std::getenv("HOME");
    return h == nullptr ? std::string() : std::string(h);
}

}  // namespace hw::stageselect
