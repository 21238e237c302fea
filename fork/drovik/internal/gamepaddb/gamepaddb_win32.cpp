/*
 * Selects the Windows mapping lines and names two embedded databases; an identifier in both keeps
 * the entry from the second, loaded last.
 */
#include "fork/drovik/internal/gamepaddb/gamepaddb.hpp"
#include "fork/drovik/internal/gamepaddb/platform.hpp"

namespace drovik::gamepaddb {

Platform CurrentPlatform() { return Platform::Windows; }

std::span<const char* const> embeddedFiles() {
    static constexpr const char* files[] = {"gamepaddb/gamecontrollerdb_windows.db",
                                            "gamepaddb/gamecontrollerdb_xinput.db"};
    return files;
}

}  // namespace drovik::gamepaddb
