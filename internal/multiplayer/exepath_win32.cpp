/*
 * Asks Windows for the module path of the process itself.
 */
#include <windows.h>

#include <iterator>
#include <string>

#include "internal/multiplayer/exepath.hpp"

namespace hw::multiplayer {

std::filesystem::path runningExecutablePath() {
    wchar_t buf[32768];
    const DWORD n = GetModuleFileNameW(nullptr, buf, static_cast<DWORD>(std::size(buf)));
    // A return equal to the buffer size means the path was cut short.
    if (n == 0 || n >= std::size(buf)) return {};
    return std::filesystem::path(std::wstring(buf, n));
}

}  // namespace hw::multiplayer
