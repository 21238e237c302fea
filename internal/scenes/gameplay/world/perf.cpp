/*
 * Reads the allocator's figures into a sample, stores a sample as an encounter's baseline, and
 * measures later samples against that baseline; a capture time at the clock's epoch marks a
 * baseline not yet taken.
 */
#include "internal/scenes/gameplay/world/perf.hpp"

#include <algorithm>
#include <mutex>

#include "internal/diagnostics/memsample/memsample.hpp"

namespace hw::gameplay {

runtimeMemorySample readRuntimeMemorySample() {
    static std::mutex mu;
    std::lock_guard lock(mu);
    runtimeMemorySample s;
    auto h = memsample::ReadHeap();
    s.heapAlloc = h.InUse;
    s.heapGoal = h.Obtained;
    // The min keeps the unsigned subtraction from wrapping: 100 obtained with 120 free gives 0.
    s.obtainedMemory = h.Obtained - std::min(h.Obtained, h.Free);
    return s;
}

void captureEncounterMemoryBaseline(encounterMemoryBaseline& b, const runtimeMemorySample& m,
                                    std::chrono::system_clock::time_point now) {
    // Built aside, since the growth figures still need the old baseline in b.
    encounterMemoryBaseline n;
    n.heapAlloc = m.heapAlloc;
    n.heapObjects = m.heapObjects;
    n.numGC = uint32_t(m.numGC);
    n.capturedAt = now;
    if (b.capturedAt != std::chrono::system_clock::time_point{}) {
        n.previous = true;
        n.startHeapGrowth = int64_t(m.heapAlloc) - int64_t(b.heapAlloc);
        n.startObjectGrowth = int64_t(m.heapObjects) - int64_t(b.heapObjects);
    }
    b = n;
}

std::tuple<int64_t, int64_t, uint32_t, double, std::chrono::nanoseconds> encounterMemoryBaseline::delta(
    const runtimeMemorySample& m, std::chrono::system_clock::time_point now) const {
    if (capturedAt == std::chrono::system_clock::time_point{}) return {0, 0, 0, 0, std::chrono::nanoseconds(0)};
    auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(now - capturedAt);
    // The system clock can be set back, which would make the span negative.
    if (elapsed.count() < 0) elapsed = std::chrono::nanoseconds(0);
    uint32_t cur = uint32_t(m.numGC);
    uint32_t gcs = cur < numGC ? 0 : cur - numGC;
    double minutes = std::chrono::duration<double>(elapsed).count() / 60;
    // Collections going from 4 to 7 over 90 seconds give 3 / 1.5 = 2 per minute.
    double rate = minutes > 0 ? double(gcs) / minutes : 0;
    return {int64_t(m.heapAlloc) - int64_t(heapAlloc), int64_t(m.heapObjects) - int64_t(heapObjects), gcs, rate,
            elapsed};
}

}  // namespace hw::gameplay
