/*
 * Keeps the latest touch positions behind a mutex and turns the first one into per-tick motion by
 * comparing it with the position from the previous Update.
 */
#include "internal/input/dualsense/touchpad.hpp"

namespace hw::input::dualsense {

std::unique_ptr<Touchpad> New() { return std::make_unique<Touchpad>(); }

void Touchpad::SetConnected(bool v) {
    std::lock_guard l(mu);
    connected = v;
}
bool Touchpad::IsConnected() {
    std::lock_guard l(mu);
    return connected;
}

void Touchpad::SetTouch(int index, TouchPoint p) {
    if (index < 0 || index > 1) return;
    std::lock_guard l(mu);
    current[index] = p;
}

void Touchpad::Update() {
    DeltaX = DeltaY = 0;
    Touching = false;
    TouchPoint cur[2];
    {
        // The lock covers just this copy; prev, the deltas and Touching are used without it, on
        // the game-loop thread.
        std::lock_guard l(mu);
        cur[0] = current[0];
        cur[1] = current[1];
    }
    if (cur[0].Active) {
        Touching = true;
        // A touch that begins this tick moves nothing yet.
        if (prev[0].Active) {
            DeltaX = cur[0].X - prev[0].X;
            DeltaY = cur[0].Y - prev[0].Y;
        }
    }
    prev[0] = cur[0];
    prev[1] = cur[1];
}

}  // namespace hw::input::dualsense
