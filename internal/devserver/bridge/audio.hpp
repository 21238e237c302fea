#pragma once

// Music names for agents.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "internal/devserver/bridge/agent.hpp"

namespace hw::devbridge {

// "Won't Fade Out" -> "won_t_fade_out".
std::string normalizeMCPTrackName(std::string_view s);
// A track number by number text or (normalized) title.
std::optional<int64_t> resolveMCPMusicTrack(std::string_view text);
std::string mcpAudioStateJSON(AudioTelemetry& a);

}  // namespace hw::devbridge
