/*
 * Builds raw 62-byte reports by hand and checks what the decoder and the per-tick State make of
 * them. Small helpers write fields in the controllers' byte order, and a test starts from a
 * neutral report and changes the bytes it is about. The State tests deliver reports, call Update
 * and then read the public fields, with a settable clock so the idle timeout can be reached
 * without waiting.
 */
#include <gtest/gtest.h>

#include <array>

#include "internal/input/joycon2/state.hpp"

namespace hw::input::joycon2 {
namespace {

using Report = std::array<uint8_t, ReportSize>;

// Packs a 12-bit stick pair the way the controllers send it.
void putStick(Report& r, size_t at, int rawX, int rawY) {
    // The middle byte is shared: X's top four bits fill its low half and Y's lowest four its high
    // half. Raw 2867 and 2048 are 0xB33 and 0x800 and become 33 0B 80.
    r[at] = rawX & 0xFF;
    r[at + 1] = uint8_t((rawX >> 8) & 0x0F) | uint8_t((rawY & 0x0F) << 4);
    r[at + 2] = uint8_t(rawY >> 4);
}
void put16(Report& r, size_t at, int16_t v) {
    // Going through uint16_t keeps the bit pattern of a negative value: -5 is FFFB and is stored
    // as FB FF.
    r[at] = uint16_t(v) & 0xFF;
    r[at + 1] = uint16_t(v) >> 8;
}
void put32(Report& r, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) r[at + i] = (v >> (8 * i)) & 0xFF;
}
// A zero-filled report is not neutral, since raw 0 is full deflection, so both stick fields have
// to be set to the middle.
Report centred() {
    Report r{};
    putStick(r, 10, 2048, 2048);
    putStick(r, 13, 2048, 2048);
    return r;
}

TEST(JoyCon2, StickDecoding) {
    struct Case {
        const char* name;
        uint8_t bytes[3];
        double x, y;
    };
    const Case cases[] = {
        {"centre 00 08 80", {0x00, 0x08, 0x80}, 0, 0},
        {"full right clamps", {0xFF, 0x0F, 0x80}, 1, 0},
        // A low raw Y is the stick pulled down: positive y.
        {"full down", {0x00, 0x08, 0x00}, 0, 1},
        // length 0.1 is inside the dead zone.
        {"small push", {0x00 + 205, 0x08, 0x80}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StickState s = decodeStick(c.bytes);
        EXPECT_DOUBLE_EQ(s.X, c.x);
        EXPECT_DOUBLE_EQ(s.Y, c.y);
    }
    // Half-way between the zone and full output: raw X 2048 + 0.4 x 2048.
    uint8_t mid[3];
    Report r{};
    putStick(r, 10, 2048 + 819, 2048);
    std::copy(r.begin() + 10, r.begin() + 13, mid);
    // 819 / 2048 is about 0.4, and (0.4 - 0.15) x 1.7 / 0.85 is about 0.5.
    double m = 819 / 2048.0;
    EXPECT_DOUBLE_EQ(decodeStick(mid).X, (m - 0.15) * 1.7 / 0.85);
}

TEST(JoyCon2, RightReportFields) {
    Report r = centred();
    put32(r, 3, 0x40000800);
    putStick(r, 13, 4095, 2048);  // stick A centred: the second field is used
    put16(r, 16, -5);
    put16(r, 18, 300);
    // Raw 4096 is 1 in the acceleration fields. The rotation divisor is 400 / 3, so raw 400 is 3.
    put16(r, 48, 4096);
    put16(r, 50, -2048);
    put16(r, 52, 0);
    put16(r, 54, 400);
    put16(r, 56, -400);
    put16(r, 58, 0);
    r[61] = 255;
    r[60] = 99;  // the left trigger byte is not the right report's
    auto got = ParseRightPacket(r);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->Buttons, 0x40000800u);
    EXPECT_DOUBLE_EQ(got->StickX, 1);
    EXPECT_DOUBLE_EQ(got->StickY, 0);
    EXPECT_EQ(got->MouseDX, -5);
    EXPECT_EQ(got->MouseDY, 300);
    EXPECT_DOUBLE_EQ(got->AccelX, 1);
    EXPECT_DOUBLE_EQ(got->AccelY, -0.5);
    EXPECT_DOUBLE_EQ(got->GyroX, 3);
    EXPECT_DOUBLE_EQ(got->GyroY, -3);
    EXPECT_DOUBLE_EQ(got->TriggerR, 1);

    // With stick A deflected, the second field is ignored.
    putStick(r, 10, 0, 2048);
    EXPECT_DOUBLE_EQ(ParseRightPacket(r)->StickX, -1);

    Report l = centred();
    put32(l, 3, 0x2000000);
    // Raw Y 0 is the stick pulled down, hence +1; trigger byte 51 of 255 is 0.2.
    putStick(l, 10, 2048, 0);
    l[60] = 51;
    auto left = ParseLeftPacket(l);
    ASSERT_TRUE(left);
    EXPECT_EQ(left->Buttons, 0x2000000u);
    EXPECT_DOUBLE_EQ(left->StickY, 1);
    EXPECT_DOUBLE_EQ(left->TriggerL, 0.2);

    // One byte short is refused outright. The left parser reads no further than byte 60, yet it
    // asks for the full 62 bytes too.
    EXPECT_FALSE(ParseRightPacket(std::span(r).first(61)));
    EXPECT_FALSE(ParseLeftPacket(std::span(l).first(61)));
}

TEST(JoyCon2, ButtonMaskTable) {
    // Indexes 6 and 7 are the analog triggers and 16 has no bit, so these give 0.
    const uint32_t want[17] = {0x800,   0x400,   0x200,   0x100,    0x40000000, 0x4000,    0,         0, 0x10000,
                               0x20000, 0x80000, 0x40000, 0x2000000, 0x1000000, 0x8000000, 0x4000000, 0};
    for (int b = 0; b < 17; b++) EXPECT_EQ(joycon2ButtonMask(b), want[b]) << b;
    EXPECT_TRUE(JustPressed(0x800, 0, 0x800));
    EXPECT_FALSE(JustPressed(0x800, 0x800, 0x800));
}

// fn() captures this, so a Clock has to outlive the State it feeds. It starts well above 0 because
// State takes a last-motion time of 0 to mean no motion.
struct Clock {
    double t = 1000;
    std::function<double()> fn() {
        return [this] { return t; };
    }
};

TEST(JoyCon2, StateCombinesReportsAndKeepsValuesOnShortReports) {
    Clock clock;
    auto s = NewState(7, clock.fn());
    EXPECT_EQ(s->GetConfig(), 7);
    EXPECT_FALSE(s->IsConnected());
    EXPECT_DOUBLE_EQ(s->MouseSensitivity, 0.02);

    Report r = centred(), l = centred();
    put32(r, 3, 0x800);
    r[61] = 200;
    put32(l, 3, 0x2000000);
    putStick(l, 10, 4095, 2048);
    s->DeliverRightReport(r);
    s->DeliverLeftReport(l);
    // The two sides' words are joined by OR: 0x800 and 0x2000000 give 0x2000800.
    s->Update();
    EXPECT_EQ(s->Buttons, 0x2000800u);
    EXPECT_EQ(s->PrevButtons, 0u);
    EXPECT_DOUBLE_EQ(s->LeftStick.X, 1);
    EXPECT_DOUBLE_EQ(s->TriggerR, 200 / 255.0);
    EXPECT_TRUE(s->Active);

    // A 61-byte report changes nothing of its side.
    Report changed = centred();
    // This report is centred with no buttons, so if it were accepted the left stick and the left
    // button would drop to zero.
    s->DeliverLeftReport(std::span(changed).first(61));
    s->Update();
    EXPECT_EQ(s->Buttons, 0x2000800u);
    EXPECT_EQ(s->PrevButtons, 0x2000800u);
    EXPECT_DOUBLE_EQ(s->LeftStick.X, 1);

    // Nothing new arrives: the words stay; the stick still counts as input.
    s->Update();
    EXPECT_EQ(s->Buttons, s->PrevButtons);
    EXPECT_TRUE(s->Active);
}

TEST(JoyCon2, SensorMouseAndBaselineTimeout) {
    Clock clock;
    auto s = NewState(0, clock.fn());
    s->SetMouseBaseline(10, 20);
    Report r = centred();

    // Motion without a right report this tick is not output.
    s->AccumulateMouse(50, -25);
    s->Update();
    EXPECT_FALSE(s->Mouse.Active);

    // The Update above threw the first pair away, so only this one counts: 50 x 0.02 = 1 and -25 x
    // 0.02 = -0.5. The squared length is 1 + 0.25.
    s->AccumulateMouse(50, -25);
    s->DeliverRightReport(r);
    s->Update();
    EXPECT_TRUE(s->Mouse.Active);
    EXPECT_DOUBLE_EQ(s->Mouse.DeltaX, 1);
    EXPECT_DOUBLE_EQ(s->Mouse.DeltaY, -0.5);
    EXPECT_DOUBLE_EQ(s->Mouse.Distance, 1.25);
    EXPECT_DOUBLE_EQ(s->MouseLastActive(), 1000);
    EXPECT_TRUE(s->Active);

    // The timeout needs more than 0.3 s, so the baseline survives this tick and goes after the
    // extra 0.01 s.
    clock.t += 0.3;
    s->Update();
    EXPECT_FALSE(s->Mouse.Active);
    EXPECT_TRUE(s->MouseBaselineReady());
    clock.t += 0.01;
    s->Update();
    EXPECT_EQ(s->MouseLastActive(), 0);
    EXPECT_FALSE(s->MouseBaselineReady());
    EXPECT_FALSE(s->Active);
}

TEST(JoyCon2, TransportIsEmpty) {
    BLEManager m;
    EXPECT_TRUE(m.Start());
    m.Close();
}

}  // namespace
}  // namespace hw::input::joycon2
