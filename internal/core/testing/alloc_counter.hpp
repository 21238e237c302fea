#pragma once

// Counts heap allocations made through operator new while it is alive. Linked
// into every test binary, which gets the replaced global operator new.

#include <cstdint>

namespace hw::testing {

class AllocationCounter {
public:
    // thisThreadOnly: count only allocations of the constructing thread.
    explicit AllocationCounter(bool thisThreadOnly = true);
    // Allocations since construction (or the last Reset).
    std::uint64_t Count() const;
    void Reset();

private:
    bool local;
    std::uint64_t start;
};

}  // namespace hw::testing
