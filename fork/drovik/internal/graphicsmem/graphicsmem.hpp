#pragma once

// Functions that engine packages and the game register to give graphics
// memory back when a trim is requested.

#include <functional>

namespace drovik::graphicsmem {

void RegisterTrimHook(std::function<void()> hook);
// Runs every hook registered so far, in registration order.
void Trim();

}  // namespace drovik::graphicsmem
