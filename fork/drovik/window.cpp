/*
 * Forwards the engine's free functions to the objects that do the work. Window, cursor and monitor
 * calls go to the user interface, reads of keys, mouse and touches to the input state, and gamepad
 * calls to the default gamepad registry. Virtual input takes the other direction: it is handed to
 * the user interface or the gamepad package and not written to the input state from here. The one
 * piece of shared state touched directly is the flag that SetWindowPosition raises.
 */
#include "fork/drovik/window.hpp"

#include <atomic>

#include "fork/drovik/cursor.hpp"
#include "fork/drovik/gamepad.hpp"
#include "fork/drovik/input.hpp"
#include "fork/drovik/monitor.hpp"
#include "fork/drovik/internal/inputstate/inputstate.hpp"
#include "internal/core/panic.hpp"

namespace drovik {

// Declared here and not through an include, so the signature has to match the definition by hand;
// the same goes for the flag below.
ui::UserInterface& engineForRootPackage();
extern std::atomic<bool> windowPositionSetExplicitly;

namespace {
// Asks for the interface on each call and keeps no reference of its own.
ui::UserInterface& u() { return engineForRootPackage(); }
}  // namespace

void SetWindowResizingMode(WindowResizingModeType mode) { u().GetWindow().SetResizingMode(mode); }
void SetWindowTitle(std::string title) { u().GetWindow().SetTitle(std::move(title)); }
void SetWindowIcon(std::vector<winsys::Image> images) { u().GetWindow().SetIcon(std::move(images)); }
std::pair<int, int> WindowSize() { return u().GetWindow().Size(); }
void SetWindowSize(int w, int h) {
    // Stops before the window is touched; the smallest size accepted is 1 by 1.
    if (w <= 0 || h <= 0) hw::panicf("drovik: width and height must be positive");
    u().GetWindow().SetSize(w, h);
}
void SetWindowPosition(int x, int y) {
    // Raised before the position is passed on, so code that sees the new position also finds the
    // flag set. Nothing here lowers it again.
    windowPositionSetExplicitly.store(true);
    u().GetWindow().SetPosition(x, y);
}
std::pair<int, int> WindowPosition() { return u().GetWindow().Position(); }
// The order is minimum width, minimum height, maximum width, maximum height. The values go on as
// given, without the check that SetWindowSize makes.
void SetWindowSizeLimits(int a, int b, int c, int d) { u().GetWindow().SetSizeLimits(a, b, c, d); }
bool IsFullscreen() { return u().IsFullscreen(); }
void SetFullscreen(bool v) { u().SetFullscreen(v); }
bool IsFocused() { return u().IsFocused(); }
void SetWindowClosingHandled(bool v) { u().GetWindow().SetClosingHandled(v); }
bool IsWindowClosingHandled() { return u().GetWindow().IsClosingHandled(); }
void SetRunnableOnUnfocused(bool v) { u().SetRunnableOnUnfocused(v); }
bool IsRunnableOnUnfocused() { return u().IsRunnableOnUnfocused(); }
void MaximizeWindow() { u().GetWindow().Maximize(); }
void MinimizeWindow() { u().GetWindow().Minimize(); }
void RestoreWindow() { u().GetWindow().Restore(); }
bool IsWindowMaximized() { return u().GetWindow().IsMaximized(); }
bool IsWindowMinimized() { return u().GetWindow().IsMinimized(); }
void SetWindowDecorated(bool v) { u().GetWindow().SetDecorated(v); }
bool IsWindowDecorated() { return u().GetWindow().IsDecorated(); }
void SetWindowFloating(bool v) { u().GetWindow().SetFloating(v); }
void SetWindowMousePassthrough(bool v) { u().GetWindow().SetMousePassthrough(v); }
void RequestAttention() { u().GetWindow().RequestAttention(); }
void ScheduleFrame() { u().ScheduleFrame(); }

// Takes the list by value and returns it, so the caller has to keep the result. The key, touch and
// gamepad versions below append to the caller's own vector instead.
std::vector<MonitorType*> AppendMonitors(std::vector<MonitorType*> list) {
    (void)u();
    return u().AppendMonitors(std::move(list));
}
MonitorType* Monitor() { return u().GetMonitor(); }
void SetMonitor(MonitorType* m) { u().GetWindow().SetMonitor(m); }
std::pair<int, int> ScreenSizeInFullscreen() { return u().ScreenSizeInFullscreen(); }

CursorModeType CursorMode() { return u().GetCursorMode(); }
void SetCursorMode(CursorModeType mode) { u().SetCursorMode(mode); }
CursorShapeType CursorShape() { return u().GetCursorShape(); }
void SetCursorShape(CursorShapeType shape) { u().SetCursorShape(shape); }
bool SetCursorImage(const winsys::Image* image, int hx, int hy) { return u().SetCursorImage(image, hx, hy); }

bool IsKeyPressed(Key key) { return inputstate::Get().IsKeyPressed(key); }
std::vector<Key>& AppendJustPressedKeys(std::vector<Key>& keys) {
    // A vector of ui::Key cannot be passed as a vector of Key, so the keys are collected apart and
    // converted one by one. What keys already holds stays in front.
    std::vector<ui::Key> tmp;
    inputstate::Get().AppendJustPressedKeys(tmp);
    for (ui::Key k : tmp) keys.push_back(static_cast<Key>(k));
    return keys;
}
std::vector<char32_t>& AppendInputChars(std::vector<char32_t>& runes) {
    return inputstate::Get().AppendInputChars(runes);
}
bool IsMouseButtonPressed(MouseButton b) { return inputstate::Get().IsMouseButtonPressed(b); }
std::pair<int, int> CursorPosition() {
    auto [x, y] = inputstate::Get().CursorPosition();
    // The cast cuts toward zero and does not round down: 12.9 becomes 12 and -0.5 becomes 0.
    return {static_cast<int>(x), static_cast<int>(y)};
}
std::pair<double, double> Wheel() { return inputstate::Get().Wheel(); }
std::vector<TouchID>& AppendTouchIDs(std::vector<TouchID>& ids) { return inputstate::Get().AppendTouchIDs(ids); }
std::pair<int, int> TouchPosition(TouchID id) {
    auto [x, y] = inputstate::Get().TouchPosition(id);
    // Cut toward zero in the same way as CursorPosition.
    return {static_cast<int>(x), static_cast<int>(y)};
}

// From here to VirtualMouseUp, input is handed to the user interface, while the reads above ask
// the input state.
void EnqueueVirtualKeyPress(Key key) { u().EnqueueVirtualKeyPress(key); }
void EnqueueVirtualClick(MouseButton b, double x, double y) { u().EnqueueVirtualClick(b, x, y); }
void SetVirtualCursor(double x, double y, int ticks) { u().SetVirtualCursor(x, y, ticks); }
void EnqueueVirtualWheel(double dx, double dy) { u().EnqueueVirtualWheel(dx, dy); }
void EnqueueVirtualRunes(std::string_view text) { u().EnqueueVirtualRunes(text); }
void VirtualKeyDown(Key key) { u().VirtualKeyDown(key); }
void VirtualKeyUp(Key key) { u().VirtualKeyUp(key); }
void VirtualMouseDown(MouseButton b, double x, double y) { u().VirtualMouseDown(b, x, y); }
void VirtualMouseUp(MouseButton b) { u().VirtualMouseUp(b); }

std::vector<GamepadID>& AppendGamepadIDs(std::vector<GamepadID>& ids) { return gamepad::Default().appendGamepadIDs(ids); }
// An id with no gamepad gives an empty name. The functions below follow the same pattern and
// answer 0 or false, so callers need no check of their own when a gamepad goes away.
std::string GamepadName(GamepadID id) {
    auto g = gamepad::Default().get(id);
    return g ? g->Name() : "";
}
std::string GamepadSDLID(GamepadID id) {
    auto g = gamepad::Default().get(id);
    return g ? g->SDLID() : "";
}
bool IsGamepadButtonPressed(GamepadID id, int button) {
    auto g = gamepad::Default().get(id);
    if (!g) return false;
    int n = g->ButtonCount();
    // Indexes below the button count are real buttons; those from n on stand for hat directions,
    // four to a hat.
    if (button < n) return g->Button(button);
    // With 10 buttons, index 15 gives j = 5, hat = 1 and bit = 1, so the test below uses mask 2 on
    // the second hat.
    int j = button - n, hat = j / 4, bit = j - 4 * hat;
    // Must come before the Hat call, since an index past the last direction would name a hat that
    // does not exist.
    if (hat >= g->HatCount()) return false;
    return (g->Hat(hat) & (1 << bit)) != 0;
}
int GamepadAxisCount(GamepadID id) {
    auto g = gamepad::Default().get(id);
    // A count of 0 lets a loop over the axes of a missing gamepad simply not run.
    return g ? g->AxisCount() : 0;
}
double GamepadAxisValue(GamepadID id, int axis) {
    auto g = gamepad::Default().get(id);
    // A missing gamepad reads the same as an axis at rest; GamepadAxisCount can tell them apart.
    return g ? g->Axis(axis) : 0;
}
double StandardGamepadAxisValue(GamepadID id, int axis) {
    auto g = gamepad::Default().get(id);
    return g ? g->StandardAxisValue(axis) : 0;
}
double StandardGamepadButtonValue(GamepadID id, int button) {
    auto g = gamepad::Default().get(id);
    return g ? g->StandardButtonValue(button) : 0;
}
bool IsStandardGamepadButtonPressed(GamepadID id, int button) {
    auto g = gamepad::Default().get(id);
    return g ? g->IsStandardButtonPressed(button) : false;
}
bool IsStandardGamepadLayoutAvailable(GamepadID id) {
    auto g = gamepad::Default().get(id);
    return g ? g->IsStandardLayoutAvailable() : false;
}
void VibrateGamepad(GamepadID id, std::int64_t d, double strong, double weak) {
    // Does nothing when the id has no gamepad. The duration is passed on without conversion.
    if (auto g = gamepad::Default().get(id)) g->Vibrate(d, strong, weak);
}
// Hands over the same registry that the look-ups above search. The two setters below take no id,
// as they address the virtual gamepad only.
GamepadID EnsureVirtualGamepad() { return gamepad::EnsureVirtualGamepad(gamepad::Default()); }
void SetVirtualGamepadButton(int button, double value) { gamepad::SetVirtualGamepadButton(button, value); }
void SetVirtualGamepadAxis(int axis, double value) { gamepad::SetVirtualGamepadAxis(axis, value); }

}  // namespace drovik
