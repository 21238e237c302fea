/*
 * Resolves the kernel's /proc/self/exe symlink to a path, with failure reported through ec, not
 * thrown.
 */
#include "internal/multiplayer/exepath.hpp"

namespace hw::multiplayer {

std::filesystem::path runningExecutablePath() {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : p;
}

}  // namespace hw::multiplayer
