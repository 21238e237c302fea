#pragma once

// What the folder code needs of the running system, one file per platform.

#include <filesystem>
#include <system_error>

namespace hw::appdir {

// Creates one folder with the given permission bits (where the system has them).
std::error_code makeDir(const std::filesystem::path& p, unsigned mode);

}  // namespace hw::appdir
