#pragma once

// The performance-drop log: one block of lines on what the encounter held and
// where the frame's time went when the frame rate fell.

#include <chrono>
#include <cstdint>

#include "internal/diagnostics/memsample/memsample.hpp"
#include "internal/scenes/gameplay/handles/shell_steps.hpp"
#include "internal/scenes/gameplay/world/perf.hpp"

namespace hw::gameplay {

// At entry: the memory reading's first sample and an empty block.
void preparePerfDropDiagnostics(shellStepRoom s);
// The block for a frame at fps, from this moment's memory and engine figures.
void logPerformanceDrop(shellStepRoom s, double fps);
// The block from the figures given, written to the log at once.
void emitPerformanceDrop(shellStepRoom s, double fps, std::chrono::system_clock::time_point now,
                         const runtimeMemorySample& mem, uint64_t memLimit, uint32_t gcSince, double gpuFrame,
                         double tps, const memsample::CollectorFigures& gc = {});

}  // namespace hw::gameplay
