#pragma once

// The gamepad registry: one slot per connected controller, the slot number
// being the gamepad's ID; raw and standard-layout queries per gamepad.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "fork/drovik/internal/gamepaddb/gamepaddb.hpp"
#include "internal/core/error.hpp"

namespace drovik::gamepad {

using ID = int;

inline constexpr double buttonPressedThreshold = 30.0 / 255.0;

class nativeGamepad;

// One source of a standard control in a device's own mapping.
struct mappingInput {
    bool axis = false;
    nativeGamepad* device = nullptr;
    int index = 0;
    bool Pressed() const;
    double Value() const;
};

class Gamepads;

// What a platform device answers.
class nativeGamepad {
public:
    virtual ~nativeGamepad() = default;
    virtual int axisCount() = 0;
    virtual double axisValue(int axis) = 0;
    virtual int buttonCount() = 0;
    virtual double buttonValue(int button) = 0;
    virtual bool hasOwnStandardLayoutMapping() = 0;
    virtual int hatCount() = 0;
    virtual int hatState(int hat) = 0;
    virtual bool isAxisReady(int axis) = 0;
    virtual bool isButtonPressed(int button) = 0;
    virtual std::optional<mappingInput> standardAxisInOwnMapping(int axis) { (void)axis; return std::nullopt; }
    virtual std::optional<mappingInput> standardButtonInOwnMapping(int button) { (void)button; return std::nullopt; }
    virtual hw::Result<void> update(Gamepads& registry) = 0;
    virtual void vibrate(std::int64_t durationNs, double strong, double weak) = 0;
    virtual bool isVirtual() const { return false; }
};

class Gamepad final : public gamepaddb::GamepadState {
public:
    Gamepad(std::string name, std::string sdlID, std::unique_ptr<nativeGamepad> native);

    std::string Name();
    const std::string& SDLID() const { return sdlID; }
    int AxisCount();
    int ButtonCount();
    int HatCount();
    bool IsAxisReady(int axis) override;
    double Axis(int axis) override;
    bool Button(int button) override;
    int Hat(int hat) override;
    bool IsStandardLayoutAvailable();
    bool IsStandardAxisAvailable(int axis);
    bool IsStandardButtonAvailable(int button);
    double StandardAxisValue(int axis);
    double StandardButtonValue(int button);
    bool IsStandardButtonPressed(int button);
    void Vibrate(std::int64_t durationNs, double strong, double weak);
    hw::Result<void> update(Gamepads& registry);

    nativeGamepad* native() { return dev.get(); }

private:
    std::string name, sdlID;
    std::mutex m;
    std::unique_ptr<nativeGamepad> dev;
};

// The platform back end.
class nativeGamepads {
public:
    virtual ~nativeGamepads() = default;
    virtual hw::Result<void> init(Gamepads& registry) = 0;
    virtual hw::Result<void> update(Gamepads& registry) = 0;
    virtual void setNativeWindow(void* handle) { (void)handle; }
};

class Gamepads {
public:
    explicit Gamepads(std::unique_ptr<nativeGamepads> native);

    std::vector<ID>& appendGamepadIDs(std::vector<ID>& ids);
    std::shared_ptr<Gamepad> get(ID id);
    hw::Result<void> update();
    void setNativeWindow(void* handle);

    // Back-end and virtual-pad side: called with m held (inside update) or under lock().
    ID add(std::shared_ptr<Gamepad> g);
    void remove(const Gamepad* g);
    const std::vector<std::shared_ptr<Gamepad>>& slots() const { return gamepads; }
    std::mutex& lock() { return m; }

private:
    bool inited = false;
    std::vector<std::shared_ptr<Gamepad>> gamepads;
    std::mutex m;
    std::unique_ptr<nativeGamepads> native;
};

// The process-wide registry with this platform's back end.
Gamepads& Default();
// The back end of this platform (SDL joysticks on Linux).
std::unique_ptr<nativeGamepads> newPlatformGamepads();

// The development bridge's software gamepad.
ID EnsureVirtualGamepad(Gamepads& registry = Default());
void SetVirtualGamepadButton(int button, double value);
void SetVirtualGamepadAxis(int axis, double value);
void ResetVirtualGamepadForTesting();

}  // namespace drovik::gamepad
