#pragma once

// Replay files as the development server lists and loads them.

#include <cstdint>
#include <vector>

#include "internal/core/error.hpp"
#include "internal/devserver/bridge/bridge.hpp"

namespace hw::gameplay::agent {

// The header and summary figures of a replay file; the reader's error when
// it does not parse. The host installs this as the bridge's replay parser.
Result<devbridge::ReplayInfo> ParseReplayInfo(const std::vector<std::uint8_t>& file);

}  // namespace hw::gameplay::agent
