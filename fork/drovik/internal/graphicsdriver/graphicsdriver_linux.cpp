/*
 * Finds the running executable's path through procfs and sets the permissions of a stamp file;
 * neither reports why it failed.
 */
#include <filesystem>
#include <system_error>

#include "fork/drovik/internal/graphicsdriver/platform.hpp"

namespace drovik::graphicsdriver {

std::string exePath() {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return p.string();
}

void setStampPermissions(const std::string& path) {
    std::error_code ec;
    // Mode 0644; a failure lands in ec and is dropped.
    std::filesystem::permissions(path,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                     std::filesystem::perms::group_read | std::filesystem::perms::others_read,
                                 ec);
}

}  // namespace drovik::graphicsdriver
