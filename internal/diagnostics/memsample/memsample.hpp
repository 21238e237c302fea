#pragma once

// The C runtime heap's figures, for the perf overlay and the freeze report.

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

}  // namespace hw::memsample
