// The XInput and DirectInput back end arrives with the Windows platform work;
// until then Windows finds no controllers but the virtual one.

#include "fork/drovik/internal/gamepad/gamepad.hpp"

namespace drovik::gamepad {
namespace {

class nativeGamepadsImpl final : public nativeGamepads {
public:
    hw::Result<void> init(Gamepads&) override { return hw::Ok(); }
    hw::Result<void> update(Gamepads&) override { return hw::Ok(); }
    void setNativeWindow(void* handle) override { nativeWindow = handle; }

private:
    void* nativeWindow = nullptr;
};

}  // namespace

std::unique_ptr<nativeGamepads> newPlatformGamepads() { return std::make_unique<nativeGamepadsImpl>(); }

}  // namespace drovik::gamepad
