#include "internal/diagnostics/memsample/memsample.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace hw::memsample {
namespace {

// The address sanitizer's allocator keeps its own books: the runtime's
// figures read zero under it.
#if !defined(__SANITIZE_ADDRESS__)
TEST(MemSample, FollowsALargeAllocation) {
    HeapFigures before = ReadHeap();
    EXPECT_GT(before.InUse, 0u);
    EXPECT_GE(before.Obtained, before.InUse);
    constexpr std::size_t size = 8 << 20;
    auto* p = static_cast<char*>(std::malloc(size));
    ASSERT_NE(p, nullptr);
    std::memset(p, 1, size);
    HeapFigures during = ReadHeap();
    EXPECT_GE(during.InUse, before.InUse + size);
    std::free(p);
    EXPECT_LT(ReadHeap().InUse, during.InUse);
}
#endif

}  // namespace
}  // namespace hw::memsample
