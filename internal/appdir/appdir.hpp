#pragma once

// The per-user data folder of the game. Resolved once per run; the first
// resolution also moves the folder older versions used (".Halcyonwarde" in
// the home folder) into the new place, never overwriting anything there.

#include <functional>
#include <string>
#include <string_view>

#include "internal/core/error.hpp"

namespace hw::appdir {

// The data folder. The first call resolves it and runs the legacy-folder
// migration; concurrent first calls wait for it. Never fails: the worst case
// is ".". Does not create the folder itself.
std::string HalcyonwardeDir();

// Keeps the first resolution away from the legacy folder (hermetic runs).
// Must be called before anything resolves the folder.
void DisableMigration();

// The steps below make up the first resolution. They take the system's
// name, environment and home folder as arguments so that every row of the
// folder rules can be exercised on any machine.

// name -> value, empty when unset.
using EnvLookup = std::function<std::string(std::string_view)>;

// The folder for the given system: "windows", "linux" or any other name.
std::string resolveDesktopDir(std::string_view system, const EnvLookup& env, std::string_view home);

// What the first call of HalcyonwardeDir does with the given system facts:
// resolveDesktopDir, then (when migrate is true) the legacy-folder migration.
std::string resolveFolder(std::string_view system, const EnvLookup& env, std::string_view home, bool migrate);

// The home folder joined with ".Halcyonwarde", or "" without a home folder.
std::string legacyDir(std::string_view home);

// Moves or merges legacy into dst; every failure is logged and left there.
void migrateLegacyDir(const std::string& legacy, const std::string& dst);

struct MergeCounts {
    int Moved = 0;
    int Conflicts = 0;
};
// Merges the folder src into dst, adding to counts; stops at the first error.
Result<void> mergeDir(const std::string& src, const std::string& dst, MergeCounts& counts);

// Removes the folders left empty under dir, depth first, dir included.
void cleanupEmptyDirs(const std::string& dir);

// Both paths name the same folder after lexical cleaning.
bool samePath(std::string_view a, std::string_view b);

// Lexical cleaning with this system's separator: doubled separators, "."
// and resolvable ".." components removed; "" becomes ".".
std::string cleanPath(std::string_view p);

// The non-empty parts joined with this system's separator and cleaned.
std::string joinPath(std::initializer_list<std::string_view> parts);

// Facts of the running system.
std::string systemName();
std::string systemHome();
std::string systemEnv(std::string_view name);

}  // namespace hw::appdir
