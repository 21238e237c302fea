#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <malloc.h>

#include "internal/diagnostics/memsample/memsample.hpp"

namespace hw::memsample {

// The runtime has no running totals to ask, so its heap is walked: busy
// blocks are in use, regions are what the heap committed.
HeapFigures ReadHeap() {
    HeapFigures f;
    auto heap = reinterpret_cast<HANDLE>(_get_heap_handle());
    if (heap == nullptr || !HeapLock(heap)) return f;
    PROCESS_HEAP_ENTRY e{};
    while (HeapWalk(heap, &e)) {
        if ((e.wFlags & PROCESS_HEAP_REGION) != 0) {
            f.Obtained += e.Region.dwCommittedSize;
        } else if ((e.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0) {
            f.InUse += e.cbData;
        } else if ((e.wFlags & PROCESS_HEAP_UNCOMMITTED_RANGE) == 0) {
            f.Free += e.cbData;
        }
    }
    HeapUnlock(heap);
    // Blocks too large for a region are allocated on their own, outside them.
    if (f.Obtained < f.InUse + f.Free) f.Obtained = f.InUse + f.Free;
    return f;
}

}  // namespace hw::memsample
