#pragma once

// Decoding of the Joy-Con 2 input reports. Both controllers send the same
// 62-byte layout, little-endian: the button word at 3, the stick at 10 (the
// right controller has a second stick field at 13), the mouse sensor at 16,
// the motion sensor at 48 and the analog triggers at 60 (left) and 61 (right).

#include <cstdint>
#include <optional>
#include <span>

namespace hw::input::joycon2 {

using ButtonState = uint32_t;

inline constexpr size_t ReportSize = 62;

struct StickState {
    double X = 0, Y = 0;  // -1 to 1, positive Y down
};

struct LeftReport {
    ButtonState Buttons = 0;
    double StickX = 0, StickY = 0, TriggerL = 0;
};

struct RightReport {
    ButtonState Buttons = 0;
    double StickX = 0, StickY = 0;
    double MouseDX = 0, MouseDY = 0;
    double AccelX = 0, AccelY = 0, AccelZ = 0;
    double GyroX = 0, GyroY = 0, GyroZ = 0;
    double TriggerR = 0;
};

// Nothing when fewer than 62 bytes are given.
std::optional<RightReport> ParseRightPacket(std::span<const uint8_t> b);
std::optional<LeftReport> ParseLeftPacket(std::span<const uint8_t> b);

// The packed 12-bit stick pair at b[0..2], dead-zoned and rescaled.
StickState decodeStick(const uint8_t* b);

// The bit of the button word that stands for a standard pad button; 0 for
// the triggers (analog) and every button the controllers do not carry.
ButtonState joycon2ButtonMask(int button);

// The bit is set in cur and clear in prev.
inline bool JustPressed(ButtonState cur, ButtonState prev, ButtonState bit) {
    return (cur & bit) != 0 && (prev & bit) == 0;
}

}  // namespace hw::input::joycon2
