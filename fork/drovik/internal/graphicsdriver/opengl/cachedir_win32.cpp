/*
 * Returns the LocalAppData environment value as the cache folder, or an error when it is unset or
 * empty.
 */
#include <cstdlib>

#include "fork/drovik/internal/graphicsdriver/opengl/graphics.hpp"

namespace drovik::opengl {

hw::Result<std::string> userCacheDir() {
    const char* local = std::getenv("LocalAppData");
    if (local == nullptr || *local == '\0') return hw::Fail(hw::Error("%LocalAppData% is not defined"));
    return std::string(local);
}

}  // namespace drovik::opengl
