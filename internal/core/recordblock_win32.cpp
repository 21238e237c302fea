#include "internal/core/recordblock.hpp"

#include <malloc.h>

namespace hw {

// Large pages need a privilege players do not hold, so the block is ordinary
// aligned memory here.
void* allocateRecordBlock(size_t bytes) { return _aligned_malloc(bytes == 0 ? 1 : bytes, 64); }

void freeRecordBlock(void* block) { _aligned_free(block); }

}  // namespace hw
