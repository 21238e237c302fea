/*
 * Drives the slot registry with in-memory devices, so slot numbers, mapping fallbacks and value
 * limits can be checked without hardware. A test keeps a raw pointer to its back end, queues pads
 * in it and calls the registry's update, which is when queued pads are added. Later updates let a
 * pad take itself out again. The virtual gamepad keeps its state outside the registry, so its test
 * resets that state before and after. The last test checks the pure conversion functions the
 * Windows back end feeds its raw values through.
 */
#include "fork/drovik/internal/gamepad/gamepad.hpp"
#include "fork/drovik/internal/gamepad/readings.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace drovik::gamepad {
namespace {

// A pad with fixed readings whose button count and presence a test can change while the registry
// owns it.
struct FakePad : nativeGamepad {
    int buttonsN = 10;
    bool gone = false;
    int axisCount() override { return 2; }
    double axisValue(int i) override { return i == 0 ? 0.5 : 0; }
    int buttonCount() override { return buttonsN; }
    double buttonValue(int) override { return 0; }
    bool hasOwnStandardLayoutMapping() override { return false; }
    int hatCount() override { return 1; }
    int hatState(int) override { return 0; }
    bool isAxisReady(int i) override { return i >= 0 && i < 2; }
    bool isButtonPressed(int) override { return false; }
    hw::Result<void> update(Gamepads& r) override {
        // Removal comes from the device itself, as in the real back ends: it finds the slot whose
        // native pointer is this object and leaves the loop at once, because the slots have just
        // changed.
        if (gone) {
            for (auto& g : r.slots())
                if (g && g->native() == this) {
                    r.remove(g.get());
                    break;
                }
        }
        return hw::Ok();
    }
    void vibrate(std::int64_t, double, double) override {}
};

struct FakeBackend : nativeGamepads {
    std::vector<FakePad*> plug;  // devices to add at the next update
    hw::Result<void> init(Gamepads&) override { return hw::Ok(); }
    hw::Result<void> update(Gamepads& r) override {
        // The unique_ptr takes over the raw pointer here, so a test may use its pad pointer only
        // while the registry still holds the pad.
        for (auto* p : plug) r.add(std::make_shared<Gamepad>("Fake", "unknownmodel", std::unique_ptr<FakePad>(p)));
        plug.clear();
        return hw::Ok();
    }
};

TEST(Gamepad, SlotsAreReusedLowestFirst) {
    auto backend = std::make_unique<FakeBackend>();
    auto* be = backend.get();
    Gamepads reg(std::move(backend));
    auto* a = new FakePad;
    auto* b = new FakePad;
    be->plug = {a, b};
    ASSERT_TRUE(reg.update());
    std::vector<ID> ids;
    EXPECT_EQ(reg.appendGamepadIDs(ids), (std::vector<ID>{0, 1}));
    a->gone = true;
    ASSERT_TRUE(reg.update());
    ids.clear();
    // The second pad keeps ID 1 when the first leaves; IDs are slot numbers and do not shift down.
    EXPECT_EQ(reg.appendGamepadIDs(ids), (std::vector<ID>{1}));
    EXPECT_EQ(reg.get(0), nullptr);
    be->plug = {new FakePad};
    ASSERT_TRUE(reg.update());
    ids.clear();
    // The new pad fills the hole at 0 instead of getting 2.
    EXPECT_EQ(reg.appendGamepadIDs(ids), (std::vector<ID>{0, 1}));
    EXPECT_EQ(reg.get(-1), nullptr);
    EXPECT_EQ(reg.get(9), nullptr);
}

TEST(Gamepad, UnknownModelHasNoStandardLayout) {
    auto backend = std::make_unique<FakeBackend>();
    auto* be = backend.get();
    Gamepads reg(std::move(backend));
    be->plug = {new FakePad};
    ASSERT_TRUE(reg.update());
    auto g = reg.get(0);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Name(), "Fake");
    EXPECT_FALSE(g->IsStandardLayoutAvailable());
    // With no mapping for the model the standard axis reads 0, although raw axis 0 reads 0.5.
    EXPECT_EQ(g->StandardAxisValue(0), 0);
    EXPECT_FALSE(g->IsStandardButtonPressed(0));
    EXPECT_EQ(g->Axis(0), 0.5);
}

