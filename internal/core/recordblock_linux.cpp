#include "internal/core/recordblock.hpp"

#include <sys/mman.h>

#include <cstdlib>

namespace hw {

namespace {
// The large page size the kernel backs transparent huge pages with.
constexpr size_t largePage = size_t(2) << 20;
}  // namespace

void* allocateRecordBlock(size_t bytes) {
    if (bytes == 0) bytes = 1;
    // Aligned and rounded to large pages so the whole block can sit on them.
    const size_t size = (bytes + largePage - 1) / largePage * largePage;
    void* p = nullptr;
    if (posix_memalign(&p, largePage, size) != 0) return nullptr;
    // A hint only: without large pages the block works the same.
    (void)madvise(p, size, MADV_HUGEPAGE);
    return p;
}

void freeRecordBlock(void* block) { std::free(block); }

}  // namespace hw
