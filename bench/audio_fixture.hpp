#pragma once

// The audio benchmarks' fixtures: a repository file found upward from the
// binary or the working folder.

#include <filesystem>

namespace hw::bench {

inline std::filesystem::path FindFixture(const char* rel) {
    namespace fs = std::filesystem;
    for (fs::path base : {fs::read_symlink("/proc/self/exe").parent_path(), fs::current_path()}) {
        for (fs::path p = base; !p.empty() && p != p.root_path(); p = p.parent_path()) {
            if (fs::exists(p / rel)) return p / rel;
        }
    }
    return {};
}

}  // namespace hw::bench
