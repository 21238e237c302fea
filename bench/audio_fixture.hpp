#pragma once

// The benchmarks' fixtures: a repository file found upward from the binary
// or the working folder, or under the source tree the benchmark was built
// from. A benchmark without its fixture measures nothing: it stops with a
// clear error instead of printing figures of an empty input.

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace hw::bench {

inline std::filesystem::path FindFixture(const char* rel) {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (fs::path base : {fs::read_symlink("/proc/self/exe", ec).parent_path(), fs::current_path(ec)}) {
        for (fs::path p = base; !p.empty() && p != p.root_path(); p = p.parent_path()) {
            if (fs::exists(p / rel, ec)) return p / rel;
        }
    }
    if (fs::path p = fs::path(HW_SOURCE_DIR) / rel; fs::exists(p, ec)) return p;
    std::fprintf(stderr, "bench: fixture %s not found upward from the binary or the working folder, nor in the source tree\n",
                 rel);
    std::exit(2);
}

}  // namespace hw::bench
