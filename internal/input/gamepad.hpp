#pragma once

// The one gamepad in use: its family, the standard buttons that went down
// this tick, dead-zoned sticks, the virtual cursor it moves, and which device
// owns the pointer each tick (the pad's CursorActive against the mouse's
// MouseCursorActive) and whether menus are stepped without one (NavMode).
// Positions are in reference pixels.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/input/actions.hpp"
#include "internal/input/dualsense/touchpad.hpp"
#include "internal/input/engine.hpp"
#include "internal/input/joycon2/state.hpp"
#include "internal/input/stick_nav.hpp"

namespace hw::input {

// Both sticks' radial dead zone.
inline constexpr double StickDeadZone = 0.15;
inline constexpr double DefaultCursorSpeed = 600;
inline constexpr double CursorSpeedPresets[5] = {300, 450, 600, 800, 1000};

// Below the dead zone (0, 0); beyond it rescaled so the edge of the zone is
// 0 and full deflection 1. Not clamped.
std::pair<double, double> ApplyRadialDeadZone(double x, double y);

class Gamepad {
public:
    Gamepad(int screenW, int screenH, Engine& engine);
    ~Gamepad();
    Gamepad(const Gamepad&) = delete;
    Gamepad& operator=(const Gamepad&) = delete;

    // The per-tick step, just before the actions' Update.
    void Update(double dt);
    void SetScreenSize(int w, int h);

    bool IsButtonJustPressed(StandardButton b) const;
    bool IsButtonPressed(StandardButton b) const;
    bool AnyButtonPressed() const;
    std::string_view ConfirmLabel() const { return Labels(Family).Confirm; }
    std::string_view CancelLabel() const { return Labels(Family).Cancel; }
    double Time() const { return time; }
    void SetCursorSpeed(double speed) { CursorSpeed = speed; }
    void SetCursorSpeedPreset(int index);

    void EnableJoyCon2(joycon2::Config config);
    void DisableJoyCon2();
    void Close();

    Engine& GetEngine() const { return *engine; }

    bool Connected = false;
    PadID ID = 0;
    ControllerFamily Family = FamilyNone;
    std::string Name;
    double CursorX = 0, CursorY = 0;
    bool CursorActive = false;
    bool MouseCursorActive = true;
    bool NavMode = false;
    double CursorSpeed = DefaultCursorSpeed;
    double ScreenW = 0, ScreenH = 0;

    // Went down this tick.
    bool Confirm = false, Cancel = false, ActionX = false, ActionY = false, BumperL = false, BumperR = false,
         TriggerL = false, TriggerR = false, Start = false, Back = false, StickL = false, StickR = false,
         DPadUp = false, DPadDown = false, DPadLeft = false, DPadRight = false;

    // Positive X right, positive Y down.
    double LeftX = 0, LeftY = 0, RightX = 0, RightY = 0;

    std::unique_ptr<dualsense::Touchpad> Touchpad;
    std::unique_ptr<joycon2::State> JoyCon2;
    StickNav NavVertical, NavHorizontal;
    // The mouse position in reference pixels; installed by the host.
    std::function<std::pair<double, double>()> CursorPosFunc;

private:
    void clearEdges();
    bool* edgeFlag(StandardButton b);
    const bool* edgeFlag(StandardButton b) const;
    void updateTriggers(bool heldL, bool heldR);
    void takePointer();
    void moveCursor(double x, double y, double dt);
    void clampCursor();
    void updateFromJoyCon2(double dt);
    void detectMouseActivity();
    bool anyNavKey() const;

    Engine* engine;
    std::unique_ptr<joycon2::BLEManager> jc2Mgr;
    std::vector<PadID> gpIDs;
    std::vector<int> justKeys;
    double prevMouseX = 0, prevMouseY = 0;
    double time = 0;
    bool prevTriggerL = false, prevTriggerR = false;
};

// A new pad record over the process engine (or the given one): the mouse
// owns the pointer, the cursor sits at the centre of the screen.
std::unique_ptr<Gamepad> NewGamepad(int screenW, int screenH);
std::unique_ptr<Gamepad> NewGamepad(int screenW, int screenH, Engine& engine);

}  // namespace hw::input
