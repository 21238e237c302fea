#pragma once

// A tick loop over the engine's own input state, pad registry, hold tracker
// and virtual gamepad, with a pad and actions on top: press things, step a
// tick, read the result.

#include <memory>
#include <utility>
#include <vector>

#include "fork/drovik/inpututil/inpututil.hpp"
#include "fork/drovik/internal/gamepad/gamepad.hpp"
#include "fork/drovik/internal/inputstate/inputstate.hpp"
#include "internal/input/actions.hpp"
#include "internal/input/gamepad.hpp"

namespace hw::input::testrig {

struct NoPads : drovik::gamepad::nativeGamepads {
    hw::Result<void> init(drovik::gamepad::Gamepads&) override { return hw::Ok(); }
    hw::Result<void> update(drovik::gamepad::Gamepads&) override { return hw::Ok(); }
};

// A pad with a name of the test's choosing and no buttons held.
struct NamedPad : drovik::gamepad::nativeGamepad {
    bool layout = true;
    int axisCount() override { return 4; }
    double axisValue(int) override { return 0; }
    int buttonCount() override { return 17; }
    double buttonValue(int) override { return 0; }
    bool hasOwnStandardLayoutMapping() override { return layout; }
    int hatCount() override { return 0; }
    int hatState(int) override { return 0; }
    bool isAxisReady(int) override { return true; }
    bool isButtonPressed(int) override { return false; }
    hw::Result<void> update(drovik::gamepad::Gamepads&) override { return hw::Ok(); }
    void vibrate(std::int64_t, double, double) override {}
};

struct Rig {
    std::int64_t tick = 0, counter = 0;
    drovik::ui::InputState live;
    drovik::inputstate::State input{[this] { return tick; }};
    drovik::gamepad::Gamepads pads{std::make_unique<NoPads>()};
    drovik::inpututil::Tracker tracker{pads, input};
    std::vector<int> cursorModes;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<Gamepad> pad;
    std::unique_ptr<Actions> actions;
    double mouseX = 0, mouseY = 0;
    PadID padID = -1;
    bool stepped = false;

    explicit Rig(bool withPad = true) {
        drovik::gamepad::ResetVirtualGamepadForTesting();
        if (withPad) padID = drovik::gamepad::EnsureVirtualGamepad(pads);
        engine = NewEngine(input, pads, tracker, [this](int m) { cursorModes.push_back(m); });
        pad = NewGamepad(1920, 1080, *engine);
        pad->CursorPosFunc = [this] { return std::pair{mouseX, mouseY}; };
        actions = NewActions(pad.get());
        next();
    }
    ~Rig() { drovik::gamepad::ResetVirtualGamepadForTesting(); }

    PadID addPad(const char* name, bool layout = true) {
        auto dev = std::make_unique<NamedPad>();
        dev->layout = layout;
        auto g = std::make_shared<drovik::gamepad::Gamepad>(name, "", std::move(dev));
        std::lock_guard l(pads.lock());
        return pads.add(std::move(g));
    }
    void unplug(PadID id) {
        auto g = pads.get(id);
        std::lock_guard l(pads.lock());
        pads.remove(g.get());
    }

    void keyDown(int k) {
        advance();
        live.KeyPressedTimes[k] = ++counter;
    }
    void keyUp(int k) {
        advance();
        if (live.KeyReleasedTimes[k] < live.KeyPressedTimes[k]) live.KeyReleasedTimes[k] = ++counter;
    }
    // Down and up within one tick: only the edge is seen.
    void tap(int k) {
        keyDown(k);
        keyUp(k);
    }
    void click(int b) {
        advance();
        live.MouseButtonPressedTimes[b] = ++counter;
        live.MouseButtonReleasedTimes[b] = ++counter;
    }
    void button(int b, bool down) { drovik::gamepad::SetVirtualGamepadButton(b, down ? 1 : 0); }
    void axis(int a, double v) { drovik::gamepad::SetVirtualGamepadAxis(a, v); }

    // One tick in the host's order: snapshot, hold counts, pad, actions. The
    // engine answers for this tick until the next press or step.
    void step(double dt = 1.0 / 60) {
        advance();
        stepped = true;
        input.Update([&](drovik::ui::InputState& s) { live.copyAndReset(s); });
        (void)tracker.update();
        pad->Update(dt);
        actions->Update();
    }
    void advance() {
        if (!stepped) return;
        stepped = false;
        next();
    }
    void next() {
        tick++;
        counter = tick << 20;
    }
    // The pad takes the pointer through a flick of the right stick, which
    // neither moves the cursor nor feeds an action.
    void padTakesPointer() {
        axis(2, 1);
        step();
        axis(2, 0);
        step();
    }
};

}  // namespace hw::input::testrig
