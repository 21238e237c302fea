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

std::optional<std::string> osAccountName() {
    wchar_t name[257];
    DWORD len = 257;
    if (!GetUserNameW(name, &len) || len == 0) return std::nullopt;
    const int wide = int(len - 1);  // the count holds the terminator
    const int n = WideCharToMultiByte(CP_UTF8, 0, name, wide, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return std::nullopt;
    std::string out(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, name, wide, out.data(), n, nullptr, nullptr);
    return out;
}

}  // namespace hw::stageselect
