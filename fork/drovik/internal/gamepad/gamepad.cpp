#include "fork/drovik/internal/gamepad/gamepad.hpp"

#include <algorithm>
#include <cmath>

namespace drovik::gamepad {

bool mappingInput::Pressed() const {
    if (axis) return device->axisValue(index) > buttonPressedThreshold;
    return device->isButtonPressed(index);
}

double mappingInput::Value() const {
    if (axis) return device->axisValue(index) * 0.5 + 0.5;
    return device->buttonValue(index);
}

Gamepad::Gamepad(std::string name, std::string sdlID, std::unique_ptr<nativeGamepad> native)
    : name(std::move(name)), sdlID(std::move(sdlID)), dev(std::move(native)) {}

std::string Gamepad::Name() {
    if (auto n = gamepaddb::Name(sdlID); !n.empty()) return n;
    return name;
}

int Gamepad::AxisCount() {
    std::lock_guard l(m);
    return dev->axisCount();
}
int Gamepad::ButtonCount() {
    std::lock_guard l(m);
    return dev->buttonCount();
}
int Gamepad::HatCount() {
    std::lock_guard l(m);
    return dev->hatCount();
}
bool Gamepad::IsAxisReady(int axis) {
    std::lock_guard l(m);
    return dev->isAxisReady(axis);
}
double Gamepad::Axis(int axis) {
    std::lock_guard l(m);
    return dev->axisValue(axis);
}
bool Gamepad::Button(int button) {
    std::lock_guard l(m);
    return dev->isButtonPressed(button);
}
int Gamepad::Hat(int hat) {
    std::lock_guard l(m);
    return dev->hatState(hat);
}

bool Gamepad::IsStandardLayoutAvailable() {
    std::lock_guard l(m);
    if (gamepaddb::HasStandardLayoutMapping(sdlID)) return true;
    return dev->hasOwnStandardLayoutMapping();
}

bool Gamepad::IsStandardAxisAvailable(int axis) {
    std::lock_guard l(m);
    if (gamepaddb::HasStandardLayoutMapping(sdlID)) return gamepaddb::HasStandardAxis(sdlID, axis);
    return dev->standardAxisInOwnMapping(axis).has_value();
}

bool Gamepad::IsStandardButtonAvailable(int button) {
    std::lock_guard l(m);
    if (gamepaddb::HasStandardLayoutMapping(sdlID)) return gamepaddb::HasStandardButton(sdlID, button);
    return dev->standardButtonInOwnMapping(button).has_value();
}

// The value queries ask the database without holding m: it calls back into the locking raw queries.
double Gamepad::StandardAxisValue(int axis) {
    if (gamepaddb::HasStandardLayoutMapping(sdlID)) return gamepaddb::StandardAxisValue(sdlID, axis, *this);
    std::lock_guard l(m);
    if (auto in = dev->standardAxisInOwnMapping(axis)) return in->Value() * 2 - 1;
    return 0;
}

double Gamepad::StandardButtonValue(int button) {
    if (gamepaddb::HasStandardLayoutMapping(sdlID)) return gamepaddb::StandardButtonValue(sdlID, button, *this);
    std::lock_guard l(m);
    if (auto in = dev->standardButtonInOwnMapping(button)) return in->Value();
    return 0;
}

bool Gamepad::IsStandardButtonPressed(int button) {
    if (gamepaddb::HasStandardLayoutMapping(sdlID)) return gamepaddb::IsStandardButtonPressed(sdlID, button, *this);
    std::lock_guard l(m);
    if (auto in = dev->standardButtonInOwnMapping(button)) return in->Pressed();
    return false;
}

void Gamepad::Vibrate(std::int64_t durationNs, double strong, double weak) {
    std::lock_guard l(m);
    dev->vibrate(durationNs, strong, weak);
}

hw::Result<void> Gamepad::update(Gamepads& registry) {
    std::lock_guard l(m);
    return dev->update(registry);
}

Gamepads::Gamepads(std::unique_ptr<nativeGamepads> n) : native(std::move(n)) {}

std::vector<ID>& Gamepads::appendGamepadIDs(std::vector<ID>& ids) {
    std::lock_guard l(m);
    for (size_t i = 0; i < gamepads.size(); i++) {
        if (gamepads[i]) ids.push_back(static_cast<ID>(i));
    }
    return ids;
}

std::shared_ptr<Gamepad> Gamepads::get(ID id) {
    std::lock_guard l(m);
    if (id < 0 || static_cast<size_t>(id) >= gamepads.size()) return nullptr;
    return gamepads[id];
}

ID Gamepads::add(std::shared_ptr<Gamepad> g) {
    // The lowest empty slot, else a new one at the end.
    for (size_t i = 0; i < gamepads.size(); i++) {
        if (!gamepads[i]) {
            gamepads[i] = std::move(g);
            return static_cast<ID>(i);
        }
    }
    gamepads.push_back(std::move(g));
    return static_cast<ID>(gamepads.size() - 1);
}

void Gamepads::remove(const Gamepad* g) {
    for (auto& s : gamepads) {
        if (s.get() == g) s.reset();
    }
}

hw::Result<void> Gamepads::update() {
    std::lock_guard l(m);
    if (!inited) {
        if (auto r = native->init(*this); !r) return r;
        inited = true;
    }
    if (auto r = native->update(*this); !r) return r;
    for (auto& g : gamepads) {
        if (g && !g->native()->isVirtual() && g->ButtonCount() > 32) g.reset();
    }
    // A device update may empty its own slot; walk a copy.
    auto current = gamepads;
    for (auto& g : current) {
        if (!g) continue;
        if (auto r = g->update(*this); !r) return r;
    }
    return hw::Ok();
}

void Gamepads::setNativeWindow(void* handle) {
    std::lock_guard l(m);
    native->setNativeWindow(handle);
}

Gamepads& Default() {
    static Gamepads g(newPlatformGamepads());
    return g;
}

namespace {

class virtualNativeGamepad final : public nativeGamepad {
public:
    std::mutex m;
    double buttons[18] = {};
    double axes[4] = {};

