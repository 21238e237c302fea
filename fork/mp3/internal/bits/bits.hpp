#pragma once

// A most-significant-bit-first reader over a byte buffer. Reading at or past
// the end yields 0 and does not move the position.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>

namespace mp3::bits {

class Bits {
public:
    void Reset(std::span<const uint8_t> v) {
        vec = v;
        bitPos = 0;
        bytePos = 0;
    }

    int Bit() {
        if (bytePos >= static_cast<int>(vec.size())) return 0;
        int b = (vec[bytePos] >> (7 - bitPos)) & 1;
        if (++bitPos == 8) {
            bitPos = 0;
            bytePos++;
        }
        return b;
    }

    // n bits (n up to 24) as an unsigned value; bytes past the end read as 0.
    uint32_t Bits_(int n) {
        if (n == 0) return 0;
        if (bytePos >= static_cast<int>(vec.size())) return 0;
        const uint32_t v = (word() << bitPos) >> (32 - n);
        const int p = bytePos * 8 + bitPos + n;
        bytePos = p >> 3;
        bitPos = p & 7;
        return v;
    }

    // The next n bits (n up to 24) without moving; bytes past the end read as 0.
    uint32_t Peek(int n) const { return (word() << bitPos) >> (32 - n); }
    // The next 57 bits (at least) at the top of a word; zeros past the end.
    uint64_t Peek64() const { return PeekAt(BitPos()); }
    // The same at any position.
    uint64_t PeekAt(int pos) const {
        const size_t size = vec.size();
        const size_t at = static_cast<size_t>(pos >> 3);
        uint64_t w = 0;
        if (at + 8 <= size) {
            std::memcpy(&w, vec.data() + at, 8);
        } else {
            // Near the end: what is left, then zeros, in one copy (no test
            // per byte, which small frames meet on every code).
            uint8_t tail[8] = {};
            if (at < size) std::memcpy(tail, vec.data() + at, size - at);
            std::memcpy(&w, tail, 8);
        }
        if constexpr (std::endian::native == std::endian::little) w = std::byteswap(w);
        return w << (pos & 7);
    }
    // Moves n bits on, stopping at the end as Bit does.
    void Skip(int n) {
        const int p = std::min(bytePos * 8 + bitPos + n, static_cast<int>(vec.size()) * 8);
        bytePos = p >> 3;
        bitPos = p & 7;
    }

    int BitPos() const { return bytePos * 8 + bitPos; }
    void SetPos(int pos) {
        bytePos = pos >> 3;
        bitPos = pos & 7;
    }
    int LenInBytes() const { return static_cast<int>(vec.size()); }
    std::span<const uint8_t> Tail(int n) const { return vec.subspan(vec.size() - static_cast<size_t>(n)); }

private:
    // The 4 bytes from the current byte, big-endian, zeros past the end.
    uint32_t word() const {
        const size_t size = vec.size();
        const size_t at = static_cast<size_t>(bytePos);
        uint8_t b[4] = {};
        if (at + 4 <= size) {
            std::memcpy(b, vec.data() + at, 4);
        } else if (at < size) {
            std::memcpy(b, vec.data() + at, size - at);
        }
        return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
    }

    std::span<const uint8_t> vec;
    int bitPos = 0;
    int bytePos = 0;
};

}  // namespace mp3::bits
