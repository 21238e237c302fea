#pragma once

// The process's memory figures for the perf overlay and the freeze report.

#include <chrono>
#include <cstdint>
#include <tuple>

namespace hw::gameplay {

// The process's memory figures. The allocator has no collector, so the
// collection figures stay 0 and the heap figures come from the allocator.
struct runtimeMemorySample {
    uint64_t heapAlloc = 0;
    uint64_t heapGoal = 0;
    uint64_t obtainedMemory = 0;
    uint64_t heapObjects = 0;
    uint64_t numGC = 0;
    uint64_t mallocs = 0;
    uint64_t frees = 0;
    uint64_t stackInUse = 0;
};

// Safe to call from any thread.
runtimeMemorySample readRuntimeMemorySample();

struct encounterMemoryBaseline {
    uint64_t heapAlloc = 0;
    uint64_t heapObjects = 0;
    uint32_t numGC = 0;
    std::chrono::system_clock::time_point capturedAt{};
    bool previous = false;
    int64_t startHeapGrowth = 0;
    int64_t startObjectGrowth = 0;

    // (heap growth, object growth, collections since capture, collections per
    // minute, elapsed); zeros before the first capture.
    std::tuple<int64_t, int64_t, uint32_t, double, std::chrono::nanoseconds> delta(
        const runtimeMemorySample& m, std::chrono::system_clock::time_point now) const;
};

void captureEncounterMemoryBaseline(encounterMemoryBaseline& b, const runtimeMemorySample& m,
                                    std::chrono::system_clock::time_point now);

}  // namespace hw::gameplay
