#pragma once

// Byte arrays lent from a process-wide pool for pixel uploads, so frames that
// upload the same sizes again allocate nothing.

#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <utility>
#include <vector>

namespace drovik::graphics {

class bytesPool {
public:
    std::vector<std::uint8_t> get(size_t size);
    void put(std::vector<std::uint8_t> b);
    void trimMemory();
    // For tests: the lengths of the idle arrays, oldest first.
    std::vector<size_t> idleLengths();
    std::vector<size_t> idleCapacities();

private:
    std::vector<std::vector<std::uint8_t>> pool;
    std::mutex m;
};

bytesPool& theBytesPool();

// A lent array; it returns to its pool when released or destroyed.
class ManagedBytes {
public:
    ManagedBytes() = default;
    ManagedBytes(std::vector<std::uint8_t> b, bytesPool* p) : bytes(std::move(b)), pool(p) {}
    ManagedBytes(ManagedBytes&& o) noexcept : bytes(std::move(o.bytes)), pool(o.pool) { o.bytes = {}; }
    ManagedBytes& operator=(ManagedBytes&& o) noexcept {
        if (this != &o) {
            Release();
            bytes = std::move(o.bytes);
            o.bytes = {};
            pool = o.pool;
        }
        return *this;
    }
    ManagedBytes(const ManagedBytes&) = delete;
    ManagedBytes& operator=(const ManagedBytes&) = delete;
    ~ManagedBytes() { Release(); }

    size_t Len() const { return bytes.size(); }
    void Read(std::span<std::uint8_t> dst, size_t from, size_t to) const;
    ManagedBytes Clone() const;
    // Hands the array out; give it back with ReleaseBytes when done with it.
    std::vector<std::uint8_t> GetAndRelease() {
        auto b = std::move(bytes);
        bytes = {};
        return b;
    }
    bytesPool* Pool() const { return pool; }
    void Release() {
        if (pool && !bytes.empty()) pool->put(std::move(bytes));
        bytes = {};
    }
    std::span<const std::uint8_t> Bytes() const { return bytes; }

private:
    std::vector<std::uint8_t> bytes;
    bytesPool* pool = nullptr;
};

// Lends size bytes and lets fill write them.
template <class F>
ManagedBytes NewManagedBytes(size_t size, F&& fill) {
    auto b = theBytesPool().get(size);
    fill(std::span<std::uint8_t>(b));
    return ManagedBytes(std::move(b), &theBytesPool());
}

void TrimManagedBytesPool();

}  // namespace drovik::graphics
