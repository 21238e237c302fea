/*
 * Answers what the folder code asks of Windows: environment values, the home folder, path syntax
 * and folder creation. Text is UTF-8 on the caller's side and UTF-16 at the system calls, so
 * systemEnv passes the name through widen and the value back through narrow. Nothing is kept
 * between calls.
 */
#include <windows.h>

#include <cwchar>
#include <vector>

#include "internal/appdir/appdir.hpp"
#include "internal/appdir/platform.hpp"

namespace hw::appdir {
namespace {

std::wstring widen(std::string_view s) {
    if (s.empty()) return {};
    // The first call only measures; given an explicit source length, n counts no terminating null.
    int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n);
    return out;
}

std::string narrow(const wchar_t* s, size_t len) {
    if (len == 0) return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, s, static_cast<int>(len), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, s, static_cast<int>(len), out.data(), n, nullptr, nullptr);
    return out;
}

}  // namespace

std::string systemName() { return "windows"; }

std::string systemEnv(std::string_view name) {
    std::wstring wname = widen(name);
    DWORD n = GetEnvironmentVariableW(wname.c_str(), nullptr, 0);
    if (n == 0) return "";
    std::vector<wchar_t> buf(n);
    DWORD got = GetEnvironmentVariableW(wname.c_str(), buf.data(), n);
    // The measuring call counts the terminating null and a successful read does not, so got >= n
    // means the value grew between the two calls.
    if (got == 0 || got >= n) return "";
    return narrow(buf.data(), got);
}

// The home folder as Windows reports it to programs: USERPROFILE.
std::string systemHome() { return systemEnv("USERPROFILE"); }

std::error_code makeDir(const std::filesystem::path& p, unsigned) {
    if (!CreateDirectoryW(p.c_str(), nullptr)) {
        DWORD e = GetLastError();
        if (e == ERROR_ALREADY_EXISTS) return std::make_error_code(std::errc::file_exists);
        return {static_cast<int>(e), std::system_category()};
    }
    return {};
}

char pathSeparator() { return '\\'; }
bool isPathSeparator(char c) { return c == '\\' || c == '/'; }

size_t pathVolume(std::string_view p, std::string& vol) {
    // Only a letter makes a drive: "c:/x" yields "c:" and 2, while "1:\a" falls through to 0.
    if (p.size() >= 2 && p[1] == ':' && ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'))) {
        vol.assign(p.substr(0, 2));
        return 2;
    }
    if (p.size() >= 2 && isPathSeparator(p[0]) && isPathSeparator(p[1])) {
        vol = "\\\\";  // a network share keeps its leading pair
        return 2;
    }
    return 0;
}

}  // namespace hw::appdir
