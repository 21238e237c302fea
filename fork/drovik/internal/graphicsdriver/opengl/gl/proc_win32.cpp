/*
 * Finds the address of a GL function on Windows. The first lookup loads opengl32.dll, once per
 * process, and each lookup asks wglGetProcAddress before the DLL's own export table; Windows error
 * codes become hw::Error.
 */
#include <windows.h>

#include <mutex>
#include <string>

#include "fork/drovik/internal/graphicsdriver/opengl/gl/gl.hpp"
#include "internal/core/format.hpp"

namespace drovik::gl {
namespace {

std::once_flag loadOnce;
HMODULE opengl32 = nullptr;
FARPROC wglGetProcAddressFn = nullptr;
// Kept from the one load attempt, so later calls report the same cause.
DWORD loadError = 0;

void loadOpenGL32() {
    // Searches just the system directory, so a DLL beside the program is not picked up.
    opengl32 = LoadLibraryExW(L"opengl32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (opengl32 == nullptr) {
        loadError = GetLastError();
        return;
    }
    wglGetProcAddressFn = GetProcAddress(opengl32, "wglGetProcAddress");
    if (wglGetProcAddressFn == nullptr) loadError = GetLastError();
}

hw::Error systemError(DWORD code) {
    char buf[512] = {};
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, buf,
                             sizeof buf, nullptr);
    std::string msg(buf, n);
    while (!msg.empty() && (msg.back() == '\n' || msg.back() == '\r')) msg.pop_back();
    if (msg.empty()) msg = hw::Sprintf("Errno %d", static_cast<unsigned long long>(code));
    return hw::Error(msg, nullptr, static_cast<long long>(code));
}

}  // namespace

hw::Result<std::uintptr_t> getProcAddress(std::string_view name) {
    std::call_once(loadOnce, loadOpenGL32);
    if (wglGetProcAddressFn == nullptr) return hw::Fail(systemError(loadError));
    std::string c(name);
    // Clears a code left by earlier calls, which would pass for a failure of this lookup below.
    SetLastError(0);
    auto wgl = reinterpret_cast<PROC(WINAPI*)(LPCSTR)>(reinterpret_cast<void*>(wglGetProcAddressFn));
    PROC p = wgl(c.c_str());
    if (p != nullptr) return reinterpret_cast<std::uintptr_t>(p);
    DWORD e = GetLastError();
    if (e != 0 && e != ERROR_PROC_NOT_FOUND) {
        return hw::Fail(hw::Errorf("gl: wglGetProcAddress failed for %s: %w", c, systemError(e)));
    }
    // The GL 1.1 functions come from here: wglGetProcAddress returns null for them.
    FARPROC exp = GetProcAddress(opengl32, c.c_str());
    if (exp == nullptr) return hw::Fail(systemError(GetLastError()));
    return reinterpret_cast<std::uintptr_t>(exp);
}

}  // namespace drovik::gl