TEST(Gamepad, TooManyButtonsIsDropped) {
    auto backend = std::make_unique<FakeBackend>();
    auto* be = backend.get();
    Gamepads reg(std::move(backend));
    auto* p = new FakePad;
    p->buttonsN = 33;
    be->plug = {p};
    ASSERT_TRUE(reg.update());
    std::vector<ID> ids;
    EXPECT_TRUE(reg.appendGamepadIDs(ids).empty());
}

TEST(Gamepad, VirtualGamepadUsesItsOwnMapping) {
    ResetVirtualGamepadForTesting();
    auto backend = std::make_unique<FakeBackend>();
    auto* be = backend.get();
    Gamepads reg(std::move(backend));
    be->plug = {new FakePad};
    ASSERT_TRUE(reg.update());
    ID v = EnsureVirtualGamepad(reg);
    // The plugged pad already holds slot 0, so the virtual one gets 1, and asking again returns
    // the same ID.
    EXPECT_EQ(v, 1);
    EXPECT_EQ(EnsureVirtualGamepad(reg), 1);
    auto g = reg.get(v);
    EXPECT_EQ(g->Name(), "Virtual Gamepad (MCP)");
    EXPECT_EQ(g->SDLID(), "halcyonwarde-virtual");
    EXPECT_TRUE(g->IsStandardLayoutAvailable());
    SetVirtualGamepadAxis(1, -0.25);
    // Out of range on purpose: 3 is expected to read back as 1, and the negative axis index below
    // must do no harm.
    SetVirtualGamepadAxis(2, 3);
    SetVirtualGamepadAxis(-1, 1);
    SetVirtualGamepadButton(0, 0.2);
    SetVirtualGamepadButton(7, 2.5);
    SetVirtualGamepadButton(18, 1);
    EXPECT_DOUBLE_EQ(g->StandardAxisValue(1), -0.25);
    EXPECT_DOUBLE_EQ(g->StandardAxisValue(2), 1);
    EXPECT_DOUBLE_EQ(g->StandardButtonValue(7), 2.5);  // buttons are not clamped
    EXPECT_TRUE(g->IsStandardButtonPressed(0));
    // The pressed threshold lies between 0.1 and 0.2: button 0 counted as pressed at 0.2 and must
    // not at 0.1.
    SetVirtualGamepadButton(0, 0.1);
    EXPECT_FALSE(g->IsStandardButtonPressed(0));
    EXPECT_EQ(g->HatCount(), 0);
    ResetVirtualGamepadForTesting();
}

TEST(Gamepad, WindowsReadings) {
    using namespace readings;
    EXPECT_EQ(axis(-32768), -1.0);
    EXPECT_EQ(axis(32767), 1.0);
    EXPECT_EQ(invertedAxis(32767), -1.0) << "a stick pushed fully up";
    EXPECT_EQ(trigger(255), 1.0);
    EXPECT_EQ(trigger(0), -1.0);
    struct Case {
        std::uint32_t angle;
        int hat;
    };
    // Angles are hundredths of a degree, clockwise from up. 13500 is down and right, 4 + 2 = 6;
    // 35999 still belongs to up and left, 1 + 8 = 9; 36000 and beyond mean centred.
    for (auto c : {Case{0, 1}, Case{9000, 2}, Case{13500, 6}, Case{31500, 9}, Case{35999, 9}, Case{36000, 0},
                   Case{0xFFFFFFFF, 0}}) {
        EXPECT_EQ(povHat(c.angle), c.hat) << c.angle;
    }
    EXPECT_EQ(dpadHat(0x0004 | 0x0008), 0) << "left and right at once";
    // Up and down cancel, which leaves right, 2. The next case is down and left, 4 + 8 = 12.
    EXPECT_EQ(dpadHat(0x0001 | 0x0002 | 0x0008), 2);
    EXPECT_EQ(dpadHat(0x0002 | 0x0004), 12);
}

}  // namespace
}  // namespace drovik::gamepad
