#pragma once

// Replay files named by agents: resolving a name inside the replay folders
// and reading a file with a cap on its size.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "internal/core/error.hpp"

namespace hw::devbridge {

// "mcp/x.hwr" names x.hwr in replays/mcp, "browser/x.hwrp" and "x.hwrp" name
// files in replays; only the last path element counts, so a name never leaves
// the two folders. Refuses an element that is empty, "." or "..", holds ':'
// or names a device.
Result<std::string> resolveReplayPath(const std::string& replaysDir, std::string_view name);
// A base file name an agent gives for a file it asks to be written.
Result<void> checkFileName(std::string_view name);
Result<std::vector<std::uint8_t>> readReplayFile(const std::string& path, std::uintmax_t maxBytes);

}  // namespace hw::devbridge
