/*
 * Works out where the game keeps its per-user data and brings an older home-folder directory over
 * to that place. HalcyonwardeDir runs the whole chain once: system facts go to resolveFolder,
 * which picks the path by text rules alone and then, if allowed, hands the old and new paths to
 * migrateLegacyDir. That tries a single rename first and falls back to an entry-by-entry merge,
 * followed by removal of emptied folders. Migration errors travel up as Result values and end as
 * log lines, so they do not change the path returned.
 */
#include "internal/appdir/appdir.hpp"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

#include "internal/appdir/platform.hpp"
#include "internal/core/format.hpp"
#include "internal/core/log.hpp"

namespace hw::appdir {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view appDirName = "Halcyonwarde";
constexpr std::string_view legacyDirName = ".Halcyonwarde";
constexpr std::string_view tag = "[APPDIR]";

std::atomic<bool> migrationDisabled{false};

std::string_view trimSpace(std::string_view s) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

// Paths are carried as UTF-8 text and converted at the file-system calls.
fs::path toPath(std::string_view s) {
    // Going through char8_t makes the path constructor read the bytes as UTF-8; plain char would
    // mean the system's narrow encoding, which on Windows need not be UTF-8.
    return fs::path(std::u8string(reinterpret_cast<const char8_t*>(s.data()), s.size()));
}

std::string fromPath(const fs::path& p) {
    std::u8string u = p.u8string();
    return std::string(reinterpret_cast<const char*>(u.data()), u.size());
}

Error pathError(std::string_view op, const fs::path& p, const std::error_code& ec) {
    return Error(Sprintf("%s %s: %s", op, fromPath(p), ec.message()));
}

bool notFound(const fs::file_status& st) { return st.type() == fs::file_type::not_found; }

// Creates p and any missing parents with the given permission bits.
Result<void> mkdirAll(const fs::path& p, unsigned mode) {
    std::error_code ec;
    fs::file_status st = fs::status(p, ec);
    if (!ec && fs::is_directory(st)) return Ok();
    if (!ec) return Fail(pathError("mkdir", p, std::make_error_code(std::errc::not_a_directory)));
    fs::path parent = p.parent_path();
    // Parents come first. The recursion ends at an existing folder, at an empty parent (as for
    // "a") or at a root, whose parent is itself. With only / present, /a/b makes /a and then /a/b.
    if (!parent.empty() && parent != p) {
        if (auto r = mkdirAll(parent, mode); !r) return r;
    }
    if (std::error_code mk = makeDir(p, mode); mk) {
        // Someone else may have made it in the meantime.
        std::error_code again;
        if (fs::is_directory(fs::status(p, again)) && !again) return Ok();
        return Fail(pathError("mkdir", p, mk));
    }
    return Ok();
}

unsigned permBits(const fs::file_status& st) { return static_cast<unsigned>(st.permissions()) & 0777u; }

// The names are a sorted snapshot taken before the caller moves or removes anything, so changes to
// the folder cannot disturb the walk and entries are handled in a fixed order.
Result<std::vector<std::string>> listNames(const fs::path& dir) {
    std::error_code ec;
    std::vector<std::string> names;
    fs::directory_iterator it(dir, ec);
    if (ec) return Fail(pathError("open", dir, ec));
    for (fs::directory_iterator end; it != end; it.increment(ec)) {
        names.push_back(fromPath(it->path().filename()));
    }
    // A failing increment turns the iterator into the end iterator, so a read error leaves the
    // loop like a normal finish and shows only here.
    if (ec) return Fail(pathError("readdirent", dir, ec));
    std::sort(names.begin(), names.end());
    return names;
}

Result<bool> sameFileContents(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    auto sa = fs::file_size(a, ec);
    if (ec) return Fail(pathError("stat", a, ec));
    auto sb = fs::file_size(b, ec);
    if (ec) return Fail(pathError("stat", b, ec));
    if (sa != sb) return false;
    auto readAll = [](const fs::path& p) -> Result<std::string> {
        std::ifstream in(p, std::ios::binary);
        if (!in) return Fail(Error(Sprintf("open %s: cannot read", fromPath(p))));
        std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad()) return Fail(Error(Sprintf("read %s: read failed", fromPath(p))));
        return data;
    };
    auto da = readAll(a);
    if (!da) return Fail(da.error());
    auto db = readAll(b);
    if (!db) return Fail(db.error());
    return *da == *db;
}

