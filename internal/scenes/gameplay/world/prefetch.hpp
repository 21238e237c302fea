#pragma once

// Enemy records lie apart in their pool and span many cache lines, so a
// sweep over the enemy list waits on memory at almost every record. Asking
// for the lines a sweep reads a few records ahead keeps them on their way.
// A hint only: nothing here reads or writes a record.

#include <cstddef>
#include <utility>

namespace hw::gameplay {

// How many records ahead a sweep asks for its lines.
inline constexpr size_t sweepAhead = 8;

// Asks for the cache line holding p. Written out: the compiler drops the
// built-in form behind the null check of a record ahead.
inline void prefetchLine(const void* p) { asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(p))); }

// Asks for the cache line holding p to be written: it arrives held by this
// core alone, so the first store to it waits on no other core's copy.
inline void prefetchLineToWrite(const void* p) { asm volatile("prefetchw %0" : : "m"(*static_cast<const char*>(p))); }

// Asks for every cache line from the one holding *from to the one holding *to.
inline void prefetchBetween(const void* from, const void* to) {
    const char* a = static_cast<const char*>(from);
    const char* b = static_cast<const char*>(to);
    for (; a <= b; a += 64) prefetchLine(a);
    prefetchLine(b);
}

// The same, each line asked for to be written.
inline void prefetchBetweenToWrite(const void* from, const void* to) {
    const char* a = static_cast<const char*>(from);
    const char* b = static_cast<const char*>(to);
    for (; a <= b; a += 64) prefetchLineToWrite(a);
    prefetchLineToWrite(b);
}

// The first `lines` of the lines from a on, written out.
template <size_t... K>
[[gnu::always_inline]] inline void prefetchFirstLines(const char* a, size_t lines, std::index_sequence<K...>) {
    ((K < lines ? prefetchLine(a + 64 * K) : void()), ...);
}

// prefetchBetween for the hottest sweeps, with the lines written out: the
// span between two fields of one record is known once the call is folded
// in, and up to 16 lines go out with no loop left to count them.
[[gnu::always_inline]] inline void prefetchSpan(const void* from, const void* to) {
    const char* a = static_cast<const char*>(from);
    const char* b = static_cast<const char*>(to);
    if (a <= b) {
        if (const size_t lines = size_t(b - a) / 64 + 1; lines <= 16) {
            prefetchFirstLines(a, lines, std::make_index_sequence<16>{});
        } else {
            for (; a <= b; a += 64) prefetchLine(a);
        }
    }
    prefetchLine(b);
}

// Asks for every line of the record at p, for steps that read all over it.
template <class T>
inline void prefetchRecord(const T* p) {
    if (p != nullptr) prefetchBetween(p, reinterpret_cast<const char*>(p) + sizeof(T) - 1);
}

// In a sweep over list[0, n) standing at i, hands the record sweepAhead
// steps on to lines(record), which names the fields the sweep reads with
// prefetchLine. Taking a member's address of a record reads nothing.
template <class T, class Lines>
inline void prefetchAhead(T* const* list, size_t i, size_t n, Lines&& lines) {
    if (i + sweepAhead < n) lines(list[i + sweepAhead]);
}

}  // namespace hw::gameplay
