/*
 * Selects the Linux mapping lines and names the single embedded database that LoadEmbedded reads
 * on this platform.
 */
#include "fork/drovik/internal/gamepaddb/gamepaddb.hpp"
#include "fork/drovik/internal/gamepaddb/platform.hpp"

namespace drovik::gamepaddb {

Platform CurrentPlatform() { return Platform::Linux; }

std::span<const char* const> embeddedFiles() {
    static constexpr const char* files[] = {"gamepaddb/gamecontrollerdb_linux.db"};
    return files;
}

}  // namespace drovik::gamepaddb
