#pragma once

// The shell's route cache over the graphics side the host hands in.

#include <cstdint>

#include "internal/scenes/gameplay/parts/route_targets.hpp"

namespace hw::gameplay {

class shellStepRoom;
struct sceneHostServices;

// The route cache: one layer per route, up to two.
void ensurePathCacheForCount(shellStepRoom s, int64_t layers);
uint64_t RenderTargetAllocations(const sceneHostServices& host);
uint64_t RenderTargetBytes(const sceneHostServices& host);

}  // namespace hw::gameplay
