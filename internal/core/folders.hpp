#pragma once

#include <filesystem>
#include <system_error>
#include <vector>

namespace hw {

// Creates dir and its missing parents as 0755 (less what the umask takes);
// folders that were there keep their own permissions. ec is set on failure,
// also when dir names something other than a folder.
inline void createFolders(const std::filesystem::path& dir, std::error_code& ec) {
    namespace fs = std::filesystem;
    std::vector<fs::path> missing;
    for (fs::path p = dir; !p.empty() && !fs::exists(p, ec); p = p.parent_path()) {
        missing.push_back(p);
        if (p == p.parent_path()) break;
    }
    ec.clear();
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (!fs::create_directory(*it, ec) && ec) return;
        using perms = fs::perms;
        fs::permissions(*it, perms::group_write | perms::others_write, fs::perm_options::remove, ec);
        if (ec) return;
    }
    if (!fs::is_directory(dir, ec) && !ec) ec = std::make_error_code(std::errc::not_a_directory);
}

}  // namespace hw
