#pragma once

// What the folder code needs of the running system, one file per platform.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace hw::appdir {

// Creates one folder with the given permission bits (where the system has them).
std::error_code makeDir(const std::filesystem::path& p, unsigned mode);

// The separator paths are joined with, and whether c separates.
char pathSeparator();
bool isPathSeparator(char c);
// The length of p's leading volume, which cleaning keeps as it is, and in
// vol its cleaned form ("C:", or a network share's leading pair); 0 where
// the system has no volumes.
size_t pathVolume(std::string_view p, std::string& vol);

}  // namespace hw::appdir
