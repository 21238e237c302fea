/*
 * Picks the user's cache folder from the environment: XDG_CACHE_HOME when set, otherwise .cache
 * under HOME.
 */
#include <cstdlib>
#include <filesystem>

#include "fork/drovik/internal/graphicsdriver/opengl/graphics.hpp"

namespace drovik::opengl {

hw::Result<std::string> userCacheDir() {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg != nullptr && *xdg != '\0') {
        // A relative value is an error and does not fall back to HOME; an empty one counts as
        // unset.
        if (!std::filesystem::path(xdg).is_absolute()) {
            return hw::Fail(hw::Error("path in $XDG_CACHE_HOME is relative"));
        }
        return std::string(xdg);
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') return hw::Fail(hw::Error("neither $XDG_CACHE_HOME nor $HOME are defined"));
    return (std::filesystem::path(home) / ".cache").string();
}

}  // namespace drovik::opengl
