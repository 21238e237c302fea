#pragma once

// Storage for many records laid out side by side, for sweeps that visit
// thousands of them a tick. Where the system has large pages the block asks
// for them, so such a sweep is not held up translating an address at nearly
// every record. One file per platform (recordblock_linux.cpp,
// recordblock_win32.cpp).

#include <cstddef>

namespace hw {

// Room for bytes, aligned to at least a cache line; nullptr when the system
// has no memory to give. The records are constructed in it by the caller.
void* allocateRecordBlock(size_t bytes);
// Returns a block from allocateRecordBlock (nullptr is ignored).
void freeRecordBlock(void* block);

}  // namespace hw
