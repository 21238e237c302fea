/*
 * Reads glibc's mallinfo2 totals; mmapped blocks lie outside the arena, so hblkhd counts as both
 * in use and obtained.
 */
#include <malloc.h>

#include "internal/diagnostics/memsample/memsample.hpp"

namespace hw::memsample {

HeapFigures ReadHeap() {
    struct mallinfo2 mi = mallinfo2();
    HeapFigures f;
    f.InUse = std::uint64_t(mi.uordblks) + std::uint64_t(mi.hblkhd);
    f.Obtained = std::uint64_t(mi.arena) + std::uint64_t(mi.hblkhd);
    f.Free = std::uint64_t(mi.fordblks);
    return f;
}

}  // namespace hw::memsample
