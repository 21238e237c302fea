#pragma once

// How the Windows back end turns raw XInput and DirectInput readings into
// the registry's values: axes in -1..1 and hats as direction bits (1 up,
// 2 right, 4 down, 8 left). Kept free of the platform headers so that the
// rules can be checked on every build.

#include <cstdint>

namespace drovik::gamepad::readings {

// A signed 16-bit stick or DirectInput axis; -32768 and 32767 map to -1 and 1
// exactly. XInput's vertical sticks count up, the registry's down: inverted.
constexpr double axis(std::int32_t v) { return (v + 0.5) / 32767.5; }
constexpr double invertedAxis(std::int32_t v) { return (v + 0.5) / -32767.5; }
// An XInput trigger, 0..255, as an axis at rest at -1.
constexpr double trigger(std::uint8_t v) { return v / 127.5 - 1; }

// A DirectInput point-of-view angle in hundredths of a degree clockwise from
// north; centred (0xFFFFFFFF) or out of range reads 0.
constexpr int povHat(std::uint32_t angle) {
    constexpr int bits[8] = {1, 3, 2, 6, 4, 12, 8, 9};
    std::uint32_t step = angle / 4500;
    return step < 8 ? bits[step] : 0;
}

// XInput's directional-pad buttons (up 0x1, down 0x2, left 0x4, right 0x8);
// opposite directions together cancel each other.
constexpr int dpadHat(std::uint16_t buttons) {
    int v = 0;
    if ((buttons & 0x0001) != 0) v |= 1;
    if ((buttons & 0x0008) != 0) v |= 2;
    if ((buttons & 0x0002) != 0) v |= 4;
    if ((buttons & 0x0004) != 0) v |= 8;
    if ((v & (2 | 8)) == (2 | 8)) v &= ~(2 | 8);
    if ((v & (1 | 4)) == (1 | 4)) v &= ~(1 | 4);
    return v;
}

}  // namespace drovik::gamepad::readings
