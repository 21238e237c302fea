#include "internal/input/dualsense/touchpad.hpp"

namespace hw::input::dualsense {

// No HID access is made on the desktop: the touchpad reader never runs, so
// the touchpad never reports a touch.
void Touchpad::Start() {}
void Touchpad::Close() {}

}  // namespace hw::input::dualsense
