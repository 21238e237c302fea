#pragma once

// The long story arc: thirteen beats per archetype, offered by the scene
// when the map opens, and the read-only views screens show of it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "internal/rogue/types.hpp"

namespace hw::rogue::events {

struct RogueStoryBeat {
    int64_t Step = 0;
    std::string EventID;
    std::string Title;
    std::string Desc;
};

inline constexpr int64_t storyBeatCount = 13;

// "overture" .. "cacophony", "unknown" otherwise.
std::string_view storyArchetypeName(ArchetypeID a);
// "story_%s_%d".
std::string storyEventID(ArchetypeID a, int64_t step);

std::vector<RogueStoryBeat> RogueStoryBeats(ArchetypeID a);
// The first step beats (step held to 0..13).
std::vector<RogueStoryBeat> RogueDiscoveredStoryBeats(ArchetypeID a, int64_t step);
std::string RogueStoryNextUnlockText(int64_t step, int64_t wins);

}  // namespace hw::rogue::events
