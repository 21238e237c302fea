#pragma once

// The name look-ups of input injection.

#include <string_view>
#include <utility>

#include "internal/core/error.hpp"

namespace hw::devbridge {

// An engine key code by agent name ("enter", "a", "7", "f12", ...).
Result<int> mcpKeyFromName(std::string_view name);
// An engine mouse button by name ("left" or empty, "right", "middle").
Result<int> mcpButtonFromName(std::string_view name);
// A screen fraction in layout pixels of a layout of the given size.
Result<std::pair<double, double>> mcpNormToScreen(double x, double y, double layoutW, double layoutH);

}  // namespace hw::devbridge
