// Linux has no render-endpoint list of its own here: the output always goes
// to SDL's default device, so the list is "System Default" alone.

#include "internal/audio/devices/devices.hpp"

namespace hw::devices {

int wasapiEnumerateDevices() { return 0; }
const char16_t* wasapiGetDeviceID(int) { return nullptr; }
const char16_t* wasapiGetDeviceName(int) { return nullptr; }
int wasapiGetDeviceIsDefault(int) { return 0; }

}  // namespace hw::devices
