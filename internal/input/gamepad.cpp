/*
 * Runs the pad once per tick: it picks a pad, derives button edges and stick positions, moves the
 * virtual cursor, and decides whether pad or mouse owns the pointer. Update first clears the edges
 * and notices a lost pad, then takes either the Joy-Con 2 path, which ends the tick, or the
 * standard-layout path. The latter finishes with detectMouseActivity, so the mouse can take the
 * pointer back on the tick the pad used it. The query methods read what Update left behind or ask
 * the engine directly.
 */
#include "internal/input/gamepad.hpp"

#include <algorithm>
#include <cmath>

#include "fork/drovik/keys.hpp"

namespace hw::input {
namespace {

// Each SetCursorMode call here passes this mode, whichever device takes the pointer.
constexpr int cursorModeHidden = 1;
constexpr double navInitialDelay = 0.4, navRepeatRate = 0.125;
// The analog value beyond which a Joy-Con 2 trigger counts as held.
constexpr double joyConTriggerThreshold = 0.5;

// Keys that step through menus: they set NavMode and leave the pointer with
// the pad.
constexpr int navKeys[] = {drovik::KeyArrowUp, drovik::KeyArrowDown, drovik::KeyArrowLeft, drovik::KeyArrowRight,
                           drovik::KeyTab,     drovik::KeyEnter,     drovik::KeyNumpadEnter, drovik::KeyEscape,
                           drovik::KeyComma,   drovik::KeyPeriod,    drovik::KeyPageUp,     drovik::KeyPageDown};

}  // namespace

std::pair<double, double> ApplyRadialDeadZone(double x, double y) {
    double m = std::sqrt(x * x + y * y);
    // Also keeps the division by m below away from zero.
    if (m < StickDeadZone) return {0, 0};
    // Scales both axes by one factor, so the direction is kept. For (0.575, 0) the length becomes
    // 0.425 / 0.85 = 0.5, giving (0.5, 0).
    double f = (m - StickDeadZone) / (1 - StickDeadZone) / m;
    return {x * f, y * f};
}

Gamepad::Gamepad(int screenW, int screenH, Engine& engine)
    : ScreenW(screenW),
      ScreenH(screenH),
      Touchpad(dualsense::New()),
      NavVertical(NewStickNav(navInitialDelay, navRepeatRate)),
      NavHorizontal(NewStickNav(navInitialDelay, navRepeatRate)),
      engine(&engine) {
    // The members are doubles, so an odd width of 1281 centres at 640.5.
    CursorX = ScreenW / 2;
    CursorY = ScreenH / 2;
    gpIDs.reserve(16);
    justKeys.reserve(128);
}

Gamepad::~Gamepad() { Close(); }

std::unique_ptr<Gamepad> NewGamepad(int screenW, int screenH) {
    return NewGamepad(screenW, screenH, ProcessEngine());
}
std::unique_ptr<Gamepad> NewGamepad(int screenW, int screenH, Engine& engine) {
    return std::make_unique<Gamepad>(screenW, screenH, engine);
}

// Ignores a size that is not positive, and pulls the cursor inside the new bounds without
// recentring it.
void Gamepad::SetScreenSize(int w, int h) {
    if (w <= 0 || h <= 0) return;
    ScreenW = w;
    ScreenH = h;
    clampCursor();
}

// Out-of-range indexes use the nearest preset: -1 gives 300 and 9 gives 1000.
void Gamepad::SetCursorSpeedPreset(int index) { CursorSpeed = CursorSpeedPresets[std::clamp(index, 0, 4)]; }

void Gamepad::EnableJoyCon2(joycon2::Config config) {
    // A second call keeps the existing state and ignores its config; changing it takes
    // DisableJoyCon2 first.
    if (JoyCon2) return;
    JoyCon2 = joycon2::NewState(config);
    jc2Mgr = std::make_unique<joycon2::BLEManager>();
}

// Can be repeated: with both pointers already empty nothing happens, which the destructor relies
// on after an explicit Close.
void Gamepad::DisableJoyCon2() {
    if (jc2Mgr) jc2Mgr->Close();
    jc2Mgr.reset();
    JoyCon2.reset();
}

void Gamepad::Close() { DisableJoyCon2(); }

// The one mapping from button number to flag, in the order of the button names in the bindings. It
// is non-null for 0 to 15, so loops over that range dereference it unchecked.
bool* Gamepad::edgeFlag(StandardButton b) {
    switch (b) {
        case 0: return &Confirm;
        case 1: return &Cancel;
        case 2: return &ActionX;
        case 3: return &ActionY;
        case 4: return &BumperL;
        case 5: return &BumperR;
        case 6: return &TriggerL;
        case 7: return &TriggerR;
        case 8: return &Back;
        case 9: return &Start;
        case 10: return &StickL;
        case 11: return &StickR;
        case 12: return &DPadUp;
        case 13: return &DPadDown;
        case 14: return &DPadLeft;
        case 15: return &DPadRight;
        default: return nullptr;
    }
}
const bool* Gamepad::edgeFlag(StandardButton b) const { return const_cast<Gamepad*>(this)->edgeFlag(b); }

void Gamepad::clearEdges() {
    for (StandardButton b = 0; b < 16; b++) *edgeFlag(b) = false;
}

bool Gamepad::IsButtonJustPressed(StandardButton b) const {
    // Trigger edges come from updateTriggers on both paths, so the flags answer for them before
    // the pad type matters.
    if (b == ButtonLT) return TriggerL;
    if (b == ButtonRT) return TriggerR;
    if (JoyCon2 && JoyCon2->IsConnected()) {
        const bool* f = edgeFlag(b);
        return f && *f;
    }
    return engine->StandardGamepadButtonPressDuration(ID, b) == 1;
}

bool Gamepad::IsButtonPressed(StandardButton b) const {
    if (JoyCon2 && JoyCon2->IsConnected()) {
        if (b == ButtonLT) return JoyCon2->TriggerL > joyConTriggerThreshold;
        if (b == ButtonRT) return JoyCon2->TriggerR > joyConTriggerThreshold;
        return (JoyCon2->Buttons & joycon2::joycon2ButtonMask(b)) != 0;
    }
    return engine->IsStandardGamepadButtonPressed(ID, b);
}

// True on the tick a button goes down, not while it is held. Stick clicks and the D-pad do not
// count.
bool Gamepad::AnyButtonPressed() const {
    return Confirm || Cancel || ActionX || ActionY || BumperL || BumperR || TriggerL || TriggerR || Start || Back;
}

// Has to run once per tick: held states of false, true, true give an edge on the second tick, and
// a repeated call within that tick would erase it.
void Gamepad::updateTriggers(bool heldL, bool heldR) {
    TriggerL = heldL && !prevTriggerL;
    prevTriggerL = heldL;
    TriggerR = heldR && !prevTriggerR;
    prevTriggerR = heldR;
}

void Gamepad::takePointer() {
    CursorActive = true;
    MouseCursorActive = false;
    engine->SetCursorMode(cursorModeHidden);
    if (CursorPosFunc) {
        auto [mx, my] = CursorPosFunc();
        // The virtual cursor starts where the mouse was, so it does not jump; a reading of (0, 0)
        // leaves it in place.
        if (mx > 0 || my > 0) {
            CursorX = mx;
            CursorY = my;
        }
    }
}

// Speed grows with the deflection to the power 1.5.
void Gamepad::moveCursor(double x, double y, double dt) {
    double m = std::sqrt(x * x + y * y);
    if (m <= 0) return;
    // x already carries one factor of the deflection, and the root adds the other half power. A
    // deflection of 0.25 moves at 0.125 of CursorSpeed, or 75 pixels per unit of dt at 600.
    CursorX += CursorSpeed * x * dt * std::sqrt(m);
    CursorY += CursorSpeed * y * dt * std::sqrt(m);
}

void Gamepad::clampCursor() {
    // The inner max keeps the upper bound from falling below 0, since std::clamp requires ordered
    // bounds.
    CursorX = std::clamp(CursorX, 0.0, std::max(ScreenW, 0.0));
    CursorY = std::clamp(CursorY, 0.0, std::max(ScreenH, 0.0));
}

void Gamepad::Update(double dt) {
    time += dt;
    // Comes before the early returns, so a tick without a pad shows no edges from the last one.
    clearEdges();

    gpIDs.clear();
    engine->AppendGamepadIDs(gpIDs);
    // The pad's id has vanished, so the mouse gets the pointer; the search below may adopt another
    // pad within the same tick.
    if (Connected && std::find(gpIDs.begin(), gpIDs.end(), ID) == gpIDs.end()) {
        Connected = false;
        CursorActive = false;
        MouseCursorActive = true;
        engine->SetCursorMode(cursorModeHidden);
    }

    if (JoyCon2 && JoyCon2->IsConnected()) {
        updateFromJoyCon2(dt);
        return;
    }

    if (!Connected) {
        // A pad without a standard-layout mapping is never used.
        for (PadID id : gpIDs) {
            // The first usable pad in the engine's order wins and is kept until its id disappears.
            if (!engine->IsStandardGamepadLayoutAvailable(id)) continue;
            Connected = true;
            ID = id;
            Name = engine->GamepadName(id);
            Family = DetectFamily(Name);
            if (Family == FamilyPlayStation) Touchpad->SetConnected(true);
            break;
        }
        if (!Connected) {
            detectMouseActivity();
            return;
        }
    }

    for (StandardButton b = 0; b < 16; b++) {
        // Triggers are skipped because updateTriggers sets their flags further down from the held
        // state.
        if (b == ButtonLT || b == ButtonRT) continue;
        *edgeFlag(b) = engine->StandardGamepadButtonPressDuration(ID, b) == 1;
    }

    std::tie(LeftX, LeftY) =
        ApplyRadialDeadZone(engine->StandardGamepadAxisValue(ID, 0), engine->StandardGamepadAxisValue(ID, 1));
    std::tie(RightX, RightY) =
        ApplyRadialDeadZone(engine->StandardGamepadAxisValue(ID, 2), engine->StandardGamepadAxisValue(ID, 3));

    updateTriggers(engine->IsStandardGamepadButtonPressed(ID, ButtonLT),
                   engine->IsStandardGamepadButtonPressed(ID, ButtonRT));

    bool anyEdge = false;
    // Runs after updateTriggers so that a trigger pull can wake the pad's cursor too.
    for (StandardButton b = 0; b < 16; b++) anyEdge = anyEdge || *edgeFlag(b);
    bool stickMoved = LeftX != 0 || LeftY != 0 || RightX != 0 || RightY != 0;
    // Taking the pointer before the movement step lets the deflection that wakes the cursor also
    // move it this tick.
    if ((anyEdge || stickMoved) && !CursorActive) takePointer();

    if (DPadUp || DPadDown || DPadLeft || DPadRight || BumperL || BumperR || TriggerL || TriggerR) NavMode = true;
    // A stick in use wins over the stepping buttons.
    if (std::abs(LeftX) + std::abs(LeftY) + std::abs(RightX) + std::abs(RightY) > 0) NavMode = false;

    if (CursorActive) {
        moveCursor(LeftX, LeftY, dt);
        Touchpad->Update();
        if (Touchpad->Touching) {
            // Deltas are fractions of the pad, so a swipe of 0.1 on a 1280-wide screen at
            // sensitivity 1.5 moves 192 pixels.
            CursorX += ScreenW * Touchpad->DeltaX * Touchpad->Sensitivity;
            CursorY += ScreenH * Touchpad->DeltaY * Touchpad->Sensitivity;
            CursorActive = true;
        }
        clampCursor();
    }

    detectMouseActivity();
}

void Gamepad::updateFromJoyCon2(double dt) {
    joycon2::State& jc = *JoyCon2;
    // Advances the pair's state before its buttons are compared with PrevButtons for the edges.
    jc.Update();
    for (StandardButton b = 0; b < 16; b++) {
        if (b == ButtonLT || b == ButtonRT) continue;
        *edgeFlag(b) = joycon2::JustPressed(jc.Buttons, jc.PrevButtons, joycon2::joycon2ButtonMask(b));
    }
    LeftX = jc.LeftStick.X;
    LeftY = jc.LeftStick.Y;
    RightX = jc.RightStick.X;
    RightY = jc.RightStick.Y;
    updateTriggers(jc.TriggerL > joyConTriggerThreshold, jc.TriggerR > joyConTriggerThreshold);

    Connected = true;
    Family = FamilyNintendo;
    if (!CursorActive) {
        // The mouse keeps its flag: the pair never takes the pointer from it.
        CursorActive = true;
        engine->SetCursorMode(cursorModeHidden);
    }
    // Both sticks steer here, each with its own speed curve, and their movements add up.
    moveCursor(RightX, RightY, dt);
    moveCursor(LeftX, LeftY, dt);
    if (jc.Mouse.Active) {
        CursorX += jc.Mouse.DeltaX;
        CursorY += jc.Mouse.DeltaY;
    }
    clampCursor();
}

bool Gamepad::anyNavKey() const {
    return std::any_of(justKeys.begin(), justKeys.end(),
                       [](int k) { return std::find(std::begin(navKeys), std::end(navKeys), k) != std::end(navKeys); });
}

void Gamepad::detectMouseActivity() {
    // Without a position callback the mouse is never seen moving.
    bool havePos = static_cast<bool>(CursorPosFunc);
    double mx = 0, my = 0;
    if (havePos) std::tie(mx, my) = CursorPosFunc();
    bool click = engine->IsMouseButtonJustPressed(0) || engine->IsMouseButtonJustPressed(2);
    // The engine appends to the list, so last tick's keys have to go first.
    justKeys.clear();
    engine->AppendJustPressedKeys(justKeys);
    bool navKey = anyNavKey();
    // A menu key pressed together with another key counts as a menu key, and the pointer stays
    // with the pad.
    bool otherKey = !justKeys.empty() && !navKey;

    // A reading of (0, 0) is not taken as motion, even when it differs from the last position.
    bool moved = havePos && (mx != prevMouseX || my != prevMouseY) && (mx != 0 || my != 0);
    if (havePos) {
        prevMouseX = mx;
        prevMouseY = my;
    }
    if ((moved || click || otherKey) && CursorActive) {
        CursorActive = false;
        MouseCursorActive = true;
        engine->SetCursorMode(cursorModeHidden);
    }
    if (moved || click) NavMode = false;
    // Set last, so a menu key beats mouse motion or a click on the same tick.
    if (navKey) NavMode = true;
}

}  // namespace hw::input