Result<void> moveFile(const fs::path& src, const fs::path& dst, unsigned) {
    if (auto r = mkdirAll(dst.parent_path(), 0755); !r) return r;
    std::error_code ec;
    // A rename can replace an existing file without warning, so the caller has to find dst free
    // first, as mergeDir does.
    fs::rename(src, dst, ec);
    if (!ec) return Ok();
    // Another volume: copy the bytes (the copy takes the source's permission
    // bits), then drop the source.
    if (!fs::copy_file(src, dst, fs::copy_options::overwrite_existing, ec)) {
        return Fail(pathError("copy", src, ec ? ec : std::make_error_code(std::errc::io_error)));
    }
    // remove gives false without an error when the file is already gone, which counts as done.
    if (!fs::remove(src, ec) && ec) return Fail(pathError("remove", src, ec));
    return Ok();
}

}  // namespace

std::string cleanPath(std::string_view p) {
    std::string vol;
    p.remove_prefix(pathVolume(p, vol));
    bool rooted = !p.empty() && isPathSeparator(p[0]);
    std::vector<std::string_view> parts;
    size_t i = 0;
    while (i < p.size()) {
        while (i < p.size() && isPathSeparator(p[i])) ++i;
        size_t start = i;
        while (i < p.size() && !isPathSeparator(p[i])) ++i;
        std::string_view part = p.substr(start, i - start);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // A ".." cancels the last real component. With none to cancel it is kept in a relative
            // path and dropped at a root: ../a/.. gives .., while /a/../../b gives /b.
            if (!parts.empty() && parts.back() != "..") {
                parts.pop_back();
            } else if (!rooted) {
                parts.push_back(part);
            }
            continue;
        }
        parts.push_back(part);
    }
    std::string out = vol;
    if (rooted) out += pathSeparator();
    for (size_t k = 0; k < parts.size(); ++k) {
        if (k > 0) out += pathSeparator();
        out.append(parts[k]);
    }
    // Everything cancelled out, as in "a/..", but a relative path must still name something.
    if (parts.empty() && !rooted) out += '.';
    return out;
}

std::string joinPath(std::initializer_list<std::string_view> parts) {
    std::string joined;
    bool any = false;
    for (std::string_view part : parts) {
        // Skipping empty parts keeps a leading empty one from turning the result into a rooted
        // path.
        if (part.empty()) continue;
        if (any) joined += pathSeparator();
        joined.append(part);
        any = true;
    }
    return any ? cleanPath(joined) : std::string();
}

// Text comparison only: links are not followed and case counts, so /x/Y and /x/y differ.
bool samePath(std::string_view a, std::string_view b) { return cleanPath(a) == cleanPath(b); }

std::string resolveDesktopDir(std::string_view system, const EnvLookup& env, std::string_view home) {
    // Calling an empty std::function throws, so a missing lookup reads as nothing set.
    auto lookup = [&](std::string_view name) { return env ? env(name) : std::string(); };
    if (system == "windows") {
        std::string appData = lookup("APPDATA");
        // A value of blanks counts as unset. v is a view into appData, so that string must live
        // until the join is done.
        if (std::string_view v = trimSpace(appData); !v.empty()) return joinPath({v, appDirName});
        if (home.empty()) return ".";
        return joinPath({home, "AppData", "Roaming", appDirName});
    }
    if (system == "linux") {
        std::string xdg = lookup("XDG_DATA_HOME");
        if (std::string_view v = trimSpace(xdg); !v.empty()) return joinPath({v, appDirName});
        if (home.empty()) return ".";
        return joinPath({home, ".local", "share", appDirName});
    }
    // Other systems keep using the dotted folder, so the new and legacy paths match and
    // migrateLegacyDir returns at once.
    if (home.empty()) return ".";
    return joinPath({home, legacyDirName});
}

std::string legacyDir(std::string_view home) {
    if (home.empty()) return "";
    return joinPath({home, legacyDirName});
}

