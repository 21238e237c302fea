#pragma once

// What the mapping database takes from the platform it is built for, one
// file per platform.

#include <span>

namespace drovik::gamepaddb {

// The embedded database files this platform loads, in order.
std::span<const char* const> embeddedFiles();

}  // namespace drovik::gamepaddb
