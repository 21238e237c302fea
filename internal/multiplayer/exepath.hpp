#pragma once

// The running executable's path, for the LAN build hash.

#include <filesystem>

namespace hw::multiplayer {

// The running executable's path; empty when the system cannot say.
std::filesystem::path runningExecutablePath();

}  // namespace hw::multiplayer
