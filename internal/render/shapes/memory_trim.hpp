#pragma once

// Gives the per-encounter render storage back down to its floor when an
// encounter ends, so a long run does not keep its busiest frame's peak.

namespace hw::shapes {

void trimEncounterRenderMemory();
// Registers the trim once as an engine graphics-memory trim hook.
void registerMemoryTrim();

}  // namespace hw::shapes
