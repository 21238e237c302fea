/*
 * Recycles byte arrays through a mutex-guarded list of idle ones, oldest first. An array leaves
 * the list while it is lent and rejoins at the end through put, which drops arrays from the front
 * once a limit is reached. ManagedBytes holds one lent array and copies ranges out of it.
 */
#include "fork/drovik/internal/graphics/managedbytes.hpp"

#include <algorithm>
#include <cstring>

namespace drovik::graphics {

namespace {
constexpr size_t maxIdle = 32;
constexpr size_t maxTotal = size_t{1} << 30;
}  // namespace

std::vector<std::uint8_t> bytesPool::get(size_t size) {
    {
        std::lock_guard lock(m);
        for (auto it = pool.begin(); it != pool.end(); ++it) {
            // The first array with room is taken, not the tightest. Old bytes stay: one of length
            // 40 and capacity 100 lent for 60 keeps its 40 bytes and gets 20 zeros, so the
            // borrower must overwrite what it uses.
            if (it->capacity() >= size) {
                auto b = std::move(*it);
                pool.erase(it);
                b.resize(size);
                return b;
            }
        }
    }
    // Outside the block, so allocating and zeroing a new array does not hold the lock.
    return std::vector<std::uint8_t>(size);
}

void bytesPool::put(std::vector<std::uint8_t> b) {
    if (b.empty()) return;
    std::lock_guard lock(m);
    pool.push_back(std::move(b));
    auto total = [&] {
        size_t t = 0;
        for (auto& p : pool) t += p.size();
        return t;
    };
    while (!pool.empty() && (pool.size() >= maxIdle || total() >= maxTotal)) pool.erase(pool.begin());
}

void bytesPool::trimMemory() {
    std::lock_guard lock(m);
    pool.clear();
    pool.shrink_to_fit();
}

std::vector<size_t> bytesPool::idleLengths() {
    std::lock_guard lock(m);
    std::vector<size_t> r;
    for (auto& p : pool) r.push_back(p.size());
    return r;
}

std::vector<size_t> bytesPool::idleCapacities() {
    std::lock_guard lock(m);
    std::vector<size_t> r;
    for (auto& p : pool) r.push_back(p.capacity());
    return r;
}

bytesPool& theBytesPool() {
    static bytesPool* p = new bytesPool;  // lives for the whole process
    return *p;
}

void ManagedBytes::Read(std::span<std::uint8_t> dst, size_t from, size_t to) const {
    size_t n = std::min(dst.size(), to - from);
    // With 5 bytes held, from 2 and to 6 ask for 4 and copy 3; a from at or past the end copies
    // none.
    n = std::min(n, bytes.size() > from ? bytes.size() - from : 0);
    if (n) std::memcpy(dst.data(), bytes.data() + from, n);
}

ManagedBytes ManagedBytes::Clone() const {
    return NewManagedBytes(bytes.size(), [&](std::span<std::uint8_t> d) {
        if (!bytes.empty()) std::memcpy(d.data(), bytes.data(), bytes.size());
    });
}

void TrimManagedBytesPool() { theBytesPool().trimMemory(); }

}  // namespace drovik::graphics
