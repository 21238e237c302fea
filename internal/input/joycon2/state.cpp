/*
 * Passes controller reports from the transport's thread to the game loop. Deliveries store the
 * newest bytes and a dirty flag under mu; Update takes them in one short locked section, then
 * parses its own copies with the lock released, so a delivery never waits for decoding. The public
 * fields are written by Update alone and hold their last values when a side sends nothing usable.
 */
#include "internal/input/joycon2/state.hpp"

#include <chrono>

namespace hw::input::joycon2 {
namespace {

// Sensor motion older than this lets the transport take a new baseline.
constexpr double mouseIdleSeconds = 0.3;

double unixSeconds() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

void deliver(std::vector<uint8_t>& buf, bool& dirty, std::span<const uint8_t> bytes) {
    // A report not yet read is replaced, so the game loop sees the latest one and no queue builds
    // up.
    buf.assign(bytes.begin(), bytes.end());
    dirty = true;
}

}  // namespace

State::State(Config config, std::function<double()> now) : config(config), now(std::move(now)) {
    // Room for twice the report size lets usual deliveries and copies run without allocating; a
    // longer one still fits by growing the buffer.
    rightBuf.reserve(2 * ReportSize);
    leftBuf.reserve(2 * ReportSize);
    rightCopy.reserve(2 * ReportSize);
    leftCopy.reserve(2 * ReportSize);
}

std::unique_ptr<State> NewState(Config config) { return NewState(config, unixSeconds); }
std::unique_ptr<State> NewState(Config config, std::function<double()> now) {
    return std::make_unique<State>(config, std::move(now));
}

bool State::IsConnected() {
    std::lock_guard l(mu);
    return connected;
}
void State::SetConnected(bool v) {
    std::lock_guard l(mu);
    connected = v;
}

void State::DeliverRightReport(std::span<const uint8_t> bytes) {
    std::lock_guard l(mu);
    deliver(rightBuf, rightDirty, bytes);
}
void State::DeliverLeftReport(std::span<const uint8_t> bytes) {
    std::lock_guard l(mu);
    deliver(leftBuf, leftDirty, bytes);
}
void State::AccumulateMouse(double dx, double dy) {
    std::lock_guard l(mu);
    mouseAccumX += dx;
    mouseAccumY += dy;
}
void State::SetMouseBaseline(double x, double y) {
    std::lock_guard l(mu);
    mouseBaselineX = x;
    mouseBaselineY = y;
    mousePrevRawX = x;
    mousePrevRawY = y;
    mouseBaselineReady = true;
}
bool State::MouseBaselineReady() {
    std::lock_guard l(mu);
    return mouseBaselineReady;
}

void State::Update() {
    double accX, accY;
    bool haveRight = false, haveLeft = false;
    {
        std::lock_guard l(mu);
        accX = mouseAccumX;
        accY = mouseAccumY;
        // Cleared even when no right report came, so that motion is dropped and does not pile up
        // into a later jump.
        mouseAccumX = mouseAccumY = 0;
        if (rightDirty && !rightBuf.empty()) {
            rightCopy.assign(rightBuf.begin(), rightBuf.end());
            haveRight = true;
        }
        if (leftDirty && !leftBuf.empty()) {
            leftCopy.assign(leftBuf.begin(), leftBuf.end());
            haveLeft = true;
        }
        rightDirty = leftDirty = false;
    }

    // Has to come before the new word is built, since edges are found by comparing the two.
    PrevButtons = Buttons;
    if (haveRight) {
        if (auto r = ParseRightPacket(rightCopy)) {
            // Each side keeps its own word, so a report from one controller cannot release buttons
            // held on the other.
            rightButtons = r->Buttons;
            RightStick = {r->StickX, r->StickY};
            IMU = {r->AccelX, r->AccelY, r->AccelZ, r->GyroX, r->GyroY, r->GyroZ};
            TriggerR = r->TriggerR;
        }
    }
    if (haveLeft) {
        if (auto r = ParseLeftPacket(leftCopy)) {
            leftButtons = r->Buttons;
            LeftStick = {r->StickX, r->StickY};
            TriggerL = r->TriggerL;
        }
    }
    Buttons = rightButtons | leftButtons;

    double t = now();
    mouseOutputX = mouseOutputY = 0;
    if (haveRight && (accX != 0 || accY != 0)) {
        mouseOutputX = accX * MouseSensitivity;
        mouseOutputY = accY * MouseSensitivity;
        mouseLastActive = t;
    }
    // Zero means no recent motion, so the baseline is dropped once per idle spell and not on every
    // tick after it.
    if (mouseLastActive > 0 && t - mouseLastActive > mouseIdleSeconds) {
        mouseLastActive = 0;
        // The lock is taken again because the transport reads and sets this flag too.
        std::lock_guard l(mu);
        mouseBaselineReady = false;
    }

    Mouse.DeltaX = mouseOutputX;
    Mouse.DeltaY = mouseOutputY;
    Mouse.Distance = mouseOutputX * mouseOutputX + mouseOutputY * mouseOutputY;
    Mouse.Active = mouseOutputX != 0 || mouseOutputY != 0;

    Active = Buttons != PrevButtons || LeftStick.X != 0 || LeftStick.Y != 0 || RightStick.X != 0 ||
             RightStick.Y != 0 || Mouse.Active || TriggerL > 0.1 || TriggerR > 0.1;
}

}  // namespace hw::input::joycon2
