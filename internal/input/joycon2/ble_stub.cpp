#include "internal/input/joycon2/state.hpp"

namespace hw::input::joycon2 {

// No Bluetooth access is made on the desktop: the transport starts and stops
// without doing anything, so no pair ever connects.
Result<void> BLEManager::Start() { return Ok(); }
void BLEManager::Close() {}

}  // namespace hw::input::joycon2
