#pragma once

// The DualSense touchpad: the reader writes touch positions on its own
// thread; once per tick the game loop turns the first touch into motion.

#include <memory>
#include <mutex>

namespace hw::input::dualsense {

struct TouchPoint {
    bool Active = false;
    double X = 0, Y = 0;  // fractions of the touchpad's width and height
};

class Touchpad {
public:
    void SetConnected(bool v);
    bool IsConnected();
    // The per-tick step, on the game-loop thread.
    void Update();
    // The reader's start and stop; empty on the desktop platform.
    void Start();
    void Close();

    // Reader side, any thread: touch point 0 or 1.
    void SetTouch(int index, TouchPoint p);

    double DeltaX = 0, DeltaY = 0;  // motion of the first touch this tick
    bool Touching = false;
    double Sensitivity = 1.5;

private:
    std::mutex mu;
    bool connected = false;
    TouchPoint current[2];
    TouchPoint prev[2];
};

// A new touchpad with sensitivity 1.5, not connected.
std::unique_ptr<Touchpad> New();

}  // namespace hw::input::dualsense
