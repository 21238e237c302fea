#pragma once

// A checked reference to a tower slot, kept by the scene's rooms.

#include <cstdint>

namespace hw::gameplay {

struct Tower;

// A reference to a tower of the arena: valid while the same tower (its
// identifier) holds the slot. The scene clears every one it keeps when the
// tower is removed.
struct towerRef {
    Tower* T = nullptr;
    uint32_t ID = 0;
    towerRef() = default;
    towerRef(Tower* t);  // NOLINT: a tower converts to its reference
    Tower* get() const;  // null once the slot holds another tower
    explicit operator bool() const { return get() != nullptr; }
    bool is(const Tower* t) const { return t != nullptr && get() == t; }
    Tower* operator->() const { return get(); }
    // Equal to the tower it still refers to; a stale reference equals null.
    friend bool operator==(const towerRef& r, const Tower* t) { return r.get() == t; }
};

}  // namespace hw::gameplay
