/*
 * Implements for Linux the system facts and path hooks that the folder rules rely on. An unset
 * variable and an empty one look the same to callers.
 */
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "internal/appdir/appdir.hpp"
#include "internal/appdir/platform.hpp"

namespace hw::appdir {

std::string systemName() { return "linux"; }

std::string systemEnv(std::string_view name) {
    const char* v = std::getenv(std::string(name).c_str());
    return v != nullptr ? std::string(v) : std::string();
}

std::string systemHome() {
    if (std::string h = systemEnv("HOME"); !h.empty()) return h;
    // No HOME: ask the user database.
    std::vector<char> buf(16384);
    passwd pw{};
    passwd* res = nullptr;
    // The call returns 0 with a null res when the user has no entry. pw_dir points into buf, so it
    // is copied into the returned string before buf goes away.
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &res) == 0 && res != nullptr && res->pw_dir != nullptr) {
        return res->pw_dir;
    }
    return "";
}

std::error_code makeDir(const std::filesystem::path& p, unsigned mode) {
    if (::mkdir(p.c_str(), static_cast<mode_t>(mode)) != 0) return {errno, std::generic_category()};
    return {};
}

char pathSeparator() { return '/'; }
bool isPathSeparator(char c) { return c == '/'; }
size_t pathVolume(std::string_view, std::string&) { return 0; }

}  // namespace hw::appdir
