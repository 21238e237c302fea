/*
 * Counts a timer down while the stick stays on one side, and steps when the side changes or the
 * timer runs out.
 */
#include "internal/input/stick_nav.hpp"

namespace hw::input {

namespace {
// Beyond this deflection the stick points somewhere.
constexpr double stickNavThreshold = 0.5;
}  // namespace

std::pair<bool, int> StickNav::Update(double v, double dt) {
    int dir = v < -stickNavThreshold ? -1 : (v > stickNavThreshold ? 1 : 0);
    if (dir == 0) {
        lastDir = 0;
        repeatTimer = 0;
        return {false, 0};
    }
    if (dir == lastDir) {
        repeatTimer -= dt;
        if (repeatTimer <= 0) {
            // Restarted in full, dropping any overshoot: 0.125 s at 60 ticks a second repeats
            // every 8 ticks.
            repeatTimer = repeatRate;
            return {true, dir};
        }
        return {false, dir};
    }
    lastDir = dir;
    repeatTimer = initialDelay;
    return {true, dir};
}

}  // namespace hw::input