// Each name is settled by what both sides hold: a free name takes the file, two folders are merged
// by recursion, equal files lose the legacy copy, and the rest stay put as conflicts. Moved counts
// neither folders nor dropped duplicates, and a blocked folder counts as one conflict whatever it
// contains. Entries moved before an error stay moved.
Result<void> mergeDir(const std::string& src, const std::string& dst, MergeCounts& counts) {
    auto names = listNames(toPath(src));
    if (!names) return Fail(names.error());
    for (const std::string& name : *names) {
        fs::path srcPath = toPath(src) / toPath(name);
        fs::path dstPath = toPath(dst) / toPath(name);
        std::error_code ec;
        // The entry itself is examined and not its target, so a link to a folder in the legacy
        // tree is not walked into.
        fs::file_status info = fs::symlink_status(srcPath, ec);
        if (ec) return Fail(pathError("lstat", srcPath, ec));

        // What holds the name in the new folder. A link there counts as taken
        // even when it points nowhere, so nothing is ever renamed over it.
        std::error_code dec;
        fs::file_status there = fs::symlink_status(dstPath, dec);
        if (dec && !notFound(there)) return Fail(pathError("lstat", dstPath, dec));
        if (fs::is_symlink(there)) {
            // A link that resolves is judged by its target, so a legacy folder can merge through a
            // link to a folder. A loop of links is an error and ends the merge.
            there = fs::status(dstPath, dec);
            if (notFound(there)) {
                ++counts.Conflicts;
                continue;
            }
            if (dec) return Fail(pathError("stat", dstPath, dec));
        }

        if (fs::is_directory(info)) {
            if (notFound(there)) {
                if (auto r = mkdirAll(dstPath, permBits(info)); !r) return r;
            } else if (!fs::is_directory(there)) {
                ++counts.Conflicts;  // the name is taken by a file: leave the folder
                continue;
            }
            if (auto r = mergeDir(fromPath(srcPath), fromPath(dstPath), counts); !r) return r;
            continue;
        }

        if (notFound(there)) {
            if (auto r = moveFile(srcPath, dstPath, permBits(info)); !r) return r;
            ++counts.Moved;
            continue;
        }
        if (fs::is_directory(there)) {
            ++counts.Conflicts;  // a folder holds the name: the file stays where it is
            continue;
        }
        auto same = sameFileContents(srcPath, dstPath);
        if (!same) return Fail(same.error());
        if (*same) {
            // The new folder already has these bytes; the legacy copy is redundant.
            std::error_code rec;
            if (!fs::remove(srcPath, rec) && rec && rec != std::errc::no_such_file_or_directory) {
                return Fail(pathError("remove", srcPath, rec));
            }
        } else {
            ++counts.Conflicts;
        }
    }
    return Ok();
}

void cleanupEmptyDirs(const std::string& dir) {
    fs::path p = toPath(dir);
    auto names = listNames(p);
    if (!names) return;
    for (const std::string& name : *names) {
        std::error_code ec;
        fs::path child = p / toPath(name);
        // Links are not followed, which keeps the removal inside this tree.
        if (fs::is_directory(fs::symlink_status(child, ec)) && !ec) cleanupEmptyDirs(fromPath(child));
    }
    // Listed again because the recursion may have removed children; anything left keeps this
    // folder and so its parents.
    auto again = listNames(p);
    if (!again || !again->empty()) return;
    std::error_code ec;
    fs::remove(p, ec);
}

void migrateLegacyDir(const std::string& legacy, const std::string& dst) {
    if (legacy.empty() || dst.empty() || samePath(legacy, dst)) return;
    std::error_code ec;
    if (!fs::is_directory(fs::status(toPath(legacy), ec)) || ec) return;

    fs::path dstPath = toPath(dst);
    std::error_code dec;
    fs::file_status there = fs::status(dstPath, dec);
    if (notFound(there)) {
        // A rename needs the target's parent to exist. If this step or the rename fails, for
        // instance across volumes, control drops to the merge below, which can copy.
        if (mkdirAll(dstPath.parent_path(), 0755)) {
            std::error_code rec;
            fs::rename(toPath(legacy), dstPath, rec);
            if (!rec) {
                log::Printf("%s migrated legacy directory %s -> %s", tag, legacy, dst);
                return;
            }
        }
    }

    if (auto r = mkdirAll(dstPath, 0755); !r) {
        log::Printf("%s failed to create native app dir %s: %v", tag, dst, r.error());
        return;
    }
    MergeCounts counts;
    if (auto r = mergeDir(legacy, dst, counts); !r) {
        log::Printf("%s legacy merge failed %s -> %s: %v", tag, legacy, dst, r.error());
        return;
    }
    cleanupEmptyDirs(legacy);
    if (counts.Moved > 0) log::Printf("%s merged %d legacy entries from %s -> %s", tag, counts.Moved, legacy, dst);
    if (counts.Conflicts > 0) log::Printf("%s left %d conflicting legacy entries in %s", tag, counts.Conflicts, legacy);
}

std::string resolveFolder(std::string_view system, const EnvLookup& env, std::string_view home, bool migrate) {
    std::string dir = resolveDesktopDir(system, env, home);
    if (migrate) migrateLegacyDir(legacyDir(home), dir);
    return dir;
}

std::string HalcyonwardeDir() {
    static std::once_flag once;
    static std::string resolved;
    // Concurrent first callers wait here, and the write is ordered before their reads. resolved
    // does not change afterwards, so it is copied out without a lock.
    std::call_once(once, [] {
        std::string home = systemHome();
        resolved = resolveFolder(systemName(), &systemEnv, home, !migrationDisabled.load());
    });
    return resolved;
}

void DisableMigration() { migrationDisabled.store(true); }

}  // namespace hw::appdir