    int axisCount() override { return 4; }
    double axisValue(int i) override {
        std::lock_guard l(m);
        return i >= 0 && i < 4 ? axes[i] : 0;
    }
    int buttonCount() override { return 18; }
    double buttonValue(int i) override {
        std::lock_guard l(m);
        return i >= 0 && i < 18 ? buttons[i] : 0;
    }
    bool hasOwnStandardLayoutMapping() override { return true; }
    int hatCount() override { return 0; }
    int hatState(int) override { return 0; }
    bool isAxisReady(int) override { return true; }
    bool isButtonPressed(int i) override { return buttonValue(i) > buttonPressedThreshold; }
    std::optional<mappingInput> standardAxisInOwnMapping(int i) override {
        if (i < 0 || i > 3) return std::nullopt;
        return mappingInput{true, this, i};
    }
    std::optional<mappingInput> standardButtonInOwnMapping(int i) override {
        if (i < 0 || i > 17) return std::nullopt;
        return mappingInput{false, this, i};
    }
    hw::Result<void> update(Gamepads&) override { return hw::Ok(); }
    void vibrate(std::int64_t, double, double) override {}
    bool isVirtual() const override { return true; }
};

struct VirtualState {
    std::mutex m;
    virtualNativeGamepad* device = nullptr;
    ID id = -1;
};

VirtualState& virtualState() {
    static VirtualState v;
    return v;
}

virtualNativeGamepad* virtualDevice() {
    auto& v = virtualState();
    std::lock_guard l(v.m);
    return v.device;
}

}  // namespace

ID EnsureVirtualGamepad(Gamepads& registry) {
    auto& v = virtualState();
    std::lock_guard l(v.m);
    if (v.device != nullptr) return v.id;
    auto dev = std::make_unique<virtualNativeGamepad>();
    auto* raw = dev.get();
    auto g = std::make_shared<Gamepad>("Virtual Gamepad (MCP)", "halcyonwarde-virtual", std::move(dev));
    {
        std::lock_guard rl(registry.lock());
        v.id = registry.add(std::move(g));
    }
    v.device = raw;
    return v.id;
}

void SetVirtualGamepadButton(int button, double value) {
    auto* d = virtualDevice();
    if (d == nullptr || static_cast<unsigned>(button) > 17) return;
    std::lock_guard l(d->m);
    d->buttons[button] = value;
}

void SetVirtualGamepadAxis(int axis, double value) {
    auto* d = virtualDevice();
    if (d == nullptr || static_cast<unsigned>(axis) > 3) return;
    // NaN passes the clamp unchanged.
    if (value < -1) value = -1;
    if (value > 1) value = 1;
    std::lock_guard l(d->m);
    d->axes[axis] = value;
}

void ResetVirtualGamepadForTesting() {
    auto& v = virtualState();
    std::lock_guard l(v.m);
    v.device = nullptr;
    v.id = -1;
}

}  // namespace drovik::gamepad
