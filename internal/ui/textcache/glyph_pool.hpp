#pragma once

// A pool of per-face glyph sets: a few slots, a table from the face's
// half-pixel index to its slot, and least-recently-used recycling.

#include <array>
#include <cstddef>
#include <cstdint>

namespace hw::textcache {

// Slot needs int bucket and uint64_t used.
template <class Slot, size_t Slots, size_t Faces>
struct GlyphSetPool {
    std::array<Slot, Slots> slots;
    std::array<uint8_t, Faces> index{};  // 0 none, else slot + 1
    uint64_t counter = 0;

    // The face's set, stamped as used; fresh is set when the returned slot was
    // recycled for this face and must be filled.
    Slot* acquire(int bucket, bool& fresh) {
        counter++;
        fresh = false;
        if (int s = index[bucket]; s != 0) {
            slots[s - 1].used = counter;
            return &slots[s - 1];
        }
        size_t best = 0;
        for (size_t i = 1; i < Slots; i++) {
            if (slots[i].used < slots[best].used) best = i;
        }
        Slot& f = slots[best];
        if (f.used != 0 && index[f.bucket] == best + 1) index[f.bucket] = 0;
        f.bucket = bucket;
        f.used = counter;
        index[bucket] = uint8_t(best + 1);
        fresh = true;
        return &f;
    }
};

}  // namespace hw::textcache
