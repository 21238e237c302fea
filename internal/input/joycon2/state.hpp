#pragma once

// The state of a Joy-Con 2 pair: the transport delivers raw reports and
// mouse-sensor motion on its own thread; once per tick the game loop turns
// the latest reports into buttons, sticks, triggers and mouse motion.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "internal/core/error.hpp"
#include "internal/input/joycon2/parser.hpp"

namespace hw::input::joycon2 {

using Config = int;

struct MouseState {
    double DeltaX = 0, DeltaY = 0;
    double Distance = 0;  // squared length of the motion
    bool Active = false;
};

struct IMUState {
    double AccelX = 0, AccelY = 0, AccelZ = 0;
    double GyroX = 0, GyroY = 0, GyroZ = 0;
};

class State {
public:
    // now answers the Unix time in seconds.
    State(Config config, std::function<double()> now);

    // The per-tick step, on the game-loop thread.
    void Update();

    bool IsConnected();
    void SetConnected(bool v);
    Config GetConfig() const { return config; }

    // Transport side, any thread.
    void DeliverRightReport(std::span<const uint8_t> bytes);
    void DeliverLeftReport(std::span<const uint8_t> bytes);
    void AccumulateMouse(double dx, double dy);
    void SetMouseBaseline(double x, double y);
    bool MouseBaselineReady();
    double MouseLastActive() const { return mouseLastActive; }

    // Game-loop side, refreshed by Update.
    ButtonState Buttons = 0, PrevButtons = 0;
    StickState LeftStick, RightStick;
    MouseState Mouse;
    IMUState IMU;
    double TriggerL = 0, TriggerR = 0;
    bool Active = false;
    double MouseSensitivity = 0.02;

private:
    std::mutex mu;
    // Written by the transport under mu.
    bool connected = false;
    std::vector<uint8_t> rightBuf, leftBuf;
    bool rightDirty = false, leftDirty = false;
    double mouseAccumX = 0, mouseAccumY = 0;
    double mouseBaselineX = 0, mouseBaselineY = 0;
    bool mouseBaselineReady = false;
    double mousePrevRawX = 0, mousePrevRawY = 0;

    Config config;
    std::function<double()> now;
    // The game loop's copies of the report buffers, reserved once.
    std::vector<uint8_t> rightCopy, leftCopy;
    ButtonState rightButtons = 0, leftButtons = 0;
    double mouseOutputX = 0, mouseOutputY = 0;
    double mouseLastActive = 0;
};

// A new state with that configuration, not connected.
std::unique_ptr<State> NewState(Config config);
std::unique_ptr<State> NewState(Config config, std::function<double()> now);

// The Bluetooth Low Energy transport; empty on the desktop platform.
class BLEManager {
public:
    Result<void> Start();
    void Close();
};

}  // namespace hw::input::joycon2
