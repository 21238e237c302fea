#pragma once

// The error value that ends a run normally, for the game and the run loop.

#include "internal/core/error.hpp"

namespace drovik {

// The error value, text "regular termination", that ends a run normally: the
// game's Update returns it to quit, and the loop returns it when the window
// is closed.
hw::Error Termination();
// Whether e is Termination or wraps it.
bool IsTermination(const hw::Error& e);

}  // namespace drovik
