/*
 * Reads USERPROFILE at each call and gives an empty string when it is unset, since a std::string
 * must not be built from null.
 */
#include <cstdlib>

#include "internal/scenes/stageselect/options/options.hpp"
#include "internal/scenes/stageselect/experimental/synesthesia_page.hpp"

// Last: its macros reach nothing above.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace hw::stageselect {

std::string userHomeDir() {
    const char* h = std::getenv("USERPROFILE");
    return h == nullptr ? std::string() : std::string(h);
}

}  // namespace hw::stageselect
