/*
 * Supplies the executable's path on Windows, and a stamp permission step that does nothing.
 */
#include <windows.h>

#include <filesystem>
#include <iterator>

#include "fork/drovik/internal/graphicsdriver/platform.hpp"

namespace drovik::graphicsdriver {

std::string exePath() {
    wchar_t buf[MAX_PATH * 4];
    DWORD n = GetModuleFileNameW(nullptr, buf, static_cast<DWORD>(std::size(buf)));
    // A length that fills the buffer means the path was cut short, so it counts as unknown.
    if (n == 0 || n >= std::size(buf)) return {};
    return std::filesystem::path(std::wstring(buf, n)).string();
}

// Files carry no permission bits here.
void setStampPermissions(const std::string&) {}

}  // namespace drovik::graphicsdriver
