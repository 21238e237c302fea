#pragma once

// What the input package needs of the engine: the tick's keyboard and mouse
// edges, the connected pads with their standard-layout buttons and axes, and
// the cursor mode. The host hands in the process engine; tests hand in one
// over their own input state and pad registry.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace drovik::inputstate {
class State;
}
namespace drovik::gamepad {
class Gamepads;
}
namespace drovik::inpututil {
class Tracker;
}

namespace hw::input {

using PadID = int;

class Engine {
public:
    virtual ~Engine() = default;
    virtual bool IsKeyPressed(int key) = 0;
    virtual bool IsKeyJustPressed(int key) = 0;
    // Appends the keys that went down this tick, in ascending code order.
    virtual void AppendJustPressedKeys(std::vector<int>& keys) = 0;
    virtual bool IsMouseButtonJustPressed(int button) = 0;
    virtual void AppendGamepadIDs(std::vector<PadID>& ids) = 0;
    virtual bool IsStandardGamepadLayoutAvailable(PadID id) = 0;
    virtual std::string GamepadName(PadID id) = 0;
    // Ticks the standard button has been held: 1 on the tick it went down.
    virtual int64_t StandardGamepadButtonPressDuration(PadID id, int button) = 0;
    virtual bool IsStandardGamepadButtonPressed(PadID id, int button) = 0;
    virtual double StandardGamepadAxisValue(PadID id, int axis) = 0;
    // 0 visible, 1 hidden, 2 captured.
    virtual void SetCursorMode(int mode) = 0;
};

// An engine over explicit input state, pad registry and hold tracker; the
// cursor mode goes to setCursorMode when it is given.
std::unique_ptr<Engine> NewEngine(drovik::inputstate::State& input, drovik::gamepad::Gamepads& pads,
                                  drovik::inpututil::Tracker& tracker,
                                  std::function<void(int)> setCursorMode = nullptr);

// The engine of the running process (its tick input, pads and window).
Engine& ProcessEngine();

}  // namespace hw::input
