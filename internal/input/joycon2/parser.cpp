/*
 * Turns raw report bytes into typed values without keeping any state. Both packet parsers check
 * the length first, which keeps their fixed offsets in range, and then share the little-endian
 * readers and the stick decoder. The button table stands apart and maps pad button indexes to bits
 * of the word the parsers read.
 */
#include "internal/input/joycon2/parser.hpp"

#include <cmath>

namespace hw::input::joycon2 {
namespace {

uint32_t u32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
// The cast to int16_t restores the sign: FB FF is 65531 unsigned and becomes -5.
double s16(const uint8_t* p) { return static_cast<int16_t>(uint16_t(p[0] | p[1] << 8)); }

double clampf(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

StickState decodeStick(const uint8_t* b) {
    int rawX = b[0] + 256 * (b[1] & 0x0F);
    int rawY = (b[1] >> 4) + 16 * b[2];
    double x = (rawX - 2048) / 2048.0;
    double y = -(rawY - 2048) / 2048.0;
    double m = std::sqrt(x * x + y * y);
    // This return also keeps a centred stick, where m is 0, away from the division below.
    if (m < 0.15) return {};
    // Twice the usual rescaling: full output is reached at a length of 0.65.
    double f = (m - 0.15) * 1.7 / (0.85 * m);
    // Each axis is clamped by itself, so a full diagonal gives 1 on both.
    return {clampf(x * f, -1, 1), clampf(y * f, -1, 1)};
}

std::optional<RightReport> ParseRightPacket(std::span<const uint8_t> b) {
    if (b.size() < ReportSize) return std::nullopt;
    RightReport r;
    r.Buttons = u32(&b[3]);
    StickState s = decodeStick(&b[10]);
    // Comparing with exact zero works because decodeStick returns plain zeros inside the dead
    // zone.
    if (s.X == 0 && s.Y == 0) s = decodeStick(&b[13]);
    r.StickX = s.X;
    r.StickY = s.Y;
    r.MouseDX = s16(&b[16]);
    r.MouseDY = s16(&b[18]);
    r.AccelX = s16(&b[48]) / 4096.0;
    r.AccelY = s16(&b[50]) / 4096.0;
    r.AccelZ = s16(&b[52]) / 4096.0;
    r.GyroX = s16(&b[54]) / (400.0 / 3.0);
    r.GyroY = s16(&b[56]) / (400.0 / 3.0);
    r.GyroZ = s16(&b[58]) / (400.0 / 3.0);
    r.TriggerR = b[61] / 255.0;
    return r;
}

std::optional<LeftReport> ParseLeftPacket(std::span<const uint8_t> b) {
    if (b.size() < ReportSize) return std::nullopt;
    LeftReport r;
    r.Buttons = u32(&b[3]);
    StickState s = decodeStick(&b[10]);
    r.StickX = s.X;
    r.StickY = s.Y;
    r.TriggerL = b[60] / 255.0;
    return r;
}

ButtonState joycon2ButtonMask(int button) {
    switch (button) {
        case 0: return 0x800;
        case 1: return 0x400;
        case 2: return 0x200;
        case 3: return 0x100;
        case 4: return 0x40000000;
        case 5: return 0x4000;
        case 8: return 0x10000;
        case 9: return 0x20000;
        case 10: return 0x80000;
        case 11: return 0x40000;
        case 12: return 0x2000000;
        case 13: return 0x1000000;
        case 14: return 0x8000000;
        case 15: return 0x4000000;
        default: return 0;
    }
}

}  // namespace hw::input::joycon2
