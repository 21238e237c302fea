#pragma once

// Turns one stick axis into menu steps: a step at once, the next after the
// initial delay, then one every repeat interval while the stick is held.

#include <utility>

namespace hw::input {

class StickNav {
public:
    StickNav(double initialDelay, double repeatRate) : initialDelay(initialDelay), repeatRate(repeatRate) {}

    // (step, direction -1, 0 or +1) for the stick value v over dt seconds.
    std::pair<bool, int> Update(double v, double dt);

private:
    int lastDir = 0;
    double repeatTimer = 0;
    double initialDelay;
    double repeatRate;
};

inline StickNav NewStickNav(double initialDelay, double repeatRate) { return StickNav(initialDelay, repeatRate); }

}  // namespace hw::input
