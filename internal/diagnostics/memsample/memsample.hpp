#pragma once

// The C runtime heap's figures, for the perf overlay and the freeze report.

#include <array>
#include <cstddef>
#include <cstdint>

namespace hw::memsample {

// The C runtime heap's figures in bytes; all 0 where the platform tells nothing.
struct HeapFigures {
    std::uint64_t InUse = 0;     // in allocated blocks
    std::uint64_t Obtained = 0;  // taken from the system for the heap
    std::uint64_t Free = 0;      // of Obtained, in free blocks
};

// Safe to call from any thread; it briefly holds the heap's lock on Windows.
HeapFigures ReadHeap();

// A memory manager's collection figures: the collection count, the newest
// pauses first, and when the latest collection ended.
struct CollectorFigures {
    std::uint64_t Collections = 0;
    std::array<std::int64_t, 16> RecentPausesNs{};
    std::size_t RecentCount = 0;
    std::int64_t LastCollectionNs = 0;  // since the Unix epoch; 0 before the first
};

// The C runtime heap has no collector: no collections and no pauses, ever.
inline CollectorFigures ReadCollector() { return {}; }

}  // namespace hw::memsample
