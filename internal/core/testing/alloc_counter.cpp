#include "internal/core/testing/alloc_counter.hpp"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::uint64_t> globalAllocs{0};
thread_local std::uint64_t threadAllocs = 0;

void count() {
    globalAllocs.fetch_add(1, std::memory_order_relaxed);
    ++threadAllocs;
}

void* allocate(std::size_t n) {
    count();
    return std::malloc(n == 0 ? 1 : n);
}

// Over-aligned blocks are carved out of a plain malloc block, with the block's
// own address kept just below the aligned one. std::aligned_alloc is missing
// from the Windows C runtime, and its _aligned_malloc needs a free of its own;
// this way one allocator serves both platforms and plain free releases it all.
void* allocateAligned(std::size_t n, std::size_t align) {
    count();
    if (align < alignof(void*)) align = alignof(void*);
    void* base = std::malloc((n == 0 ? 1 : n) + align + sizeof(void*));
    if (base == nullptr) return nullptr;
    auto addr = reinterpret_cast<std::uintptr_t>(base) + sizeof(void*);
    addr = (addr + align - 1) / align * align;
    reinterpret_cast<void**>(addr)[-1] = base;
    return reinterpret_cast<void*>(addr);
}

void freeAligned(void* p) {
    if (p != nullptr) std::free(static_cast<void**>(p)[-1]);
}

}  // namespace

void* operator new(std::size_t n) {
    if (void* p = allocate(n)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    if (void* p = allocate(n)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return allocate(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return allocate(n); }
void* operator new(std::size_t n, std::align_val_t a) {
    if (void* p = allocateAligned(n, static_cast<std::size_t>(a))) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a) {
    if (void* p = allocateAligned(n, static_cast<std::size_t>(a))) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { freeAligned(p); }
void operator delete[](void* p, std::align_val_t) noexcept { freeAligned(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { freeAligned(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { freeAligned(p); }

namespace hw::testing {

AllocationCounter::AllocationCounter(bool thisThreadOnly) : local(thisThreadOnly), start(0) { Reset(); }

std::uint64_t AllocationCounter::Count() const {
    return (local ? threadAllocs : globalAllocs.load(std::memory_order_relaxed)) - start;
}

void AllocationCounter::Reset() { start = local ? threadAllocs : globalAllocs.load(std::memory_order_relaxed); }

}  // namespace hw::testing
